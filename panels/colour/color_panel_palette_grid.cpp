// The palette store's editing operations and the palette grid of the colour panel's mode 3.
#include <algorithm>
#include <memory>
#include <new>

#include "document/document.h"
#include "document/library_images.h"
#include "formats/image_files.h"
#include "formats/palette_files.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/value_requester.h"
#include "image/alpha_load_mode.h"
#include "image/draw_on_image.h"
#include "image/rgba_block.h"
#include "panels/browser_image.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/color_panel_palette.h"
#include "panels/colour/color_panel_picker_modes.h"
#include "panels/colour/current_color.h"
#include "panels/colour/internal/colour_panel_common.h"

namespace {

// Numbers of localised texts, passed to PgText: titles, warnings, name prefixes and gadget help.
constexpr uint32_t kPgTextCopyOf = 21499;
constexpr uint32_t kPgTextUnnamed = 21480;
constexpr uint32_t kPgTextPaletteFull = 21507;
constexpr uint32_t kPgTextOnlyColour = 21508;
constexpr uint32_t kPgTextHistory = 21509;
constexpr uint32_t kPgTextPaletteName = 21498;
constexpr uint32_t kPgTextImport = 21505;
constexpr uint32_t kPgTextColourCount = 11021419;
constexpr uint32_t kPgTextScribblePrefix = 11021422;
constexpr uint32_t kPgHelpGrid = 21470;
constexpr uint32_t kPgHelpLabel = 21472;

// Event codes that HandleEvent tells apart; a code it does not list is answered with 1.
constexpr uint32_t kPgEventDeleted = 101;
constexpr uint32_t kPgEventPressed = 200;
constexpr uint32_t kPgEventReleased = 201;
constexpr uint32_t kPgEventHeld = 209;
constexpr uint32_t kPgEventScrolled = 213;
constexpr uint32_t kPgEventScrollEnd = 214;
constexpr uint32_t kPgEventWheel = 260;
// HandleEvent returns this for the wheel, while its other pointer events return 1.
constexpr int64_t kPgWheelConsumed = 42;

// Bits of a pointer event's modifiers, tested with & in HandleEvent. Control is tested before
// Shift and Shift before Alt, so with several held the first of these decides.
constexpr int32_t kPgShift = 1;
constexpr int32_t kPgControl = 2;
constexpr int32_t kPgAlt = 4;
constexpr int32_t kPgRightButton = 2;

// Fills the grid before the cells are drawn, so it shows in the gaps between cells and wherever
// the palette has no colour.
const cRGBAPixel kPgBackground{64, 64, 64, 255};

nColorPanelPalette::cPalettePanelHooks gPgDefaultHooks;
// Points at the hooks in use and is never null: it starts at the defaults, and InstallPanelHooks
// puts them back when given null. It does not own an installed object, which must therefore
// outlive its use here.
nColorPanelPalette::cPalettePanelHooks* gPgHooks = &gPgDefaultHooks;

const cWString& PgText(uint32_t id) {
    return nBase::nUserInteraction::LocalizedText(id);
}

void PgWarn(uint32_t id) {
    nBase::nUserInteraction::WarningDefaultButton(PgText(id));
}

// Takes the pixel by value, so a pen colour passed in keeps its own alpha and the stored copy
// alone becomes opaque.
cRGBAPixel PgOpaque(cRGBAPixel c) {
    c.a = 255;
    return c;
}

// Rows the scroller covers, rounded up with room for two cells past the last colour, so there is
// an empty cell to click for appending. With 16 columns, 14 colours give (14 + 2 + 15) / 16 = 1
// row and 15 colours give 2. The result is at least 1, also when the column count is not yet
// known.
int32_t PgTotalRows(int32_t count, int32_t columns) {
    return columns > 0 ? std::max(1, (count + 2 + columns - 1) / columns) : 1;
}

} // namespace

namespace nColorPanelPalette {

int32_t cPalettePanelHooks::PopupMenu(cAIMenu& menu, int32_t current) {
    return menu.Popup(current);
}

bool cPalettePanelHooks::RequestName(const cWString& title, cWString& text) {
    // The requester answers 0 when the user confirms, which becomes true here.
    return RequestString(title, &text) == 0;
}

bool cPalettePanelHooks::RequestCount(const cWString& title, int32_t& value, int32_t minimum, int32_t maximum) {
    return RequestInteger(title, &value, minimum, maximum) == 0;
}

bool cPalettePanelHooks::RunImageChooser(cPanelBrowserImage& chooser) {
    chooser.Run();
    return true;
}

int32_t cPalettePanelHooks::QuantizeCurrentImage(cRGBAPixel* entries, int32_t count) {
    return ExtractSortedPalette(entries, count);
}

cPalettePanelHooks& PanelHooks() {
    return *gPgHooks;
}

void InstallPanelHooks(cPalettePanelHooks* hooks) {
    gPgHooks = hooks != nullptr ? hooks : &gPgDefaultHooks;
}

} // namespace nColorPanelPalette

// ---- Editing --------------------------------------------------------------------------------------------------------

