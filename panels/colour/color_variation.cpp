/*
 * Derives the swatch grid from two base colours and runs the panel that shows it. Pens, lock,
 * spreading gadgets and stored settings change the base colours or mSpreading; ComputeRows turns
 * these into mRows, and ApplySwatches then copies mRows to the gadgets, so a change shows only
 * after both have run in that order. Events enter through HandleEvent. A swatch click changes only
 * the pen, through the current colour's hooks, and the grid follows when SyncToCurrentColor runs.
 */
#include "panels/colour/color_variation.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "config/config_access.h"
#include "config/localisation.h"
#include "foundation/color_space.h"
#include "foundation/geometry.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/current_color.h"
#include "panels/colour/internal/colour_panel_common.h"
#include "panels/internal/panel_window.h"

namespace nColorVariation {
namespace {
cVariationHooks gDefaultHooks;
// Never null, because InstallHooks turns null into the default object. The pointer owns nothing,
// so an installed object must stay alive until another is installed.
cVariationHooks* gHooks = &gDefaultHooks;
constexpr uint32_t kTextMakeCustomPanel = 11060512;
} // namespace

int32_t cVariationHooks::PopupSwatchMenu(cAIRequester* area) {
    (void)area;
    cAIMenu menu;
    menu.AddItem(GetLocalizedText(kTextMakeCustomPanel), kVariationMenuCustomPanel, 0, nullptr, nullptr);
    return menu.Popup(-1);
}

cVariationHooks& Hooks() {
    return *gHooks;
}

void InstallHooks(cVariationHooks* hooks) {
    gHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}

} // namespace nColorVariation

