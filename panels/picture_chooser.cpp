#include "panels/picture_chooser.h"

#include <algorithm>
#include <cmath>

#include "foundation/geometry.h"
#include "foundation/pointer_array.h"
#include "foundation/wide_string.h"
#include "gui/button.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "image/rgba_block.h"
#include "panels/internal/panel_window.h"

namespace {

// Window events the chooser answers.
constexpr uint32_t kChooserPointerMoved = 119;
constexpr uint32_t kChooserEmptyRelease = 118;
constexpr uint32_t kChooserPressOutside = 203;
constexpr uint32_t kChooserPressPassedOn = 204;
constexpr uint32_t kChooserTypedKeys = 230;

// A popup without title or close button.
constexpr uint32_t kChooserFlags =
    cAIRequester::kCreateNoTitleGadget | cAIRequester::kCreateNoTitleHeight | cAIRequester::kCreateNoClose;
constexpr int32_t kChooserLevel = -2;
constexpr int32_t kSmallestCell = 17;
// Near a screen edge (pixels) a popup taller than the screen scrolls by a step per pointer move.
constexpr int32_t kScrollMargin = 16;
constexpr int32_t kScrollStep = 4;

constexpr uint32_t kOutlineWhite = 0xFFFFFFFF;
constexpr uint32_t kOutlineBlack = 0xFF000000;

// The chooser runs modally, so one at a time: its answer, the index, the index it started with, the outlined
// picture's gadget (0 for none) and whether a release outside the pictures closes it.
struct cPictureChoice {
    bool chosen = false;
    int32_t index = 0;
    int32_t initial = 0;
    int32_t hovered = 0;
    int32_t count = 0;
    bool closeOnEmptyRelease = false;
};
cPictureChoice gPictureChoice;

void CloseChooser(cAIRequester* window, bool chosen, int32_t index) {
    gPictureChoice.chosen = chosen;
    gPictureChoice.index = index;
    cAIRequester::Delete(window);
}

// A one-pixel rectangle (inclusive corners, frame pixels).
void FrameRect(cAIRequester* window, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color) {
    const int32_t x1 = left - window->mInnerLeft;
    const int32_t y1 = top - window->mInnerTop;
    const int32_t x2 = right - window->mInnerLeft;
    const int32_t y2 = bottom - window->mInnerTop;
    window->FillInnerRect(x1, y1, x2, y1, color);
    window->FillInnerRect(x1, y2, x2, y2, color);
    window->FillInnerRect(x1, y1, x1, y2, color);
    window->FillInnerRect(x2, y1, x2, y2, color);
}

// The picture under the pointer is outlined, white outside and black inside; the one before it drawn plain again.
void HoverPicture(cAIRequester* window, const cAIPointerEvent& pointer) {
    const cAIButton* gadget = cAIRequester::GadgetAt(window, int32_t(pointer.x), int32_t(pointer.y));
    const int32_t id = gadget != nullptr && gadget->mId >= 1 && gadget->mId <= gPictureChoice.count ? gadget->mId : 0;
    if (id == gPictureChoice.hovered)
        return;
    if (gPictureChoice.hovered != 0) {
        cAIRequester::SelectGadget(window, gPictureChoice.hovered, false);
        window->RedrawGadget(gPictureChoice.hovered);
    }
    gPictureChoice.hovered = id;
    if (gadget == nullptr || id == 0)
        return;
    FrameRect(window, gadget->mX1, gadget->mY1, gadget->mX2, gadget->mY2, kOutlineWhite);
    FrameRect(window, gadget->mX1 + 1, gadget->mY1 + 1, gadget->mX2 - 1, gadget->mY2 - 1, kOutlineBlack);
}

// A popup at least as high as the screen moves a step into the screen while the pointer is near an edge beyond
// which the popup lies (or near which it ends); true when it moved.
bool ScrollChooser(cAIRequester* window) {
    int32_t screenX = 0;
    int32_t screenY = 0;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    GetScreenArea(&screenX, &screenY, &screenWidth, &screenHeight);
    if (window->mHeight < screenHeight)
        return false;
    int32_t pointerX = 0;
    int32_t pointerY = 0;
    GetPointerPosition(pointerX, pointerY);
    const int32_t right = screenX + screenWidth;
    const int32_t bottom = screenY + screenHeight;
    int32_t dx = 0;
    int32_t dy = 0;
    if (pointerX < screenX + kScrollMargin && window->mX - screenX < kScrollMargin)
        dx = kScrollStep;
    else if (pointerX >= right - kScrollMargin && right - (window->mX + window->mWidth) < kScrollMargin)
        dx = -kScrollStep;
    else if (pointerY < screenY + kScrollMargin && window->mY - screenY < kScrollMargin)
        dy = kScrollStep;
    else if (pointerY >= bottom - kScrollMargin && bottom - (window->mY + window->mHeight) < kScrollMargin)
        dy = -kScrollStep;
    if (dx == 0 && dy == 0)
        return false;
    window->MoveToUnclamped(window->mX + dx, window->mY + dy, true);
    return true;
}

int64_t PictureChooserCallback(cAIRequester* window, uint32_t code, void* data) {
    switch (code) {
    case kChooserPointerMoved:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data);
            pointer != nullptr && !ScrollChooser(window))
            HoverPicture(window, *pointer);
        break;
    case kChooserEmptyRelease:
        if (gPictureChoice.closeOnEmptyRelease)
            CloseChooser(window, false, gPictureChoice.index);
        break;
    case kChooserPressOutside:
    case kChooserPressPassedOn:
        CloseChooser(window, false, gPictureChoice.index);
        break;
    case kEventReleased:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data);
            pointer != nullptr && pointer->gadget >= 1 && pointer->gadget <= gPictureChoice.count)
            CloseChooser(window, true, pointer->gadget - 1);
        break;
    case kChooserTypedKeys: {
        const auto* typed = static_cast<const cAITypedText*>(data);
        if (typed == nullptr || typed->text.IsEmpty())
            break;
        if (typed->text[0] == 13)
            CloseChooser(window, true, gPictureChoice.index);
        else if (typed->text[0] == 27)
            CloseChooser(window, false, gPictureChoice.initial);
        break;
    }
    default:
        break;
    }
    return 1;
}

