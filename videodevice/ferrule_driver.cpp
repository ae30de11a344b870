/*
 * Presents capture devices to the program as records of function pointers. Each driver operation
 * first makes sure the device list is built, then picks a device record by index and forwards to
 * that record's own operations, which work on its cCaptureDevice and its format list. Stopping is
 * the exception: it goes from the client handle straight to the capture device. The driver owns
 * its device records, and each of these owns its capture device and formats.
 */
#include "videodevice/ferrule_driver.h"

#include <atomic>
#include <cstring>
#include <new>

#include "foundation/plugin_record.h"
#include "videodevice/capture_device.h"
#include "videodevice/host_messages.h"
#include "videodevice/video_output.h"

namespace {

// Atomic, so that a store and a load on different threads do not race. This covers the pointer
// only, not the table behind it.
std::atomic<void*> gTextTable{nullptr};

// Both casts rely on base being the first member: the program hands back the address of base,
// which is taken as the address of the whole record. Null stays null, so callers may test after
// the cast.
cFerruleDriver* AsDriver(cVideoInDriver* record) { return reinterpret_cast<cFerruleDriver*>(record); }
cFerruleDevice* AsDevice(cVideoInDriver* record) { return reinterpret_cast<cFerruleDevice*>(record); }

// Answers null for an index outside the list, which includes the -1 that currentDevice starts
// with.
cFerruleDevice* DeviceAt(cFerruleDriver* driver, int32_t index) {
    if (index < 0 || index >= driver->devices.Count())
        return nullptr;
    return static_cast<cFerruleDevice*>(driver->devices[index]);
}

// Shared by the driver and the device records: the handle knows its capture device.
uint8_t StopCaptureOperation(cVideoInDriver* record, cCaptureClient* client) {
    // The record is not used, so one function serves both kinds of record.
    if (client == nullptr || client->device == nullptr)
        return 0;
    // 1 while other consumers still use the capture, 0 once the last one has gone; a null handle
    // answers 0 as well.
    return uint8_t(client->device->RemoveClient(client));
}

// Device records: the device argument is ignored; a device record is a driver with one device.
const char* DeviceGetDeviceName(cVideoInDriver* record, int32_t index) {
    // Only an index above 0 is refused; a negative one gets the name too.
    if (record == nullptr || index > 0)
        return nullptr;
    return LookupPluginText(AsDevice(record)->record, kFerruleTextDefaultInput, "Default");
}

int32_t DeviceGetFormat(cVideoInDriver* record, int32_t, int32_t format, cVideoInFormat* out) {
    cFerruleDevice* device = AsDevice(record);
    if (device == nullptr || device->device == nullptr)
        return 0;
    // While a capture runs, the flag stays set and the present list is served; the first query
    // after the stop then probes again.
    if (device->device->SettingsChanged() && !device->device->Running()) {
        device->device->ProbeFormats();
        device->device->ClearSettingsChanged();
    }
    // Checked after the probe, so that the index is measured against the list as it now stands.
    if (format < 0 || format >= device->formats.Count() || out == nullptr)
        return 0;
    std::memcpy(out, device->formats[format], sizeof(cVideoInFormat));
    return 1;
}

cCaptureClient* DeviceStartCapture(cVideoInDriver* record, int32_t, int32_t format, VideoInFrameCallback callback,
                                   void* userData) {
    cFerruleDevice* device = AsDevice(record);
    // With an empty list refused here, format 0 is sure to exist when a negative number is turned
    // into it below. DeviceGetFormat, by contrast, refuses negative numbers.
    if (device == nullptr || device->device == nullptr || device->formats.Count() == 0)
        return nullptr;
    if (format < 0)
        format = 0;
    if (format >= device->formats.Count())
        return nullptr;
    // The list's own entry is passed on, not a copy; it still belongs to the device record.
    return device->device->AddClient(callback, userData, static_cast<cVideoInFormat*>(device->formats[format]));
}

void DeviceConfigure(cVideoInDriver* record) {
    cFerruleDevice* device = AsDevice(record);
    if (device != nullptr && device->device != nullptr)
        device->device->ShowPropertyPages();
}

// The driver "WDM".
const char* DriverGetDeviceName(cVideoInDriver* record, int32_t index) {
    cFerruleDriver* driver = AsDriver(record);
    if (driver == nullptr)
        return nullptr;
    EnumerateCaptureDevices(driver);
    cFerruleDevice* device = DeviceAt(driver, index);
    // Takes the name field, not the record's GetDeviceName, which would answer the name of its
    // single input ("Default").
    return device != nullptr ? device->base.name : nullptr;
}

int32_t DriverGetFormat(cVideoInDriver* record, int32_t index, int32_t format, cVideoInFormat* out) {
    cFerruleDriver* driver = AsDriver(record);
    if (driver == nullptr)
        return 0;
    EnumerateCaptureDevices(driver);
    cFerruleDevice* device = DeviceAt(driver, index);
    // The index is used up by the lookup; the device record has one device, hence 0.
    return device != nullptr ? device->base.GetFormat(&device->base, 0, format, out) : 0;
}

cCaptureClient* DriverStartCapture(cVideoInDriver* record, int32_t index, int32_t format,
                                   VideoInFrameCallback callback, void* userData) {
    cFerruleDriver* driver = AsDriver(record);
    if (driver == nullptr)
        return nullptr;
    EnumerateCaptureDevices(driver);
    cFerruleDevice* device = DeviceAt(driver, index);
    if (device == nullptr)
        return nullptr;
    // Noted before the start is tried, so a start that fails on its format still makes this the
    // device that Configure addresses. An index outside the list has returned already and changes
    // nothing.
    driver->currentDevice = index;
    return device->base.StartCapture(&device->base, 0, format, callback, userData);
}

uint8_t DriverStopCapture(cVideoInDriver* record, cCaptureClient* client) {
    // The record is needed only for the enumeration; the stop itself works from the handle.
    if (record != nullptr)
        EnumerateCaptureDevices(AsDriver(record));
    return StopCaptureOperation(record, client);
}

void DriverConfigure(cVideoInDriver* record) {
    cFerruleDriver* driver = AsDriver(record);
    if (driver == nullptr)
        return;
    EnumerateCaptureDevices(driver);
    // Until a start has named a listed device, currentDevice is -1 and every device is asked
    // below; from then on only the one named last.
    if (cFerruleDevice* current = DeviceAt(driver, driver->currentDevice)) {
        current->base.Configure(&current->base);
        return;
    }
    for (int32_t i = 0; i < driver->devices.Count(); ++i) {
        cFerruleDevice* device = DeviceAt(driver, i);
        device->base.Configure(&device->base);
    }
}

// The capture device goes first, because it was given the address of the format list that is
// emptied next. Its pointer may be null, as after a failed creation.
void FreeDeviceRecord(cFerruleDevice* device) {
    delete device->device;
    for (int32_t i = 0; i < device->formats.Count(); ++i)
        delete static_cast<cVideoInFormat*>(device->formats[i]);
    delete device;
}

// Answers null both when memory runs out and when the position yields no valid device;
// EnumerateCaptureDevices takes either as the end of the list.
cFerruleDevice* CreateDeviceRecord(cFerruleDriver* driver, int32_t position) {
    auto* record = new (std::nothrow) cFerruleDevice();
    if (record == nullptr)
        return nullptr;
    std::memset(&record->base, 0, sizeof record->base);
    // The capture device keeps to the list inside this record, so the record must stay at its
    // address while the device lives.
    record->device = new (std::nothrow)
        cCaptureDevice(driver->record != nullptr ? driver->record->mainWindow : nullptr, position, &record->formats);
    if (record->device == nullptr || !record->device->Valid()) {
        FreeDeviceRecord(record);
        return nullptr;
    }
    record->base.version = kVideoInDriverVersion;
    // The text is not copied here, so the name must not be used after the capture device is gone.
    record->base.name = record->device->HasFriendlyName() ? record->device->FriendlyName() : "";
    record->base.GetDeviceName = &DeviceGetDeviceName;
    record->base.GetFormat = &DeviceGetFormat;
    record->base.StartCapture = &DeviceStartCapture;
    record->base.StopCapture = &StopCaptureOperation;
    record->base.Configure = &DeviceConfigure;
    record->record = driver->record;
    return record;
}

} // namespace

