/*
 * Renders an ordered list of filters over one image, and saves, loads and drives that list through
 * time. Render alternates between the destination and at most one spare image while a watcher
 * thread polls for a user break and raises the context's Abort flag, which both the loop and the
 * filters can read. Loading rebuilds filters through the registry from the identifiers Save wrote,
 * handing them to the panel's hooks when the panel takes part and to the list otherwise. Time
 * calls raise the busy depth while they run, so code they call back can see it.
 */
#include "effects/filters/filter_stack.h"

#include <new>

#include "config/localisation.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/internal/filter_stack_keys.h"
#include "effects/filters/stack_neighbours.h"
#include "effects/keys/key_list.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/guid.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

using nFilterStack::cFilter;

// ---------------------------------------------------------------------------------------------------------------
// Render context

cFilterRenderContext::cFilterRenderContext(int32_t width, int32_t height, double frameRate, double pixelAspect,
                                           int32_t fieldMode, int32_t firstFrame, int32_t lastFrame, int32_t frame,
                                           double quality, bool preview)
    : Width(width), Height(height), FrameRate(frameRate), PixelAspect(pixelAspect), FieldMode(fieldMode),
      FirstFrame(firstFrame), LastFrame(lastFrame), Frame(frame), Quality(quality), Preview(preview ? 1 : 0), Abort(0) {
}

cFilterRenderContext::~cFilterRenderContext() {
    delete mWorkImage;
    delete mWorkMask;
}

cRGBABlock* cFilterRenderContext::WorkImage() {
    if (mWorkImage == nullptr) {
        mWorkImage = new (std::nothrow) cRGBABlock(Width, Height);
        // An image object can exist without pixels, for example with a width of -4. It is dropped
        // so that callers need one null test and the next call tries again.
        if (mWorkImage != nullptr && !mWorkImage->HasPixels()) {
            delete mWorkImage;
            mWorkImage = nullptr;
        }
    }
    return mWorkImage;
}

cMask16Block* cFilterRenderContext::WorkMask() {
    if (mWorkMask == nullptr) {
        mWorkMask = new (std::nothrow) cMask16Block(Width, Height, 1);
        if (mWorkMask != nullptr && !mWorkMask->HasSamples()) {
            delete mWorkMask;
            mWorkMask = nullptr;
        }
    }
    return mWorkMask;
}

// ---------------------------------------------------------------------------------------------------------------
// Abort thread

namespace nFilterStack {

cAbortContext::cAbortContext(cFilterRenderContext& context) : nOS::cThread(cWString(u"CRV:Stack")), mContext(context) {}

// Run uses a member of this class, so the thread has to end before that member goes; the base
// destructor would be too late.
cAbortContext::~cAbortContext() {
    StopIfRunning();
}

void cAbortContext::Run() {
    if (IsWakeRequested()) {
        return;
    }
    // The keyboard is asked about every 51 sleeps of 5 ms, a quarter of a second.
    int32_t sleeps = 0;
    for (;;) {
        nOS::Sleep(5);
        if (++sleeps >= 51) {
            sleeps = 0;
            if (nFilterStackNeighbours::Hooks().IsUserBreak()) {
                mContext.Abort = 1;
                return;
            }
        }
        // Looked at after every sleep, so the end of a render waits for about one sleep of 5 ms,
        // not for the next keyboard check.
        if (IsWakeRequested()) {
            return;
        }
    }
}

} // namespace nFilterStack

// ---------------------------------------------------------------------------------------------------------------
// The stack

namespace {

cFilter* At(const cPointerArray& filters, int32_t index) {
    return static_cast<cFilter*>(filters[index]);
}

// Callback for EnumerateKeys; userData points to the int32_t counter. Returning 0 lets the
// enumeration go on to the next key.
int32_t CountKeys(const cWString&, const cWString&, const cWString&, void* userData) {
    ++*static_cast<int32_t*>(userData);
    return 0;
}

} // namespace

