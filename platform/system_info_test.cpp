/*
 * Checks the system queries in three ways: fixed tables for locale parsing, environment variables
 * set for the length of a scope, and bounds or direct system calls where the answer depends on the
 * machine. The environment is shared by the whole process, so the language and time tests set the
 * variables they depend on before calling.
 */
#include "platform/system_info.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "platform/testing/scoped_env.h"

namespace {

TEST(PlatformSystemInfo, LanguageCodeFromLocaleValue) {
    struct cCase {
        const char* locale;
        const char* code;
    };
    // "PT_br" covers lower-casing, "C.UTF-8" the codeset cut off before the comparison with "C",
    // and the path a character that is not a letter.
    const cCase cases[] = {
        {"fr_FR.UTF-8", "fr"}, {"de", "de"},    {"sr_RS@latin", "sr"}, {"PT_br", "pt"}, {"nb_NO.ISO-8859-1", "nb"},
        {"C", "en"},           {"POSIX", "en"}, {"C.UTF-8", "en"},     {"", "en"},      {"/usr/lib/locale", "en"},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(nPlatform::LanguageCodeFromLocale(c.locale), c.code) << c.locale;
}

TEST(PlatformSystemInfo, UserLanguageTakesFirstSetLocaleVariable) {
    struct cCase {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* code;
    };
    const cCase cases[] = {
        {"de_DE.UTF-8", "fr_FR.UTF-8", "es_ES.UTF-8", "de"},
        {nullptr, "fr_FR.UTF-8", "es_ES.UTF-8", "fr"},
        {nullptr, nullptr, "es_ES.UTF-8", "es"},
        {"", "", "it_IT", "it"}, // an empty variable counts as unset
        {nullptr, nullptr, nullptr, "en"},
        {"C.UTF-8", "fr_FR.UTF-8", nullptr, "en"},
    };
    for (const cCase& c : cases) {
        // All three variables are set for every row, so the values of the machine running the test
        // cannot decide the result. The objects are named so that they last until the check below.
        cScopedEnv lcAll("LC_ALL", c.lcAll);
        cScopedEnv lcMessages("LC_MESSAGES", c.lcMessages);
        cScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(nPlatform::GetUserLanguageCode(), c.code)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

TEST(PlatformSystemInfo, FormatsLocalTimeInTheCLocale) {
    cScopedEnv tz("TZ", "UTC0");
    std::tm time;
    ASSERT_TRUE(nPlatform::ToLocalTime(0, time));
    EXPECT_EQ(nPlatform::FormatTimeC("%Y-%m-%d %H:%M:%S %A %B", time), "1970-01-01 00:00:00 Thursday January");

    // A POSIX TZ offset counts westward, so -2 means two hours ahead of UTC and second 59 becomes
    // 02:00:59. This also needs ToLocalTime to notice that TZ changed since the first call.
    cScopedEnv east("TZ", "XST-2");
    ASSERT_TRUE(nPlatform::ToLocalTime(59, time));
    EXPECT_EQ(nPlatform::FormatTimeC("%H:%M:%S", time), "02:00:59");
}

TEST(PlatformSystemInfo, FormatTimeThatDoesNotFitIsEmpty) {
    cScopedEnv tz("TZ", "UTC0");
    std::tm time;
    ASSERT_TRUE(nPlatform::ToLocalTime(0, time));
    // Plain characters are copied as they are, so 1023 of them and the terminator exactly fill
    // FormatTimeC's 1024-byte buffer; one more fails.
    std::string fits(1023, 'x');
    EXPECT_EQ(nPlatform::FormatTimeC(fits.c_str(), time), fits);
    std::string tooLong(1024, 'x');
    EXPECT_EQ(nPlatform::FormatTimeC(tooLong.c_str(), time), "");
    // An empty format also gives length 0, so callers cannot tell it from text that did not fit.
    EXPECT_EQ(nPlatform::FormatTimeC("", time), "");
}

TEST(PlatformSystemInfo, ClocksAgreeWithTheSystem) {
    int64_t before = int64_t(std::time(nullptr));
    int64_t micro = nPlatform::GetRealtimeMicroseconds();
    int64_t after = int64_t(std::time(nullptr));
    // One second of slack on each side allows for time() and clock_gettime not ticking over at the
    // same instant.
    EXPECT_GE(micro / 1000000, before - 1);
    EXPECT_LE(micro / 1000000, after + 1);

    double first = nPlatform::GetMonotonicSeconds();
    double second = nPlatform::GetMonotonicSeconds();
    // Two quick readings may be equal, so the check is not strict.
    EXPECT_LE(first, second);
}

TEST(PlatformSystemInfo, NetworkAdaptersComeWithTheirAddresses) {
    std::vector<nPlatform::cNetworkAdapter> adapters;
    // An empty list passes; only a failure to list the interfaces stops the test.
    ASSERT_TRUE(nPlatform::ListNetworkAdapters(adapters));
    for (const nPlatform::cNetworkAdapter& adapter : adapters) {
        EXPECT_FALSE(adapter.name.empty());
        if (adapter.name == "lo") {
            static const uint8_t zero[8] = {};
            // Comparing all 8 bytes also covers the padding past the address length.
            EXPECT_EQ(std::memcmp(adapter.address, zero, 8), 0) << "the loopback has no hardware address";
        }
    }
}

TEST(PlatformSystemInfo, MachineFacts) {
    EXPECT_GE(nPlatform::GetSystemProcessorCount(), 1);
    const size_t page = nPlatform::GetMemoryPageSize();
    EXPECT_GE(page, 4096u);
    // A power of two shares no bit with its predecessor: 4096 & 4095 is 0, while 6144 & 6143 is
    // 4096.
    EXPECT_EQ(page & (page - 1), 0u) << "a power of two";
    // The bound is 64 MiB, 67108864 bytes, so the 0 that stands for an unknown size fails too.
    EXPECT_GT(nPlatform::GetPhysicalMemorySize(), int64_t(64) << 20);
    EXPECT_EQ(nPlatform::GetProcessIdentifier(), int32_t(getpid()));
    // Zero-filled and passed one byte short, so the name stays terminated even if it is cut.
    char host[256] = {};
    if (gethostname(host, sizeof(host) - 1) == 0) {
        EXPECT_EQ(nPlatform::GetHostName(), host);
    }
    std::string value;
    // A variable set to an empty value must still be reported as found, unlike the unset one
    // below.
    cScopedEnv set("CORVANA_TEST_VALUE", "");
    EXPECT_TRUE(nPlatform::GetEnvironmentValue("CORVANA_TEST_VALUE", value));
    EXPECT_EQ(value, "");
    // This object is destroyed before the one above, so the two changes to the variable are undone
    // in reverse order.
    cScopedEnv unset("CORVANA_TEST_VALUE", nullptr);
    EXPECT_FALSE(nPlatform::GetEnvironmentValue("CORVANA_TEST_VALUE", value));
}

} // namespace
