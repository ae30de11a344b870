/*
 * Runs the display options panel and keeps the options behind it: overlay colours, what is shown,
 * and the alpha of the HUD. Gadget events arrive in DisplayOptionsCallback, which sends releases
 * and arrow steps to two handlers; these change the options or the current clip, write the
 * accepted value back to the gadget and redraw what depends on it. Colours exist twice, as packed
 * premultiplied values and as editable components, so SplitDisplayColors has to run after a packed
 * colour changes and ApplyDisplayColors after a component changes. The switch functions also work
 * without a panel, because the gadget helpers do nothing then.
 */
#include "mainwindow/display_options.h"

#include <algorithm>
#include <cstdio>

#include "config/config_access.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "mainwindow/internal/command_words.h"
#include "mainwindow/internal/window_events.h"
#include "mainwindow/panel_toggles.h"
#include "projectwindow/view_gesture.h"

namespace {

namespace nUI = nBase::nUserInteraction;

constexpr const char16_t* kOptionsSection = u"DisplayOptions";
constexpr const char16_t* kOptionsLayoutPrefix = u"DisplayOptions-";

// The clip's display flags that this panel switches.
constexpr uint32_t kClipShowPaper = 0x20;
constexpr uint32_t kClipShowStencil = 0x80;

constexpr uint32_t kTextOptionsTitle = 21700;
constexpr uint32_t kTextPercent = 1050;

// Event codes of the panel's callback.
constexpr uint32_t kEventShowClip = 126;
constexpr uint32_t kEventArrows = 212;

// Gadgets.
enum : int32_t {
    kDiskSwatch = 216,
    kDiskOpacity = 217,
    kDiskArrows = 218,
    kDiskToggle = 219,
    kReticuleSwatch = 231,
    kReticuleOpacity = 232,
    kReticuleArrows = 233,
    kReticuleToggle = 234,
    kStencilToggle = 501,
    kStencilSwatch = 502,
    kStencilOpacity = 503,
    kStencilArrows = 504,
    kPaperToggle = 600,
    kSelectionToggle = 700,
    kAttenuationField = 800,
    kAttenuationArrows = 801,
    kAttenuationToggle = 802,
    kLevel1Field = 810,
    kLevel1Arrows = 811,
    kLevel2Field = 812,
    kLevel2Arrows = 813,
    kHudAlphaField = 821,
    kHudAlphaArrows = 822,
    kCameraSwatch = 1216,
    kCameraOpacity = 1217,
    kCameraArrows = 1218,
    kCameraToggle = 1219,
    kPassepartoutSwatch = 1221,
    kPassepartoutOpacity = 1222,
    kPassepartoutArrows = 1223,
    kFollowToggle = 1230,
};

constexpr int32_t kOptionsRowHeight = 17;
constexpr int32_t kOptionsGap = 2;
constexpr int32_t kSmallWidth = 21;

cDisplayOptions gOptions;
// The editing copy of the colours, with channels not multiplied by opacity. ApplyDisplayColors
// rewrites all the packed colours from it, so a packed colour changed elsewhere is overwritten
// with the old one unless SplitDisplayColors runs in between.
cDisplayColorComponents gComponents[kDisplayColorCount];
// Null while no panel exists. A panel can exist without being open: LoadDisplayOptions creates it
// and leaves it closed.
cAIRequester* gDisplayOptionsWindow = nullptr;
cDisplayOptionsSeams gDisplayOptionsSeams;
// Used while no stencil colour seam is installed. The blue byte, 255, lies above the opacity, 128,
// so this value is not premultiplied; SplitDisplayColors and ApplyDisplayColors still carry it
// through unchanged.
uint32_t gStencilColor = 0x800000ffu;

// The getter and the setter seam belong together: with just one of them installed, reads and
// writes would go to different places.
uint32_t StencilColor() {
    return gDisplayOptionsSeams.getStencilColor != nullptr ? gDisplayOptionsSeams.getStencilColor() : gStencilColor;
}

void SetStencilColor(uint32_t color) {
    if (gDisplayOptionsSeams.setStencilColor != nullptr) {
        gDisplayOptionsSeams.setStencilColor(color);
    } else {
        gStencilColor = color;
    }
}

// The colour of each edit slot, in slot order.
uint32_t ColorOf(int32_t slot) {
    switch (slot) {
    case kDisplayColorStencil:
        return StencilColor();
    case kDisplayColorAnimatorDisk:
        return gOptions.animatorDiskColor;
    case kDisplayColorReticule:
        return gOptions.reticuleColor;
    case kDisplayColorCamera:
        return gOptions.cameraColor;
    // Every slot without a case of its own lands on the passepartout colour, here and in
    // SetColorOf. A new slot needs a case in both, or ApplyDisplayColors would write it over the
    // passepartout.
    default:
        return gOptions.passepartoutColor;
    }
}

void SetColorOf(int32_t slot, uint32_t color) {
    switch (slot) {
    case kDisplayColorStencil:
        SetStencilColor(color);
        break;
    case kDisplayColorAnimatorDisk:
        gOptions.animatorDiskColor = color;
        break;
    case kDisplayColorReticule:
        gOptions.reticuleColor = color;
        break;
    case kDisplayColorCamera:
        gOptions.cameraColor = color;
        break;
    default:
        gOptions.passepartoutColor = color;
        break;
    }
}

// The colour slot, the swatch, the opacity field and the arrows of one colour row.
struct cColorRow {
    int32_t slot;
    int32_t swatch;
    int32_t field;
    int32_t arrows;
};
// The order of the rows has no meaning, since FindColorRow searches by gadget and the slot is
// stored in the row.
constexpr cColorRow kColorRows[] = {
    {kDisplayColorAnimatorDisk, kDiskSwatch, kDiskOpacity, kDiskArrows},
    {kDisplayColorCamera, kCameraSwatch, kCameraOpacity, kCameraArrows},
    {kDisplayColorPassepartout, kPassepartoutSwatch, kPassepartoutOpacity, kPassepartoutArrows},
    {kDisplayColorReticule, kReticuleSwatch, kReticuleOpacity, kReticuleArrows},
    {kDisplayColorStencil, kStencilSwatch, kStencilOpacity, kStencilArrows},
};

// Any of a row's three gadgets finds it: 1217, the camera's opacity field, gives the camera row. A
// toggle such as 219 gives null, so a handler may dereference the result only for gadgets listed
// in the table.
const cColorRow* FindColorRow(int32_t gadget) {
    for (const cColorRow& row : kColorRows) {
        if (row.swatch == gadget || row.field == gadget || row.arrows == gadget) {
            return &row;
        }
    }
    return nullptr;
}

// The swatch shows the colour at full opacity whatever the row's opacity is: components 128, 128,
// 255 give 0xff8080ff.
uint32_t ComponentsRgb(const cDisplayColorComponents& c) {
    return 0xff000000u | uint32_t(c.red & 0xff) << 16 | uint32_t(c.green & 0xff) << 8 | uint32_t(c.blue & 0xff);
}

// Rounds down, so neighbouring opacities can share a percentage: 128 and 129 both show 50, and 255
// shows 100.
int32_t OpacityPercent(int32_t opacity) {
    return opacity * 100 / 255;
}

cWString Hundredths(double value) {
    return cWString::Format(u"%.0f", value * 100.0);
}

// Does nothing without a panel, which lets the switch functions change an option first and call
// this without a check. SetText follows the same rule.
void Select(int32_t gadget, bool on) {
    if (gDisplayOptionsWindow != nullptr) {
        cAIRequester::SelectGadget(gDisplayOptionsWindow, gadget, on);
    }
}

void SetText(int32_t gadget, const cWString& text) {
    if (gDisplayOptionsWindow != nullptr) {
        cAIRequester::SetStringGadgetText(gDisplayOptionsWindow, gadget, text);
    }
}

bool StencilDisplayOn() {
    return nTools::Hooks().IsStencilDisplayOn();
}

bool ClipShowsStencil() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && (clip->mBackgroundFlags & kClipShowStencil) != 0;
}

