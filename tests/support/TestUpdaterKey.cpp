/*
 * Produces Ed25519 signatures with OpenSSL from a raw 32-byte seed, so tests can sign content for
 * the updater to check.
 */
#include "TestUpdaterKey.h"

#include <openssl/evp.h>

QByteArray TestUpdaterKey::sign(const QByteArray &content, const QByteArray &seed)
{
    EVP_PKEY *key = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                                 reinterpret_cast<const unsigned char *>(seed.constData()),
                                                 size_t(seed.size()));
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    QByteArray signature(64, '\0');
    size_t length = size_t(signature.size());
    const bool signed_ = key && context && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key) == 1
        && EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &length,
                          reinterpret_cast<const unsigned char *>(content.constData()), size_t(content.size()))
            == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    // Any failure along the chain, such as a null key from a seed of the wrong size, yields an
    // empty array rather than a partial signature; both frees accept null.
    return signed_ && length == 64 ? signature : QByteArray();
}
