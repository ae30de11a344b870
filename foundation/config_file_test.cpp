#include "foundation/config_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/guid.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/result_code.h"
#include "foundation/wide_string.h"
#include "platform/file_ops.h"

// The sanitizers' count of bytes currently allocated on the heap; absent (null) in a build without them.
extern "C" __attribute__((weak)) size_t __sanitizer_get_current_allocated_bytes();

namespace {

// Reads the bytes into the configuration file as a file would give them.
int32_t ReadText(cConfigFile& config, const std::string& bytes) {
    cFileMemory file(bytes.data(), int64_t(bytes.size()));
    return config.Read(file);
}

// The text form, as Write produces it.
std::string WrittenText(cConfigFile& config, bool byteOrderMark = false) {
    cFileMemory file;
    EXPECT_EQ(config.Write(file, byteOrderMark), 0);
    file.Close();
    return std::string(reinterpret_cast<const char*>(file.GetData()), size_t(file.Size()));
}

// A memory file that takes only a budget of bytes, to see how the writer treats a full device.
class cShortFile : public cFileMemory {
public:
    explicit cShortFile(int32_t budget) : mBudget(budget) {}
    int32_t Write(const void* buffer, int32_t length) override {
        const int32_t taken = length < mBudget ? length : mBudget;
        mBudget -= taken;
        return cFileMemory::Write(buffer, taken);
    }

private:
    int32_t mBudget;
};

// A plain text, not a global cWString: a string made at start-up would keep the string pool alive in every test.
constexpr const char16_t* kSection = u"Settings";

// ---- text forms -------------------------------------------------------------------------------------------------

TEST(ConfigFileTextForms, SettersStoreTheirTextForm) {
    struct cCase {
        const char* name;
        std::function<bool(cConfigFile&)> set;
        std::u16string stored;
    };
    const double vector3[3] = {1.5, -2.0, 1e-7};
    const double vector2[2] = {0.333333333, 1234567.0};
    const cGUID id = cGUID::Parse("0123abcd-4567-89ab-CDEF-0123456789ab");
    const std::vector<cCase> cases = {
        {"int", [](cConfigFile& c) { return c.SetInt(kSection, u"k", -42); }, u"-42"},
        {"int max", [](cConfigFile& c) { return c.SetInt(kSection, u"k", INT32_MAX); }, u"2147483647"},
        {"int64 -5", [](cConfigFile& c) { return c.SetInt64(kSection, u"k", -5); }, u"-5"},
        {"int64 0", [](cConfigFile& c) { return c.SetInt64(kSection, u"k", 0); }, u"0"},
        {"int64 min", [](cConfigFile& c) { return c.SetInt64(kSection, u"k", INT64_MIN); }, u"-9223372036854775808"},
        {"uint64 0", [](cConfigFile& c) { return c.SetUInt64(kSection, u"k", 0); }, u"0"},
        {"uint64 max", [](cConfigFile& c) { return c.SetUInt64(kSection, u"k", UINT64_MAX); }, u"18446744073709551615"},
        {"double six digits", [](cConfigFile& c) { return c.SetDouble(kSection, u"k", 3.14159265); }, u"3.14159"},
        {"double large", [](cConfigFile& c) { return c.SetDouble(kSection, u"k", 1e20); }, u"1e+20"},
        {"bool true", [](cConfigFile& c) { return c.SetBool(kSection, u"k", true); }, u"1"},
        {"bool false", [](cConfigFile& c) { return c.SetBool(kSection, u"k", false); }, u"0"},
        {"vector3", [&](cConfigFile& c) { return c.SetVector3(kSection, u"k", vector3); }, u"1.5 -2 1e-07"},
        {"vector2", [&](cConfigFile& c) { return c.SetVector2(kSection, u"k", vector2); }, u"0.333333 1.23457e+06"},
        {"colour", [](cConfigFile& c) { return c.SetColor(kSection, u"k", 0xFF0A141Eu); }, u"10 20 30 255"},
        {"colour clear", [](cConfigFile& c) { return c.SetColor(kSection, u"k", 0x00FF0001u); }, u"255 0 1 0"},
        {"guid", [&](cConfigFile& c) { return c.SetGUID(kSection, u"k", id); },
         u"0123abcd-4567-89ab-cdef-0123456789ab"},
        {"path", [](cConfigFile& c) { return c.SetPath(kSection, u"k", cFilePath(u"/home/me/a b.png")); },
         u"/home/me/a b.png"},
        {"path from an old text", [](cConfigFile& c) { return c.SetPath(kSection, u"k", cFilePath(u"C:\\dir\\x")); },
         u"/C:/dir/x"},
        {"narrow string is UTF-8", [](cConfigFile& c) { return c.SetString(kSection, u"k", "caf\xC3\xA9"); },
         u"caf\u00E9"},
        {"wide C text", [](cConfigFile& c) { return c.SetString(kSection, u"k", u"x = [y]"); }, u"x = [y]"},
        {"empty", [](cConfigFile& c) { return c.SetString(kSection, u"k", cWString()); }, u""},
    };
    for (const cCase& c : cases) {
        cConfigFile config;
        EXPECT_TRUE(c.set(config)) << c.name;
        EXPECT_EQ(config.GetValue(kSection, u"K").View(), c.stored) << c.name;
        EXPECT_TRUE(config.IsModified()) << c.name;
    }
}

// Each row stores a text and reads it back through one typed getter; "(absent)" rows leave the key out.
TEST(ConfigFileTextForms, TypedGettersReadTheText) {
    struct cCase {
        const char* stored; // nullptr: key absent
        std::function<std::string(const cConfigFile&)> get;
        std::string expected;
    };
    auto Int = [](int32_t d) {
        return [d](const cConfigFile& c) { return std::to_string(c.GetInt(kSection, u"k", d)); };
    };
    auto Bool = [](bool d) {
        return [d](const cConfigFile& c) { return std::string(c.GetBool(kSection, u"k", d) ? "true" : "false"); };
    };
    auto Double = [](const cConfigFile& c) { return std::to_string(c.GetDouble(kSection, u"k", -1.0)); };
    auto Int64 = [](const cConfigFile& c) { return std::to_string(c.GetInt64(kSection, u"k", 77)); };
    auto UInt64 = [](const cConfigFile& c) { return std::to_string(c.GetUInt64(kSection, u"k", 77)); };
    auto Color = [](const cConfigFile& c) {
        char text[16];
        snprintf(text, sizeof text, "%08X", c.GetColor(kSection, u"k", 0x12345678u));
        return std::string(text);
    };
    auto Vector3 = [](const cConfigFile& c) {
        const double fallback[3] = {7, 8, 9};
        double v[3];
        c.GetVector3(kSection, u"k", v, fallback);
        return std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]);
    };
    auto Vector2 = [](const cConfigFile& c) {
        const double fallback[2] = {7, 8};
        double v[2];
        c.GetVector2(kSection, u"k", v, fallback);
        return std::to_string(v[0]) + " " + std::to_string(v[1]);
    };
    auto Guid = [](const cConfigFile& c) {
        return Narrow(c.GetGUID(kSection, u"k", cGUID::Parse("ffffffff-ffff-ffff-ffff-ffffffffffff")).ToString());
    };
    const std::vector<cCase> cases = {
        {"42", Int(0), "42"},
        {"  -17x", Int(0), "-17"},
        {"+5", Int(0), "5"},
        {"abc", Int(3), "0"},
        {"", Int(3), "3"},
        {nullptr, Int(3), "3"},
        {"99999999999", Int(0), "2147483647"},
        {"-99999999999", Int(0), "-2147483648"},
        {"yes", Bool(false), "true"},
        {"YES", Bool(false), "true"},
        {"On", Bool(false), "true"},
        {"TRUE", Bool(false), "true"},
        {"off", Bool(true), "false"},
        {"No", Bool(true), "false"},
        {"FALSE", Bool(true), "false"},
        {"2", Bool(false), "true"},
        {"0", Bool(true), "false"},
        {"maybe", Bool(true), "false"},
        {"", Bool(true), "true"},
        {nullptr, Bool(true), "true"},
        {"3.5e2", Double, "350.000000"},
        {" -0.25 ", Double, "-0.250000"},
        {"x", Double, "0.000000"},
        {"", Double, "-1.000000"},
        {" -5", Int64, "-5"},
        {"-", Int64, "0"},
        {"12abc", Int64, "12"},
        {"\t5", Int64, "0"}, // only blanks are skipped
        {"-9223372036854775808", Int64, "-9223372036854775808"},
        {"", Int64, "77"},
        {"  18446744073709551615", UInt64, "18446744073709551615"},
        {"-5", UInt64, "0"},
        {"", UInt64, "77"},
        {"10 20 30 255", Color, "FF0A141E"},
        {"300 -5 20 999", Color, "FFFF0014"}, // each number clamped to 0-255
        {"10 20", Color, "000A1400"},         // numbers that do not scan are 0
        {"x", Color, "00000000"},
        {"", Color, "12345678"},
        {nullptr, Color, "12345678"},
        {"1 2.5 -3", Vector3, "1.000000 2.500000 -3.000000"},
        {"1.5 x 3", Vector3, "1.500000 0.000000 0.000000"},
        {"", Vector3, "7.000000 8.000000 9.000000"},
        {"0.5 2", Vector2, "0.500000 2.000000"},
        {nullptr, Vector2, "7.000000 8.000000"},
        {"0123ABCD-4567-89ab-cdef-0123456789AB", Guid, "0123abcd-4567-89ab-cdef-0123456789ab"},
        {"0123ABCD-4567-89ab-cdef-0123456789A", Guid, "ffffffff-ffff-ffff-ffff-ffffffffffff"}, // 35 characters
        {"0123ABCD-4567-89ab-cdef-0123456789ABC", Guid, "ffffffff-ffff-ffff-ffff-ffffffffffff"},
        {"not a guid but thirty-six characters", Guid, "00000000-0000-0000-0000-000000000000"},
    };
    for (const cCase& c : cases) {
        cConfigFile config;
        if (c.stored != nullptr) {
            ASSERT_TRUE(config.SetString(kSection, u"k", c.stored));
        }
        EXPECT_EQ(c.get(config), c.expected) << "stored: " << (c.stored ? c.stored : "(absent)");
    }
}