bool AllLayersDisplayed() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && clip->mAllLayersDisplay != 0;
}

bool CurrentLayerIsScribbles() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && clip->mCurrentLayer != nullptr && clip->mCurrentLayer->mType == cLayer::kTypeScribbles;
}

void RefreshClipOverlays() {
    if (cMultiProject* clip = GetCurrentProject()) {
        clip->RedrawOverlays();
    }
}

// The text of a field as a number, 0 when it holds none.
cWString FieldText(int32_t gadget) {
    return gDisplayOptionsWindow != nullptr ? cAIRequester::GetGadgetText(gDisplayOptionsWindow, gadget) : cWString();
}

// An opacity field was edited: clamped to 0..100 percent, shown again, kept as opacity.
void TakeOpacityField(const cColorRow& row) {
    const int32_t percent = std::clamp(FieldText(row.field).ToInt(), 0, 100);
    SetText(row.field, NumberText(percent));
    GetDisplayColorComponents(row.slot).opacity = int32_t(percent * 2.55);
}

// The arrows of an opacity stepped by d.
void StepOpacity(const cColorRow& row, int32_t d) {
    cDisplayColorComponents& c = GetDisplayColorComponents(row.slot);
    // Steps count in opacity units of 0..255, not in percent, so a single step may leave the shown
    // text as it was: 128 to 129 stays at 50.
    c.opacity = std::clamp(c.opacity + d, 0, 255);
    SetText(row.field, NumberText(OpacityPercent(c.opacity)));
}

// A swatch pick: the components and the swatch take the picked colour (black when cancelled).
void PickColor(const cColorRow& row);

// What the pointer tracker hands back to FollowPointerColor through its untyped argument. It lives
// on the stack of PickWithPointer, so it is valid just for the duration of that tracking call.
struct cPickState {
    cAIRequester* window;
    int32_t gadget;
    uint32_t color;
};

int32_t FollowPointerColor(void* userData, uint32_t color, int32_t state) {
    (void)state;
    auto* pick = static_cast<cPickState*>(userData);
    pick->color = color;
    // The panel can disappear while the pointer is being tracked, so the swatch is painted only
    // when the requester still exists. The colour is recorded either way.
    if (IsRequesterValid(pick->window)) {
        pick->window->SetGadgetColor(pick->gadget, color | 0xff000000u, 4);
    }
    return 1;
}

uint32_t PickWithPointer(cAIRequester* window, int32_t gadget) {
    cPickState pick{window, gadget, 0};
    if (TrackPointerUntilClick(FollowPointerColor, &pick) == 0) {
        return 0xff000000u;
    }
    return pick.color | 0xff000000u;
}

