// The sample plug-in the tests build (never installed). It talks to the program only through the PI_ exports and the
// host callback, with the client functions every plug-in links:
// - PI_Parameters without a text ("cv_plugin Sample open") opens a small window and installs the canvas tool for
//   lines; every line drawn on the canvas is painted into the current image in opaque red, three pixels wide;
// - PI_Parameters with "selftest <file>" sends every host message that needs no answer from the user once, with good
//   arguments, checks what it can of each answer, and writes one line per message to the file:
//   "<message> ok|bad|sent <answer>" ("sent" where the answer cannot be checked);
// - PI_Parameters with "stop" removes the canvas tool.
// Built with SAMPLE_PLUGIN_BAD_VERSION, it asks for a newer host than any and declines to open (the refused plug-in of
// the tests).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/plugin_record.h"
#include "script/plugin_objects.h"
#include "videodevice/host_messages.h"

#define PI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int32_t kLineKind = 2;

struct cState {
    void* window = nullptr;
    bool windowOpened = false; // message 100 arrived
    int32_t toolEnds = 0;      // messages 1000
    int32_t lines = 0;         // messages 1003 painted
    int32_t callbackEvents = 0;
    int32_t parallelSum = 0;
};
cState gState;

uint32_t Red(cPluginRecord* record) {
    return HostMakePixel(record, 255, 0, 0, 255);
}

int32_t Whole(int64_t fixed) {
    return int32_t(fixed >> 16);
}

