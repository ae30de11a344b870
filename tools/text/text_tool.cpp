/*
 * Makes, copies, compares, resets and frees the text tool's record, and picks its font. The
 * framework reaches this code through function slots, and the entries that get a plain cTool pass
 * it through AsTextTool before touching text settings. CreateTextTool and CloneTextTool both start
 * from NewRecord, add the nine connections, then select a font; running out of memory on the way
 * ends in FreeRecord. Font changes go through SelectTextFont, which keeps the font object and its
 * family index in step. Stamp and opacity2Table are derived from settings, so UpdateTextStampMode
 * and BuildOpacity2Table have to run after the settings they read change.
 */
#include "tools/text/text_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "config/localisation.h"
#include "foundation/wide_string.h"
#include "gui/messages.h"
#include "image/outline_font.h"
#include "image/rgba_block.h"
#include "image/vector_font_list.h"
#include "tools/framework/connection.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"
#include "tools/text/text_panel.h"

namespace nTextToolRecord {

// One callback shared by all text tools. It is null until SetTextToolDisplayModeReset stores one,
// so ResetTextTool tests it before calling.
void (*gClearDisplayModeFlags)() = nullptr;

// The nine connections in the record's order, with the text ids of their names.
cConnection* cTextToolParams::*const kConnections[9] = {
    &cTextToolParams::ConSize,    &cTextToolParams::ConXScale,  &cTextToolParams::ConSpace,
    &cTextToolParams::ConItalic,  &cTextToolParams::ConRotate,  &cTextToolParams::ConTrack,
    &cTextToolParams::ConOpacity, &cTextToolParams::ConOutline, &cTextToolParams::ConSmooth,
};
// Matched to kConnections by index: CreateTextTool names connection i with entry i, so both arrays
// must change order together.
constexpr uint32_t kConnectionNames[9] = {kTextToolSizeText,    kTextToolXScaleText,  kTextToolSpaceText,
                                          kTextToolItalicText,  kTextToolRotateText,  kTextToolTrackText,
                                          kTextToolOpacityText, kTextToolOutlineText, kTextToolSmoothText};

// The Free slot also serves as the type mark: AsTextTool recognises a text tool by it, so a record
// is not accepted as one until this has run.
void FillSlots(cTextTool* tool) {
    tool->Equals = TextToolEquals;
    tool->Free = FreeTextTool;
    tool->BuildPanel = BuildTextToolPanel;
    tool->SavePreset = SaveTextToolSettings;
    tool->LoadPreset = LoadTextToolSettings;
    tool->ResetDefaults = ResetTextTool;
    tool->ParseScriptArgs = ParseTextToolScriptArgs;
    tool->Clone = CloneTextTool;
    tool->IncreaseParameter = TextToolIncrease;
    tool->DecreaseParameter = TextToolDecrease;
    tool->GetLabel = TextToolInfoText;
    tool->GetIconImage = TextToolPreviewImage;
    tool->CompositeRegion = TextToolCompositeRegion;
    tool->Hover = TextToolPointerPreview;
    tool->BeginStroke = TextToolBeginStroke;
    tool->EndStroke = TextToolEndStroke;
    tool->ContextChanged = TextToolContextChanged;
    tool->Dab = TextToolDab;
    tool->Segment = TextToolSegment;
}

// The slots are filled after InitToolBase so that the text tool's functions are the ones that
// remain. The connections are still null here, and ResetTextTool and TextToolEquals dereference
// them unchecked, so the caller must create them first.
cTextTool* NewRecord() {
    auto* tool = new (std::nothrow) cTextTool{};
    if (tool != nullptr) {
        InitToolBase(tool);
        FillSlots(tool);
    }
    return tool;
}

// Also works on a record whose connections were only partly created, because deleting a null
// pointer does nothing.
void DeleteConnections(cTextToolParams& p) {
    for (auto member : kConnections) {
        delete (p.*member);
        p.*member = nullptr;
    }
}

// Releases what the record owns, from any stage of construction. presetPath goes through
// std::free, so it must come from the malloc family, while the image, font and connections must
// come from new.
void FreeRecord(cTextTool* tool) {
    cTextToolParams& p = tool->text;
    std::free(tool->presetPath);
    tool->presetPath = nullptr;
    ReleaseToolDisplayName(tool);
    delete p.previewImage;
    delete p.font;
    DeleteConnections(p);
    delete tool;
}

// The font of the family with the family's current script and style; null when none can be made.
nWindowingSystem::cVectorialFont* MakeFamilyFont(int32_t family, int32_t script, int32_t style) {
    const nWindowingSystem::cVectorialFontInfo info(
        GetFontFamilyName(family), GetVectorFontScriptCharset(family, script), GetVectorFontStyleFlags(family, style));
    // Without a face name no font is requested; the null makes TrySelectFont report failure.
    if (info.mFaceName.IsEmpty()) {
        return nullptr;
    }
    return info.CreateFont();
}

// One attempt to make the family the tool's font; the tool's old font is gone either way.
bool TrySelectFont(cTextTool* tool, int32_t family) {
    cTextToolParams& p = tool->text;
    // The pointer is cleared straight after the delete, so a failure below leaves a null font,
    // which GetGlyphs handles, and not a dangling one.
    delete p.font;
    p.font = nullptr;
    // Script and style index the lists of one family and mean nothing in another, so a change of
    // family starts at 0. Selecting the same family again keeps them.
    if (family != p.fontIndex) {
        p.fontScript = 0;
        p.fontStyle = 0;
    }
    p.font = MakeFamilyFont(family, p.fontScript, p.fontStyle);
    if (p.font == nullptr) {
        return false;
    }
    // Set only on success. After a failure the index still names the former family although the
    // font is gone, until SelectTextFont tries family 0 or stores -1.
    p.fontIndex = family;
    return true;
}

// The neighbour of the current family in the list (step -1 or +1).
void SelectNeighbourFont(cTextTool* tool, int32_t step) {
    const int32_t count = GetVectorFontCount();
    if (tool == nullptr || count < 2 || tool->text.fontIndex < 0) {
        return;
    }
    // The ends do not wrap: with 3 families and index 2, a step of +1 gives 3, which fails the
    // range test, and the font stays as it is.
    const int32_t next = tool->text.fontIndex + step;
    if (next >= 0 && next < count) {
        SelectTextFont(next, tool);
    }
}

} // namespace nTextToolRecord

