#pragma once
// Test support for signatures: RSA key pairs made by the test, their PEM texts, RSA SHA-256 signatures and the
// Base64 text in lines that signature files hold.
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct cKeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using tKey = std::unique_ptr<EVP_PKEY, cKeyFree>;

// A new 2048-bit RSA key pair; null when OpenSSL could not make one.
inline tKey MakeRsaKey() {
    return tKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048)));
}

namespace nTestKeys {

inline std::string BioText(BIO* bio) {
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return std::string(data, size_t(n));
}

} // namespace nTestKeys

inline std::string PublicPem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    std::string pem = nTestKeys::BioText(bio);
    BIO_free(bio);
    return pem;
}

inline std::string PrivatePem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::string pem = nTestKeys::BioText(bio);
    BIO_free(bio);
    return pem;
}

// The RSA SHA-256 signature of the data.
inline std::vector<uint8_t> Sign(EVP_PKEY* key, const std::string& data) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    size_t size = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    EXPECT_EQ(EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key), 1);
    EXPECT_EQ(EVP_DigestSign(context, nullptr, &size, bytes, data.size()), 1);
    std::vector<uint8_t> signature(size);
    EXPECT_EQ(EVP_DigestSign(context, signature.data(), &size, bytes, data.size()), 1);
    signature.resize(size);
    EVP_MD_CTX_free(context);
    return signature;
}

// Base64 of the bytes, broken into lines of lineLength characters by lineEnd (also after the last line), the way
// the build and the openssl tool write signature files; one line without an end when lineLength is 0.
inline std::string EncodeBase64(const std::vector<uint8_t>& bytes, size_t lineLength = 64,
                                const std::string& lineEnd = "\n") {
    std::string plain(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(plain.data()), bytes.data(), int(bytes.size()));
    plain.resize(size_t(n));
    if (lineLength == 0) {
        return plain;
    }
    std::string lines;
    for (size_t i = 0; i < plain.size(); i += lineLength) {
        lines += plain.substr(i, lineLength) + lineEnd;
    }
    return lines;
}
