// The bigger text window: one resizable row with a wide field for the text tool's text and the recent-text button at
// its right end. Its place and width are kept in the configuration section "BiggerText".
#include <algorithm>

#include "config/config_access.h"
#include "config/localisation.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/stored_window_place.h"
#include "gui/string_gadget.h"
#include "tools/text/text_panel.h"
#include "tools/text/text_tool.h"

namespace nBiggerText {

// Keeps a second window on the text tool's text in step with the tool and its panel, and remembers
// where that window stood. Place and width live in three shared variables in interface units,
// while screen positions and event rectangles are in pixels, so values are divided or multiplied
// by the scale as they cross over. Loading fills the variables, opening builds the window from
// them, resizing and closing refresh them, and saving writes them out. Edits reach the event
// handler, which stores them in the tool first and then shows the tool's text in the other field.
constexpr uint32_t kBiggerEventClosed = 101;
constexpr uint32_t kBiggerEventResized = 105;
constexpr uint32_t kBiggerEventTyped = 106;
constexpr uint32_t kBiggerEventSizeLimits = 107;
constexpr uint32_t kBiggerEventPressed = 200;
constexpr uint32_t kBiggerEventAction = 201;
constexpr uint32_t kBiggerTitle = 24277;
constexpr uint32_t kBiggerFlags = 64;
constexpr char16_t kBiggerSection[] = u"BiggerText";
constexpr int32_t kBiggerButtonWidth = 17;

int32_t gBiggerX = 0;
int32_t gBiggerY = 0;
int32_t gBiggerWidth = 0;

// Never below 1, because the callers divide by it.
int32_t BiggerScale() {
    return std::max(1, GetUiScale());
}

cTextTool* BiggerWindowTool(cAIRequester* window) {
    return AsTextTool(static_cast<cTool*>(cAIRequester::GetUserData(window)));
}

// Only an empty entry gives the fallback, so a stored 0 counts as a value.
int32_t ReadBiggerInt(const char16_t* key, int32_t fallback) {
    const cWString text = GetConfigString(cWString(kBiggerSection), cWString(key), cWString());
    return text.IsEmpty() ? fallback : text.ToInt();
}

// The window's place in interface units from its inner area on screen.
void RememberBiggerPlace(cAIRequester* window) {
    int32_t x = 0;
    int32_t y = 0;
    window->GetPosition(&x, &y);
    // Whole-number division drops the odd pixel: 301 at scale 2 is kept as 150. The width is left
    // alone here because the resize event keeps it.
    gBiggerX = x / BiggerScale();
    gBiggerY = y / BiggerScale();
}

} // namespace nBiggerText

using namespace nBiggerText;


int32_t GetBiggerTextX() {
    return gBiggerX;
}
int32_t GetBiggerTextY() {
    return gBiggerY;
}
int32_t GetBiggerTextWidth() {
    return gBiggerWidth;
}

// A width of 0 is not usable as it stands; OpenBiggerTextWindow lifts it to the minimum before it
// creates the window.
void ResetBiggerTextSettings() {
    gBiggerX = 0;
    gBiggerY = 0;
    gBiggerWidth = 0;
}

// The width has to be settled first, since both the centred default for x and the check at the
// right edge use it.
void LoadBiggerTextSettings() {
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    GetScreenArea(nullptr, nullptr, &screenWidth, &screenHeight);
    // A stored width is no wider than the screen, so that the window can end at its edge.
    gBiggerWidth = HoldUnitsWithin(ReadBiggerInt(u"SIZE", gBiggerWidth), kBiggerTextMinimumWidth, screenWidth);
    const int32_t scale = BiggerScale();
    // Without a stored x the window is centred: on a screen 1920 pixels wide at scale 2, a width
    // of 400 gives 480 - 200 = 280.
    gBiggerX = ReadBiggerInt(u"WIN_X", screenWidth / scale / 2 - gBiggerWidth / 2);
    if (gBiggerX < 0) {
        gBiggerX = 10;
    }
    // With the same numbers, a stored x of 700 would end at 1100 of 960 units and is pulled back
    // to 560.
    if (ScaledSpanEndsBeyond(gBiggerX, gBiggerWidth, screenWidth)) {
        gBiggerX = screenWidth / scale - gBiggerWidth;
    }
    gBiggerY = ReadBiggerInt(u"WIN_Y", screenHeight / scale / 2 - kBiggerTextHeight / 2);
    if (gBiggerY < 0) {
        gBiggerY = 10;
    }
    if (ScaledSpanEndsBeyond(gBiggerY, kBiggerTextHeight, screenHeight)) {
        gBiggerY = screenHeight / scale - kBiggerTextHeight;
    }
}

// Writes the remembered values without asking the window, so a move counts once a close or resize
// event has recorded it.
void SaveBiggerTextSettings() {
    const cWString section(kBiggerSection);
    SetConfigString(section, cWString(u"WIN_X"), cWString::Format(u"%d", gBiggerX));
    SetConfigString(section, cWString(u"WIN_Y"), cWString::Format(u"%d", gBiggerY));
    SetConfigString(section, cWString(u"SIZE"), cWString::Format(u"%d", gBiggerWidth));
}

