#pragma once
#include <cstdint>
#include <functional>

#include "foundation/guid.h"
#include "foundation/pointer_array.h"
#include "foundation/wide_string.h"

class cConfigFile;
class cFilePath;
class cFilterRenderContext;
class cFilterStack;
class cKeyList;
class cProfile;
class cRGBABlock;

namespace nFilterStack {

class cParameter;
class cMetaContext;
class cMetaHudContext;

// Told the frame to show when the document time changes; installed by the filter's row in the effect-stack panel.
using tTimeListener = std::function<void(double time)>;
// An extra entry of the filter's presets menu; empty for nearly every filter.
using tBrowseAction = std::function<void()>;

// The base of every effect filter. A filter owns its keyframable parameters and one key list that holds the keys of
// all of them, a time wrapper that can re-time the animation between its first and last key, and the settings a
// stack or a preset file stores for it. Filter classes add their parameters in their constructors and provide the
// pixel work by overriding Render (source to destination) or RenderInPlace (one image), or both.
class cFilter {
public:
    // Counter kinds of the key-track numbering (one next-id counter each).
    static constexpr int32_t kKeyIdCounters = 20;
    // Capture modes: which images the filter keeps a copy of while a stack renders it.
    static constexpr int32_t kCaptureNone = 0;
    static constexpr int32_t kCaptureInput = 1;
    static constexpr int32_t kCaptureOutput = 2;
    static constexpr int32_t kCaptureBoth = 3;

    // The stack may be null (a filter held alone by a preset or a bin). The key list is named after the display
    // name, its id text is the internal name and its owner is the stack.
    cFilter(cFilterStack* stack, const cWString& name, const cWString& localeName, bool autoKeyIDGeneration);
    // A copy for previews and presets: names, flags and the time-wrapper curve copied, the key list cloned (with
    // the other's owner and hooks unless detached), no parameters (the derived copy adds its own), a fresh
    // instance identifier. Detached: no stack.
    cFilter(const cFilter& other, bool detached);
    cFilter& operator=(const cFilter&) = delete;
    virtual ~cFilter() = 0;

    // A new default filter of the same class on the same stack; the base has none.
    virtual cFilter* NewInstance();
    virtual bool Save(cConfigFile& file, const cFilePath& folder, const cWString& section);
    // False (and nothing changed) when the section holds a filter of another class.
    virtual bool Load(cConfigFile& file, const cFilePath& folder, const cWString& section);
    // Sets a parameter whose default depends on the clip (picture centre, half size); the base does nothing.
    virtual void ResetParameter(cParameter* parameter, int32_t a, int32_t b);
    // Deletes every key of every track and asks the open effect-stack panel to refresh; filter classes then set
    // each parameter to its default.
    virtual void Reset();
    // Called after an editor set a parameter's value, and after an array group added or removed an element.
    virtual void ParameterListChanged(cParameter* parameter);
    // True when the filter renders into one image (RenderInPlace), false when from a source into a destination.
    virtual bool IsInPlace() = 0;
    virtual void SnapshotValues(int32_t firstFrame, int32_t lastFrame);
    // Evaluates every parameter at the wrapped time (and hands them the unwrapped time too).
    virtual void SetTime(double time);
    virtual void RestoreValues(int32_t firstFrame, int32_t lastFrame);
    // Base: copies the source into the destination, then RenderInPlace on the destination.
    virtual void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context);
    // Base: renders from a copy of the image into the image with Render. A filter that overrides neither gets the
    // missing render reported once and its frame passed through unchanged.
    virtual void RenderInPlace(cRGBABlock* image, cFilterRenderContext& context);
    virtual void OnSourceImage(cRGBABlock* captured);
    virtual void OnResultImage(cRGBABlock* captured);
    virtual void OnParameterEdited();
    // The document moved to the time: the listener hears of it, the key list goes to the wrapped time and every
    // parameter refreshes.
    virtual void OnTimeChanged(double time);
    virtual cMetaHudContext* CreateHudContext();
    virtual void AttachHud(cMetaHudContext* context);
    virtual void DetachHud();
    virtual void DrawHud(cMetaHudContext* context);
    // The class's identifier in the filter registry (saved as "ClassAUID").
    virtual const cGUID& ClassAUID() = 0;
    virtual const cGUID& InstanceAUID();
    // The identifier of the class's preset bin in the bin registry.
    virtual const cGUID& BinAUID() = 0;
    virtual tBrowseAction BrowseAction();