void cColorPanelPalette::AddPenColor() {
    // Appends at the end and leaves mCurrentEntry alone; callers select the new last cell
    // themselves. The limit of 1023 keeps one of the 1024 slots free.
    if (mCurrent == nullptr)
        return;
    if (mCurrent->mCount >= kPaletteMaxColors) {
        PgWarn(kPgTextPaletteFull);
        return;
    }
    mCurrent->mColors[mCurrent->mCount++] = PgOpaque(*GetEditedPenColor());
}

void cColorPanelPalette::InsertPenColor(int32_t index) {
    if (mCurrent == nullptr || index < 0)
        return;
    if (mCurrent->mCount >= kPaletteMaxColors) {
        PgWarn(kPgTextPaletteFull);
        return;
    }
    // An index past the end becomes an append, so no gap of unset colours can arise.
    index = std::min(index, mCurrent->mCount);
    // Source and destination overlap with the destination higher, so the copy must run from the
    // back. With 3 colours and index 1, slots 1 and 2 move to 2 and 3, then slot 1 takes the pen.
    // The count is at most 1022 here, so the last slot written is 1022 at most.
    std::copy_backward(mCurrent->mColors + index, mCurrent->mColors + mCurrent->mCount,
                       mCurrent->mColors + mCurrent->mCount + 1);
    mCurrent->mColors[index] = PgOpaque(*GetEditedPenColor());
    ++mCurrent->mCount;
}

void cColorPanelPalette::ReplaceWithPenColor(int32_t index) {
    if (mCurrent != nullptr && index >= 0 && index < mCurrent->mCount)
        mCurrent->mColors[index] = PgOpaque(*GetEditedPenColor());
}

void cColorPanelPalette::DeleteColor(int32_t index) {
    if (mCurrent == nullptr)
        return;
    // Tested before the index, so a palette with a single colour gives the warning whatever cell
    // was meant. This keeps editing from emptying a palette.
    if (mCurrent->mCount == 1) {
        PgWarn(kPgTextOnlyColour);
        return;
    }
    if (index < 0 || index >= mCurrent->mCount)
        return;
    // Moves the colours after index down by one; a forward copy is right because the destination
    // lies below the source. The freed slot keeps its old value, which no longer counts once
    // mCount drops.
    std::copy(mCurrent->mColors + index + 1, mCurrent->mColors + mCurrent->mCount, mCurrent->mColors + index);
    --mCurrent->mCount;
}

// Blends the entries strictly between index and the current entry; the two end colours stay as
// they are. It needs a current entry and returns false without changing anything when there is
// none or index is outside the palette.
bool cColorPanelPalette::FillGradient(int32_t index) {
    if (mCurrent == nullptr || index < 0 || index >= mCurrent->mCount || mCurrent->mCurrentEntry < 0)
        return false;
    // With both ends on the same cell there is nothing to blend, so the cell simply takes the
    // pen's colour.
    if (index == mCurrent->mCurrentEntry) {
        mCurrent->mColors[index] = PgOpaque(*GetEditedPenColor());
        return true;
    }
    // The ends are put in order, so the ramp comes out the same whether the chosen cell lies
    // before or after the current entry.
    const int32_t lo = std::min(index, mCurrent->mCurrentEntry);
    const int32_t hi = std::max(index, mCurrent->mCurrentEntry);
    const cRGBAPixel c0 = GetColor(lo);
    const cRGBAPixel c1 = GetColor(hi);
    const int32_t n = hi - lo + 1;
    for (int32_t i = lo + 1; i < hi; ++i) {
        const double f = double(i - lo) * (1.0 / double(n));
        // Works on signed integers so that a falling channel blends too: from 200 to 100 at f =
        // 0.5 gives 150. The fraction is cut off, not rounded.
        auto mix = [f](uint8_t a, uint8_t b) { return uint8_t(int32_t((int32_t(b) - int32_t(a)) * f + a)); };
        // The pixel's members are initialised in the order blue, green, red, alpha.
        mCurrent->mColors[i] = cRGBAPixel{mix(c0.b, c1.b), mix(c0.g, c1.g), mix(c0.r, c1.r), 255};
    }
    mCurrent->mCurrentEntry = index;
    // When called with mBusy set, as the menu does, this records the entry without drawing; the
    // caller redraws afterwards.
    SelectCell(index);
    return true;
}

// The new palette starts with one colour rather than none, in keeping with DeleteColor, which
// refuses to remove the last one. Names need not be unique, since palettes are told apart by their
// place in the list.
void cColorPanelPalette::NewPalette(const cWString& name) {
    mCurrent = Append(name);
    mCurrent->mColors[0] = PgOpaque(*GetEditedPenColor());
    mCurrent->mCount = 1;
}

void cColorPanelPalette::DuplicatePalette() {
    if (mCurrent == nullptr)
        return;
    // The reference stays valid while the list grows: the vector holds unique_ptrs, so a
    // reallocation moves the pointers and not the palettes. For the same reason mCurrent can be a
    // plain pointer.
    const cColorPalette& from = *mCurrent;
    cColorPalette* copy = Append(PgText(kPgTextCopyOf) + u" " + from.mName);
    copy->mCurrentEntry = from.mCurrentEntry;
    copy->mCount = from.mCount;
    copy->mSizeMultiplier = from.mSizeMultiplier;
    // Copies the used colours; the slots beyond mCount keep the zeros of a new palette.
    std::copy(from.mColors, from.mColors + from.mCount, copy->mColors);
    mCurrent = copy;
}