void LayoutBiggerTextWindow(cAIRequester* window, const cWString& text) {
    // Gadget rectangles lie in the inner area, in interface units.
    const int32_t width = window->GetInnerRect().width;
    // At an inner width of 400 the field is 381 wide and the button starts at 383, which leaves a
    // gap of 2. The floor of 1 keeps the field's width positive in a very narrow window.
    const int32_t fieldWidth = std::max(1, width - kBiggerButtonWidth - 2);
    window->AddStringGadget(kLetteringPanelTextField, cIntRect{false, 0, 2, fieldWidth, 17}, text);
    window->SetGadgetHelp(kLetteringPanelTextField, GetLocalizedText(24340), cWString());
    window->AddValueField(kLetteringPanelRecentButton,
                          cIntRect{false, width - kBiggerButtonWidth, 2, kBiggerButtonWidth, 17}, cWString());
    window->SetGadgetHelp(kLetteringPanelRecentButton, GetLocalizedText(24341), cWString());
}

void OpenBiggerTextWindow(cTextTool* tool) {
    if (tool == nullptr) {
        return;
    }
    // A reference to the tool's own pointer, so the creation below stores its result, null
    // included, directly in the tool.
    cAIRequester*& window = tool->text.biggerTextWindow;
    if (window != nullptr && IsRequesterValid(window)) {
        cAIRequester::Raise(window, false);
        return;
    }
    gBiggerWidth = std::max(gBiggerWidth, kBiggerTextMinimumWidth);
    window = CreateRequester(cIntRect{false, gBiggerX, gBiggerY, gBiggerWidth, kBiggerTextHeight}, kBiggerFlags, GetLocalizedText(kBiggerTitle),
                             BiggerTextEvent);
    if (window == nullptr) {
        return;
    }
    // The event handler finds its tool through the user data, so this comes before the gadgets are
    // added and the window is shown.
    cAIRequester::SetUserData(window, tool);
    LayoutBiggerTextWindow(window, GetTextToolText(tool));
    // Shown with its field and button drawn.
    window->Open();
}

void CloseBiggerTextWindow(cTextTool* tool) {
    if (tool == nullptr) {
        return;
    }
    cAIRequester* window = tool->text.biggerTextWindow;
    // The tool lets go of the window before it is deleted, and the user data is cleared too, so an
    // event sent during the deletion cannot reach the tool.
    tool->text.biggerTextWindow = nullptr;
    if (window != nullptr && IsRequesterValid(window)) {
        RememberBiggerPlace(window);
        cAIRequester::SetUserData(window, nullptr);
        cAIRequester::Delete(window);
    }
}

int64_t BiggerTextEvent(cAIRequester* window, uint32_t code, void* data) {
    cTextTool* tool = BiggerWindowTool(window);
    if (tool == nullptr) {
        return 1;
    }
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kBiggerEventClosed:
        RememberBiggerPlace(window);
        // Cleared only if it still names this window, so that a pointer to another one survives.
        if (tool->text.biggerTextWindow == window) {
            tool->text.biggerTextWindow = nullptr;
        }
        return 1;
    case kBiggerEventResized: {
        const auto* rect = static_cast<const cAILayoutRect*>(data);
        if (rect == nullptr) {
            return 1;
        }
        const int32_t scale = BiggerScale();
        // Both gadgets are removed first because LayoutBiggerTextWindow adds them again under the
        // same numbers, placed for the new width.
        cAIRequester::DeleteGadget(window, kLetteringPanelTextField);
        cAIRequester::DeleteGadget(window, kLetteringPanelRecentButton);
        // The width snaps to whole units: 805 pixels at scale 2 become 402 units, and the bounds
        // are set to 804 pixels, provided the minimum is no larger. The height is always the fixed
        // one.
        gBiggerWidth = std::max(rect->width / scale, kBiggerTextMinimumWidth);
        window->SetBounds(rect->x, rect->y, gBiggerWidth * scale, kBiggerTextHeight * scale);
        gBiggerX = rect->x / scale;
        gBiggerY = rect->y / scale;
        LayoutBiggerTextWindow(window, GetTextToolText(tool));
        return 1;
    }
    case kBiggerEventSizeLimits: {
        auto* rect = static_cast<cAILayoutRect*>(data);
        if (rect != nullptr) {
            // The answer goes back through the caller's rectangle, in pixels: the width only has a
            // floor, the height is fixed.
            rect->SetWidth(std::max(rect->width, kBiggerTextMinimumWidth * BiggerScale()));
            rect->SetHeight(kBiggerTextHeight * BiggerScale());
        }
        return 1;
    }
    case kBiggerEventTyped: {
        auto* edit = static_cast<cStringChangeRecord*>(data);
        if (edit != nullptr && edit->gadget == kLetteringPanelTextField) {
            // Every change reaches the tool at once, but the text joins the recent ones only on
            // the action event below.
            SetTextToolText(tool, edit->text);
            if (tool->text.panel != nullptr && IsRequesterValid(tool->text.panel)) {
                cAIRequester::SetStringGadgetText(tool->text.panel, kLetteringPanelTextField, GetTextToolText(tool));
            }
        }
        return 1;
    }
    case kBiggerEventPressed:
        // The order of the tests matters: the window is checked after ChooseRecentText has
        // returned, just before its field is written.
        if (pointer != nullptr && pointer->gadget == kLetteringPanelRecentButton && ChooseRecentText(tool) &&
            IsRequesterValid(window)) {
            cAIRequester::SetStringGadgetText(window, kLetteringPanelTextField, GetTextToolText(tool));
        }
        return 1;
    case kBiggerEventAction:
        if (pointer != nullptr && pointer->gadget == kLetteringPanelTextField) {
            SetTextToolText(tool, cAIRequester::GetGadgetText(window, kLetteringPanelTextField));
            // Written back from the tool, so the field shows the text as the tool holds it.
            cAIRequester::SetStringGadgetText(window, kLetteringPanelTextField, GetTextToolText(tool));
            ShowPanelText(tool);
            AddRecentText(GetTextToolText(tool));
        }
        return 1;
    default:
        return 1;
    }
}