TEST(ConfigFileTextForms, StringsAndPathsGiveTheDefaultOnlyWhenAbsent) {
    cConfigFile config;
    config.SetString(kSection, u"empty", u"");
    config.SetString(kSection, u"where", u"/srv/data\\old/x.txt");

    EXPECT_EQ(config.GetString(kSection, u"empty", "narrow").View(), u"");
    EXPECT_EQ(config.GetString(kSection, u"missing", "caf\xC3\xA9").View(), u"caf\u00E9");
    EXPECT_EQ(config.GetString(kSection, u"missing", u"wide").View(), u"wide");
    EXPECT_EQ(config.GetString(u"Nowhere", u"empty", cWString(u"string")).View(), u"string");

    EXPECT_EQ(config.GetPath(kSection, u"where", cFilePath()).GetText().View(), u"/srv/data/old/x.txt");
    EXPECT_EQ(config.GetPath(kSection, u"empty", cFilePath(u"/d")).GetComponentCount(), 0);
    // An absent key gives the default's text, parsed on the operating system's files.
    cFileSystemSubFileSystem sub(cFilePath(u"/root"));
    const cFilePath fromDefault = config.GetPath(kSection, u"missing", cFilePath(u"/a/b", &sub));
    EXPECT_EQ(fromDefault.GetText().View(), u"/a/b");
    EXPECT_EQ(fromDefault.GetFileSystem(), GetOSFileSystem());

    EXPECT_EQ(&config.GetValue(u"x", u"y"), &config.GetValue(kSection, u"missing")); // the one shared empty text
    EXPECT_TRUE(config.GetValue(u"x", u"y").IsEmpty());
}

