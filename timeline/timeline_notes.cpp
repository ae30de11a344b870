/*
 * Keeps the notes settings at two levels and draws the notes strip around a frame. Program-wide
 * values pass through the config section, while display values and the lock also live in the bound
 * clip's information, which is written and read as the binding changes. The view setters turn a
 * frame width into a scale and raise the full redraw flag that the panel acts on later. Strip
 * rendering takes its clip as an argument, but reads the band position from the one shared notes
 * object.
 */
#include "timeline/timeline_notes.h"

#include <cmath>

#include "config/config_access.h"
#include "document/camera/camera_render.h"
#include "document/multi_project.h"
#include "document/notes_tile_table.h"
#include "foundation/wide_string.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "image/rgba_block.h"

namespace {

constexpr const char16_t* kNotesSection = u"TimelineNotes";

// The current value goes along as the fallback text, so a missing key leaves the setting as it
// was, to six decimals.
double ReadReal(const char16_t* key, double current) {
    return GetConfigString(kNotesSection, key, cWString::Format(u"%f", current)).ToDouble();
}

int32_t ReadInteger(const char16_t* key, int32_t current) {
    return GetConfigString(kNotesSection, key, cWString::Format(u"%d", current)).ToInt();
}

bool ReadSwitch(const char16_t* key, bool current) {
    return GetConfigString(kNotesSection, key, current ? u"1" : u"0").ToInt() != 0;
}

const char16_t* SwitchText(bool on) {
    return on ? u"1" : u"0";
}

} // namespace

cTimelineNotes::cTimelineNotes() = default;
cTimelineNotes::~cTimelineNotes() = default;

void cTimelineNotes::SetClip(cMultiProject* clip) {
    if (clip == mClip) {
        return;
    }
    // Must run before mClip changes, because it writes to whichever clip is bound. With null on
    // either side that half does nothing, so unbinding keeps the last clip's values in the fields.
    SaveClipSettings();
    mClip = clip;
    LoadClipSettings();
}

void cTimelineNotes::SetView(cMultiProject* clip, double scroll, double frameWidth) {
    mScroll = scroll;
    // A frame 5 view pixels wide gives 40 / 5 = 8 note pixels per view pixel.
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

// The scale is returned even when it is unchanged; only a real change costs a redraw.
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
    // Stored with the clip at once, after the field is set, since the save reads the field. The
    // program-wide value changes only through SaveSettings.
    SaveClipSettings();
}

double cTimelineNotes::GetDisplayScale() const {
    return mPlayerDisplaySize * GetUiScale();
}

// Both erasers share one radius, and the hand and cut tools fall through to the pencil's.
// SetRadius must branch the same way, or a radius would be written to one field and read from
// another.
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
    // The unsigned grid value travels as signed text: 0xffffffff is saved as -1 and the cast
    // brings the same bits back.
    mGrid = uint32_t(ReadInteger(u"Grid", int32_t(mGrid)));
    SelectTool(mTool);
}

void cTimelineNotes::SaveSettings() const {
    SetConfigString(kNotesSection, u"PencilRadius", cWString::Format(u"%f", mPencilRadius));
    SetConfigString(kNotesSection, u"EraserRadius", cWString::Format(u"%f", mEraserRadius));
    SetConfigString(kNotesSection, u"TintRadius", cWString::Format(u"%f", mTintRadius));
    SetConfigString(kNotesSection, u"Grid", cWString::Format(u"%d", int32_t(mGrid)));
    SetConfigString(kNotesSection, u"PlayerDisplayMode", cWString::Format(u"%d", mPlayerDisplayMode));
    SetConfigString(kNotesSection, u"PlayerDisplayOffset", cWString::Format(u"%d", mPlayerDisplayOffset));
    SetConfigString(kNotesSection, u"PlayerDisplaySize", cWString::Format(u"%f", mPlayerDisplaySize));
    SetConfigString(kNotesSection, u"DisplayProject", SwitchText(mDisplayProject));
    SetConfigString(kNotesSection, u"DisplayPreview", SwitchText(mDisplayPreview));
    SetConfigString(kNotesSection, u"Lock", SwitchText(mLock));
}

