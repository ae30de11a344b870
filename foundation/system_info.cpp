#include "foundation/system_info.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "foundation/internal/system_info_internal.h"
#include "platform/system_info.h"

namespace nOS {

namespace {

const int32_t kMaxProcessors = 64;

// Detected count 0 means "not yet detected". The working count is stored before the detected count is published,
// so a reader that sees a detected count also sees the working count that belongs to it.
std::mutex gProcessorMutex;
std::atomic<int32_t> gDetectedProcessors{0};
std::atomic<int32_t> gProcessorOverride{0};
std::atomic<int32_t> gWorkingProcessors{1};

// 1 on, 0 off, -1 not yet read: the first reader takes the start-up value from the environment, where
// CORVANA_PLAIN_KERNELS set to anything but "" or "0" forces the plain pixel kernels.
std::atomic<int8_t> gUseSSE{-1};

bool PlainKernelsForced() {
    std::string value;
    return nPlatform::GetEnvironmentValue("CORVANA_PLAIN_KERNELS", value) && !value.empty() && value != "0";
}

// Settles the start-up value once; a value stored meanwhile by SetUseSSE is kept.
bool StartUpSSE() {
    int8_t startUp = PlainKernelsForced() ? 0 : 1;
    int8_t expected = -1;
    gUseSSE.compare_exchange_strong(expected, startUp, std::memory_order_relaxed);
    return gUseSSE.load(std::memory_order_relaxed) == 1;
}

std::atomic<bool> gUseMMX{true};

// The system's count, unless NUMBER_OF_PROCESSORS is set: then its leading decimal digits, where 0 gives 1.
int32_t DetectProcessorCount() {
    std::string value;
    if (!nPlatform::GetEnvironmentValue("NUMBER_OF_PROCESSORS", value))
        return nPlatform::GetSystemProcessorCount();
    int64_t count = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            break;
        count = std::min<int64_t>(count * 10 + (c - '0'), INT32_MAX);
    }
    return count == 0 ? 1 : int32_t(count);
}

// The override when set, else the detected count, kept within 1..64 (a negative override would leave no thread).
int32_t WorkingProcessorCount(int32_t override, int32_t detected) {
    return std::clamp(override != 0 ? override : detected, 1, kMaxProcessors);
}

void DetectProcessorsLocked() {
    int32_t detected = DetectProcessorCount();
    gWorkingProcessors.store(WorkingProcessorCount(gProcessorOverride.load(), detected));
    gDetectedProcessors.store(detected);
}

cWString CutText(const cWString& text, int32_t maxLength) {
    if (text.Length() <= maxLength)
        return text;
    return cWString(text.Text(), maxLength);
}

struct cLanguageName {
    const char* code;
    const char16_t* name;
};

const cLanguageName kLanguageNames[] = {
    {"af", u"Afrikaans"},  {"ar", u"Arabic"},    {"be", u"Belarusian"}, {"bg", u"Bulgarian"}, {"bs", u"Bosnian"},
    {"ca", u"Catalan"},    {"cs", u"Czech"},     {"cy", u"Welsh"},      {"da", u"Danish"},    {"de", u"German"},
    {"el", u"Greek"},      {"en", u"English"},   {"es", u"Spanish"},    {"et", u"Estonian"},  {"eu", u"Basque"},
    {"fa", u"Persian"},    {"fi", u"Finnish"},   {"fr", u"French"},     {"ga", u"Irish"},     {"gl", u"Galician"},
    {"he", u"Hebrew"},     {"hi", u"Hindi"},     {"hr", u"Croatian"},   {"hu", u"Hungarian"}, {"id", u"Indonesian"},
    {"is", u"Icelandic"},  {"it", u"Italian"},   {"iw", u"Hebrew"},     {"ja", u"Japanese"},  {"ko", u"Korean"},
    {"lt", u"Lithuanian"}, {"lv", u"Latvian"},   {"mk", u"Macedonian"}, {"ms", u"Malay"},     {"nb", u"Norwegian"},
    {"nl", u"Dutch"},      {"nn", u"Norwegian"}, {"no", u"Norwegian"},  {"pl", u"Polish"},    {"pt", u"Portuguese"},
    {"ro", u"Romanian"},   {"ru", u"Russian"},   {"sk", u"Slovak"},     {"sl", u"Slovenian"}, {"sq", u"Albanian"},
    {"sr", u"Serbian"},    {"sv", u"Swedish"},   {"th", u"Thai"},       {"tr", u"Turkish"},   {"uk", u"Ukrainian"},
    {"vi", u"Vietnamese"}, {"zh", u"Chinese"},
};

} // namespace