void PickColor(const cColorRow& row) {
    const uint32_t picked = gDisplayOptionsSeams.pickScreenColor != nullptr
                                ? gDisplayOptionsSeams.pickScreenColor(gDisplayOptionsWindow, row.swatch)
                                : PickWithPointer(gDisplayOptionsWindow, row.swatch);
    // The row's opacity is left alone; a pick replaces the three channels only.
    cDisplayColorComponents& c = GetDisplayColorComponents(row.slot);
    c.red = int32_t(picked >> 16 & 0xff);
    c.green = int32_t(picked >> 8 & 0xff);
    c.blue = int32_t(picked & 0xff);
    // Read again after the pick, because the panel may have gone while the pointer was tracked.
    // The components keep the picked colour even then.
    if (gDisplayOptionsWindow != nullptr) {
        gDisplayOptionsWindow->SetGadgetColor(row.swatch, ComponentsRgb(c), 4);
    }
}

void RedrawImageWhenStencilShown() {
    if (ClipShowsStencil()) {
        RefreshCurrentImage(true);
    }
}

// Attenuation affects the picture only when it is active and all layers are displayed, so a
// changed amount redraws nothing otherwise.
void RedrawImageWhenAttenuated() {
    const cMultiProject* clip = GetCurrentProject();
    if (clip != nullptr && clip->mAttenuationActive != 0 && AllLayersDisplayed()) {
        RefreshCurrentImage(true);
    }
}

void RedrawImageOnScribbles() {
    if (CurrentLayerIsScribbles()) {
        RefreshCurrentImage(true);
    }
}

// Either gadget of the first level selects the first value and anything else the second, so
// callers pass level gadgets only. The clip must not be null, since the returned pointer leads
// into it.
double* ScribblesLevel(cMultiProject* clip, int32_t gadget) {
    return gadget == kLevel1Field || gadget == kLevel1Arrows ? &clip->mCheckboardValue1 : &clip->mCheckboardValue2;
}

void ShowClipValues() {
    const cMultiProject* clip = GetCurrentProject();
    if (gDisplayOptionsWindow == nullptr || clip == nullptr) {
        return;
    }
    SetText(kLevel1Field, Hundredths(clip->mCheckboardValue1));
    SetText(kLevel2Field, Hundredths(clip->mCheckboardValue2));
    SetText(kAttenuationField, Hundredths(clip->mAttenuation));
    Select(kAttenuationToggle, clip->mAttenuationActive != 0);
}

void BuildDisplayOptionsPanel(cAIRequester* window);

// A gadget was released.
void GadgetReleased(int32_t gadget) {
    cMultiProject* clip = GetCurrentProject();
    const cColorRow* row = FindColorRow(gadget);
    switch (gadget) {
    case kDiskSwatch:
    case kCameraSwatch:
    case kPassepartoutSwatch:
        PickColor(*row);
        ApplyDisplayColors();
        RefreshClipOverlays();
        return;
    case kDiskOpacity:
    case kCameraOpacity:
    case kPassepartoutOpacity:
        TakeOpacityField(*row);
        ApplyDisplayColors();
        RefreshClipOverlays();
        return;
    case kDiskArrows:
    case kCameraArrows:
    case kPassepartoutArrows:
        // ArrowsStepped has already changed the opacity and the field for each step. The overlays
        // are redrawn once, on release, instead of at every step.
        ApplyDisplayColors();
        RefreshClipOverlays();
        return;
    case kReticuleSwatch:
        PickColor(*row);
        ApplyDisplayColors();
        return;
    case kReticuleOpacity:
        TakeOpacityField(*row);
        ApplyDisplayColors();
        return;
    case kReticuleArrows:
        ApplyDisplayColors();
        return;
    case kStencilSwatch:
    case kStencilOpacity:
    case kStencilArrows:
        if (gadget == kStencilSwatch) {
            PickColor(*row);
        } else if (gadget == kStencilOpacity) {
            TakeOpacityField(*row);
        }
        // All three stencil gadgets end here. For the arrows nothing is left to read, as the steps
        // have already updated the component.
        ApplyDisplayColors();
        RedrawImageWhenStencilShown();
        return;
    case kDiskToggle:
        SwitchAnimatorDisk();
        return;
    case kReticuleToggle:
        SwitchReticule();
        return;
    case kStencilToggle:
        SwitchShowStencil();
        return;
    case kPaperToggle:
        SwitchShowPaper();
        return;
    case kSelectionToggle:
        SwitchShowSelection();
        return;
    case kCameraToggle:
        SwitchShowCamera();
        return;
    case kFollowToggle:
        SwitchFollowCamera();
        return;
    case kAttenuationField:
        if (clip != nullptr) {
            // The field shows a whole percentage while the clip keeps the fraction: 62.7 shows as
            // 63 and is stored as 0.627. Text beyond the range is pulled to 0 or 100.
            const double percent = std::clamp(FieldText(gadget).ToDouble(), 0.0, 100.0);
            SetText(gadget, cWString::Format(u"%.0f", percent));
            clip->mAttenuation = percent / 100.0;
        }
        RedrawImageWhenAttenuated();
        return;
    case kAttenuationArrows:
        RedrawImageWhenAttenuated();
        return;
    case kAttenuationToggle:
        if (clip != nullptr) {
            clip->mAttenuationActive = clip->mAttenuationActive != 0 ? 0 : 1;
            Select(kAttenuationToggle, clip->mAttenuationActive != 0);
        }
        // RedrawImageWhenAttenuated would not do here: it requires active attenuation, so
        // switching it off would leave the attenuated picture on the screen.
        if (AllLayersDisplayed()) {
            RefreshCurrentImage(true);
        }
        return;
    case kLevel1Field:
    case kLevel2Field:
        if (clip != nullptr) {
            // Unlike the other percentages, the two levels may be negative; -100..100 is stored as
            // -1..1.
            const double percent = std::clamp(FieldText(gadget).ToDouble(), -100.0, 100.0);
            SetText(gadget, cWString::Format(u"%.0f", percent));
            *ScribblesLevel(clip, gadget) = percent / 100.0;
        }
        RedrawImageOnScribbles();
        return;
    case kLevel1Arrows:
    case kLevel2Arrows:
        RedrawImageOnScribbles();
        return;
    case kHudAlphaField: {
        const int32_t percent = std::clamp(FieldText(gadget).ToInt(), 0, 100);
        // The alpha never goes below 32, so the HUD cannot be made invisible. Typing 5 gives 5 *
        // 255 / 100 = 12, which is raised to 32, and the field then shows 32 * 100 / 255 = 12.
        gOptions.hudAlpha = std::clamp(percent * 255 / 100, 32, 255);
        SetText(gadget, NumberText(OpacityPercent(gOptions.hudAlpha)));
        return;
    }
    default:
        return;
    }
}

