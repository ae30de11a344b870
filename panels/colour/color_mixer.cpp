/*
 * Runs the colour panel's paint mixers, from mouse strokes to the files that keep them.
 * HandleEvent sends canvas presses, moves and releases to handlers that either paint through
 * MixerStroke or pick a colour into the edited pen, and a right click leads through the context
 * menu to RunMenuItem. Paint goes into the current mixer's own image, and mDisplay, the picture of
 * the canvas gadget, receives copies of it. The list mMixers owns the mixers while mCurrent only
 * points at one of them, so code that frees mixers must also reset mCurrent. LoadSettings fills
 * the list, Build creates the brush and the canvas picture, and SaveSettings writes changed mixers
 * and then empties the list.
 */
#include "panels/colour/color_mixer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/multi_project.h"
#include "formats/deep_file.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/value_requester.h"
#include "image/rgba_block.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/current_color.h"
#include "panels/colour/internal/colour_panel_common.h"
#include "panels/colour/mixer_brush.h"
#include "panels/internal/panel_window.h"

namespace nColorMixer {
namespace {
cMixerHooks gDefaultHooks;
// Borrowed, not owned: an installed hooks object must stay alive until another one, or null, is
// installed in its place.
cMixerHooks* gHooks = &gDefaultHooks;
} // namespace

int32_t cMixerHooks::PopupMenu(cAIMenu* menu) {
    return menu->Popup(-1);
}

// RequestString answers 0 for OK, which becomes true here; the callers leave without changing any
// mixer on false.
bool cMixerHooks::RequestName(const cWString& prompt, cWString& name) {
    return RequestString(prompt, &name) == 0;
}

bool cMixerHooks::AskYesNo(const cWString& message) {
    return nBase::nUserInteraction::AskYesNoDefault(message);
}

cMixerHooks& Hooks() {
    return *gHooks;
}

void InstallHooks(cMixerHooks* hooks) {
    gHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}

} // namespace nColorMixer

namespace {

constexpr int32_t kModifierShift = 1;
constexpr int32_t kModifierControl = 2;

// Ids of localised texts; the prompt is shared by the two "new" commands and by renaming.
constexpr uint32_t kTextNewMixerPrompt = 21510;
constexpr uint32_t kTextCopyPrefix = 21511;
constexpr uint32_t kTextUnnamedMixer = 21512;
constexpr uint32_t kTextImportTitle = 21513;
constexpr uint32_t kTextExportTitle = 21514;
constexpr uint32_t kTextDeleteQuestion = 21515;
constexpr uint32_t kTextMixersMenu = 10521529;
constexpr uint32_t kTextPick = 21520;
constexpr uint32_t kTextClear = 21521;
constexpr uint32_t kTextNewMenu = 21522;
constexpr uint32_t kTextNewBlank = 11021416;
constexpr uint32_t kTextNewFromPicture = 11021417;
constexpr uint32_t kTextDuplicate = 21523;
constexpr uint32_t kTextRename = 21524;
constexpr uint32_t kTextDelete = 21525;
constexpr uint32_t kTextFileMenu = 21526;
constexpr uint32_t kTextImport = 21527;
constexpr uint32_t kTextExport = 21528;
constexpr uint32_t kTextRestore = 21529;
constexpr uint32_t kHelpCanvas = 21530;
constexpr uint32_t kHelpInfo = 21531;

// Layout in interface units.
constexpr int32_t kLineHeight = 17;
constexpr int32_t kGap = 3;
// The part of the mixer copied to the canvas around a painted segment: the dab's reach and a little more.
constexpr int32_t kSegmentMargin = 14;
constexpr uint32_t kImageScalable = 0x4;

const cWString kMixerSection(u"ColorPanel_Mixer");
const cWString kMixersFolder(u"mixers");

// A premultiplied pixel as an opaque colour.
cRGBAPixel Unpremultiplied(cRGBAPixel p) {
    // A fully transparent pixel has no colour to recover and would divide by zero, so it reads as
    // opaque black.
    if (p.a == 0)
        return {0, 0, 0, 255};
    // Adding half of alpha rounds to the nearest value: a channel of 64 with alpha 128 gives
    // (16320 + 64) / 128 = 128. The limit of 255 catches a channel larger than its alpha, which
    // would otherwise wrap in the 8-bit result.
    auto channel = [&](uint8_t c) { return uint8_t(std::min(255, (int32_t(c) * 255 + p.a / 2) / p.a)); };
    return {channel(p.b), channel(p.g), channel(p.r), 255};
}

// Copies a rectangle between two images at the same place, clipped to both.
void CopySameRect(const cRGBABlock* source, cRGBABlock* destination, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // Null images are accepted, so painting works while no canvas picture exists and EnsureSize
    // may pass a missing old image.
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels())
        return;
    // The right and bottom ends are exclusive. A rectangle wholly outside either image ends up
    // with its start at or past its end, and the loops then copy nothing.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min({x1, source->Width(), destination->Width()});
    y1 = std::min({y1, source->Height(), destination->Height()});
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            destination->At(x, y) = source->At(x, y);
}

