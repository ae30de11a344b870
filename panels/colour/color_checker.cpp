/*
 * Tests the current frame against a list of allowed colours and turns the clip's display buffer
 * into the black and white result. One settings object and one preset list live in function-local
 * statics, and the check, the overlay and the panel work on these. Selecting the shape installs a
 * redraw callback through which a full redraw reaches Run; it composes the frame, sorts the pixels
 * into a mask, adjusts the mask, repaints and gathers the holes that the overlay outlines. Load
 * and Save carry settings and presets through a config file, with a key prefix telling the records
 * of one section apart.
 */
#include "panels/colour/color_checker.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/frame_composition.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/config_file.h"
#include "foundation/config_key_count.h"
#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "image/mask_block.h"
#include "image/mask_fill.h"
#include "image/mask_morphology.h"
#include "image/rgba_block.h"
#include "tools/framework/paint_context.h"
#include "tools/shapes/shape.h"
#include "tools/shapes/shape_selection.h"

namespace {

constexpr uint32_t kCcTextColorCheckerShape = 11081148;
// Mask values of the check: a stray colour, a hole candidate, an allowed colour.
constexpr uint16_t kCcMaskStray = 0;
// Differs from 0, so the repaint clears such a pixel like an allowed one, and from 65535, so the
// hole search can still tell the two apart.
constexpr uint16_t kCcMaskHoleCandidate = 2;
constexpr uint16_t kCcMaskAllowed = 65535;

const char16_t kCcSettingsSection[] = u"ColorChecker";
const char16_t kCcPresetsSection[] = u"ColorCheckerPresets";

// The prefix goes directly before the name: preset 3 stores its name under "3Name", while the
// current settings use an empty prefix and plain "Name".
cWString CcKey(const cWString& prefix, const char16_t* name) {
    return prefix + cWString(name);
}

// "red green blue alpha" of a B, G, R, A word, and back.
cWString CcColorText(uint32_t color) {
    // The alpha byte is the top one but is written last: 0xFF102030 becomes "16 32 48 255".
    return cWString::Format(u"%d %d %d %d", int32_t(color >> 16 & 0xff), int32_t(color >> 8 & 0xff),
                            int32_t(color & 0xff), int32_t(color >> 24));
}

int32_t CcClamp(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : (value > high ? high : value);
}

// Insert sorts after each record, so a preset's place in the list need not be its index in the
// file. A negative count reads nothing.
void CcReadPresets(cColorCheckerPresetList& list, const cConfigFileInterface& file, const cWString& section) {
    // Counts are clipped to the keys the section holds: every stored preset and colour takes one.
    const int32_t count = std::min(file.GetInt(section, cWString(u"Count"), 0), CountSectionKeys(file, section));
    for (int32_t i = 0; i < count; ++i) {
        // A new record for each preset, because Load adds colours to those already held; a shared
        // one would pass the colours of preset 0 on to preset 1.
        cColorCheckerSettings record;
        record.Load(file, section, cWString::Format(u"%d", i));
        list.Insert(record);
    }
}

} // namespace

// ---- The settings record ----------------------------------------------------------------------------------------

void cColorCheckerSettings::Load(const cConfigFileInterface& file, const cWString& section, const cWString& prefix) {
    // A damaged count cannot make the loop run long: a count of 1000000 in a section of 12 keys
    // gives at most 12 rounds.
    const int32_t count =
        std::min(file.GetInt(section, CcKey(prefix, u"ExcludeColorCount"), 0), CountSectionKeys(file, section));
    for (int32_t i = 0; i < count; ++i)
        AddExcludeColor(file.GetColor(section, prefix + cWString::Format(u"ExcludeColor_%d", i), 0));
    Name = file.GetString(section, CcKey(prefix, u"Name"), u"");
    ExcludeRange = file.GetInt(section, CcKey(prefix, u"ExcludeColorRange"), 0);
    ExcludeExpand = file.GetInt(section, CcKey(prefix, u"ExcludeColorExpand"), 0);
    ShowHoles = file.GetBool(section, CcKey(prefix, u"ShowHoles"), false);
    // The defaults 16 and 30 equal the initial values of the fields, so a section without these
    // keys gives the same limits as a new record.
    HoleMaxSize = file.GetInt(section, CcKey(prefix, u"HoleMaxSize"), 16);
    HoleMaxAlpha = file.GetInt(section, CcKey(prefix, u"HoleMaxAlpha"), 30);
}