// The arrows of a gadget stepped by d.
void ArrowsStepped(int32_t gadget, int32_t d) {
    cMultiProject* clip = GetCurrentProject();
    switch (gadget) {
    case kDiskArrows:
    case kReticuleArrows:
    case kStencilArrows:
    case kCameraArrows:
    case kPassepartoutArrows:
        StepOpacity(*FindColorRow(gadget), d);
        break;
    case kAttenuationArrows:
        if (clip != nullptr) {
            // One step is one percent. Unlike the opacity arrows, this redraws at each step and
            // not just on release.
            clip->mAttenuation = std::clamp(clip->mAttenuation + d * 0.01, 0.0, 1.0);
            SetText(kAttenuationField, Hundredths(clip->mAttenuation));
        }
        RedrawImageWhenAttenuated();
        break;
    case kLevel1Arrows:
    case kLevel2Arrows:
        if (clip != nullptr) {
            double* level = ScribblesLevel(clip, gadget);
            *level = std::clamp(*level + d * 0.01, -1.0, 1.0);
            // The event names the arrows, but the text belongs to the field beside them.
            SetText(gadget == kLevel1Arrows ? kLevel1Field : kLevel2Field, Hundredths(*level));
        }
        RedrawImageOnScribbles();
        break;
    case kHudAlphaArrows:
        // Same floor and ceiling as for the typed value, but stepped in alpha units rather than
        // percent.
        gOptions.hudAlpha = std::clamp(gOptions.hudAlpha + d, 32, 255);
        SetText(kHudAlphaField, NumberText(OpacityPercent(gOptions.hudAlpha)));
        break;
    default:
        break;
    }
    // Runs for every gadget, though only the colour rows need it. This relies on the components
    // matching the packed colours, which SplitDisplayColors ensures when the panel is built.
    ApplyDisplayColors();
}

// A colour as the configuration writes it: red, green, blue and opacity of the stored bytes.
cWString ColorText(uint32_t color) {
    return cWString::Format(u"%d %d %d %d", int32_t(color >> 16 & 0xff), int32_t(color >> 8 & 0xff),
                            int32_t(color & 0xff), int32_t(color >> 24));
}

// Numbers missing from the text count as 0.
uint32_t ReadColor(const char16_t* key, const char16_t* defaultText) {
    char text[256] = {};
    GetConfigStringA(cWString(kOptionsSection), cWString(key), text, cWString(defaultText), int32_t(sizeof(text)));
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 0;
    std::sscanf(text, "%d %d %d %d", &r, &g, &b, &a);
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

int32_t ReadInt(const char16_t* key, const cWString& defaultText) {
    return GetConfigString(cWString(kOptionsSection), cWString(key), defaultText).ToInt();
}

void Write(const char16_t* key, const cWString& value) {
    SetConfigString(cWString(kOptionsSection), cWString(key), value);
}

} // namespace

cDisplayOptions& GetDisplayOptions() {
    return gOptions;
}

// An index outside the slots is pulled to the nearest one, so the returned reference is valid for
// any argument. Changes made through it need ApplyDisplayColors to take effect.
cDisplayColorComponents& GetDisplayColorComponents(int32_t color) {
    return gComponents[std::clamp(color, 0, kDisplayColorCount - 1)];
}

void SplitDisplayColors() {
    for (int32_t slot = 0; slot < kDisplayColorCount; ++slot) {
        const uint32_t color = ColorOf(slot);
        const int32_t a = int32_t(color >> 24);
        cDisplayColorComponents& c = gComponents[slot];
        // Undoes the multiplication by opacity: 64 at opacity 128 becomes 64 * 255 / 128 = 127.
        // Opacity 0 is handled apart to avoid dividing by zero. The result is not limited to 255:
        // a channel of 255 at opacity 128 becomes 508, which ApplyDisplayColors turns back into
        // 255.
        const auto channel = [&](int32_t shift) {
            const int32_t value = int32_t(color >> shift & 0xff);
            return a == 0 ? 0 : a == 255 ? value : value * 255 / a;
        };
        c.red = channel(16);
        c.green = channel(8);
        c.blue = channel(0);
        c.opacity = a;
    }
}