using namespace nTextToolRecord;

std::vector<int32_t> cTextTool::GetGlyphs() const {
    if (text.font == nullptr) {
        return {};
    }
    return text.font->TextToGlyphs(GetTextToolText(this));
}

// The address of the release function identifies the kind, which makes the static_cast valid. A
// tool given a different Free function would no longer be recognised here.
cTextTool* AsTextTool(cTool* tool) {
    return tool != nullptr && tool->Free == FreeTextTool ? static_cast<cTextTool*>(tool) : nullptr;
}

const cTextTool* AsTextTool(const cTool* tool) {
    return tool != nullptr && tool->Free == FreeTextTool ? static_cast<const cTextTool*>(tool) : nullptr;
}

cTool* CreateTextTool() {
    cTextTool* tool = NewRecord();
    if (tool == nullptr) {
        return nullptr;
    }
    SetToolDisplayName(tool, GetLocalizedText(kTextToolNameText));
    tool->drawingMode = 0;
    cTextToolParams& p = tool->text;
    for (int32_t i = 0; i < 9; ++i) {
        // If the fourth allocation fails, say, three connections exist and six members are null;
        // FreeRecord copes with that mix.
        p.*kConnections[i] = new (std::nothrow) cConnection(GetLocalizedText(kConnectionNames[i]), kConnectionNone);
        if (p.*kConnections[i] == nullptr) {
            FreeRecord(tool);
            return nullptr;
        }
    }
    // Must follow the loop above, since the reset sets a channel on all nine connections.
    // fontIndex is still -1, so the reset skips its font step and the font is chosen below.
    ResetTextTool(tool);
    SetTextToolText(tool, GetLocalizedText(kTextToolDefaultText));
    if (GetVectorFontCount() == 0) {
        // Nothing to draw with: the user is told, and the tool keeps no font.
        ShowMessage(GetLocalizedText(kTextToolNoFontListText));
    }
    int32_t family = FindFontFamily(cWString(u"Arial"));
    // With an empty list family stays -1 and SelectTextFont is not called, so no second message
    // follows the one above.
    if (family < 0 && GetVectorFontCount() > 0) {
        family = 0;
    }
    if (family >= 0) {
        SelectTextFont(family, tool);
    }
    UpdateTextStampMode(tool);
    return tool;
}