// Colour keys left over from a longer list do no harm, since Load stops at the count: after going
// from 5 colours to 3, ExcludeColor_3 and ExcludeColor_4 are not read.
void cColorCheckerSettings::Save(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const {
    file.SetInt(section, CcKey(prefix, u"ExcludeColorCount"), int32_t(ExcludeColors.size()));
    for (size_t i = 0; i < ExcludeColors.size(); ++i)
        file.SetString(section, prefix + cWString::Format(u"ExcludeColor_%d", int32_t(i)),
                       CcColorText(ExcludeColors[i]));
    file.SetString(section, CcKey(prefix, u"Name"), Name);
    file.SetInt(section, CcKey(prefix, u"ExcludeColorRange"), ExcludeRange);
    file.SetInt(section, CcKey(prefix, u"ExcludeColorExpand"), ExcludeExpand);
    file.SetString(section, CcKey(prefix, u"ShowHoles"), ShowHoles ? u"1" : u"0");
    file.SetInt(section, CcKey(prefix, u"HoleMaxSize"), HoleMaxSize);
    file.SetInt(section, CcKey(prefix, u"HoleMaxAlpha"), HoleMaxAlpha);
}

void cColorCheckerSettings::ApplyPreset(const cColorCheckerSettings& preset) {
    Name = preset.Name;
    ExcludeColors = preset.ExcludeColors;
    ExcludeRange = preset.ExcludeRange;
    ExcludeExpand = preset.ExcludeExpand;
    ShowHoles = preset.ShowHoles;
    HoleMaxAlpha = preset.HoleMaxAlpha;
    HoleMaxSize = preset.HoleMaxSize;
    // The panel polls this flag in its idle event and rebuilds its colour list when it is set.
    Changed = true;
    // The holes belong to the last check of a frame, not to a preset. Swapping with an empty
    // vector also gives up the storage, which clear() need not do.
    std::vector<cColorCheckerHole>().swap(Holes);
}

// Whole words are compared, alpha included, so 0xFF102030 and 0x00102030 are two entries although
// Run looks only at their colour bytes.
void cColorCheckerSettings::AddExcludeColor(uint32_t color) {
    if (std::find(ExcludeColors.begin(), ExcludeColors.end(), color) == ExcludeColors.end())
        ExcludeColors.push_back(color);
}

// An index outside the list is ignored. Later colours move down by one, so indices taken before
// the call no longer fit.
void cColorCheckerSettings::RemoveExcludeColor(int32_t index) {
    if (index >= 0 && index < int32_t(ExcludeColors.size()))
        ExcludeColors.erase(ExcludeColors.begin() + index);
}

void cColorCheckerSettings::SetRange(int32_t value) {
    ExcludeRange = CcClamp(value, 0, 255);
}

// Positive values widen the allowed areas, negative ones the stray areas; 15 becomes 10 and -15
// becomes -10.
void cColorCheckerSettings::SetExpand(int32_t value) {
    ExcludeExpand = CcClamp(value, -10, 10);
}

void cColorCheckerSettings::SetHoleMaxAlpha(int32_t value) {
    HoleMaxAlpha = CcClamp(value, 0, 255);
}

void cColorCheckerSettings::SetHoleMaxSize(int32_t value) {
    HoleMaxSize = std::max(value, 0);
}

// ---- The check ---------------------------------------------------------------------------------------------------

void cColorCheckerSettings::Run(cMultiProject* clip) {
    // Each early return leaves the hole list of the previous check in place.
    if (clip == nullptr)
        return;
    cRGBABlock* display = clip->GetDisplayBuffer();
    if (display == nullptr || !display->HasPixels())
        return;
    const int32_t width = display->Width();
    const int32_t height = display->Height();
    // The check reads from the same buffer it paints its result into, so the frame has to be
    // composed afresh first; otherwise a second run would classify the black and white of the
    // first.
    ComposeProjectFrame(*display, clip, clip->mCurrentFrame, 0);
    // With nothrow a failed allocation gives a null pointer, while a block that exists may still
    // lack its samples; both cases are tested before any row is used.
    std::unique_ptr<cMask16Block> mask(new (std::nothrow) cMask16Block(width, height, 1));
    std::unique_ptr<cMask16Block> visited(new (std::nothrow) cMask16Block(width, height, 1));
    if (mask == nullptr || visited == nullptr || !mask->HasSamples() || !visited->HasSamples())
        return;
    // Classify every pixel: nearly transparent, close to an allowed colour (compared straight), or stray.
    for (int32_t y = 0; y < height; ++y) {
        const cRGBAPixel* row = display->Row(y);
        uint16_t* out = mask->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const cRGBAPixel p = row[x];
            // Alpha is tested before colour, so a faint pixel counts as a hole candidate even if
            // its colour is allowed. With a limit of 0 or more, alpha 0 ends here and does not
            // reach the divisions below.
            if (int32_t(p.a) <= HoleMaxAlpha) {
                out[x] = kCcMaskHoleCandidate;
                continue;
            }
            int32_t b = p.b, g = p.g, r = p.r;
            if (p.a != 255) {
                // Undoes the premultiplication, since the allowed colours are straight: a stored
                // 64 at alpha 128 gives 64 * 255 / 128 = 127.
                b = b * 255 / p.a;
                g = g * 255 / p.a;
                r = r * 255 / p.a;
            }
            uint16_t value = kCcMaskStray;
            for (const uint32_t allowed : ExcludeColors) {
                // The mean distance of the three channels, rounded down. Differences of 3, 1 and 0
                // give 4 / 3 = 1, which passes from range 1 on; a sum of 2 gives 0 and passes even
                // at range 0. The alpha byte of the allowed colour plays no part.
                const int32_t d = (std::abs(b - int32_t(allowed & 0xff)) + std::abs(g - int32_t(allowed >> 8 & 0xff)) +
                                   std::abs(r - int32_t(allowed >> 16 & 0xff))) /
                                  3;
                if (d <= ExcludeRange) {
                    value = kCcMaskAllowed;
                    break;
                }
            }
            out[x] = value;
        }
    }
    // Grow the allowed areas (over hole candidates too), or let the stray areas grow into them.
    if (ExcludeExpand > 0)
        MaskGrowShrink(mask.get(), 1.0, ExcludeExpand, ExcludeExpand, 0, 0, width, height, kCcMaskAllowed);
    else if (ExcludeExpand < 0)
        MaskShrink(mask.get(), 1.0, -ExcludeExpand, -ExcludeExpand, 0, 0, width, height);
    // Allowed and unpainted pixels clear, stray ones black with their own coverage.
    for (int32_t y = 0; y < height; ++y) {
        // The stray pixels keep their alpha from the composed frame, so this pass must come before
        // the white is laid behind them.
        cRGBAPixel* row = display->Row(y);
        const uint16_t* in = mask->Row(y);
        for (int32_t x = 0; x < width; ++x)
            row[x] = in[x] != kCcMaskStray ? cRGBAPixel{} : cRGBAPixel{0, 0, 0, row[x].a};
    }
    // The holes: the 4-connected regions of hole candidates whose box is small enough, in scan order.
    Holes.clear();
    // The search uses the mask after growing or shrinking, so the expand setting changes which
    // holes are found and how large they are.
    for (int32_t y = 0; y < height; ++y) {
        const uint16_t* in = mask->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            // The visited mask keeps a region already measured from being listed again from its
            // other pixels.
            if (in[x] != kCcMaskHoleCandidate || visited->Row(y)[x] != 0)
                continue;
            const cIntRect box = MaskSeedFillBounds4(mask.get(), visited.get(), x, y);
            // The limit applies to the area of the box, not to the number of pixels: with 16, a 4
            // by 4 box passes and a line of 17 pixels does not. The product is taken in 64 bits
            // because two large sides can exceed 32 bits.
            if (int64_t(box.width) * box.height <= HoleMaxSize)
                Holes.push_back({box.x, box.y, box.width, box.height});
        }
    }
    // White shows wherever the pass above cleared a pixel; a stray pixel of alpha 128 ends up mid
    // grey, an opaque one stays black.
    const cRGBAPixel white{255, 255, 255, 255};
    display->FillRectBehind(0, 0, width - 1, height - 1, &white);
    clip->UpdateRegion(0, 0, width, height, 1);
}

