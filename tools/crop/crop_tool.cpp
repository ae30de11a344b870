/*
 * Fills a cCropTool with its callbacks and holds one crop rectangle on behalf of the panel and the
 * canvas shape. NewCropTool allocates the tool and sets the callbacks, and AsCropTool later
 * recognises it by its Free callback. Script words change the rectangle and go out to both the
 * panel (ShowCropRect) and the shape (SetCropRect), while a rectangle arriving through
 * SetCropToolRect goes to the panel alone. Bounds are inclusive throughout, which is where the
 * plus and minus ones come from.
 */
#include "tools/crop/crop_tool.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>

#include "config/localisation.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "gui/requester.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/script_arguments.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/crop_shape.h"

namespace {

// The display name: the crop shape's.
constexpr uint32_t kTextCrop = 9581130;
// Limits for a ratio read from a preset. The lower one is above zero because the panel divides by
// the ratio when the lock is on.
constexpr double kRatioMin = 0.001;
constexpr double kRatioMax = 1000.0;

// A decimal integer at the start of the word (an optional sign, then digits); 0 when it does not begin with one.
int32_t WordValue(const cWString& word) {
    const char16_t* text = word.Text();
    int64_t sign = 1;
    if (*text == u'-' || *text == u'+') {
        sign = *text == u'-' ? -1 : 1;
        ++text;
    }
    int64_t value = 0;
    for (; *text >= u'0' && *text <= u'9'; ++text) {
        // Capping at each digit keeps the 64-bit product from overflowing however long the word
        // is. A word of twenty nines gives 2147483647, and with a minus sign -2147483647.
        value = std::min<int64_t>(value * 10 + (*text - u'0'), INT32_MAX);
    }
    return int32_t(sign * value);
}

// Positional words: left, top, width, height, ratio lock; missing words leave their settings alone. The first word
// moves only the left edge.
void CropParseScriptArgs(cTool* base, const cWString& arguments, cWString& answer) {
    (void)answer;
    auto* tool = static_cast<cCropTool*>(base);
    cWStringList words;
    SplitArguments(words, arguments);
    cCropRect& rect = tool->rect;
    const int32_t count = words.Count();
    if (count > 0) {
        rect.left = WordValue(words[0]);
    }
    if (count > 1) {
        rect.top = WordValue(words[1]);
    }
    if (count > 2) {
        // Uses the left edge just set, so the order of these steps matters: the words 10 20 100 50
        // give left 10, top 20, right 109 and bottom 69.
        rect.right = WordValue(words[2]) + rect.left - 1;
    }
    if (count > 3) {
        rect.bottom = WordValue(words[3]) + rect.top - 1;
    }
    if (count > 4) {
        rect.constrain = WordValue(words[4]) != 0 ? 1 : 0;
    }
    // The open panel and the shape's overlay follow the rectangle.
    ShowCropRect(tool);
    SetCropRect(rect);
}

// Stores the lock and the ratio but not the rectangle. The ratio is written with six decimals, so
// 16:9 comes back as 1.777778.
int32_t CropSavePreset(cTool* base, tConfigFileHandle file, const cWString& section) {
    auto* tool = static_cast<cCropTool*>(base);
    SetConfigFileString(file, section, cWString(u"constrain"),
                        cWString::Format(u"%d", tool->rect.constrain != 0 ? 1 : 0));
    SetConfigFileString(file, section, cWString(u"ratio"), cWString::Format(u"%lf", tool->rect.ratio));
    return 1;
}

int32_t CropLoadPreset(cTool* base, tConfigFileHandle file, const cWString& section) {
    auto* tool = static_cast<cCropTool*>(base);
    // The current setting is passed as the fallback, in the same text form that CropSavePreset
    // writes.
    const cWString constrain = GetConfigFileString(file, section, cWString(u"constrain"),
                                                   cWString::Format(u"%d", tool->rect.constrain != 0 ? 1 : 0));
    tool->rect.constrain = WordValue(constrain) != 0 ? 1 : 0;
    const cWString ratio =
        GetConfigFileString(file, section, cWString(u"ratio"), cWString::Format(u"%lf", tool->rect.ratio));
    const cNarrowText text(ratio);
    const char* begin = text.Data();
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over
    // first.
    while (*begin == ' ' || *begin == '\t') {
        ++begin;
    }
    double value = 0.0;
    if (*begin == '+') {
        ++begin;
    }
    std::from_chars(begin, text.Data() + text.Length(), value);
    // Text that cannot be parsed leaves the value at 0 and ends at kRatioMin. Infinity and NaN are
    // caught before the clamp, since clamping does not remove a NaN.
    tool->rect.ratio = std::isfinite(value) ? std::clamp(value, kRatioMin, kRatioMax) : kRatioMin;
    // Read: the presets keep this tool in its kind's bin.
    return 1;
}

cTool* CropClone(const cTool* tool) {
    (void)tool;
    return NewCropTool();
}

void CropFree(cTool* tool, int32_t flags) {
    (void)flags;
    // An open panel no longer reaches the tool.
    auto* crop = static_cast<cCropTool*>(tool);
    // Clearing the user data makes CropPanelEvent find no tool and return early, so a panel that
    // outlives the tool does not touch freed memory.
    if (crop->panel != nullptr && IsRequesterValid(crop->panel)) {
        cAIRequester::SetUserData(crop->panel, nullptr);
    }
    crop->panel = nullptr;
    ReleaseToolDisplayName(tool);
    delete static_cast<cCropTool*>(tool);
}

void CropBuildPanel(cPaintContext* ctx) {
    if (ctx != nullptr) {
        // AsCropTool gives null for a tool of another kind, and BuildCropPanel returns at once on
        // null.
        BuildCropPanel(AsCropTool(ctx->tool));
    }
}

// A context change takes down what was shown on the canvas for the tool.
void CropContextChanged(cPaintContext* ctx, uint32_t reason) {
    (void)reason;
    ctx->ClearFeedbackRect();
}

cTool* MakeCropTool() {
    return NewCropTool();
}

} // namespace