// ---- names --------------------------------------------------------------------------------------------------

TEST(ConfigFileNames, SectionsFoundCaseInsensitivelyKeysLowerCased) {
    cConfigFile config;
    config.SetString(u"Main Window", u"Width", u"640");
    config.SetString(u"MAIN WINDOW", u"HEIGHT", u"480"); // the same section
    config.SetString(u"main window", u"width", u"800");  // the same key

    EXPECT_EQ(WrittenText(config), "[Main Window]\nheight=480\nwidth=800\n\n");
    EXPECT_TRUE(config.HasSection(u"mAIN wINDOW"));
    EXPECT_TRUE(config.HasKey(u"main window", u"WiDtH"));
    EXPECT_FALSE(config.HasKey(u"main window", u"depth"));
    EXPECT_FALSE(config.HasSection(u"Main"));
    EXPECT_EQ(config.GetInt(u"MAIN window", u"Width", 0), 800);
    // Only ASCII letters fold: these are different names.
    config.SetString(u"\u00C9t\u00E9", u"\u00C9", u"1");
    EXPECT_FALSE(config.HasSection(u"\u00E9t\u00E9"));
    EXPECT_FALSE(config.HasKey(u"\u00C9t\u00E9", u"\u00E9"));
}

// Text that would not read back as written, or would add lines to the file, is refused and changes nothing.
TEST(ConfigFileNames, LineBreaksAndUnreadableKeysAreRefused) {
    struct cCase {
        std::u16string section, key, value;
        bool stored;
    };
    const std::u16string longValue(32765 - 3, u'v'); // "k=" + value + line feed fills a line exactly
    const std::vector<cCase> cases = {
        {u"s", u"k", u"line\n[evil]\nadmin=1", false},
        {u"s", u"k", u"carriage\rreturn", false},
        {u"s", u"k", std::u16string(u"nul\0x", 5), false},
        {u"s\n[x]", u"k", u"v", false},
        {u"s", u"k\nx", u"v", false},
        {u"s", u"a=b", u"v", false},
        {u"s", u"[x]", u"v", false},
        {u"s", u" k", u"v", false},
        {u"s", u"\tk", u"v", false},
        {u"s", u"k", longValue + u"v", false},
        {u"s", u"k", std::u16string(32765 / 3, u'\u20AC'), false}, // three UTF-8 bytes each
        {u"s", u"k", longValue, true},
        {u"s", u"k ", u"= [v] ; x", true},
        {u"s", u"x[y]", u"v", true},
        {u"[s]", u"", u"v", true},
        {u"", u";comment", u"", true},
    };
    for (const cCase& c : cases) {
        cConfigFile config;
        const cWString section(c.section.data(), int32_t(c.section.size()));
        const cWString key(c.key.data(), int32_t(c.key.size()));
        const cWString value(c.value.data(), int32_t(c.value.size()));
        EXPECT_EQ(config.SetString(section, key, value), c.stored) << Narrow(key);
        EXPECT_EQ(config.HasSection(section), c.stored) << Narrow(key);
        EXPECT_EQ(config.IsModified(), c.stored) << Narrow(key);
        if (c.stored) {
            // What was stored reads back as the same entry.
            config.SetString(section, u"after", u"1");
            cConfigFile back;
            EXPECT_EQ(ReadText(back, WrittenText(config)), 0);
            EXPECT_EQ(back.GetString(section, key, u"(absent)").View(), c.value.empty() ? u"(absent)" : value.View())
                << Narrow(key);
            EXPECT_EQ(back.GetInt(section, u"after", 0), 1) << Narrow(key);
        }
    }
    // Every setter goes the same way: a path whose file name holds a line feed is refused.
    cConfigFile config;
    cFilePath path(u"/tmp");
    path.AppendComponent(u"bad\nname");
    EXPECT_FALSE(config.SetPath(kSection, u"k", path));
    EXPECT_FALSE(config.HasSection(kSection));
}

// ---- reading ------------------------------------------------------------------------------------------------

