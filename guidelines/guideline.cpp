/*
 * Keeps a guideline's flags consistent, computes its drawing colour and stores the settings common
 * to the kinds. The assist flag is tied to the other guidelines of the clip, which are reached
 * through the clip's list, while snap is tied to visibility through a saved copy. The geometric
 * helpers and the percentage conversions use no guideline state.
 */
#include "guidelines/guideline.h"

#include <cmath>

#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/config_file.h"
#include "gui/input_state.h"
#include "guidelines/guidelines.h"

namespace {

// The guidelines of the clip's own list (none while the clip has no list).
template <typename tOperation> void ForClipGuidelines(cMultiProject* clip, tOperation operation) {
    cGuidelines* list = clip != nullptr ? clip->mGuidelines : nullptr;
    if (list == nullptr)
        return;
    for (int32_t i = 0; i < list->GetCount(); ++i)
        operation(list->GetAt(i));
}

cWString Key(const cWString& prefix, const char16_t* suffix) {
    return prefix + cWString(suffix);
}

} // namespace

// The loop reaches only guidelines already in the list, so the new one sets its own flag
// afterwards.
cGuideline::cGuideline(cMultiProject* clip, const cWString& defaultName) : mClip(clip), mName(defaultName) {
    // A new guideline is the assist guideline of its clip.
    ForClipGuidelines(mClip, [](cGuideline* other) { other->mAssist = false; });
    mAssist = true;
}

cGuideline::~cGuideline() = default;

void cGuideline::SetVisible(bool visible) {
    // Without this return, hiding twice would save the already cleared snap flag, and showing
    // would no longer restore the earlier one.
    if (visible == mVisible)
        return;
    mVisible = visible;
    if (visible) {
        mSnap = mSavedSnap;
    } else {
        mSavedSnap = mSnap;
        mSnap = false;
    }
}

void cGuideline::SetSnap(bool snap) {
    // A request made while hidden is dropped, not kept for later: showing restores the flag from
    // before the hiding.
    if (!mVisible)
        return;
    mSnap = snap;
    mSavedSnap = snap;
}

void cGuideline::SetAssist(bool assist) {
    // This also clears the guideline itself when it is in the list, so its own flag must be
    // assigned after the loop. Passing false leaves no guideline in the list assisting.
    ForClipGuidelines(mClip, [](cGuideline* other) { other->mAssist = false; });
    mAssist = assist;
}

uint32_t cGuideline::GetDrawColor() const {
    // An opacity read from a file is not clamped when stored; the drawing colour keeps it in range so that the
    // premultiplied channels cannot spill into their neighbours.
    const uint32_t alpha = uint32_t(mAlpha < 0 ? 0 : (mAlpha > 255 ? 255 : mAlpha));
    if (alpha == 0)
        return 0;
    if (alpha == 255)
        return mColor | 0xff000000u;
    // Divides by 255 with rounding, in integers only. At alpha 128, channel 128 gives t = 16512
    // and (16512 + 64) / 256 = 64, and channel 255 gives 128, so colour 0xff0080ff is drawn as
    // 0x80004080.
    auto premultiply = [alpha](uint32_t channel) {
        const uint32_t t = channel * alpha + 128;
        return (t + t / 256) / 256;
    };
    const uint32_t red = premultiply((mColor >> 16) & 0xff);
    const uint32_t green = premultiply((mColor >> 8) & 0xff);
    const uint32_t blue = premultiply(mColor & 0xff);
    return alpha << 24 | red << 16 | green << 8 | blue;
}

void cGuideline::SetAlpha(int32_t alpha) {
    mAlpha = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
}

void cGuideline::SaveSettings(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const {
    file.SetString(section, Key(prefix, u"_label"), mName);
    file.SetBool(section, Key(prefix, u"_collapse"), mCollapsed);
    file.SetBool(section, Key(prefix, u"_visible"), mVisible);
    file.SetBool(section, Key(prefix, u"_snap"), mSnap);
    file.SetColor(section, Key(prefix, u"_color"), mColor);
    file.SetInt(section, Key(prefix, u"_alpha"), mAlpha);
    file.SetInt(section, Key(prefix, u"_marge"), mMarge);
    file.SetBool(section, Key(prefix, u"_assist"), mAssist);
}

void cGuideline::LoadSettings(const cConfigFileInterface& file, const cWString& section, const cWString& prefix) {
    mName = file.GetString(section, Key(prefix, u"_label"), mName);
    mCollapsed = file.GetBool(section, Key(prefix, u"_collapse"), false);
    mVisible = file.GetBool(section, Key(prefix, u"_visible"), true);
    mSnap = file.GetBool(section, Key(prefix, u"_snap"), true);
    // The fallbacks here and for the opacity are opaque black and 255, not the 0xff0080ff and 128
    // of a newly made guideline.
    mColor = file.GetColor(section, Key(prefix, u"_color"), 0xff000000u);
    mAlpha = file.GetInt(section, Key(prefix, u"_alpha"), 255);
    mMarge = file.GetInt(section, Key(prefix, u"_marge"), 16);
    // Only a true flag goes through SetAssist. Calling it with false would also clear the flag of
    // a guideline loaded earlier.
    if (file.GetBool(section, Key(prefix, u"_assist"), false))
        SetAssist(true);
    else
        mAssist = false;
}

cPoint2D cGuideline::PointAtScreenDistance(const cPoint2D& point, const cPoint2D& direction, double distance,
                                           cHudContext& hud) {
    const cPoint2D screen = hud.CanvasToScreen(point);
    cPoint2D along = hud.CanvasToScreenVector(direction);
    // The direction is taken as a unit on the screen, so that the distance stays the same at every zoom.
    const double length = std::sqrt(along.x * along.x + along.y * along.y);
    // A zero direction stays zero, so the result is the starting point. A screen direction of (3,
    // 4) becomes (0.6, 0.8), and a distance of 10 then moves (6, 8) pixels.
    if (length > 0)
        along = along * (1.0 / length);
    return hud.ScreenToCanvas(screen + along * distance);
}

cPoint2D cGuideline::ConstrainAxis(const cPoint2D& point, const cPoint2D& reference) {
    if (GetInputState().shiftDown == 0)
        return point;
    // Equal displacements keep the horizontal axis. With reference (10, 10), the point (30, 15)
    // becomes (30, 10).
    if (std::fabs(point.x - reference.x) >= std::fabs(point.y - reference.y))
        return {point.x, reference.y};
    return {reference.x, point.y};
}

int32_t OpacityToPercent(int32_t opacity) {
    // The factor is 100 / 255 and the addend half of it, so truncation rounds: 128 gives 50.39,
    // hence 50.
    const int32_t percent = int32_t(opacity * 0.3921568627450981 + 0.19607843137254904);
    return percent < 0 ? 0 : (percent > 100 ? 100 : percent);
}

int32_t PercentToOpacity(int32_t percent) {
    // At 100 percent the sum is 256.275, so the upper clamp is needed to give 255. 50 percent
    // gives 128, which OpacityToPercent turns back into 50.
    const int32_t opacity = int32_t(percent * 2.55 + 1.275);
    return opacity < 0 ? 0 : (opacity > 255 ? 255 : opacity);
}
