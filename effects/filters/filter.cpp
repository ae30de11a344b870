/*
 * Supplies the shared behaviour of filters: parameters, keys, storage, time mapping, default
 * rendering and image capture. A subclass constructor hands its parameters to AddParameter, which
 * sets their key track ids and passes ownership to this base. Time arrives through SetTime,
 * OnTimeChanged or SetCurrentTime and may be bent by the time wrapper's curve on its way to
 * parameters, keys or listener. Render and RenderInPlace are each defined through the other, so a
 * subclass has to override at least one. The key list can be null and is tested before use.
 */
#include "effects/filters/filter.h"

#include <cmath>
#include <cstdint>
#include <new>

#include "config/localisation.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/stack_neighbours.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter.h"
#include "effects/params/parameter_group.h"
#include "effects/values/profile.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

// Names a parameter's stored entries by its position, such as Param_3_ for index 3; inserting or
// reordering parameters shifts the entries that Load reads.
cWString ParameterPrefix(int32_t index) {
    return cWString::Format(u"Param_%d_", index);
}

const cWString kClassAUIDKey(u"ClassAUID");

} // namespace

cFilter::cFilter(cFilterStack* stack, const cWString& name, const cWString& localeName, bool autoKeyIDGeneration)
    : mStack(stack), mName(name), mLocaleName(localeName), mUserName(localeName),
      mAutoKeyIDGeneration(autoKeyIDGeneration ? 1 : 0) {
    // Ids start at 1, since RefreshTrack takes 0 as a request for every parameter.
    for (int32_t& counter : mKeyIdCounters) {
        counter = 1;
    }
    mInstanceAUID.Create();
    // The straight rising curve (the identity wrap), named after the filter so its editor's title says whose time
    // it wraps.
    mTimeWrapperProfile = new cProfile(mLocaleName + u" " + GetLocalizedText(25912));
    const cNarrowText keyListName(mLocaleName);
    const cNarrowText idText(mName);
    mKeys = CreateKeyList(keyListName.Data(), idText.Data());
    if (mKeys != nullptr) {
        mKeys->owner = stack;
    }
}

// Copies the names, flags, time curve and keys, but gives the copy an instance id of its own.
// Parameters are not copied here, so the id counters start again at 1 for those added later.
// Captured images, HUD pointer and time listener are not carried over either.
cFilter::cFilter(const cFilter& other, bool detached)
    : mStack(detached ? nullptr : other.mStack), mName(other.mName), mLocaleName(other.mLocaleName),
      mUserName(other.mUserName), mActive(other.mActive), mDisclosed(other.mDisclosed),
      mAutoKeyIDGeneration(other.mAutoKeyIDGeneration), mTimeWrapper(other.mTimeWrapper) {
    for (int32_t& counter : mKeyIdCounters) {
        counter = 1;
    }
    mInstanceAUID.Create();
    mTimeWrapperProfile = other.mTimeWrapperProfile->Clone();
    if (other.mKeys != nullptr) {
        mKeys = other.mKeys->Clone();
        if (mKeys != nullptr && !detached) {
            mKeys->owner = other.mKeys->owner;
            mKeys->changeHook = other.mKeys->changeHook;
            mKeys->timeHook = other.mKeys->timeHook;
        }
    }
}

// The base deletes the parameters, so a subclass must not delete the ones it added. With a stack,
// the whole teardown lies between its BeginChange and EndChange; a filter detached beforehand
// skips both.
cFilter::~cFilter() {
    cFilterStack* stack = mStack;
    if (stack != nullptr) {
        stack->BeginChange();
    }
    for (int32_t i = 0; i < mParameters.Count(); ++i) {
        delete static_cast<cParameter*>(mParameters[i]);
    }
    mParameters.RemoveAt(0, mParameters.Count());
    if (mKeys != nullptr) {
        cKeyList::Destroy(mKeys);
        mKeys = nullptr;
    }
    delete mCapturedSource;
    delete mCapturedResult;
    delete mTimeWrapperProfile;
    mCapturedSource = nullptr;
    mCapturedResult = nullptr;
    mTimeWrapperProfile = nullptr;
    if (stack != nullptr) {
        stack->EndChange();
    }
}