TEST(ConfigFileRead, LinesSectionsAndErrors) {
    struct cCase {
        const char* name;
        std::string input;
        int32_t result;
        std::string written; // Write's text afterwards (entries with empty values are not written)
    };
    std::string longLine = "[s]\nk=" + std::string(32763, 'a') + "b=2\n";
    std::string lines32;
    std::string lines33;
    for (int i = 0; i < 32; ++i) {
        lines32 += i % 2 ? "\n" : "junk\n";
    }
    lines33 = lines32 + "more junk\n[s]\nk=v\n";
    lines32 += "[s]\nk=v\n";
    const std::vector<cCase> cases = {
        {"UTF-8 with mark", "\xEF\xBB\xBF[s]\nk=caf\xC3\xA9\n", 0, "[s]\nk=caf\xC3\xA9\n\n"},
        {"ANSI without mark", "[s]\nk=caf\xC3\xA9\n", 0, "[s]\nk=caf\xC3\xA9\n\n"},
        {"carriage returns", "[s]\r\nk=v\r\n", 0, "[s]\nk=v\n\n"},
        {"blank before equals", "[s]\nkey = 12\n", 0, "[s]\nkey =12\n\n"},
        {"white space kept at ends", "[s]\n  k  =   v  \n", 0, "[s]\nk  =v  \n\n"},
        {"no equals sign", "[s]\njust words\n", 0, "[s]\n\n"},
        {"no comments", "[s]\n;c=1\n# x=2\n", 0, "[s]\n# x=2\n;c=1\n\n"},
        {"lines before the first header", "junk\nk=v\n[s]\nk=w\n", 0, "[s]\nk=w\n\n"},
        {"equal headers", "[a]\nk=1\n[A]\nk=2\n", 0, "[a]\nk=1\n\n[A]\nk=2\n\n"},
        {"equal keys", "[s]\nk=1\nK=2\n", 0, "[s]\nk=2\n\n"},
        {"text after the bracket", "[name] x\n", 0, "[name] ]\n\n"},
        {"bracket inside the name", "[a]b]\n", 0, "[a]b]\n\n"},
        {"indented header", "  \t[s]\n", 0, "[s]\n\n"},
        {"header 33", lines32, 0, "[s]\nk=v\n\n"},
        {"no header in 33 lines", lines33, FourCC("nsec"), ""},
        {"unclosed header", "[ok]\nk=v\n[broken\nx=1\n", FourCC("frmt"), "[ok]\nk=v\n\n"},
        {"closing bracket only after the line", "[ok]\n[broken\n]\n", FourCC("frmt"), "[ok]\n\n"},
        {"NUL ends a line", std::string("[s]\nk=v\0j=1\n", 12), 0, "[s]\nj=1\nk=v\n\n"},
        {"line beginning with NUL ends the file", std::string("[s]\nk=v\n\0more=1\n", 16), 0, "[s]\nk=v\n\n"},
        {"long line continues", longLine, 0, "[s]\nk=" + std::string(32763, 'a') + "\nb=2\n\n"},
        {"empty", "", 0, ""},
        {"only a mark", "\xEF\xBB\xBF", 0, ""},
    };
    for (const cCase& c : cases) {
        cConfigFile config;
        EXPECT_EQ(ReadText(config, c.input), c.result) << c.name;
        EXPECT_EQ(WrittenText(config), c.written) << c.name;
        EXPECT_FALSE(config.IsModified()) << c.name;
    }
}

TEST(ConfigFileRead, WhatTheGettersSeeOfOddLines) {
    cConfigFile config;
    ASSERT_EQ(ReadText(config, "[s]\nkey = 12\njust words\n[S]\nshadowed=1\n"), 0);
    EXPECT_EQ(config.GetInt(u"s", u"key", -1), -1); // the key is "key " with its blank
    EXPECT_EQ(config.GetInt(u"s", u"key ", -1), 12);
    EXPECT_TRUE(config.HasKey(u"s", u"just words"));
    EXPECT_EQ(config.GetString(u"s", u"just words", u"default").View(), u"");
    EXPECT_EQ(config.GetInt(u"s", u"just words", 5), 5);
    EXPECT_FALSE(config.HasKey(u"S", u"shadowed")); // only the first of two equal sections is reachable

    // A second Read appends after what is there.
    ASSERT_EQ(ReadText(config, "[t]\nk=1\n[s]\nkey =99\n"), 0);
    EXPECT_EQ(WrittenText(config), "[s]\nkey =12\n\n[S]\nshadowed=1\n\n[t]\nk=1\n\n[s]\nkey =99\n\n");
    EXPECT_EQ(config.GetInt(u"s", u"key ", -1), 12);
}

// ---- writing ------------------------------------------------------------------------------------------------

TEST(ConfigFileWrite, KeysInBucketOrderThenInsertionOrder) {
    // Buckets (hash of the lower-cased key mod 101): k 6, zeta 8, y 20, name 20, alpha 29, beta 80.
    cConfigFile config;
    for (const char16_t* key : {u"Beta", u"zeta", u"Y", u"alpha", u"name", u"K"}) {
        config.SetString(u"Second", u"x", u"1");
        config.SetString(u"First", key, cWString(key) + u"!");
    }
    config.SetString(u"First", u"empty", u"");
    config.SetString(u"First", u"zeta", u"replaced"); // keeps its place
    const std::string expected = "[Second]\nx=1\n\n"
                                 "[First]\nk=K!\nzeta=replaced\ny=Y!\nname=name!\nalpha=alpha!\nbeta=Beta!\n\n";
    EXPECT_EQ(WrittenText(config), expected);
    EXPECT_EQ(WrittenText(config, true), "\xEF\xBB\xBF" + expected);

    cFileMemory viaWriteTo;
    ASSERT_EQ(config.WriteTo(viaWriteTo), 0);
    viaWriteTo.Close();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(viaWriteTo.GetData()), size_t(viaWriteTo.Size())),
              "\xEF\xBB\xBF" + expected);

    // Read back: sections in order, the empty value dropped, keys in the same order.
    cConfigFile back;
    ASSERT_EQ(ReadText(back, WrittenText(config, true)), 0);
    EXPECT_EQ(WrittenText(back), expected);
    EXPECT_FALSE(back.HasKey(u"First", u"empty"));
}

