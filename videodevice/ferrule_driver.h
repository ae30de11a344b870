#pragma once
// The video-input driver of the plug-in Ferrule64: the driver record "WDM" that the plug-in registers with the
// program, and one device record per capture device, each behaving as a driver with a single device. The program
// calls the five operations on its user-interface thread.

#include <cstdint>
#include <vector>

#include "formats/video_in_driver.h"
#include "foundation/pointer_array.h"

struct cPluginRecord;
class cCaptureDevice;

// Localised text identifiers of the plug-in's own table "ferrule.loc".
inline constexpr uint32_t kFerruleTextName = 100;
inline constexpr uint32_t kFerruleTextParameters = 10100;
inline constexpr uint32_t kFerruleTextDefaultInput = 10111;

// The driver record: the public part the program reads, then the plug-in's own fields.
struct cFerruleDriver {
    cVideoInDriver base;
    cPointerArray devices;  // cFerruleDevice*, created with 16 empty slots
    cPluginRecord* record = nullptr;
    bool enumerated = false;
    int32_t currentDevice = -1;
    std::vector<struct cV4L2Output*> outputs; // the video outputs registered with the program
};

// A device record: the same public part, its capture device and its format list (owned cVideoInFormat records; the
// entry at position n is the program's format number n).
struct cFerruleDevice {
    cVideoInDriver base;
    cPluginRecord* record = nullptr;
    cCaptureDevice* device = nullptr;
    cPointerArray formats;
};

// The process-wide localisation table (answer of message 1228; null without a file). Never released here.
void SetPluginTextTable(void* table);
void* PluginTextTable();
// The text of an identifier from the plug-in's table, or the default when there is no table or the text is empty.
const char* LookupPluginText(cPluginRecord* record, uint32_t id, const char* fallback);

// Creates the driver record for the plug-in record (not registered yet).
cFerruleDriver* CreateVideoInDriver(cPluginRecord* record);
// Destroys every device (stopping running captures) and the driver record.
void DestroyVideoInDriver(cFerruleDriver* driver);
// Builds the device records once (at the start of every driver operation).
void EnumerateCaptureDevices(cFerruleDriver* driver);