// The current value travels as the default text, and the text that comes back is parsed, so the
// caller's present setting serves as the default.
int32_t ReadSectionInt(const cWString& section, const cWString& key, int32_t current) {
    return GetConfigString(section, key, cWString::Format(u"%d", current)).ToInt();
}

// Guards the work on the "mixers" folder: without a configuration file no mixer path is formed, no
// folder is read and a reset deletes nothing.
bool HasConfigurationSet() {
    return cConfigManager::Get()->ConfigFile() != nullptr;
}

// Supplies a text for display only; the mixer itself keeps its empty name.
cWString UnnamedOr(const cWString& name) {
    return name.IsEmpty() ? GetLocalizedText(kTextUnnamedMixer) : name;
}

// Files of a folder and its sub-folders, in the order the listing gives them.
void CollectFiles(const cFilePath& folder, std::vector<cFilePath>& files) {
    cWStringList names;
    // A folder that cannot be listed adds nothing, and the files already collected stay in the
    // list.
    if (!folder.ListNames(names))
        return;
    for (int32_t i = 0; i < names.Count(); ++i) {
        const cFilePath entry = cFilePath::Combine(folder, names[i]);
        // The recursion puts a sub-folder's files at the place where the sub-folder stood in the
        // listing.
        if (entry.IsDirectory())
            CollectFiles(entry, files);
        else
            files.push_back(entry);
    }
}

// Copies a tree into a folder; a folder whose copy fails as a whole is copied entry by entry.
void CopyTreeInto(const cFilePath& source, const cFilePath& destination) {
    // The test both rejects a missing source and tries the copy in one go; the slower walk below
    // runs only when that copy reports failure.
    if (!source.IsDirectory() || cFilePath::CopyRecursive(source, destination))
        return;
    // The failed copy may not have created the folder, and the entries below need it.
    destination.MakeDirectory(true, 0777);
    cWStringList names;
    if (!source.ListNames(names))
        return;
    for (int32_t i = 0; i < names.Count(); ++i) {
        const cFilePath from = cFilePath::Combine(source, names[i]);
        const cFilePath to = cFilePath::Combine(destination, names[i]);
        // Results are ignored for single entries, so one file that cannot be copied does not hold
        // back its neighbours.
        if (from.IsDirectory())
            CopyTreeInto(from, to);
        else
            cFilePath::CopyRecursive(from, to);
    }
}

} // namespace

cColorMixer::cColorMixer() : mImage(new cRGBABlock(kMixerNewWidth, kMixerNewHeight)) {}

cColorMixer::~cColorMixer() {
    delete mImage;
}

void cColorMixer::EnsureSize(int32_t width, int32_t height) {
    const int32_t oldWidth = mImage != nullptr ? mImage->Width() : 0;
    const int32_t oldHeight = mImage != nullptr ? mImage->Height() : 0;
    // Both dimensions must suffice; being too small in one of them replaces the whole image.
    if (oldWidth >= width && oldHeight >= height)
        return;
    // The old size takes part in the maximum so that no paint is cut off. A 170 x 97 mixer asked
    // for 100 x 120 becomes 190 x 120: the width rises to the growth minimum although 100 was
    // already covered.
    auto* grown =
        new cRGBABlock(std::max({width, oldWidth, kMixerGrowWidth}), std::max({height, oldHeight, kMixerNewHeight}));
    CopySameRect(mImage, grown, 0, 0, oldWidth, oldHeight);
    // The old pixels have been copied by now. A pointer to mImage taken before this call dangles
    // afterwards, so callers must read the member again.
    delete mImage;
    mImage = grown;
}

// With the folder "/set/mixers", the file "/set/mixers/oils/red.dip" first becomes
// "/oils/red.dip", then loses its leading slash and its extension and ends as "oils/red".
// GetMixerFilePath turns such a name back into a path.
cWString MixerNameFromPath(const cWString& file, const cWString& folder) {
    cWString name;
    // An empty folder text counts as not found, which selects the bare file name below.
    const int32_t at = folder.IsEmpty() ? -1 : file.Find(folder);
    if (at >= 0) {
        // Only the folder's own text is cut out; whatever stands before it in the path stays in
        // the name.
        name = cWString(file.Text(), at) + cWString(file.Text() + at + folder.Length());
        for (int32_t i = 0; i < name.Length(); ++i)
            if (name[i] == u'\\')
                name = cWString(name.Text(), i) + u"/" + cWString(name.Text() + i + 1);
        if (name.Length() > 0 && name[0] == u'/')
            name = cWString(name.Text() + 1);
    } else {
        // The scan runs forward and moves the start past every separator, so the last separator
        // decides; a path without one is taken whole.
        int32_t start = 0;
        for (int32_t i = 0; i < file.Length(); ++i)
            if (file[i] == u'/' || file[i] == u':' || file[i] == u'\\')
                start = i + 1;
        name = cWString(file.Text() + start);
    }
    // An extension is a dot within the last five characters, not the first character.
    for (int32_t i = name.Length() - 1; i >= std::max(1, name.Length() - 5); --i)
        if (name[i] == u'.')
            return cWString(name.Text(), i);
    return name;
}