void ApplyDisplayColors() {
    for (int32_t slot = 0; slot < kDisplayColorCount; ++slot) {
        const cDisplayColorComponents& c = gComponents[slot];
        const int32_t a = c.opacity;
        // A channel never spills into its neighbours: a component above its opacity (a colour that was not
        // premultiplied) is kept at 255.
        const auto byte = [](int32_t value) { return uint32_t(std::clamp(value, 0, 255)); };
        // Opacity 0 stores plain 0, so the packed value forgets its channels. The components still
        // hold them, and raising the opacity again brings the colour back, as long as
        // SplitDisplayColors has not run meanwhile.
        uint32_t color = 0;
        if (a == 255) {
            color = 0xff000000u | byte(c.red) << 16 | byte(c.green) << 8 | byte(c.blue);
        } else if (a != 0) {
            // The rounded product of each channel and a / 255.
            const auto times = [a, byte](int32_t channel) {
                // For 200 at opacity 128: 25600 + 128 = 25728, plus 25728 / 256 = 100 gives 25828,
                // and dividing by 256 gives 100. Splitting that 100 again yields 199, so repeated
                // conversions can drift; edits therefore start from the components.
                const int32_t product = channel * a + 128;
                return byte((product + product / 256) / 256);
            };
            color = byte(a) << 24 | times(c.red) << 16 | times(c.green) << 8 | times(c.blue);
        }
        SetColorOf(slot, color);
    }
}

void LoadDisplayOptions() {
    gOptions.animatorDiskColor = ReadColor(u"COLORANIMATORDISK", u"64 64 64 128");
    gOptions.reticuleColor = ReadColor(u"COLORRETICULE", u"255 255 0 255");
    gOptions.cameraColor = ReadColor(u"COLORCAMERA", u"128 128 255 255");
    gOptions.passepartoutColor = ReadColor(u"COLORPASSEPARTOUT", u"0 0 0 128");
    // The disk's visibility is kept in the rotation disk's flags and not in gOptions, so it is set
    // through that bit here and read back with IsAnimatorDiskShown when saving.
    SetRotationDiskShownBit(ReadInt(u"SHOWANIMATORDISK", u"1") != 0);
    gOptions.showReticule = ReadInt(u"SHOWRETICULE", u"1");
    gOptions.showCamera = ReadInt(u"SHOWCAMERA", u"1") != 0;
    gOptions.followCamera = ReadInt(u"FOLLOWCAMERA", u"0") != 0;
    const int32_t hud = ReadInt(u"HUDALPHA", NumberText(gOptions.hudAlpha));
    // Keeps the alpha in the range that the panel's own gadgets respect: 10 becomes 32 and 300
    // becomes 255. A missing entry falls back to the alpha in force before loading.
    gOptions.hudAlpha = hud > 31 ? std::min(hud, 255) : 32;
    if (cMultiProject* clip = GetCurrentProject()) {
        // The clip's present values serve as defaults, so missing entries leave its attenuation
        // practically as it is. Without a clip neither entry is read.
        const cWString amount = GetConfigString(cWString(kOptionsSection), u"LAYERATTENUATION",
                                                cWString::Format(u"%f", clip->mAttenuation));
        clip->mAttenuation = amount.ToDouble();
        const cWString on = GetConfigString(cWString(kOptionsSection), u"LAYERATTENUATIONACTIVATE",
                                            clip->mAttenuationActive != 0 ? u"1" : u"0");
        // Only the exact text "1" switches attenuation on, whereas the integer options above
        // accept any nonzero number.
        clip->mAttenuationActive = on == cWString(u"1") ? 1 : 0;
    }
    // Comes last because building the panel splits the colours and reads the options for the
    // initial state of its gadgets.
    CreateDisplayOptionsPanel();
}

void SaveDisplayOptions() {
    // The panel goes first. Clearing the pointer turns later Select and SetText calls into no-ops
    // and lets CreateDisplayOptionsPanel build a new one. The stencil colour and the selection
    // switch are not among the entries written below.
    if (gDisplayOptionsWindow != nullptr) {
        cAIRequester::Delete(gDisplayOptionsWindow);
        gDisplayOptionsWindow = nullptr;
    }
    Write(u"SHOWANIMATORDISK", NumberText(IsAnimatorDiskShown() ? 1 : 0));
    Write(u"SHOWCAMERA", NumberText(gOptions.showCamera ? 1 : 0));
    Write(u"FOLLOWCAMERA", NumberText(gOptions.followCamera ? 1 : 0));
    Write(u"SHOWRETICULE", NumberText(gOptions.showReticule));
    Write(u"COLORANIMATORDISK", ColorText(gOptions.animatorDiskColor));
    Write(u"COLORRETICULE", ColorText(gOptions.reticuleColor));
    Write(u"COLORCAMERA", ColorText(gOptions.cameraColor));
    Write(u"COLORPASSEPARTOUT", ColorText(gOptions.passepartoutColor));
    Write(u"HUDALPHA", NumberText(gOptions.hudAlpha));
    // The clip's own values; there is nothing to write without a clip.
    if (const cMultiProject* clip = GetCurrentProject()) {
        Write(u"LAYERATTENUATION", cWString::Format(u"%f", clip->mAttenuation));
        Write(u"LAYERATTENUATIONACTIVATE", clip->mAttenuationActive != 0 ? u"1" : u"0");
    }
}

