/*
 * Gives plug-ins their own windows, gadgets, drawing and a canvas pointer tool, all through
 * numbered messages whose arguments sit in blocks of 8-byte slots. HandlePluginWindowMessage sends
 * a request to its handler; a window handle in it is looked up in gWindows before use. Toolkit
 * events travel the other way: PluginWindowEvent translates them into slots and Deliver hands them
 * to the window's callback or to PI_Msg. The canvas tool is a single global state with one owner
 * at a time, fed by pen events. A plug-in may delete windows or end the tool during a call, so
 * code that goes on afterwards looks things up again.
 */
#include "script/plugin_windows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "config/config_manager.h"
#include "document/neighbours.h"
#include "foundation/config_file.h"
#include "foundation/geometry.h"
#include "foundation/line_walk.h"
#include "foundation/plugin_record.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/input_state.h"
#include "gui/interface_text.h"
#include "gui/messages.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "image/rgba_block.h"
#include "script/internal/plugin_blocks.h"
#include "script/plugin_host.h"
#include "script/plugin_objects.h"
#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"
#include "tools/shapes/callback_tool.h"
#include "tools/shapes/shape_neighbours.h"

namespace {

using nPluginBlocks::Pointer;
using nPluginBlocks::Slot;

// --- calls into the plug-in ---

// PI_Msg through the host's call helper (bound on first use, record refreshed, call depth counted).
int32_t gMessageCall(cPluginRecord* record, int32_t message, void* window, void* block) {
    return CallPluginMsg(record, message, window, block);
}

// The slot is cut down to 32 bits, so pointers have to be read with Pointer instead.
int32_t Int(const void* block, int index) {
    return int32_t(Slot(block, index));
}

void SetSlot(void* block, int index, int64_t value) {
    // Copying bytes keeps the write valid whatever the block's alignment; index 2 covers bytes 16
    // to 23.
    std::memcpy(static_cast<char*>(block) + 8 * index, &value, sizeof value);
}

int64_t Milliseconds() {
    return int64_t(nOS::GetMonotonicTime() * 1000.0);
}

// Null and "" both come out empty. A caller that must tell them apart, such as ChangeGadget, tests
// the pointer first.
cWString Text(const char* text) {
    return text == nullptr ? cWString() : MultiByteToWString(text, 0);
}

// --- the windows ---

struct cPluginWindow {
    cAIRequester* window = nullptr;
    int32_t serial = 0;
    cPluginRecord* record = nullptr;
    tPluginEventCallback callback = nullptr;
    const cKeyList* keyList = nullptr; // the list a key-list editor shows
};

// Null until SetKeyListEditorOpener is called; until then message 234 opens nothing.
tKeyListEditorOpener gKeyListEditorOpener = nullptr;

// Entries are held by pointer because their addresses are given to the windows as user data and
// must not move when the vector grows.
std::vector<std::unique_ptr<cPluginWindow>> gWindows;

// Drops the records of windows that are gone.
void PurgeWindows() {
    std::erase_if(gWindows, [](const std::unique_ptr<cPluginWindow>& entry) {
        // Validity is tested first because the serial is read through the window pointer.
        return !IsRequesterValid(entry->window) || entry->window->mSerial != entry->serial;
    });
}

// The argument is only compared, not followed, so a plug-in may pass a stale or arbitrary value
// and gets null. The entry returned lasts until the list is next purged or the plug-in's windows
// are forgotten.
cPluginWindow* FindWindow(const void* window) {
    for (const auto& entry : gWindows)
        if (entry->window == window && IsRequesterValid(entry->window) && entry->window->mSerial == entry->serial)
            return entry.get();
    return nullptr;
}

// The plug-in's event: to the window's callback when it has one, else to PI_Msg.
int32_t Deliver(const cPluginWindow& entry, int32_t message, void* data) {
    if (entry.callback != nullptr) {
        // The direct callback does not go through gMessageCall, so this object spans the call
        // instead. Nothing of entry is read afterwards, as the plug-in may have deleted its window
        // by then.
        const cPluginCall call(entry.record);
        return entry.callback(entry.record, message, entry.window, data);
    }
    return gMessageCall(entry.record, message, entry.window, data);
}

void InnerGeometry(cAIRequester* window, int64_t* slots) {
    int32_t x = 0, y = 0;
    window->GetScreenPosition(&x, &y);
    slots[0] = x;
    slots[1] = y;
    slots[2] = window->mInnerWidth;
    slots[3] = window->mInnerHeight;
}

// Toolkit event to plug-in message (see the translation table of the window messages); 1 handled.
int64_t PluginWindowEvent(cAIRequester* window, uint32_t code, void* data) {
    cPluginWindow* entry = FindWindow(window);
    if (entry == nullptr)
        return 1;
    // Slots that a case leaves alone, or cannot fill because data is null, reach the plug-in as
    // zero.
    int64_t block[16] = {};
    int32_t message = 0;
    int64_t handled = 1;
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case 101: {
        InnerGeometry(window, block);
        const auto* geometry = static_cast<const cAIWindowGeometry*>(data);
        block[4] = (geometry != nullptr && geometry->quitting) || IsQuitRequested() ? 1 : 0;
        message = 101;
        break;
    }
    case 105:
        if (data != nullptr) {
            // The event holds two pairs of numbers and the message wants the second pair first:
            // {1, 2, 3, 4} is sent as 3, 4, 1, 2.
            int32_t values[4];
            std::memcpy(values, data, sizeof values);
            block[0] = values[2];
            block[1] = values[3];
            block[2] = values[0];
            block[3] = values[1];
        }
        message = 105;
        break;
    case 106:
        if (data != nullptr) {
            int32_t first = 0;
            std::memcpy(&first, data, sizeof first);
            block[0] = first;
        }
        message = 106;
        break;
    case 108:
        if (data != nullptr) {
            const auto* move = static_cast<const cAIMoveEvent*>(data);
            block[0] = move->x;
            block[1] = move->y;
            block[2] = move->final ? 1 : 0;
        }
        message = 102;
        break;
    case 124:
        // The size that InnerGeometry wrote is replaced, so that this event has the shape of case
        // 108 above: a position followed by a final mark of 1.
        InnerGeometry(window, block);
        block[2] = 1;
        block[3] = 0;
        message = 102;
        break;
    case 123:
        // Here the size comes first and the position second, the reverse of what InnerGeometry
        // writes.
        block[0] = window->mInnerWidth;
        block[1] = window->mInnerHeight;
        {
            int32_t x = 0, y = 0;
            window->GetScreenPosition(&x, &y);
            block[2] = x;
            block[3] = y;
        }
        message = 107;
        break;
    case 110:
        message = 110;
        break;
    case 125:
        message = 111;
        break;
    case 126:
        message = 112;
        break;
    case 128:
        message = 114;
        break;
    case 129:
        message = 113;
        break;
    case 134:
        message = 115;
        break;
    case 135:
        message = 116;
        break;
    case 200:
    case 201:
    case 209:
        if (pointer != nullptr) {
            block[0] = pointer->gadget;
            block[1] = pointer->value;
            block[2] = int32_t(pointer->x);
            block[3] = int32_t(pointer->y);
        }
        // Three toolkit events share this layout; 209 is sent on as 202, and only 201 carries 0 in
        // slot 4.
        block[4] = code == 201 ? 0 : 255;
        message = code == 200 ? 200 : code == 201 ? 201 : 202;
        break;
    case 210:
    case 211:
        if (pointer != nullptr) {
            block[0] = pointer->gadget;
            block[1] = pointer->value;
            block[2] = int32_t(pointer->x);
            block[3] = int32_t(pointer->y);
            block[4] = pointer->buttons;
        }
        message = int32_t(code);
        break;
    case 213:
    case 214:
        if (data != nullptr) {
            int32_t values[5];
            std::memcpy(values, data, sizeof values);
            for (int i = 0; i < 5; ++i)
                block[i] = values[i];
        }
        message = int32_t(code);
        break;
    case 212:
    case 215:
        if (data != nullptr) {
            int32_t values[2];
            std::memcpy(values, data, sizeof values);
            block[0] = values[0];
            // Event 212 carries a pointer event and takes its value from there, while 215 is a
            // plain pair of integers. Slot 3 is the second button bit for 212, so buttons 2 gives
            // 1 and buttons 1 gives 0.
            block[1] = code == 212 && pointer != nullptr ? pointer->value : values[1];
        }
        block[2] = int64_t(Milliseconds());
        block[3] = code == 212 && pointer != nullptr ? ((pointer->buttons >> 1) & 1) : 0;
        message = int32_t(code);
        break;
    case 230: {
        const auto* typed = static_cast<const cAITypedText*>(data);
        if (typed == nullptr)
            return 1;
        const int32_t key = typed->keyCode & 0xFFFF;
        if ((typed->keyCode & 0x20000) != 0)
            return 1; // releases are not passed on
        // Keys 112 to 123 are numbered 1 to 12, so 115 is sent as 4. They are the one case that
        // answers 0, leaving the key unhandled for the toolkit although the plug-in has been told.
        if (key >= 112 && key <= 123) {
            block[0] = key - 111;
            block[1] = int64_t(Milliseconds());
            message = 104;
            handled = 0;
        } else if (!typed->text.IsEmpty()) {
            // Just the first character is passed on, even when the typed text is longer.
            block[0] = typed->text[0];
            block[1] = int64_t(Milliseconds());
            message = 103;
        } else {
            return 1;
        }
        break;
    }
    case 250:
        message = 220;
        break;
    case 251:
        message = 221;
        break;
    case 500:
        message = 121;
        break;
    case 501:
        message = 122;
        break;
    case 502:
        message = 123;
        break;
    case 503:
        message = 120;
        break;
    default:
        return 1;
    }
    // The plug-in may delete the window in here, so afterwards only a local value is used.
    SendWindowEvent(window, message, block);
    return handled;
}