cFilePath GetMixersFolder() {
    return cConfigManager::Get()->GetSetFolderFile(kMixersFolder);
}

bool GetMixerFilePath(const cWString& name, cFilePath* path) {
    if (!HasConfigurationSet())
        return false;
    // A "/" in the name makes sub-folders, so "oils/red" leads to "oils" inside the mixers folder
    // and "red.dip" in it.
    cWStringList components;
    name.Split(components, cWString(u"/"));
    if (components.Count() == 0)
        return false;
    cFilePath file = GetMixersFolder();
    for (int32_t i = 0; i < components.Count(); ++i) {
        // Checked before the component is appended. On any refusal the caller's path is left
        // untouched, because it is assigned only at the end.
        if (!cFilePath::IsSafeComponent(components[i]))
            return false;
        file.AppendComponent(components[i]);
    }
    file.SetExtensionName(cWString(u"dip"));
    *path = file;
    return true;
}

cColorPanelMixer::~cColorPanelMixer() {
    FreeAllMixers();
}

// An index outside the list gives null, including index 0 of an empty list; the menu and the
// settings load rely on this instead of checking the range themselves.
cColorMixer* cColorPanelMixer::GetMixer(int32_t index) const {
    return index >= 0 && index < mMixers.Count() ? static_cast<cColorMixer*>(mMixers[index]) : nullptr;
}

// Found by pointer, so the answer changes when the list is sorted; SaveSettings raises a negative
// answer to 0.
int32_t cColorPanelMixer::GetCurrentIndex() const {
    return mMixers.IndexOf(mCurrent);
}

void cColorPanelMixer::FreeAllMixers() {
    for (int32_t i = 0; i < mMixers.Count(); ++i)
        delete static_cast<cColorMixer*>(mMixers[i]);
    mMixers.RemoveAt(0, mMixers.Count());
    // The pointer would otherwise refer to a deleted mixer. The canvas keeps its last picture
    // until RefreshCanvas is called.
    mCurrent = nullptr;
}

// The list owns the result, but it does not become current here: callers first read the size of
// the previous current mixer and then switch.
cColorMixer* cColorPanelMixer::AppendNewMixer() {
    auto* mixer = new cColorMixer();
    mMixers.Append(mixer);
    return mixer;
}

// Deletes the mixer as well as unlinking it. The current mixer changes only if it is the one
// removed, so a failed file load can drop its new mixer without disturbing the user's.
void cColorPanelMixer::RemoveMixer(cColorMixer* mixer) {
    mMixers.Remove(mixer);
    if (mCurrent == mixer)
        mCurrent = nullptr;
    delete mixer;
}

// Only the view goes; the mixers and the current choice stay for the next Build.
void cColorPanelMixer::Clear() {
    FreeMixerBrush();
    // The canvas picture goes with its gadget.
    mDisplay = nullptr;
    cColorSubPanel::Clear();
}

void cColorPanelMixer::Build(cAIRequester* area) {
    if (area == nullptr)
        return;
    cColorSubPanel::Build(area);
    // Paired with FreeMixerBrush in Clear and in the handling of the area's deletion.
    InitMixerBrush();
    const cIntRect inner = area->GetRect(0);
    const int32_t bottom = inner.y + inner.height - kLineHeight;
    const int32_t lockX = inner.x + inner.width - kLineHeight;
    area->AddToggleGadget(kMixerLockButton, cIntRect{false, lockX, bottom, kLineHeight, kLineHeight}, cWString(),
                          mLocked);
    // The icon is optional: without it the toggle is still there and still works.
    if (cRGBABlock* icon = LoadIconCopy(cWString(u"Lock.dip")))
        cAIRequester::SetGadgetImage(area, kMixerLockButton, icon, 0);
    area->AddInvertedText(
        kMixerInfoLine, cIntRect{false, inner.x, bottom, std::max(lockX - kGap - inner.x, 1), kLineHeight}, cWString());
    area->SetGadgetHelp(kMixerInfoLine, GetLocalizedText(kHelpInfo), cWString());
    area->AddInvertedText(
        kMixerCanvas, cIntRect{false, inner.x, inner.y, inner.width, std::max(bottom - kGap - inner.y, 1)}, cWString());
    area->SetGadgetHelp(kMixerCanvas, GetLocalizedText(kHelpCanvas), cWString());
    // The canvas reports presses of either button and the moves while one is held.
    area->SetGadgetHoldReport(kMixerCanvas, true);
    area->SetGadgetRightButton(kMixerCanvas, true);

    int32_t width = 0;
    int32_t height = 0;
    cAIRequester::GetGadgetSize(area, kMixerCanvas, &width, &height);
    // The picture takes the size the gadget really got, not the size asked for, and at least 1 x
    // 1, so that limits such as Width() - 1 do not fall below 0.
    mDisplay = new cRGBABlock(std::max(width, 1), std::max(height, 1));
    // From here on the gadget owns the picture, so this class only sets its pointer to null and
    // does not delete it.
    cAIRequester::SetGadgetImage(area, kMixerCanvas, mDisplay, kImageScalable);

    RefreshCanvas();
    if (mCurrent != nullptr)
        mCurrent->EnsureSize(mDisplay->Width(), mDisplay->Height());
    UpdateColorInfoText();
}