// ---- The presets --------------------------------------------------------------------------------------------------

void cColorCheckerPresetList::Load(const cConfigFileInterface& file, const cWString& section) {
    // Cleared even if the section holds no presets; LoadColorCheckerPresets relies on the empty
    // list to detect that case.
    mItems.clear();
    CcReadPresets(*this, file, section);
}

void cColorCheckerPresetList::Merge(const cConfigFileInterface& file, const cWString& section) {
    CcReadPresets(*this, file, section);
}

// The index written is the place in the sorted list, so a preset's keys can move to another prefix
// from one save to the next.
void cColorCheckerPresetList::Save(cConfigFileInterface& file, const cWString& section) const {
    file.SetInt(section, cWString(u"Count"), Count());
    for (int32_t i = 0; i < Count(); ++i)
        mItems[size_t(i)].Save(file, section, cWString::Format(u"%d", i));
}

// Sorting may move any entry, so an index obtained earlier may now name another preset.
void cColorCheckerPresetList::Insert(const cColorCheckerSettings& settings) {
    mItems.push_back(settings);
    Sort();
}

void cColorCheckerPresetList::Remove(int32_t index) {
    RemoveRange(index, 1);
}

void cColorCheckerPresetList::RemoveRange(int32_t first, int32_t count) {
    if (first < 0 || first >= Count() || count <= 0)
        return;
    // Clips the range to the end of the list: with 5 presets, first 3 and count 10, two are
    // removed.
    count = std::min(count, Count() - first);
    mItems.erase(mItems.begin() + first, mItems.begin() + first + count);
}

