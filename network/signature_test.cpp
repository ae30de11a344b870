#include "network/signature.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/result_code.h"
#include "foundation/wide_string.h"
#include "network/byte_string.h"

namespace {

namespace fs = std::filesystem;

cFilePath PathOf(const std::string& text) {
    return cFilePath(MultiByteToWString(text.c_str(), 1));
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Base64 of the bytes, broken into lines of `lineLength` characters by `lineEnd` (also after the last line), the
// way the openssl tool writes signature files.
std::string EncodeBase64(const std::vector<uint8_t>& bytes, size_t lineLength = 64, const std::string& lineEnd = "\n") {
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

// Line feeds removed, as ReadSignatureFile leaves the text.
cByteString SignatureText(const std::string& fileText) {
    std::string text;
    for (char c : fileText) {
        if (c != '\n') {
            text += c;
        }
    }
    return cByteString(text.data(), int32_t(text.size()));
}

struct cKeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using tKey = std::unique_ptr<EVP_PKEY, cKeyFree>;

std::string PublicPem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string pem(data, size_t(n));
    BIO_free(bio);
    return pem;
}

std::string PrivatePem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string pem(data, size_t(n));
    BIO_free(bio);
    return pem;
}

std::vector<uint8_t> Sign(EVP_PKEY* key, const std::string& data) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    size_t size = 0;
    EXPECT_EQ(EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key), 1);
    EXPECT_EQ(EVP_DigestSign(context, nullptr, &size, reinterpret_cast<const uint8_t*>(data.data()), data.size()), 1);
    std::vector<uint8_t> signature(size);
    EXPECT_EQ(
        EVP_DigestSign(context, signature.data(), &size, reinterpret_cast<const uint8_t*>(data.data()), data.size()),
        1);
    signature.resize(size);
    EVP_MD_CTX_free(context);
    return signature;
}