namespace {

constexpr uint32_t kEventStepped = 212;

// Help texts of the rows (top to bottom as shown) and of the other gadgets.
constexpr uint32_t kHelpDarker = 60503;
constexpr uint32_t kHelpLighter = 60504;
constexpr uint32_t kHelpLessSaturated = 60505;
constexpr uint32_t kHelpMoreSaturated = 60506;
constexpr uint32_t kHelpComplementary = 60507;
constexpr uint32_t kHelpNeighbouring = 60508;
constexpr uint32_t kHelpBlend = 60509;
constexpr uint32_t kTextSpreading = 60510;
constexpr uint32_t kHelpSpreadingDrag = 60511;
constexpr uint32_t kHelpLock = 60502;

// The separators' ids lie between the last swatch (63) and the lock button (77), so the swatch
// range test in HandleEvent does not catch them.
constexpr int32_t kSeparatorTopMiddle = 67;
constexpr int32_t kSeparatorBlendComplementary = 68;
constexpr int32_t kSeparatorSaturatedBlend = 69;

// Layout in interface units.
constexpr int32_t kContentWidth = 179;
// Seven rows of 19, three separators of 4, the spreading line's 19 and the lock line's 17 add up
// to 181. Across, nine swatches need 8 * 20 + 17 = 177 of the 179. A change to the rows or pitches
// has to be carried over to these two sizes.
constexpr int32_t kContentHeight = 181;
constexpr int32_t kSwatchSize = 17;
constexpr int32_t kSwatchPitch = kSwatchSize + 3;
constexpr int32_t kVariationRowPitch = 19;
constexpr int32_t kSeparatorPitch = 4;
constexpr int32_t kVariationLineHeight = 17;
constexpr int32_t kDragWidth = 21;
constexpr int32_t kVariationGap = 3;

const cWString kVariationSection(u"ColorVariation");
const cWString kKeyLock(u"ColorLock");
const cWString kKeyColorA(u"Color");
const cWString kKeyColorB(u"ColorB");
const cWString kKeySpreading(u"Spreading");

// The swatch rows as shown, top to bottom: the first gadget of each, the row it shows and its help. A separator id
// (0 for none) goes above the row.
struct cShownRow {
    int32_t firstGadget;
    eVariationRow row;
    uint32_t help;
    int32_t separatorAbove;
};
// Entry i must start at gadget 1 + 9 * i: GetSwatchColor finds the entry by division and the
// column by subtracting firstGadget, so any other start would index outside the row. The blend is
// fifth here but last in eVariationRow, hence the separate row field.
constexpr cShownRow kShownRows[kVariationRowCount] = {
    {1, eVariationRow::kDarker, kHelpDarker, 0},
    {10, eVariationRow::kLighter, kHelpLighter, 0},
    {19, eVariationRow::kLessSaturated, kHelpLessSaturated, kSeparatorTopMiddle},
    {28, eVariationRow::kMoreSaturated, kHelpMoreSaturated, 0},
    {37, eVariationRow::kBlend, kHelpBlend, kSeparatorSaturatedBlend},
    {46, eVariationRow::kComplementary, kHelpComplementary, kSeparatorBlendComplementary},
    {55, eVariationRow::kNeighbouring, kHelpNeighbouring, 0},
};

// Returns a copy, so a base colour taken from a pen stays put when the pen changes; the lock
// depends on this.
cRGBAPixel PenColorValue(int32_t pen) {
    return *nCurrentColor::Hooks().PenColorAddress(pen);
}

// Expects 0..1 and does not clamp. Halves round up: 0.5 gives 127.5 + 0.5, so 128.
uint8_t RoundToByte(double value) {
    return uint8_t(int32_t(value * 255.0 + 0.5));
}

// An opaque colour from hue (any number of turns), saturation and lightness.
cRGBAPixel FromHSL(double h, double s, double l) {
    // Subtracting the floor brings hues of either sign into one turn: -1/6 has the floor -1 and
    // becomes 5/6.
    h -= std::floor(h);
    double r = 0;
    double g = 0;
    double b = 0;
    HSLToRGB(h, s, l, &r, &g, &b);
    // The pixel is initialised blue first, then green, red and alpha.
    return {RoundToByte(b), RoundToByte(g), RoundToByte(r), 255};
}

// One byte of the blend from a to b at step k of 8: floor of the eighths, so a falling blend also ends exactly on b.
uint8_t BlendByte(uint8_t a, uint8_t b, int32_t k) {
    const int32_t difference = k * (int32_t(b) - int32_t(a));
    // Integer division truncates towards zero, so the falling case is rounded away from zero by
    // hand. From 255 to 0 at k = 1 the step is -((255 + 7) / 8) = -32, giving 223; plain division
    // would give 224.
    const int32_t step = difference >= 0 ? difference / 8 : -((-difference + 7) / 8);
    return uint8_t(int32_t(a) + step);
}

// Up to three decimal numbers separated by blanks; missing ones are 0, reading stops at the first non-number.
void ReadThreeIntegers(const cWString& text, int32_t values[3]) {
    // Must stay in scope while p and end point into its text.
    const cNarrowText narrow(text);
    const char* p = narrow.Data();
    const char* end = p + narrow.Length();
    values[0] = values[1] = values[2] = 0;
    for (int32_t i = 0; i < 3; ++i) {
        // std::from_chars accepts a minus sign but neither leading blanks nor a plus sign, so
        // those are skipped here.
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        if (p < end && *p == '+')
            ++p;
        int32_t value = 0;
        // A number too large for int32_t is an error as well, so it and the ones after it stay 0.
        const auto result = std::from_chars(p, end, value);
        if (result.ec != std::errc())
            break;
        values[i] = value;
        p = result.ptr;
    }
}

// A typed decimal number held within 0..100; a long run of digits stays large instead of wrapping.
int32_t ReadClampedPercent(const cWString& text) {
    const char16_t* p = text.Text();
    while (*p == u' ')
        ++p;
    const bool negative = *p == u'-';
    if (negative || *p == u'+')
        ++p;
    int64_t value = 0;
    // Capping at 1000 on every digit keeps the product small (at most 10009 before the cap) and
    // still leaves the value above 100 for the final limit.
    for (; *p >= u'0' && *p <= u'9'; ++p)
        value = std::min<int64_t>(value * 10 + (*p - u'0'), 1000);
    return negative ? 0 : int32_t(std::min<int64_t>(value, 100));
}

cRGBAPixel ReadVariationColor(const cWString& key, cRGBAPixel current) {
    // Written in the same form as WriteColor uses, so a missing key yields the current red, green
    // and blue.
    const cWString fallback = cWString::Format(u"%d %d %d", int32_t(current.r), int32_t(current.g), int32_t(current.b));
    int32_t rgb[3];
    ReadThreeIntegers(GetConfigString(kVariationSection, key, fallback), rgb);
    // The numbers are packed without a range test, as the setting has always been read.
    const uint32_t packed = uint32_t(rgb[0]) * 65536u | uint32_t(rgb[1]) * 256u | uint32_t(rgb[2]);
    // Alpha is not stored; it is set here, so the colour is opaque whatever was read. The text "12
    // 34" packs to 0x0c2200 and becomes 0xff0c2200.
    return ArgbPixel(packed | 0xff000000u);
}

void WriteColor(const cWString& key, cRGBAPixel color) {
    SetConfigString(kVariationSection, key,
                    cWString::Format(u"%d %d %d", int32_t(color.r), int32_t(color.g), int32_t(color.b)));
}

void WriteLock(bool locked) {
    SetConfigString(kVariationSection, kKeyLock, cWString(locked ? u"1" : u"0"));
}

} // namespace

