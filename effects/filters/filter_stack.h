#pragma once
#include <atomic>
#include <cstdint>

#include "foundation/pointer_array.h"
#include "foundation/thread.h"
#include "foundation/wide_string.h"

class cConfigFile;
class cFilePath;
class cKeyList;
class cMask16Block;
class cRGBABlock;

namespace nFilterStack {
class cFilter;
}

// Results of cFilterStack::Render: four-character codes, first character in the high byte; 0 is success.
constexpr int32_t kStackResultNoFilter = 0x3066696C; // '0fil' the stack is empty
constexpr int32_t kStackResultNoActive = 0x30616374; // '0act' no active filter before the stop
constexpr int32_t kStackResultNoMemory = 0x206D656D; // ' mem' the temporary image cannot be made
constexpr int32_t kStackResultBadImage = 0x73697A65; // 'size' no source or destination, or their sizes differ

// The per-render input of filters. Built on the caller's stack for one render (or one range of frames); it caches a
// work image and a work mask of the clip size for every filter of the render.
class cFilterRenderContext {
public:
    cFilterRenderContext(int32_t width, int32_t height, double frameRate, double pixelAspect, int32_t fieldMode,
                         int32_t firstFrame, int32_t lastFrame, int32_t frame, double quality, bool preview);
    ~cFilterRenderContext();
    cFilterRenderContext(const cFilterRenderContext&) = delete;
    cFilterRenderContext& operator=(const cFilterRenderContext&) = delete;

    // Width x Height, made on the first call and kept; null when it cannot be had (the next call tries again).
    cRGBABlock* WorkImage();
    // The same for the 16-bit mask, made cleared.
    cMask16Block* WorkMask();

    int32_t Width;
    int32_t Height;
    double FrameRate;
    double PixelAspect;
    // 0 progressive; 1 odd rows first, 2 even rows first (the second field at frame + 0.5).
    int32_t FieldMode;
    int32_t FirstFrame;
    int32_t LastFrame;
    int32_t Frame;
    // 1.0 for a final render; below it a filter may work at reduced quality.
    double Quality;
    uint8_t Preview;
    // Set by the abort thread when the user presses Escape; filters may poll it between their own steps.
    std::atomic<uint8_t> Abort;

private:
    cRGBABlock* mWorkImage = nullptr;
    cMask16Block* mWorkMask = nullptr;
};

namespace nFilterStack {

// Watches for the user's Escape key while a stack renders and sets the context's Abort flag.
class cAbortContext : public nOS::cThread {
public:
    explicit cAbortContext(cFilterRenderContext& context);
    ~cAbortContext() override;

    void Run() override;

private:
    cFilterRenderContext& mContext;
};

} // namespace nFilterStack

// An ordered list of filters that renders one image into another, each active filter working on the previous one's
// result. It stores and restores itself in a configuration file, forwards the document time to its filters, and owns
// a key list of its own for the key bar when no filter is selected.
class cFilterStack {
public:
    explicit cFilterStack(const cWString& name);
    ~cFilterStack();
    cFilterStack(const cFilterStack&) = delete;
    cFilterStack& operator=(const cFilterStack&) = delete;

    // The stack takes ownership.
    void AddFilter(nFilterStack::cFilter* filter);
    void InsertFilter(int32_t index, nFilterStack::cFilter* filter);
    // 1 when found and removed (not deleted), else 0.
    int32_t RemoveFilter(nFilterStack::cFilter* filter);
    // Null for an index outside the list.
    nFilterStack::cFilter* FilterAt(int32_t index) const;
    int32_t FilterCount() const { return mFilters.Count(); }
    // Removes and deletes every filter.
    void DeleteAllFilters();

    void BeginChange() { ++mChangeCounter; }
    void EndChange() { --mChangeCounter; }
    int32_t ChangeCounter() const { return mChangeCounter; }

    void SnapshotActive(int32_t firstFrame, int32_t lastFrame);
    void RestoreActive(int32_t firstFrame, int32_t lastFrame);
    // Every filter with a key list goes to its key list's current time.
    void RefreshTimes();
    void SetTimeAll(double time);
    void TimeChangedAll(double time);
    // The selected filter's nearest wrapped frame while the panel is open, else the time.
    double MapTime(double time);
    // Hands the key list to the key bar while it shows the effect keys; returns the key list.
    cKeyList* BindKeyList(cKeyList* keys);

    // Renders source into destination through the active filters before the stop filter (all with null). Source
    // and destination have the same size. 0 or one of the kStackResult codes.
    int32_t Render(cRGBABlock* source, cRGBABlock* destination, nFilterStack::cFilter* stop,
                   cFilterRenderContext& context);
    int32_t RenderImage(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
        return Render(source, destination, nullptr, context);
    }

    bool Save(cConfigFile& file, const cWString& section, const cFilePath& folder);
    // Replaces the filters by those stored in the section; classes that are not registered are skipped.
    bool Load(cConfigFile& file, const cWString& section, const cFilePath& folder, bool removeSections,
              bool withoutPanel);
    // Replaces the filters by the one stored in the file's "Filter" section.
    bool LoadFilterPreset(cConfigFile& file, const cFilePath& folder);

    const cWString& Name() const { return mName; }
    cKeyList* Keys() const { return mKeys; }
    int32_t GetSingleFilterMode() const { return mSingleFilterMode; }
    void SetSingleFilterMode(int32_t mode) { mSingleFilterMode = mode; }
    int32_t BusyDepth() const { return mBusyDepth; }
    void BeginBusy() { ++mBusyDepth; }
    void EndBusy() { --mBusyDepth; }
    bool IsModified() const { return mModified != 0; }
    void SetModified(bool modified) { mModified = modified ? 1 : 0; }

private:
    cWString mName;
    cPointerArray mFilters;
    cKeyList* mKeys = nullptr;
    int32_t mChangeCounter = 0;
    int32_t mSingleFilterMode = 0;
    int32_t mBusyDepth = 0;
    uint8_t mModified = 1;
};
