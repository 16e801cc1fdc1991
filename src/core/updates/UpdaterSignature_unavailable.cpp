// UpdaterSignature where the build found no cryptography library
// (UpdaterSignature_openssl.cpp holds the check): every signature is refused,
// so nothing downloaded is ever kept as the updater. The build compiles every
// source file; this one holds code only then.
#include "updates/UpdaterSignature.h"

#if !SOMBRANT_SIGNATURE_OPENSSL

bool UpdaterSignature::available()
{
    return false;
}

bool UpdaterSignature::checkEd25519(const QByteArray &, const QByteArray &, const QByteArray &, QString *why)
{
    *why = QStringLiteral("this build of the editor cannot check the updater's signature");
    return false;
}

#endif