cFilter* cFilter::NewInstance() {
    return nullptr;
}

bool cFilter::Save(cConfigFile& file, const cFilePath& folder, const cWString& section) {
    (void)folder;
    file.SetString(section, kClassAUIDKey, ClassAUID().ToString());
    file.SetString(section, cWString(u"LocaleName"), mLocaleName);
    file.SetString(section, cWString(u"Name"), mName);
    file.SetString(section, cWString(u"UserName"), mUserName);
    file.SetString(section, cWString(u"TimeWrapper"), cWString(mTimeWrapper ? u"1" : u"0"));
    mTimeWrapperProfile->Save(file, section, cWString(u"TimeWrapperProfile"));
    for (int32_t i = 0; i < mParameters.Count(); ++i) {
        static_cast<cParameter*>(mParameters[i])->Save(file, section, ParameterPrefix(i));
    }
    file.SetString(section, cWString(u"Active"), cWString(mActive ? u"1" : u"0"));
    file.SetString(section, cWString(u"Disclosed"), cWString(mDisclosed ? u"1" : u"0"));
    file.SetString(section, cWString(u"AutoKeyIDGeneration"), cWString(mAutoKeyIDGeneration ? u"1" : u"0"));
    return true;
}

bool cFilter::Load(cConfigFile& file, const cFilePath& folder, const cWString& section) {
    (void)folder;
    nFilterStackNeighbours::cStackHooks& hooks = nFilterStackNeighbours::Hooks();
    const int32_t cursor = hooks.PushWaitCursor();
    cGUID stored;
    stored.FromString(file.GetString(section, kClassAUIDKey, u""));
    // The class is checked before anything else is read, so a mismatch returns false with the
    // filter unchanged. Both exits pop the wait cursor pushed above.
    if (stored != ClassAUID()) {
        hooks.PopWaitCursor(cursor);
        return false;
    }
    // These reads use the current value as the fallback for a missing entry. The user name
    // differs: it falls back to the name just loaded, so the name has to be read first.
    mLocaleName = file.GetString(section, cWString(u"LocaleName"), mLocaleName);
    mName = file.GetString(section, cWString(u"Name"), mName);
    mUserName = file.GetString(section, cWString(u"UserName"), mName);
    mTimeWrapper = file.GetBool(section, cWString(u"TimeWrapper"), mTimeWrapper != 0) ? 1 : 0;
    mTimeWrapperProfile->Load(file, section, cWString(u"TimeWrapperProfile"));
    for (int32_t i = 0; i < mParameters.Count(); ++i) {
        static_cast<cParameter*>(mParameters[i])->Load(file, section, ParameterPrefix(i));
    }
    mActive = file.GetBool(section, cWString(u"Active"), mActive != 0) ? 1 : 0;
    mDisclosed = file.GetBool(section, cWString(u"Disclosed"), mDisclosed != 0) ? 1 : 0;
    mAutoKeyIDGeneration = file.GetBool(section, cWString(u"AutoKeyIDGeneration"), mAutoKeyIDGeneration != 0) ? 1 : 0;
    if (mStack != nullptr) {
        mStack->RefreshTimes();
    }
    hooks.PopWaitCursor(cursor);
    return true;
}

void cFilter::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)parameter;
    (void)a;
    (void)b;
}

// Removes the keys but leaves the parameter values alone; a subclass calls this and then sets its
// own defaults.
void cFilter::Reset() {
    if (mKeys != nullptr) {
        mKeys->DeleteAllKeys(0);
    }
    nFilterStackNeighbours::cStackHooks& hooks = nFilterStackNeighbours::Hooks();
    if (hooks.IsPanelOpen()) {
        hooks.RefreshPanel();
    }
}

void cFilter::ParameterListChanged(cParameter* parameter) {
    (void)parameter;
}