cFilterStack::cFilterStack(const cWString& name) : mName(name) {
    // If the list cannot be made, mKeys stays null and Keys() hands out that null. The owner
    // pointer leads back here, so the destructor destroys the list together with the stack.
    mKeys = CreateKeyList(GetLocalizedTextA(25775), "fakekeys");
    if (mKeys != nullptr) {
        mKeys->owner = this;
    }
}

cFilterStack::~cFilterStack() {
    DeleteAllFilters();
    if (mKeys != nullptr) {
        cKeyList::Destroy(mKeys);
        mKeys = nullptr;
    }
}

void cFilterStack::AddFilter(cFilter* filter) {
    mFilters.Append(filter);
}

void cFilterStack::InsertFilter(int32_t index, cFilter* filter) {
    // Any index outside 0 to Count, such as -1, means the end of the list.
    if (index < 0 || index > mFilters.Count()) {
        index = mFilters.Count();
    }
    mFilters.InsertAt(index, filter);
}

int32_t cFilterStack::RemoveFilter(cFilter* filter) {
    const int32_t index = mFilters.IndexOf(filter);
    if (index < 0) {
        return 0;
    }
    mFilters.RemoveAt(index);
    return 1;
}

cFilter* cFilterStack::FilterAt(int32_t index) const {
    if (index < 0 || index >= mFilters.Count()) {
        return nullptr;
    }
    return At(mFilters, index);
}

void cFilterStack::DeleteAllFilters() {
    while (mFilters.Count() > 0) {
        // PopLast takes the filter off the list before it is deleted, so the list holds no dead
        // pointer while a destructor runs.
        delete static_cast<cFilter*>(mFilters.PopLast());
    }
}

// Pairs with RestoreActive. Both test IsActive at the time of the call, so the active flags must
// not change in between, or a filter gets only one of the two calls.
void cFilterStack::SnapshotActive(int32_t firstFrame, int32_t lastFrame) {
    for (int32_t i = 0; i < mFilters.Count(); ++i) {
        if (At(mFilters, i)->IsActive()) {
            At(mFilters, i)->SnapshotValues(firstFrame, lastFrame);
        }
    }
}

void cFilterStack::RestoreActive(int32_t firstFrame, int32_t lastFrame) {
    for (int32_t i = 0; i < mFilters.Count(); ++i) {
        if (At(mFilters, i)->IsActive()) {
            At(mFilters, i)->RestoreValues(firstFrame, lastFrame);
        }
    }
}

// Unlike SetTimeAll, this leaves each filter at its own time: with key lists at 8 and 3 the
// filters are told 8 and 3 again.
void cFilterStack::RefreshTimes() {
    BeginBusy();
    for (int32_t i = 0; i < mFilters.Count(); ++i) {
        cFilter* filter = At(mFilters, i);
        if (filter->KeyList() != nullptr) {
            filter->SetCurrentTime(filter->KeyList()->currentTime);
        }
    }
    EndBusy();
}

void cFilterStack::SetTimeAll(double time) {
    BeginBusy();
    for (int32_t i = 0; i < mFilters.Count(); ++i) {
        At(mFilters, i)->SetCurrentTime(time);
    }
    EndBusy();
}

void cFilterStack::TimeChangedAll(double time) {
    BeginBusy();
    for (int32_t i = 0; i < mFilters.Count(); ++i) {
        At(mFilters, i)->OnTimeChanged(time);
    }
    EndBusy();
}

double cFilterStack::MapTime(double time) {
    nFilterStackNeighbours::cStackHooks& hooks = nFilterStackNeighbours::Hooks();
    if (hooks.IsPanelOpen()) {
        if (cFilter* selected = hooks.SelectedFilter()) {
            return selected->NearestWrappedFrame(time);
        }
    }
    return time;
}

cKeyList* cFilterStack::BindKeyList(cKeyList* keys) {
    nFilterStackNeighbours::cStackHooks& hooks = nFilterStackNeighbours::Hooks();
    if (hooks.EffectKeyBarShown()) {
        // The callbacks hold a bare this, so the stack must outlive their use by the key bar.
        hooks.AttachKeyBar(
            keys, [this](double time) { TimeChangedAll(time); }, [this](double time) { SetTimeAll(time); },
            [this](double time) { return MapTime(time); }, [this] { RefreshTimes(); });
    }
    return keys;
}