cColorPanelVariation::cColorPanelVariation() : mBaseA(PenColorValue(0)), mBaseB(PenColorValue(1)) {}

int32_t cColorPanelVariation::ContentWidth() const {
    return kContentWidth;
}

int32_t cColorPanelVariation::ContentHeight() const {
    return kContentHeight;
}

// While locked the base colours stand still, so pen changes need no new rows. Callers that may
// have altered the spreading or loaded other base colours pass force, or their change would not
// reach a locked grid.
void cColorPanelVariation::ComputeRows(bool force) {
    if (mLocked && !force)
        return;
    double h = 0;
    double s = 0;
    double l = 0;
    RGBToHSL(mBaseA.r / 255.0, mBaseA.g / 255.0, mBaseA.b / 255.0, &h, &s, &l);
    // The reach of the hue rows to either side, in turns: 100 gives 1/6 (60 degrees), 50 gives
    // 1/12 (30 degrees). The nine entries run from -c to +c, with the unshifted hue at k = 4.
    const double c = mSpreading / 600.0;
    // The returned row decays to a pointer to its first pixel, so the assignments below write into
    // mRows itself.
    auto row = [this](eVariationRow which) { return mRows[int32_t(which)]; };
    for (int32_t k = 0; k < kVariationRowLength; ++k) {
        // The lightness and saturation rows move by eighths from the base value to its limit: with
        // l = 0.5, this row has 0.25 at k = 4 and 0 at k = 8.
        row(eVariationRow::kDarker)[k] = FromHSL(h, s, l - k * l / 8.0);
        row(eVariationRow::kLighter)[k] = FromHSL(h, s, l + k * (1.0 - l) / 8.0);
        row(eVariationRow::kLessSaturated)[k] = FromHSL(h, s - k * s / 8.0, l);
        // A grey has no hue to saturate towards.
        row(eVariationRow::kMoreSaturated)[k] = s == 0.0 ? mBaseA : FromHSL(h, s + k * (1.0 - s) / 8.0, l);
        // Half a turn away is the opposite hue. For red (h = 0) at spreading 100 the row runs from
        // 1/3 (green) over 1/2 (cyan) to 2/3 (blue).
        row(eVariationRow::kComplementary)[k] = FromHSL(h + 0.5 - c + k * 2.0 * c / 8.0, s, l);
        row(eVariationRow::kNeighbouring)[k] = FromHSL(h - c + k * 2.0 * c / 8.0, s, l);
        row(eVariationRow::kBlend)[k] = {BlendByte(mBaseA.b, mBaseB.b, k), BlendByte(mBaseA.g, mBaseB.g, k),
                                         BlendByte(mBaseA.r, mBaseB.r, k), BlendByte(mBaseA.a, mBaseB.a, k)};
    }
}

cRGBAPixel cColorPanelVariation::GetSwatchColor(int32_t gadget) const {
    if (gadget < kVariationFirstSwatch || gadget > kVariationLastSwatch)
        return {0, 0, 0, 255};
    // Gadget 40, for example, gives (40 - 1) / 9 = 4, the blend entry, and column 40 - 37 = 3.
    const cShownRow& shown = kShownRows[(gadget - kVariationFirstSwatch) / kVariationRowLength];
    return mRows[int32_t(shown.row)][gadget - shown.firstGadget];
}

void cColorPanelVariation::ApplySwatches() {
    if (mArea == nullptr)
        return;
    for (int32_t gadget = kVariationFirstSwatch; gadget <= kVariationLastSwatch; ++gadget)
        mArea->SetGadgetColor(gadget, ToArgb(GetSwatchColor(gadget)), kSwatchColorFlags);
}