void cColorPanelPalette::RenamePalette(const cWString& name) {
    if (mCurrent != nullptr)
        mCurrent->mName = name;
}

void cColorPanelPalette::DeletePalette() {
    const int32_t index = GetCurrentIndex();
    if (index >= 0)
        mPalettes.erase(mPalettes.begin() + index);
    // After the erase mCurrent points at a deleted palette, so it must be set again before
    // anything reads it. The first palette takes over, or null when the list is empty, in which
    // case EnsureOnePalette supplies one.
    mCurrent = mPalettes.empty() ? nullptr : mPalettes.front().get();
    EnsureOnePalette();
}

bool cColorPanelPalette::QuantizedPalette(const cWString& name, int32_t* rememberedCount, const cRGBAPixel* colors,
                                          int32_t count) {
    (void)rememberedCount;
    // Refused before Append, so a source without colours leaves neither an empty palette in the
    // list nor a changed current one.
    if (count <= 0)
        return false;
    cColorPalette* palette = Append(name);
    // Caps the count at the editing limit; the loop then forces each stored colour opaque,
    // whatever alpha the source gave it.
    palette->mCount = std::min(count, kPaletteMaxColors);
    for (int32_t i = 0; i < palette->mCount; ++i)
        palette->mColors[i] = PgOpaque(colors[i]);
    mCurrent = palette;
    return true;
}

bool cColorPanelPalette::PaletteFromCurrentImage() {
    int32_t count = mCurrentImageCount;
    if (!gPgHooks->RequestCount(PgText(kPgTextColourCount), count, 1, 256))
        return false;
    // Remembered as soon as the user confirms, so the next request starts from this number even if
    // the image then yields no colours.
    mCurrentImageCount = count;
    cRGBAPixel colors[256];
    // The quantiser is asked for at least 2 colours although the user may choose 1. In that case 2
    // are requested and min(made, count) keeps the first, which is the heaviest because the
    // entries come sorted. The upper bound of 256 matches the buffer.
    const int32_t made = gPgHooks->QuantizeCurrentImage(colors, std::clamp(count, 2, 256));
    return QuantizedPalette(gPgHooks->CurrentClipName(), &mCurrentImageCount, colors, std::min(made, count));
}

bool cColorPanelPalette::PaletteFromImage() {
    // The image source chooser in its two-source variant: a picture of the project's library or an image file.
    cStoryboard* document = GetCurrentStoryboard();
    // Without a document there is no library; the chooser is then given null, and a library result
    // would end in the null entry check below.
    cLibraryImages* library = document != nullptr ? document->GetLibraryImages() : nullptr;
    cPanelBrowserImage chooser(library, mLastImageObjectId, cFilePath(mLastImagePath), mLastImageAlphaMode);
    if (!gPgHooks->RunImageChooser(chooser))
        return true;
    std::unique_ptr<cRGBABlock> image;
    cFilePath path;
    if (chooser.GetResult() == cPanelBrowserImage::kLibraryImage) {
        const cLibraryImageObject* entry =
            library != nullptr ? library->FindEntry(*chooser.GetSelectedImage()) : nullptr;
        int32_t width = 0;
        int32_t height = 0;
        // GetSize and GetImage answer 0 on success. The size is checked before the block is made,
        // so a failed read or an empty picture ends here.
        if (entry == nullptr || entry->GetSize(&width, &height) != 0 || width <= 0 || height <= 0)
            return false;
        image = std::make_unique<cRGBABlock>(width, height);
        if (!image->HasPixels() || entry->GetImage(image.get()) != 0)
            return false;
        // The entry's name is treated as a path so that both sources share the naming below, which
        // takes the file name without its extension.
        path = cFilePath(entry->GetName());
        mLastImageObjectId = *chooser.GetSelectedImage();
    } else if (chooser.GetResult() == cPanelBrowserImage::kFile) {
        path = chooser.GetPath();
        // The alpha mode is a setting outside this panel that the loader reads, so the earlier
        // value is kept and put back straight after loading; otherwise later image loads would
        // inherit the chooser's mode.
        const int32_t outer = SetAlphaLoadMode(chooser.GetAlphaLoadMode());
        image.reset(LoadImageFile(path));
        SetAlphaLoadMode(outer);
    } else {
        return true;
    }
    if (!image || !image->HasPixels())
        return false;
    int32_t count = mChosenImageCount;
    if (!gPgHooks->RequestCount(PgText(kPgTextColourCount), count, 1, 256))
        return false;
    mChosenImageCount = count;
    cRGBAPixel colors[256];
    const int32_t made = ExtractSortedPalette(*image, colors, std::clamp(count, 2, 256));
    cFilePath named(path);
    named.RemoveExtension();
    if (!QuantizedPalette(named.GetFileName(), &mChosenImageCount, colors, std::min(made, count)))
        return false;
    // The file path and its alpha mode are remembered only once a palette has been made, so a file
    // that failed to load does not become the chooser's next starting point.
    if (chooser.GetResult() == cPanelBrowserImage::kFile) {
        mLastImagePath = path.GetText();
        mLastImageAlphaMode = chooser.GetAlphaLoadMode();
    }
    return true;
}

