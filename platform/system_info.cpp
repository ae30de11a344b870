/*
 * Answers questions about the machine, the process, the user and the clocks by asking the C
 * library, and turns most failures into a fallback value, an empty string or false. The language
 * lookup runs from GetUserLanguageCode through GetEnvironmentValue to LanguageCodeFromLocale, and
 * GetLoginName also falls back on the environment. Nothing is cached between calls except the
 * locale object in FormatTimeC, so changes to the environment show up on the next call.
 */
#include "platform/system_info.h"

#include <ifaddrs.h>
#include <limits.h>
#include <linux/if_packet.h>
#include <locale.h>
#include <net/if.h>
#include <pwd.h>
#include <sched.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace nPlatform {

int32_t GetSystemProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The call fails when the kernel's mask is larger than cpu_set_t, and the count of online
    // processors is used instead. A process pinned to 2 of 16 processors gets 2 here, not 16.
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (online < 1)
        return 1;
    return online > INT32_MAX ? INT32_MAX : int32_t(online);
}

size_t GetMemoryPageSize() {
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? size_t(size) : 4096;
}

int64_t GetPhysicalMemorySize() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Widening before the multiplication matters where long has 32 bits: 2097152 pages of 4096
    // bytes make 8589934592.
    return int64_t(pages) * int64_t(pageSize);
}

int32_t GetProcessIdentifier() {
    return int32_t(getpid());
}

bool GetEnvironmentValue(const char* name, std::string& value) {
    const char* text = std::getenv(name);
    if (!text) {
        // GetLoginName returns its string without looking at the result, so a failed lookup has to
        // leave it empty.
        value.clear();
        return false;
    }
    value = text;
    return true;
}

std::string GetHostName() {
    char name[4096];
    if (gethostname(name, sizeof(name)) != 0)
        return std::string();
    name[sizeof(name) - 1] = 0; // a cut name need not be terminated
    return std::string(name);
}

std::string GetLoginName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit; that and sizes of 1 MiB or more become 16384.
    std::vector<char> buffer(size > 0 && size < 1048576 ? size_t(size) : 16384);
    passwd entry;
    passwd* result = nullptr;
    // A user id without an entry returns 0 with a null result, so both are tested. The name points
    // into buffer and must be copied before returning.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_name &&
        result->pw_name[0])
        return std::string(result->pw_name);
    std::string user;
    GetEnvironmentValue("USER", user);
    return user;
}

bool ListNetworkAdapters(std::vector<cNetworkAdapter>& adapters) {
    adapters.clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An interface has one entry per address, and ifa_addr may be null. Only the AF_PACKET
        // entries carry a sockaddr_ll, so the cast below depends on this test.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET)
            continue;
        const sockaddr_ll* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        cNetworkAdapter adapter;
        adapter.name = entry->ifa_name ? entry->ifa_name : "";
        std::memset(adapter.address, 0, sizeof(adapter.address));
        // The reported length can exceed the 8 bytes that sll_addr and address hold. A 6-byte
        // Ethernet address leaves the last two bytes zero.
        size_t length = std::min<size_t>(link->sll_halen, sizeof(adapter.address));
        std::memcpy(adapter.address, link->sll_addr, length);
        adapters.push_back(adapter);
    }
    freeifaddrs(list);
    return true;
}

std::string LanguageCodeFromLocale(std::string_view locale) {
    // "language[_territory][.codeset][@modifier]"; the C and POSIX locales (with any codeset) are English.
    size_t end = locale.find_first_of("_.@-");
    // Without a separator, end is npos and the whole text is taken. The hyphen also ends the
    // language, so "pt-BR" gives "pt".
    std::string_view language = locale.substr(0, end);
    if (language.empty() || language == "C" || language == "POSIX")
        return "en";
    std::string code;
    for (char c : language) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c < 'a' || c > 'z')
            return "en";
        code += c;
    }
    return code;
}

std::string GetUserLanguageCode() {
    // An empty variable counts as unset here, as the C library's locale selection treats it.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string value;
        // The first non-empty variable decides, even if its value only yields the "en" fallback;
        // later ones are not tried.
        if (GetEnvironmentValue(name, value) && !value.empty())
            return LanguageCodeFromLocale(value);
    }
    return "en";
}

int64_t GetRealtimeMicroseconds() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    // The nanoseconds are cut, not rounded: 1 s and 500000999 ns give 1500000.
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

double GetMonotonicSeconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

int64_t GetMonotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool ToLocalTime(int64_t secondsSince1970, std::tm& local) {
    time_t time = time_t(secondsSince1970);
    // Catches seconds that a narrower time_t would change.
    if (int64_t(time) != secondsSince1970)
        return false;
    tzset(); // localtime_r need not pick up a changed TZ by itself
    return localtime_r(&time, &local) != nullptr;
}

std::string FormatTimeC(const char* format, const std::tm& time) {
    // Created once, on the first call, and kept for the life of the process.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    char buffer[1024];
    size_t length = cLocale ? strftime_l(buffer, sizeof(buffer), format, &time, cLocale)
                            : strftime(buffer, sizeof(buffer), format, &time);
    // When the text does not fit, length is 0 and the buffer's contents are unspecified, so the
    // string is built from the length and not from a terminator.
    return std::string(buffer, length);
}

} // namespace nPlatform