void cColorPanelMixer::RefreshCanvas() {
    if (mDisplay == nullptr || mArea == nullptr)
        return;
    // Cleared first, so that without a current mixer the canvas shows no remains of an earlier
    // one.
    mDisplay->Clear();
    if (mCurrent != nullptr) {
        // Growing before the copy makes the mixer cover the whole canvas, so a stroke near the
        // right or bottom edge has pixels to land on. Parts of a larger mixer outside the canvas
        // are kept but not shown.
        mCurrent->EnsureSize(mDisplay->Width(), mDisplay->Height());
        CopySameRect(mCurrent->mImage, mDisplay, 0, 0, mDisplay->Width(), mDisplay->Height());
    }
    mArea->RedrawGadget(kMixerCanvas);
}

void cColorPanelMixer::ShowInfo(const cWString& text) {
    if (mArea == nullptr)
        return;
    cIntRect rect;
    // Without a rectangle for the gadget the width counts as 0, and the name shrinks to the
    // ellipsis.
    const int32_t available = mArea->GetGadgetRect(kMixerInfoLine, &rect) == 0 ? rect.width : 0;
    cWString name = mCurrent != nullptr ? mCurrent->mName : cWString();
    const cWString ellipsis(u"...");
    cWString label = name + u" " + text;
    // Shorten the name until the label fits or only the ellipsis is left.
    while (MeasureText(label.Text(), label.Length()) > available && name != ellipsis) {
        // Four characters go and three dots come back, so a round shortens the name by one:
        // "Sunset" becomes "Su...", "S..." and then "...". A name of up to four characters goes
        // straight to the ellipsis, which ends the loop even if the label is still too wide.
        const int32_t keep = std::max(name.Length() - 4, 0);
        name = cWString(name.Text(), keep) + ellipsis;
        label = name + u" " + text;
    }
    mArea->SetGadgetLabel(kMixerInfoLine, label);
}

void cColorPanelMixer::PaintSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool start, int32_t strokeKind) {
    if (mCurrent == nullptr)
        return;
    // The mixer's image is the one painted on; the canvas picture is only a copy, which is why
    // painting works on without a display.
    MixerStroke(mCurrent->mImage, x0, y0, x1, y1, start, *PenColor(0), strokeKind);
    // The corners are sorted because a stroke may run in any direction, and the extra 1 makes the
    // exclusive end include the last column and row. A segment from (20, 30) to (25, 30) copies x
    // from 6 up to 39 and y from 16 up to 44.
    CopySameRect(mCurrent->mImage, mDisplay, std::min(x0, x1) - kSegmentMargin, std::min(y0, y1) - kSegmentMargin,
                 std::max(x0, x1) + kSegmentMargin + 1, std::max(y0, y1) + kSegmentMargin + 1);
    if (mArea != nullptr)
        mArea->RedrawGadget(kMixerCanvas);
}

void cColorPanelMixer::TakePickedColor(cRGBAPixel color) {
    *GetEditedPenColor() = color;
    // The hook is given pen 0 whichever pen received the pick.
    nCurrentColor::Hooks().SetAPenColor(*PenColor(0));
    UpdatePenColorHSL(nullptr);
    UpdateColorInfoText();
}

// The colour the canvas shows at a position kept one pixel inside its edges: the paint over the gadget's background.
void cColorPanelMixer::PickShown(int32_t x, int32_t y) {
    if (mDisplay == nullptr || mArea == nullptr)
        return;
    // The upper limit is held at 1 or more because std::clamp needs its limits in order. On a
    // canvas one pixel wide this yields 1, and the minimum taken below brings it back to 0.
    x = std::clamp(x, 1, std::max(mDisplay->Width() - 1, 1));
    y = std::clamp(y, 1, std::max(mDisplay->Height() - 1, 1));
    x = std::min(x, mDisplay->Width() - 1);
    y = std::min(y, mDisplay->Height() - 1);
    const cRGBAPixel paint = mDisplay->At(x, y);
    const cRGBAPixel back = ArgbPixel(mArea->GetGadgetBackground(cAIRequester::FindGadget(mArea, kMixerCanvas)));
    // The paint is premultiplied, so only the background is scaled by the missing alpha. Paint 64
    // with alpha 128 over a background of 200 gives 64 + 200 * 127 / 255 = 64 + 99 = 163.
    auto over = [&](uint8_t p, uint8_t b) { return uint8_t(std::min(255, p + b * (255 - paint.a) / 255)); };
    TakePickedColor({over(paint.b, back.b), over(paint.g, back.g), over(paint.r, back.r), 255});
}

// The mixer's own paint at a position held within the canvas.
void cColorPanelMixer::PickFromMixer(int32_t x, int32_t y) {
    if (mCurrent == nullptr || mDisplay == nullptr)
        return;
    x = std::clamp(x, 0, mDisplay->Width() - 1);
    y = std::clamp(y, 0, mDisplay->Height() - 1);
    // The current mixer can be smaller than the canvas until a refresh grows it; a position beyond
    // its image picks nothing.
    if (x >= mCurrent->mImage->Width() || y >= mCurrent->mImage->Height())
        return;
    TakePickedColor(Unpremultiplied(mCurrent->mImage->At(x, y)));
}