namespace nInternal {

void RedetectProcessorCount() {
    std::lock_guard<std::mutex> hold(gProcessorMutex);
    DetectProcessorsLocked();
}

const nPlatform::cNetworkAdapter* SelectAdapter(const std::vector<nPlatform::cNetworkAdapter>& adapters, int32_t n) {
    if (n < 0)
        return nullptr;
    for (const nPlatform::cNetworkAdapter& adapter : adapters) {
        bool hasAddress =
            std::any_of(std::begin(adapter.address), std::end(adapter.address), [](uint8_t byte) { return byte != 0; });
        if (hasAddress && n-- == 0)
            return &adapter;
    }
    return nullptr;
}

uint64_t AdapterAddress(const nPlatform::cNetworkAdapter& adapter) {
    uint64_t address = 0;
    for (int i = 0; i < 6; ++i)
        address = (address << 8) | adapter.address[i];
    return address;
}

const char16_t* LanguageNameFromCode(const char* code) {
    for (const cLanguageName& entry : kLanguageNames) {
        if (std::strcmp(entry.code, code) == 0)
            return entry.name;
    }
    return u"English";
}

} // namespace nInternal

void InitProcessorCount() {
    if (gDetectedProcessors.load() != 0)
        return;
    std::lock_guard<std::mutex> hold(gProcessorMutex);
    if (gDetectedProcessors.load() == 0)
        DetectProcessorsLocked();
}

int32_t GetProcessorCount() {
    InitProcessorCount();
    return gWorkingProcessors.load();
}

void SetProcessorOverride(int32_t n) {
    InitProcessorCount();
    std::lock_guard<std::mutex> hold(gProcessorMutex);
    gProcessorOverride.store(n);
    gWorkingProcessors.store(WorkingProcessorCount(n, gDetectedProcessors.load()));
}

void EnableSIMD() {
    gUseMMX.store(true, std::memory_order_relaxed);
    gUseSSE.store(PlainKernelsForced() ? 0 : 1, std::memory_order_relaxed);
}

void SetUseSSE(bool use) {
    gUseSSE.store(use ? 1 : 0, std::memory_order_relaxed);
}

bool UseSSE() {
    int8_t use = gUseSSE.load(std::memory_order_relaxed);
    return use < 0 ? StartUpSSE() : use == 1;
}

void SetUseMMX(bool use) {
    gUseMMX.store(use, std::memory_order_relaxed);
}

bool UseMMX() {
    return gUseMMX.load(std::memory_order_relaxed);
}

double GetTime() {
    return double(nPlatform::GetRealtimeMicroseconds()) * 1e-6;
}

double GetMonotonicTime() {
    return nPlatform::GetMonotonicSeconds();
}

void GetLocalDate(int32_t* year, int32_t* month, int32_t* day, int32_t* hour, int32_t* minute, int32_t* second) {
    std::tm local;
    std::memset(&local, 0, sizeof(local));
    nPlatform::ToLocalTime(nPlatform::GetRealtimeMicroseconds() / 1000000, local);
    if (year)
        *year = local.tm_year + 1900;
    if (month)
        *month = local.tm_mon + 1;
    if (day)
        *day = local.tm_mday;
    if (hour)
        *hour = local.tm_hour;
    if (minute)
        *minute = local.tm_min;
    if (second)
        *second = local.tm_sec;
}

cWString FormatCurrentTime(const cWString& format) {
    return FormatTime(double(nPlatform::GetRealtimeMicroseconds() / 1000000), format);
}

cWString FormatTime(double secondsSince1970, const cWString& format) {
    // Whole seconds, truncated toward zero; a time outside what the clock can hold formats as nothing.
    double whole = std::trunc(secondsSince1970);
    if (!(whole >= -9.2e18 && whole <= 9.2e18))
        return cWString();
    std::tm local;
    if (!nPlatform::ToLocalTime(int64_t(whole), local))
        return cWString();
    cNarrowText narrowFormat(format);
    std::string text = nPlatform::FormatTimeC(narrowFormat.Data(), local);
    return MultiByteToWString(text.c_str(), 0);
}

uint64_t GetMACAddress(int32_t n) {
    std::vector<nPlatform::cNetworkAdapter> adapters;
    if (!nPlatform::ListNetworkAdapters(adapters))
        return 0;
    const nPlatform::cNetworkAdapter* adapter = nInternal::SelectAdapter(adapters, n);
    return adapter ? nInternal::AdapterAddress(*adapter) : 0;
}

cWString GetAdapterDescription(int32_t n) {
    std::vector<nPlatform::cNetworkAdapter> adapters;
    if (!nPlatform::ListNetworkAdapters(adapters))
        return cWString();
    const nPlatform::cNetworkAdapter* adapter = nInternal::SelectAdapter(adapters, n);
    return adapter ? MultiByteToWString(adapter->name.c_str(), 0) : cWString();
}

cWString GetUserLanguageName() {
    return cWString(nInternal::LanguageNameFromCode(nPlatform::GetUserLanguageCode().c_str()));
}

cWString GetComputerName() {
    return CutText(MultiByteToWString(nPlatform::GetHostName().c_str(), 0), 4095);
}

cWString GetUserName() {
    return CutText(MultiByteToWString(nPlatform::GetLoginName().c_str(), 0), 4095);
}

cWString GetPlatformName() {
    return cWString(u"LINUX64");
}

} // namespace nOS
