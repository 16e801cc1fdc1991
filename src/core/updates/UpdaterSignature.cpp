/*
 * Builds the public key from the build's hex setting and checks lengths before any cryptography
 * runs. verify refuses a key that is not 32 bytes or a signature that is not 64, filling *why, and
 * only then passes both to checkEd25519.
 */
#include "updates/UpdaterSignature.h"

#ifndef SOMBRANT_UPDATER_KEY
#define SOMBRANT_UPDATER_KEY ""
#endif

QByteArray UpdaterSignature::builtInKey()
{
    // CMake has checked that it is 64 hexadecimal digits.
    return QByteArray::fromHex(SOMBRANT_UPDATER_KEY);
}

UpdaterSignature::UpdaterSignature(QByteArray publicKey) : m_publicKey(std::move(publicKey)) {}

bool UpdaterSignature::verify(const QByteArray &content, const QByteArray &signature, QString *why) const
{
    // These two checks let checkEd25519 rely on both lengths, as its declaration requires.
    if (m_publicKey.size() != KeyBytes) {
        *why = QStringLiteral("the editor holds no key to check the updater's signature with");
        return false;
    }
    if (signature.size() != SignatureBytes) {
        *why = QStringLiteral("the updater's signature is %1 bytes long, not %2").arg(signature.size()).arg(SignatureBytes);
        return false;
    }
    return checkEd25519(m_publicKey, content, signature, why);
}