void cColorPanelMixer::CanvasPressed(const cAIPointerEvent& pointer) {
    // Reset at the press, not at the release, so that the release handler can still see that the
    // stroke was a pick.
    mPicking = false;
    const int32_t x = int32_t(pointer.x);
    const int32_t y = int32_t(pointer.y);
    // Tested before the lock, so the menu opens on a locked canvas too. The press position goes
    // along for the menu's pick command.
    if ((pointer.buttons & 2) != 0) {
        cAIMenu menu;
        BuildContextMenu(menu);
        const int32_t chosen = nColorMixer::Hooks().PopupMenu(&menu);
        if (chosen >= 0)
            RunMenuItem(chosen, x, y);
    } else if (mLocked || (pointer.modifiers & kModifierControl) != 0) {
        PickShown(x, y);
        // Remembered for the whole stroke, so letting go of Control during the drag does not turn
        // picking into painting.
        mPicking = true;
    } else if ((pointer.buttons & 1) != 0) {
        // A press paints a segment of zero length with the start flag set; the drag and the
        // release continue from the position stored below with the flag clear.
        PaintSegment(x, y, x, y, true, pointer.modifiers);
        mLastX = x;
        mLastY = y;
        if (mCurrent != nullptr)
            mCurrent->mModified = true;
    }
}

void cColorPanelMixer::CanvasDragged(const cAIPointerEvent& pointer) {
    const int32_t x = int32_t(pointer.x);
    const int32_t y = int32_t(pointer.y);
    // The lock is tested as well as the flag, so a locked canvas only picks, however the stroke
    // began.
    if (mLocked || mPicking) {
        PickShown(x, y);
    } else if ((pointer.buttons & 1) != 0) {
        PaintSegment(int32_t(mLastX), int32_t(mLastY), x, y, false, pointer.modifiers);
        mLastX = x;
        mLastY = y;
    }
}

void cColorPanelMixer::CanvasReleased(const cAIPointerEvent& pointer) {
    const int32_t x = int32_t(pointer.x);
    const int32_t y = int32_t(pointer.y);
    if (mLocked || mPicking) {
        // The final colour comes from the mixer's paint without the background. The pixel with
        // channel 64 and alpha 128 that showed as 163 during the drag ends as 128.
        PickFromMixer(x, y);
    } else if ((pointer.buttons & 1) != 0) {
        PaintSegment(int32_t(mLastX), int32_t(mLastY), x, y, false, pointer.modifiers);
        // The segments copied only their own surroundings; this brings the whole canvas in line
        // with the mixer at the end of the stroke.
        RefreshCanvas();
    }
}

int64_t cColorPanelMixer::HandleEvent(cAIRequester* area, uint32_t code, void* data) {
    // Handled before the data is read as a pointer event. The brush and the picture are dropped
    // only when the area is this panel's own, and the base class gets the event in either case.
    if (code == kEventDeleted) {
        if (area == mArea) {
            FreeMixerBrush();
            mDisplay = nullptr;
        }
        return cColorSubPanel::HandleEvent(area, code, data);
    }
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    // Events without data or from another area are answered with 1 and otherwise ignored.
    if (pointer == nullptr || area != mArea)
        return 1;
    if (pointer->gadget == kMixerCanvas) {
        if (code == kEventPressed)
            CanvasPressed(*pointer);
        else if (code == kEventHeld)
            CanvasDragged(*pointer);
        else if (code == kEventReleased)
            CanvasReleased(*pointer);
    } else if (code == kEventReleased && pointer->gadget == kMixerInfoLine) {
        CycleColorInfoMode();
        UpdateColorInfoText();
    } else if (code == kEventReleased && pointer->gadget == kMixerLockButton) {
        mLocked = !mLocked;
        cAIRequester::SelectGadget(area, kMixerLockButton, mLocked);
    }
    return 1;
}