void cFilter::SnapshotValues(int32_t firstFrame, int32_t lastFrame) {
    for (int32_t i = 0; i < mParameters.Count(); ++i) {
        static_cast<cParameter*>(mParameters[i])->SnapshotValue(firstFrame, lastFrame);
    }
}

void cFilter::SetTime(double time) {
    const double wrapped = WrapTime(time);
    for (int32_t i = 0; i < mParameters.Count(); ++i) {
        static_cast<cParameter*>(mParameters[i])->EvaluateAt(wrapped, time);
    }
}

void cFilter::RestoreValues(int32_t firstFrame, int32_t lastFrame) {
    for (int32_t i = 0; i < mParameters.Count(); ++i) {
        static_cast<cParameter*>(mParameters[i])->RestoreValue(firstFrame, lastFrame);
    }
}

// Serves a subclass that overrides RenderInPlace only: the source is copied to the destination and
// rendered there.
void cFilter::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (mInBaseRenderInPlace) {
        // Called back by the base RenderInPlace: the class overrides neither operation. The image it was asked to
        // render stays as it was.
        ReportMissingRender();
        return;
    }
    cRGBABlock::CopyIfSameSize(source, destination);
    // Marks the call so that the base RenderInPlace, if reached, stops instead of calling back
    // here without end.
    mInBaseRender = 1;
    RenderInPlace(destination, context);
    mInBaseRender = 0;
}

void cFilter::RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) {
    if (mInBaseRender) {
        // Called back by the base Render, which has already passed the source through.
        ReportMissingRender();
        return;
    }
    // The image becomes the destination, so Render needs a separate copy as its source. If the
    // copy fails, the image is left as it was.
    cRGBABlock* copy = cRGBABlock::Clone(image);
    if (copy == nullptr || !copy->HasPixels()) {
        delete copy;
        return;
    }
    mInBaseRenderInPlace = 1;
    Render(copy, image, context);
    mInBaseRenderInPlace = 0;
    delete copy;
}

void cFilter::ReportMissingRender() {
    if (!mMissingRenderReported) {
        mMissingRenderReported = 1;
        nFilterStackNeighbours::Hooks().ReportMissingRender(*this);
    }
}

void cFilter::OnSourceImage(cRGBABlock* captured) {
    (void)captured;
}

void cFilter::OnResultImage(cRGBABlock* captured) {
    (void)captured;
}

void cFilter::OnParameterEdited() {}

// Takes an unwrapped time: the listener gets it unchanged, while the keys get the wrapped one.
// SetCurrentTime works the other way round.
void cFilter::OnTimeChanged(double time) {
    if (mTimeListener) {
        mTimeListener(time);
    }
    if (mKeys != nullptr) {
        mKeys->SetTime(WrapTime(time), true);
    }
    RefreshParameters();
}

cMetaHudContext* cFilter::CreateHudContext() {
    return nullptr;
}

void cFilter::AttachHud(cMetaHudContext* context) {
    mHud = context;
}

void cFilter::DetachHud() {
    mHud = nullptr;
}

void cFilter::DrawHud(cMetaHudContext* context) {
    (void)context;
}

const cGUID& cFilter::InstanceAUID() {
    return mInstanceAUID;
}

tBrowseAction cFilter::BrowseAction() {
    return tBrowseAction();
}

void cFilter::AddParameter(cParameter* parameter) {
    AssignKeyIds(parameter);
    mParameters.Append(parameter);
}

void cFilter::AssignKeyIds(cParameter* parameter) {
    if (parameter->NotAnimated()) {
        return;
    }
    cValueArray<int32_t> ids = parameter->KeyTrackIds();
    // With generation on, tracks of one kind are numbered in the order of adding: in a new filter,
    // two parameters with one track each of kind 0 get 1 and then 2. Tracks beyond the shorter
    // list keep the parameter's own ids, as do all tracks with generation off.
    if (mAutoKeyIDGeneration) {
        const cValueArray<int32_t> kinds = parameter->CounterKinds();
        for (int32_t i = 0; i < ids.Count() && i < kinds.Count(); ++i) {
            const int32_t kind = kinds[i];
            // A counter kind outside the table leaves the kind's own id.
            if (kind >= 0 && kind < kKeyIdCounters) {
                ids[i] = mKeyIdCounters[kind]++;
            }
        }
    }
    parameter->SetKeyTrackIds(ids);
}