// Creates the panel without opening it; a second call keeps the existing one.
void CreateDisplayOptionsPanel() {
    if (gDisplayOptionsWindow != nullptr) {
        return;
    }
    cIntRect rect;
    rect.Set(160, 120, 191, 259);
    cAIRequester* window =
        CreateChildRequester(rect, 0x900000, nUI::LocalizedText(kTextOptionsTitle), DisplayOptionsCallback);
    // When creation fails the pointer stays null and the options go on working without a panel, so
    // callers have to test it again, as OpenDisplayOptionsWindow does.
    if (window != nullptr) {
        gDisplayOptionsWindow = window;
        BuildDisplayOptionsPanel(window);
    }
}

void OpenDisplayOptionsWindow() {
    // Three cases: an open panel is raised, a missing one is created and opened, and one that
    // exists but is closed goes through OpenOrShowBin.
    if (gDisplayOptionsWindow != nullptr && gDisplayOptionsWindow->mOpen) {
        cAIRequester::Raise(gDisplayOptionsWindow, false);
        return;
    }
    if (gDisplayOptionsWindow == nullptr) {
        CreateDisplayOptionsPanel();
        if (gDisplayOptionsWindow != nullptr) {
            gDisplayOptionsWindow->Open();
        }
        return;
    }
    gDisplayOptionsWindow->OpenOrShowBin();
}

void CloseDisplayOptionsWindow() {
    if (gDisplayOptionsWindow != nullptr) {
        gDisplayOptionsWindow->Close();
    }
}

cAIRequester* GetDisplayOptionsWindow() {
    return gDisplayOptionsWindow;
}

bool IsAnimatorDiskShown() {
    return (GetRotationDiskFlags() & kRotationDiskShown) != 0;
}

void SwitchAnimatorDisk() {
    SetRotationDiskShownBit(!IsAnimatorDiskShown());
    // The state is read back from the disk's flags, so the gadget shows what was really stored.
    Select(kDiskToggle, IsAnimatorDiskShown());
    RefreshClipOverlays();
}

void SwitchShowCamera() {
    gOptions.showCamera = !gOptions.showCamera;
    Select(kCameraToggle, gOptions.showCamera);
    RefreshClipOverlays();
}

void SwitchFollowCamera() {
    gOptions.followCamera = !gOptions.followCamera;
    Select(kFollowToggle, gOptions.followCamera);
}

void SwitchReticule() {
    // The value is a number and not a bool; flipping its lowest bit alternates between 0 and 1. No
    // redraw is requested here.
    gOptions.showReticule ^= 1;
    Select(kReticuleToggle, gOptions.showReticule != 0);
}

void SwitchShowSelection() {
    gOptions.showSelection = 1 - gOptions.showSelection;
    Select(kSelectionToggle, gOptions.showSelection != 0);
    // The selection matters to the picture only while the stencil display is on. The selection's
    // display is refreshed before the image, so that the redraw can use the new state.
    if (StencilDisplayOn()) {
        if (gDisplayOptionsSeams.refreshSelectionDisplay != nullptr) {
            gDisplayOptionsSeams.refreshSelectionDisplay(GetCurrentProject());
        }
        RefreshCurrentImage(true);
    }
}

void SwitchShowStencil() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    clip->mBackgroundFlags ^= kClipShowStencil;
    Select(kStencilToggle, (clip->mBackgroundFlags & kClipShowStencil) != 0);
    // Asks whether the stencil display is on in general, not whether this clip now shows the
    // stencil, so that hiding it causes a redraw too.
    if (StencilDisplayOn()) {
        RefreshCurrentImage(true);
    }
}

void SwitchShowPaper() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    clip->mBackgroundFlags ^= kClipShowPaper;
    Select(kPaperToggle, (clip->mBackgroundFlags & kClipShowPaper) != 0);
    // Without the seam, or when it reports no paper image, the flag and the gadget still change
    // but the image is not redrawn.
    if (gDisplayOptionsSeams.hasPaperDisplayImage != nullptr && gDisplayOptionsSeams.hasPaperDisplayImage()) {
        RefreshCurrentImage(true);
    }
}

void SwitchLayerAttenuation() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    clip->mAttenuationActive = clip->mAttenuationActive != 0 ? 0 : 1;
    Select(kAttenuationToggle, clip->mAttenuationActive != 0);
    // Tests the layers' display only and not the new attenuation state, because both directions of
    // the switch change the picture.
    if (AllLayersDisplayed()) {
        RefreshCurrentImage(true);
    }
}

int32_t GetHudAlpha() {
    return gOptions.hudAlpha;
}

// Brings the attenuation gadgets in line with the current clip. Without a clip they keep what they
// show.
void RefreshDisplayOptionsForClip() {
    const cMultiProject* clip = GetCurrentProject();
    if (gDisplayOptionsWindow == nullptr || clip == nullptr) {
        return;
    }
    Select(kAttenuationToggle, clip->mAttenuationActive != 0);
    SetText(kAttenuationField, Hundredths(clip->mAttenuation));
}

uint32_t GetStencilDisplayColor() {
    return StencilColor();
}