// A private folder for the files of one test, removed afterwards.
class cTempFolder {
public:
    cTempFolder() {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/corvana_signature_XXXXXX";
        mPath = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~cTempFolder() {
        std::error_code ignored;
        if (!mPath.empty()) {
            fs::remove_all(mPath, ignored);
        }
    }
    std::string File(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

// --- Base64Decode ---

TEST(Base64Decode, DecodesOrRefusesText) {
    struct cCase {
        std::string text;
        int32_t result;
        std::string bytes;
    };
    const std::vector<cCase> cases = {
        {"QQ==", 0, "A"},
        {"QUI=", 0, "AB"},
        {"QUJD", 0, "ABC"},
        {"QUJDREVG", 0, "ABCDEF"},
        {"QUJDRA==", 0, "ABCD"},
        {"+/+/", 0, "\xfb\xff\xbf"},
        {"AAAA", 0, std::string("\0\0\0", 3)},
        {"QUJ", FourCC("leng"), ""},
        {"", FourCC("leng"), ""},
        {"QUJDR", FourCC("mod4"), ""},
        {"QUJDREV", FourCC("mod4"), ""},
        {"QU.D", FourCC("bs64"), ""},
        {"QUJD-UJD", FourCC("bs64"), ""}, // the URL-safe alphabet is not accepted
        {"QUJD QUJ", FourCC("bs64"), ""}, // nor a blank
        {"QUJDQUI=", 0, "ABCAB"},         // '=' only at the end
        {"QU=DQUJD", FourCC("bs64"), ""}, // '=' inside the text is outside the alphabet
        // The reader removes line feeds but keeps carriage returns, which break the length or a group.
        {"QUJD\rQUJD\r", FourCC("mod4"), ""},
        {"QUJD\rQUJDQU\r", FourCC("bs64"), ""},
    };
    for (const cCase& c : cases) {
        const cByteString text(c.text.data(), int32_t(c.text.size()));
        int32_t size = 0;
        const int32_t sizeResult = Base64Decode(text, nullptr, size);
        std::vector<uint8_t> out(64, 0xEE);
        int32_t capacity = int32_t(out.size());
        const int32_t result = Base64Decode(text, out.data(), capacity);
        EXPECT_EQ(result, c.result) << c.text;
        if (c.result == 0) {
            EXPECT_EQ(sizeResult, 0) << c.text;
            EXPECT_EQ(size, int32_t(c.bytes.size())) << c.text;
            EXPECT_EQ(capacity, int32_t(c.bytes.size())) << c.text;
            EXPECT_EQ(std::string(out.begin(), out.begin() + capacity), c.bytes) << c.text;
            EXPECT_EQ(out[c.bytes.size()], 0xEE) << "nothing is written past the decoded bytes: " << c.text;
        }
    }
}

TEST(Base64Decode, SizeQueryThenCapacityCheck) {
    const cByteString text("QUJDREVG"); // 6 bytes
    int32_t size = -1;
    ASSERT_EQ(Base64Decode(text, nullptr, size), 0);
    EXPECT_EQ(size, 6);

    uint8_t out[6];
    int32_t capacity = 5;
    EXPECT_EQ(Base64Decode(text, out, capacity), FourCC("over"));
    capacity = 6;
    EXPECT_EQ(Base64Decode(text, out, capacity), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 6), "ABCDEF");
}

// --- ReadSignatureFile ---

TEST(ReadSignatureFile, RemovesLineFeedsOnlyAndReportsMissingFiles) {
    cTempFolder folder;
    struct cCase {
        const char* name;
        std::string content; // null name: no file is written
        int32_t result;
        std::string text;
    };
    const std::vector<cCase> cases = {
        {"lf.sig", "QUJD\nQUJD\nQQ==\n", 0, "QUJDQUJDQQ=="},
        {"crlf.sig", "QUJD\r\nQUJD\r\n", 0, "QUJD\rQUJD\r"},
        {"no_line_end.sig", "QUJD", 0, "QUJD"},
        {"empty.sig", "", 0, ""},
        {"nul.sig", std::string("QU\0D\n", 5), 0, std::string("QU\0D", 4)},
        {"missing.sig", "", FourCC("open"), "unchanged"},
    };
    for (const cCase& c : cases) {
        const std::string path = folder.File(c.name);
        if (c.result != FourCC("open")) {
            WriteFile(path, c.content);
        }
        cByteString out("unchanged");
        EXPECT_EQ(ReadSignatureFile(out, PathOf(path)), c.result) << c.name;
        EXPECT_EQ(out.View(), c.text) << c.name;
    }

    // A folder is no signature file.
    cByteString out;
    EXPECT_NE(ReadSignatureFile(out, PathOf(folder.File(""))), 0);
}

// A file system whose files announce more bytes than they deliver, as a file cut short while it is read does.
class cShortFile : public cFileMemory {
public:
    explicit cShortFile(const std::string& bytes) : mBytes(bytes) {
        AttachBuffer(mBytes.data(), int64_t(mBytes.size()));
    }
    int64_t Size() override { return int64_t(mBytes.size()) + 10; }

private:
    std::string mBytes;
};

class cShortFileSystem : public cFileSystemInterface {
public:
    cShortFileSystem() : cFileSystemInterface("6f1c27a2-4be0-4d51-9a39-0c5b2a1e7d10") {}
    bool Exists(const cFilePath&) override { return true; }
    int32_t Type(const cFilePath&) override { return kFileTypeFile; }
    int64_t Size(const cFilePath&) override { return 16; }
    double ModTime(const cFilePath&) override { return 0.0; }
    cWString ModTimeText(const cFilePath&, const char*) override { return cWString(); }
    bool Delete(const cFilePath&) override { return false; }
    bool Copy(const cFilePath&, const cFilePath&) override { return false; }
    bool Move(const cFilePath&, const cFilePath&) override { return false; }
    bool MakeDirectory(const cFilePath&, bool, int32_t) override { return false; }
    bool CreateFileOfSize(const cFilePath&, int64_t) override { return false; }
    bool List(const cFilePath&, cWStringList&, int32_t, int32_t) override { return false; }
    cFileInterface* Open(const cFilePath&, int32_t) override { return new cShortFile("QUJD\n"); }
};

TEST(ReadSignatureFile, ShortReadGivesSize) {
    cShortFileSystem fileSystem;
    cByteString out("unchanged");
    EXPECT_EQ(ReadSignatureFile(out, cFilePath(cWString(u"/any.sig"), &fileSystem)), FourCC("size"));
    EXPECT_EQ(out.View(), "unchanged");
}

TEST(ReadSignatureFile, RefusesOversizedFiles) {
    cTempFolder folder;
    const std::string path = folder.File("huge.sig");
    WriteFile(path, std::string(size_t(kMaxSignatureFileBytes) + 1, 'A'));
    cByteString out;
    EXPECT_EQ(ReadSignatureFile(out, PathOf(path)), FourCC("size"));
}

// --- VerifyFileSignature ---

class VerifyFileSignatureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sKey.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048)));
        sOtherKey.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048)));
        sEcKey.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
        ASSERT_TRUE(sKey && sOtherKey && sEcKey);
    }
    static void TearDownTestSuite() {
        sKey.reset();
        sOtherKey.reset();
        sEcKey.reset();
    }

    static tKey sKey;
    static tKey sOtherKey;
    static tKey sEcKey;
};
tKey VerifyFileSignatureTest::sKey;
tKey VerifyFileSignatureTest::sOtherKey;
tKey VerifyFileSignatureTest::sEcKey;