void cFilter::SetTimeWrapper(bool on) {
    const uint8_t value = on ? 1 : 0;
    if (mTimeWrapper != value) {
        mTimeWrapper = value;
    }
}

cParameter* cFilter::Parameter(int32_t index) const {
    if (index < 0 || index >= mParameters.Count()) {
        return nullptr;
    }
    return static_cast<cParameter*>(mParameters[index]);
}

// Drops both captured images on every call, even when the mode stays the same, so pointers handed
// to OnSourceImage or OnResultImage must not be kept past it.
void cFilter::SetCaptureMode(int32_t mode) {
    delete mCapturedSource;
    delete mCapturedResult;
    mCapturedSource = nullptr;
    mCapturedResult = nullptr;
    mCaptureMode = mode;
}

void cFilter::SetTimeListener(tTimeListener listener) {
    mTimeListener = std::move(listener);
}

void cFilter::ClearTimeListener() {
    mTimeListener = nullptr;
}

// Tells which id the next track of this kind would get without using it up; a kind outside the
// table gives 0.
int32_t cFilter::NextKeyId(int32_t counterKind) const {
    return counterKind >= 0 && counterKind < kKeyIdCounters ? mKeyIdCounters[counterKind] : 0;
}

namespace {

bool OwnsTrack(cParameter* parameter, int32_t trackId) {
    const cValueArray<int32_t> ids = parameter->KeyTrackIds();
    for (int32_t k = 0; k < ids.Count(); ++k) {
        if (ids[k] == trackId) {
            return true;
        }
    }
    return false;
}

// Groups own no track of their own: the owner of a track may sit inside a group, at any depth.
void RefreshTrackOwners(cParameter* parameter, int32_t trackId) {
    // The search ends at the owner within this branch; RefreshTrack still goes on to the other
    // parameters.
    if (OwnsTrack(parameter, trackId)) {
        parameter->Refresh();
        return;
    }
    const int32_t count = GroupMemberCount(parameter);
    for (int32_t i = 0; i < count; ++i) {
        RefreshTrackOwners(GroupMember(parameter, i), trackId);
    }
}

} // namespace

void cFilter::RefreshTrack(int32_t trackId) {
    for (int32_t i = 0; i < mParameters.Count(); ++i) {
        auto* parameter = static_cast<cParameter*>(mParameters[i]);
        // A group's own Refresh reaches every member.
        if (trackId == 0) {
            parameter->Refresh();
        } else {
            RefreshTrackOwners(parameter, trackId);
        }
    }
}

// Clears the stack pointer and the key list's links together, so the destructor no longer notifies
// the stack and the keys hold no owner or hook.
void cFilter::DetachFromStack() {
    mStack = nullptr;
    if (mKeys != nullptr) {
        mKeys->owner = nullptr;
        mKeys->changeHook = nullptr;
        mKeys->timeHook = nullptr;
    }
}

// False means there is no span to divide by: no key list, or equal first and last times, as with a
// single key. In the second case the outputs are still written.
bool cFilter::KeyedSpan(double& first, double& last) const {
    if (mKeys == nullptr) {
        return false;
    }
    first = mKeys->FirstKeyTime(0);
    last = mKeys->LastKeyTime(0);
    return first != last;
}

