#include "effects/params/parameter.h"

#include <cmath>

#include "document/frame_scope.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_stack.h"
#include "foundation/config_file.h"

namespace nFilterStack {

namespace {

double DefaultAnimationTime(double time) {
    // Without the animation panels the time maps straight onto the clip's frames.
    const double frame = std::floor(time);
    if (std::isfinite(frame) && frame >= 0.0 && frame < 2147483647.0) {
        GoToFrame(nullptr, static_cast<int32_t>(frame), kSelectPlain, false);
    }
    return time;
}

tAnimationTimeHook gAnimationTimeHook = &DefaultAnimationTime;

} // namespace

void InstallAnimationTimeHook(tAnimationTimeHook hook) {
    gAnimationTimeHook = hook != nullptr ? hook : &DefaultAnimationTime;
}

double GoToAnimationTime(double time) {
    return gAnimationTimeHook(time);
}

int32_t SharedTrackId(int32_t kindConstant, int32_t n) {
    // Unsigned arithmetic wraps as the 32-bit id scheme expects, without overflow.
    const uint32_t magnitude = 65536u + 256u * static_cast<uint32_t>(n) + static_cast<uint32_t>(kindConstant);
    return static_cast<int32_t>(0u - magnitude);
}

cParameter::cParameter(cFilter* filter, const cWString& name, int32_t typeCode, bool notAnimated, int32_t unused,
                       int32_t editorStyle, const cWString& label, const cWString& unitText)
    : mFilter(filter), mName(name), mTypeCode(typeCode), mNotAnimated(notAnimated ? 1 : 0),
      mEditorStyle(editorStyle), mLabel(label), mUnitText(unitText) {
    (void)unused;
}

cParameter::~cParameter() {
    mValueHook = nullptr;
    mChangeCallback = nullptr;
    if (IsAnimated()) {
        if (cKeyList* keys = Keys()) {
            (void)keys; // tracks are removed here once the key list is in
        }
    }
}

int32_t cParameter::KeyState() {
    return mKeyState;
}

int32_t cParameter::ToggleKey(tPassThrough a, tPassThrough b, tPassThrough c) {
    (void)a;
    (void)b;
    (void)c;
    return mKeyState;
}

int32_t cParameter::CommitKey(tPassThrough a, tPassThrough b) {
    if (NotAnimated()) {
        return mKeyState;
    }
    if (mKeyState == kKeyStateAnimated || mKeyState == kKeyStateAtKey) {
        StoreKey(a, b);
        mKeyState = kKeyStateAtKey;
    }
    return mKeyState;
}

bool cParameter::HasKeyAt(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    return false;
}

bool cParameter::HasKeyBefore(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    return false;
}

bool cParameter::HasKeyAfter(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    return false;
}

double cParameter::PreviousKeyTime(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    return kNoPreviousKeyTime;
}

double cParameter::NextKeyTime(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    return kNoNextKeyTime;
}

void cParameter::GoToPreviousKey(tPassThrough a, tPassThrough b, tPassThrough c) {
    (void)b;
    (void)c;
    if (NotAnimated() && !IsContainer(a, b, c)) {
        return;
    }
    const double t = PreviousKeyTime(a, b);
    if (t != kNoPreviousKeyTime) {
        SetTime(t, true, a);
    }
}

void cParameter::GoToNextKey(tPassThrough a, tPassThrough b, tPassThrough c) {
    if (NotAnimated() && !IsContainer(a, b, c)) {
        return;
    }
    const double t = NextKeyTime(a, b);
    if (t != kNoNextKeyTime) {
        SetTime(t, true, a);
    }
}

void cParameter::SetTime(double time, bool select, tPassThrough a) {
    (void)select;
    (void)a;
    GoToAnimationTime(time);
}

bool cParameter::IsContainer(tPassThrough a, tPassThrough b, tPassThrough c) {
    (void)a;
    (void)b;
    (void)c;
    return false;
}

bool cParameter::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    (void)file;
    (void)section;
    (void)prefix;
    Refresh();
    return true;
}

bool cParameter::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    cWString key = prefix;
    key += u"_MyName";
    file.SetString(section, key, mName);
    return true;
}

void cParameter::Refresh() {
    RefreshKeyState();
}

void cParameter::StoreKey(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
}

void cParameter::DeleteKeysAt(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    if (NotAnimated()) {
        return;
    }
    NotifyChanged(1);
}

int32_t cParameter::KeyCount(tPassThrough a) {
    (void)a;
    return 0;
}

cValueArray<double>& cParameter::DescribeKeys(cValueArray<double>& times, int32_t trackId) {
    (void)trackId;
    return times;
}

void cParameter::NotifyChanged(int32_t argument) {
    if (mChangeCallback) {
        mChangeCallback(argument);
    }
}

void cParameter::SetChangeCallback(tChangeCallback callback) {
    mChangeCallback = std::move(callback);
}

void cParameter::ClearChangeCallback() {
    mChangeCallback = nullptr;
}

void cParameter::SetValueHook(tValueHook hook) {
    mValueHook = std::move(hook);
}

void cParameter::ClearValueHook() {
    mValueHook = nullptr;
}

void cParameter::SetName(const cWString& name) {
    mName = name;
    NotifyChanged(0);
}

void cParameter::BeginStackChange() {
    if (IsAnimated() && mFilter != nullptr && mFilter->Stack() != nullptr) {
        mFilter->Stack()->BeginChange();
    }
}

void cParameter::EndStackChange() {
    if (IsAnimated() && mFilter != nullptr && mFilter->Stack() != nullptr) {
        mFilter->Stack()->EndChange();
    }
}

void cParameter::AddKeyTrackId(int32_t id, int32_t counterKind) {
    mKeyTrackIds.Append(id);
    mCounterKinds.Append(counterKind);
}

void cParameter::TakeKeyTrackIds(const cValueArray<int32_t>& ids) {
    if (&ids != &mKeyTrackIds) {
        mKeyTrackIds = ids;
    }
}

cKeyList* cParameter::Keys() const {
    return mFilter != nullptr ? mFilter->KeyList() : nullptr;
}

void cParameter::RefreshKeyState() {
    if (KeyCount(0) != 0) {
        mKeyState = HasKeyAt(0, 0) ? kKeyStateAtKey : kKeyStateAnimated;
    } else {
        mKeyState = kKeyStateNone;
    }
}

void cParameter::CallValueHook() {
    if (mValueHook) {
        mValueHook();
    }
}

void cParameter::TellFilterListChanged() {
    if (mFilter != nullptr) {
        mFilter->ParameterListChanged(this);
    }
}

std::string cParameter::NarrowName() const {
    cNarrowText narrow(mName);
    return std::string(narrow.View());
}

cAutoKeyOff::cAutoKeyOff() : mSaved(0) {}

cAutoKeyOff::~cAutoKeyOff() {}

template class cSimpleParameter<int>;
template class cSimpleParameter<double>;
template class cSimpleParameter<bool>;

} // namespace nFilterStack