void RegisterTextTool() {
    RegisterToolFactory(kToolKindTextTool, CreateTextTool);
}

bool TextToolEquals(const cTool* tool, const cTool* other) {
    if (tool == other) {
        return true;
    }
    if (ToolHeadersDiffer(tool, other)) {
        return false;
    }
    const cTextTool* ta = AsTextTool(tool);
    const cTextTool* tb = AsTextTool(other);
    if (ta == nullptr || tb == nullptr) {
        return false;
    }
    const cTextToolParams& a = ta->text;
    const cTextToolParams& b = tb->text;
    if (a.Letter != b.Letter || a.Size != b.Size || a.XScaleOn != b.XScaleOn || a.XScale != b.XScale ||
        a.SpaceOn != b.SpaceOn || a.Space != b.Space || a.ItalicOn != b.ItalicOn || a.Italic != b.Italic ||
        a.RotateOn != b.RotateOn || a.Rotate != b.Rotate || a.TrackOn != b.TrackOn || a.Track != b.Track ||
        a.OpacityOn != b.OpacityOn || a.Opacity != b.Opacity || a.Opacity2On != b.Opacity2On ||
        a.Opacity2 != b.Opacity2 || a.OutlineOn != b.OutlineOn || a.Outline != b.Outline || a.SmoothOn != b.SmoothOn ||
        a.Smooth != b.Smooth || a.BorderOn != b.BorderOn || a.Border != b.Border || a.BorderColor != b.BorderColor ||
        a.GlowOn != b.GlowOn || a.Glow != b.Glow || a.GlowColor != b.GlowColor || a.Loop != b.Loop ||
        a.StepVAL != b.StepVAL || a.StepON != b.StepON || a.Vertical != b.Vertical) {
        return false;
    }
    for (auto member : kConnections) {
        if ((a.*member)->Differs(*(b.*member))) {
            return false;
        }
    }
    // Families are compared by name, not by index, ignoring case. Script and style take no part in
    // the comparison.
    return GetTextToolText(ta).EqualsNoCase(GetTextToolText(tb)) &&
           GetFontFamilyName(a.fontIndex).EqualsNoCase(GetFontFamilyName(b.fontIndex));
}

void FreeTextTool(cTool* tool, int32_t flags) {
    (void)flags;
    if (cTextTool* textTool = AsTextTool(tool)) {
        FreeRecord(textTool);
    }
}

