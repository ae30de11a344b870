/*
 * Keeps the two drawing colours and the history of recent colours in globals, and builds the
 * swatch popup and the screen picks on top of them. An announced change runs through SetPenColor,
 * which tells the tool framework before and after the store and then marks the paint area dirty;
 * gradients read the same globals through an installed hook. Setting a pen does not touch the
 * history: a colour enters it through AddColorToHistory, which loading and opening the popup both
 * call. Both picks loop over NextPickEvent and differ in what they leave behind, as the A pick
 * restores its pen and the B pick keeps the new colour.
 */
#include "app/pen_colors.h"

#include <algorithm>
#include <climits>
#include <new>

#include "app/tool_seams.h"
#include "config/config_access.h"
#include "document/multi_project.h"
#include "effects/values/gradient.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/color_scheme.h"
#include "gui/cursor_shapes.h"
#include "gui/icon_theme.h"
#include "gui/input_state.h"
#include "gui/menu.h"
#include "image/rgba_block.h"
#include "shell/main_window.h"
#include "shell/screen_output.h"
#include "shell/unattended_run.h"

namespace nSetupPanels {
namespace {
cSetupPanelHooks gDefault;
cSetupPanelHooks* gInstalled = nullptr;
} // namespace

bool cSetupPanelHooks::ShowImagePopup(const cPointerArray& images, int32_t width, int32_t& chosen, int32_t x,
                                      int32_t y) {
    (void)width;
    (void)x;
    (void)y;
    cWStringList names;
    names.Append(cWString(), images.Count());
    chosen = PopupNameList(names, images, -1);
    return chosen >= 0;
}

cSetupPanelHooks& Hooks() {
    return gInstalled != nullptr ? *gInstalled : gDefault;
}

// Keeps the bare pointer, so the object must stay alive while it is installed; null brings the
// built-in popup back.
void InstallHooks(cSetupPanelHooks* hooks) {
    gInstalled = hooks;
}
} // namespace nSetupPanels

