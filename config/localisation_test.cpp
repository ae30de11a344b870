/*
 * Drives the localisation code through real files on disk: a test writes localisation files,
 * signatures and registry values into its own temporary installation, loads them through the
 * public functions and compares the texts that come back. The fixture prepares that installation
 * and points the configuration manager and the registry at it. The main table, the list of loaded
 * tables, the configuration manager, the registry files and the user-interaction hook are shared
 * by the whole process, so TearDown resets them after each test. Tests that loop over cases also
 * free the tables at the end of a round, and some delete the files of the round before.
 */
#include "config/localisation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_manager.h"
#include "config/product.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/registry.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "network/testing/test_keys.h"

namespace {

namespace fs = std::filesystem;

// Copies the text up to its first NUL into a string, so a comparison looks at contents rather than
// pointers and the result outlives the table.
std::string Narrow(uint32_t id) {
    return GetLocalizedTextA(id);
}

// Each test gets an installation folder with its own public key, a configuration root and registry files of its
// own; everything is removed afterwards.
class LocalisationTest : public testing::Test {
protected:
    // Generating an RSA key is slow, so one pair serves the whole suite; the tests sign with it
    // and install its public half.
    static void SetUpTestSuite() { sKey = MakeRsaKey(); }
    static void TearDownTestSuite() { sKey.reset(); }

    void SetUp() override {
        // A fatal failure in SetUp makes googletest skip the test body, so no test signs with a
        // null key or writes below an empty path.
        ASSERT_TRUE(sKey);
        ASSERT_FALSE(mTemp.Path().empty());
        mFolder = mTemp.Path();
        fs::create_directories(Install() / "data");
        fs::create_directories(Install() / "plugins");
        fs::create_directories(mFolder / "root");
        // This is the key the signature checks read. A test that removes it gets '!rsa' instead of
        // a verdict on the file.
        WriteTestFile(Install() / "data" / "signature_key.pem", PublicPem(sKey.get()));

        const cFilePath machine = PathOf(mFolder / "machine.ini");
        const cFilePath user = PathOf(mFolder / "user.ini");
        // From here on the language lookups and SetUserValue work on this test's files, so a
        // language chosen in one test cannot decide which file another one loads.
        SetRegistryFiles(&machine, &user);
        UseInstallFolder(Install());
    }

    void TearDown() override {
        // An ASSERT that fails leaves the test body at once with its tables still loaded; TearDown
        // runs all the same and frees them here.
        FreeAllLocalizedTextTables();
        cConfigManager::Destroy();
        SetRegistryFiles(nullptr, nullptr);
        // A successful LoadLocalisation installs GetLocalizedText as the hook, and freeing the
        // tables does not take it out again.
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
    }

    fs::path Install() const { return mFolder / "install"; }
    // A bare file name is tried in the working folder first and here second, so the tests count on
    // a working folder that holds no localisation files of the same names.
    fs::path DataFile(const std::string& name) const { return Install() / "data" / name; }

    void UseInstallFolder(const fs::path& folder) {
        // Dropping the current manager first lets a test change its installation folder halfway,
        // as the test of the shipped file does.
        cConfigManager::Destroy();
        cConfigManager::Get()->Initialise(PathOf(folder), Wide(mFolder / "root"));
        // The plug-in folder stays below the test's own installation whatever folder was passed,
        // so a switch to another installation does not bring in that one's plug-ins.
        cFilePath plugins = PathOf(Install());
        plugins.AppendComponent(cWString(u"plugins"));
        cConfigManager::Get()->SetPluginsFolder(plugins);
    }

    // Writes the file and its valid signature beside it.
    void WriteSigned(const fs::path& path, const std::string& content) {
        // The signature covers every byte of the content, a leading EF BB BF included, because the
        // loader checks the file before it skips that mark.
        WriteTestFile(path, content);
        WriteTestFile(path.string() + ".sig", EncodeBase64(Sign(sKey.get(), content)));
    }

    void SetUserValue(const char* name, const char16_t* value) {
        // The same hive and product key that GetLanguageName, GetLocFileName and LoadLocalisation
        // read from.
        SetRegistryString(FourCC("cuch"), GetProductName(), name, cWString(value));
    }

