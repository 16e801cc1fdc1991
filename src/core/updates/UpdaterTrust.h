#pragma once

#include "updates/UpdaterSignature.h"

#include <QByteArray>

// What a downloaded updater must show before the editor keeps it: the makers'
// signature, made with the private half of publicKey, fetched like the
// updater itself from an https address.
struct UpdaterTrust {
    // The raw 32 bytes of the makers' Ed25519 public key: the build's, unless
    // a test signs with a key of its own.
    QByteArray publicKey = UpdaterSignature::builtInKey();
    // Lets a server on this computer (a loopback address) serve the updater
    // over plain http. Only tests set it; no setting or variable reaches it.
    bool plainHttpOnThisComputer = false;
};