// A window made for a plug-in joins the list; message 100 goes first. False when the plug-in deleted it meanwhile.
bool AdoptWindow(cPluginRecord* record, cAIRequester* window, tPluginEventCallback callback, const cKeyList* list) {
    auto entry = std::make_unique<cPluginWindow>();
    entry->window = window;
    entry->serial = window->mSerial;
    entry->record = record;
    entry->callback = callback;
    entry->keyList = list;
    cPluginWindow* kept = entry.get();
    // The entry must be in the list before message 100 goes out, because SendWindowEvent finds its
    // target there and would drop the message otherwise.
    gWindows.push_back(std::move(entry));
    cAIRequester::SetUserData(window, kept);
    int64_t block[16] = {};
    InnerGeometry(window, block);
    SendWindowEvent(window, 100, block);
    return FindWindow(window) != nullptr;
}

uint32_t ToolkitFlags(int32_t flags) {
    const uint32_t s = uint32_t(flags);
    // These bits mean the same on both sides and pass straight through. Bit 0 is not among them:
    // it turns into bits 2 and 25, so flags 3 give 0x2000006, while bit 2 alone stays bit 2.
    uint32_t result = s & (0x8u | 0x2u | 0x10u | 0x40u | (1u << 19) | (1u << 20) | (1u << 21) | (1u << 23));
    if ((s & 0x5u) != 0)
        result |= 0x4u;
    if ((s & 0x1u) != 0)
        result |= 1u << 25;
    return result;
}

int64_t OpenWindow(cPluginRecord* record, int32_t x, int32_t y, int32_t width, int32_t height, int32_t flags,
                   const char* title, tPluginEventCallback callback) {
    PurgeWindows();
    cAIRequester* window = CreateRequesterXYEx(x, y, std::max(width, 1), std::max(height, 1), ToolkitFlags(flags),
                                               Text(title), PluginWindowEvent, cAIRequester::kOptionNoRefresh, 0);
    if (window == nullptr)
        return 0;
    // The window is still closed while the plug-in handles message 100, so gadgets can be added
    // before it appears. If the plug-in deleted it there, the pointer must not be touched again.
    if (!AdoptWindow(record, window, callback, nullptr))
        return 0;
    // The plug-in may already have opened the window itself with operation 46.
    if (!window->mOpen)
        window->Open();
    if ((flags & 1) != 0) {
        // A modal window keeps the caller here until its loop ends, so no handle is returned.
        cAIRequester::RunModal(window, 0);
        return 0;
    }
    return int64_t(uintptr_t(window));
}

// Message 234: the key-list editor on a key-list object of message 1428 (or on no list), its events delivered like a
// 233 window's. An object the host did not hand out opens nothing.
int64_t OpenKeyListEditorWindow(cPluginRecord* record, const void* block) {
    const void* object = Pointer<const void>(block, 3);
    // A null object is allowed and gives an editor without a list; an object that is not known is
    // refused below.
    cKeyList* list = object != nullptr ? FindPluginKeyList(object) : nullptr;
    if ((object != nullptr && list == nullptr) || gKeyListEditorOpener == nullptr)
        return 0;
    PurgeWindows();
    cAIRequester* window = gKeyListEditorOpener(Int(block, 0), Int(block, 1), list, Int(block, 4), PluginWindowEvent);
    if (window == nullptr)
        return 0;
    // The list is stored in the entry, which is how ForgetPluginKeyListWindows finds this editor
    // later.
    if (!AdoptWindow(record, window, Pointer<int32_t(cPluginRecord*, int32_t, void*, void*)>(block, 2), list))
        return 0;
    if (!window->mOpen)
        window->Open();
    return int64_t(uintptr_t(window));
}

// --- gadgets ---