TEST_F(VerifyFileSignatureTest, OutcomesAndErrors) {
    const std::string data = "$1001 \"Yes\"\n$1002 \"No\"\n";
    std::string changed = data;
    changed[7] ^= 0x01;
    const std::string signature = EncodeBase64(Sign(sKey.get(), data));
    const std::string signatureOfEmpty = EncodeBase64(Sign(sKey.get(), ""));
    const std::string pem = PublicPem(sKey.get());
    const std::string plainSignature = SignatureText(signature).Text();

    struct cCase {
        const char* what;
        std::string pem;
        std::string data;
        std::string signatureFile; // as stored, line feeds included
        int32_t result;
        bool verified;
    };
    const std::vector<cCase> cases = {
        {"valid", pem, data, signature, 0, true},
        {"valid without line breaks", pem, data, EncodeBase64(Sign(sKey.get(), data), 0), 0, true},
        {"empty file", pem, "", signatureOfEmpty, 0, true},
        {"one changed byte", pem, changed, signature, 0, false},
        {"signature of other data", pem, "", signature, 0, false},
        {"wrong key", PublicPem(sOtherKey.get()), data, signature, 0, false},
        {"signature made with the wrong key", pem, data, EncodeBase64(Sign(sOtherKey.get(), data)), 0, false},
        {"last group dropped", pem, data, plainSignature.substr(0, plainSignature.size() - 4), 0, false},
        {"cut inside a group", pem, data, plainSignature.substr(0, plainSignature.size() - 5), FourCC("mod4"), false},
        // CR LF line ends: the carriage returns stay in the text; 6 of them after lines of 64 characters break the
        // length, 8 of them after lines of 43 keep it a multiple of 4 and fall inside a group.
        {"CR LF after 64", pem, data, EncodeBase64(Sign(sKey.get(), data), 64, "\r\n"), FourCC("mod4"), false},
        {"CR LF after 43", pem, data, EncodeBase64(Sign(sKey.get(), data), 43, "\r\n"), FourCC("bs64"), false},
        {"empty signature", pem, data, "", FourCC("leng"), false},
        {"bad character", pem, data, "QU.D" + signature, FourCC("bs64"), false},
        {"no key", "", data, signature, FourCC("!rsa"), false},
        {"garbage key", "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n", data, signature, FourCC("!rsa"),
         false},
        {"not PEM", "not a key", data, signature, FourCC("!rsa"), false},
        {"private key PEM", PrivatePem(sKey.get()), data, signature, FourCC("!rsa"), false},
        {"EC key", PublicPem(sEcKey.get()), data, signature, FourCC("!rsa"), false},
    };
    for (const cCase& c : cases) {
        bool verified = !c.verified; // the result must be written on every path
        const int32_t result = VerifyFileSignature(cByteString(c.pem.data(), int32_t(c.pem.size())), c.data.data(),
                                                   int32_t(c.data.size()), SignatureText(c.signatureFile), verified);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(verified, c.verified) << c.what;
    }
}