void cColorCheckerPresetList::Sort() {
    // std::sort is not stable, so presets whose names differ only in case, or not at all, may
    // change places.
    std::sort(mItems.begin(), mItems.end(), [](const cColorCheckerSettings& a, const cColorCheckerSettings& b) {
        return a.Name.CompareNoCase(b.Name) < 0;
    });
}

cColorCheckerSettings& GetColorCheckerSettings() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static cColorCheckerSettings settings;
    return settings;
}

cColorCheckerPresetList& GetColorCheckerPresets() {
    static cColorCheckerPresetList presets;
    return presets;
}

// Without a configuration file the settings keep their initial values.
void LoadColorCheckerSettings() {
    if (const cConfigFile* file = GetConfigFile(nullptr))
        GetColorCheckerSettings().Load(*file, cWString(kCcSettingsSection), cWString());
}

void SaveColorCheckerSettings() {
    if (cConfigFile* file = GetConfigFile(nullptr))
        GetColorCheckerSettings().Save(*file, cWString(kCcSettingsSection), cWString());
}

void LoadColorCheckerPresets() {
    cColorCheckerPresetList& presets = GetColorCheckerPresets();
    if (const cConfigFile* file = GetConfigFile(nullptr))
        presets.Load(*file, cWString(kCcPresetsSection));
    // The installation's presets are read only if the list is still empty, which is also the case
    // after the user removed every preset and the empty list was saved.
    if (presets.Count() != 0 || cConfigManager::Get() == nullptr)
        return;
    cFilePath path = cConfigManager::Get()->GetInstallFolder();
    path.AppendComponent(cWString(u"data"));
    path.AppendComponent(cWString(u"colorchecker.conf"));
    const cConfigFile offered(path);
    presets.Load(offered, cWString(kCcPresetsSection));
}

void SaveColorCheckerPresets() {
    if (cConfigFile* file = GetConfigFile(nullptr))
        GetColorCheckerPresets().Save(*file, cWString(kCcPresetsSection));
}

// ---- The check view's shape ---------------------------------------------------------------------------------------

