/*
 * Holds the program-wide list of video-input drivers and the selected source behind one mutex, and
 * stops and starts the live feeds of the open clips around a change of source. Drivers, clips and
 * the observer are called with the lock released, because they may come back through the getters
 * here and a std::mutex cannot be locked twice by the same thread.
 */
#include "formats/video_in_driver.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "document/document.h"
#include "document/multi_project.h"
#include "foundation/user_interaction.h"

// Drivers register from plug-ins' PI_Open on the user-interface thread; the lock keeps a registration from another
// thread from tearing the list while it is read.
namespace {
// The driver pointers are borrowed from the plug-ins and are not freed here. A device index is a
// position in this vector, so the order of registration must not change while a selection is in
// use.
struct cVideoDeviceList {
    std::mutex lock;
    std::vector<cVideoInDriver*> drivers;
    int32_t device = 0;
    int32_t input = 0;
    int32_t mode = 0;
    int32_t overlay = 0;
};

cVideoDeviceList& List() {
    // Built on first use, so a registration does not depend on the order in which static objects
    // are set up.
    static cVideoDeviceList list;
    return list;
}
} // namespace

int64_t RegisterVideoDevice(cVideoInDriver* driver) {
    if (driver == nullptr || driver->version < 1)
        return 0;
    cVideoDeviceList& list = List();
    std::lock_guard guard(list.lock);
    // Records are compared by address; a repeated registration keeps the first position and shifts
    // no index.
    if (std::find(list.drivers.begin(), list.drivers.end(), driver) == list.drivers.end())
        list.drivers.push_back(driver);
    return 0;
}

cVideoInDriver* GetVideoDeviceByIndex(int32_t index) {
    cVideoDeviceList& list = List();
    std::lock_guard guard(list.lock);
    // The negative test also turns the "none selected" index of -1 into a null driver.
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

// The three selection setters only store: they neither check the value nor restart feeds.
// SelectVideoSource does both.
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

// The index is read and its lock released before the lookup locks again.
cVideoInDriver* GetCurrentVideoDevice() { return GetVideoDeviceByIndex(GetVideoDeviceIndex()); }

int32_t GetVideoOverlay() {
    std::lock_guard guard(List().lock);
    return List().overlay;
}

void SetVideoOverlay(int32_t overlay) {
    std::lock_guard guard(List().lock);
    List().overlay = overlay;
}

bool IsVideoSourceAvailable(int32_t device, int32_t input, int32_t mode) {
    if (device < 0)
        return true;
    cVideoInDriver* driver = GetVideoDeviceByIndex(device);
    // The order matters: both function pointers are tested before either is called, and a null
    // name ends the check before GetFormat sees an input that does not exist.
    if (driver == nullptr || input < 0 || mode < 0 || driver->GetDeviceName == nullptr ||
        driver->GetFormat == nullptr || driver->GetDeviceName(driver, input) == nullptr)
        return false;
    cVideoInFormat format;
    // GetFormat expects a zeroed record. Its contents are dropped here, as only the answer counts.
    std::memset(&format, 0, sizeof format);
    return driver->GetFormat(driver, input, mode, &format) != 0;
}

int32_t SelectVideoSource(int32_t device, int32_t input, int32_t mode) {
    // Returning early keeps running captures from being interrupted for an unchanged source.
    if (device == GetVideoDeviceIndex() && input == GetVideoInput() && mode == GetVideoMode())
        return device;
    if (!IsVideoSourceAvailable(device, input, mode))
        return GetVideoDeviceIndex();
    nBase::nUserInteraction::cWaitCursor wait;
    // Must precede the store, so that captures end while the selection they were started from is
    // still in place.
    StopVideoFeeds();
    {
        // The inner block releases the lock before the feeds start, since resuming clips work from
        // the new selection.
        std::lock_guard guard(List().lock);
        // Negative requests collapse to one value: asking for -7 stores and answers -1, while
        // input and mode are kept as given.
        List().device = device < 0 ? -1 : device;
        List().input = input;
        List().mode = mode;
    }
    StartVideoFeeds();
    return GetVideoDeviceIndex();
}

namespace {
// Every open clip, the current one first.
template <class tVisit>
void ForEachOpenClip(tVisit visit) {
    cMultiProject* current = GetCurrentProject();
    if (current != nullptr)
        visit(*current);
    for (int32_t d = 0; d < CountOpenDocuments(); ++d) {
        auto* document = dynamic_cast<cStoryboard*>(GetOpenDocument(d));
        if (document == nullptr)
            continue;
        for (int32_t c = 0; c < document->CountClips(); ++c) {
            cMultiProject* clip = document->GetClip(c);
            // The current clip was visited above and is skipped here, so it is not paused or
            // resumed twice.
            if (clip != nullptr && clip != current)
                visit(*clip);
        }
    }
}
} // namespace

namespace {
cVideoFeedObserver gFeedObserver;
} // namespace

void SetVideoFeedObserver(const cVideoFeedObserver& observer) {
    gFeedObserver = observer;
}

// A paused clip keeps its users: resuming starts its capture again over whatever is selected then.
void StopVideoFeeds() {
    ForEachOpenClip([](cMultiProject& clip) { clip.PauseVideoInput(); });
    if (gFeedObserver.stopped != nullptr)
        gFeedObserver.stopped();
}

void StartVideoFeeds() {
    if (gFeedObserver.started != nullptr)
        gFeedObserver.started();
    ForEachOpenClip([](cMultiProject& clip) { clip.ResumeVideoInput(); });
}

void RestartVideoFeeds() {
    nBase::nUserInteraction::cWaitCursor wait;
    StopVideoFeeds();
    StartVideoFeeds();
}

void ShowVideoDeviceSettings() {
    if (cVideoInDriver* driver = GetCurrentVideoDevice(); driver != nullptr && driver->Configure != nullptr)
        driver->Configure(driver);
}

// Drops the pointers without touching the records. The device returns to 0, not -1, so the next
// driver to register becomes the current one; the feed observer stays set.
void ClearVideoDevices() {
    cVideoDeviceList& list = List();
    std::lock_guard guard(list.lock);
    list.drivers.clear();
    list.device = 0;
    list.input = 0;
    list.mode = 0;
    list.overlay = 0;
}
