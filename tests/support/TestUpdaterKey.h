#pragma once

#include "updates/UpdaterTrust.h"

#include <QByteArray>

// A TEST KEY PAIR, for tests only. Its private half is public in this
// repository and must never sign anything but test files; the makers' public
// key is the build setting SOMBRANT_UPDATER_KEY, and their private key is
// nowhere in this repository.
class TestUpdaterKey {
public:
    // The raw 32-byte Ed25519 private seed and public key.
    static QByteArray privateSeed() { return QByteArray::fromHex("b30cf58c5c585ffbe6c6b288f068acf38f9653cc4dfd60b914407e781aa79be2"); }
    static QByteArray publicKey() { return QByteArray::fromHex("4ff0e5b6c1728ca4d63a21492bcf4f12c9df47609846deab88664dda495963be"); }

    // The Ed25519 signature of content by the key whose seed is given (the
    // test key's by default).
    static QByteArray sign(const QByteArray &content, const QByteArray &seed = privateSeed());

    // The test key, and plain http to the tests' server on 127.0.0.1.
    static UpdaterTrust trust()
    {
        UpdaterTrust trust;
        trust.publicKey = publicKey();
        trust.plainHttpOnThisComputer = true;
        return trust;
    }
};
