// The Multi Color Replacer's learning dialog: a before and an after image, side by side, give the replacer list.
#include <unordered_map>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "effects/filters/multi_color_replacer_filter.h"
#include "effects/filters/stack_neighbours.h"
#include "effects/params/parameter_action.h"
#include "effects/params/parameter_multi_color_replacer.h"
#include "formats/image_files.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "gui/file_browser.h"
#include "gui/interface_scale.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/requester.h"
#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"
#include "image/scaled_blit.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextLearnLoadFailed = 11063101;
constexpr uint32_t kTextLearnReplacerName = 11063102;
constexpr uint32_t kTextLearnTitle = 11063111;
constexpr uint32_t kTextLearnBefore = 11063115;
constexpr uint32_t kTextLearnAfter = 11063116;
constexpr uint32_t kTextLearnSize = 11063120;
constexpr uint32_t kTextLearnColors = 11063121;
constexpr uint32_t kTextLearnAmbiguous = 11063125;
constexpr uint32_t kTextLearnTooManyColors = 11063126;
constexpr uint32_t kTextLearnSizesDiffer = 11063127;
constexpr uint32_t kTextLearnOk = 1005;
constexpr uint32_t kTextLearnCancel = 1006;

constexpr int32_t kLearnRowHeight = 17;
constexpr int32_t kLearnRowGap = 2;
constexpr int32_t kLearnButtonWidth = 75;
// Used for each outcome that shows a message row. Ambiguous pairs show the info rows too, which
// gives 452 + 42 = 494.
constexpr int32_t kLearnHeightWithMessage = 452;
// Matches what BuildLearnDialog stacks for collected pairs: a separator of 2 plus a gap of 2, then
// two text rows of 17 + 2 each, 4 + 38 = 42. Change the row constants and this has to follow, or
// the buttons no longer fit the window height.
constexpr int32_t kLearnInfoRowsHeight = 42;
constexpr uint32_t kLearnMessageColor = 0xFFFF0000u;
constexpr uint32_t kLearnAlignCentred = 0;
constexpr uint32_t kLearnAlignLeft = 1;
constexpr uint32_t kLearnAlignRight = 2;
constexpr int32_t kLearnCheckerSquare = 4;

cIntRect LearnRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    cIntRect rect;
    rect.Set(x, y, width, height);
    return rect;
}

// The localised text with each "%d" replaced by the next number, in order (the text is never a printf format).
cWString FillNumbers(const cWString& text, std::initializer_list<int32_t> numbers) {
    cWString out;
    const char16_t* p = text.Text();
    auto next = numbers.begin();
    while (*p != 0) {
        // p[1] is read only when p[0] is a percent sign, so at the end of the text it is at worst
        // the terminator.
        if (p[0] == u'%' && p[1] == u'd' && next != numbers.end()) {
            out += cWString::Format(u"%d", int(*next++));
            p += 2;
        } else {
            out += *p++;
        }
    }
    return out;
}

// Packs alpha into the top byte, then red, green and blue: a = 255, r = 255, g = 0, b = 0 becomes
// 0xFFFF0000.
uint32_t LearnPixel(const cRGBAPixel& p) {
    return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | uint32_t(p.b);
}

// A linear scan, run for each pixel whose source colour is already known; it stays cheap as long
// as a source has few different destinations.
bool ListHolds(const cValueArray<int32_t>& list, int32_t color) {
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list[i] == color)
            return true;
    return false;
}

} // namespace

// The slot owns a clone, so the caller keeps its own image; null empties the slot. The clone is
// made before reset() frees the old image, so even the slot's present image may be passed in.
void cFSFMultiColorReplacer::SetSlotImage(int32_t which, const cRGBABlock* image, const cFilePath& path) {
    cLearnSlot& slot = Slot(which);
    slot.image.reset(image != nullptr ? cRGBABlock::Clone(image) : nullptr);
    slot.path = path;
}