void cColorPanelVariation::Build(cAIRequester* area) {
    if (area == nullptr)
        return;
    cColorSubPanel::Build(area);
    cAIRequester::BeginUpdate(area);
    // Forced so that a locked panel gets its rows too; the unforced call near the end does nothing
    // for it.
    ComputeRows(true);

    const cIntRect inner = area->GetRect(0);
    const int32_t width = inner.width;
    int32_t y = inner.y;
    for (const cShownRow& shown : kShownRows) {
        if (shown.separatorAbove != 0) {
            // The line is 2 high and sits in the middle of its pitch of 4, with one unit free
            // above and below.
            area->AddSeparator(shown.separatorAbove, 0, cIntRect{false, inner.x, y + 1, width, 2}, cWString());
            y += kSeparatorPitch;
        }
        for (int32_t k = 0; k < kVariationRowLength; ++k) {
            const int32_t id = shown.firstGadget + k;
            area->AddStatButton(id, cIntRect{false, inner.x + k * kSwatchPitch, y, kSwatchSize, kSwatchSize},
                                cWString());
            area->SetGadgetHelp(id, GetLocalizedText(shown.help), cWString());
            // The second button opens the swatches' context menu.
            area->SetGadgetRightButton(id, true);
        }
        y += kVariationRowPitch;
    }

    // The spreading line: label, field (shown with "%") and the drag gadget at the right.
    const int32_t dragX = inner.x + width - kDragWidth;
    const int32_t fieldX = inner.x + width / 2;
    area->AddDragButton(kVariationSpreadingDrag, cIntRect{false, dragX, y, kDragWidth, kVariationLineHeight},
                        cWString());
    area->SetGadgetHelp(kVariationSpreadingDrag, GetLocalizedText(kHelpSpreadingDrag), cWString());
    // The widths are held to at least 1 so that a narrow area cannot make them zero or negative.
    // With a width of 179 the field starts at 89 and the drag gadget at 158, which leaves 158 - 3
    // - 89 = 66 for the field.
    area->AddStringGadget(kVariationSpreadingField,
                          cIntRect{false, fieldX, y, std::max(dragX - kVariationGap - fieldX, 1), kVariationLineHeight},
                          cWString::Format(u"%d", mSpreading));
    area->SetStringGadgetSuffix(kVariationSpreadingField, cWString(u"%"));
    area->AddTextAligned(
        kVariationSpreadingLabel,
        cIntRect{false, inner.x, y, std::max(fieldX - kVariationGap - inner.x, 1), kVariationLineHeight},
        GetLocalizedText(kTextSpreading), kAlignRight);
    y += kVariationRowPitch;

    // The lock line: the info text and the lock button at the right.
    const int32_t lockX = inner.x + width - kVariationLineHeight;
    area->AddToggleGadget(kVariationLockButton, cIntRect{false, lockX, y, kVariationLineHeight, kVariationLineHeight},
                          cWString(), mLocked);
    // Without an icon the lock button merely lacks its picture.
    if (cRGBABlock* icon = LoadIconCopy(cWString(u"Lock.dip")))
        cAIRequester::SetGadgetImage(area, kVariationLockButton, icon, 0);
    area->SetGadgetHelp(kVariationLockButton, GetLocalizedText(kHelpLock), cWString());
    area->AddInvertedText(
        kVariationInfoLine,
        cIntRect{false, inner.x, y, std::max(lockX - kVariationGap - inner.x, 1), kVariationLineHeight}, cWString());

    cAIRequester::EndUpdate(area);
    // The steps below work on mArea, so they are skipped if the requester is gone or the panel has
    // meanwhile moved to another area.
    if (!IsRequesterValid(area) || mArea != area)
        return;
    if (!mLocked) {
        mBaseA = PenColorValue(0);
        mBaseB = PenColorValue(1);
    }
    ComputeRows(false);
    ApplySwatches();
    UpdateColorInfoText();
}

// While locked, base colours and rows stay as they are, but the swatches and the info text are
// still refreshed.
void cColorPanelVariation::SyncToCurrentColor() {
    if (mArea == nullptr)
        return;
    if (!mLocked) {
        mBaseA = PenColorValue(0);
        mBaseB = PenColorValue(1);
    }
    ComputeRows(false);
    ApplySwatches();
    UpdateColorInfoText();
}

void cColorPanelVariation::ShowInfo(const cWString& text) {
    if (mArea != nullptr)
        mArea->SetGadgetLabel(kVariationInfoLine, text);
}

void cColorPanelVariation::ToggleLock() {
    mLocked = !mLocked;
    cAIRequester::SelectGadget(mArea, kVariationLockButton, mLocked);
    WriteLock(mLocked);
    // The colours are stored only with the lock on, matching LoadSettings, which reads them only
    // then.
    if (mLocked) {
        WriteColor(kKeyColorA, mBaseA);
        WriteColor(kKeyColorB, mBaseB);
    }
    // Runs after mLocked has changed: on unlocking it takes over the pens at once, on locking it
    // leaves the base colours alone.
    SyncToCurrentColor();
}