void SetButtonFlag(cAIButton* gadget, uint32_t bit, bool on) {
    if (gadget == nullptr)
        return;
    gadget->mFlags = on ? (gadget->mFlags | bit) : (gadget->mFlags & ~bit);
}

// The state bits that operations 10 and 12 give every gadget they touch.
void ApplyStateBits(cAIRequester* window, int32_t id, uint32_t flags) {
    cAIButton* gadget = cAIRequester::FindGadget(window, id);
    if (gadget == nullptr)
        return;
    // Bit 0x40 takes precedence: with it set, bit 0x2 is not looked at. Bits 0x10 and 0x20 are
    // applied both ways, so leaving them out clears the state.
    if ((flags & 0x40u) != 0)
        SetButtonFlag(gadget, cAIButton::kSticky, true);
    else
        SetButtonFlag(gadget, cAIButton::kPressAndHold, (flags & 0x2u) != 0);
    window->SetGadgetUnselectable(id, (flags & 0x10u) != 0);
    SetButtonFlag(gadget, cAIButton::kStaysSelected, (flags & 0x20u) != 0);
}

int64_t AddGadget(cAIRequester* window, const void* block) {
    const int32_t x = Int(block, 2), y = Int(block, 3), w = Int(block, 4), h = Int(block, 5);
    const int32_t id = Int(block, 6);
    const uint32_t flags = uint32_t(Int(block, 7));
    const cWString text = Text(Pointer<const char>(block, 8));
    const bool selected = (flags & 0x80u) != 0;
    int32_t result = 0;
    bool selectable = false;
    // The order of these tests is part of the meaning because bits are reused. Bit 0x4000 makes a
    // drag button on its own but picks a text colour under 0x4, and 0x200 makes a text gadget
    // unless 0x100 comes first. Moving a branch changes what existing flags create.
    if ((flags & 0x400000u) != 0) {
        result = window->AddGadgetKind13Px(id, x, y, w, h, text, (flags & 0x4u) != 0 ? 1 : 0);
    } else if ((flags & 0x200000u) != 0) {
        window->AddSeparatorVPx(id, x, y, w, h);
        ApplyStateBits(window, id, flags);
        return 0;
    } else if ((flags & 0x100000u) != 0) {
        window->AddSeparatorHPx(id, x, y, w, h, text);
        ApplyStateBits(window, id, flags);
        return 0;
    } else if ((flags & 0x100u) != 0) {
        result = (flags & 0x200u) != 0 ? window->AddGadgetKind21Px(id, x, y, w, h, text)
                                       : window->AddValueFieldPx(id, x, y, w, h, text);
    } else if ((flags & 0x4u) != 0) {
        result = window->AddInvertedTextPx(id, x, y, w, h, text);
        // A scheme of -1 leaves the default colour. When several colour bits are set, the first
        // match in this order wins.
        int32_t scheme = -1;
        if ((flags & 0x4000u) != 0)
            scheme = 31;
        else if ((flags & 0x8000u) != 0)
            scheme = 29;
        else if ((flags & 0x10000u) != 0)
            scheme = 33;
        else if ((flags & 0x2000u) != 0)
            scheme = 25;
        if (scheme >= 0)
            window->SetGadgetColor(id, GetSchemeColor(scheme), 0);
    } else if ((flags & 0xC00u) != 0) {
        result = window->AddStringGadgetPx(id, x, y, w, h, cWString());
        if (!text.IsEmpty())
            cAIRequester::SetStringGadgetText(window, id, text);
        // Activating wins over read-only: with both bits set the field becomes active and stays
        // writable.
        if ((flags & 0x1000u) != 0)
            window->ActivateGadget(id);
        else if ((flags & 0x20000u) != 0)
            cAIRequester::SetStringGadgetReadOnly(window, id, true);
    } else if ((flags & 0x10000u) != 0) {
        result = window->AddStatButtonPx(id, x, y, w, h, text);
        selectable = true;
    } else if ((flags & 0x2000u) != 0) {
        result = window->AddActionButtonPx(id, x, y, w, h, text);
        selectable = true;
    } else if ((flags & 0x8000u) != 0) {
        result = window->AddDialogButtonPx(id, x, y, w, h, text);
        selectable = true;
    } else if ((flags & 0x4000u) != 0) {
        result = window->AddDragButtonPx(id, x, y, w, h, text);
        selectable = true;
    } else if ((flags & 0x40000u) != 0) {
        // This kind takes its selected state at creation and returns at once, so the state bits
        // below are not applied to it.
        return window->AddToggleGadgetPx(id, x, y, w, h, text, selected);
    } else if ((flags & 0x80000u) != 0) {
        return window->AddGadgetKind14Px(id, x, y, w, h, text);
    } else if ((flags & 0x200u) != 0) {
        result = window->AddTextPx(id, x, y, w, h, text);
        selectable = true;
    } else {
        result = window->AddPlainGadgetPx(id, x, y, w, h, text);
        selectable = true;
    }
    // Bit 0x80 has an effect only on the kinds marked selectable above.
    if (selectable && selected)
        cAIRequester::SelectGadget(window, id, true);
    ApplyStateBits(window, id, flags);
    return result;
}

int64_t ChangeGadget(cAIRequester* window, const void* block, bool withText) {
    const int32_t id = Int(block, 2);
    const uint32_t flags = uint32_t(Int(block, 3));
    // Operation 35 passes false and changes state alone, without reading slot 4. With operation 12
    // a null pointer keeps the old text, whereas "" clears it.
    const char* narrow = withText ? Pointer<const char>(block, 4) : nullptr;
    const int32_t kind = window->GetGadgetKind(id);
    if (!window->HasGadget(id))
        return 0;
    if (kind == cAIButton::kKindBox || kind == cAIButton::kKindVerticalSeparator)
        return 1;
    if (kind == cAIButton::kKindTextField) {
        if (narrow != nullptr)
            cAIRequester::SetStringGadgetText(window, id, Text(narrow));
        // The field is made writable before it is activated; the line after this block then sets
        // read-only as bit 0x20000 says, so that bit decides the final state.
        if ((flags & 0x1000u) != 0) {
            cAIRequester::SetStringGadgetReadOnly(window, id, false);
            window->ActivateGadget(id);
        }
        cAIRequester::SetStringGadgetReadOnly(window, id, (flags & 0x20000u) != 0);
        return 1;
    }
    cAIRequester::SelectGadget(window, id, (flags & 0x80u) != 0);
    // A check box takes the selected state and nothing else: neither its text nor its state bits
    // change.
    if (kind == cAIButton::kKindCheckBox)
        return 0;
    ApplyStateBits(window, id, flags);
    if (narrow != nullptr)
        window->SetGadgetTextIfChanged(id, Text(narrow));
    return 0;
}

// --- drawing on a window ---