void cFSFMultiColorReplacer::OnLearnAction() {
    if (mLearn->Value() != kLearnActionValue)
        return;
    // The button of a dialog already open (its own row under it) opens no second one.
    if (mLearnDialog == nullptr) {
        cAIRequester* window =
            CreateRequester(LearnRect(0, 0, kLearnDialogWidth, kLearnDialogHeight), kLearnDialogFlags,
                            GetLocalizedText(kTextLearnTitle), OnLearnDialogEvent);
        if (window != nullptr) {
            // Both links must stand before the dialog runs: OnLearnDialogEvent finds the filter
            // through the user data and turns away a window that is not mLearnDialog.
            mLearnDialog = window;
            cAIRequester::SetUserData(window, this);
            BuildLearnDialog();
            // Read before the run, because CloseLearnDialog may delete the window during it. The
            // pointer alone could then match a newer requester at the same address; the serial
            // tells the two apart.
            const int32_t serial = window->mSerial;
            cAIRequester::RunModal(window, 0);
            // A run ended by the program's quit request may leave the window behind: it must not point here.
            if (IsRequesterValid(window) && window->mSerial == serial) {
                cAIRequester::SetUserData(window, nullptr);
                cAIRequester::Delete(window);
            }
            mLearnDialog = nullptr;
        }
    }
    // Reached also when the window could not be created or was already open, so the action value
    // never stays set after a press.
    mLearn->SetValue(0);
}