void cColorPanelVariation::SpreadingTyped() {
    // Anything that is not a number reads as 0; the field keeps what was typed.
    mSpreading = ReadClampedPercent(cAIRequester::GetGadgetText(mArea, kVariationSpreadingField));
    ComputeRows(true);
    ApplySwatches();
}

void cColorPanelVariation::SpreadingStepped(int32_t step) {
    // The sum is formed in 64 bits so that a huge step cannot overflow before the clamp; 50 with a
    // step of -500 ends at 0.
    mSpreading = int32_t(std::clamp<int64_t>(int64_t(mSpreading) + step, 0, 100));
    ComputeRows(true);
    ApplySwatches();
    cAIRequester::SetStringGadgetText(mArea, kVariationSpreadingField, cWString::Format(u"%d", mSpreading));
}

void cColorPanelVariation::SwatchReleased(cAIRequester* area, int32_t gadget, int32_t buttons) {
    if ((buttons & 2) != 0) {
        if (nColorVariation::Hooks().PopupSwatchMenu(area) != kVariationMenuCustomPanel)
            return;
        // Ids start at 1, so the last id is also the number of swatches. The array lives only for
        // this call, so the hook has to take what it needs before returning.
        uint32_t colors[kVariationLastSwatch];
        for (int32_t id = kVariationFirstSwatch; id <= kVariationLastSwatch; ++id)
            colors[id - kVariationFirstSwatch] = ToArgb(GetSwatchColor(id));
        nColorVariation::Hooks().NewCustomPanelFromColors(colors, kVariationLastSwatch);
        return;
    }
    // The A pen takes the swatch whichever pen the panel edits.
    nCurrentColor::Hooks().SetAPenColor(GetSwatchColor(gadget));
}

int64_t cColorPanelVariation::HandleEvent(cAIRequester* area, uint32_t code, void* data) {
    // Passed on before data is treated as a pointer event, so deletion is handled whatever data
    // holds.
    if (code == kEventDeleted)
        return cColorSubPanel::HandleEvent(area, code, data);
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    if (pointer == nullptr || area != mArea)
        return 1;
    if (code == kEventReleased) {
        const int32_t gadget = pointer->gadget;
        if (gadget == kVariationLockButton) {
            ToggleLock();
        } else if (gadget == kVariationSpreadingField) {
            SpreadingTyped();
        } else if (gadget == kVariationInfoLine) {
            CycleColorInfoMode();
            UpdateColorInfoText();
        } else if (gadget >= kVariationFirstSwatch && gadget <= kVariationLastSwatch) {
            SwatchReleased(area, gadget, pointer->buttons);
        }
    } else if (code == kEventStepped && pointer->gadget == kVariationSpreadingDrag) {
        SpreadingStepped(pointer->value);
    }
    return 1;
}

void cColorPanelVariation::LoadSettings() {
    // Each current value serves as the fallback, so a missing key changes nothing.
    mSpreading = GetConfigString(kVariationSection, kKeySpreading, cWString::Format(u"%d", mSpreading)).ToInt();
    mLocked = GetConfigString(kVariationSection, kKeyLock, cWString::Format(u"%d", mLocked ? 1 : 0)).ToInt() != 0;
    if (mLocked) {
        mBaseA = ReadVariationColor(kKeyColorA, mBaseA);
        mBaseB = ReadVariationColor(kKeyColorB, mBaseB);
    }
    // Forced because the lock may just have been loaded as on, which would otherwise leave the
    // rows of the earlier base colours. The gadgets are not touched here.
    ComputeRows(true);
}

// When unlocked, colours stored by an earlier lock remain in the configuration; LoadSettings
// ignores them while the stored lock is 0.
void cColorPanelVariation::SaveSettings() {
    WriteLock(mLocked);
    if (mLocked) {
        WriteColor(kKeyColorA, mBaseA);
        WriteColor(kKeyColorB, mBaseB);
    }
    SetConfigString(kVariationSection, kKeySpreading, cWString::Format(u"%d", mSpreading));
}

cColorPanelVariation& GetColorPanelVariation() {
    // Constructed on the first call, which is when the pens are first read; a namespace-scope
    // object could read them before start-up has got that far.
    static cColorPanelVariation variation;
    return variation;
}