TEST(ConfigFileWrite, ShortWritesAreReported) {
    cConfigFile config;
    config.SetString(u"s", u"k", u"value");
    const int32_t full = int32_t(WrittenText(config, true).size());
    struct cCase {
        int32_t budget;
        int32_t result;
    };
    for (const cCase& c : std::vector<cCase>{{0, FourCC("utf8")},
                                             {2, FourCC("utf8")},
                                             {3, FourCC("writ")},
                                             {10, FourCC("writ")},
                                             {full - 1, FourCC("writ")},
                                             {full, 0}}) {
        cShortFile file(c.budget);
        EXPECT_EQ(config.WriteTo(file), c.result) << "budget " << c.budget;
    }
}

// ---- changing -----------------------------------------------------------------------------------------------

struct cVisit {
    std::vector<std::string> seen;
    std::function<int32_t(const std::string&)> decide;
};

int32_t Visit(const cWString& section, const cWString& key, const cWString& value, void* userData) {
    cVisit* visit = static_cast<cVisit*>(userData);
    const std::string entry = Narrow(section) + ":" + Narrow(key) + "=" + Narrow(value);
    visit->seen.push_back(entry);
    return visit->decide(entry);
}

TEST(ConfigFileEnumerate, StopRemoveAndContinue) {
    const std::string text = "[One]\nbeta=1\nk=2\nalpha=3\n[Two]\nzeta=4\n[one]\nhidden=5\n";
    struct cCase {
        const char* name;
        const char16_t* section;
        std::function<int32_t(const std::string&)> decide;
        int32_t result;
        std::vector<std::string> seen;
        std::string after;
        bool modified;
    };
    const std::vector<cCase> cases = {
        {"walk one section in bucket order",
         u"ONE",
         [](const std::string&) { return 0; },
         0,
         {"ONE:k=2", "ONE:alpha=3", "ONE:beta=1"},
         "[One]\nk=2\nalpha=3\nbeta=1\n\n[Two]\nzeta=4\n\n[one]\nhidden=5\n\n",
         false},
        {"stop with a positive result",
         u"One",
         [](const std::string& e) { return e == "One:alpha=3" ? 7 : 0; },
         7,
         {"One:k=2", "One:alpha=3"},
         "[One]\nk=2\nalpha=3\nbeta=1\n\n[Two]\nzeta=4\n\n[one]\nhidden=5\n\n",
         false},
        {"remove every entry",
         u"one",
         [](const std::string&) { return -1; },
         0,
         {"one:k=2", "one:alpha=3", "one:beta=1"},
         "[One]\n\n[Two]\nzeta=4\n\n[one]\nhidden=5\n\n",
         true},
        {"remove one, other negatives go on",
         u"One",
         [](const std::string& e) { return e == "One:k=2" ? -1 : -2; },
         0,
         {"One:k=2", "One:alpha=3", "One:beta=1"},
         "[One]\nalpha=3\nbeta=1\n\n[Two]\nzeta=4\n\n[one]\nhidden=5\n\n",
         true},
        {"every section with the empty name",
         u"",
         [](const std::string&) { return 0; },
         0,
         {":k=2", ":alpha=3", ":beta=1", ":zeta=4", ":hidden=5"},
         "[One]\nk=2\nalpha=3\nbeta=1\n\n[Two]\nzeta=4\n\n[one]\nhidden=5\n\n",
         false},
        {"no such section",
         u"Three",
         [](const std::string&) { return 1; },
         0,
         {},
         "[One]\nk=2\nalpha=3\nbeta=1\n\n[Two]\nzeta=4\n\n[one]\nhidden=5\n\n",
         false},
    };
    for (const cCase& c : cases) {
        cConfigFile config;
        ASSERT_EQ(ReadText(config, text), 0);
        cVisit visit{{}, c.decide};
        EXPECT_EQ(config.EnumerateKeys(c.section, Visit, &visit), c.result) << c.name;
        EXPECT_EQ(visit.seen, c.seen) << c.name;
        EXPECT_EQ(WrittenText(config), c.after) << c.name;
        EXPECT_EQ(config.IsModified(), c.modified) << c.name;
    }
}

TEST(ConfigFileChange, RemoveKeySectionAndClear) {
    cConfigFile config;
    ASSERT_EQ(ReadText(config, "[a]\nk=1\nj=2\n[b]\nk=3\n[A]\nk=4\n"), 0);

    config.RemoveKey(u"A", u"nothing");
    config.RemoveKey(u"zz", u"k");
    EXPECT_FALSE(config.IsModified());
    config.RemoveKey(u"A", u"K"); // the first section of that name only
    EXPECT_TRUE(config.IsModified());
    EXPECT_EQ(WrittenText(config), "[a]\nj=2\n\n[b]\nk=3\n\n[A]\nk=4\n\n");

    cConfigFile other;
    ASSERT_EQ(ReadText(other, "[a]\nk=1\n[b]\nk=3\n[A]\nk=4\n"), 0);
    other.GetInt(u"a", u"k", 0);
    other.RemoveSection(u"nothing");
    EXPECT_FALSE(other.IsModified());
    other.RemoveSection(u"a"); // every section of that name
    EXPECT_TRUE(other.IsModified());
    EXPECT_EQ(WrittenText(other), "[b]\nk=3\n\n");
    EXPECT_FALSE(other.HasSection(u"A"));
    other.SetString(u"A", u"k", u"new"); // a new section at the end, not the removed one
    EXPECT_EQ(WrittenText(other), "[b]\nk=3\n\n[A]\nk=new\n\n");

    cConfigFile cleared;
    ASSERT_EQ(ReadText(cleared, "[a]\nk=1\n"), 0);
    cleared.Clear();
    EXPECT_TRUE(cleared.IsModified());
    EXPECT_FALSE(cleared.HasSection(u"a"));
    EXPECT_EQ(WrittenText(cleared), "");
}