void cColorPanelPalette::PaletteFromColorHistory() {
    std::vector<cRGBAPixel> history;
    gPgHooks->GetColorHistory(history);
    // A history longer than 256 is cut to its most recent 256 colours, as the list comes most
    // recent first. With an empty history no palette is added, but the pen's entry is still looked
    // up in the current one.
    if (!history.empty())
        QuantizedPalette(PgText(kPgTextHistory), nullptr, history.data(),
                         std::min(int32_t(history.size()), int32_t(256)));
    SelectPenColorEntry();
}

bool cColorPanelPalette::PaletteFromScribbleLayer() {
    cWString name;
    std::vector<cRGBAPixel> colors;
    // Unlike the colour history, a list of more than 256 colours is refused as a whole and not
    // shortened.
    if (!gPgHooks->GetScribbleLayerColors(name, colors) || colors.empty() || colors.size() > 256)
        return false;
    return QuantizedPalette(PgText(kPgTextScribblePrefix) + name, nullptr, colors.data(), int32_t(colors.size()));
}

// ---- The grid -------------------------------------------------------------------------------------------------------

int32_t cColorPanelPalette::CellPitch() const {
    const int32_t multiplier = mCurrent != nullptr ? mCurrent->mSizeMultiplier : 2;
    return UiScale(9 * std::clamp(multiplier, 1, 4)) + UiScale(1);
}

// Rounds a panel width down to 19 plus a whole number of cell pitches, in unscaled units. With
// multiplier 2 the pitch is 19, so a width of 200 gives 181 / 19 = 9 pitches and a result of 190.
// A width below 19 gives 19.
int32_t cColorPanelPalette::SnapWidth(int32_t width) const {
    const int32_t multiplier = mCurrent != nullptr ? std::clamp(mCurrent->mSizeMultiplier, 1, 4) : 2;
    const int32_t p = 9 * multiplier + 1;
    return 19 + p * std::max((width - 19) / p, 0);
}

void cColorPanelPalette::Clear() {
    // The gadget owns the picture, so the pointer is dropped, not deleted, before the base class
    // clears the area.
    mGridImage = nullptr;
    cColorSubPanel::Clear();
}

void cColorPanelPalette::Build(cAIRequester* area) {
    if (area == nullptr)
        return;
    cColorSubPanel::Build(area);
    // Lays the area out from the bottom and the right: a label 17 high, a scroller 13 wide, and
    // the grid in what remains. An area of 200 by 150 at the origin puts the label at y 133 and
    // the scroller at x 187, and leaves the grid 183 by 130. The max calls keep sizes positive in
    // a tiny area.
    const cIntRect r = area->GetRect(0);
    const int32_t labelY = r.y + r.height - 17;
    area->AddInvertedText(kPaletteLabel, cIntRect{false, r.x, labelY, std::max(r.width, 1), 17}, cWString());
    area->SetGadgetHelp(kPaletteLabel, PgText(kPgHelpLabel), cWString());
    const int32_t scrollerX = r.x + r.width - 13;
    const int32_t scrollerHeight = std::max(labelY - 3 - r.y, 1);
    // The scroller values are placeholders; UpdateScroller sets the real ones at the end, once
    // rows and columns are known.
    area->AddScroller(kPaletteScroller, cIntRect{false, scrollerX, r.y, 13, scrollerHeight}, true, 1, 1, 0);
    const int32_t gridWidth = std::max(scrollerX - 4 - r.x, 4);
    area->AddInvertedText(kPaletteGrid, cIntRect{false, r.x, r.y, gridWidth, scrollerHeight}, cWString());
    area->SetGadgetHoldReport(kPaletteGrid, true);
    area->SetGadgetRightButton(kPaletteGrid, true);
    area->SetGadgetHelp(kPaletteGrid, PgText(kPgHelpGrid), cWString());
    // The layout above is in unscaled units, whereas these two are in screen pixels like
    // CellPitch, so dividing them gives columns and rows.
    mGridWidth = UiScale(gridWidth - 3);
    mGridHeight = UiScale(scrollerHeight - 3);
    mColumns = std::max(mGridWidth / CellPitch(), 1);
    mRows = std::max(mGridHeight / CellPitch(), 1);
    mFirstVisible = 0;
    int32_t width = 0;
    int32_t height = 0;
    mGridImage = nullptr;
    if (cAIRequester::GetGadgetSize(area, kPaletteGrid, &width, &height) != 0 && width > 0 && height > 0) {
        auto* image = new (std::nothrow) cRGBABlock(width, height);
        if (image != nullptr && image->HasPixels()) {
            // From here the gadget owns the picture and mGridImage is just a borrowed pointer. A
            // block that could not get its pixels is deleted below instead, and the null
            // mGridImage then makes the drawing methods return early.
            cAIRequester::SetGadgetImage(area, kPaletteGrid, image, 0);
            mGridImage = image;
        } else {
            delete image;
        }
    }
    UpdateColorInfoText();
    // Looks the pen's colour up first, so that SelectCell draws the frame at the entry just found.
    SelectPenColorEntry();
    SelectCell(mCurrent != nullptr ? mCurrent->mCurrentEntry : -1);
    UpdateScroller();
}

