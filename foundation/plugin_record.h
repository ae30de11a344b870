#pragma once
// The record shared between the program and its PI_ plug-ins. Plug-ins are built apart from the program, so the
// layout is fixed to the byte (64-bit, little-endian); the static checks below keep every field at its offset.

#include <cstddef>
#include <cstdint>

class cRGBABlock;
struct cPluginRecord;

// The host callback: record, message number, argument block of 8-byte slots, spare value (not read).
using tPluginHostCallback = int64_t (*)(cPluginRecord* record, int32_t message, void* block, int64_t spare);

// Value at offset 340: byte positions of red, green, blue and alpha in a pixel (B, G, R, A in memory).
inline constexpr uint32_t kPluginInterfaceVersion = 0x3000102u;
inline constexpr int32_t kPluginHostMajorVersion = 9;
inline constexpr int32_t kPluginHostMinorVersion = 0;
inline constexpr size_t kPluginRecordSize = 8760;

// Export slots at offset 8640, in their fixed order.
enum ePluginExport : int {
    kPluginExportOpen = 0,
    kPluginExportAbout,
    kPluginExportParameters,
    kPluginExportStart,
    kPluginExportWork,
    kPluginExportFinish,
    kPluginExportClose,
    kPluginExportMsg,
    kPluginExportSequenceStart,
    kPluginExportSequenceFinish,
    kPluginExportMakePrevAnim,
    kPluginExportPlayPrevAnim,
    kPluginExportRemovePrevAnim,
    kPluginExportCount
};

// Lookup-done flags at offset 8600, in their fixed order (exports bound at first use).
enum ePluginLazyExport : int {
    kPluginLazyAbout = 0,
    kPluginLazyParameters,
    kPluginLazyStart,
    kPluginLazyWork,
    kPluginLazyFinish,
    kPluginLazyMsg,
    kPluginLazySequenceStart,
    kPluginLazySequenceFinish,
    kPluginLazyCount
};

struct cPluginRecord {
    int32_t hostMajorVersion;        // 0: 9, written at load
    int32_t hostMinorVersion;        // 4: 0
    char programVersion[128];        // 8: the program's version text
    int32_t pluginMajorVersion;      // 136: written by the plug-in
    int32_t pluginMinorVersion;      // 140: written by the plug-in
    char name[128];                  // 144: file name at load; the plug-in may replace it
    void* pluginData;                // 272: the plug-in's own (the host never touches 272..287)
    int32_t pluginDataSize;          // 280
    int32_t pluginDataSpare;         // 284
    tPluginHostCallback hostCallback;  // 288
    void* mainWindow;                // 296
    int32_t surfaceWidth;            // 304
    int32_t surfaceHeight;           // 308
    int32_t clipWidth;               // 312
    int32_t clipHeight;              // 316
    int32_t refreshed;               // 320: 1 after every refresh
    int32_t areaX1;                  // 324
    int32_t areaY1;                  // 328
    int32_t areaX2;                  // 332: inclusive
    int32_t areaY2;                  // 336: inclusive
    uint32_t interfaceVersion;       // 340: kPluginInterfaceVersion
    cRGBABlock* currentImage;        // 344
    cRGBABlock* workImage;           // 352: null when the clip has none
    const char* installFolder;       // 360
    const char* tempFolder;          // 368
    int32_t brushWidth;              // 376
    int32_t brushHeight;             // 380
    uint8_t* paperMask;              // 384: clip-sized 8-bit mask, null without paper
    uint8_t pluginFlags[8];          // 392: bit 0 of byte 0 keeps the plug-in out of menus
    char libraryPath[4096];          // 400
    char menuFolder[4096];           // 4496
    // From here on the fields are the host's own.
    void* library;                   // 8592
    int32_t lookupDone[kPluginLazyCount];  // 8600
    uint8_t zero1[8];                // 8632
    void* exports[kPluginExportCount];     // 8640
    int32_t loadMark;                // 8744: 2, written at load
    int32_t callDepth;               // 8748
    uint8_t zero2[4];                // 8752
    int32_t busy;                    // 8756: non-zero while a parallel job of the plug-in runs
};

static_assert(sizeof(cPluginRecord) == kPluginRecordSize);
static_assert(offsetof(cPluginRecord, programVersion) == 8);
static_assert(offsetof(cPluginRecord, pluginMajorVersion) == 136);
static_assert(offsetof(cPluginRecord, name) == 144);
static_assert(offsetof(cPluginRecord, pluginData) == 272);
static_assert(offsetof(cPluginRecord, pluginDataSize) == 280);
static_assert(offsetof(cPluginRecord, hostCallback) == 288);
static_assert(offsetof(cPluginRecord, mainWindow) == 296);
static_assert(offsetof(cPluginRecord, surfaceWidth) == 304);
static_assert(offsetof(cPluginRecord, refreshed) == 320);
static_assert(offsetof(cPluginRecord, areaX1) == 324);
static_assert(offsetof(cPluginRecord, interfaceVersion) == 340);
static_assert(offsetof(cPluginRecord, currentImage) == 344);
static_assert(offsetof(cPluginRecord, workImage) == 352);
static_assert(offsetof(cPluginRecord, installFolder) == 360);
static_assert(offsetof(cPluginRecord, tempFolder) == 368);
static_assert(offsetof(cPluginRecord, brushWidth) == 376);
static_assert(offsetof(cPluginRecord, paperMask) == 384);
static_assert(offsetof(cPluginRecord, pluginFlags) == 392);
static_assert(offsetof(cPluginRecord, libraryPath) == 400);
static_assert(offsetof(cPluginRecord, menuFolder) == 4496);
static_assert(offsetof(cPluginRecord, library) == 8592);
static_assert(offsetof(cPluginRecord, lookupDone) == 8600);
static_assert(offsetof(cPluginRecord, exports) == 8640);
static_assert(offsetof(cPluginRecord, loadMark) == 8744);
static_assert(offsetof(cPluginRecord, callDepth) == 8748);
static_assert(offsetof(cPluginRecord, busy) == 8756);