const cRGBABlock* PictureAt(const cPointerArray& pictures, int32_t i) {
    return static_cast<const cRGBABlock*>(pictures[i]);
}

} // namespace

bool ChoosePicture(const cPointerArray& pictures, int32_t& index, int32_t x, int32_t y, bool oneColumn,
                   bool closeOnEmptyRelease) {
    const int32_t count = pictures.Count();
    if (count <= 0)
        return false;
    int32_t cellWidth = kSmallestCell;
    int32_t cellHeight = kSmallestCell;
    for (int32_t i = 0; i < count; ++i) {
        if (const cRGBABlock* picture = PictureAt(pictures, i)) {
            cellWidth = std::max(cellWidth, picture->Width());
            cellHeight = std::max(cellHeight, picture->Height());
        }
    }
    int32_t rows = count;
    int32_t columns = 1;
    if (!oneColumn) {
        rows = std::max(1, int32_t(std::sqrt(double(count))));
        columns = std::max(1, (count + rows - 1) / rows);
    }
    const int32_t width = columns * (cellWidth + 1) + 1;
    const int32_t height = rows * (cellHeight + 1) + 1;

    // The window with its border on the screen, not left of or above its origin, then in interface units.
    int32_t screenX = 0;
    int32_t screenY = 0;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    GetScreenArea(&screenX, &screenY, &screenWidth, &screenHeight);
    const int32_t border = 2 * UiScale(1);
    x = std::max(std::min(x, screenX + screenWidth - UiScale(width) - border), screenX);
    y = std::max(std::min(y, screenY + screenHeight - UiScale(height) - border), screenY);
    const int32_t unitsX = UiUnscale(x);
    const int32_t unitsY = UiUnscale(y);
    const uint32_t flags = kChooserFlags | (unitsX == 0 && unitsY == 0 ? cAIRequester::kCreateAtPointer : 0);

    gPictureChoice = cPictureChoice{};
    gPictureChoice.index = index;
    gPictureChoice.initial = index;
    gPictureChoice.count = count;
    gPictureChoice.closeOnEmptyRelease = closeOnEmptyRelease;
    cAIRequester* window = CreateRequesterWithOptions(cIntRect{false, unitsX, unitsY, width, height}, flags, cWString(),
                                                      PictureChooserCallback, 0, kChooserLevel);
    if (window == nullptr)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = i + 1;
        const cIntRect cell{false, 1 + (i % columns) * (cellWidth + 1), 1 + (i / columns) * (cellHeight + 1), cellWidth,
                            cellHeight};
        window->AddStatButton(id, cell, cWString());
        if (cRGBABlock* copy = cRGBABlock::Clone(PictureAt(pictures, i)))
            cAIRequester::SetGadgetImage(window, id, copy, 0);
    }
    window->Open();
    const int32_t serial = window->mSerial;
    cAIRequester::RunModal(window, 0);
    // A run ended by the program's quit request leaves the window: it goes, and nothing is chosen.
    if (IsRequesterValid(window) && window->mSerial == serial)
        cAIRequester::Delete(window);
    index = gPictureChoice.index;
    return gPictureChoice.chosen;
}