// The whole check as the localisation loader runs it: the file, its ".sig" beside it, the key as PEM text.
TEST_F(VerifyFileSignatureTest, FileWithItsSignatureFileBeside) {
    cTempFolder folder;
    const std::string file = folder.File("english.corvana.loc");
    const std::string data = "$1001 \"Yes\"\n";
    WriteFile(file, data);
    const cByteString pem(PublicPem(sKey.get()).c_str());

    cByteString signature;
    bool verified = true;
    EXPECT_EQ(ReadSignatureFile(signature, PathOf(file + ".sig")), FourCC("open")) << "missing signature";

    WriteFile(file + ".sig", EncodeBase64(Sign(sKey.get(), data)));
    ASSERT_EQ(ReadSignatureFile(signature, PathOf(file + ".sig")), 0);
    ASSERT_EQ(VerifyFileSignature(pem, data.data(), int32_t(data.size()), signature, verified), 0);
    EXPECT_TRUE(verified);

    WriteFile(file + ".sig", EncodeBase64(Sign(sKey.get(), data), 64, "\r\n"));
    ASSERT_EQ(ReadSignatureFile(signature, PathOf(file + ".sig")), 0);
    const int32_t result = VerifyFileSignature(pem, data.data(), int32_t(data.size()), signature, verified);
    EXPECT_TRUE(result == FourCC("bs64") || result == FourCC("mod4")) << std::hex << result;
    EXPECT_FALSE(verified);
}

// --- the files signed by the build ---

#ifdef CORVANA_SIGNED_TESTDATA_DIR

TEST(BuildSignedFiles, VerifyWithTheInstalledKey) {
    cByteString pem;
    ASSERT_EQ(ReadSignatureKey(pem, PathOf(CORVANA_RUNTIME_DIR)), 0);
    // A 4096-bit key in SubjectPublicKeyInfo form: a marker line, 12 lines of Base64 and a closing marker line.
    EXPECT_EQ(pem.Length(), 800);
    EXPECT_EQ(pem.Find("-----BEGIN PUBLIC KEY-----\n"), 0);

    const std::string file = std::string(CORVANA_SIGNED_TESTDATA_DIR) + "/signed_sample.txt";
    const std::string data = ReadFile(file);
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(data, ReadFile(std::string(CORVANA_TESTDATA_DIR) + "/signed_sample.txt"));

    // A 512-byte signature: 684 characters of Base64 in lines of 64, each ended by a line feed.
    const std::string sigFile = ReadFile(file + ".sig");
    EXPECT_EQ(sigFile.size(), 684u + 11u);
    EXPECT_EQ(sigFile.find('\r'), std::string::npos);
    EXPECT_EQ(sigFile.find('\n'), 64u);

    cByteString signature;
    ASSERT_EQ(ReadSignatureFile(signature, PathOf(file + ".sig")), 0);
    EXPECT_EQ(signature.Length(), 684);
    bool verified = false;
    ASSERT_EQ(VerifyFileSignature(pem, data.data(), int32_t(data.size()), signature, verified), 0);
    EXPECT_TRUE(verified);

    std::string changed = data;
    changed.back() ^= 0x20;
    ASSERT_EQ(VerifyFileSignature(pem, changed.data(), int32_t(changed.size()), signature, verified), 0);
    EXPECT_FALSE(verified);
}

TEST(BuildSignedFiles, KeyComesOnlyFromTheDataFolder) {
    cTempFolder folder;
    WriteFile(folder.File("signature_key.pem"), "-----BEGIN PUBLIC KEY-----\n");
    cByteString pem("stale");
    EXPECT_EQ(ReadSignatureKey(pem, PathOf(folder.File(""))), FourCC("open"));
    EXPECT_TRUE(pem.IsEmpty());
}

#endif

} // namespace