uint32_t DrawColour(cAIRequester* window, uint32_t flags, uint32_t colour) {
    // Bit 0x2 is tested before 0x4, and the plug-in's own colour counts only when both are clear.
    if ((flags & 0x2u) != 0)
        return window->mBackgroundColor;
    if ((flags & 0x4u) != 0)
        return 0xFFC0C0C0u;
    return colour;
}

// The window's inner area in frame pixels.
struct cInnerArea {
    int32_t left, top, right, bottom; // inclusive
};
cInnerArea InnerArea(const cAIRequester* window) {
    // The last column belongs to the area: an inner left of 4 with a width of 100 gives a right
    // edge of 103.
    return {window->mInnerLeft, window->mInnerTop, window->mInnerLeft + window->mInnerWidth - 1,
            window->mInnerTop + window->mInnerHeight - 1};
}

void ShowArea(cAIRequester* window, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Drawing on a window that is not open and shown stays in its back buffer. The edges are
    // inclusive, so 4 to 9 flushes a width of 6.
    if (window->mOpen && window->mShown && right >= left && bottom >= top)
        window->FlushRect(left, top, right - left + 1, bottom - top + 1);
}

int64_t DrawWindowText(cAIRequester* window, const void* block, bool clipped) {
    cRGBABlock* image = window->mBackBuffer;
    if (image == nullptr)
        return 0;
    const cInnerArea inner = InnerArea(window);
    int32_t x1 = inner.left, y1 = inner.top, x2 = inner.right, y2 = inner.bottom;
    if (clipped) {
        // The clip box is given relative to the inner area and can only shrink it, not reach out
        // into the frame.
        x1 = std::max(x1, inner.left + Int(block, 8));
        y1 = std::max(y1, inner.top + Int(block, 9));
        x2 = std::min(x2, inner.left + Int(block, 10));
        y2 = std::min(y2, inner.top + Int(block, 11));
    }
    x2 = std::min(x2, image->Width() - 1);
    y2 = std::min(y2, image->Height() - 1);
    if (x2 < x1 || y2 < y1)
        return 0;
    const cWString text = Text(Pointer<const char>(block, 4));
    const uint32_t flags = uint32_t(Int(block, 5));
    const uint32_t colour = DrawColour(window, flags, uint32_t(Int(block, 6)));
    const int32_t x = inner.left + Int(block, 2);
    // The plug-in gives the top of the text, while the drawing calls want its baseline, hence the
    // added ascent.
    const int32_t baseline = inner.top + Int(block, 3) + GetTextRendererAscent();
    // With bit 0x1 the letters are drawn without a box; slot 7, the box colour, is read only in
    // the other case.
    if ((flags & 0x1u) != 0)
        DrawTextLine(text.Text(), image, colour, x, baseline, x1, y1, x2, y2);
    else
        DrawTextLineOnBox(text.Text(), image, colour, uint32_t(Int(block, 7)), x, baseline, x1, y1, x2, y2);
    ShowArea(window, x1, y1, x2, y2);
    return 1;
}

int64_t FillWindowRect(cAIRequester* window, const void* block) {
    const cInnerArea inner = InnerArea(window);
    int32_t x1 = Int(block, 2), y1 = Int(block, 3), x2 = Int(block, 4), y2 = Int(block, 5);
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    // The corners may come in either order and are relative to the inner area. In an area 100
    // wide, -5 to 120 becomes 0 to 99.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, window->mInnerWidth - 1);
    y2 = std::min(y2, window->mInnerHeight - 1);
    if (x2 < x1 || y2 < y1)
        return 0;
    const uint32_t flags = uint32_t(Int(block, 6));
    const uint32_t colour =
        (flags & 0x8u) != 0 ? window->mBackgroundColor : DrawColour(window, flags, uint32_t(Int(block, 7)));
    window->FillInnerRect(x1, y1, x2, y2, colour);
    // FillInnerRect takes inner coordinates but ShowArea takes frame pixels, so the inner offset
    // is added here.
    ShowArea(window, inner.left + x1, inner.top + y1, inner.left + x2, inner.top + y2);
    return 1;
}

int64_t DrawWindowLine(cAIRequester* window, const void* block) {
    cRGBABlock* image = window->mBackBuffer;
    if (image == nullptr)
        return 0;
    const cInnerArea inner = InnerArea(window);
    // The plug-in's numbers may be anything: the window offset is added to them in 64 bits, and the walk stops after
    // 2^20 points.
    const int64_t cx1 = std::max<int64_t>({inner.left, int64_t(inner.left) + Int(block, 10), 0});
    const int64_t cy1 = std::max<int64_t>({inner.top, int64_t(inner.top) + Int(block, 11), 0});
    const int64_t cx2 = std::min<int64_t>({inner.right, int64_t(inner.left) + Int(block, 12), image->Width() - 1});
    const int64_t cy2 = std::min<int64_t>({inner.bottom, int64_t(inner.top) + Int(block, 13), image->Height() - 1});
    if (cx2 < cx1 || cy2 < cy1)
        return 0;
    const int32_t mode = Int(block, 8);
    const uint32_t colour = uint32_t(Int(block, 9));
    // The box starts inside out, so if no point is drawn right stays below left and the operation
    // answers 0.
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    int32_t visited = 0;
    const auto plot = [&](int32_t x, int32_t y) {
        const int64_t wx = int64_t(inner.left) + x, wy = int64_t(inner.top) + y;
        if (wx >= cx1 && wx <= cx2 && wy >= cy1 && wy <= cy2) {
            const int32_t px = int32_t(wx), py = int32_t(wy);
            uint32_t& pixel = *reinterpret_cast<uint32_t*>(&image->At(px, py));
            // The mode is compared as a whole value, not bit by bit. Mode 8 combines by exclusive
            // or, so drawing the same line again with the same colour restores the pixels.
            if (mode == 2)
                pixel = window->mBackgroundColor;
            else if (mode == 4)
                pixel = 0xFFC0C0C0u;
            else if (mode == 8)
                pixel ^= colour;
            else
                pixel = colour;
            left = std::min(left, px);
            top = std::min(top, py);
            right = std::max(right, px);
            bottom = std::max(bottom, py);
        }
        // Points outside the clip count too, which bounds a long line that lies far from the
        // window. Returning false ends the walk.
        return ++visited < (1 << 20);
    };
    ForEachLinePoint(Int(block, 2), Int(block, 3), Int(block, 4), Int(block, 5), kLineWithEnd, plot);
    if (right < left)
        return 0;
    ShowArea(window, left, top, right, bottom);
    return 1;
}

