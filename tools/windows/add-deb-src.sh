#!/bin/bash
# Makes Debian's source packages reachable by apt-get source: a deb-src entry
# for bookworm beside the deb one, added once, when none answers yet.
#   add-deb-src.sh PACKAGE   (a source package to ask about)
set -euo pipefail
if [ "$(id -u)" -eq 0 ]; then SUDO=; else SUDO=sudo; fi
if ! apt-get source --print-uris "${1:?package}" >/dev/null 2>&1; then
    echo "adding a deb-src entry for bookworm"
    $SUDO tee /etc/apt/sources.list.d/sombrant-deb-src.sources >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    $SUDO apt-get update -qq
fi