namespace {

// Zeroed until CheckerShape fills it; a null key means it has not been set up yet.
cShape gCheckerShape{};

// While the check view is current, a full redraw of the current clip runs the check instead of composing.
void CheckerRedrawHook(int32_t, int32_t, int32_t, int32_t) {
    if (IsColorCheckerActive())
        GetColorCheckerSettings().Run(GetCurrentProject());
}

void CheckerActivate(cShape*) {
    // The callback has to be in place before UpdateAll, so that this redraw can already run the
    // check.
    SetUpdateCallback(CheckerRedrawHook);
    if (cMultiProject* clip = GetCurrentProject())
        clip->UpdateAll();
    // Makes an open panel rebuild at its next idle event and show the new on or off state.
    GetColorCheckerSettings().SetChanged(true);
}

void CheckerDeactivate(cShape*, const cWString*) {
    // Clears the callback only if it is still this one, so that a callback installed by others
    // survives. This comes before UpdateAll, which then composes the ordinary picture.
    if (GetUpdateCallback() == CheckerRedrawHook)
        SetUpdateCallback(nullptr);
    if (cMultiProject* clip = GetCurrentProject())
        clip->UpdateAll();
    GetColorCheckerSettings().SetChanged(true);
}

// Pen input is swallowed, so drawing on the canvas has no effect while the check view is current.
void CheckerPenEvent(cShape*, cPenEvent&) {}

void CheckerDrawFeedback(cShape* shape) {
    if (shape->paintContext != nullptr)
        DrawColorCheckerRegions(shape->paintContext->clipAlias);
}

// Abort and Apply both just leave the view, as there is no pending stroke to drop or keep.
void CheckerAbort(cShape*, const cWString*) {
    ActivatePaintTargetEx(nullptr, false);
}

uint8_t CheckerApply(cShape*) {
    ActivatePaintTargetEx(nullptr, false);
    return 0;
}

cShape* CheckerShape() {
    if (gCheckerShape.key == nullptr) {
        // The shape keeps the address of the localised text, not a copy.
        gCheckerShape.displayName = &GetLocalizedText(kCcTextColorCheckerShape);
        gCheckerShape.key = "Color Checker";
        gCheckerShape.paints = 0;
        gCheckerShape.PenEvent = CheckerPenEvent;
        gCheckerShape.HideFeedback = ShapeNoOp;
        gCheckerShape.DrawFeedback = CheckerDrawFeedback;
        gCheckerShape.Deactivate = CheckerDeactivate;
        gCheckerShape.Activate = CheckerActivate;
        gCheckerShape.Abort = CheckerAbort;
        gCheckerShape.Apply = CheckerApply;
    }
    return &gCheckerShape;
}

} // namespace

cShape* SelectColorCheckerTool() {
    cShape* shape = CheckerShape();
    ActivatePaintTargetEx(shape, true);
    return shape;
}

bool IsColorCheckerActive() {
    // Before the first selection the key is null and the shape cannot be the current one.
    return gCheckerShape.key != nullptr && GetCurrentShape() == &gCheckerShape;
}

void EndColorCheckerTool() {
    if (IsColorCheckerActive())
        ActivatePaintTargetEx(nullptr, false);
}

void ActivateColorChecker() {
    // The test keeps the view from being activated a second time over itself.
    if (!IsColorCheckerActive())
        SelectColorCheckerTool();
}

void InactivateColorChecker() {
    EndColorCheckerTool();
}

void ToggleColorChecker() {
    if (IsColorCheckerActive())
        EndColorCheckerTool();
    else
        SelectColorCheckerTool();
}

void DrawColorCheckerRegions(cHudContext* overlay) {
    const cColorCheckerSettings& settings = GetColorCheckerSettings();
    if (overlay == nullptr || !settings.GetShowHoles())
        return;
    const std::vector<cColorCheckerHole> holes = settings.GetHoles();
    const cHudStyle red(0xFFFF0000u);
    for (const cColorCheckerHole& h : holes) {
        // Two pixels of margin on each side: a hole at x 10 with width 4 gets lines at 8 and 16.
        const double left = double(h.x) - 2, top = double(h.y) - 2;
        const double right = double(h.x) + h.width + 2, bottom = double(h.y) + h.height + 2;
        overlay->DrawLine(cPoint2D(left, top), cPoint2D(right, top), red);
        overlay->DrawLine(cPoint2D(right, top), cPoint2D(right, bottom), red);
        overlay->DrawLine(cPoint2D(right, bottom), cPoint2D(left, bottom), red);
        overlay->DrawLine(cPoint2D(left, bottom), cPoint2D(left, top), red);
    }
}

// While the view is off, changed settings are simply kept and take effect when it is next switched
// on.
void RefreshColorCheckerView() {
    if (!IsColorCheckerActive())
        return;
    RefreshCurrentImage(true);
    if (cMultiProject* clip = GetCurrentProject())
        clip->SetRedrawPending();
}
