/*
 * Runs the Base64 decoder, the signature file reader and the signature check against tables of
 * inputs with their expected codes. The tests follow the path a signature takes: its file is read
 * without line feeds, the text is decoded, and the result is checked against the data with a
 * public key. Output arguments start with a value the call must overwrite or must keep, so a
 * forgotten write shows up as well as a wrong one. The verification tests share keys generated
 * once for their suite; the last tests use files signed by the build and exist only when its test
 * data folder is defined.
 */
#include "network/signature.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/result_code.h"
#include "foundation/wide_string.h"
#include "network/byte_string.h"
#include "network/testing/test_keys.h"

namespace {

// Line feeds removed, as ReadSignatureFile leaves the text.
cByteString SignatureText(const std::string& fileText) {
    std::string text;
    for (char c : fileText) {
        if (c != '\n') {
            text += c;
        }
    }
    // The length is passed along, so a zero byte in the text would not cut it short.
    return cByteString(text.data(), int32_t(text.size()));
}

// --- Base64Decode ---

TEST(Base64Decode, DecodesOrRefusesText) {
    // bytes is compared only where result is 0; the refused cases leave it empty.
    struct cCase {
        std::string text;
        int32_t result;
        std::string bytes;
    };
    // The bit patterns can be followed by hand: "+/+/" holds the alphabet values 62, 63, 62, 63,
    // which join to fb ff bf. "QUJD\rQUJD\r" has 10 characters, so its length is refused, while
    // "QUJD\rQUJDQU\r" has 12 and fails only when its second group turns out to start with the
    // carriage return.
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
        // The size query looks at nothing but the length, so text such as "QU.D" passes it; its
        // result is therefore compared only for the cases that decode.
        const int32_t sizeResult = Base64Decode(text, nullptr, size);
        // The longest expected result is 6 bytes, so 64 leaves room, and the 0xEE filling behind
        // the result shows whether the decoder wrote too far.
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
    // The argument is capacity on entry and decoded size on return, so it is set again before each
    // call. The buffer of exactly 6 bytes must be enough: no spare byte is asked for.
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
    // "nul.sig" is built with explicit lengths, because a zero byte would otherwise end the
    // literal; the reader has to carry that byte through.
    const std::vector<cCase> cases = {
        {"lf.sig", "QUJD\nQUJD\nQQ==\n", 0, "QUJDQUJDQQ=="},
        {"crlf.sig", "QUJD\r\nQUJD\r\n", 0, "QUJD\rQUJD\r"},
        {"no_line_end.sig", "QUJD", 0, "QUJD"},
        {"empty.sig", "", 0, ""},
        {"nul.sig", std::string("QU\0D\n", 5), 0, std::string("QU\0D", 4)},
        {"missing.sig", "", FourCC("open"), "unchanged"},
    };
    for (const cCase& c : cases) {
        const std::string path = folder / c.name;
        if (c.result != FourCC("open")) {
            ASSERT_TRUE(WriteTestFile(path, c.content));
        }
        // The starting text serves both outcomes: a success must replace it, even by nothing for
        // "empty.sig", and a failure must leave it alone.
        cByteString out("unchanged");
        EXPECT_EQ(ReadSignatureFile(out, PathOf(path)), c.result) << c.name;
        EXPECT_EQ(out.View(), c.text) << c.name;
    }

    // A folder is no signature file.
    cByteString out;
    // Any nonzero code will do here; the test does not fix at which step a folder is refused.
    EXPECT_NE(ReadSignatureFile(out, PathOf(folder / "")), 0);
}

TEST(ReadSignatureFile, ShortReadGivesSize) {
    // The path is tied to this file system, so the reader gets the short-reading file from it and
    // "/any.sig" need not exist on disk.
    cOneFileSystem fileSystem(16, [] { return new cShortReadFile("QUJD\n", 10); });
    cByteString out("unchanged");
    EXPECT_EQ(ReadSignatureFile(out, cFilePath(cWString(u"/any.sig"), &fileSystem)), FourCC("size"));
    EXPECT_EQ(out.View(), "unchanged");
}

TEST(ReadSignatureFile, RefusesOversizedFiles) {
    cTempFolder folder;
    const std::string path = folder / "huge.sig";
    // One byte above the limit is the smallest size that must be refused.
    ASSERT_TRUE(WriteTestFile(path, std::string(size_t(kMaxSignatureFileBytes) + 1, 'A')));
    cByteString out;
    EXPECT_EQ(ReadSignatureFile(out, PathOf(path)), FourCC("size"));
}

// --- VerifyFileSignature ---

class VerifyFileSignatureTest : public ::testing::Test {
protected:
    // Generating RSA keys is slow, so it happens once for the suite and the tests only read the
    // keys. The EC key is a well-formed key of the wrong kind, for the case that must end in
    // '!rsa'.
    static void SetUpTestSuite() {
        sKey = MakeRsaKey();
        sOtherKey = MakeRsaKey();
        sEcKey.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
        ASSERT_TRUE(sKey && sOtherKey && sEcKey);
    }
    // Frees the keys while OpenSSL is still in use, instead of leaving them to the destruction of
    // static objects at program exit.
    static void TearDownTestSuite() {
        sKey.reset();
        sOtherKey.reset();
        sEcKey.reset();
    }