void cColorPanelPalette::DrawGrid() {
    // While mBusy is set nothing is drawn; the code that set it redraws once when it is done.
    if (mArea == nullptr || mGridImage == nullptr || mBusy || mCurrent == nullptr)
        return;
    cRGBABlock& image = *mGridImage;
    image.FillRect(0, 0, image.Width() - 1, image.Height() - 1, &kPgBackground);
    const int32_t pitch = CellPitch();
    const int32_t cell = pitch - UiScale(1);
    // Worked out afresh on each draw because the multiplier belongs to the palette, so switching
    // palettes can change the pitch without a new Build.
    mColumns = std::max(mGridWidth / pitch, 1);
    mRows = std::max(mGridHeight / pitch, 1);
    const int32_t offset = 2 * UiScale(1);
    // Runs one row past mRows so that a row that fits only in part is still drawn; the min calls
    // below clip it to the picture.
    for (int32_t row = 0; row <= mRows; ++row) {
        for (int32_t column = 0; column < mColumns; ++column) {
            const int32_t index = mFirstVisible + row * mColumns + column;
            if (index >= mCurrent->mCount)
                continue;
            // FillRect takes inclusive corners, hence the - 1 on the far edges.
            const int32_t x0 = offset + column * pitch;
            const int32_t y0 = offset + row * pitch;
            const int32_t x1 = std::min(x0 + cell - 1, image.Width() - 1);
            const int32_t y1 = std::min(y0 + cell - 1, image.Height() - 1);
            if (x0 <= x1 && y0 <= y1)
                image.FillRect(x0, y0, x1, y1, &mCurrent->mColors[index]);
        }
    }
    mArea->RedrawGadget(kPaletteGrid);
}

void cColorPanelPalette::DrawSelection(int32_t index) {
    if (mArea == nullptr || mGridImage == nullptr || mCurrent == nullptr || mColumns <= 0)
        return;
    cRGBABlock& image = *mGridImage;
    const int32_t pitch = CellPitch();
    const int32_t cell = pitch - UiScale(1);
    const int32_t one = UiScale(1);
    const int32_t c = index % mColumns;
    const int32_t r = index / mColumns;
    // The scroll distance in pixels: mFirstVisible counts entries, so dividing by the columns
    // turns it into rows. With pitch 19, 8 columns and a first entry of 16, it is 38.
    const int32_t scroll = pitch * mFirstVisible / mColumns;
    const int32_t x = c * pitch + one;
    const int32_t y = r * pitch + one - scroll;
    // The frame is one unit wider than the cell on each side. Unscaled with pitch 19, the first
    // cell covers 2 to 19 and the frame 1 to 20.
    const int32_t side = cell + 2 * one;
    auto square = [&](int32_t x0, int32_t y0, int32_t size, const cRGBAPixel& colour) {
        const int32_t ax = std::max(x0, 0);
        const int32_t ay = std::max(y0, 0);
        const int32_t bx = std::min(x0 + size - 1, image.Width() - 1);
        const int32_t by = std::min(y0 + size - 1, image.Height() - 1);
        if (ax <= bx && ay <= by)
            image.FillRect(ax, ay, bx, by, &colour);
    };
    // A filled white square followed by a smaller one in the entry's colour leaves a white border.
    // This goes over the finished grid, so DrawGrid has to run first.
    square(x, y, side, cRGBAPixel{255, 255, 255, 255});
    square(x + one, y + one, side - 2 * one, mCurrent->mColors[index]);
    mArea->RedrawGadget(kPaletteGrid);
}

void cColorPanelPalette::SelectCell(int32_t index) {
    if (mCurrent == nullptr)
        return;
    // Recorded before the early return, so the entry changes even with no grid on screen or while
    // mBusy holds drawing back. An index of -1 means no entry is selected.
    mCurrent->mCurrentEntry = index;
    if (mArea == nullptr || mBusy)
        return;
    DrawGrid();
    // Entries scrolled off the top get no frame; one below the visible part is dropped by the
    // clipping in DrawSelection.
    if (index >= 0 && index < mCurrent->mCount && index >= mFirstVisible)
        DrawSelection(index);
}

void cColorPanelPalette::UpdateScroller() {
    if (mArea == nullptr || mCurrent == nullptr || mColumns <= 0)
        return;
    // The scroller counts in rows, so the first visible entry is divided by the columns;
    // HandleEvent multiplies it back.
    mArea->SetScrollerValues(kPaletteScroller, PgTotalRows(mCurrent->mCount, mColumns), mRows,
                             mFirstVisible / mColumns);
}

void cColorPanelPalette::SyncToCurrentColor() {
    if (mCurrent == nullptr)
        return;
    const int32_t pen = GetEditedPen();
    // For a pen other than 0 and 1 the grid shows no selection.
    if (pen != 0 && pen != 1) {
        SelectCell(-1);
        return;
    }
    const cRGBAPixel colour = *PenColor(pen);
    // Keeps the current entry if it already has the pen's colour. Without this, a palette holding
    // the same colour twice would jump from the second cell to the first.
    if (GetColor(mCurrent->mCurrentEntry) == colour && mCurrent->mCurrentEntry < mCurrent->mCount)
        return;
    int32_t found = -1;
    for (int32_t i = 0; i < mCurrent->mCount; ++i)
        if (mCurrent->mColors[i] == colour) {
            found = i;
            break;
        }
    // With no match found is -1, which removes the selection frame.
    SelectCell(found);
}

