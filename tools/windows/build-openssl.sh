#!/bin/bash
# Builds OpenSSL's libcrypto for the cross build, static, from Debian's own
# source package: the editor checks the updater's Ed25519 signature with it,
# as it does on Linux with Debian's libssl. Only the library and its headers.
#   build-openssl.sh PREFIX SOURCE_CACHE
# Leaves PREFIX/include/openssl and PREFIX/lib/libcrypto.a.
set -euo pipefail
PREFIX=${1:?prefix}; SRC=${2:?source cache}
HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$SRC"
if ! ls -d "$SRC"/openssl-3.*/ >/dev/null 2>&1; then
    "$HERE/add-deb-src.sh" openssl
    (cd "$SRC" && apt-get source -qq openssl)
fi
OPENSSL=$(ls -d "$SRC"/openssl-3.*/ | head -n 1)
BUILD=$SRC/build-openssl
rm -rf "$BUILD" && mkdir -p "$BUILD"
# Out of the source tree, the library alone: no tests, engines or loadable
# modules, and no programs (only libcrypto.a is made).
# The compiler of the cross toolchain (mingw64-posix.cmake), its tools beside it.
(cd "$BUILD" && "$OPENSSL/Configure" mingw64 CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-ar \
    RANLIB=x86_64-w64-mingw32-ranlib RC=x86_64-w64-mingw32-windres \
    no-shared no-module no-engine no-tests no-legacy --prefix="$PREFIX" >/dev/null \
    && { make -j "$(nproc)" build_generated && make -j "$(nproc)" libcrypto.a; } >make.log 2>&1) \
    || { tail -n 40 "$BUILD/make.log"; exit 1; }
mkdir -p "$PREFIX/lib" "$PREFIX/include"
cp "$BUILD/libcrypto.a" "$PREFIX/lib/"
cp -r "$OPENSSL/include/openssl" "$PREFIX/include/"
cp "$BUILD"/include/openssl/*.h "$PREFIX/include/openssl/"