    // Takes ownership; numbers the parameter's key tracks from the filter's counters when AutoKeyIDGeneration is
    // set, then appends it.
    void AddParameter(cParameter* parameter);
    // The same numbering without appending (group parameters call it for their children).
    void AssignKeyIds(cParameter* parameter);

    cKeyList* KeyList() const { return mKeys; }
    cFilterStack* Stack() const { return mStack; }
    const cWString* Name() const { return &mName; }
    const cWString* LocaleName() const { return &mLocaleName; }
    const cWString* UserName() const { return &mUserName; }
    void SetUserName(const cWString& name) { mUserName = name; }
    bool IsActive() const { return mActive != 0; }
    void SetActive(bool active) { mActive = active ? 1 : 0; }
    bool IsDisclosed() const { return mDisclosed != 0; }
    void SetDisclosed(bool disclosed) { mDisclosed = disclosed ? 1 : 0; }
    bool IsSelected() const { return mSelected != 0; }
    void SetSelected(bool selected) { mSelected = selected ? 1 : 0; }
    bool GetAutoKeyIDGeneration() const { return mAutoKeyIDGeneration != 0; }
    bool GetTimeWrapper() const { return mTimeWrapper != 0; }
    void SetTimeWrapper(bool on);
    cProfile* TimeWrapperProfile() const { return mTimeWrapperProfile; }
    int32_t ParameterCount() const { return mParameters.Count(); }
    cParameter* Parameter(int32_t index) const;
    // Deletes both captured images, then stores the mode.
    void SetCaptureMode(int32_t mode);
    int32_t GetCaptureMode() const { return mCaptureMode; }
    cRGBABlock* CapturedSource() const { return mCapturedSource; }
    cRGBABlock* CapturedResult() const { return mCapturedResult; }
    cMetaHudContext* Hud() const { return mHud; }
    void SetTimeListener(tTimeListener listener);
    void ClearTimeListener();
    // The next id the counter kind would hand out (kinds outside 0 to 19: 0).
    int32_t NextKeyId(int32_t counterKind) const;

    // Refreshes every parameter (id 0) or those that own a track with the id.
    void RefreshTrack(int32_t trackId);
    // Leaves the stack: no stack, and the key list loses its owner and hooks.
    void DetachFromStack();

    // The time re-timed by the wrapping curve between the first and the last key; unchanged with the wrapper off,
    // without keys or with every key at one time.
    double WrapTime(double time);
    // Where the time lies between the first and the last key (0 to 1 inside), 0 when the wrapper is off.
    double WrappedPosition(double time);
    // The whole frame between the first and the last key whose wrapped time is nearest the time; the earlier frame
    // wins a tie. The time itself with the wrapper off.
    double NearestWrappedFrame(double time);
    // The document moved to the time: the listener hears of the frame to show, the key list goes to the time and
    // every parameter refreshes.
    void SetCurrentTime(double time);

    // Keep a copy of the image passing into (out of) the filter, as the capture mode asks.
    void CaptureSource(const cRGBABlock* image);
    void CaptureResult(const cRGBABlock* image);

protected:
    // Parameter text of a missing render, reported once per filter.
    void ReportMissingRender();

private:
    void CaptureInto(cRGBABlock*& copy, const cRGBABlock* image, bool result);
    void RefreshParameters();
    // First and last key time over every track; false without a key list or when they are equal.
    bool KeyedSpan(double& first, double& last) const;

    cFilterStack* mStack;
    cWString mName;
    cWString mLocaleName;
    cWString mUserName;
    cPointerArray mParameters;
    uint8_t mActive = 1;
    uint8_t mDisclosed = 1;
    uint8_t mSelected = 0;
    cKeyList* mKeys = nullptr;
    uint8_t mAutoKeyIDGeneration;
    int32_t mKeyIdCounters[kKeyIdCounters];
    cMetaHudContext* mHud = nullptr;
    cGUID mInstanceAUID;
    int32_t mCaptureMode = kCaptureNone;
    cRGBABlock* mCapturedSource = nullptr;
    cRGBABlock* mCapturedResult = nullptr;
    uint8_t mTimeWrapper = 0;
    cProfile* mTimeWrapperProfile = nullptr;
    tTimeListener mTimeListener;
    // Which base render is running: each of the two base versions hands the work to the other, so meeting the
    // other one's mark means the filter class overrides neither.
    uint8_t mInBaseRender = 0;
    uint8_t mInBaseRenderInPlace = 0;
    uint8_t mMissingRenderReported = 0;
};

} // namespace nFilterStack