void cColorPanelPalette::ShowInfo(const cWString& text) {
    if (mArea == nullptr)
        return;
    int32_t width = 0;
    int32_t height = 0;
    cAIRequester::GetGadgetSize(mArea, kPaletteLabel, &width, &height);
    // A name too long for the label is cut before the info text would be, as the picker modes' label is.
    mArea->SetGadgetLabel(
        kPaletteLabel, FitPickerLabel(mCurrent != nullptr ? mCurrent->mName : cWString(), text, width, GetTextWidth));
}

int32_t cColorPanelPalette::CellAt(double x, double y) const {
    const int32_t pitch = CellPitch();
    if (mColumns <= 0)
        return 0;
    // The column is clamped, so a point in the right margin counts as the last column. The row has
    // no upper limit: below the last colour the result is at or past mCount, which HandleEvent
    // takes as a request to append. Unscaled with pitch 19, 8 columns and no scrolling, the point
    // (50, 25) gives column 2, row 1 and entry 10.
    const int32_t column = std::clamp(int32_t(x - UiScale(1)) / pitch, 0, mColumns - 1);
    const int32_t row = int32_t(y - UiScale(1)) / pitch;
    return std::max(row * mColumns + mFirstVisible + column, 0);
}

void cColorPanelPalette::PickEntry(int32_t index) {
    cRGBAPixel* pen = GetEditedPenColor();
    *pen = GetColor(index);
    AnnounceAPenColor();
    UpdatePenColorHSL(nullptr);
}

void cColorPanelPalette::CommonEnding(int32_t index) {
    SelectCell(index);
    UpdateScroller();
    UpdateColorInfoText();
}

void cColorPanelPalette::MoveSelection(int32_t direction) {
    if (mCurrent == nullptr)
        return;
    const int32_t c = mColumns;
    const int32_t a = mCurrent->mCurrentEntry;
    const int32_t n = mCurrent->mCount;
    // Without a valid current entry there is no place to move from, so the action does nothing.
    if (a < 0 || a >= n || c <= 0)
        return;
    const int32_t row = a / c;
    const int32_t col = a % c;
    int32_t target = a;
    // Left wraps within its row. With 20 colours in 8 columns, entry 16 would go to 23, which does
    // not exist, so it goes to 19, the last colour of the short row.
    if (direction == 2) {
        int32_t next = col == 0 ? c - 1 : col - 1;
        if (row * c + next >= n)
            next = n - row * c - 1;
        target = row * c + next;
    } else if (direction == 3) {
        int32_t next = col + 1;
        // Right wraps to the start of the same row, either at the last column or at the last
        // colour: in the same palette 19 goes to 16.
        if (next > c - 1 || row * c + next >= n)
            next = 0;
        target = row * c + next;
    } else if (direction == 0) {
        // Up from the top row goes to the lowest row that has this column. With 20 colours in 8
        // columns, entry 5 tries row 2, but 21 is past the end, so it lands on 13.
        int32_t next = row == 0 ? n / c : row - 1;
        if (next * c + col >= n)
            --next;
        target = std::max(next, 0) * c + col;
    } else if (direction == 1) {
        // Down returns to the top row when the cell below does not exist: 13 goes to 5.
        const int32_t next = (row + 1) * c + col < n ? row + 1 : 0;
        target = next * c + col;
    }
    // Holds drawing back while the pen changes and is announced; SelectCell(target) then sets the
    // entry and draws once.
    mBusy = true;
    *PenColor(0) = GetColor(target);
    UpdatePenColorHSL(nullptr);
    AnnounceAPenColor();
    mBusy = false;
    SelectCell(target);
}

