#include "timeline/timeline_notes.h"

#include "config/config_access.h"
#include "document/multi_project.h"
#include "foundation/wide_string.h"
#include "gui/interface_scale.h"

namespace {

constexpr const char16_t* kSection = u"TimelineNotes";

double ReadReal(const char16_t* key, double current) {
    return GetConfigString(kSection, key, cWString::Format(u"%f", current)).ToDouble();
}

int32_t ReadInteger(const char16_t* key, int32_t current) {
    return GetConfigString(kSection, key, cWString::Format(u"%d", current)).ToInt();
}

bool ReadSwitch(const char16_t* key, bool current) {
    return GetConfigString(kSection, key, current ? u"1" : u"0").ToInt() != 0;
}

const char16_t* SwitchText(bool on) {
    return on ? u"1" : u"0";
}

} // namespace

cTimelineNotes::cTimelineNotes() = default;
cTimelineNotes::~cTimelineNotes() = default;

void cTimelineNotes::Run() {}

void cTimelineNotes::ProcessRange(int32_t first, int32_t last) {
    (void)first;
    (void)last;
}

void cTimelineNotes::SetClip(cMultiProject* clip) {
    if (clip == mClip) {
        return;
    }
    SaveClipSettings();
    mClip = clip;
    LoadClipSettings();
}

void cTimelineNotes::SetView(cMultiProject* clip, double scroll, double frameWidth) {
    mScroll = scroll;
    mScale = 40.0 / frameWidth;
    SetClip(clip);
    mFullRedraw = 1;
}

void cTimelineNotes::SetScroll(double scroll) {
    if (scroll != mScroll) {
        mScroll = scroll;
        mFullRedraw = 1;
    }
}

double cTimelineNotes::SetFrameWidth(double frameWidth) {
    const double scale = 40.0 / frameWidth;
    if (scale != mScale) {
        mScale = scale;
        mFullRedraw = 1;
    }
    return scale;
}

void cTimelineNotes::SetDisplayProject(bool on) {
    if (on == mDisplayProject) {
        return;
    }
    if (mClip != nullptr) {
        mClip->SetRedrawPending();
    }
    mDisplayProject = on;
    SaveClipSettings();
}

double cTimelineNotes::GetDisplayScale() const {
    return mPlayerDisplaySize * GetUiScale();
}

double cTimelineNotes::GetRadius() const {
    if (mTool == kToolColorEraser || mTool == kToolPenEraser) {
        return mEraserRadius;
    }
    return mTool == kToolTint ? mTintRadius : mPencilRadius;
}

void cTimelineNotes::SetRadius(double radius) {
    if (mTool == kToolColorEraser || mTool == kToolPenEraser) {
        mEraserRadius = radius;
    } else if (mTool == kToolTint) {
        mTintRadius = radius;
    } else {
        mPencilRadius = radius;
    }
}

void cTimelineNotes::SelectTool(int32_t tool) {
    mTool = tool;
}

void cTimelineNotes::LoadSettings() {
    mPencilRadius = ReadReal(u"PencilRadius", mPencilRadius);
    mEraserRadius = ReadReal(u"EraserRadius", mEraserRadius);
    mTintRadius = ReadReal(u"TintRadius", mTintRadius);
    mPlayerDisplayMode = ReadInteger(u"PlayerDisplayMode", mPlayerDisplayMode);
    mPlayerDisplayOffset = ReadInteger(u"PlayerDisplayOffset", mPlayerDisplayOffset);
    mDisplayProject = ReadSwitch(u"DisplayProject", mDisplayProject);
    mDisplayPreview = ReadSwitch(u"DisplayPreview", mDisplayPreview);
    mLock = ReadSwitch(u"Lock", mLock);
    mPlayerDisplaySize = ReadReal(u"PlayerDisplaySize", mPlayerDisplaySize);
    mGrid = uint32_t(ReadInteger(u"Grid", int32_t(mGrid)));
    SelectTool(mTool);
}

void cTimelineNotes::SaveSettings() const {
    SetConfigString(kSection, u"PencilRadius", cWString::Format(u"%f", mPencilRadius));
    SetConfigString(kSection, u"EraserRadius", cWString::Format(u"%f", mEraserRadius));
    SetConfigString(kSection, u"TintRadius", cWString::Format(u"%f", mTintRadius));
    SetConfigString(kSection, u"Grid", cWString::Format(u"%d", int32_t(mGrid)));
    SetConfigString(kSection, u"PlayerDisplayMode", cWString::Format(u"%d", mPlayerDisplayMode));
    SetConfigString(kSection, u"PlayerDisplayOffset", cWString::Format(u"%d", mPlayerDisplayOffset));
    SetConfigString(kSection, u"PlayerDisplaySize", cWString::Format(u"%f", mPlayerDisplaySize));
    SetConfigString(kSection, u"DisplayProject", SwitchText(mDisplayProject));
    SetConfigString(kSection, u"DisplayPreview", SwitchText(mDisplayPreview));
    SetConfigString(kSection, u"Lock", SwitchText(mLock));
}

void cTimelineNotes::LoadClipSettings() {
    if (mClip == nullptr) {
        return;
    }
    const cConfigFile& file = mClip->mInformation;
    mPlayerDisplayMode = file.GetInt(kSection, u"PlayerDisplayMode", mPlayerDisplayMode);
    mPlayerDisplayOffset = file.GetInt(kSection, u"PlayerDisplayOffset", mPlayerDisplayOffset);
    mDisplayProject = file.GetBool(kSection, u"DisplayProject", mDisplayProject);
    mDisplayPreview = file.GetBool(kSection, u"DisplayPreview", mDisplayPreview);
    mLock = file.GetBool(kSection, u"Lock", false);
    mPlayerDisplaySize = file.GetDouble(kSection, u"PlayerDisplaySize", mPlayerDisplaySize);
}

void cTimelineNotes::SaveClipSettings() {
    if (mClip == nullptr) {
        return;
    }
    cConfigFile& file = mClip->mInformation;
    file.SetString(kSection, u"PlayerDisplayMode", cWString::Format(u"%d", mPlayerDisplayMode));
    file.SetString(kSection, u"PlayerDisplayOffset", cWString::Format(u"%d", mPlayerDisplayOffset));
    file.SetString(kSection, u"DisplayProject", SwitchText(mDisplayProject));
    file.SetString(kSection, u"DisplayPreview", SwitchText(mDisplayPreview));
    file.SetString(kSection, u"Lock", SwitchText(mLock));
    file.SetString(kSection, u"PlayerDisplaySize", cWString::Format(u"%g", mPlayerDisplaySize));
}

cTimelineNotes& GetTimelineNotes() {
    static cTimelineNotes notes;
    return notes;
}