// Stores the packed colour only. RefreshStencilColorGadgets should follow: until the components
// are split again, the next ApplyDisplayColors would write the previous stencil colour back.
void SetStencilDisplayColor(uint32_t color) {
    SetStencilColor(color);
}

bool IsStencilShown() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && (clip->mBackgroundFlags & kClipShowStencil) != 0;
}

void RefreshStencilColorGadgets() {
    // Splits before the gadgets are filled, since they show the components. It takes in all slots,
    // not just the stencil.
    SplitDisplayColors();
    if (gDisplayOptionsWindow != nullptr) {
        const cDisplayColorComponents& c = gComponents[kDisplayColorStencil];
        gDisplayOptionsWindow->SetGadgetColor(kStencilSwatch, ComponentsRgb(c), 4);
        SetText(kStencilOpacity, NumberText(OpacityPercent(c.opacity)));
    }
    RedrawImageWhenStencilShown();
}

namespace {

// Lays the panel out in rows over the requester's inner rectangle.
void BuildDisplayOptionsPanel(cAIRequester* window) {
    // Has to come before any swatch or opacity field is added, as these read the components for
    // their first colour and text.
    SplitDisplayColors();
    const cIntRect inner = window->GetRect(3);
    const int32_t x = inner.x;
    const int32_t w = inner.width;
    // Fixed columns around the middle. For x = 0 and w = 180 the toggle starts at 66, the swatch
    // at 90, the field at 114 with a width of 41, and the arrows at 159, ending at the right edge.
    const int32_t arrowsX = x + w - 21;
    const int32_t swatchX = x + w / 2;
    const int32_t fieldX = x + w / 2 + 24;
    const int32_t fieldWidth = (x + w - 25) - fieldX;
    const int32_t toggleX = x + w / 2 - 24;
    int32_t y = inner.y;
    const cWString percent = nUI::LocalizedText(kTextPercent);
    const cMultiProject* clip = GetCurrentProject();

    // Takes y by reference, so gadgets added after nextRow or separator land in the new row
    // without passing a position.
    const auto rect = [&](int32_t left, int32_t width) {
        cIntRect r;
        r.Set(left, y, width, kOptionsRowHeight);
        return r;
    };
    const auto label = [&](int32_t id, uint32_t text, uint32_t help, const char16_t* action, bool wide) {
        // A label stops 4 pixels before the toggle column, or before the swatch column when the
        // row has no toggle and `wide` is set.
        const int32_t right = (wide ? swatchX : toggleX) - 4;
        window->AddTextAligned(id, rect(x, right - x), nUI::LocalizedText(text), 2);
        window->SetGadgetHelp(id, nUI::LocalizedText(help), cWString(action));
    };
    const auto toggle = [&](int32_t id, bool on, uint32_t help, const char16_t* action) {
        window->AddToggleGadget(id, rect(toggleX, kSmallWidth), cWString(), on);
        window->SetGadgetHelp(id, nUI::LocalizedText(help), cWString(action));
    };
    const auto swatch = [&](int32_t id, int32_t slot, uint32_t help) {
        window->AddDragButton(id, rect(swatchX, kSmallWidth), cWString());
        window->SetGadgetColor(id, ComponentsRgb(gComponents[slot]), 4);
        window->SetGadgetHelp(id, nUI::LocalizedText(help), cWString());
    };
    const auto field = [&](int32_t id, const cWString& text, uint32_t help) {
        window->AddStringGadget(id, rect(fieldX, fieldWidth), text);
        window->SetStringGadgetSuffix(id, percent);
        window->SetGadgetHelp(id, nUI::LocalizedText(help), cWString());
    };
    const auto opacityField = [&](int32_t id, int32_t slot, uint32_t help) {
        field(id, NumberText(OpacityPercent(gComponents[slot].opacity)), help);
    };
    const auto arrows = [&](int32_t id) { window->AddGadgetKind14(id, rect(arrowsX, kSmallWidth), cWString()); };
    // A row advances y by 17 + 2 = 19 and a separator by 2 + 2 = 4. Twelve rows and six separators
    // end 250 pixels below the top, so allow 19 more for another row when choosing the panel's
    // height.
    const auto nextRow = [&]() { y += kOptionsRowHeight + kOptionsGap; };
    const auto separator = [&](int32_t id) {
        cIntRect r;
        r.Set(x, y, w, 2);
        window->AddSeparator(id, 0, r, cWString());
        y += 2 + kOptionsGap;
    };

    label(1060, 21781, 21783, u"ToggleAnimatorDisk", false);
    toggle(kDiskToggle, IsAnimatorDiskShown(), 21783, u"ToggleAnimatorDisk");
    swatch(kDiskSwatch, kDisplayColorAnimatorDisk, 21785);
    opacityField(kDiskOpacity, kDisplayColorAnimatorDisk, 21787);
    arrows(kDiskArrows);
    nextRow();
    separator(53);

    label(1220, 9521771, 9521772, u"ToggleCamera", false);
    toggle(kCameraToggle, gOptions.showCamera, 9521772, u"ToggleCamera");
    swatch(kCameraSwatch, kDisplayColorCamera, 9521773);
    opacityField(kCameraOpacity, kDisplayColorCamera, 9521774);
    arrows(kCameraArrows);
    nextRow();

    label(1231, 11021753, 11021754, u"FollowCamera", false);
    toggle(kFollowToggle, gOptions.followCamera, 11021754, u"FollowCamera");
    nextRow();

    label(1224, 10021710, 10021750, u"", true);
    swatch(kPassepartoutSwatch, kDisplayColorPassepartout, 10021751);
    opacityField(kPassepartoutOpacity, kDisplayColorPassepartout, 10021752);
    arrows(kPassepartoutArrows);
    nextRow();
    separator(1053);

    label(1070, 9521779, 9521790, u"ToggleReticule", false);
    toggle(kReticuleToggle, gOptions.showReticule != 0, 9521790, u"ToggleReticule");
    swatch(kReticuleSwatch, kDisplayColorReticule, 9521792);
    opacityField(kReticuleOpacity, kDisplayColorReticule, 9521791);
    arrows(kReticuleArrows);
    nextRow();
    separator(55);

    label(1020, 21752, 21757, u"ToggleShowStencil", false);
    // Switches that belong to a clip start as off when there is none, and the clip's numbers
    // further down start at 0.
    toggle(kStencilToggle, clip != nullptr && (clip->mBackgroundFlags & kClipShowStencil) != 0, 21757,
           u"ToggleShowStencil");
    swatch(kStencilSwatch, kDisplayColorStencil, 21755);
    opacityField(kStencilOpacity, kDisplayColorStencil, 21756);
    arrows(kStencilArrows);
    nextRow();

    label(1010, 21760, 21765, u"ToggleShowPaper", false);
    toggle(kPaperToggle, clip != nullptr && (clip->mBackgroundFlags & kClipShowPaper) != 0, 21765, u"ToggleShowPaper");
    nextRow();

    label(1000, 21770, 21771, u"ToggleShowSelection", false);
    toggle(kSelectionToggle, gOptions.showSelection != 0, 21771, u"ToggleShowSelection");
    nextRow();
    separator(50);

    label(820, 11021759, 11021760, u"", true);
    field(kHudAlphaField, NumberText(OpacityPercent(gOptions.hudAlpha)), 11021760);
    arrows(kHudAlphaArrows);
    nextRow();
    separator(58);

    label(1080, 21743, 21744, u"", false);
    toggle(kAttenuationToggle, clip != nullptr && clip->mAttenuationActive != 0, 21744, u"ToggleLayerAttenuation");
    field(kAttenuationField, Hundredths(clip != nullptr ? clip->mAttenuation : 0.0), 21744);
    arrows(kAttenuationArrows);
    nextRow();
    separator(57);

    label(1090, 11021755, 11021756, u"", true);
    field(kLevel1Field, Hundredths(clip != nullptr ? clip->mCheckboardValue1 : 0.0), 11021757);
    arrows(kLevel1Arrows);
    nextRow();

    // The second level has no label of its own; it sits under the first and shares that row's
    // label.
    field(kLevel2Field, Hundredths(clip != nullptr ? clip->mCheckboardValue2 : 0.0), 11021758);
    arrows(kLevel2Arrows);
}

} // namespace