void cColorPanelPalette::ShowMenu(int32_t cell) {
    if (mCurrent == nullptr)
        return;
    cAIMenu menu;
    // The palettes, sorted by their labels.
    menu.PushPath(PgText(21496));
    std::vector<std::pair<cWString, int32_t>> names;
    // Each label is paired with its list index, because sorting loses the original position and
    // the menu id needs it.
    for (int32_t i = 0; i < GetPaletteCount(); ++i)
        names.push_back(
            {mPalettes[size_t(i)]->mName.IsEmpty() ? PgText(kPgTextUnnamed) : mPalettes[size_t(i)]->mName, i});
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
        // Equal names are ordered by index, which gives duplicate or unnamed palettes a fixed
        // order.
        return a.first.Compare(b.first) < 0 || (a.first == b.first && a.second < b.second);
    });
    // The id is 10000 plus the list index, not the sorted position; RunMenuItem subtracts 10000 to
    // find the palette.
    for (const auto& [label, index] : names)
        menu.AddItem(label, 10000 + index, mPalettes[size_t(index)].get() == mCurrent ? kMenuItemMarked : 0, nullptr,
                     nullptr);
    menu.PopPath();
    menu.AddSeparator();
    menu.PushPath(PgText(21486));
    menu.AddItem(PgText(10521486), 1000, 0, nullptr, nullptr);
    menu.AddItem(PgText(21494), 1004, 0, nullptr, nullptr);
    menu.AddItem(PgText(21495), 1005, 0, nullptr, nullptr);
    menu.AddItem(PgText(11021420), 1006, 0, nullptr, nullptr);
    menu.AddItem(PgText(11021421), 1007, 0, nullptr, nullptr);
    menu.PopPath();
    menu.AddItem(PgText(21487), 1001, 0, nullptr, nullptr);
    menu.AddItem(PgText(21488), 1002, 0, nullptr, nullptr);
    menu.AddItem(PgText(21489), 1003, 0, nullptr, nullptr);
    menu.AddSeparator();
    // A cell holding a colour offers the items that act on it; an empty cell offers item 904,
    // which appends.
    if (cell < mCurrent->mCount) {
        menu.AddItem(PgText(21482), 900, 0, nullptr, nullptr);
        menu.AddItem(PgText(21483), 901, 0, nullptr, nullptr);
        menu.AddItem(PgText(21484), 902, 0, nullptr, nullptr);
        menu.AddItem(PgText(21485), 903, 0, nullptr, nullptr);
    } else {
        menu.AddItem(PgText(21481), 904, 0, nullptr, nullptr);
    }
    menu.AddSeparator();
    menu.AddItem(PgText(21536), 600, 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.PushPath(PgText(21532));
    menu.AddItem(PgText(21533), 500, mCurrent->mSizeMultiplier == 1 ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.AddItem(PgText(21534), 501, mCurrent->mSizeMultiplier == 2 ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.AddItem(PgText(21535), 502, mCurrent->mSizeMultiplier == 4 ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.PopPath();
    menu.AddSeparator();
    menu.PushPath(PgText(21490));
    menu.AddItem(PgText(21491), 2000, 0, nullptr, nullptr);
    menu.AddItem(PgText(21492), 2001, 0, nullptr, nullptr);
    menu.AddSeparator();
    menu.AddItem(PgText(21493), 2002, 0, nullptr, nullptr);
    menu.PopPath();
    // A dismissed menu gives -1, which reaches the default case of RunMenuItem and only refreshes
    // the info text.
    RunMenuItem(gPgHooks->PopupMenu(menu, -1), cell);
}

void cColorPanelPalette::RunMenuItem(int32_t id, int32_t cell) {
    if (mCurrent == nullptr)
        return;
    // Used after the current palette may have changed: scrolls to the top, looks up the pen's
    // colour in the palette that is now current, then redraws grid, scroller and label.
    auto afterSwitch = [&] {
        mFirstVisible = 0;
        SelectPenColorEntry();
        CommonEnding(mCurrent->mCurrentEntry);
    };
    if (id >= 10000 && id - 10000 < GetPaletteCount()) {
        mCurrent = mPalettes[size_t(id - 10000)].get();
        afterSwitch();
        return;
    }
    switch (id) {
    case 500:
    case 501:
    case 502:
        // The size is stored in the palette, so each palette keeps its own; the panel's width is
        // then fitted to the new pitch.
        mCurrent->mSizeMultiplier = id == 500 ? 1 : (id == 501 ? 2 : 4);
        if (mArea != nullptr) {
            const cIntRect r = mArea->GetRect(0);
            FitColorPickerPanel(SnapWidth(r.width), r.height);
        }
        UpdateColorInfoText();
        break;
    case 600: {
        std::vector<uint32_t> colours;
        for (int32_t i = 0; i < mCurrent->mCount; ++i)
            colours.push_back(ToArgb(mCurrent->mColors[i]));
        gPgHooks->NewCustomPanelFromColors(colours.data(), int32_t(colours.size()));
        UpdateColorInfoText();
        break;
    }
    case 900:
        ReplaceWithPenColor(cell);
        SelectCell(cell);
        UpdateColorInfoText();
        break;
    case 901:
        if (cell < mCurrent->mCount && mCurrent->mCurrentEntry >= 0 && mCurrent->mCurrentEntry < mCurrent->mCount) {
            mBusy = true;
            // The cell's colour is saved first because the cell is overwritten two lines on. With
            // red in entry 2, blue in cell 5 and a red pen, entry 2 becomes blue, cell 5 red and
            // the pen blue.
            const cRGBAPixel t = mCurrent->mColors[cell];
            mCurrent->mColors[mCurrent->mCurrentEntry] = t;
            mCurrent->mColors[cell] = PgOpaque(*GetEditedPenColor());
            *GetEditedPenColor() = t;
            AnnounceAPenColor();
            mBusy = false;
        }
        SelectCell(cell);
        UpdateColorInfoText();
        break;
    case 902:
        // Keeps the SelectCell inside FillGradient from drawing, so the grid is redrawn once,
        // after the pen has taken the colour of the entry that is then current.
        mBusy = true;
        FillGradient(cell);
        *GetEditedPenColor() = GetColor(mCurrent->mCurrentEntry);
        AnnounceAPenColor();
        mBusy = false;
        SelectCell(cell);
        UpdateColorInfoText();
        break;
    case 903:
        DeleteColor(cell);
        CommonEnding(cell);
        break;
    case 904:
        AddPenColor();
        CommonEnding(mCurrent->mCount - 1);
        break;
    case 1000: {
        cWString name;
        if (gPgHooks->RequestName(PgText(kPgTextPaletteName), name))
            NewPalette(name);
        // Also runs when the name request was cancelled; the view of the unchanged palette then
        // returns to the top.
        mFirstVisible = 0;
        CommonEnding(mCurrent->mCurrentEntry);
        break;
    }
    case 1001:
        DuplicatePalette();
        UpdateColorInfoText();
        break;
    case 1002: {
        cWString name = mCurrent->mName;
        if (gPgHooks->RequestName(PgText(kPgTextPaletteName), name)) {
            RenamePalette(name);
            UpdateColorInfoText();
        }
        break;
    }
    case 1003:
        DeletePalette();
        mFirstVisible = 0;
        CommonEnding(mCurrent->mCurrentEntry);
        break;
    case 1004:
    case 1005:
    case 1006:
    case 1007:
        if (id == 1004)
            PaletteFromCurrentImage();
        else if (id == 1005)
            PaletteFromColorHistory();
        else if (id == 1006)
            PaletteFromImage();
        else
            PaletteFromScribbleLayer();
        // Runs whatever the source returned: if nothing was added, it refreshes the palette that
        // was current before.
        afterSwitch();
        break;
    case 2000: {
        cWString path = mChooserPath;
        if (gPgHooks->ChooseOpenFile(PgText(kPgTextImport), path)) {
            // Remembered only after a confirmed choice, so cancelling keeps the earlier starting
            // place.
            mChooserPath = path;
            ImportPaletteFile(cFilePath(path), cWString(), true);
        }
        afterSwitch();
        break;
    }
    case 2001:
        // The empty path makes SavePaletteFile ask for one.
        SavePaletteFile(cFilePath());
        UpdateColorInfoText();
        break;
    case 2002:
        ResetPalettes();
        afterSwitch();
        break;
    default:
        UpdateColorInfoText();
        break;
    }
}

int64_t cColorPanelPalette::HandleEvent(cAIRequester* area, uint32_t code, void* data) {
    // Handled before data is looked at, since it needs no pointer event. The picture goes with its
    // gadget, so the borrowed pointer must be dropped before anything could draw into it.
    if (code == kPgEventDeleted) {
        mGridImage = nullptr;
        return cColorSubPanel::HandleEvent(area, code, data);
    }
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    if (pointer == nullptr || area != mArea || mCurrent == nullptr)
        return 1;
    switch (code) {
    case kPgEventPressed: {
        if (pointer->gadget != kPaletteGrid)
            return 1;
        const int32_t index = CellAt(pointer->x, pointer->y);
        if ((pointer->buttons & kPgRightButton) != 0) {
            ShowMenu(index);
            return 1;
        }
        // Picking a colour changes and announces the pen. With mBusy set, a SelectCell reached
        // meanwhile cannot draw, and the closing SelectCell sets the final entry. It must be
        // cleared before that call or the grid would stay stale.
        mBusy = true;
        // A press past the last colour appends the pen's colour and selects the last entry;
        // modifiers play no part here.
        if (index >= mCurrent->mCount) {
            AddPenColor();
            mBusy = false;
            SelectCell(mCurrent->mCount - 1);
            UpdateScroller();
            return 1;
        }
        if ((pointer->modifiers & kPgControl) != 0) {
            DeleteColor(index);
        } else if ((pointer->modifiers & kPgShift) != 0) {
            ReplaceWithPenColor(index);
        } else if ((pointer->modifiers & kPgAlt) != 0) {
            InsertPenColor(index);
        } else {
            PickEntry(index);
        }
        UpdateColorInfoText();
        mBusy = false;
        SelectCell(index);
        UpdateScroller();
        return 1;
    }
    case kPgEventHeld: {
        if (pointer->gadget != kPaletteGrid || (pointer->buttons & 1) == 0)
            return 1;
        const int32_t index = CellAt(pointer->x, pointer->y);
        // Dragging over empty cells does nothing, so holding the button cannot append further
        // colours as a press does.
        if (index >= mCurrent->mCount)
            return 1;
        mBusy = true;
        PickEntry(index);
        UpdateColorInfoText();
        mBusy = false;
        SelectCell(index);
        return 1;
    }
    case kPgEventReleased:
        if (pointer->gadget == kPaletteLabel) {
            CycleColorInfoMode();
            UpdateColorInfoText();
        }
        return 1;
    case kPgEventScrolled:
    case kPgEventScrollEnd:
        if (pointer->gadget == kPaletteScroller) {
            int32_t total = 0;
            int32_t visible = 0;
            int32_t top = 0;
            mArea->GetScrollerValues(kPaletteScroller, &total, &visible, &top);
            // Turns the scroller's top row back into an entry index, which keeps the first visible
            // entry at the start of a row.
            mFirstVisible = mColumns * std::max(top, 0);
            SelectCell(mCurrent->mCurrentEntry);
            UpdateScroller();
        }
        return 1;
    case kPgEventWheel: {
        // A positive wheel value scrolls towards the start, one row per step. The upper limit
        // stops at the last full view: 20 colours in 8 columns count as 3 rows, so with 2 visible
        // the first entry can be at most 8.
        int32_t f = mFirstVisible - pointer->value * mColumns;
        if (f >= 0)
            f = std::min(f, std::max(0, mColumns * (PgTotalRows(mCurrent->mCount, mColumns) - mRows)));
        mFirstVisible = std::max(f, 0);
        SelectCell(mCurrent->mCurrentEntry);
        UpdateScroller();
        return kPgWheelConsumed;
    }
    default:
        return 1;
    }
}