// Result 0 also covers an aborted render, so a caller who needs to know must read context.Abort.
// Render does not clear that flag: reusing an aborted context would stop the next render after its
// first filter. On any other result the destination is untouched.
int32_t cFilterStack::Render(cRGBABlock* source, cRGBABlock* destination, cFilter* stop,
                             cFilterRenderContext& context) {
    const int32_t count = mFilters.Count();
    if (count == 0) {
        return kStackResultNoFilter;
    }
    // Every copy below moves whole images between the two: they must exist and agree in size.
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height()) {
        return kStackResultBadImage;
    }
    // The filters before the stop (all of them without one).
    int32_t end = stop != nullptr ? mFilters.IndexOf(stop) : -1;
    // A null stop and a stop that is not in this stack both end up here and render everything; a
    // stop at index 0 leaves end at 0 and gives kStackResultNoActive.
    if (end < 0) {
        end = count;
    }

    // The watcher refers to context and has to end before the caller may destroy it. The steps
    // below set result instead of returning, so each path reaches Wake and Stop.
    nFilterStack::cAbortContext abort(context);
    abort.Start();

    int32_t result = 0;
    int32_t activeCount = 0;
    // The first active filter renders from the source into the destination: only a later one that does not render
    // in place needs a spare image to render into.
    bool needsSpare = false;
    for (int32_t i = 0; i < end; ++i) {
        if (At(mFilters, i)->IsActive()) {
            // activeCount is still the number before this filter. For out-of-place B then C it is
            // 0 at B and 1 at C, so C asks for the spare; B alone, or B before an in-place filter,
            // does not.
            needsSpare = needsSpare || (activeCount > 0 && !At(mFilters, i)->IsInPlace());
            ++activeCount;
        }
    }
    cRGBABlock* spare = nullptr;
    if (activeCount == 0) {
        result = kStackResultNoActive;
    } else if (needsSpare) {
        // Made before any filter runs, so running out of memory leaves the destination as it was.
        spare = new (std::nothrow) cRGBABlock(destination->Width(), destination->Height());
        if (spare == nullptr || !spare->HasPixels()) {
            delete spare;
            spare = nullptr;
            result = kStackResultNoMemory;
        }
    }

    if (result == 0) {
        // Inactive filters ahead of the first active one see the image pass through.
        int32_t i = 0;
        for (; i < end && !At(mFilters, i)->IsActive(); ++i) {
            At(mFilters, i)->CaptureSource(source);
            At(mFilters, i)->CaptureResult(source);
        }
        cFilter* first = At(mFilters, i);
        first->SetTime(double(context.Frame));
        if (first->IsInPlace()) {
            cRGBABlock::CopyPixelsTo(source, destination);
            first->CaptureSource(destination);
            first->RenderInPlace(destination, context);
        } else {
            first->CaptureSource(source);
            first->Render(source, destination, context);
        }
        first->CaptureResult(destination);

        // current holds the newest result, other is the image free to be written. other may be
        // null, but then the count above found no later out-of-place filter, and it is not used.
        cRGBABlock* current = destination;
        cRGBABlock* other = spare;
        for (++i; i < end && !context.Abort; ++i) {
            cFilter* filter = At(mFilters, i);
            if (!filter->IsActive()) {
                continue;
            }
            filter->SetTime(double(context.Frame));
            filter->CaptureSource(current);
            if (filter->IsInPlace()) {
                filter->RenderInPlace(current, context);
                filter->CaptureResult(current);
            } else {
                filter->Render(current, other, context);
                filter->CaptureResult(other);
                // The result now lies in other, so the two change roles. With B and C out of
                // place, B writes the destination, C the spare, and the copy after the loop brings
                // the spare back.
                cRGBABlock* swap = current;
                current = other;
                other = swap;
            }
        }
        // Has to come before the delete: after an odd number of swaps current is the spare.
        if (current != destination) {
            cRGBABlock::CopyPixelsTo(current, destination);
        }
        delete spare;
        // An aborted render leaves the unchanged source as its result.
        if (context.Abort) {
            cRGBABlock::CopyPixelsTo(source, destination);
        }
    }

    abort.Wake();
    abort.Stop();
    return result;
}