namespace {
constexpr int32_t kSwatchSize = 24;
constexpr int32_t kPopupWidth = 480;
constexpr int32_t kPickCursorShape = 4;
// A damaged "Count" must not make loading read keys without end.
constexpr int32_t kMaxStoredColors = 10000;
constexpr uint32_t kTextClearHistoryQuestion = 10529091;

cRGBAPixel gAColor = {0, 0, 0, 255};
cRGBAPixel gBColor = {255, 255, 255, 255};
std::vector<cRGBAPixel> gColorHistory;

const cWString kHistorySection(u"ColorsHisto");

cRGBAPixel Opaque(cRGBAPixel color) {
    color.a = 255;
    return color;
}

// Widening to uint32_t comes before the shifts because an alpha of 255 shifted by 24 does not fit
// a signed int. Blue 10, green 20, red 30, alpha 255 give 0xFF1E140A.
uint32_t ToArgb(cRGBAPixel color) {
    return (uint32_t(color.a) << 24) | (uint32_t(color.r) << 16) | (uint32_t(color.g) << 8) | color.b;
}

// After a colour change the display follows when the current shape paints with a regular tool.
void RefreshPaintArea() {
    auto& framework = nToolFramework::Hooks();
    cShape* shape = framework.GetCurrentShape();
    if (shape == nullptr) {
        return;
    }
    cTool* tool = framework.GetShapeContextTool(shape);
    if (tool == nullptr) {
        return;
    }
    if (framework.GetKindNumber(framework.GetToolKind(tool)) >= nToolFramework::kFirstInternalToolKind) {
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    framework.GetPaintContextSize(width, height);
    framework.AddMainDirtyRect(0, 0, width, height);
}

// The first announcement goes out while pen still holds the old colour, the second once the new
// one can be read, so the store must stay between them.
void SetPenColor(cRGBAPixel& pen, cRGBAPixel color, uint32_t before, uint32_t after) {
    auto& framework = nToolFramework::Hooks();
    framework.ToolContextChanged(before);
    pen = Opaque(color);
    framework.ToolContextChanged(after);
    RefreshPaintArea();
}

cRGBAPixel PixelUnderPointer() {
    int32_t x = 0;
    int32_t y = 0;
    GetPointerPosition(x, y);
    return Opaque(ReadScreenPixel(GetMainDisplay(), x, y));
}
} // namespace

cRGBAPixel GetAPenColor() {
    return gAColor;
}

cRGBAPixel GetBPenColor() {
    return gBColor;
}

const cRGBAPixel* GetAPenColorAddress() {
    return &gAColor;
}

const cRGBAPixel* GetBPenColorAddress() {
    return &gBColor;
}

// Any value other than 1 gives the A colour's storage.
cRGBAPixel* GetPenColorStorage(int32_t pen) {
    return pen == 1 ? &gBColor : &gAColor;
}

void SetAPenColor(cRGBAPixel color) {
    SetPenColor(gAColor, color, nToolFramework::kContextAColorBefore, nToolFramework::kContextAColor);
}

void SetBPenColor(cRGBAPixel color) {
    SetPenColor(gBColor, color, nToolFramework::kContextBColorBefore, nToolFramework::kContextBColor);
}

// The colour is kept exactly as given: alpha is not forced to 255 here, unlike in SetBPenColor.
void StoreBPenColor(cRGBAPixel color) {
    gBColor = color;
}

namespace {
class cProgramGradientPens : public nGradient::cPenColorHooks {
public:
    // Reads the global directly because an unqualified GetAPenColor() in this class would find the
    // member itself and recurse without end.
    cRGBAPixel GetAPenColor() override { return gAColor; }
    cRGBAPixel GetBPenColor() override { return gBColor; }
};
cProgramGradientPens gGradientPens;
} // namespace

void InstallGradientPenColors() {
    nGradient::InstallHooks(&gGradientPens);
}

void AddColorToHistory(cRGBAPixel color) {
    color = Opaque(color);
    if (!gColorHistory.empty() && gColorHistory.back() == color) {
        return;
    }
    // An older copy is taken out before the colour is appended, which keeps the entries distinct
    // and moves a reused colour to the newest place: red, green, blue plus red becomes green,
    // blue, red.
    gColorHistory.erase(std::remove(gColorHistory.begin(), gColorHistory.end(), color), gColorHistory.end());
    if (gColorHistory.size() == gColorHistory.capacity()) {
        gColorHistory.reserve(gColorHistory.size() + 17);
    }
    gColorHistory.push_back(color);
    if (gColorHistory.size() > static_cast<size_t>(kColorHistoryMax)) {
        // Drops from the oldest end; at 170 entries this removes exactly one.
        gColorHistory.erase(gColorHistory.begin(), gColorHistory.end() - kColorHistoryMax);
    }
}

const std::vector<cRGBAPixel>& GetColorHistory() {
    return gColorHistory;
}

void ClearColorHistory() {
    // Swapping with an empty temporary hands the storage to the temporary, which frees it; clear()
    // would keep the capacity.
    std::vector<cRGBAPixel>().swap(gColorHistory);
}

void LoadColorHistory() {
    cConfigFile* file = GetConfigFile(nullptr);
    if (file == nullptr) {
        return;
    }
    // Only the upper end is limited. A negative count passes through and the loop below then runs
    // zero times.
    const int32_t count = std::min(file->GetInt(kHistorySection, cWString(u"Count"), 0), kMaxStoredColors);
    for (int32_t i = 0; i < count; i++) {
        const uint32_t argb = file->GetColor(kHistorySection, cWString::Format(u"Color%02d", i), 0xff000000u);
        // Entries are added to whatever the history already holds, in file order, so the oldest
        // must be stored first. Going through AddColorToHistory also merges duplicates and keeps
        // the newest 169 of a longer list.
        AddColorToHistory(ArgbPixel(argb));
    }
}

void SaveColorHistory() {
    cConfigFile* file = GetConfigFile(nullptr);
    if (file == nullptr) {
        return;
    }
    // Removing the section first drops entries left by a longer history, which the loop below
    // would not overwrite.
    file->RemoveSection(kHistorySection);
    file->SetInt(kHistorySection, cWString(u"Count"), static_cast<int32_t>(gColorHistory.size()));
    for (size_t i = 0; i < gColorHistory.size(); i++) {
        // The key format must match the one in LoadColorHistory. Two digits are a minimum, so
        // index 7 gives Color07 and index 168 gives Color168.
        file->SetColor(kHistorySection, cWString::Format(u"Color%02d", static_cast<int32_t>(i)),
                       ToArgb(gColorHistory[i]));
    }
}

void ShowColorHistoryPopup() {
    AddColorToHistory(gAColor);
    // One swatch per colour, newest first, then the icon that clears the history.
    cPointerArray images;
    // A reversed copy, so that a swatch's index in the popup is also its index here: with red,
    // green, blue in the history, choice 2 is red.
    std::vector<cRGBAPixel> colors(gColorHistory.rbegin(), gColorHistory.rend());
    for (const cRGBAPixel& color : colors) {
        const uint32_t value = ToArgb(color);
        auto* swatch = new (std::nothrow) cRGBABlock(cRGBABlock::ConstructFilled(kSwatchSize, kSwatchSize, &value));
        // Stopping, rather than skipping one colour, keeps swatch i paired with colors[i].
        if (swatch == nullptr) {
            break;
        }
        images.Append(swatch);
    }
    // Taken before the icon is appended: this number is the index of the clearing entry and also
    // the bound for deleting the swatches at the end.
    const int32_t swatchCount = images.Count();
    // The clearing entry is offered even when the theme lacks its icon.
    images.Append(LoadThemeIcon(cWString(u"Clear.dip")));

    int32_t x = 0;
    int32_t y = 0;
    GetPointerPosition(x, y);
    int32_t chosen = -1;
    if (nSetupPanels::Hooks().ShowImagePopup(images, kPopupWidth, chosen, x - 36, y + 2)) {
        if (chosen >= 0 && chosen < swatchCount) {
            SetAPenColor(colors[chosen]);
        } else if (chosen == swatchCount) {
            const cWString& question = nBase::nUserInteraction::LocalizedText(kTextClearHistoryQuestion);
            if (nBase::nUserInteraction::AskYesNoDefault(question)) {
                ClearColorHistory();
            }
        }
    }
    // The icon belongs to the theme's cache.
    for (int32_t i = 0; i < swatchCount; i++) {
        delete static_cast<cRGBABlock*>(images[i]);
    }
}

// The next input event of a pick: a button code, or an idle tick after at most 10 ms so that the pixel under the
// pointer is read again after pointer moves; kPickQuit once quitting is asked, or in a run that nobody watches (no
// pointer will ever click there), which ends the pick as a release would.
constexpr int32_t kPickQuit = INT32_MIN;
int32_t NextPickEvent() {
    if (IsQuitRequestPending() != 0 || IsUnattendedRun()) {
        return kPickQuit;
    }
    return PollInput(11);
}

int32_t PickAColor(cRGBAPixel& out) {
    const cRGBAPixel remembered = gAColor;
    int32_t cursorSlot = 0;
    PushCursor(cursorSlot, kPickCursorShape);
    int32_t result = -1;
    cRGBAPixel last = {};
    for (;;) {
        last = PixelUnderPointer();
        // Until a button has been pressed the pixel is read but not shown, so mere pointer
        // movement leaves the A colour alone.
        if (result != -1) {
            SetAPenColor(last);
        }
        const int32_t code = NextPickEvent();
        if (code == kPollLeftPressed) {
            result = 0;
        } else if (code == kPollRightPressed) {
            result = 1;
        } else if (code == kPollLeftReleased || code == kPollRightReleased || code == kPickQuit) {
            // The pixel where the button came up.
            last = PixelUnderPointer();
            break;
        }
    }
    // Restored through the setter, so the framework and the display hear of the change back as
    // well.
    SetAPenColor(remembered);
    PopCursor(cursorSlot);
    out = last;
    return result;
}

int32_t PickBColor() {
    int32_t cursorSlot = 0;
    PushCursor(cursorSlot, kPickCursorShape);
    nToolFramework::Hooks().ClearFeedbackRect();
    bool following = false;
    for (;;) {
        const int32_t code = NextPickEvent();
        if (code == kPollLeftPressed) {
            following = true;
        }
        // Tested after the press is noted and before the loop may end, so both the pixel at the
        // press and the one at the release are stored. A right press with no left press before it
        // leaves the B colour unchanged.
        if (following) {
            SetBPenColor(PixelUnderPointer());
        }
        if (code == kPollLeftReleased || code == kPollRightPressed || code == kPollRightReleased || code == kPickQuit) {
            break;
        }
    }
    PopCursor(cursorSlot);
    return 0;
}

void FillGradientRow(cRGBAPixel a, cRGBAPixel b, int32_t count, cRGBAPixel* destination) {
    if (count == 0 || destination == nullptr) {
        return;
    }
    // Turns a backward fill into a forward one: for count -2 the destination moves back two pixels
    // and the ends are swapped, so the first pixel written is b.
    if (count < 0) {
        count = -count;
        destination -= count;
        std::swap(a, b);
    }
    const int64_t n = count;
    // Works in 16.16 fixed point. From 0 to 255 over 4 pixels the step is 4177920, giving 0, 63,
    // 127, 191. As i stays below n and the step is cut towards zero, the result stays between s
    // and e and fits a byte.
    auto channel = [n](uint8_t s, uint8_t e, int64_t i) {
        const int64_t step = ((int64_t(e) - s) * 65536) / n;
        return static_cast<uint8_t>((int64_t(s) * 65536 + i * step) / 65536);
    };
    for (int64_t i = 0; i < n; i++) {
        destination[i] = {channel(a.b, b.b, i), channel(a.g, b.g, i), channel(a.r, b.r, i), channel(a.a, b.a, i)};
    }
}
