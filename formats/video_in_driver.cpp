#include "formats/video_in_driver.h"

#include <algorithm>
#include <mutex>
#include <vector>

// Drivers register from plug-ins' PI_Open on the user-interface thread; the lock keeps a registration from another
// thread from tearing the list while it is read.
namespace {
struct cVideoDeviceList {
    std::mutex lock;
    std::vector<cVideoInDriver*> drivers;
    int32_t device = 0;
    int32_t input = 0;
    int32_t mode = 0;
};

cVideoDeviceList& List() {
    static cVideoDeviceList list;
    return list;
}
} // namespace

int64_t RegisterVideoDevice(cVideoInDriver* driver) {
    if (driver == nullptr || driver->version < 1)
        return 0;
    cVideoDeviceList& list = List();
    std::lock_guard guard(list.lock);
    if (std::find(list.drivers.begin(), list.drivers.end(), driver) == list.drivers.end())
        list.drivers.push_back(driver);
    return 0;
}

cVideoInDriver* GetVideoDeviceByIndex(int32_t index) {
    cVideoDeviceList& list = List();
    std::lock_guard guard(list.lock);
    if (index < 0 || size_t(index) >= list.drivers.size())
        return nullptr;
    return list.drivers[size_t(index)];
}

int32_t GetVideoDeviceCount() {
    cVideoDeviceList& list = List();
    std::lock_guard guard(list.lock);
    return int32_t(list.drivers.size());
}

int32_t GetVideoDeviceIndex() {
    std::lock_guard guard(List().lock);
    return List().device;
}

int32_t GetVideoInput() {
    std::lock_guard guard(List().lock);
    return List().input;
}

int32_t GetVideoMode() {
    std::lock_guard guard(List().lock);
    return List().mode;
}

void SetVideoDeviceIndex(int32_t index) {
    std::lock_guard guard(List().lock);
    List().device = index;
}

void SetVideoInput(int32_t input) {
    std::lock_guard guard(List().lock);
    List().input = input;
}

void SetVideoMode(int32_t mode) {
    std::lock_guard guard(List().lock);
    List().mode = mode;
}

cVideoInDriver* GetCurrentVideoDevice() { return GetVideoDeviceByIndex(GetVideoDeviceIndex()); }

void ClearVideoDevices() {
    cVideoDeviceList& list = List();
    std::lock_guard guard(list.lock);
    list.drivers.clear();
    list.device = 0;
    list.input = 0;
    list.mode = 0;
}