void SetPluginTextTable(void* table) { gTextTable.store(table); }
void* PluginTextTable() { return gTextTable.load(); }

const char* LookupPluginText(cPluginRecord* record, uint32_t id, const char* fallback) {
    void* table = PluginTextTable();
    if (table == nullptr)
        return fallback;
    const char* text = HostGetTableText(record, table, id);
    // An empty text counts as missing, so an identifier without a translation still shows
    // something.
    return text != nullptr && *text != 0 ? text : fallback;
}

// Looks for no devices; the first driver operation does that.
cFerruleDriver* CreateVideoInDriver(cPluginRecord* record) {
    auto* driver = new (std::nothrow) cFerruleDriver();
    if (driver == nullptr)
        return nullptr;
    // Only base is cleared. Zeroing the whole record would overwrite the members that are already
    // constructed, such as devices and outputs.
    std::memset(&driver->base, 0, sizeof driver->base);
    driver->base.version = kVideoInDriverVersion;
    driver->base.name = "WDM";
    driver->base.GetDeviceName = &DriverGetDeviceName;
    driver->base.GetFormat = &DriverGetFormat;
    driver->base.StartCapture = &DriverStartCapture;
    driver->base.StopCapture = &DriverStopCapture;
    driver->base.Configure = &DriverConfigure;
    driver->record = record;
    return driver;
}

// The flag is set even when nothing was found, so the list is fixed after the first call and an
// index keeps its meaning for the driver's whole life.
void EnumerateCaptureDevices(cFerruleDriver* driver) {
    if (driver == nullptr || driver->enumerated)
        return;
    // Devices come in position order; the first position that yields none ends the list.
    for (int32_t position = 0;; ++position) {
        cFerruleDevice* device = CreateDeviceRecord(driver, position);
        if (device == nullptr)
            break;
        driver->devices.Append(device);
    }
    driver->enumerated = true;
}

// Client handles and device names taken from this driver are invalid afterwards, since the capture
// devices behind them are deleted here.
void DestroyVideoInDriver(cFerruleDriver* driver) {
    if (driver == nullptr)
        return;
    for (int32_t i = 0; i < driver->devices.Count(); ++i)
        FreeDeviceRecord(static_cast<cFerruleDevice*>(driver->devices[i]));
    for (cV4L2Output* output : driver->outputs)
        DestroyVideoOutput(output);
    delete driver;
}