// Rebuilds the whole dialog from the two slots: drops the gadgets, draws the previews, collects
// the pairs and sizes the window to the outcome. It runs once before the dialog is shown and again
// after each image choice, so no gadget state survives a choice.
void cFSFMultiColorReplacer::BuildLearnDialog() {
    cAIRequester* window = mLearnDialog;
    if (!IsRequesterValid(window))
        return;
    // Paired with EndUpdate at the end; there must be no return between the two.
    cAIRequester::BeginUpdate(window);
    cAIRequester::RemoveAllGadgets(window);

    const cIntRect inner = window->GetRect(3);
    const cIntRect frame = window->GetRect(1);
    // Three pixels are held back from the width as the gap between the columns. The right column
    // is placed from the right edge, so it ends flush with the inner area.
    const int32_t columns = inner.width - 3;
    const int32_t c0 = SpreadRemainder(columns, 2, 0);
    const int32_t c1 = SpreadRemainder(columns, 2, 1);
    const int32_t x0 = inner.x;
    const int32_t x1 = inner.x + inner.width - c1;
    int32_t y = inner.y;

    window->AddActionButton(kLearnBeforeButton, LearnRect(x0, y, c0, kLearnRowHeight),
                            GetLocalizedText(kTextLearnBefore));
    window->AddActionButton(kLearnAfterButton, LearnRect(x1, y, c1, kLearnRowHeight),
                            GetLocalizedText(kTextLearnAfter));
    y += kLearnRowHeight + kLearnRowGap;
    // Both previews take c0 as their height, even if c1 differs by a pixel, so the rows below
    // start at one common y.
    window->AddInvertedText(kLearnBeforePreview, LearnRect(x0, y, c0, c0), cWString());
    window->AddInvertedText(kLearnAfterPreview, LearnRect(x1, y, c1, c0), cWString());

    const cMultiProject* clip = GetCurrentProject();
    // With no current project the checkerboard falls back to white and light grey.
    const uint32_t checkerA = clip != nullptr ? clip->mBackgroundColor1 : 0xFFFFFFFFu;
    const uint32_t checkerB = clip != nullptr ? clip->mBackgroundColor2 : 0xFFE9E9E9u;
    const int32_t previews[2] = {kLearnBeforePreview, kLearnAfterPreview};
    for (int32_t which = 0; which < 2; ++which) {
        const cRGBABlock* image = mSlots[which].image.get();
        if (image == nullptr || !image->HasPixels())
            continue;
        int32_t ox = 0;
        int32_t oy = 0;
        int32_t boxWidth = 0;
        int32_t boxHeight = 0;
        cAIRequester::GetScrollAreaOffset(window, previews[which], &ox, &oy, &boxWidth, &boxHeight);
        int32_t width = 0;
        int32_t height = 0;
        FitSizeKeepAspect(image->Width(), image->Height(), 1.0, boxWidth, boxHeight, 1.0, &width, &height);
        if (width <= 0 || height <= 0)
            continue;
        auto* picture = new cRGBABlock(width, height);
        // A block without pixels has not been handed to the gadget yet, so it is deleted here and
        // the preview stays empty.
        if (!picture->HasPixels()) {
            delete picture;
            continue;
        }
        // The block is attached first and filled afterwards, which relies on the gadget holding
        // this very block. Scaling must come before the checkerboard, since ScaleTo supplies the
        // pixels that are composited.
        cAIRequester::SetGadgetImage(window, previews[which], picture, 2);
        image->ScaleTo(0, picture, 0);
        picture->CompositeOnCheckerboard(checkerA, checkerB, kLearnCheckerSquare);
    }
    y += c0 + kLearnRowGap;

    cValueArray<int32_t> sources;
    cValueArray<cValueArray<int32_t>> destinations;
    int32_t extra = 0;
    const int32_t result = CollectColorPairs(sources, destinations, extra);
    cWString message;
    int32_t height = kLearnDialogHeight;
    switch (result) {
    case kColorPairsSizesDiffer: {
        // This result is returned only after both slots were found filled, so the images can be
        // dereferenced. The same holds for the collected results further down.
        const cRGBABlock& before = *mSlots[0].image;
        const cRGBABlock& after = *mSlots[1].image;
        message = FillNumbers(GetLocalizedText(kTextLearnSizesDiffer),
                              {before.Width(), before.Height(), after.Width(), after.Height()});
        height = kLearnHeightWithMessage;
        break;
    }
    case kColorPairsTooManyColors:
        message = GetLocalizedText(kTextLearnTooManyColors);
        height = kLearnHeightWithMessage;
        break;
    case kColorPairsCollected:
        height = kLearnDialogHeight + kLearnInfoRowsHeight;
        break;
    case kColorPairsAmbiguous:
        message = FillNumbers(GetLocalizedText(kTextLearnAmbiguous), {extra});
        height = kLearnHeightWithMessage + kLearnInfoRowsHeight;
        break;
    // A missing image ends here: no message, the plain height and a disabled OK button.
    default:
        break;
    }
    mLearnResult = result;
    mLearnHeight = height;
    window->SetSize(kLearnDialogWidth, height);

    // Ambiguous pairs are a warning, not a failure: the message appears, yet the info rows are
    // shown and OK can be pressed.
    const bool collected = result == kColorPairsCollected || result == kColorPairsAmbiguous;
    if (!message.IsEmpty()) {
        window->AddTextAligned(kLearnMessage, LearnRect(inner.x, y, inner.width, kLearnRowHeight), message,
                               kLearnAlignCentred);
        window->SetGadgetTextColor(kLearnMessage, kLearnMessageColor, true);
        y += kLearnRowHeight + kLearnRowGap;
    }
    if (collected) {
        const cRGBABlock& before = *mSlots[0].image;
        window->AddSeparator(kLearnInfoSeparator, 0, LearnRect(frame.x, y, frame.width, 2), cWString());
        y += 2 + kLearnRowGap;
        window->AddTextAligned(kLearnSizeLabel, LearnRect(x0, y, c0, kLearnRowHeight), GetLocalizedText(kTextLearnSize),
                               kLearnAlignRight);
        window->AddTextAligned(kLearnSizeValue, LearnRect(x1, y, c1, kLearnRowHeight),
                               cWString::Format(u"%d x %d", int(before.Width()), int(before.Height())),
                               kLearnAlignLeft);
        y += kLearnRowHeight + kLearnRowGap;
        window->AddTextAligned(kLearnColorsLabel, LearnRect(x0, y, c0, kLearnRowHeight),
                               GetLocalizedText(kTextLearnColors), kLearnAlignRight);
        window->AddTextAligned(kLearnColorsValue, LearnRect(x1, y, c1, kLearnRowHeight),
                               cWString::Format(u"%d", int(sources.Count())), kLearnAlignLeft);
        y += kLearnRowHeight + kLearnRowGap;
    }
    window->AddSeparator(kLearnButtonSeparator, 0, LearnRect(frame.x, y, frame.width, 2), cWString());
    y += 2 + kLearnRowGap;
    window->AddActionButton(kLearnOkButton, LearnRect(inner.x, y, kLearnButtonWidth, kLearnRowHeight),
                            GetLocalizedText(kTextLearnOk));
    window->AddActionButton(kLearnCancelButton,
                            LearnRect(inner.x + inner.width - kLearnButtonWidth, y, kLearnButtonWidth, kLearnRowHeight),
                            GetLocalizedText(kTextLearnCancel));
    window->EnableGadget(kLearnOkButton, collected ? 1 : 0);
    cAIRequester::EndUpdate(window);
}

