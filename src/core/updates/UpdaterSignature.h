#pragma once

#include <QByteArray>
#include <QString>

// The makers' Ed25519 signature of an updater program: 64 bytes, detached,
// published beside the program (its address + ".sig"), and checked against
// a public key built into the editor (CMake SOMBRANT_UPDATER_KEY, 32 bytes
// in hex). The check itself is left to a cryptography library: OpenSSL's
// libcrypto (UpdaterSignature_openssl.cpp) on every platform.
class UpdaterSignature {
public:
    static constexpr qsizetype KeyBytes = 32;
    static constexpr qsizetype SignatureBytes = 64;

    // The key the build was given; the raw 32 bytes.
    static QByteArray builtInKey();

    explicit UpdaterSignature(QByteArray publicKey = builtInKey());

    // Whether signature is the key's valid signature of content. false, with
    // *why in plain words, for a signature that is not 64 bytes long, one
    // made by another key or for other content, or when no check can be made.
    [[nodiscard]] bool verify(const QByteArray &content, const QByteArray &signature, QString *why) const;

private:
    // The backend's check; both are of the expected lengths.
    static bool checkEd25519(const QByteArray &publicKey, const QByteArray &content,
                             const QByteArray &signature, QString *why);

    QByteArray m_publicKey;
};