// The copy gets its own connections and font object, so either tool can be freed without the
// other. The panel pointers, preview image and stroke state are not copied and keep their initial
// values.
cTool* CloneTextTool(const cTool* source) {
    const cTextTool* from = AsTextTool(source);
    if (from == nullptr) {
        return nullptr;
    }
    cTextTool* copy = NewRecord();
    if (copy == nullptr) {
        return nullptr;
    }
    copy->kind = from->kind;
    // Taken from the source because its slot may differ from the one FillSlots has just set.
    copy->BuildPanel = from->BuildPanel;
    SetToolDisplayName(copy, GetToolDisplayName(from));
    copy->modeList = from->modeList;
    copy->modeList2 = from->modeList2;
    copy->drawingMode = from->drawingMode;
    copy->usesGradient = from->usesGradient;
    const cTextToolParams& a = from->text;
    cTextToolParams& p = copy->text;
    p.Letter = a.Letter;
    p.Size = a.Size;
    p.XScaleOn = a.XScaleOn, p.XScale = a.XScale;
    p.SpaceOn = a.SpaceOn, p.Space = a.Space;
    p.ItalicOn = a.ItalicOn, p.Italic = a.Italic;
    p.RotateOn = a.RotateOn, p.Rotate = a.Rotate;
    p.TrackOn = a.TrackOn, p.Track = a.Track;
    p.OpacityOn = a.OpacityOn, p.Opacity = a.Opacity;
    p.Opacity2On = a.Opacity2On, p.Opacity2 = a.Opacity2;
    p.OutlineOn = a.OutlineOn, p.Outline = a.Outline;
    p.SmoothOn = a.SmoothOn, p.Smooth = a.Smooth;
    p.BorderOn = a.BorderOn, p.Border = a.Border, p.BorderColor = a.BorderColor;
    p.GlowOn = a.GlowOn, p.Glow = a.Glow, p.GlowColor = a.GlowColor;
    std::copy(std::begin(a.Text), std::end(a.Text), std::begin(p.Text));
    p.Loop = a.Loop;
    p.StepON = a.StepON;
    p.StepVAL = a.StepVAL;
    p.Vertical = a.Vertical;
    p.imageKernel = a.imageKernel;
    for (auto member : kConnections) {
        p.*member = new (std::nothrow) cConnection(*(a.*member));
        if (p.*member == nullptr) {
            FreeRecord(copy);
            return nullptr;
        }
    }
    // The family is looked up again by name, and the first family stands in when the name is not
    // found.
    int32_t family = FindFontFamily(GetFontFamilyName(a.fontIndex));
    if (family < 0 && GetVectorFontCount() > 0) {
        family = 0;
    }
    if (family >= 0) {
        // Storing the index before selecting makes TrySelectFont see no change of family, so it
        // keeps the script and style set here. With source family 4, script 2 and the name found
        // at 4, the copy is made with script 2; found at another index, it starts from script 0.
        p.fontIndex = family;
        p.fontScript = family == a.fontIndex ? a.fontScript : 0;
        p.fontStyle = family == a.fontIndex ? a.fontStyle : 0;
        SelectTextFont(family, copy);
    }
    // The table, Stamp and the transform are not copied but rebuilt from the copied settings.
    BuildOpacity2Table(copy);
    UpdateTextStampMode(copy);
    SetTextTransform(copy);
    AddRecentText(GetTextToolText(copy));
    return copy;
}

// Two assignments cover the whole record, the cTool header first. The destination's former
// pointers are overwritten without being released, so it should own nothing beforehand.
void CopyTextTool(cTextTool* destination, const cTextTool* source) {
    static_cast<cTool&>(*destination) = static_cast<const cTool&>(*source);
    destination->text = source->text;
}

// Needs a record with all its connections. Returns 0 for a tool of another kind and 1 otherwise;
// the text itself is not touched.
int32_t ResetTextTool(cTool* tool) {
    cTextTool* textTool = AsTextTool(tool);
    if (textTool == nullptr) {
        return 0;
    }
    cTextToolParams& p = textTool->text;
    p.Vertical = 0;
    p.Letter = 1;
    p.Size = 50.0;
    p.XScaleOn = 0, p.XScale = 50.0;
    p.SpaceOn = 0, p.Space = 0.0;
    p.ItalicOn = 0, p.Italic = 50.0;
    p.RotateOn = 1, p.Rotate = 0.0;
    p.TrackOn = 0, p.Track = 100.0;
    p.OpacityOn = 1, p.Opacity = 100;
    p.Opacity2On = 1, p.Opacity2 = 100;
    p.OutlineOn = 0, p.Outline = 2;
    p.SmoothOn = 0, p.Smooth = 1;
    p.BorderOn = 0, p.Border = 2, p.BorderColor = 0xFFFF0000;
    p.GlowOn = 0, p.Glow = 1, p.GlowColor = 0xFF00FF00;
    p.Loop = kLetterLoopLoop;
    p.StepON = 1;
    p.StepVAL = 50.0;
    for (auto member : kConnections) {
        (p.*member)->SetChannel(kConnectionNone);
    }
    // The loop above has cleared all channels, so only these three settings follow the pen after a
    // reset.
    p.ConSize->SetChannel(kConnectionPressure);
    p.ConRotate->SetChannel(kConnectionDirection);
    p.ConOpacity->SetChannel(kConnectionPressure);
    // TrySelectFont keeps script and style when the family is unchanged, so they are zeroed here
    // before the font is made again.
    if (p.fontIndex >= 0) {
        p.fontScript = 0;
        p.fontStyle = 0;
        SelectTextFont(p.fontIndex, textTool);
    }
    p.imageKernel = GetToolImageSpanKernel(int32_t(tool->drawingMode));
    BuildOpacity2Table(textTool);
    // The common end of a reset: the first mode of the tool's list.
    if (tool == GetCurrentTool()) {
        // The current tool gets its mode through the framework's own selection. Any other tool
        // just has the field written, and a negative default code leaves it alone.
        SelectDefaultDrawingMode();
    } else if (const int32_t code = GetToolDefaultDrawingMode(tool); code >= 0) {
        tool->drawingMode = uint32_t(code);
    }
    if (textTool->text.panel != nullptr) {
        ShowTextPanelSettings(textTool);
        ShowTextPreview(textTool, &GetMainPaintContext(), textTool->GetGlyphs());
    }
    if (gClearDisplayModeFlags != nullptr) {
        gClearDisplayModeFlags();
    }
    return 1;
}