void cColorPanelMixer::BuildContextMenu(cAIMenu& menu) const {
    // The mixers by name, sorted, the current one marked.
    menu.PushPath(GetLocalizedText(kTextMixersMenu));
    // The id is fixed before sorting, so a chosen item still leads to its place in mMixers. With
    // "Sky" and "Clay" in the list, Clay is shown first but carries 10001, and RunMenuItem fetches
    // index 1.
    struct cEntry {
        cWString label;
        int32_t id;
        uint32_t flags;
    };
    std::vector<cEntry> entries;
    for (int32_t i = 0; i < mMixers.Count(); ++i) {
        const cColorMixer* mixer = GetMixer(i);
        cWString label = UnnamedOr(mixer->mName);
        // A "/" in a name is a sub-folder, not a submenu.
        for (int32_t c = 0; c < label.Length(); ++c)
            if (label[c] == u'/')
                label = cWString(label.Text(), c) + cWString(&kMenuEscapedSlash, 1) + cWString(label.Text() + c + 1);
        entries.push_back({label, kMixerMenuFirstMixer + i, mixer == mCurrent ? kMenuItemMarked : 0u});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const cEntry& a, const cEntry& b) { return a.label.Compare(b.label) < 0; });
    for (const cEntry& entry : entries)
        menu.AddItem(entry.label, entry.id, entry.flags, nullptr, nullptr);
    // Closes the submenu opened above; without it the following items would land among the mixers.
    menu.PopPath();
    menu.AddSeparator();
    menu.AddItem(GetLocalizedText(kTextPick), kMixerMenuPick, 0, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextClear), kMixerMenuClear, 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.PushPath(GetLocalizedText(kTextNewMenu));
    menu.AddItem(GetLocalizedText(kTextNewBlank), kMixerMenuNewBlank, 0, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextNewFromPicture), kMixerMenuNewFromPicture, 0, nullptr, nullptr);
    menu.PopPath();
    menu.AddItem(GetLocalizedText(kTextDuplicate), kMixerMenuDuplicate, 0, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextRename), kMixerMenuRename, 0, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextDelete), kMixerMenuDelete, 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.PushPath(GetLocalizedText(kTextFileMenu));
    menu.AddItem(GetLocalizedText(kTextImport), kMixerMenuImport, 0, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextExport), kMixerMenuExport, 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(GetLocalizedText(kTextRestore), kMixerMenuRestore, 0, nullptr, nullptr);
    menu.PopPath();
}

void cColorPanelMixer::AddMixerHoldingImage(const cRGBABlock* image, const cWString& name) {
    const cColorMixer* previous = mCurrent;
    cColorMixer* mixer = AppendNewMixer();
    // The size is taken from the previous mixer before the new one becomes current, then raised
    // further if the picture is larger.
    if (previous != nullptr)
        mixer->EnsureSize(previous->mImage->Width(), previous->mImage->Height());
    mixer->EnsureSize(image->Width(), image->Height());
    CopySameRect(image, mixer->mImage, 0, 0, image->Width(), image->Height());
    mixer->mName = name;
    mixer->mModified = true;
    mCurrent = mixer;
}

// Reorders the pointers only: mCurrent stays valid, but indexes and menu ids obtained earlier do
// not.
void cColorPanelMixer::SortMixersByName() {
    std::stable_sort(mMixers.Items(), mMixers.Items() + mMixers.Count(), [](void* a, void* b) {
        return static_cast<cColorMixer*>(a)->mName.CompareNoCase(static_cast<cColorMixer*>(b)->mName) < 0;
    });
}