TEST(ConfigFileChange, CopiesAreDeepAndMarkedModified) {
    cConfigFile original;
    ASSERT_EQ(ReadText(original, "[s]\nbeta=1\nk=2\n[t]\nx=3\n"), 0);
    cConfigFile copy(original);
    EXPECT_TRUE(copy.IsModified());
    EXPECT_FALSE(original.IsModified());
    EXPECT_EQ(WrittenText(copy), WrittenText(original));
    copy.SetString(u"s", u"k", u"changed");
    EXPECT_EQ(original.GetInt(u"s", u"k", 0), 2);

    cConfigFile assigned;
    assigned.SetString(u"old", u"x", u"1");
    assigned = original;
    EXPECT_FALSE(assigned.HasSection(u"old"));
    EXPECT_EQ(WrittenText(assigned), WrittenText(original));
    EXPECT_TRUE(assigned.IsModified());

    cConfigFile& self = original;
    original = self;
    EXPECT_FALSE(original.IsModified());
    EXPECT_EQ(WrittenText(original), "[s]\nk=2\nbeta=1\n\n[t]\nx=3\n\n");
}

TEST(ConfigFileChange, MemorySizeAddsSectionsAndEntries) {
    cConfigFile config;
    EXPECT_EQ(config.MemorySize(), 0u);
    config.SetString(u"sec", u"key", u"value");
    const cWString& value = config.GetValue(u"sec", u"key");
    const uint32_t one = config.MemorySize();
    EXPECT_GE(one, 48u + 16u + 3u + 3u + uint32_t(value.Capacity()));
    config.SetString(u"sec", u"other", u"v");
    EXPECT_GT(config.MemorySize(), one + 16u);
}

// ---- files --------------------------------------------------------------------------------------------------

TEST(ConfigFileSave, SaveLoadAndReload) {
    cTempFolder folder;
    const std::string file = folder / "deep/er/config.ini";
    {
        cConfigFile config(PathOf(file)); // missing: empty, not modified
        EXPECT_FALSE(config.IsModified());
        EXPECT_FALSE(config.HasSection(u"s"));
        EXPECT_EQ(config.Load(), FourCC("open"));
        EXPECT_EQ(config.SaveIfModified(), 0); // nothing to save: no file is made
        EXPECT_FALSE(PathOf(file).ExistsOnDisk());

        config.SetInt(u"s", u"Count", 3);
        config.SetString(u"s", u"Blank", u"");
        ASSERT_EQ(config.Save(), 0); // makes the missing folders
        EXPECT_FALSE(config.IsModified());
        EXPECT_EQ(ReadTestFile(file), "\xEF\xBB\xBF[s]\ncount=3\n\n");
        EXPECT_EQ(config.GetFilePath().GetText().View(), Wide(file).View());
    }
    {
        cConfigFile config(PathOf(file));
        EXPECT_EQ(config.GetInt(u"s", u"count", 0), 3);
        EXPECT_FALSE(config.IsModified());

        WriteTestFile(file, "[s]\ncount=4\n"); // changed behind its back
        EXPECT_EQ(config.SaveIfModified(), 0);
        EXPECT_EQ(ReadTestFile(file), "[s]\ncount=4\n");

        config.SetInt(u"s", u"count", 5);
        ASSERT_EQ(config.Reload(), 0); // the change in memory is dropped, the file read again
        EXPECT_EQ(config.GetInt(u"s", u"count", 0), 4);
        EXPECT_TRUE(config.IsModified());
        ASSERT_EQ(config.SaveIfModified(), 0); // so it is written again, now with its mark
        EXPECT_EQ(ReadTestFile(file), "\xEF\xBB\xBF[s]\ncount=4\n\n");

        WriteTestFile(file, "no header\n[broken\n");
        EXPECT_EQ(config.Reload(), FourCC("frmt"));
    }
    // Nothing but the file is left in its folder: the temporary file became it.
    std::vector<std::string> names;
    nPlatform::ListFolder((folder / "deep/er").c_str(), names);
    EXPECT_EQ(names, std::vector<std::string>{"config.ini"});
}

TEST(ConfigFileSave, FailedSavesKeepTheOldFileAndTheFlag) {
    cTempFolder folder;
    const std::string file = folder / "config.ini";
    const std::string old = "\xEF\xBB\xBF[s]\nk=old\n\n";
    WriteTestFile(file, old);
    WriteTestFile(folder / "plain", "a file, not a folder");

    struct cCase {
        const char* name;
        std::string target;
        bool limitFileSize; // the device takes no more than 64 bytes of a file
        int32_t result;
    };
    const std::vector<cCase> cases = {
        {"disk full", file, true, FourCC("writ")},
        {"folder cannot be made", folder / "plain/sub/config.ini", false, FourCC("open")},
        {"target is a folder", folder.Path(), false, FourCC("open")},
    };
    for (const cCase& c : cases) {
        cConfigFile config(PathOf(c.target));
        config.SetString(u"s", u"k", std::string(100, 'n').c_str());
        // Save, then SaveIfModified: the flag stays set after the first failure, so the second tries again.
        int32_t results[2];
        struct rlimit saved;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        void (*savedHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
        if (c.limitFileSize) {
            struct rlimit small = {64, saved.rlim_max};
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        results[0] = config.Save();
        results[1] = config.SaveIfModified();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedHandler);
        EXPECT_EQ(results[0], c.result) << c.name;
        EXPECT_EQ(results[1], c.result) << c.name;
        EXPECT_TRUE(config.IsModified()) << c.name;
        EXPECT_EQ(ReadTestFile(file), old) << c.name;
        std::vector<std::string> names = folder.Names();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"config.ini", "plain"})) << c.name; // no temporary left
    }

    cConfigFile unbound;
    unbound.SetString(u"s", u"k", u"v");
    EXPECT_EQ(unbound.Save(), FourCC("open"));
    EXPECT_TRUE(unbound.IsModified());
}