double cFilter::WrapTime(double time) {
    double a = 0.0;
    double b = 0.0;
    if (!mTimeWrapper || !KeyedSpan(a, b)) {
        return time;
    }
    // With keys from 10 to 30, time 15 gives s = 0.25 and a lookup at 0.75; a curve value of 0.25
    // returns 15, one of 0.5 returns 20. KeyedSpan has ruled out a zero divisor.
    double s = (time - a) / (b - a);
    // Outside the keyed span the curve's end values hold.
    if (s < 0.0) {
        s = 0.0;
    } else if (s > 1.0) {
        s = 1.0;
    }
    // The curve's table runs the x axis backwards.
    return a + (b - a) * mTimeWrapperProfile->EvaluateAt(1.0 - s);
}

double cFilter::WrappedPosition(double time) {
    double a = 0.0;
    double b = 0.0;
    if (!mTimeWrapper || !KeyedSpan(a, b)) {
        return 0.0;
    }
    // Not clamped, unlike WrapTime: with keys from 10 to 30, time 40 gives 1.5.
    return (time - a) / (b - a);
}

double cFilter::NearestWrappedFrame(double time) {
    if (!mTimeWrapper || mKeys == nullptr) {
        return time;
    }
    const double first = std::trunc(mKeys->FirstKeyTime(0));
    const double last = std::trunc(mKeys->LastKeyTime(0));
    double best = std::trunc(time);
    double bestDistance = -1.0;
    // Whole frames only; a span too long to walk (or not a number) keeps the truncated time. The walk counts frames
    // in integers: beyond 2^53 adding one to a double frame no longer moves it.
    const double span = last - first;
    if (!(span <= 1e7)) {
        return best;
    }
    const int64_t frames = int64_t(span);
    for (int64_t step = 0; step <= frames; ++step) {
        const double frame = first + double(step);
        // Undoes WrapTime by trial, as the curve need not have a single inverse. The negative
        // start value lets the first candidate in, and the strict comparison keeps the earliest of
        // equally near frames.
        const double distance = std::fabs(WrapTime(frame) - time);
        if (bestDistance < 0.0 || distance < bestDistance) {
            bestDistance = distance;
            best = frame;
        }
    }
    return best;
}

// Takes a time already on the keys' side of the wrapper: the keys get it as it is, and the
// listener gets the whole frame whose wrapped time lies nearest, or the same time when the wrapper
// is off.
void cFilter::SetCurrentTime(double time) {
    if (mTimeListener) {
        mTimeListener(NearestWrappedFrame(time));
    }
    if (mKeys != nullptr) {
        mKeys->SetTime(time, true);
    }
    RefreshParameters();
}

void cFilter::RefreshParameters() {
    for (int32_t i = 0; i < mParameters.Count(); ++i) {
        static_cast<cParameter*>(mParameters[i])->Refresh();
    }
}

// Takes the pointer by reference so that the held block is reused between calls and replaced only
// when the size changes: a 640 by 480 copy is freed when an 800 by 600 image arrives. If no block
// with pixels can be made, the pointer ends null and the hook is not called.
void cFilter::CaptureInto(cRGBABlock*& copy, const cRGBABlock* image, bool result) {
    if (image == nullptr) {
        return;
    }
    if (copy != nullptr && (copy->Width() != image->Width() || copy->Height() != image->Height())) {
        delete copy;
        copy = nullptr;
    }
    if (copy == nullptr) {
        copy = new (std::nothrow) cRGBABlock(image->Width(), image->Height());
        if (copy != nullptr && !copy->HasPixels()) {
            delete copy;
            copy = nullptr;
        }
        if (copy == nullptr) {
            return;
        }
    }
    cRGBABlock::CopyPixelsTo(image, copy);
    if (result) {
        OnResultImage(copy);
    } else {
        OnSourceImage(copy);
    }
}

void cFilter::CaptureSource(const cRGBABlock* image) {
    if (mCaptureMode == kCaptureInput || mCaptureMode == kCaptureBoth) {
        CaptureInto(mCapturedSource, image, false);
    }
}

void cFilter::CaptureResult(const cRGBABlock* image) {
    if (mCaptureMode == kCaptureOutput || mCaptureMode == kCaptureBoth) {
        CaptureInto(mCapturedResult, image, true);
    }
}

} // namespace nFilterStack