// Compares the images pixel by pixel. sources[k] and destinations[k] belong together, sources are
// in order of first appearance from the top left, and each destination list holds distinct
// colours. The lists are complete only for the collected and ambiguous results.
int32_t cFSFMultiColorReplacer::CollectColorPairs(cValueArray<int32_t>& sources,
                                                  cValueArray<cValueArray<int32_t>>& destinations,
                                                  int32_t& extraCount) const {
    sources.Clear();
    destinations.Clear();
    extraCount = 0;
    const cRGBABlock* before = mSlots[0].image.get();
    const cRGBABlock* after = mSlots[1].image.get();
    if (before == nullptr || after == nullptr)
        return kColorPairsImageMissing;
    if (before->Width() != after->Width() || before->Height() != after->Height())
        return kColorPairsSizesDiffer;
    // Equal sizes with no pixels to read count as collected, with both lists empty.
    if (!before->HasPixels() || !after->HasPixels())
        return kColorPairsCollected;
    // Where each source colour sits in the lists (a big picture has millions of pixels, the lists up to 1000).
    std::unordered_map<uint32_t, int32_t> indexOf;
    int32_t result = kColorPairsCollected;
    for (int32_t y = 0; y < before->Height(); ++y) {
        const cRGBAPixel* from = before->Row(y);
        const cRGBAPixel* to = after->Row(y);
        for (int32_t x = 0; x < before->Width(); ++x) {
            const uint32_t pixel = LearnPixel(from[x]);
            // Skips a before pixel only when all four channels are zero. The after pixel is not
            // tested, so a painted pixel that was erased still yields a pair.
            if (pixel == 0)
                continue;
            // The lists store colours as signed values with the same bits: 0xFFFF0000 is held as
            // -65536. The map key is cast back to unsigned.
            const int32_t source = int32_t(StraightOpaqueColor(pixel));
            const int32_t destination = int32_t(StraightOpaqueColor(LearnPixel(to[x])));
            const auto found = indexOf.find(uint32_t(source));
            if (found != indexOf.end()) {
                cValueArray<int32_t>& list = destinations[found->second];
                if (!ListHolds(list, destination)) {
                    list.Append(destination);
                    // Counts destinations beyond the first of each source. If red turns to blue,
                    // green and blue again, its list is {blue, green} and the count rises by 1.
                    ++extraCount;
                    result = kColorPairsAmbiguous;
                }
                continue;
            }
            // The count before the append is the index the new source is about to get, so this
            // line has to precede sources.Append.
            indexOf.emplace(uint32_t(source), sources.Count());
            sources.Append(source);
            cValueArray<int32_t> list(0);
            list.Append(destination);
            destinations.Append(list);
            // Exactly kMostLearnedColors sources still pass; one more ends the scan at once,
            // leaving partial lists that the caller must not use.
            if (sources.Count() > kMostLearnedColors)
                return kColorPairsTooManyColors;
        }
    }
    return result;
}

// Scans the images again instead of keeping the lists from BuildLearnDialog, then replaces the
// entire replacer list. Earlier replacers are not merged in.
void cFSFMultiColorReplacer::ApplyLearnedPairs() {
    cValueArray<int32_t> sources;
    cValueArray<cValueArray<int32_t>> destinations;
    int32_t extra = 0;
    const int32_t result = CollectColorPairs(sources, destinations, extra);
    // The Enter key gets here without the OK button's enabled check, so the result is tested again
    // and the old list stays untouched when no pairs were collected.
    if (result != kColorPairsCollected && result != kColorPairsAmbiguous)
        return;
    cMultiColorReplacerValue value = mReplacers->Value();
    value.Clear();
    // One object serves all entries: the active flag and empty name stay, while source and
    // destinations are overwritten on each turn.
    cColorReplacerValue replacer;
    replacer.SetActive(true);
    replacer.SetName(cWString());
    const cWString nameFormat = GetLocalizedText(kTextLearnReplacerName);
    for (int32_t k = 0; k < sources.Count(); ++k) {
        replacer.SetSourceColor(uint32_t(sources[k]));
        replacer.SetDestinations(destinations[k]);
        value.AddColorReplacer(replacer, nameFormat);
    }
    // The list is edited as a local value and stored once, so the parameter never holds a
    // half-filled list.
    mReplacers->SetValue(value);
}