TEST(ConfigFileSave, OtherFileSystemsWriteThroughTheirOpen) {
    cTempFolder folder;
    cFileSystemSubFileSystem sub(PathOf(folder.Path()));
    cConfigFile config(cFilePath(u"/settings.ini", &sub));
    config.SetString(u"s", u"k", u"v");
    ASSERT_EQ(config.Save(), 0);
    EXPECT_FALSE(config.IsModified());
    EXPECT_EQ(ReadTestFile(folder / "settings.ini"), "\xEF\xBB\xBF[s]\nk=v\n\n");
    cConfigFile back(cFilePath(u"/settings.ini", &sub));
    EXPECT_EQ(back.GetString(u"s", u"k", u"").View(), u"v");
}

// A file system whose files are there but cannot be opened for reading, as a file without read permission is for
// any user but the superuser (the tests may run as root, which reads every file).
class cUnreadableFileSystem : public cFileSystemSubFileSystem {
public:
    using cFileSystemSubFileSystem::cFileSystemSubFileSystem;
    cFileInterface* Open(const cFilePath& path, int32_t mode) override {
        return mode == 1 ? nullptr : cFileSystemSubFileSystem::Open(path, mode);
    }
};

// Settings that could not be read are not known: saving would replace them with defaults. Neither that file nor a
// read-only one is ever replaced.
TEST(ConfigFileSave, UnreadableAndReadOnlyFilesAreLeftAsTheyAre) {
    cTempFolder folder;
    const std::string stored = "\xEF\xBB\xBF[s]\nk=stored\n\n";
    WriteTestFile(folder / "config.ini", stored);

    cUnreadableFileSystem unreadable(PathOf(folder.Path()));
    cConfigFile config(cFilePath(u"/config.ini", &unreadable));
    EXPECT_TRUE(config.IsUnreadable());
    EXPECT_FALSE(config.HasSection(u"s"));
    config.SetString(u"s", u"k", u"default");
    EXPECT_EQ(config.Save(), FourCC("open"));
    EXPECT_EQ(config.SaveIfModified(), FourCC("open"));
    EXPECT_TRUE(config.IsModified());
    EXPECT_EQ(ReadTestFile(folder / "config.ini"), stored);
    // A file that is not there is no loss: it is made.
    cConfigFile missing(cFilePath(u"/new.ini", &unreadable));
    EXPECT_FALSE(missing.IsUnreadable());
    missing.SetString(u"s", u"k", u"v");
    EXPECT_EQ(missing.Save(), 0);

    // On the operating system's files: a loop of links cannot be opened even by the superuser.
    ASSERT_EQ(symlink("loop.ini", (folder / "loop.ini").c_str()), 0);
    cConfigFile looped(PathOf(folder / "loop.ini"));
    EXPECT_TRUE(looped.IsUnreadable());
    looped.SetString(u"s", u"k", u"default");
    EXPECT_EQ(looped.Save(), FourCC("open"));
    EXPECT_TRUE(nPlatform::IsSymbolicLink((folder / "loop.ini").c_str()));

    // Without read permission (meaningful only for a user whom the permission binds).
    WriteTestFile(folder / "private.ini", stored);
    ASSERT_EQ(chmod((folder / "private.ini").c_str(), 0), 0);
    if (geteuid() != 0) {
        cConfigFile denied(PathOf(folder / "private.ini"));
        EXPECT_TRUE(denied.IsUnreadable());
        denied.SetString(u"s", u"k", u"default");
        EXPECT_EQ(denied.Save(), FourCC("open"));
    }
    chmod((folder / "private.ini").c_str(), 0600);
    EXPECT_EQ(ReadTestFile(folder / "private.ini"), stored);

    // Read-only: read, but not replaced through a rename; once writable again it is saved.
    WriteTestFile(folder / "readonly.ini", stored);
    ASSERT_EQ(chmod((folder / "readonly.ini").c_str(), 0444), 0);
    cConfigFile readOnly(PathOf(folder / "readonly.ini"));
    EXPECT_FALSE(readOnly.IsUnreadable());
    EXPECT_EQ(readOnly.GetString(u"s", u"k", u"").View(), u"stored");
    readOnly.SetString(u"s", u"k", u"changed");
    EXPECT_EQ(readOnly.Save(), FourCC("writ"));
    EXPECT_TRUE(readOnly.IsModified());
    EXPECT_EQ(ReadTestFile(folder / "readonly.ini"), stored);
    ASSERT_EQ(chmod((folder / "readonly.ini").c_str(), 0600), 0);
    EXPECT_EQ(readOnly.Save(), 0);
    EXPECT_EQ(ReadTestFile(folder / "readonly.ini"), "\xEF\xBB\xBF[s]\nk=changed\n\n");
}