void cColorPanelMixer::RunMenuItem(int32_t id, int32_t x, int32_t y) {
    nColorMixer::cMixerHooks& hooks = nColorMixer::Hooks();
    // Stays true for commands that change what the canvas shows. Branches that return early, such
    // as a cancelled dialog, skip both the refresh and the info line.
    bool refresh = true;
    // Mixer ids have no upper end, so they are split off first; an id without a mixer keeps the
    // current one.
    if (id >= kMixerMenuFirstMixer) {
        if (cColorMixer* chosen = GetMixer(id - kMixerMenuFirstMixer))
            mCurrent = chosen;
    } else if (id == kMixerMenuPick) {
        if (mCurrent != nullptr && mDisplay != nullptr) {
            const int32_t px = std::clamp(x, 0, mDisplay->Width() - 1);
            const int32_t py = std::clamp(y, 0, mDisplay->Height() - 1);
            if (px < mCurrent->mImage->Width() && py < mCurrent->mImage->Height()) {
                *GetEditedPenColor() = Unpremultiplied(mCurrent->mImage->At(px, py));
                nCurrentColor::Hooks().SetAPenColor(*PenColor(0));
            }
        }
        refresh = false;
    } else if (id == kMixerMenuClear) {
        if (mCurrent != nullptr)
            mCurrent->mImage->Clear();
    } else if (id == kMixerMenuNewBlank) {
        cWString name;
        if (!hooks.RequestName(GetLocalizedText(kTextNewMixerPrompt), name))
            return;
        cColorMixer* previous = mCurrent;
        cColorMixer* mixer = AppendNewMixer();
        // Only the height follows the previous mixer. After one of 400 x 200 the new mixer is 190
        // x 200, the width coming from the growth minimum; the refresh at the end then grows it to
        // the canvas if needed.
        if (previous != nullptr)
            mixer->EnsureSize(mixer->mImage->Width(), previous->mImage->Height());
        mixer->mName = name;
        mixer->mModified = true;
        mCurrent = mixer;
        SortMixersByName();
    } else if (id == kMixerMenuNewFromPicture) {
        cWString name;
        if (!hooks.RequestName(GetLocalizedText(kTextNewMixerPrompt), name))
            return;
        cMultiProject* clip = GetCurrentProject();
        const cRGBABlock* picture = clip != nullptr ? clip->GetDisplayBuffer() : nullptr;
        // Without a project picture nothing is created, even though a name was given.
        if (picture == nullptr || !picture->HasPixels())
            return;
        AddMixerHoldingImage(picture, name);
    } else if (id == kMixerMenuDuplicate) {
        if (mCurrent == nullptr)
            return;
        const cWString& prefix = GetLocalizedText(kTextCopyPrefix);
        const cColorMixer* source = mCurrent;
        // A name that already begins with the prefix, in either case of letters, is kept as it is,
        // so copies of copies do not pile up prefixes. The length test comes first so that a
        // shorter name cannot match.
        const bool prefixed =
            source->mName.Length() >= prefix.Length() && source->mName.CompareNoCase(prefix, prefix.Length()) == 0;
        auto* mixer = new cColorMixer();
        mixer->EnsureSize(source->mImage->Width(), source->mImage->Height());
        CopySameRect(source->mImage, mixer->mImage, 0, 0, source->mImage->Width(), source->mImage->Height());
        mixer->mName = prefixed ? source->mName : prefix + u" " + source->mName;
        mixer->mModified = true;
        mMixers.Append(mixer);
        mCurrent = mixer;
    } else if (id == kMixerMenuRename) {
        if (mCurrent == nullptr)
            return;
        // Edited as a copy, so cancelling leaves the mixer's name alone.
        cWString name = mCurrent->mName;
        if (!hooks.RequestName(GetLocalizedText(kTextNewMixerPrompt), name))
            return;
        cFilePath from;
        cFilePath to;
        // A mixer without a file yet has nothing to move; a failed move is of no consequence.
        if (GetMixerFilePath(mCurrent->mName, &from) && GetMixerFilePath(name, &to) && from.Exists()) {
            // The new name may contain a sub-folder that does not exist yet.
            to.GetParent().MakeDirectory(true, 0777);
            from.MoveWithShell(to);
        }
        mCurrent->mName = name;
        refresh = false;
    } else if (id == kMixerMenuDelete) {
        if (mCurrent == nullptr || !hooks.AskYesNo(GetLocalizedText(kTextDeleteQuestion)))
            return;
        // Copied because RemoveMixer deletes the object that holds the name, and the file path is
        // still to be formed from it.
        const cWString name = mCurrent->mName;
        RemoveMixer(mCurrent);
        // There is a mixer to paint on even after the last one is deleted.
        mCurrent = mMixers.Count() > 0 ? GetMixer(0) : AppendNewMixer();
        RefreshCanvas();
        cFilePath file;
        if (GetMixerFilePath(name, &file) && file.Exists())
            file.Delete();
    } else if (id == kMixerMenuImport) {
        // The chooser works on a copy; the remembered path changes only on OK.
        cWString path = mBrowserPath;
        if (!hooks.ChooseFile(GetLocalizedText(kTextImportTitle), false, path))
            return;
        mBrowserPath = path;
        cColorMixer* previous = mCurrent;
        // A successful load makes the new mixer current; on failure the previous one stays and is
        // neither renamed nor marked.
        if (AddMixerFromFile(cFilePath(path)) == 0 && mCurrent != previous) {
            mCurrent->mName = MixerNameFromPath(path, GetMixersFolder().GetText());
            // The chosen file may lie outside the mixers folder; the mark makes SaveSettings write
            // the mixer under its name there.
            mCurrent->mModified = true;
        }
    } else if (id == kMixerMenuExport) {
        cWString path = mBrowserPath;
        if (mCurrent == nullptr || !hooks.ChooseFile(GetLocalizedText(kTextExportTitle), true, path))
            return;
        mBrowserPath = path;
        cFilePath file(path);
        // The extension is forced whatever the user typed.
        file.SetExtensionName(cWString(u"dip"));
        SaveDeepImage(file.GetNarrowText(), mCurrent->mImage);
        refresh = false;
    } else if (id == kMixerMenuRestore) {
        ResetMixers();
        // ResetMixers has already redrawn the canvas.
        refresh = false;
    } else {
        return;
    }
    if (refresh)
        RefreshCanvas();
    UpdateColorInfoText();
}

int32_t cColorPanelMixer::AddMixerFromFile(const cFilePath& path) {
    if (!path.Exists())
        return kMixerFileMissing;
    int32_t width = 0;
    int32_t height = 0;
    // Probed before a mixer is created: a file of another kind costs no allocation, and the image
    // can be sized before loading.
    const int32_t type = ProbeDeepFile(path, &width, &height, nullptr, nullptr, nullptr, nullptr);
    if (type != kDeepProbeAnimation && type != kDeepProbeClipForm)
        return kMixerFileNotImage;
    cColorMixer* mixer = AppendNewMixer();
    if (mCurrent != nullptr)
        mixer->EnsureSize(mCurrent->mImage->Width(), mCurrent->mImage->Height());
    mixer->EnsureSize(width, height);
    if (LoadDeepImage(path, mixer->mImage) != 0) {
        // Takes the half-made mixer out again; mCurrent has not been switched yet, so the user's
        // mixer remains current.
        RemoveMixer(mixer);
        return kMixerFileUnreadable;
    }
    mixer->mName = MixerNameFromPath(path.GetText(), GetMixersFolder().GetText());
    // The mark stays clear, so a mixer merely read from the folder is not written back at the
    // settings save.
    mCurrent = mixer;
    return 0;
}