int64_t cFSFMultiColorReplacer::OnLearnDialogEvent(cAIRequester* window, uint32_t code, void* data) {
    if (!IsRequesterValid(window))
        return 1;
    auto* filter = static_cast<cFSFMultiColorReplacer*>(cAIRequester::GetUserData(window));
    // Rejects events that arrive while the window is being torn down, when CloseLearnDialog has
    // already cleared these links.
    if (filter == nullptr || filter->mLearnDialog != window)
        return 1;
    return filter->HandleLearnDialogEvent(window, code, data);
}

int64_t cFSFMultiColorReplacer::HandleLearnDialogEvent(cAIRequester* window, uint32_t code, void* data) {
    if (code == kEventGadgetUp && data != nullptr) {
        switch (static_cast<const cAIPointerEvent*>(data)->gadget) {
        case kLearnBeforeButton:
        // Clicking a preview works like the button above it.
        case kLearnBeforePreview:
            ChooseLearnImage(kSlotBefore);
            break;
        case kLearnAfterPreview:
        case kLearnAfterButton:
            ChooseLearnImage(kSlotAfter);
            break;
        case kLearnOkButton:
            if (window->IsGadgetEnabled(kLearnOkButton))
                CloseLearnDialog(true);
            break;
        case kLearnCancelButton:
            CloseLearnDialog(false);
            break;
        default:
            break;
        }
        return 1;
    }
    if (code == kEventTypedKeys && data != nullptr) {
        const cWString& text = static_cast<const cAITypedText*>(data)->text;
        // Only the first typed character counts: 13 is Enter and applies, 27 is Escape and
        // cancels.
        if (text.Length() > 0 && text[0] == 13)
            CloseLearnDialog(true);
        else if (text.Length() > 0 && text[0] == 27)
            CloseLearnDialog(false);
    }
    return 1;
}

void cFSFMultiColorReplacer::CloseLearnDialog(bool apply) {
    cAIRequester* window = mLearnDialog;
    if (apply) {
        ApplyLearnedPairs();
        // The list changed without its editor: the panel's preview must render it anew.
        nFilterStackNeighbours::cStackHooks& hooks = nFilterStackNeighbours::Hooks();
        if (hooks.IsPanelOpen())
            hooks.RefreshPanel();
    }
    // Cleared before Delete, as is the user data, so events sent during deletion do not reach the
    // filter. The local pointer keeps the window reachable until then.
    mLearnDialog = nullptr;
    if (IsRequesterValid(window)) {
        cAIRequester::SetUserData(window, nullptr);
        cAIRequester::Delete(window);
    }
}

void cFSFMultiColorReplacer::ChooseLearnImage(int32_t which) {
    cLearnSlot& slot = Slot(which);
    cFileBrowser chooser = cFileBrowser::cFileBrowserAtDrive();
    chooser.SetTitle(GetLocalizedText(which == kSlotAfter ? kTextLearnAfter : kTextLearnBefore));
    chooser.SetDirectory(slot.path.GetText());
    if (chooser.Run(1)) {
        const cFilePath path(chooser.GetPath());
        // The alpha load mode is shared state outside the slot, so the previous mode is put back
        // right after the load, whether or not it succeeded.
        const int32_t previous = SetAlphaLoadMode(slot.alphaLoadMode);
        cRGBABlock* loaded = LoadImageFile(path);
        SetAlphaLoadMode(previous);
        if (loaded != nullptr) {
            // The slot takes ownership of the loaded block. On failure both image and path keep
            // their earlier values.
            slot.image.reset(loaded);
            slot.path = path;
        } else {
            nBase::nUserInteraction::WarningDefaultButton(GetLocalizedText(kTextLearnLoadFailed));
        }
    }
    // Runs after a cancelled or failed choice as well; the dialog then comes back with the same
    // images.
    BuildLearnDialog();
}

} // namespace nFilterStack