// Messages 231 and 232: a rectangle between the plug-in's pixels and the window's inner area.
int64_t CopyWindowPixels(const void* block, bool write) {
    // These two messages carry the window in slot 6, not in slot 1 as the window operations do.
    cPluginWindow* entry = FindWindow(Pointer<void>(block, 6));
    auto* pixels = Pointer<uint32_t>(block, 0);
    if (entry == nullptr || pixels == nullptr)
        return 0;
    cAIRequester* window = entry->window;
    cRGBABlock* image = window->mBackBuffer;
    const int32_t width = Int(block, 3), height = Int(block, 4), extra = Int(block, 5);
    if (image == nullptr || width <= 0 || height <= 0 || extra < 0)
        return 0;
    // A row of the plug-in's pixels is width plus extra pixels long; the sum is made in 64 bits so
    // that large values do not overflow.
    const int64_t stride = int64_t(width) + extra;
    const int32_t x = Int(block, 1), y = Int(block, 2);
    const cInnerArea inner = InnerArea(window);
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int32_t x1 =
        std::min({int64_t(x) + width, int64_t(window->mInnerWidth), int64_t(image->Width() - inner.left)}) - 1;
    const int32_t y1 =
        std::min({int64_t(y) + height, int64_t(window->mInnerHeight), int64_t(image->Height() - inner.top)}) - 1;
    if (x1 < x0 || y1 < y0)
        return 0;
    for (int32_t row = y0; row <= y1; ++row) {
        // Rows and columns cut off at the left or top are skipped in the plug-in's buffer too:
        // with x = -3 the copy starts at its fourth pixel. When reading, pixels outside the
        // clipped rectangle are left as they were.
        uint32_t* plugin = pixels + int64_t(row - y) * stride + (x0 - x);
        auto* surface = reinterpret_cast<uint32_t*>(&image->At(inner.left + x0, inner.top + row));
        const size_t bytes = size_t(x1 - x0 + 1) * 4;
        if (write)
            std::memcpy(surface, plugin, bytes);
        else
            std::memcpy(plugin, surface, bytes);
    }
    if (write)
        ShowArea(window, inner.left + x0, inner.top + y0, inner.left + x1, inner.top + y1);
    return 1;
}

