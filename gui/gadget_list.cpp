#include "gui/gadget_list.h"

#include <algorithm>

#include "gui/button.h"
#include "gui/requester.h"
#include "image/rgba_block.h"

namespace {

int32_t gGadgetSerial = 0;

// Frame gadgets in creation order: the mask bit that asks for each and its identifier.
struct cSystemGadgetEntry {
    uint32_t maskBit;
    int32_t id;
};
constexpr cSystemGadgetEntry kSystemGadgets[] = {
    {cAIRequester::kMaskTitleGadget, cAIRequester::kTitleGadget},
    {cAIRequester::kMaskClose, cAIRequester::kCloseGadget},
    {cAIRequester::kMaskInnerDrag, cAIRequester::kInnerDragGadget},
    {cAIRequester::kMaskMaximise, cAIRequester::kMaximiseGadget},
    {cAIRequester::kMaskRestore, cAIRequester::kRestoreGadget},
    {cAIRequester::kMaskTitleButton, cAIRequester::kTitleButtonGadget},
    {cAIRequester::kMaskCollapse, cAIRequester::kCollapseGadget},
    {cAIRequester::kMaskSizing, cAIRequester::kSizingGadget},
};

void DeleteAll(cPointerArray& list) {
    // Emptied before the records go, so a destructor that looks the window up finds no dangling entry.
    cPointerArray doomed = list;
    list.RemoveAt(0, list.Count());
    for (int32_t i = 0; i < doomed.Count(); ++i)
        delete static_cast<cAIButton*>(doomed[i]);
}

cAIButton* FindIn(const cPointerArray& list, int32_t id) {
    for (int32_t i = 0; i < list.Count(); ++i) {
        auto* gadget = static_cast<cAIButton*>(list[i]);
        if (gadget->mId == id)
            return gadget;
    }
    return nullptr;
}

cAIButton* FindSerialIn(const cPointerArray& list, int32_t serial) {
    for (int32_t i = 0; i < list.Count(); ++i) {
        auto* gadget = static_cast<cAIButton*>(list[i]);
        if (gadget->mSerial == serial)
            return gadget;
    }
    return nullptr;
}

cAIButton* HitIn(const cPointerArray& list, int32_t x, int32_t y) {
    // Later gadgets are drawn above earlier ones, so the search runs from the end.
    for (int32_t i = list.Count() - 1; i >= 0; --i) {
        auto* gadget = static_cast<cAIButton*>(list[i]);
        if ((gadget->mFlags & cAIButton::kPointerTransparent) != 0)
            continue;
        if (gadget->mX1 < x && x <= gadget->mX2 && gadget->mY1 < y && y <= gadget->mY2)
            return gadget;
    }
    return nullptr;
}

void Flush(cAIRequester* window, const cAIButton* gadget) {
    if (window->mFlushHandler != nullptr)
        window->mFlushHandler(window, gadget->mX1, gadget->mY1, gadget->mX2 - gadget->mX1 + 1,
                              gadget->mY2 - gadget->mY1 + 1);
}

// Fills the gadget's rectangle, cut to the back buffer, with the window's background colour.
void EraseGadget(cAIRequester* window, const cAIButton* gadget) {
    cRGBABlock* image = window->mBackBuffer;
    int32_t x1 = std::max(gadget->mX1, 0);
    int32_t y1 = std::max(gadget->mY1, 0);
    int32_t x2 = std::min(gadget->mX2, image->Width() - 1);
    int32_t y2 = std::min(gadget->mY2, image->Height() - 1);
    uint32_t colour = window->mBackgroundColor;
    cRGBAPixel pixel{uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), uint8_t(colour >> 24)};
    for (int32_t y = y1; y <= y2; ++y)
        std::fill(image->Row(y) + x1, image->Row(y) + std::max(x1, x2 + 1), pixel);
}

} // namespace

int32_t NextGadgetSerial() {
    return gGadgetSerial++;
}

cAIButton* NewGadget(cAIRequester* window, int32_t id) {
    if (id == 0 || !IsRequesterValid(window))
        return nullptr;
    // A string gadget being edited in this window would end its edit here; text fields are not built yet.
    auto* gadget = new cAIButton(window, id, NextGadgetSerial());
    window->mGadgets.Append(gadget);
    return gadget;
}

cAIButton* cAIRequester::FindGadget(const cAIRequester* window, int32_t id) {
    if (window == nullptr)
        return nullptr;
    if (cAIButton* gadget = FindIn(window->mSystemGadgets, id))
        return gadget;
    return FindIn(window->mGadgets, id);
}

cAIButton* cAIRequester::FindGadgetBySerial(const cAIRequester* window, int32_t serial) {
    if (window == nullptr)
        return nullptr;
    if (cAIButton* gadget = FindSerialIn(window->mSystemGadgets, serial))
        return gadget;
    return FindSerialIn(window->mGadgets, serial);
}

cAIButton* cAIRequester::GadgetAt(const cAIRequester* window, int32_t x, int32_t y) {
    if (window == nullptr)
        return nullptr;
    if (cAIButton* gadget = HitIn(window->mSystemGadgets, x, y))
        return gadget;
    return HitIn(window->mGadgets, x, y);
}

void cAIRequester::CreateSystemGadgets(cAIRequester* window, uint32_t frameFlags) {
    if (window == nullptr)
        return;
    DeleteSystemGadgets(window);
    for (const cSystemGadgetEntry& entry : kSystemGadgets)
        if ((frameFlags & entry.maskBit) != 0)
            window->mSystemGadgets.Append(new cAIButton(window, entry.id, NextGadgetSerial()));
}

void cAIRequester::DeleteSystemGadgets(cAIRequester* window) {
    if (window != nullptr)
        DeleteAll(window->mSystemGadgets);
}

void cAIRequester::DeleteGadgets(cAIRequester* window) {
    if (window != nullptr)
        DeleteAll(window->mGadgets);
}

bool cAIRequester::DeleteGadget(cAIRequester* window, int32_t id) {
    if (window == nullptr)
        return false;
    cAIButton* gadget = FindIn(window->mGadgets, id);
    if (gadget == nullptr)
        return false;
    if (window->mOpen && window->mBackBuffer != nullptr && window->mBackBuffer->HasPixels() && !window->mCollapsed) {
        if (!gadget->mLabel.IsEmpty() && (gadget->mLabelFlags & cAIButton::kLabelOutside) != 0) {
            gadget->mLabelFlags |= cAIButton::kLabelErase;
            gadget->Draw();
            Flush(window, gadget);
        }
        EraseGadget(window, gadget);
        Flush(window, gadget);
    }
    window->mGadgets.Remove(gadget);
    delete gadget;
    return true;
}
