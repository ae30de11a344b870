/*
 * Checks an RSA signature with SHA-256 over a block of bytes, given a PEM public key and a Base64
 * signature. Two readers load the signature text and the key from disk, and the decoder turns the
 * text into raw bytes. The verifier then runs in the order Begin, Update for each piece of data,
 * Finish, holding the OpenSSL state between calls. Functions that can fail return 0 or a nonzero
 * code, and the verdict travels separately in a bool.
 */
#include "network/signature.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <vector>

#include "foundation/file_path.h"
#include "foundation/result_code.h"
#include "foundation/whole_file.h"
#include "network/byte_string.h"

namespace {

struct cKeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct cDigestDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct cBioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};

// Decoding table of the standard alphabet: 0-63, or -1 for a byte outside it.
struct cBase64Table {
    int8_t values[256];
    constexpr cBase64Table() : values() {
        for (int i = 0; i < 256; ++i) {
            // Every byte starts as invalid, then the 64 letters, digits and signs overwrite their
            // own entries: 'b' gives 27, '0' gives 52.
            values[i] = -1;
        }
        for (int i = 0; i < 26; ++i) {
            values['A' + i] = int8_t(i);
            values['a' + i] = int8_t(26 + i);
        }
        for (int i = 0; i < 10; ++i) {
            values['0' + i] = int8_t(52 + i);
        }
        values[int('+')] = 62;
        values[int('/')] = 63;
    }
};
constexpr cBase64Table kBase64;

int32_t Sextet(char c) {
    // Plain char may be signed, so without the cast a byte above 127 would index before the table.
    return kBase64.values[uint8_t(c)];
}

uint32_t PaddedSextet(char c) {
    const int32_t value = Sextet(c);
    return value < 0 ? 0 : uint32_t(value);
}

} // namespace

// Line breaks are dropped because Base64Decode counts them in the length and rejects them as
// characters. On a read error the output is left as it was.
int32_t ReadSignatureFile(cByteString& out, const cFilePath& path) {
    std::vector<char> bytes;
    if (const int32_t result = ReadWholeFile(path, kMaxSignatureFileBytes, bytes)) {
        return result;
    }
    size_t kept = 0;
    for (char c : bytes) {
        if (c != '\n') {
            // Compacts in place: kept never passes the read position, so no unread byte is
            // overwritten.
            bytes[kept++] = c;
        }
    }
    out.Assign(bytes.data(), int32_t(kept));
    return 0;
}

// Unlike the signature text, the key keeps its line breaks, which belong to the PEM format. A
// failed read empties pem.
int32_t ReadSignatureKey(cByteString& pem, const cFilePath& installFolder) {
    cFilePath path = installFolder;
    path.AppendComponent(cWString(u"data"));
    path.AppendComponent(cWString(kSignatureKeyFileName));
    std::vector<char> bytes;
    const int32_t result = ReadWholeFile(path, kMaxSignatureFileBytes, bytes);
    if (result) {
        pem = cByteString();
        return result;
    }
    pem.Assign(bytes.data(), int32_t(bytes.size()));
    return 0;
}

// With a null output this only reports the decoded size, without checking the characters.
// Otherwise size is the buffer's capacity on entry and the decoded length on success.
int32_t Base64Decode(const cByteString& text, uint8_t* output, int32_t& size) {
    const int32_t n = text.Length();
    if (n < 4) {
        return FourCC("leng");
    }
    if (n % 4 != 0) {
        return FourCC("mod4");
    }
    const char* s = text.Text();
    const int32_t pad = (s[n - 1] == '=') + (s[n - 2] == '=');
    // "QUJDRA==" has n = 8 and pad = 2, so 8 / 4 * 3 - 2 = 4 bytes: "ABCD".
    const int32_t decodedSize = int32_t(int64_t(n) / 4 * 3 - pad);
    if (!output) {
        size = decodedSize;
        return 0;
    }
    if (size < decodedSize) {
        return FourCC("over");
    }
    const int32_t fullGroups = pad ? n / 4 - 1 : n / 4;
    uint8_t* out = output;
    for (int32_t g = 0; g < fullGroups; ++g) {
        const char* group = s + 4 * g;
        const int32_t a = Sextet(group[0]), b = Sextet(group[1]), c = Sextet(group[2]), d = Sextet(group[3]);
        // An invalid character is -1, with all bits set, so one of them makes the whole OR
        // negative. Groups before it are already in output by then, while size is unchanged.
        if ((a | b | c | d) < 0) {
            return FourCC("bs64");
        }
        const uint32_t bits = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6 | uint32_t(d);
        *out++ = uint8_t(bits >> 16);
        *out++ = uint8_t(bits >> 8);
        *out++ = uint8_t(bits);
    }
    if (pad) {
        // The padded group is taken as it stands: a byte outside the alphabet (the '=' included) counts as zero.
        const char* group = s + n - 4;
        const uint32_t bits = PaddedSextet(group[0]) << 18 | PaddedSextet(group[1]) << 12 | PaddedSextet(group[2]) << 6;
        *out++ = uint8_t(bits >> 16);
        if (pad == 1) {
            *out++ = uint8_t(bits >> 8);
        }
    }
    size = decodedSize;
    return 0;
}