int64_t WindowOperation(cPluginRecord* record, const void* block) {
    (void)record;
    const int32_t operation = Int(block, 0);
    cPluginWindow* entry = FindWindow(Pointer<void>(block, 1));
    // Operations 41 and 42 concern the angle dial and name no window, so they come before the
    // check on entry. For 41, slot 1 is an angle in 65536ths: 98304 stands for 1.5.
    if (operation == 41) {
        DrawAngleDial(Int(block, 1) / 65536.0);
        return 0;
    }
    if (operation == 42) {
        CloseAngleDial();
        return 0;
    }
    if (entry == nullptr)
        return 0;
    cAIRequester* window = entry->window;
    // Operation 1 answers by writing into the caller's own block, in slots 2 to 5.
    void* out = const_cast<void*>(block);
    switch (operation) {
    case 1: {
        int32_t x = 0, y = 0;
        window->GetScreenPosition(&x, &y);
        SetSlot(out, 2, x);
        SetSlot(out, 3, y);
        SetSlot(out, 4, window->mInnerWidth);
        SetSlot(out, 5, window->mInnerHeight);
        return 1;
    }
    case 2:
        return cAIRequester::SetTitle(window, Text(Pointer<const char>(block, 2)));
    case 3:
        cAIRequester::Raise(window, false);
        return 0;
    case 4:
        cAIRequester::Lower(window);
        return 1;
    case 5:
        // The plug-in states where the inner area should go, while MoveTo places the whole frame,
        // so the border offsets are taken off.
        return cAIRequester::MoveTo(window, Int(block, 2) - window->mInnerLeft, Int(block, 3) - window->mInnerTop) ? 1
                                                                                                                   : 0;
    case 6:
        return window->SetBoundsChecked(Int(block, 2), Int(block, 3), Int(block, 4), Int(block, 5)) ? 1 : 0;
    case 10:
        return AddGadget(window, block);
    case 11:
        window->RemoveGadget(Int(block, 2));
        return 0;
    case 12:
        return ChangeGadget(window, block, true);
    case 35:
        return ChangeGadget(window, block, false);
    case 13:
        window->SetGadgetHelp(Int(block, 2), Text(Pointer<const char>(block, 3)), cWString());
        return 1;
    case 20:
        return DrawWindowText(window, block, false);
    case 27:
        return DrawWindowText(window, block, true);
    case 21:
        return FillWindowRect(window, block);
    case 22:
        return DrawWindowLine(window, block);
    case 24: {
        char* buffer = Pointer<char>(block, 3);
        const int32_t size = Int(block, 4);
        if (buffer == nullptr || size <= 0)
            return 1;
        const cNarrowText text(cAIRequester::GetGadgetText(window, Int(block, 2)));
        // One byte is kept for the terminating zero: a buffer of 8 takes at most 7 bytes of text
        // and the rest is cut off.
        const size_t length = std::min<size_t>(size_t(text.Length()), size_t(size) - 1);
        std::memcpy(buffer, text.Data(), length);
        buffer[length] = '\0';
        return 1;
    }
    case 25:
        return cAIRequester::SetStringGadgetText(window, Int(block, 2), Text(Pointer<const char>(block, 3)));
    case 26:
        // Only the lowest notify bit changes; the other bits are kept.
        window->mNotifyFlags = Int(block, 2) != 0 ? (window->mNotifyFlags | 1u) : (window->mNotifyFlags & ~1u);
        return 1;
    case 28:
        window->SetSizingFlags(uint32_t(Int(block, 2)));
        return 1;
    case 29: {
        const cWString text = Text(Pointer<const char>(block, 2));
        return MeasureTextPrefix(text, Int(block, 3));
    }
    case 30:
        return window->SetStringGadgetSuffix(Int(block, 2), Text(Pointer<const char>(block, 3)));
    case 31: {
        // The gadget owns the image it is given: it gets a copy, the plug-in keeps (and frees) its own.
        const cRGBABlock* image = Pointer<const cRGBABlock>(block, 3);
        cRGBABlock* copy = image != nullptr ? cRGBABlock::Clone(image) : nullptr;
        const int64_t result = cAIRequester::SetGadgetImage(window, Int(block, 2), copy, uint32_t(Int(block, 4)));
        // A result of 0 means the gadget did not take the copy, so it is still ours to free.
        if (result == 0)
            delete copy;
        return result;
    }
    case 32:
    case 43: {
        // A width or height of zero or less is replaced by 15.
        const int32_t w = Int(block, 4) <= 0 ? 15 : Int(block, 4);
        const int32_t h = Int(block, 5) <= 0 ? 15 : Int(block, 5);
        const uint32_t style =
            operation == 43 ? (uint32_t(Int(block, 7)) | cAIScroller::kSlider) : uint32_t(Int(block, 7));
        return window->AddScrollerPx(Int(block, 6), Int(block, 2), Int(block, 3), w, h, style, Int(block, 8),
                                     Int(block, 9), Int(block, 10), Int(block, 11), Int(block, 12), Int(block, 13));
    }
    case 33:
        return window->SetScrollerValuesXY(Int(block, 2), Int(block, 3), Int(block, 4), Int(block, 5), Int(block, 6),
                                           Int(block, 7), Int(block, 8));
    case 34:
        return window->SetGadgetLabelAlign(Int(block, 2), uint32_t(Int(block, 4)), Text(Pointer<const char>(block, 3)));
    case 36: {
        cWStringList items;
        // The count is held between 0 and 4096, and a null table gives an empty list whatever the
        // count.
        const int32_t count = std::clamp(Int(block, 7), 0, 4096);
        const char* const* texts = Pointer<const char* const>(block, 9);
        for (int32_t i = 0; texts != nullptr && i < count; ++i)
            items.Append(Text(texts[i]));
        return window->AddChoiceListPx(Int(block, 6), Int(block, 2), Int(block, 3), Int(block, 4), Int(block, 5), items,
                                       Int(block, 8));
    }
    case 37:
        return window->SetScrollerPosition(Int(block, 2), Int(block, 3));
    case 38:
        return int64_t(uintptr_t(cAIRequester::GetGadgetImage(window, Int(block, 2), Int(block, 3) != 0)));
    case 39:
        return cAIRequester::DrawImageInGadget(window, Int(block, 2), Int(block, 3), Int(block, 4), Int(block, 5),
                                               Int(block, 6));
    case 40:
        return OpenAngleDial(window, Int(block, 2), Int(block, 3) / 65536.0) == 0 ? 1 : 0;
    case 44:
    case 45: {
        cConfigManager* manager = cConfigManager::Get();
        cConfigFile* file = manager != nullptr ? manager->ConfigFile() : nullptr;
        if (file == nullptr)
            return 1;
        const cWString section = Text(Pointer<const char>(block, 2));
        const cWString prefix = Text(Pointer<const char>(block, 3));
        if (operation == 44)
            window->LoadLayout(*file, section, prefix, window->mOpen, 0);
        else
            window->SaveLayout(*file, section, prefix);
        return 1;
    }
    case 46:
        switch (Int(block, 2)) {
        case 0: {
            // Noted before Close changes it, because the answer is whether the window had been
            // open.
            const bool open = window->mOpen;
            window->Close();
            return open ? 1 : 0;
        }
        case 1:
            window->Open();
            return window->mOpen ? 1 : 0;
        case 2:
            return window->mOpen ? 1 : 0;
        case 3:
            // A window that cannot collapse is left alone, and the answer is then its unchanged
            // state.
            if ((window->mFlags & cAIRequester::kCollapsible) != 0)
                window->Collapse();
            return window->mCollapsed ? 1 : 0;
        case 4:
            if ((window->mFlags & cAIRequester::kCollapsible) != 0)
                window->Expand();
            return window->mCollapsed ? 1 : 0;
        case 5:
            return window->mCollapsed ? 1 : 0;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

// --- the canvas tool ---

struct cCanvasTool {
    cPluginRecord* owner = nullptr;
    int32_t kind = 0;
    bool hover = false;
    bool smoothing = false;
    bool textInput = false;
    bool segments = false; // each move also arrives as a segment (1007)
    int32_t state = 0;     // 0 idle, 1 pressed, 2 moving
    double anchorX = 0, anchorY = 0;
    double lastX = 0, lastY = 0;
    double pointX = 0, pointY = 0;
    double midX = 0, midY = 0; // the midpoint where the last smoothed piece ended
    int32_t pressure = 0;
    int32_t button = 1;
    // Set while the tool is being shut down, to keep EndPluginCanvasTool from running inside
    // itself.
    bool ending = false;
};
cCanvasTool gCanvas;

int32_t Fixed(double value) {
    // Coordinates go to the plug-in as whole numbers of 1/65536 pixel, rounded to the nearest: 1.5
    // becomes 98304.
    return int32_t(std::lround(value * 65536.0));
}

int32_t PressureOf(const cPenEvent& event) {
    // An event without pressure counts as full pressure. Otherwise 0 to 1 is spread over 0 to 255,
    // so 0.5 gives 128.
    if (event.pressureValid == 0)
        return 255;
    return std::clamp(int32_t(std::lround(event.pressure * 255.0)), 0, 255);
}

void SendCanvas(int32_t message, std::initializer_list<int64_t> values) {
    // The block has 16 slots and the list must not be longer; slots not given stay zero.
    int64_t block[16] = {};
    int i = 0;
    for (int64_t value : values)
        block[i++] = value;
    // The owner is tested here because the plug-in may end the tool while a series of points is
    // being sent to it; the remaining points are then dropped.
    if (gCanvas.owner != nullptr)
        gMessageCall(gCanvas.owner, message, nullptr, block);
}

// The constrained rectangle: the shorter side grows to the longer one's length, keeping its direction.
void Constrain(double& x, double& y) {
    const double w = x - gCanvas.anchorX, h = y - gCanvas.anchorY;
    // With the anchor at (10, 10) the point (40, -10) has sides 30 and -20; the longer is 30, so
    // the point becomes (40, -20). A side of zero grows in the positive direction.
    const double side = std::max(std::fabs(w), std::fabs(h));
    x = gCanvas.anchorX + (w < 0 ? -side : side);
    y = gCanvas.anchorY + (h < 0 ? -side : side);
}

// One smoothed piece: the quadratic curve from the last midpoint through the previous sample to the new midpoint,
// cut into points until each chord lies within half a pixel of the curve.
void SendSmoothedPiece(double x, double y, int32_t pressure, uint32_t modifiers) {
    const double midX = (gCanvas.lastX + x) / 2, midY = (gCanvas.lastY + y) / 2;
    // This is the distance between the curve's middle point and the middle of its straight chord,
    // the largest gap between the two.
    const double deviation = std::hypot((gCanvas.midX + midX) / 4 + gCanvas.lastX / 2 - (gCanvas.midX + midX) / 2,
                                        (gCanvas.midY + midY) / 4 + gCanvas.lastY / 2 - (gCanvas.midY + midY) / 2);
    int32_t pieces = 1;
    // Cutting the curve into n parts divides the gap by n squared. A deviation of 5 falls to 1.25
    // with 2 parts and 0.3125 with 4, so 4 are sent. The count stops at 64.
    while (pieces < 64 && deviation / (pieces * pieces) >= 0.5)
        pieces *= 2;
    // Counting starts at 1 because the starting point was already sent, by the press or by the end
    // of the previous piece.
    for (int32_t i = 1; i <= pieces; ++i) {
        const double t = double(i) / pieces, u = 1 - t;
        const double px = u * u * gCanvas.midX + 2 * u * t * gCanvas.lastX + t * t * midX;
        const double py = u * u * gCanvas.midY + 2 * u * t * gCanvas.lastY + t * t * midY;
        SendCanvas(1002, {Fixed(px), Fixed(py), gCanvas.button, std::clamp(pressure, 0, 255), modifiers, 0});
    }
    gCanvas.midX = midX;
    gCanvas.midY = midY;
}

void CanvasEvent(void* /*userData*/, cPenEvent& event) {
    if (gCanvas.owner == nullptr)
        return;
    const bool held = (event.buttons & 3u) != 0;
    const uint32_t modifiers = event.modifiers;
    const int32_t pressure = PressureOf(event);
    double x = event.x, y = event.y;
    gCanvas.pointX = x;
    gCanvas.pointY = y;
    // The first event with a button down starts a gesture. If both are down the first button is
    // taken, and that choice holds until the release.
    if (held && gCanvas.state == 0) {
        gCanvas.button = (event.buttons & 1u) != 0 ? 1 : 2;
        gCanvas.anchorX = gCanvas.lastX = gCanvas.midX = x;
        gCanvas.anchorY = gCanvas.lastY = gCanvas.midY = y;
        gCanvas.pressure = pressure;
        gCanvas.state = 1;
        switch (gCanvas.kind) {
        case 1:
            SendCanvas(1002, {Fixed(x), Fixed(y), gCanvas.button, pressure, modifiers, 0});
            break;
        // Kinds 2 to 5 describe a finished shape and are reported on release, and kind 7 reports
        // moves as segments, so the press itself sends nothing for them.
        case 2:
        case 3:
        case 4:
        case 5:
        case 7:
            break;
        default:
            SendCanvas(1001, {Fixed(x), Fixed(y), gCanvas.button, pressure, modifiers, 0, 0});
            break;
        }
        return;
    }
    if (held) {
        gCanvas.state = 2;
        if (gCanvas.segments) {
            const int64_t buttons = ((event.buttons & 1u) != 0 ? 1 : 0) + ((event.buttons & 2u) != 0 ? 2 : 0);
            SendCanvas(1007, {Fixed(gCanvas.lastX), Fixed(gCanvas.lastY), Fixed(x), Fixed(y), buttons, modifiers});
        }
        if (gCanvas.kind == 1) {
            if (gCanvas.smoothing)
                SendSmoothedPiece(x, y, pressure, modifiers);
            else
                SendCanvas(1002, {Fixed(x), Fixed(y), gCanvas.button, pressure, modifiers, 0});
        }
        // The last point moves on only after the segment and the smoothed piece have used the old
        // one.
        gCanvas.lastX = x;
        gCanvas.lastY = y;
        gCanvas.pressure = pressure;
        GetMainPaintContext().RequestRedraw();
        return;
    }
    if (gCanvas.state == 0)
        return; // hovering
    // The gesture is marked as over before the plug-in is called, so an overlay drawn during that
    // call shows no rubber band.
    gCanvas.state = 0;
    const int32_t b = gCanvas.button;
    const int32_t x0 = Fixed(gCanvas.anchorX), y0 = Fixed(gCanvas.anchorY);
    switch (gCanvas.kind) {
    case 1:
        // A negative button number marks the end of the stroke, -1 for button 1. It carries the
        // true release point, which smoothing alone would stop short of.
        SendCanvas(1002, {Fixed(x), Fixed(y), -b, pressure, modifiers, 0});
        break;
    case 2:
        SendCanvas(1003, {x0, y0, Fixed(x), Fixed(y), b, modifiers, 0});
        break;
    case 3:
        if ((modifiers & 1u) != 0)
            Constrain(x, y);
        SendCanvas(1004, {x0, y0, Fixed(x), Fixed(y), b, modifiers, 0});
        break;
    case 4:
        // The third value is the radius: from (0, 0) to (3, 4) it is 5, sent as 327680.
        SendCanvas(1005, {x0, y0, Fixed(std::hypot(x - gCanvas.anchorX, y - gCanvas.anchorY)), b, modifiers, 0});
        break;
    case 5:
        SendCanvas(1006, {x0, y0, Fixed(std::fabs(x - gCanvas.anchorX)), Fixed(std::fabs(y - gCanvas.anchorY)), b,
                          modifiers, 0});
        break;
    default:
        break;
    }
    // What the plug-in painted for the gesture is one step of the undo history.
    if (nShapeNeighbours::Hooks().HasPendingImageChange())
        nShapeNeighbours::Hooks().SaveImageForUndo();
    GetMainPaintContext().RequestRedraw();
}

// The rubber band of the gesture in progress, drawn over the views.
void DrawCanvasOverlay(cHudContext* hud) {
    if (hud == nullptr || gCanvas.owner == nullptr || gCanvas.state == 0)
        return;
    const cHudStyle style(0xFFFFFFFFu);
    const cPoint2D anchor{gCanvas.anchorX, gCanvas.anchorY};
    double x = gCanvas.pointX, y = gCanvas.pointY;
    switch (gCanvas.kind) {
    case 2:
        hud->DrawLine(anchor, {x, y}, style);
        break;
    case 3: {
        // The overlay gets no pen event, so it asks for the modifiers held now. Using Constrain
        // here as on release keeps the preview equal to the rectangle that will be reported.
        if ((GetHeldModifiers() & 1) != 0)
            Constrain(x, y);
        const cPoint2D corners[4] = {anchor, {x, anchor.y}, {x, y}, {anchor.x, y}};
        hud->DrawPolyline(corners, 4, 1, style);
        break;
    }
    case 4: {
        const double radius = std::hypot(x - anchor.x, y - anchor.y);
        hud->DrawEllipse(anchor, radius, radius, 0.0, style, 0);
        break;
    }
    case 5:
        hud->DrawEllipse(anchor, std::fabs(x - anchor.x), std::fabs(y - anchor.y), 0.0, style, 0);
        break;
    default:
        break;
    }
}

void TypedText(int32_t keyCode, const cWString& text, uint32_t modifiers, int32_t /*buttonHeld*/) {
    if (gCanvas.owner == nullptr || text.IsEmpty())
        return;
    const cNarrowText narrow(text);
    // The text is passed as a pointer into a local conversion, so the plug-in must copy it if it
    // needs it after the call.
    SendCanvas(1008, {keyCode, int64_t(uintptr_t(narrow.Data())), narrow.Length(), modifiers, 0});
}

void CanvasEnd(cShape* /*shape*/) {
    cPluginRecord* owner = gCanvas.owner;
    // The hook has to go before the state is reset, since the reset also clears textInput.
    if (gCanvas.textInput)
        SetKeyHook(nullptr);
    // The state is cleared before message 1000 is sent, with the owner kept in a local. A plug-in
    // that installs a new tool in answer to the message would otherwise have it wiped out.
    gCanvas = cCanvasTool{};
    if (owner != nullptr) {
        int64_t block[16] = {};
        gMessageCall(owner, 1000, nullptr, block);
    }
    GetMainPaintContext().RequestRedraw();
}

int64_t InstallCanvasTool(cPluginRecord* record, uint32_t argument) {
    // The former tool is shut down first, and its owner gets message 1000 before the new state is
    // set up.
    EndPluginCanvasTool();
    gCanvas = cCanvasTool{};
    gCanvas.owner = record;
    // The low 16 bits are the kind and the higher bits are switches. Bit 17 is inverted, as it
    // turns smoothing off: 0x40001 is kind 1, smoothed, with segments, and 0x20001 is kind 1
    // unsmoothed.
    gCanvas.kind = int32_t(argument & 0xFFFFu);
    gCanvas.hover = (argument & (1u << 16)) != 0;
    gCanvas.smoothing = (argument & (1u << 17)) == 0;
    gCanvas.textInput = (argument & (1u << 19)) != 0;
    gCanvas.segments = gCanvas.kind == 7 || (argument & (1u << 18)) != 0;
    if (!StartCallbackToolFull(nullptr, CanvasEvent, nullptr, CanvasEnd, nullptr, DrawCanvasOverlay, true)) {
        gCanvas = cCanvasTool{};
        return 0;
    }
    // The keyboard is hooked only once the tool has started, so a failed start leaves no hook
    // behind.
    if (gCanvas.textInput)
        SetKeyHook(TypedText);
    return 0;
}

// --- pointer tracking ---

struct cTracking {
    cPluginRecord* record = nullptr;
    int32_t* value = nullptr;
};

int32_t TrackStep(void* userData, uint32_t colour, int32_t state) {
    auto* tracking = static_cast<cTracking*>(userData);
    int32_t x = 0, y = 0;
    GetPointerPosition(x, y);
    const cPenEvent& pen = GetInputState().currentPenEvent;
    // Here a missing pressure is sent as 0, while the canvas tool sends 255.
    const int32_t pressure =
        pen.pressureValid != 0 ? std::clamp(int32_t(std::lround(pen.pressure * 255.0)), 0, 255) : 0;
    // The coordinates are widened before the shift, so large positions do not overflow 32 bits.
    int64_t block[9] = {int64_t(x) << 16,
                        int64_t(y) << 16,
                        GetHeldButtons() & 7,
                        pressure,
                        GetHeldModifiers(),
                        int64_t(colour),
                        0,
                        0,
                        0};
    (void)state;
    // The message goes out before the plug-in's variable is updated, so during the call it still
    // holds the earlier colour.
    gMessageCall(tracking->record, 310, nullptr, block);
    *tracking->value = int32_t(colour);
    return 1;
}

} // namespace

bool IsPluginWindowMessage(int32_t message) {
    // This list has to agree with the cases of HandlePluginWindowMessage.
    return (message >= 228 && message <= 234) || message == 328 || message == 329 || message == 1698;
}

int64_t HandlePluginWindowMessage(cPluginRecord* record, int32_t message, void* block) {
    if (record == nullptr)
        return 0;
    // Message 329 takes no block, so it is answered before the null check. A plug-in that does not
    // own the tool cannot end it.
    if (message == 329) {
        if (gCanvas.owner == record)
            EndPluginCanvasTool();
        return 0;
    }
    if (block == nullptr)
        return 0;
    switch (message) {
    case 228:
        return OpenWindow(record, Int(block, 0), Int(block, 1), Int(block, 2), Int(block, 3), Int(block, 4),
                          Pointer<const char>(block, 5), nullptr);
    case 233:
        return OpenWindow(record, Int(block, 0), Int(block, 1), Int(block, 2), Int(block, 3), Int(block, 4),
                          Pointer<const char>(block, 5),
                          Pointer<int32_t(cPluginRecord*, int32_t, void*, void*)>(block, 6));
    case 234:
        return OpenKeyListEditorWindow(record, block);
    case 229:
        // A handle that is no longer valid is ignored, so deleting the same window twice does no
        // harm.
        if (cPluginWindow* entry = FindWindow(Pointer<void>(block, 0)); entry != nullptr)
            cAIRequester::Delete(entry->window);
        PurgeWindows();
        return 0;
    case 230:
        return WindowOperation(record, block);
    case 231:
        return CopyWindowPixels(block, false);
    case 232:
        return CopyWindowPixels(block, true);
    case 328:
        return InstallCanvasTool(record, uint32_t(Int(block, 0)));
    case 1698: {
        auto* value = Pointer<int32_t>(block, 0);
        if (value == nullptr)
            return 0;
        // The structure may live on the stack because tracking finishes before this function
        // returns.
        cTracking tracking{record, value};
        return TrackPointerUntilClick(TrackStep, &tracking);
    }
    default:
        return 0;
    }
}

void SendWindowEvent(cAIRequester* window, int32_t message, void* data) {
    // An event for a window that is not in the list, or no longer valid, is dropped.
    if (const cPluginWindow* entry = FindWindow(window))
        Deliver(*entry, message, data);
}

void ForgetPluginKeyListWindows(const cKeyList* list) {
    // Ordinary plug-in windows have a null list, so without this test a null argument would close
    // them.
    if (list == nullptr)
        return;
    // The windows are collected first, because deleting one can send events to the plug-in and
    // change gWindows under a running loop. They are looked up again before deletion, as closing
    // one may have closed another.
    std::vector<cAIRequester*> windows;
    for (const auto& entry : gWindows)
        if (entry->keyList == list && FindWindow(entry->window) != nullptr)
            windows.push_back(entry->window);
    for (cAIRequester* window : windows)
        if (FindWindow(window) != nullptr)
            cAIRequester::Delete(window);
    PurgeWindows();
}

void SetKeyListEditorOpener(tKeyListEditorOpener opener) {
    gKeyListEditorOpener = opener;
}

bool IsPluginWindow(const cAIRequester* window) {
    return FindWindow(window) != nullptr;
}

void ForgetPluginWindows(cPluginRecord* record) {
    // The canvas tool is ended before the windows go, so that the plug-in still gets message 1000.
    if (gCanvas.owner == record)
        EndPluginCanvasTool();
    std::vector<cAIRequester*> windows;
    for (const auto& entry : gWindows)
        if (entry->record == record && FindWindow(entry->window) != nullptr)
            windows.push_back(entry->window);
    for (cAIRequester* window : windows)
        if (FindWindow(window) != nullptr)
            cAIRequester::Delete(window);
    // Entries whose windows had already gone are dropped too, so none is left pointing to the
    // record.
    std::erase_if(gWindows, [record](const std::unique_ptr<cPluginWindow>& entry) { return entry->record == record; });
}

cPluginRecord* GetPluginCanvasToolOwner() {
    return gCanvas.owner;
}

void EndPluginCanvasTool() {
    // EndCallbackTool can lead back here through the plug-in; the ending flag makes the inner call
    // return at once.
    if (gCanvas.owner == nullptr || gCanvas.ending)
        return;
    gCanvas.ending = true;
    EndCallbackTool();
    if (gCanvas.owner != nullptr)
        CanvasEnd(nullptr); // the tool had ended without telling us
}