    static tKey sKey;
    // Destroyed with the fixture object and therefore after TearDown, when the registry no longer
    // refers to files inside this folder.
    cTempFolder mTemp;
    fs::path mFolder;
};

tKey LocalisationTest::sKey;

// --- the file format ---

TEST_F(LocalisationTest, ReadsTheLineFormat) {
    // Three parts joined by backslashes make 12,000 bytes, of which 8,190 are kept: 4,000 + 4,000
    // + 190. Each physical line stays below the 7,999 bytes that line reading takes at once, so
    // the limit on the text is what gets tested.
    const std::string longPart(4000, 'x');
    struct cText {
        uint32_t id;
        std::u16string wide;
        std::string narrow; // compared with its NULs: the stored narrow form holds at least these bytes
    };
    struct cCase {
        const char* what;
        std::string file;
        std::vector<cText> texts;
    };
    // Some expected values worked out: -1 is stored under 0xFFFFFFFF, and 99999999999 is clamped
    // to 2147483647, which is 0x7FFFFFFF. "first\0second" has 12 bytes; the parser adds one NUL
    // and the copy another, giving 14. In the continued text the blank before the backslash and
    // the three that start the next line all stay, hence four blanks. The content with an embedded
    // NUL needs an explicit length, as the string would otherwise end there.
    const std::vector<cCase> cases = {
        {"plain text, blanks and tabs before the '$'",
         "$1001 \"Yes\"\n  \t$1002 \"No\"\n",
         {{1001, u"Yes", std::string("Yes\0\0", 5)}, {1002, u"No", "No"}}},
        {"escapes",
         "$5 \"say \\\"hi\\\" \\\\ it\\'s\\nnew\\tline \\q\"\n",
         {{5, u"say \"hi\" \\ it's\nnew\tline q", "say \"hi\" \\ it's\nnew\tline q"}}},
        {"lines that do not define a text",
         "; $6 \"comment\"\nx$7 \"no\"\n$8 no quote at all\n\n",
         {{6, u"", ""}, {7, u"", ""}, {8, u"", ""}}},
        {"what lies between the number and the quote, and after the closing quote",
         "$9 label: \"nine\" trailing \"words\"\n",
         {{9, u"nine", "nine"}}},
        {"a text without a closing quote runs to the end of its line",
         "$10 \"open end  \r\n$11 \"next\"\n",
         {{10, u"open end  ", "open end  "}, {11, u"next", "next"}}},
        {"a backslash at the end of the line continues on the next non-empty line",
         "$12 \"first \\\n\n\r\n   second\" ignored\n$13 \"after\"\n",
         {{12, u"first    second", "first    second"}, {13, u"after", "after"}}},
        {"identifiers: blanks and sign, negative numbers, top byte 128-255, clamping",
         "$ +14 \"plus\"\n$-1 \"minus one\"\n$-2147483648 \"lowest\"\n$99999999999 \"clamped\"\n$15abc\"digits end\"\n",
         {{14, u"plus", "plus"},
          {0xFFFFFFFFu, u"minus one", "minus one"},
          {0x80000000u, u"lowest", "lowest"},
          {0x7FFFFFFFu, u"clamped", "clamped"},
          {15, u"digits end", "digits end"}}},
        {"a later text replaces the earlier one",
         "$16 \"old\"\n$16 \"new\"\n",
         {{16, u"new", std::string("new\0", 4)}}},
        {"NUL-separated parts stay in the narrow form of an ANSI file",
         "$17 \"first\\0second\"\n",
         {{17, u"first", std::string("first\0second\0\0", 14)}}},
        {"carriage returns anywhere are dropped", "$18 \"a\rb\"\r\n", {{18, u"ab", "ab"}}},
        {"a NUL byte at the start of a line ends the file",
         std::string("$19 \"kept\"\n\0$20 \"lost\"\n", 24),
         {{19, u"kept", "kept"}, {20, u"", ""}}},
        {"UTF-8 without the mark is read in the ANSI code page (UTF-8 here)",
         "$21 \"\xD0\x9F\xD1\x80\xD0\xB8\xE6\x97\xA5\"\n",
         {{21, u"\u041F\u0440\u0438\u65E5", "\xD0\x9F\xD1\x80\xD0\xB8\xE6\x97\xA5"}}},
        {"a text is cut at 8,190 bytes",
         "$22 \"" + longPart + "\\\n" + longPart + "\\\n" + longPart + "\"\n$23 \"after\"\n",
         {{22, std::u16string(8190, u'x'), std::string(8190, 'x') + std::string("\0\0", 2)}, {23, u"after", "after"}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the English file is written. With no language set, the name of the second file
        // comes from the system's language; the test's folders hold no such file, so the English
        // texts stand unchanged.
        WriteSigned(DataFile("english.corvana.loc"), c.file);
        ASSERT_TRUE(LoadLocalisation());
        for (const cText& t : c.texts) {
            EXPECT_EQ(GetLocalizedText(t.id).View(), t.wide) << t.id;
            // Building the string with a length takes in the NULs at which a plain C string
            // comparison would stop. The expected narrow text must not be longer than the stored
            // form with its two NULs, or this reads past the allocation.
            EXPECT_EQ(std::string(GetLocalizedTextA(t.id), t.narrow.size()), t.narrow) << t.id;
        }
        // LoadLocalisation points the main table at a new one and leaves an earlier one in the
        // list, so each round releases its own.
        FreeAllLocalizedTextTables();
    }
}

TEST_F(LocalisationTest, Utf8MarkGivesWideTextsAndNarrowFormsFromThem) {
    // The mark at offset 0 selects UTF-8 and is skipped. The same three bytes before "$3" are
    // ordinary characters, so that line does not start with '$' and defines nothing.
    WriteSigned(DataFile("english.corvana.loc"),
                "\xEF\xBB\xBF$1 \"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\"\n$2 \"a\\0b\"\n"
                "\xEF\xBB\xBF$3 \"mark only at the start\"\n");
    ASSERT_TRUE(LoadLocalisation());
    EXPECT_EQ(GetLocalizedText(1).View(), u"\u041F\u0440\u0438\u0432\u0435\u0442");
    EXPECT_STREQ(GetLocalizedTextA(1), "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
    // The narrow form of a UTF-8 file is made from the wide form, which ends at the NUL.
    EXPECT_EQ(GetLocalizedText(2).View(), u"a");
    EXPECT_STREQ(GetLocalizedTextA(2), "a");
    EXPECT_TRUE(GetLocalizedText(3).IsEmpty());
}

// --- lookups: the English base with the user's language laid over it ---

TEST_F(LocalisationTest, LanguageFileLaidOverTheEnglishBase) {
    const std::string english = "$1001 \"Yes\"\n$1002 \"No\"\n";
    // The translation leaves out 1002, so "No" for that identifier shows the fall-back to English
    // even when the French file was accepted.
    const std::string french = "$1001 \"Oui\"\n";
    struct cCase {
        const char* what;
        fs::path frenchFile;    // empty: none
        const char* sigLineEnd; // null: no signature file
        bool changeAfterSigning;
        const char16_t* locfile; // registry value, null: absent
        const char16_t* yes;
    };
    const fs::path plugins = Install() / "plugins";
    // A French file that is missing or refused still lets the load succeed, since the English base
    // is already there. In the last case the French file is present and validly signed, so "Yes"
    // shows that the registry value kept it from being read.
    const std::vector<cCase> cases = {
        {"in the data folder", DataFile("french.corvana.loc"), "\n", false, nullptr, u"Oui"},
        {"in the plug-in folder", plugins / "french.corvana.loc", "\n", false, nullptr, u"Oui"},
        {"named by its full path", mFolder / "elsewhere" / "mine.loc", "\n", false, nullptr, u"Oui"},
        {"missing", fs::path(), nullptr, false, nullptr, u"Yes"},
        {"without signature", DataFile("french.corvana.loc"), nullptr, false, nullptr, u"Yes"},
        {"signature with CR LF", DataFile("french.corvana.loc"), "\r\n", false, nullptr, u"Yes"},
        {"changed after signing", DataFile("french.corvana.loc"), "\n", true, nullptr, u"Yes"},
        {"\"corvana.loc\" selects English", DataFile("french.corvana.loc"), "\n", false, u"Corvana.LOC", u"Yes"},
    };
    // Written once for all rounds; the clean-up in the loop removes French files only.
    WriteSigned(DataFile("english.corvana.loc"), english);
    SetUserValue("language", u"french");
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        // The data folder is searched before the plug-in folder, so a file left there by an
        // earlier round would hide the one under test. The file in "elsewhere" may stay, because
        // it is reached only through a "locfile" value that names it.
        fs::remove(DataFile("french.corvana.loc"), ignored);
        fs::remove(DataFile("french.corvana.loc.sig"), ignored);
        fs::remove(plugins / "french.corvana.loc", ignored);
        fs::remove(plugins / "french.corvana.loc.sig", ignored);
        if (!c.frenchFile.empty()) {
            WriteTestFile(c.frenchFile, french);
            if (c.sigLineEnd) {
                WriteTestFile(c.frenchFile.string() + ".sig", EncodeBase64(Sign(sKey.get(), french), 64, c.sigLineEnd));
            }
            if (c.changeAfterSigning) {
                // Same length and one letter different, while the signature beside it still
                // belongs to "Oui".
                WriteTestFile(c.frenchFile, "$1001 \"Qui\"\n");
            }
        }
        const bool fullPath = c.frenchFile.parent_path().filename() == "elsewhere";
        if (c.locfile) {
            SetUserValue("locfile", c.locfile);
        } else if (fullPath) {
            // A name that starts with a separator is opened as it stands, so the file needs
            // neither a known folder nor the usual ending.
            SetUserValue("locfile", MultiByteToWString(c.frenchFile.c_str(), 1).Text());
        } else {
            // Without the value the file name is built from the language, here
            // "french.corvana.loc". A value left from the round before would win over that.
            DeleteRegistryValue(FourCC("cuch"), GetProductName(), "locfile");
        }

        ASSERT_TRUE(LoadLocalisation());
        EXPECT_EQ(GetLocalizedText(1001).View(), std::u16string_view(c.yes));
        EXPECT_EQ(GetLocalizedText(1002).View(), u"No");
        EXPECT_EQ(Narrow(1002), "No");
        // Neither file defines 4711, so the lookups answer with the shared empty texts.
        EXPECT_TRUE(GetLocalizedText(4711).IsEmpty());
        EXPECT_STREQ(GetLocalizedTextA(4711), "");
        EXPECT_STREQ(GetLocalizedTextFromTable(nullptr, 1002), "No");
        // The user-interaction hooks see the loaded texts.
        EXPECT_EQ(nBase::nUserInteraction::LocalizedText(1002).View(), u"No");
        FreeAllLocalizedTextTables();
    }
}

TEST_F(LocalisationTest, ChosenFileAloneWhenTheEnglishBaseIsMissing) {
    SetUserValue("language", u"french");
    WriteSigned(DataFile("french.corvana.loc"), "$1001 \"Oui\"\n");
    // The attempt to load the English base gives null, and the user's file then becomes the main
    // table itself instead of being laid over another.
    ASSERT_TRUE(LoadLocalisation());
    EXPECT_EQ(GetLocalizedText(1001).View(), u"Oui");
    // With no base below it, an identifier the French file lacks has nothing to fall back to.
    EXPECT_TRUE(GetLocalizedText(1002).IsEmpty());
}

// --- the signature check and the start-up message ---

TEST_F(LocalisationTest, OnlyFilesWithAValidSignatureAreAccepted) {
    const std::string content = "$1001 \"Yes\"\n";
    struct cCase {
        const char* what;
        std::string file;      // written as english.corvana.loc unless write is false
        std::string signature; // written as its ".sig" unless empty
        bool writeFile;
        bool removeKey;
        int32_t result;
    };
    const std::string valid = EncodeBase64(Sign(sKey.get(), content));
    std::string changed = content;
    // Index 7 is the 'Y' after the opening quote, which becomes 'X'. The line still parses, so
    // only the signature check can refuse it.
    changed[7] ^= 0x01;
    // Base64 text has a multiple of 4 characters. Carriage returns that break this multiple give
    // 'mod4'; with 8 lines the 8 extra characters keep it, the length check passes and the
    // alphabet check answers 'bs64'. In the last case a signature lies there without its file, and
    // '!fds' comes from the test for existence, before anything is read.
    const std::vector<cCase> cases = {
        {"valid signature", content, valid, true, false, 0},
        {"empty file, signed", "", EncodeBase64(Sign(sKey.get(), "")), true, false, 0},
        {"missing signature", content, "", true, false, FourCC("open")},
        // The carriage returns count as characters: the length check comes first, then the alphabet.
        {"signature with CR LF line ends", content, EncodeBase64(Sign(sKey.get(), content), 64, "\r\n"), true, false,
         FourCC("mod4")},
        {"signature with CR LF line ends, 8 lines", content, EncodeBase64(Sign(sKey.get(), content), 43, "\r\n"), true,
         false, FourCC("bs64")},
        {"one byte changed", changed, valid, true, false, FourCC("!sig")},
        {"signature of another file", content, EncodeBase64(Sign(sKey.get(), "$1001 \"No\"\n")), true, false,
         FourCC("!sig")},
        {"no public key installed", content, valid, true, true, FourCC("!rsa")},
        {"no file", "", valid, false, false, FourCC("!fds")},
    };
    // Kept in memory because one case deletes the key file; the following round writes it back.
    const std::string keyText = ReadTestFile(DataFile("signature_key.pem"));
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        fs::remove(DataFile("english.corvana.loc"), ignored);
        fs::remove(DataFile("english.corvana.loc.sig"), ignored);
        if (c.writeFile) {
            WriteTestFile(DataFile("english.corvana.loc"), c.file);
        }
        if (!c.signature.empty()) {
            WriteTestFile(DataFile("english.corvana.loc.sig"), c.signature);
        }
        if (c.removeKey) {
            fs::remove(DataFile("signature_key.pem"));
        } else {
            WriteTestFile(DataFile("signature_key.pem"), keyText);
        }

        // The hexadecimal output spells the code's characters: '!sig' appears as 21736967.
        EXPECT_EQ(VerifySignature(PathOf(DataFile("english.corvana.loc"))), c.result)
            << std::hex << VerifySignature(PathOf(DataFile("english.corvana.loc")));
        // The English file is also the user's choice here, so a refused file leaves nothing to load.
        testing::internal::CaptureStdout();
        // Both streams are captured, so the checks below do not depend on which of them carries
        // the warning.
        testing::internal::CaptureStderr();
        // The result is kept and checked later, because a failure reported before the capture ends
        // would disappear into the captured text.
        const bool loaded = LoadLocalisation();
        const std::string output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded, c.result == 0);
        // A missing file is called missing; a refused one is named with the reason.
        const bool notFound = output.find("*.corvana.loc : file not found (123)") != std::string::npos;
        const bool refused = output.find(DataFile("english.corvana.loc").string() +
                                         " : the file is refused because ") != std::string::npos;
        // Together with the next check this allows one message for each kind of failure and
        // neither of them after a successful load.
        EXPECT_EQ(notFound, c.result == FourCC("!fds")) << output;
        EXPECT_EQ(refused, c.result != 0 && c.result != FourCC("!fds")) << output;
        if (c.result == FourCC("!sig")) {
            EXPECT_NE(output.find("does not match its contents"), std::string::npos) << output;
        }
        if (c.result == FourCC("open")) {
            EXPECT_NE(output.find("signature file"), std::string::npos) << output;
        }
        // An empty file with a valid signature loads successfully and gives an empty table, so
        // success alone does not promise a text.
        EXPECT_EQ(GetLocalizedText(1001).View(), c.result == 0 && !c.file.empty() ? u"Yes" : u"");
        FreeAllLocalizedTextTables();
    }
}

// --- settings ---

TEST_F(LocalisationTest, LanguageAndFileNameSettings) {
    struct cCase {
        const char16_t* language; // null: absent
        const char16_t* locfile;  // null: absent
        const char16_t* languageName;
        const char16_t* locFileName;
    };
    // An empty value that is present differs from an absent one: it gives English, not the
    // system's language. The third case shows that the two settings are read independently, as the
    // file name turns to English while the language stays "german".
    const std::vector<cCase> cases = {
        {u"french", u"french.corvana.loc", u"french", u"french.corvana.loc"},
        {u"", u"", u"english", u"english.corvana.loc"},
        {u"german", u"CORVANA.LOC", u"german", u"english.corvana.loc"},
        {u"german", u"custom.loc", u"german", u"custom.loc"},
    };
    for (const cCase& c : cases) {
        SetUserValue("language", c.language);
        SetUserValue("locfile", c.locfile);
        EXPECT_EQ(GetLanguageName().View(), std::u16string_view(c.languageName));
        EXPECT_EQ(GetLocFileName().View(), std::u16string_view(c.locFileName));
    }

    // The name is cut at its first '.', so "italian" is stored as the language and the whole name
    // as the file, replacing the values of the last case.
    SetLanguage(cWString(u"italian.corvana.loc"));
    EXPECT_EQ(GetLanguageName().View(), u"italian");
    EXPECT_EQ(GetLocFileName().View(), u"italian.corvana.loc");
}

// --- plug-in tables and the release of tables ---

TEST_F(LocalisationTest, PluginTablesPreferTheTranslatedFile) {
    WriteSigned(DataFile("english.corvana.loc"), "$1 \"main\"\n");
    ASSERT_TRUE(LoadLocalisation());
    // Set after the main table was loaded, which therefore stays English. The plug-in lookups read
    // the registry at each call and see "french" at once.
    SetUserValue("language", u"french");
    const fs::path plugins = Install() / "plugins";
    // No signature files are written here, because plug-in tables are loaded without the check.
    WriteTestFile(plugins / "ferrule.loc", "$7 \"seven\"\n$8 \"eight\"\n");
    WriteTestFile(plugins / "french.ferrule.loc", "$7 \"sept\"\n");
    WriteTestFile(plugins / "other.loc", "$7 \"other\"\n");

    const cWString ferrule = MultiByteToWString((plugins / "ferrule.loc").c_str(), 1);
    cLocalizedTextTable* translated = LoadPluginLocalizedTextTable(ferrule);
    ASSERT_NE(translated, nullptr);
    EXPECT_STREQ(GetLocalizedTextFromTable(translated, 7), "sept");
    // A translated plug-in file is used instead of the plain one, not laid over it as the main
    // table's files are, so 8 is empty although "ferrule.loc" defines it.
    EXPECT_STREQ(GetLocalizedTextFromTable(translated, 8), "");

    // There is no "french.other.loc", so the second attempt loads the file itself.
    cLocalizedTextTable* other = LoadPluginLocalizedTextTable(MultiByteToWString((plugins / "other.loc").c_str(), 1));
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(GetLocalizedTextFromTable(other, 7), "other");
    EXPECT_EQ(LoadPluginLocalizedTextTable(MultiByteToWString((plugins / "none.loc").c_str(), 1)), nullptr);

    // A plug-in giving its table back leaves the others alone.
    FreeLocalizedTextTable(translated);
    FreeLocalizedTextTable(nullptr);
    EXPECT_STREQ(GetLocalizedTextFromTable(other, 7), "other");
    EXPECT_EQ(GetLocalizedText(1).View(), u"main");
    // Identifier 7 exists in the plug-in tables alone; loading them adds nothing to the main
    // table.
    EXPECT_STREQ(GetLocalizedTextA(7), "");
}

TEST_F(LocalisationTest, ReleasingTables) {
    // Nothing loaded: nothing to do, twice.
    FreeAllLocalizedTextTables();
    FreeAllLocalizedTextTables();
    EXPECT_TRUE(GetLocalizedText(1).IsEmpty());

    // The main table made by storing a text, spread over many levels and leaves, and plug-in tables beside it;
    // the leak checker sees anything that is not freed.
    const uint32_t ids[] = {0, 1, 255, 256, 65536, 0x00FFFFFFu, 0x01000000u, 0x80000000u, 0xFFFFFFFFu};
    // The identifiers reach into different branches: 0, 1 and 255 share a leaf, 256 needs a second
    // leaf, 65536 a second third-level node and 0x01000000 a second top slot, while 0xFFFFFFFF
    // takes the last slot on every level.
    for (uint32_t id : ids) {
        // The first call finds no main table, makes one and links it into the list. Length 0 means
        // the text is measured up to its NUL.
        SetLocalizedText(nullptr, id, "text", 0, cWString(u"text"));
        // Storing again under the same identifier must release both earlier copies, the narrow and
        // the wide one.
        SetLocalizedText(nullptr, id, "again", 0, cWString(u"again"));
    }
    for (uint32_t id : ids) {
        EXPECT_EQ(GetLocalizedText(id).View(), u"again") << id;
    }
    WriteTestFile(Install() / "plugins" / "a.loc", "$1 \"a\"\n$-1 \"z\"\n");
    WriteTestFile(Install() / "plugins" / "b.loc", "$2 \"b\"\n");
    ASSERT_NE(LoadLocalizedTextTable((Install() / "plugins" / "a.loc").c_str(), false), nullptr);
    ASSERT_NE(LoadLocalizedTextTable("b.loc", false), nullptr); // found in the plug-in folder
    // Parsing directly returns a table that the caller owns and has to free, since
    // FreeAllLocalizedTextTables reaches the main table and the linked ones only.
    cLocalizedTextTable* loose = ParseLocalizedTextFile(PathOf(Install() / "plugins" / "a.loc"), nullptr, false);
    ASSERT_NE(loose, nullptr);
    EXPECT_STREQ(GetLocalizedTextFromTable(loose, 0xFFFFFFFFu), "z");
    FreeLocalizedTextTable(loose); // never linked into the list

    // Releases the main table and the two plug-in tables, whose pointers were not kept above.
    FreeAllLocalizedTextTables();
    for (uint32_t id : ids) {
        EXPECT_TRUE(GetLocalizedText(id).IsEmpty()) << id;
        EXPECT_STREQ(GetLocalizedTextA(id), "") << id;
    }
    FreeAllLocalizedTextTables();

    // After the release a text stored anew makes a new main table.
    SetLocalizedText(nullptr, 5, "five", 0, cWString(u"five"));
    EXPECT_EQ(GetLocalizedText(5).View(), u"five");
    EXPECT_TRUE(GetLocalizedText(1).IsEmpty());
}

// --- the file shipped with the program, signed by the build ---

TEST_F(LocalisationTest, ShippedEnglishFileVerifiesWithTheInstalledKey) {
    const fs::path runtime = CORVANA_RUNTIME_DIR;
    const fs::path shipped = runtime / "data" / "english.corvana.loc";
    ASSERT_TRUE(fs::exists(shipped.string() + ".sig"));
    ASSERT_TRUE(fs::exists(runtime / "data" / "signature_key.pem"));
    const fs::path source = fs::path(CORVANA_SOURCE_DIR) / "data" / "data" / "english.corvana.loc";
    // Compares the bytes with the source file, so a shipped copy that has fallen behind its source
    // fails here even if its signature is valid.
    EXPECT_EQ(ReadTestFile(shipped), ReadTestFile(source));

    // File, signature and key now come from the built program, while registry and plug-in folder
    // remain the test's own.
    UseInstallFolder(runtime);
    EXPECT_EQ(VerifySignature(PathOf(shipped)), 0);
    // Makes the result independent of the system's language: the chosen file is then the English
    // base itself, which is not read a second time.
    SetUserValue("language", u"english");
    ASSERT_TRUE(LoadLocalisation());
    // 1000 to 1006 lie in one leaf, while 11081148 is 0x00A915BC and goes through slots 0xA9 and
    // 0x15 to another, so more than one branch of the tree is looked up.
    for (uint32_t id : {1000u, 1001u, 1002u, 1005u, 1006u, 11081148u}) {
        EXPECT_FALSE(GetLocalizedText(id).IsEmpty()) << id;
    }
    EXPECT_EQ(GetLocalizedText(1001).View(), u"Yes");
    EXPECT_EQ(GetLocalizedText(1002).View(), u"No");
    EXPECT_EQ(GetLocalizedText(11081148).View(), u"Color Checker");
}

} // namespace