cSignatureVerifier::cSignatureVerifier() = default;

cSignatureVerifier::~cSignatureVerifier() {
    Reset();
}

// Clearing the pointers lets this run repeatedly, as it does when the destructor follows Finish;
// the free functions accept null.
void cSignatureVerifier::Reset() {
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(mContext));
    EVP_PKEY_free(static_cast<EVP_PKEY*>(mKey));
    delete mSignature;
    mContext = nullptr;
    mKey = nullptr;
    mSignature = nullptr;
}

int32_t cSignatureVerifier::Begin(const cByteString& publicKeyPem, const cByteString& signatureBase64) {
    Reset();
    std::unique_ptr<BIO, cBioDeleter> bio(BIO_new_mem_buf(publicKeyPem.Text(), publicKeyPem.Length()));
    std::unique_ptr<EVP_PKEY, cKeyDeleter> key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr)
                                                   : nullptr);
    if (!key || !EVP_PKEY_is_a(key.get(), "RSA")) {
        ERR_clear_error();
        return FourCC("!rsa");
    }
    int32_t signatureSize = 0;
    if (const int32_t result = Base64Decode(signatureBase64, nullptr, signatureSize)) {
        return result;
    }
    std::vector<uint8_t> signature(size_t(signatureSize) + 1); // never empty, so data() is a real buffer
    if (const int32_t result = Base64Decode(signatureBase64, signature.data(), signatureSize)) {
        return result;
    }
    std::unique_ptr<EVP_MD_CTX, cDigestDeleter> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) {
        ERR_clear_error();
        return FourCC("init");
    }
    // The signature is needed only in Finish, so it is kept until then. Ownership passes to the
    // members only after every step has succeeded; an earlier return leaves them null.
    mSignature = new cByteString(reinterpret_cast<const char*>(signature.data()), signatureSize);
    mKey = key.release();
    mContext = context.release();
    return 0;
}

int32_t cSignatureVerifier::Update(const void* data, int64_t length) {
    static const uint8_t kNoData = 0;
    // An empty piece is valid even with a null data pointer, since a dummy address replaces it.
    // Without a successful Begin this returns an error.
    if (mContext == nullptr || length < 0 ||
        EVP_DigestVerifyUpdate(static_cast<EVP_MD_CTX*>(mContext), length > 0 ? data : &kNoData, size_t(length)) !=
            1) {
        ERR_clear_error();
        return FourCC("updt");
    }
    return 0;
}

int32_t cSignatureVerifier::Finish(bool& verified) {
    verified = false;
    if (mContext == nullptr) {
        return FourCC("init");
    }
    const int outcome =
        EVP_DigestVerifyFinal(static_cast<EVP_MD_CTX*>(mContext),
                              reinterpret_cast<const unsigned char*>(mSignature->Text()), size_t(mSignature->Length()));
    // The final call reads mSignature, so the reset has to follow it. Another check needs a new
    // Begin.
    Reset();
    if (outcome == 1) {
        verified = true;
        return 0;
    }
    ERR_clear_error(); // a mismatch leaves the library's reason queued
    // A mismatch is not an error: it returns 0 with verified false, so callers must look at both.
    return outcome == 0 ? 0 : FourCC("fina");
}

int32_t VerifyFileSignature(const cByteString& publicKeyPem, const void* data, int32_t length,
                            const cByteString& signatureBase64, bool& verified) {
    verified = false;
    cSignatureVerifier verifier;
    if (const int32_t result = verifier.Begin(publicKeyPem, signatureBase64)) {
        return result;
    }
    if (const int32_t result = verifier.Update(data, length)) {
        return result;
    }
    return verifier.Finish(verified);
}