void SetTextToolDisplayModeReset(void (*clearDisplayModeFlags)()) {
    gClearDisplayModeFlags = clearDisplayModeFlags;
}

void TextToolIncrease(cPaintContext* ctx, int32_t which) {
    cTextTool* tool = AsTextTool(ctx != nullptr ? ctx->tool : nullptr);
    if (tool == nullptr) {
        return;
    }
    cTextToolParams& p = tool->text;
    if (which == 0) {
        // Rounds down before stepping, so a fractional size lands on a whole one: 50.7 becomes 51,
        // and 0.4 becomes 1.
        p.Size = std::max(1.0, std::floor(p.Size) + 1.0);
    } else if (which == 1) {
        // An opacity above 100, such as 250, comes back to 100 here.
        p.Opacity = std::min<uint32_t>(100, p.Opacity + 1);
    }
    ShowTextPanelStep(tool, which);
}

void TextToolDecrease(cPaintContext* ctx, int32_t which) {
    cTextTool* tool = AsTextTool(ctx != nullptr ? ctx->tool : nullptr);
    if (tool == nullptr) {
        return;
    }
    cTextToolParams& p = tool->text;
    if (which == 0) {
        // 50.7 becomes 49, and 1.5 stays at the minimum: floor gives 1, less 1 is 0, raised to 1.
        p.Size = std::max(1.0, std::floor(p.Size) - 1.0);
    } else if (which == 1) {
        // A value above 100 first drops to exactly 100. Zero is tested before subtracting because
        // the field is unsigned and would wrap.
        p.Opacity = p.Opacity > 100 ? 100 : (p.Opacity > 0 ? p.Opacity - 1 : 0);
    }
    ShowTextPanelStep(tool, which);
}

int32_t TextToolInfoText(cTool* tool, char* buffer, int32_t size) {
    const cTextTool* textTool = AsTextTool(tool);
    if (textTool == nullptr || buffer == nullptr || size <= 0) {
        return 0;
    }
    // The format rounds to a whole number, so 49.6 shows as "50". A short buffer receives a cut,
    // still terminated text, and the result is 1 all the same.
    std::snprintf(buffer, size_t(size), "%.f", textTool->text.Size);
    return 1;
}

cRGBABlock* TextToolPreviewImage(cTool* tool) {
    cTextTool* textTool = AsTextTool(tool);
    if (textTool == nullptr || textTool->text.Text[0] == 0) {
        return nullptr;
    }
    cTextToolParams& p = textTool->text;
    // With the factors at 1.0 the picture does not depend on the last pen sample. They are left at
    // 1.0 afterwards; only the size is put back.
    ResetTextFactors(textTool);
    const double size = p.Size;
    p.Size = 25.0;
    SetTextTransform(textTool);
    double x = 0, y = 0;
    cRGBABlock* image =
        RenderTextImage(textTool, cRGBAPixel{0x80, 0x80, 0x80, 0xff}, {int32_t(p.Text[0])}, x, y, 0, 1.0);
    // The transform is computed from Size, so it has to be set again once the real size is back,
    // or later drawing would use 25.
    p.Size = size;
    SetTextTransform(textTool);
    return image;
}