bool cFilterStack::Save(cConfigFile& file, const cWString& section, const cFilePath& folder) {
    const int32_t count = mFilters.Count();
    file.SetInt(section, cWString(u"Count"), count);
    for (int32_t i = 0; i < count; ++i) {
        cFilter* filter = At(mFilters, i);
        // Each filter gets a section named by its instance identifier, and the numbered key in the
        // stack's section points to it.
        const cWString key = filter->InstanceAUID().ToString();
        file.SetString(section, StackFilterKey(i), key);
        // Clears what an earlier save left under this identifier, so that keys the filter no
        // longer writes do not come back on Load.
        file.RemoveSection(key);
        filter->Save(file, cFilePath::Combine(folder, key), key);
    }
    return true;
}

bool cFilterStack::Load(cConfigFile& file, const cWString& section, const cFilePath& folder, bool removeSections,
                        bool withoutPanel) {
    nFilterStackNeighbours::cStackHooks& hooks = nFilterStackNeighbours::Hooks();
    const bool throughPanel = !withoutPanel && hooks.IsPanelOpen();
    if (throughPanel) {
        hooks.BeginReload(this, file, section, folder);
    }
    DeleteAllFilters();

    // The stored count is only a claim: a section cannot name more filters than it has keys, so a damaged or
    // hostile count never walks billions of missing entries.
    int32_t count = file.GetInt(section, cWString(u"Count"), 0);
    int32_t keys = 0;
    file.EnumerateKeys(section, CountKeys, &keys);
    // The Count key is itself counted: two filters give three keys, so a claim of 2147483647
    // becomes 3 and the third round finds no entry. A negative count passes unchanged and the loop
    // does not run.
    if (count > keys) {
        count = keys;
    }
    for (int32_t i = 0; i < count; ++i) {
        cGUID instance;
        instance = file.GetGUID(section, StackFilterKey(i), cGUID());
        const cWString key = instance.ToString();
        const cGUID classAUID = file.GetGUID(key, cWString(u"ClassAUID"), cGUID());
        // An unregistered class gives null: the entry is skipped and later ones still load, so
        // true is returned even when filters were dropped.
        if (cFilter* filter = CreateFilter(classAUID, instance, this, &file)) {
            // Loaded before it is handed over, so that neither the list nor the panel meets a
            // filter whose stored values are still unread.
            filter->Load(file, cFilePath::Combine(folder, key), key);
            if (throughPanel) {
                hooks.InsertFilter(this, filter, -1);
            } else {
                AddFilter(filter);
            }
        }
        if (removeSections) {
            file.RemoveSection(key);
            file.RemoveSection(key + u"-keys");
        }
    }
    if (removeSections) {
        file.RemoveSection(section);
    }
    // Tied to the argument, not to throughPanel: it also runs when no panel is open.
    if (!withoutPanel) {
        RefreshTimes();
    }
    return true;
}

// The one-filter counterpart of Load: the settings are read straight from "Filter", with folder
// itself as the filter's folder. An unknown class leaves the stack empty and still returns true.
bool cFilterStack::LoadFilterPreset(cConfigFile& file, const cFilePath& folder) {
    nFilterStackNeighbours::cStackHooks& hooks = nFilterStackNeighbours::Hooks();
    const cWString section(u"Filter");
    const bool throughPanel = hooks.IsPanelOpen();
    if (throughPanel) {
        hooks.BeginReload(this, file, section, folder);
    }
    DeleteAllFilters();
    const cGUID classAUID = file.GetGUID(section, cWString(u"ClassAUID"), cGUID());
    if (cFilter* filter = CreateFilter(classAUID, cGUID(), this, &file)) {
        filter->Load(file, folder, section);
        if (throughPanel) {
            hooks.InsertFilter(this, filter, -1);
        } else {
            AddFilter(filter);
        }
    }
    return true;
}