cTool* NewCropTool() {
    auto* tool = new (std::nothrow) cCropTool{};
    if (tool == nullptr) {
        return nullptr;
    }
    InitToolBase(tool);
    // Also the mark that AsCropTool tests: a tool whose Free is replaced is no longer taken for a
    // crop tool.
    tool->Free = CropFree;
    tool->SavePreset = CropSavePreset;
    tool->LoadPreset = CropLoadPreset;
    tool->ParseScriptArgs = CropParseScriptArgs;
    tool->Clone = CropClone;
    tool->BuildPanel = CropBuildPanel;
    tool->ContextChanged = CropContextChanged;
    tool->panel = nullptr;
    tool->rect = cCropRect{};
    SetToolDisplayName(tool, GetLocalizedText(kTextCrop));
    return tool;
}

cCropTool* AsCropTool(cTool* tool) {
    return tool != nullptr && tool->Free == CropFree ? static_cast<cCropTool*>(tool) : nullptr;
}

void SetCropToolRect(cTool* tool, const cCropRect& rect) {
    if (cCropTool* crop = AsCropTool(tool)) {
        crop->rect = rect;
        // The shape is not called back here, as the rectangle comes from it.
        ShowCropRect(crop);
    }
}

void CropFrameOf(const cCropRect& rect, int32_t& width, int32_t& height, int32_t& x, int32_t& y) {
    // Clamped before the cast, because converting an out-of-range double to int is undefined.
    auto whole = [](double value) { return int32_t(std::clamp(std::floor(value), -2147483648.0, 2147483647.0)); };
    // The small excess absorbs rounding error: with left 0 and right 98.99999999999 the width is
    // 100 instead of 99.
    width = whole(rect.right - rect.left + 1.0000000001);
    height = whole(rect.bottom - rect.top + 1.0000000001);
    x = whole(rect.left + 1e-10);
    y = whole(rect.top + 1e-10);
}

void RegisterCropTool() {
    RegisterToolFactory(kToolKindCrop, MakeCropTool);
}