// A line three pixels wide from (x0, y0) to (x1, y1), written into the current image and redrawn once.
void PaintLine(cPluginRecord* record, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    uint32_t dab[9];
    for (uint32_t& pixel : dab)
        pixel = Red(record);
    const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int32_t error = dx + dy;
    int32_t x = x0, y = y0;
    for (int32_t guard = 0; guard < 100000; ++guard) {
        HostPutImagePixels(record, dab, x - 1, y - 1, 3, 3, 0, 0);
        if (x == x1 && y == y1)
            break;
        const int32_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
    HostUpdateImageRect(record, std::min(x0, x1) - 1, std::min(y0, y1) - 1, std::max(x0, x1) + 1, std::max(y0, y1) + 1);
}

// --- the self test ---

struct cReport {
    FILE* file = nullptr;
    void Line(int32_t message, const char* verdict, int64_t answer) {
        if (file != nullptr)
            std::fprintf(file, "%d %s %lld\n", message, verdict, static_cast<long long>(answer));
    }
    void Check(int32_t message, bool good, int64_t answer) { Line(message, good ? "ok" : "bad", answer); }
    void Sent(int32_t message, int64_t answer) { Line(message, "sent", answer); }
};

int64_t Send(cPluginRecord* record, int32_t message, std::initializer_list<int64_t> slots) {
    int64_t block[kHostMessageSlots] = {};
    int i = 0;
    for (int64_t slot : slots)
        block[i++] = slot;
    return HostSendMessage(record, message, block);
}

int64_t P(const void* pointer) {
    return int64_t(uintptr_t(pointer));
}

int32_t WindowEvents(cPluginRecord* /*record*/, int32_t message, void* /*window*/, void* /*block*/) {
    if (message == 100)
        ++gState.callbackEvents;
    return 0;
}

// The host hands it runs of the range on its worker threads.
void AddUp(int32_t /*worker*/, int32_t first, int32_t last, void* /*userData*/) {
    for (int32_t index = first; index <= last; ++index)
        __atomic_fetch_add(&gState.parallelSum, index, __ATOMIC_RELAXED);
}

// A 2 x 2 BMP of 24-bit pixels.
bool WriteBmp(const std::string& path) {
    const uint8_t header[54] = {'B', 'M', 70,   0,    0, 0, 0,    0,    0, 0, 54, 0, 0, 0, 40, 0, 0,  0,
                                2,   0,   0,    0,    2, 0, 0,    0,    1, 0, 24, 0, 0, 0, 0,  0, 16, 0,
                                0,   0,   0x13, 0x0b, 0, 0, 0x13, 0x0b, 0, 0, 0,  0, 0, 0, 0,  0, 0,  0};
    const uint8_t pixels[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(header, 1, 54, file) == 54 && std::fwrite(pixels, 1, 16, file) == 16;
    return std::fclose(file) == 0 && written;
}

int32_t SelfTest(cPluginRecord* record, const char* path) {
    cReport report;
    report.file = std::fopen(path, "w");
    if (report.file == nullptr)
        return 0;
    const std::string temp = record->tempFolder != nullptr ? record->tempFolder : "/tmp";
    const int32_t width = record->clipWidth, height = record->clipHeight;
    int64_t a = 0;

    // Progress and commands.
    report.Sent(131, HostOpenProgress(record, "Sample"));
    a = HostUpdateProgress(record, 1, 2);
    report.Check(132, a == 0, a);
    report.Sent(133, HostCloseProgress(record));
    report.Sent(138, HostUpdateImageRect(record, 0, 0, 3, 3));
    char answer[4096] = {};
    a = HostRunCommand(record, "cv_gettemppath", answer);
    report.Check(139, a > 1 && answer[0] != '\0', a);

    // Pixels of the current image: a 2 x 2 block written and read back.
    uint32_t block[4] = {Red(record), HostMakePixel(record, 0, 255, 0, 255), HostMakePixel(record, 0, 0, 255, 255),
                         HostMakePixel(record, 255, 255, 255, 255)};
    a = HostPutImagePixels(record, block, 1, 1, 2, 2, 0, 1);
    report.Check(141, a == 1, a);
    uint32_t back[4] = {};
    a = HostGetImagePixels(record, back, 1, 1, 2, 2, 0, 0);
    report.Check(140, a == 1 && std::memcmp(back, block, sizeof back) == 0, a);
    a = HostSetCustomBrush(record, block, 2, 2);
    report.Check(142, a == 1, a);
    report.Sent(143, Send(record, 143, {0, 0, 10 << 16, 10 << 16, 0}));
    report.Sent(144, Send(record, 144, {5 << 16, 5 << 16, 2 << 16, 8}));
    report.Sent(146, Send(record, 146, {5 << 16, 5 << 16, P("mark"), 0}));

    // Windows.
    void* window = reinterpret_cast<void*>(Send(record, 228, {10, 10, 160, 90, 0, P("Sample test"), 0}));
    report.Check(228, window != nullptr, P(window));
    int32_t x = 0, y = 0, w = 0, h = 0;
    a = HostGetRequesterRect(record, window, &x, &y, &w, &h);
    bool good = a == 1 && w == 160 && h == 90;
    a = Send(record, 230, {10, P(window), 4, 4, 80, 16, 7, 0x400, P("abc")});
    good = good && a == 1;
    char text[16] = {};
    Send(record, 230, {24, P(window), 7, P(text), sizeof text});
    good = good && std::strcmp(text, "abc") == 0;
    a = Send(record, 230, {21, P(window), 0, 40, 20, 60, 0, int64_t(Red(record))});
    good = good && a == 1;
    report.Check(230, good, a);
    uint32_t square[4] = {block[0], block[1], block[2], block[3]};
    a = HostPutRequesterPixels(record, square, 2, 50, 2, 2, 0, window);
    report.Check(232, a == 1, a);
    uint32_t read[4] = {};
    a = HostGetRequesterPixels(record, read, 2, 50, 2, 2, 0, window);
    report.Check(231, a == 1 && std::memcmp(read, square, sizeof read) == 0, a);
    a = HostCloseRequester(record, window);
    const bool stale = HostGetRequesterRect(record, window, &x, &y, &w, &h) == 0;
    report.Check(229, stale, a);
    void* second =
        HostOpenRequesterEx(record, 20, 20, 100, 50, 0, "Sample events", reinterpret_cast<void*>(&WindowEvents));
    report.Check(233, second != nullptr && gState.callbackEvents == 1, P(second));
    HostCloseRequester(record, second);

    // A key list with one keyed track, and the key-list editor on it.
    auto* keys = static_cast<cPluginKeyListObject*>(HostNewKeyList(record, "Sample keys", "sample"));
    good = keys != nullptr;
    if (good) {
        cPluginKeyValue value{};
        value.d[0] = 2.5;
        good = keys->AddTrack(keys, 1, "amount", 1, &value) == 1;
        keys->SetTime(keys, 4.0);
        good = good && keys->SetValue(keys, 1, &value) != 0;
        keys->AddKey(keys, 1);
        good = good && keys->KeyCount(keys, 1) == 1 && keys->KeyTime(keys, 1, 0) == 4.0;
    }
    report.Check(1428, good, P(keys));
    const int32_t eventsBefore = gState.callbackEvents;
    void* editor =
        reinterpret_cast<void*>(Send(record, 234, {10, 10, P(reinterpret_cast<void*>(&WindowEvents)), P(keys), 0, 0}));
    report.Check(234, editor != nullptr && gState.callbackEvents == eventsBefore + 1, P(editor));
    if (keys != nullptr)
        keys->Delete(keys); // its editor window goes with it

    // A vector font: the outline of a letter arrives through the plug-in's callbacks.
    auto* font = static_cast<cPluginFontObject*>(HostCreateVectorFont(record, "DejaVu Sans", 0, 0));
    int32_t outlinePoints = 0;
    if (font != nullptr) {
        font->userData = &outlinePoints;
        font->MoveTo = [](cPluginFontObject* object, double, double) { ++*static_cast<int32_t*>(object->userData); };
        font->LineTo = [](cPluginFontObject* object, double, double) { ++*static_cast<int32_t*>(object->userData); };
        double advanceX = 0, advanceY = 0;
        font->DrawChar(font, 'A', 100.0, &advanceX, &advanceY);
        font->Delete(font);
    }
    report.Check(1638, font != nullptr && outlinePoints > 3, P(font));

    // A profile-curve editor rising from (0, 0) to (1, 1), read as values, its window opened and closed.
    auto* curve =
        reinterpret_cast<cPluginProfileObject*>(HostOpenProfileEditor(record, const_cast<char*>("Sample curve"), 1));
    good = curve != nullptr && curve->size == 72;
    if (curve != nullptr) {
        double values[3] = {};
        good = good && curve->Read(curve, values, 3) == 1 && values[0] < 0.01 && values[1] > 0.49 && values[1] < 0.51 &&
               values[2] > 0.99;
        good = good && curve->Open(curve, 30, 30) == 1 && curve->Close(curve) == 1;
        curve->Delete(curve);
    }
    report.Check(1678, good, P(curve));

    // The canvas tool: installed and removed; its end arrives as 1000.
    const int32_t ends = gState.toolEnds;
    report.Sent(328, HostStartCallbackTool(record, 6));
    a = HostStopCallbackTool(record);
    report.Check(329, gState.toolEnds == ends + 1, a);

    // Rows, blending, configuration.
    uint32_t row[8] = {1, 1, 1, 1, 2, 3, 3, 3};
    uint8_t packed[64] = {};
    const int64_t bytes = HostEncodeRunLengthRow(record, row, packed, 8);
    report.Check(428, bytes > 0 && bytes < 32, bytes);
    uint32_t unpacked[8] = {};
    a = HostDecodeRunLengthRow(record, packed, unpacked, 8);
    report.Check(429, a == bytes && std::memcmp(row, unpacked, sizeof row) == 0, a);
    uint32_t opaque[2] = {block[0], block[0]}, over[2] = {block[1], block[1]}, mixed[2] = {};
    report.Sent(628, Send(record, 628, {P(opaque), 255, P(over), 255, P(mixed), 2, 1, 0, 0, 2}));
    report.Sent(629, Send(record, 629, {P(over), P(opaque), P(mixed), 2, 6}));
    a = HostSetConfigString(record, "SampleSection", "Key", "value");
    char value[32] = {};
    const int64_t length = HostGetConfigString(record, "SampleSection", "Key", value, "none", sizeof value);
    report.Check(728, a == 1, a);
    report.Check(729, length == 5 && std::strcmp(value, "value") == 0, length);
    a = HostRemoveConfigSection(record, "SampleSection");
    report.Check(730, a == 1, a);
    a = HostSetClipSetting(record, "SampleSection", "Key", "clip");
    report.Check(733, a == 4, a);
    std::memset(value, 0, sizeof value);
    a = HostGetClipSetting(record, "SampleSection", "Key", value, "none", sizeof value);
    report.Check(734, a == 4 && std::strcmp(value, "clip") == 0, a);
    report.Check(735, HostRemoveClipSection(record, "SampleSection") == 1, 1);
    const std::string iniPath = temp + "/sample_plugin_test.ini";
    void* ini = HostOpenConfigFile(record, iniPath.c_str(), 1);
    report.Check(738, ini != nullptr, P(ini));
    report.Check(741, HostSetConfigFileString(record, ini, "S", "K", "v") == 1, 1);
    std::memset(value, 0, sizeof value);
    a = HostGetConfigFileString(record, ini, "S", "K", value, "none", sizeof value);
    report.Check(740, a == 1 && std::strcmp(value, "v") == 0, a);
    report.Check(742, HostRemoveConfigFileSection(record, ini, "S") == 1, 1);
    report.Check(739, HostCloseConfigFile(record, ini, 0) == 1, 1);
    std::remove(iniPath.c_str());

    // Frames and images.
    std::vector<uint32_t> frame(size_t(width > 0 ? width : 1) * size_t(height > 0 ? height : 1));
    a = HostComposeFrame(record, frame.data(), int32_t(frame.size() * 4), 0, 0);
    report.Sent(778, a);
    void* image = HostCreateImage(record, width, height, 0);
    report.Check(838, image != nullptr, P(image));
    a = HostGetLayerImage(record, image, 0, -1, 0);
    report.Sent(779, a);
    void* small = HostCreateImage(record, 8, 8, 0);
    a = Send(record, 958, {P(small), P(image), 0, 0, 8 << 16, 0, 8 << 16, 8 << 16, 0, 8 << 16, 0, 6});
    report.Check(958, a == 1, a);
    a = Send(record, 1328, {P(image), 2, 12, int64_t(Red(record)), P("Ab")});
    report.Sent(1328, a);
    a = HostScaleImage(record, small, image);
    bool scaled = a == 1;
    a = HostBlurImage(record, image, 2.0, 2.0, 1);
    report.Check(1628, scaled && a == 1, a);
    report.Check(839, HostDeleteImage(record, small) == 0, 0);
    HostDeleteImage(record, image);
    const std::string bmp = temp + "/sample_plugin_test.bmp";
    a = WriteBmp(bmp) ? HostLoadImageFile(record, bmp.c_str(), nullptr, 0, 0) : 0;
    report.Check(828, a == ((2 << 16) | 2), a);
    void* loaded = HostLoadImageRecord(record, bmp.c_str(), 0);
    report.Sent(1668, P(loaded));
    // The image object carries its own delete function at offset 40; the plug-in owns the object until it calls it.
    if (loaded != nullptr) {
        void (*deleteObject)(void*) = nullptr;
        std::memcpy(&deleteObject, static_cast<char*>(loaded) + 40, sizeof(deleteObject));
        if (deleteObject != nullptr)
            deleteObject(loaded);
    }
    std::remove(bmp.c_str());

    // Browsers, menus, parallel work, devices, texts.
    struct cBrowser {
        void* browser;
        const char* pattern;
        char title[4096];
        char folder[4096];
        char chosen[4096];
    };
    auto* browser = static_cast<cBrowser*>(std::calloc(1, sizeof(cBrowser)));
    browser->pattern = "<*.png";
    std::strcpy(browser->title, "Sample");
    a = HostCreateFileBrowser(record, browser);
    report.Check(928, a == 1 && browser->browser != nullptr, a);
    void* browserPointer = browser->browser;
    HostDeleteFileBrowser(record, &browserPointer);
    report.Check(929, browserPointer == nullptr, 0);
    std::free(browser);
    a = Send(record, 948, {P("/Tools/Sample line"), P("line")});
    report.Check(948, a == 1, a);
    gState.parallelSum = 0;
    a = HostRunParallel(record, &AddUp, 1, 100, nullptr);
    report.Check(968, gState.parallelSum == 5050, a);
    report.Sent(1129, P(HostGetVideoOutDeviceName(record, 0, 0)));
    report.Sent(1529, P(HostGetVideoInDriver(record, 0)));
    const char* localized = HostGetTableText(record, nullptr, 60205);
    report.Check(1230, localized != nullptr && localized[0] != '\0', P(localized));
    void* table = HostOpenTextTable(record, "english.corvana.loc", 0);
    report.Sent(1228, P(table));
    if (table != nullptr)
        report.Sent(1229, HostCloseTextTable(record, table));

    // Pixel conversions and the host's presence.
    uint32_t colours[2] = {block[0], block[3]}, round[2] = {};
    uint8_t yuv[4] = {}, alpha[2] = {};
    bool converted = HostPixelsToUYVY(record, colours, yuv, alpha, 2) == 1;
    converted = converted && HostUYVYToPixels(record, yuv, alpha, round, 2) == 1;
    converted = converted && HostUnpremultiplyPixels(record, colours, round, 2) == 1;
    converted = converted && HostPremultiplyPixels(record, round, round, 2) == 1;
    report.Check(1648, converted, converted ? 1 : 0);
    a = Send(record, 1658, {});
    report.Check(1658, a == 1, a);
    a = Send(record, 1688, {0});
    report.Check(1688, a == 1, a);
    char layerId[40] = {}, imageId[40] = {};
    a = HostGetImageIds(record, 0, 0, 0, layerId, imageId);
    report.Sent(1708, a);
    std::fclose(report.file);
    return 1;
}

} // namespace

PI_EXPORT int32_t PI_Open(cPluginRecord* record) {
    // A plug-in declines a host older than the one it was built for, or one whose record it does not know.
#ifdef SAMPLE_PLUGIN_BAD_VERSION
    constexpr int32_t kHostNeeded = 99;
#else
    constexpr int32_t kHostNeeded = kPluginHostMajorVersion;
#endif
    if (record->hostMajorVersion < kHostNeeded || record->interfaceVersion != kPluginInterfaceVersion)
        return 0;
    record->pluginMajorVersion = 1;
    record->pluginMinorVersion = 0;
    std::snprintf(record->name, sizeof record->name, "%s", SAMPLE_PLUGIN_NAME);
    return 1;
}

PI_EXPORT void PI_Close(cPluginRecord* /*record*/) {}

PI_EXPORT void PI_About(cPluginRecord* /*record*/) {}

PI_EXPORT int32_t PI_Parameters(cPluginRecord* record, const char* text) {
    if (text != nullptr && std::strncmp(text, "selftest ", 9) == 0)
        return SelfTest(record, text + 9);
    if (text != nullptr && std::strcmp(text, "stop") == 0) {
        HostStopCallbackTool(record);
        return 1;
    }
    if (gState.window == nullptr)
        gState.window = HostOpenRequesterEx(record, 1100, 940, 160, 60, 0, "Sample", nullptr);
    HostStartCallbackTool(record, kLineKind);
    return 1;
}

PI_EXPORT int32_t PI_Msg(cPluginRecord* record, int32_t message, void* window, void* block) {
    const auto* slots = static_cast<const int64_t*>(block);
    switch (message) {
    case 100:
        gState.windowOpened = true;
        return 0;
    case 101:
        if (window == gState.window)
            gState.window = nullptr;
        return 0;
    case 1000:
        ++gState.toolEnds;
        return 0;
    case 1003:
        if (slots == nullptr)
            return 0;
        PaintLine(record, Whole(slots[0]), Whole(slots[1]), Whole(slots[2]), Whole(slots[3]));
        ++gState.lines;
        return 0;
    default:
        return 0;
    }
}