void cTimelineNotes::LoadClipSettings() {
    if (mClip == nullptr) {
        return;
    }
    const cConfigFile& file = mClip->mInformation;
    mPlayerDisplayMode = file.GetInt(kNotesSection, u"PlayerDisplayMode", mPlayerDisplayMode);
    mPlayerDisplayOffset = file.GetInt(kNotesSection, u"PlayerDisplayOffset", mPlayerDisplayOffset);
    mDisplayProject = file.GetBool(kNotesSection, u"DisplayProject", mDisplayProject);
    mDisplayPreview = file.GetBool(kNotesSection, u"DisplayPreview", mDisplayPreview);
    // Unlike the other settings, the lock falls back to false, so a locked clip does not pass its
    // lock on to the next one.
    mLock = file.GetBool(kNotesSection, u"Lock", false);
    mPlayerDisplaySize = file.GetDouble(kNotesSection, u"PlayerDisplaySize", mPlayerDisplaySize);
}

void cTimelineNotes::SaveClipSettings() {
    if (mClip == nullptr) {
        return;
    }
    cConfigFile& file = mClip->mInformation;
    file.SetString(kNotesSection, u"PlayerDisplayMode", cWString::Format(u"%d", mPlayerDisplayMode));
    file.SetString(kNotesSection, u"PlayerDisplayOffset", cWString::Format(u"%d", mPlayerDisplayOffset));
    file.SetString(kNotesSection, u"DisplayProject", SwitchText(mDisplayProject));
    file.SetString(kNotesSection, u"DisplayPreview", SwitchText(mDisplayPreview));
    file.SetString(kNotesSection, u"Lock", SwitchText(mLock));
    file.SetString(kNotesSection, u"PlayerDisplaySize", cWString::Format(u"%g", mPlayerDisplaySize));
}

cTimelineNotes& GetTimelineNotes() {
    static cTimelineNotes notes;
    return notes;
}

// For a width of 640 the room is 600, so the starts are 300, 60 and 540. A strip narrower than one
// frame gives a negative room, and the start may then lie left of the strip.
int32_t NotesBandStart(int32_t offset, int32_t width) {
    const int32_t room = width - cNotesTileTable::kPixelsPerFrame;
    switch (offset) {
    case 0:
        return room / 2;
    case 1:
        return room / 10;
    case 2:
        return 9 * room / 10;
    default:
        return 0;
    }
}

void RenderNotesStrip(cRGBABlock& strip, double frame, bool raw, const cMultiProject* clip) {
    if (!strip.HasPixels()) {
        return;
    }
    const int32_t band = raw ? 0 : NotesBandStart(GetTimelineNotes().mPlayerDisplayOffset, strip.Width());
    // With frame 10, width 640 and offset 1, the column is 400 and the band 60, so the strip
    // begins at note column 340 and column 400 lands at x = 60.
    const double column = std::trunc(cNotesTileTable::kPixelsPerFrame * frame);
    // Frames so far out that their column does not fit give an empty strip rather than a wrapped one.
    const int64_t first = std::fabs(column) < 9.0e15 ? int64_t(column) - band : INT64_MIN / 2;
    DrawTimelineNotesColumns(clip, first, strip);
    if (raw) {
        return;
    }
    // Premultiplied: alpha 128, red 128, green 64, blue 64.
    const cRGBAPixel tint{64, 64, 128, 128};
    // Each fill goes beneath what is already there, so the order runs front to back: notes, tint,
    // background. An opaque background laid first would hide the tint.
    strip.FillRectBehind(band, 0, band + cNotesTileTable::kPixelsPerFrame - 1, strip.Height() - 1, &tint);
    const uint32_t word = GetSchemeColor(2);
    // The lowest byte is blue and the highest alpha, the same order as the tint above.
    const cRGBAPixel background{uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    strip.FillRectBehind(0, 0, strip.Width() - 1, strip.Height() - 1, &background);
}
