/*
 * Checks the nOS system queries against values the tests can control: environment variables,
 * hand-built adapter lists and a fixed time zone. Where the machine decides the answer, the
 * expected value is taken from nPlatform or the C and C++ clocks, or only its range is checked.
 * The processor count and the C library's time zone belong to the whole process, so a fixture and
 * a scope object put them back. A changed variable counts only once it is read again, so
 * RedetectProcessorCount or tzset has to follow each change.
 */
#include "foundation/system_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "foundation/internal/text_test_support.h"
#include "platform/testing/scoped_env.h"

#include "foundation/internal/system_info_internal.h"
#include "platform/system_info.h"

namespace {

// Each case detects the processor count again under its own environment; the process-wide state is put back after.
class SystemInfoProcessors : public ::testing::Test {
protected:
    // Runs after the test body, so the body's cScopedEnv is already gone and the new detection no
    // longer sees the test's value.
    void TearDown() override {
        nOS::SetProcessorOverride(0);
        nOS::nInternal::RedetectProcessorCount();
    }
};

TEST_F(SystemInfoProcessors, CountFromEnvironmentAndOverride) {
    // The same cap of 64 is applied here, so that the rows without a variable also hold on a
    // machine with more processors.
    const int32_t system = std::min(nPlatform::GetSystemProcessorCount(), 64);
    struct cCase {
        const char* variable; // null: not set
        int32_t override;
        int32_t expected;
    };
    // Text without a leading number counts as 1, as do "0" and the empty text, while "12abc" gives
    // its leading 12. Large values, even one too big for 32 bits, end at 64. An override of 0
    // means none; any other replaces the detected count and is held to 1..64, so 100 gives 64 and
    // -4 gives 1.
    const cCase cases[] = {
        {nullptr, 0, system},   {"0", 0, 1}, {"", 0, 1},  {"abc", 0, 1},  {"12abc", 0, 12}, {"128", 0, 64},
        {"99999999999", 0, 64}, {"3", 0, 3}, {"3", 5, 5}, {"3", 100, 64}, {"128", 100, 64}, {"3", -4, 1},
        {nullptr, 2, 2},
    };
    for (const cCase& c : cases) {
        cScopedEnv variable("NUMBER_OF_PROCESSORS", c.variable);
        // The previous row's override is cleared first, so each row starts from detection alone.
        nOS::SetProcessorOverride(0);
        nOS::nInternal::RedetectProcessorCount();
        nOS::SetProcessorOverride(c.override);
        EXPECT_EQ(nOS::GetProcessorCount(), c.expected)
            << (c.variable ? c.variable : "(unset)") << " override " << c.override;
    }
}

// The override must not overwrite the detected count: after 100 has been capped to 64, setting 0
// brings back the 3 without another detection.
TEST_F(SystemInfoProcessors, OverrideZeroRestoresDetectedCount) {
    cScopedEnv variable("NUMBER_OF_PROCESSORS", "3");
    nOS::nInternal::RedetectProcessorCount();
    nOS::SetProcessorOverride(100);
    EXPECT_EQ(nOS::GetProcessorCount(), 64);
    nOS::SetProcessorOverride(0);
    EXPECT_EQ(nOS::GetProcessorCount(), 3);
}

// Both flags are switched off and checked first; otherwise flags that were on from the start would
// let the test pass without EnableSIMD doing anything.
TEST(SystemInfo, EnableSIMDRestoresBothFlags) {
    nOS::SetUseSSE(false);
    nOS::SetUseMMX(false);
    EXPECT_FALSE(nOS::UseSSE());
    EXPECT_FALSE(nOS::UseMMX());
    nOS::EnableSIMD();
    EXPECT_TRUE(nOS::UseSSE());
    EXPECT_TRUE(nOS::UseMMX());
}

// Zeroes the whole address field before copying, so an empty list gives an adapter without an
// address and a short list leaves zeros behind it. The list must not be longer than the field.
nPlatform::cNetworkAdapter Adapter(const char* name, std::initializer_list<uint8_t> bytes) {
    nPlatform::cNetworkAdapter adapter;
    adapter.name = name;
    std::fill(std::begin(adapter.address), std::end(adapter.address), uint8_t(0));
    std::copy(bytes.begin(), bytes.end(), adapter.address);
    return adapter;
}

// The index counts only adapters whose address field is not all zero: 0 passes over lo to eth0,
// and 1 passes over tun0 to wlan0. The address is built from the first six bytes, the first being
// the highest. For ib0 the only non-zero byte is the eighth, so it is selected and still gives 0.
TEST(SystemInfo, AdapterSelectionSkipsAdaptersWithoutAddress) {
    const std::vector<nPlatform::cNetworkAdapter> adapters = {
        Adapter("lo", {}),
        Adapter("eth0", {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}),
        Adapter("tun0", {}),
        Adapter("wlan0", {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54}),
        Adapter("ib0", {0, 0, 0, 0, 0, 0, 0, 0x01}), // counts: the address field is not all zero
    };
    struct cCase {
        int32_t n;
        const char* name; // null: none
        uint64_t address;
    };
    const cCase cases[] = {
        {0, "eth0", 0x001A2B3C4D5Eull},
        {1, "wlan0", 0xFEDCBA987654ull},
        {2, "ib0", 0},
        {3, nullptr, 0},
        {-1, nullptr, 0},
    };
    for (const cCase& c : cases) {
        const nPlatform::cNetworkAdapter* found = nOS::nInternal::SelectAdapter(adapters, c.n);
        if (!c.name) {
            EXPECT_EQ(found, nullptr) << c.n;
            continue;
        }
        // An assertion rather than an expectation, because the next lines dereference the pointer.
        ASSERT_NE(found, nullptr) << c.n;
        EXPECT_EQ(found->name, c.name);
        EXPECT_EQ(nOS::nInternal::AdapterAddress(*found), c.address) << c.n;
    }
    EXPECT_EQ(nOS::nInternal::SelectAdapter({}, 0), nullptr);
}

// An index of 100000 stands for one beyond the adapters of any real machine.
TEST(SystemInfo, AdapterPastTheListGivesNothing) {
    EXPECT_EQ(nOS::GetMACAddress(100000), 0u);
    EXPECT_TRUE(nOS::GetAdapterDescription(100000).IsEmpty());
    // The first adapter with an address, when the machine has one, is described by its interface name.
    std::vector<nPlatform::cNetworkAdapter> adapters;
    ASSERT_TRUE(nPlatform::ListNetworkAdapters(adapters));
    const nPlatform::cNetworkAdapter* first = nOS::nInternal::SelectAdapter(adapters, 0);
    // A machine may have no adapter with an address; then there is nothing to compare.
    if (first) {
        EXPECT_EQ(Units(nOS::GetAdapterDescription(0)), Units(MultiByteToWString(first->name.c_str(), 0)));
    }
}

// Sets TZ for one scope and makes the C library read it again on entry and on leaving: localtime_r keeps the zone it
// read last, so a zone left behind would shift the local times of later tests in the same process.
class cScopedZone {
public:
    explicit cScopedZone(const char* zone) {
        mZone.emplace("TZ", zone);
        tzset();
    }
    // The variable has to be restored before tzset runs. Members are destroyed only after the
    // destructor's body, so without the explicit reset tzset would read the test's zone once more.
    ~cScopedZone() {
        mZone.reset();
        tzset();
    }
    cScopedZone(const cScopedZone&) = delete;
    cScopedZone& operator=(const cScopedZone&) = delete;

private:
    // Optional so that the destructor can end the variable's scope early.
    std::optional<cScopedEnv> mZone;
};

// Formats under a fixed time zone so that the expected texts are exact.
class SystemInfoTime : public ::testing::Test {
protected:
    cScopedZone mZone{"UTC0"};
};

// The fraction is cut toward zero, not rounded down: -0.9 gives second 0 of 1970, not the last
// second of 1969, and 59.9 stays at 59. A value too large for a time, or NaN, gives an empty text.
TEST_F(SystemInfoTime, FormatTimeDropsTheFraction) {
    const cWString format(u"%Y-%m-%d %H:%M:%S");
    struct cCase {
        double seconds;
        const char16_t* expected;
    };
    const cCase cases[] = {
        {59.0, u"1970-01-01 00:00:59"},
        {59.9, u"1970-01-01 00:00:59"},
        {60.0, u"1970-01-01 00:01:00"},
        {-0.9, u"1970-01-01 00:00:00"},
        {86400.5, u"1970-01-02 00:00:00"},
        {1e300, u""},
        {std::numeric_limits<double>::quiet_NaN(), u""},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(Units(nOS::FormatTime(c.seconds, format)), c.expected) << c.seconds;
    EXPECT_EQ(Units(nOS::FormatTime(59.9, format)), Units(nOS::FormatTime(59.0, format)));
}

// The character U+5E74 shows that text outside ASCII passes through the format unchanged.
TEST_F(SystemInfoTime, FormatUsesLocalTimeAndTheCLocale) {
    EXPECT_EQ(Units(nOS::FormatTime(0.0, cWString(u"%A %B %Y\u5e74"))), u"Thursday January 1970\u5e74");
    // In a POSIX zone text the sign counts westward, so "XST-2" is two hours ahead of UTC and
    // midnight reads 02:00.
    cScopedZone east("XST-2");
    EXPECT_EQ(Units(nOS::FormatTime(0.0, cWString(u"%H:%M"))), u"02:00");
    EXPECT_TRUE(nOS::FormatTime(0.0, cWString()).IsEmpty());
}

// Each output pointer may be null on its own. The two calls ask for complementary halves of the
// fields, so each field is skipped once and filled once.
TEST_F(SystemInfoTime, LocalDateSkipsNullPointers) {
    nOS::GetLocalDate(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    int32_t year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
    // The clock is read on both sides of the call, so the year check holds even if the year turns
    // in between. UTC from gmtime_r is comparable because the fixture's zone is UTC0.
    std::time_t before = std::time(nullptr);
    nOS::GetLocalDate(&year, nullptr, &day, nullptr, &minute, nullptr);
    std::time_t after = std::time(nullptr);
    std::tm first, last;
    gmtime_r(&before, &first);
    gmtime_r(&after, &last);
    EXPECT_GE(year, first.tm_year + 1900);
    EXPECT_LE(year, last.tm_year + 1900);
    EXPECT_GE(day, 1);
    EXPECT_LE(day, 31);
    EXPECT_GE(minute, 0);
    EXPECT_LE(minute, 59);

    nOS::GetLocalDate(nullptr, &month, nullptr, &hour, nullptr, &second);
    EXPECT_GE(month, 1);
    EXPECT_LE(month, 12);
    EXPECT_GE(hour, 0);
    EXPECT_LE(hour, 23);
    EXPECT_GE(second, 0);
    // 60 rather than 59 leaves room for a leap second, as std::tm does.
    EXPECT_LE(second, 60);
}

TEST(SystemInfo, WallClockIsInSecondsSince1970) {
    auto Seconds = [] {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
    double before = Seconds();
    double now = nOS::GetTime();
    double after = Seconds();
    // Truncation to whole microseconds may put the value up to 1 us before the reading taken ahead of it.
    EXPECT_GE(now, before - 1e-5);
    EXPECT_LE(now, after + 1e-5);
    double first = nOS::GetMonotonicTime();
    double second = nOS::GetMonotonicTime();
    // Equal readings are allowed, since two calls can fall within the clock's resolution.
    EXPECT_LE(first, second);
}

// Only the language part before the underscore decides; territory and encoding do not matter, and
// both nb and no give Norwegian. An unknown language, "C" and an unset variable fall back to
// English.
TEST(SystemInfo, UserLanguageNameFromLocale) {
    struct cCase {
        const char* lang;
        const char16_t* expected;
    };
    const cCase cases[] = {
        {"fr_FR.UTF-8", u"French"}, {"de_CH", u"German"},          {"nb_NO.UTF-8", u"Norwegian"},
        {"no_NO", u"Norwegian"},    {"zh_CN.GB18030", u"Chinese"}, {"ja_JP.UTF-8", u"Japanese"},
        {"pt_BR", u"Portuguese"},   {"xx_YY", u"English"},         {"C", u"English"},
        {nullptr, u"English"},
    };
    // LC_ALL and LC_MESSAGES take precedence over LANG in a POSIX locale, so they are removed to
    // let LANG decide.
    cScopedEnv lcAll("LC_ALL", nullptr);
    cScopedEnv lcMessages("LC_MESSAGES", nullptr);
    for (const cCase& c : cases) {
        cScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(Units(nOS::GetUserLanguageName()), c.expected) << (c.lang ? c.lang : "(unset)");
    }
}

TEST(SystemInfo, MachineAndPlatformNames) {
    EXPECT_EQ(Units(nOS::GetPlatformName()), u"LINUX64");
    cWString computer = nOS::GetComputerName();
    EXPECT_LE(computer.Length(), 4095);
    EXPECT_EQ(Units(computer), Units(MultiByteToWString(nPlatform::GetHostName().c_str(), 0)));
    EXPECT_LE(nOS::GetUserName().Length(), 4095);
}

} // namespace