// A section of very many keys reads whole and finds every key (each key is found through an index, not by searching
// its bucket's chain: 360,000 keys in one section took minutes); the write order stays bucket by bucket.
TEST(ConfigFileRead, SectionOfManyKeys) {
    constexpr int32_t kCount = 300000;
    std::string text = "[s]\n";
    for (int32_t i = 0; i < kCount; ++i) {
        text += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    }
    text += "KEY7=again\n"; // the same key in another case replaces the value and keeps its place
    cConfigFile config;
    ASSERT_EQ(ReadText(config, text), 0);
    for (int32_t i = 0; i < kCount; i += 997) {
        ASSERT_EQ(config.GetInt(u"s", cWString::Format(u"key%d", int(i)), -1), i == 7 ? 0 : i);
    }
    EXPECT_EQ(config.GetString(u"s", u"key7", u"").View(), u"again");
    config.RemoveKey(u"s", u"key8");
    EXPECT_FALSE(config.HasKey(u"s", u"key8"));
    EXPECT_TRUE(config.SetString(u"s", u"key8", u"back"));
    cConfigFile copy(config);
    EXPECT_EQ(copy.GetString(u"s", u"key8", u"").View(), u"back");
    EXPECT_EQ(copy.GetInt(u"s", u"key299999", -1), 299999);
    EXPECT_EQ(WrittenText(config), WrittenText(copy));
    // Removed through the walk, the key is gone from lookups too.
    config.EnumerateKeys(
        u"s", [](const cWString&, const cWString& key, const cWString&, void*) { return key == u"key9" ? -1 : 0; },
        nullptr);
    EXPECT_FALSE(config.HasKey(u"s", u"key9"));
    EXPECT_TRUE(copy.HasKey(u"s", u"key9"));
}

// A line holds at most 32765 bytes (the format's limit): a longer value is read as several lines, and the first line
// that was cut is told, so that the loss can be reported.
TEST(ConfigFileRead, LinesLongerThanALineAreNoted) {
    const std::string longValue(100000, 'v');
    struct cCase {
        std::string text;
        int32_t firstCut;
    };
    const std::vector<cCase> cases = {
        {"[s]\nk=short\nnext=1\n", 0},
        {"[s]\nk=" + std::string(32763, 'v') + "\nnext=1\n", 0}, // exactly one line's worth
        {"[s]\nk=" + std::string(32764, 'v') + "\nnext=1\n", 2},
        {"[s]\na=1\nk=" + longValue + "\nnext=1\n", 3},
    };
    for (const cCase& c : cases) {
        cConfigFile config;
        ASSERT_EQ(ReadText(config, c.text), 0);
        EXPECT_EQ(config.GetFirstCutLine(), c.firstCut) << c.text.size();
        EXPECT_EQ(config.GetInt(u"s", u"next", -1), 1);
    }
    cConfigFile config;
    ASSERT_EQ(ReadText(config, cases[3].text), 0);
    EXPECT_EQ(config.GetString(u"s", u"k", u"").Length(), 32763) << "the value up to the line's end";
    ASSERT_EQ(ReadText(config, cases[0].text), 0);
    EXPECT_EQ(config.GetFirstCutLine(), 0) << "each read starts afresh";
}

// Every header read adds a section. The section list grows by doubling (16 slots at a time made reading a file of
// many short headers take time quadratic in their number): every section of such a file is read and copied.
TEST(ConfigFileRead, FileOfManySections) {
    constexpr int32_t kCount = 20000;
    std::string text;
    for (int32_t i = 0; i < kCount; ++i) {
        text += "[s" + std::to_string(i) + "]\n";
    }
    text += "k=last\n";
    cConfigFile config;
    ASSERT_EQ(ReadText(config, text), 0);
    EXPECT_TRUE(config.HasSection(u"s0"));
    cConfigFile copy(config);
    EXPECT_EQ(copy.GetString(cWString::Format(u"s%d", int(kCount - 1)), u"k", u"").View(), u"last");
    EXPECT_EQ(WrittenText(config), WrittenText(copy));
}

// A header costs its name and its slot in the list, not a key table: a file of bare headers takes memory in
// proportion to its size. The one section with keys keeps the bucket order.
TEST(ConfigFileRead, BareHeadersTakeMemoryInProportionToTheFile) {
    if (__sanitizer_get_current_allocated_bytes == nullptr) {
        GTEST_SKIP() << "heap statistics need a sanitizer build";
    }
    constexpr int32_t kCount = 100000;
    std::string text;
    for (int32_t i = 0; i < kCount; ++i) {
        text += "[s" + std::to_string(i) + "]\n";
    }
    text += "beta=1\nk=2\nalpha=3\n";
    cFileMemory file(text.data(), int64_t(text.size()));
    cConfigFile config;
    const size_t before = __sanitizer_get_current_allocated_bytes();
    ASSERT_EQ(config.Read(file), 0);
    const size_t taken = __sanitizer_get_current_allocated_bytes() - before;
    // A section is a small record, a short name and a list slot: well under 256 bytes; a key table of 101 buckets
    // alone is over 1.6 KB.
    EXPECT_LT(taken, size_t(kCount) * 256) << "bytes per section: " << taken / kCount;

    const std::string written = WrittenText(config);
    EXPECT_EQ(written.substr(0, 11), "[s0]\n\n[s1]\n");
    const std::string last = "[s" + std::to_string(kCount - 1) + "]\nk=2\nalpha=3\nbeta=1\n\n";
    ASSERT_GE(written.size(), last.size());
    EXPECT_EQ(written.substr(written.size() - last.size()), last);

    // Sections without keys: nothing to find, walk or remove.
    EXPECT_FALSE(config.HasKey(u"s5", u"k"));
    EXPECT_EQ(config.GetInt(u"s5", u"k", -1), -1);
    config.RemoveKey(u"s5", u"k");
    EXPECT_FALSE(config.IsModified());
    cVisit visit{{}, [](const std::string&) { return 0; }};
    EXPECT_EQ(config.EnumerateKeys(u"s5", Visit, &visit), 0);
    EXPECT_TRUE(visit.seen.empty());
    EXPECT_EQ(config.EnumerateKeys(u"", Visit, &visit), 0);
    EXPECT_EQ(visit.seen, (std::vector<std::string>{":k=2", ":alpha=3", ":beta=1"}));
}

} // namespace