int64_t DisplayOptionsCallback(cAIRequester* requester, uint32_t code, void* data) {
    switch (code) {
    case kEventOpened:
        gDisplayOptionsWindow = requester;
        return 1;
    case kEventClosing:
        // The pointer is dropped only if it still refers to the requester that is closing, so an
        // older panel cannot clear the entry of a newer one.
        if (gDisplayOptionsWindow == requester) {
            gDisplayOptionsWindow = nullptr;
        }
        return 1;
    case kEventCloseBox:
        // The close box is dealt with here, and this is the one event answered with 0.
        requester->Close();
        return 0;
    case kEventTextEdited: {
        auto* change = static_cast<cStringChangeRecord*>(data);
        if (change != nullptr && (change->gadget == kStencilOpacity || change->gadget == kHudAlphaField ||
                                  change->gadget == kCameraOpacity || change->gadget == kPassepartoutOpacity)) {
            KeepDigits(change->text);
        }
        return 1;
    }
    case kEventShowClip:
        ShowClipValues();
        return 1;
    case kEventShown:
        nPanelToggles::NotifyPanelOpened(nPanelToggles::kPanelDisplayOptions);
        return 1;
    case kEventMayClose:
        nPanelToggles::NotifyPanelClosed(nPanelToggles::kPanelDisplayOptions);
        return 1;
    case kLayoutSaveEvent:
        // The record may be missing or carry no file; the event is then answered without touching
        // the layout. Saving and loading have to use the same prefix to find the same entries.
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file) {
            requester->SaveLayout(*layout->file, layout->section, cWString(kOptionsLayoutPrefix));
        }
        return 1;
    case kLayoutLoadEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file) {
            requester->LoadLayout(*layout->file, layout->section, cWString(kOptionsLayoutPrefix), false, 0);
        }
        return 1;
    case kEventReleased:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data); pointer != nullptr) {
            GadgetReleased(pointer->gadget);
        }
        return 1;
    case kEventArrows:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data); pointer != nullptr) {
            ArrowsStepped(pointer->gadget, pointer->value);
        }
        return 1;
    default:
        return 1;
    }
}

void SetDisplayOptionsSeams(const cDisplayOptionsSeams& seams) {
    // Replaces the whole set: a seam left null in the new one returns to its fallback, even if it
    // was installed before.
    gDisplayOptionsSeams = seams;
}
