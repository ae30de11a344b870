#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace nPlatform {

// Processors this process may run on (its affinity mask), else the processors online; at least 1.
int32_t GetSystemProcessorCount();

// The virtual-memory page size in bytes.
size_t GetMemoryPageSize();
// The machine's physical memory in bytes; 0 when the system does not say.
int64_t GetPhysicalMemorySize();

// The process identifier, for names of scratch files.
int32_t GetProcessIdentifier();

// The value of an environment variable; false when it is not set (an empty value counts as set).
bool GetEnvironmentValue(const char* name, std::string& value);

// The host name; empty when the system refuses.
std::string GetHostName();
// The effective user's login name, else $USER; empty when neither is known.
std::string GetLoginName();

// One network interface with a hardware address, as the system lists it.
struct cNetworkAdapter {
    std::string name;
    uint8_t address[8]; // hardware address; bytes past the address length are zero
};
// The system's network interfaces (link-level entries) in the system's order; false when they cannot be listed.
bool ListNetworkAdapters(std::vector<cNetworkAdapter>& adapters);

// The user's language as a lower-case ISO 639 code ("fr"), from the first set of LC_ALL, LC_MESSAGES and LANG.
// The C/POSIX locale and an unset locale give "en".
std::string GetUserLanguageCode();
// The language code of one locale value ("de_AT.UTF-8" gives "de").
std::string LanguageCodeFromLocale(std::string_view locale);

// Realtime clock: whole microseconds since 1970-01-01 00:00 UTC (follows changes of the system clock).
int64_t GetRealtimeMicroseconds();
// Monotonic clock in seconds from an arbitrary origin, for intervals.
double GetMonotonicSeconds();
// The same clock in whole milliseconds.
int64_t GetMonotonicMilliseconds();

// Breaks seconds since 1970 down into local time; false when the time cannot be represented.
bool ToLocalTime(int64_t secondsSince1970, std::tm& local);
// strftime in the C locale into at most 1023 bytes; empty when the result is empty or does not fit.
std::string FormatTimeC(const char* format, const std::tm& time);

} // namespace nPlatform