void cColorPanelMixer::LoadAllMixers() {
    // Comparing counts covers a missing configuration set, an empty folder and a folder in which
    // no file could be read: in these cases one unnamed mixer is added. Otherwise the last file
    // loaded is left current, so LoadSettings and ResetMixers choose again afterwards.
    const int32_t before = mMixers.Count();
    if (HasConfigurationSet()) {
        std::vector<cFilePath> files;
        CollectFiles(GetMixersFolder(), files);
        for (const cFilePath& file : files)
            // Anything that is not a readable DEEP image is left where it is and not shown.
            if (file.GetExtensionName() == u"dip")
                AddMixerFromFile(file);
    }
    if (mMixers.Count() == before) {
        cColorMixer* mixer = AppendNewMixer();
        mixer->mName = GetLocalizedText(kTextUnnamedMixer);
        mCurrent = mixer;
    }
}

void cColorPanelMixer::ReloadMixers() {
    FreeAllMixers();
    LoadAllMixers();
    if (mCurrent == nullptr)
        mCurrent = GetMixer(0);
    RefreshCanvas();
}

int32_t cColorPanelMixer::WriteMixer(const cColorMixer* mixer) {
    cFilePath file;
    // A missing mixer and a name that forms no valid path give the same answer, before any folder
    // is made.
    if (mixer == nullptr || !GetMixerFilePath(mixer->mName, &file))
        return kMixerFileMissing;
    file.GetParent().MakeDirectory(true, 0777);
    return SaveDeepImage(file.GetNarrowText(), mixer->mImage) == 0 ? 0 : kMixerFileUnreadable;
}

void cColorPanelMixer::ResetMixers() {
    // Unsaved paint is discarded here, and the folder deletion below also takes mixers the user
    // made.
    FreeAllMixers();
    if (HasConfigurationSet()) {
        const cFilePath folder = GetMixersFolder();
        folder.DeleteWithShell(false);
        const cFilePath& install = cConfigManager::Get()->GetInstallFolder();
        // Two installed folders are copied into the same place, one after the other; one that does
        // not exist is passed over by CopyTreeInto.
        CopyTreeInto(cFilePath::CombineText(cFilePath::CombineText(install, u"Default Config"), u"mixers"), folder);
        CopyTreeInto(cFilePath::CombineText(cFilePath::CombineText(install, u"palette"), u"mixers"), folder);
    }
    LoadAllMixers();
    mCurrent = GetMixer(0);
    RefreshCanvas();
    UpdateColorInfoText();
}

void cColorPanelMixer::LoadSettings() {
    mLastImagePath = GetConfigString(kMixerSection, u"LastImagePath", mLastImagePath);
    mLastImageAlphaMode = uint32_t(ReadSectionInt(kMixerSection, u"LastImageAlphaMode", int32_t(mLastImageAlphaMode)));
    mLastLibraryImage.FromString(GetConfigString(kMixerSection, u"LastImageObjectId", mLastLibraryImage.ToString()));
    mBrowserPath = GetConfigString(kPickerSection, u"Path", cWString());
    mHasBrowserPath = true;
    // The list must be filled before the saved position is looked up below.
    LoadAllMixers();
    mLocked = ReadSectionInt(kPickerSection, u"LockMixer", mLocked ? 1 : 0) != 0;
    const int32_t index = ReadSectionInt(kPickerSection, u"PosMixer", 0);
    // A position outside the list, as after files were removed, falls back to the first mixer.
    mCurrent = GetMixer(index) != nullptr ? GetMixer(index) : GetMixer(0);
}

void cColorPanelMixer::SaveSettings() {
    SetConfigString(kMixerSection, u"LastImagePath", mLastImagePath);
    SetConfigString(kMixerSection, u"LastImageAlphaMode", cWString::Format(u"%d", int32_t(mLastImageAlphaMode)));
    SetConfigString(kMixerSection, u"LastImageObjectId", mLastLibraryImage.ToString());
    // Written only when LoadSettings has run since the last save, so an unloaded, empty path does
    // not replace the stored one.
    if (mHasBrowserPath) {
        SetConfigString(kPickerSection, u"Path", mBrowserPath);
        mHasBrowserPath = false;
    }
    // Must come before the list is emptied at the end, where the position would be lost.
    SetConfigString(kPickerSection, u"PosMixer", cWString::Format(u"%d", std::max(GetCurrentIndex(), 0)));
    SetConfigString(kPickerSection, u"LockMixer", cWString(mLocked ? u"1" : u"0"));
    // A failed write leaves that mixer's old file as it was and does not stop the others.
    for (int32_t i = 0; i < mMixers.Count(); ++i)
        if (GetMixer(i)->mModified)
            WriteMixer(GetMixer(i));
    // No mixer is left after saving; LoadSettings or ReloadMixers has to run before the panel can
    // paint again.
    FreeAllMixers();
}

cColorPanelMixer& GetColorPanelMixer() {
    // Created on the first call and destroyed at program exit, when its destructor frees any
    // mixers still in the list.
    static cColorPanelMixer mixer;
    return mixer;
}