// The panel's font fields are refreshed only after a font was made. The fallback to family 0 is
// tried once and is skipped when family 0 is the one that failed.
void SelectTextFont(int32_t family, cTextTool* tool) {
    if (tool == nullptr || family < 0 || family >= GetVectorFontCount()) {
        return;
    }
    if (TrySelectFont(tool, family)) {
        ShowTextPanelFont(tool);
        return;
    }
    ShowMessage(GetLocalizedText(kTextToolFontFailedText) + u"\n" + GetFontFamilyName(family));
    if (family != 0 && GetVectorFontCount() > 0 && TrySelectFont(tool, 0)) {
        ShowTextPanelFont(tool);
        return;
    }
    // Both attempts failed and the old font is already deleted, so the index must not go on naming
    // a family.
    tool->text.fontIndex = -1;
}

void SelectNextFont(cTextTool* tool) {
    SelectNeighbourFont(tool, 1);
}

void SelectPreviousFont(cTextTool* tool) {
    SelectNeighbourFont(tool, -1);
}

// Returns the first match, so of two names differing only in case the lower index wins. An empty
// name is never searched for.
int32_t FindFontFamily(const cWString& name) {
    if (name.IsEmpty()) {
        return -1;
    }
    const int32_t count = GetVectorFontCount();
    for (int32_t i = 0; i < count; ++i) {
        if (GetFontFamilyName(i).EqualsNoCase(name)) {
            return i;
        }
    }
    return -1;
}

void UpdateTextStampMode(cTextTool* tool) {
    cTextToolParams& p = tool->text;
    // Sent while the old lists are still in place; the second notice follows once the new ones are
    // set.
    ToolContextChanged(kStampModeBeforeReason);
    // One active effect is enough for image mode, which offers the short list of drawing modes;
    // coverage mode sets both lists to null.
    if (p.BorderOn != 0 || p.OutlineOn != 0 || p.SmoothOn != 0 || p.GlowOn != 0) {
        p.Stamp = 0;
        tool->modeList = BuildShortDrawingModeMenu(true);
        tool->modeList2 = GetShortDrawingModeScriptNames();
    } else {
        p.Stamp = 1;
        tool->modeList = nullptr;
        tool->modeList2 = nullptr;
    }
    ToolContextChanged(kContextDrawingMode);
    p.imageKernel = GetToolImageSpanKernel(int32_t(tool->drawingMode));
}

void BuildOpacity2Table(cTextTool* tool) {
    cTextToolParams& p = tool->text;
    for (uint32_t i = 0; i < 256; ++i) {
        // A setting above 100 read from a file saturates rather than wraps.
        p.opacity2Table[i] = uint8_t(std::min<uint64_t>(255, uint64_t(i) * p.Opacity2 / 100));
    }
}

void UpdateVerticalLabel(cTextTool* tool) {
    ShowTextPanelFont(tool);
}

// kLetterLoopOnce has no case of its own: it shares the default with unknown values. The names are
// fixed and not localised.
const char16_t* GetAnimationModeName(uint32_t mode) {
    switch (mode) {
    case kLetterLoopLoop:
        return u"loop";
    case kLetterLoopPingPong:
        return u"ping-pong";
    case kLetterLoopRandom:
        return u"random";
    default:
        return u"once";
    }
}

void SetTextToolText(cTextTool* tool, const cWString& text) {
    // One unit is kept back for the terminating NUL: a text of 3000 units is cut to 2047 and the
    // NUL goes in element 2047, the last. GetTextToolText relies on that NUL to find the end.
    const int32_t length = std::min(text.Length(), kToolTextCapacity - 1);
    std::copy(text.Text(), text.Text() + length, tool->text.Text);
    tool->text.Text[length] = 0;
}

cWString GetTextToolText(const cTextTool* tool) {
    return cWString(tool->text.Text);
}