    // Static because GoogleTest builds a new fixture object for each test.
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
    // Index 7 is the 'Y' of "Yes", which becomes 'X': one bit differs and the length stays the
    // same.
    changed[7] ^= 0x01;
    const std::string signature = EncodeBase64(Sign(sKey.get(), data));
    const std::string signatureOfEmpty = EncodeBase64(Sign(sKey.get(), ""));
    const std::string pem = PublicPem(sKey.get());
    // Without line feeds, so that the cuts in the table below count Base64 characters only.
    const std::string plainSignature = SignatureText(signature).Text();

    struct cCase {
        const char* what;
        std::string pem;
        std::string data;
        std::string signatureFile; // as stored, line feeds included
        int32_t result;
        bool verified;
    };
    // Take a signature of 344 characters (256 bytes). Dropping 4 leaves 340, which decode to 255
    // bytes: valid text, but no match. Dropping 5 leaves 339, not a multiple of 4. Six carriage
    // returns give 350, also refused by length; eight give 352, and the first of them is the
    // fourth character of the eleventh group. "QU.D" is a full group in front, so the length stays
    // valid and the alphabet check is reached.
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
    const std::string file = folder / "english.corvana.loc";
    const std::string data = "$1001 \"Yes\"\n";
    ASSERT_TRUE(WriteTestFile(file, data));
    const cByteString pem(PublicPem(sKey.get()).c_str());

    cByteString signature;
    bool verified = true;
    // Read before the ".sig" file is written, so this is the case of a file without a signature.
    EXPECT_EQ(ReadSignatureFile(signature, PathOf(file + ".sig")), FourCC("open")) << "missing signature";

    ASSERT_TRUE(WriteTestFile(file + ".sig", EncodeBase64(Sign(sKey.get(), data))));
    ASSERT_EQ(ReadSignatureFile(signature, PathOf(file + ".sig")), 0);
    ASSERT_EQ(VerifyFileSignature(pem, data.data(), int32_t(data.size()), signature, verified), 0);
    EXPECT_TRUE(verified);

    ASSERT_TRUE(WriteTestFile(file + ".sig", EncodeBase64(Sign(sKey.get(), data), 64, "\r\n")));
    ASSERT_EQ(ReadSignatureFile(signature, PathOf(file + ".sig")), 0);
    const int32_t result = VerifyFileSignature(pem, data.data(), int32_t(data.size()), signature, verified);
    // Which of the two codes comes back depends on how many carriage returns the signature's
    // length brings in, so both are accepted.
    EXPECT_TRUE(result == FourCC("bs64") || result == FourCC("mod4")) << std::hex << result;
    // verified was still true from the check above, so this also proves that a failing call resets
    // it.
    EXPECT_FALSE(verified);
}

// --- the files signed by the build ---

#ifdef CORVANA_SIGNED_TESTDATA_DIR

TEST(BuildSignedFiles, VerifyWithTheInstalledKey) {
    cByteString pem;
    ASSERT_EQ(ReadSignatureKey(pem, PathOf(CORVANA_RUNTIME_DIR)), 0);
    // A 4096-bit key in SubjectPublicKeyInfo form: a marker line, 12 lines of Base64 and a closing marker line.
    EXPECT_EQ(pem.Length(), 800);
    // The opening marker line takes 27 of the 800 bytes and the closing one 25. The other 748 are
    // 736 Base64 characters and 12 line feeds.
    EXPECT_EQ(pem.Find("-----BEGIN PUBLIC KEY-----\n"), 0);

    const std::string file = std::string(CORVANA_SIGNED_TESTDATA_DIR) + "/signed_sample.txt";
    const std::string data = ReadTestFile(file);
    ASSERT_FALSE(data.empty());
    // Signing must leave the content alone: the signed copy equals its source byte for byte.
    EXPECT_EQ(data, ReadTestFile(std::string(CORVANA_TESTDATA_DIR) + "/signed_sample.txt"));

    // A 512-byte signature: 684 characters of Base64 in lines of 64, each ended by a line feed.
    const std::string sigFile = ReadTestFile(file + ".sig");
    // 512 bytes make 171 groups of three, the last one padded, so 684 characters; at 64 to a line
    // that is 11 lines and 11 line feeds.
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
    // Changes one bit of the last byte, which shows that the digest covers the data to its end.
    changed.back() ^= 0x20;
    ASSERT_EQ(VerifyFileSignature(pem, changed.data(), int32_t(changed.size()), signature, verified), 0);
    EXPECT_FALSE(verified);
}

TEST(BuildSignedFiles, KeyComesOnlyFromTheDataFolder) {
    cTempFolder folder;
    // The key lies in the folder itself and not in its "data" subfolder, where it must be looked
    // for.
    ASSERT_TRUE(WriteTestFile(folder / "signature_key.pem", "-----BEGIN PUBLIC KEY-----\n"));
    // Unlike ReadSignatureFile, which keeps its output on failure, ReadSignatureKey has to empty
    // it, so old key text cannot be used by mistake.
    cByteString pem("stale");
    EXPECT_EQ(ReadSignatureKey(pem, PathOf(folder / "")), FourCC("open"));
    EXPECT_TRUE(pem.IsEmpty());
}

#endif

} // namespace
