// UpdaterSignature's check through OpenSSL's EVP interface.
#include "updates/UpdaterSignature.h"

#include <openssl/evp.h>

#include <memory>

namespace {

// Deleter for std::unique_ptr, so the key is freed with EVP_PKEY_free on every return path of
// checkEd25519.
struct KeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
// The same for the verification context, which is freed with EVP_MD_CTX_free.
struct ContextFree {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

bool UpdaterSignature::checkEd25519(const QByteArray &publicKey, const QByteArray &content,
                                    const QByteArray &signature, QString *why)
{
    // Builds an Ed25519 key from the raw 32 bytes. If OpenSSL does not accept them, the result is
    // null, and the check below reports it as an unusable key.
    const std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.constData()),
        size_t(publicKey.size())));
    const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    // Ed25519 hashes the content itself: no digest is named.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        *why = QStringLiteral("the updater's signature could not be checked: the editor's key is not usable");
        return false;
    }
    // 1: valid; 0: not this key's signature of this content; below 0: an error.
    const int result = EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                                        size_t(signature.size()),
                                        reinterpret_cast<const unsigned char *>(content.constData()),
                                        size_t(content.size()));
    // Only 1 counts as valid. Both 0 and a negative error end in the same text below, so *why does
    // not tell an OpenSSL error apart from a signature made by another key.
    if (result == 1)
        return true;
    *why = QStringLiteral("the updater's signature does not match it: it was not signed by the editor's makers, "
                          "or it was changed after signing");
    return false;
}
