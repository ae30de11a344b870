// fuzz-deps: corvana_network corvana_foundation
// A localisation file and its ".sig" come from outside: reading the signature file, decoding it and checking the
// data with it must never fail the sanitizers, and must answer "verified" for the true signature and for no other.
//
// Input: two bytes (little-endian) giving the length of the signature file's text, that text, then the data. A
// length beyond the input takes all of it. One key pair, made once per process, stands for the installed key; an
// input without signature text has the data checked against its true signature instead.
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/file_path.h"
#include "foundation/result_code.h"
#include "foundation/wide_string.h"
#include "fuzz/scratch_file.h"
#include "network/byte_string.h"
#include "network/signature.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

struct cKeyPair {
    EVP_PKEY* key = nullptr;
    cByteString publicPem;

    cKeyPair() {
        key = EVP_RSA_gen(1024); // small and quick: the target looks at our code, not at the strength of the key
        Check(key != nullptr);
        BIO* bio = BIO_new(BIO_s_mem());
        Check(bio != nullptr && PEM_write_bio_PUBKEY(bio, key) == 1);
        char* text = nullptr;
        const long size = BIO_get_mem_data(bio, &text);
        publicPem = cByteString(text, int32_t(size));
        BIO_free(bio);
    }
    ~cKeyPair() { EVP_PKEY_free(key); }
    cKeyPair(const cKeyPair&) = delete;
    cKeyPair& operator=(const cKeyPair&) = delete;

    // The signature of the data, raw.
    std::vector<uint8_t> Sign(const uint8_t* data, size_t size) const {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        Check(context != nullptr && EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key) == 1);
        static const uint8_t kNoData = 0;
        size_t length = 0;
        Check(EVP_DigestSign(context, nullptr, &length, size ? data : &kNoData, size) == 1);
        std::vector<uint8_t> signature(length);
        Check(EVP_DigestSign(context, signature.data(), &length, size ? data : &kNoData, size) == 1);
        signature.resize(length);
        EVP_MD_CTX_free(context);
        return signature;
    }
};

// Made on first use, once per process.
const cKeyPair& Keys() {
    static const cKeyPair keys;
    return keys;
}

std::string Base64(const std::vector<uint8_t>& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    text.resize(
        size_t(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), int(bytes.size()))));
    return text;
}

cFuzzScratchFile& Scratch() {
    static cFuzzScratchFile file("signature");
    return file;
}

// The signature file's text as ReadSignatureFile gives it back after the bytes were written to the scratch file.
cByteString ReadBack(const std::string& fileText) {
    cFuzzScratchFile& scratch = Scratch();
    scratch.Write(fileText.data(), fileText.size());
    cByteString text("not read");
    Check(ReadSignatureFile(text, cFilePath(MultiByteToWString(scratch.Path().c_str(), 1))) == 0);
    std::string expected;
    for (char c : fileText) {
        if (c != '\n') {
            expected += c;
        }
    }
    Check(text.View() == expected); // only the line feeds go
    return text;
}

bool IsKnownResult(int32_t result) {
    static constexpr int32_t kCodes[] = {0,
                                         FourCC("!rsa"),
                                         FourCC("leng"),
                                         FourCC("mod4"),
                                         FourCC("over"),
                                         FourCC("bs64"),
                                         FourCC("init"),
                                         FourCC("updt"),
                                         FourCC("fina")};
    for (int32_t code : kCodes) {
        if (result == code) {
            return true;
        }
    }
    return false;
}

} // namespace

// The true signature of the data, written as the build writes it (lines of 64 characters), verifies; the same text
// with CR LF line ends does not, as carriage returns are no Base64.
void CheckTrueSignature(const uint8_t* data, size_t dataSize) {
    const std::string base64 = Base64(Keys().Sign(data, dataSize));
    for (const char* lineEnd : {"\n", "\r\n"}) {
        std::string lines;
        for (size_t i = 0; i < base64.size(); i += 64) {
            lines += base64.substr(i, 64) + lineEnd;
        }
        bool verified = false;
        const int32_t result =
            VerifyFileSignature(Keys().publicPem, data, int32_t(dataSize), ReadBack(lines), verified);
        Check(lineEnd[0] == '\n' ? result == 0 && verified : IsKnownResult(result) && !verified);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size > 65536) {
        return 0;
    }
    size_t textSize = size >= 2 ? size_t(input[0] | input[1] << 8) : 0;
    const uint8_t* rest = input + (size >= 2 ? 2 : size);
    const size_t restSize = size - size_t(rest - input);
    textSize = textSize > restSize ? restSize : textSize;
    const std::string fileText(reinterpret_cast<const char*>(rest), textSize);
    const uint8_t* data = rest + textSize;
    const size_t dataSize = restSize - textSize;

    // Reading a key, which every check does first, is costly: an input without signature text checks the true
    // signature of its data instead of an outside one.
    if (fileText.empty()) {
        CheckTrueSignature(data, dataSize);
        return 0;
    }

    // The outside signature against the data.
    const cByteString signature = ReadBack(fileText);
    int32_t decodedSize = -1;
    std::vector<uint8_t> decoded;
    if (Base64Decode(signature, nullptr, decodedSize) == 0) {
        Check(decodedSize >= 0 && decodedSize <= signature.Length());
        decoded.resize(size_t(decodedSize));
        int32_t capacity = decodedSize;
        if (Base64Decode(signature, decoded.data(), capacity) == 0) {
            Check(capacity == decodedSize);
        } else {
            decoded.clear();
        }
    }
    bool verified = true;
    const int32_t result = VerifyFileSignature(Keys().publicPem, data, int32_t(dataSize), signature, verified);
    Check(IsKnownResult(result));
    Check(result == 0 || !verified);
    if (verified) {
        // Signatures of this kind are deterministic: only the true one can verify.
        Check(decoded == Keys().Sign(data, dataSize));
    }

    // The outside text taken as the key when it looks like one: refused or used, never a crash.
    if (fileText.rfind("-----BEGIN", 0) == 0) {
        const cByteString key(fileText.data(), int32_t(fileText.size()));
        Check(IsKnownResult(VerifyFileSignature(key, data, int32_t(dataSize), signature, verified)));
    }
    return 0;
}
