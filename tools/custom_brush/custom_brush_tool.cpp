/*
 * Keeps the record behind the custom brush tool: it creates, compares, clones, frees, resets,
 * saves and loads it, and swaps the picture it paints with. FillSlots hooks these functions into
 * the generic tool record, and the Free slot then doubles as the mark by which AsCustomBrushTool
 * knows such a record. The picture lives in two reference-counted images, sourceBrush and the
 * optional editedBrush, and the edited one wins wherever a brush is asked for. Derived fields
 * follow their inputs by explicit calls: UpdateStep after Width, Height, StepOn or StepVal change,
 * TakeModeLists after Stamp or drawingMode change, UnloadCustomBrushFrames when loaded frames no
 * longer serve. ReplaceSourceBrush is where a new picture enters, and it owns the reference it is
 * handed from then on.
 */
#include "tools/custom_brush/custom_brush_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "config/localisation.h"
#include "document/custom_brush.h"
#include "effects/values/profile.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "tools/custom_brush/brush_grab_tool.h"
#include "tools/custom_brush/custom_brush_actions.h"
#include "tools/custom_brush/custom_brush_edit.h"
#include "tools/custom_brush/custom_brush_panel.h"
#include "tools/custom_brush/custom_brush_script.h"
#include "tools/custom_brush/custom_brush_stroke.h"
#include "tools/framework/connection.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/opacity_map.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/paper.h"
#include "tools/framework/tool_registry.h"

namespace nCustomBrushTool {

// Upper bound for Size when it is stepped, and for Size, Jitter and StepVal read from settings.
// Angle and Rotation use it in both directions, as the range -kMaximumSize to kMaximumSize.
constexpr double kMaximumSize = kCustomBrushMaximumValue;
constexpr int32_t kMaximumBrushSide = kCustomBrushMaximumSide;
// The thumbnail's larger side.
constexpr int32_t kThumbnailSize = 32;
// The key prefix of the wet profile in a settings section.
constexpr char16_t kWetProfilePrefix[] = u"WetProfile";

// Null until SetCustomBrushDisplayModeReset installs a callback, so CustomBrushResetDefaults tests
// it before the call.
void (*gClearDisplayModeFlags)() = nullptr;

// Animation-mode names, by mode.
constexpr uint32_t kAnimModeTexts[kCustomBrushAnimModeCount] = {
    23611,   23612,   23619,   23614,   23613,   23615,   23616,   23617,   23618,
    9523626, 9523624, 9523625, 9523627, 9523620, 9523621, 9523622, 9523628,
};

// The cast is unchecked, so the record must really be a cCustomBrushTool. That holds for tools
// reached through the slots set in FillSlots; for a tool of unknown kind go through
// AsCustomBrushTool first.
cCustomBrushParams& Params(cTool* tool) {
    return static_cast<cCustomBrushTool*>(tool)->brush;
}

const cCustomBrushParams& Params(const cTool* tool) {
    return static_cast<const cCustomBrushTool*>(tool)->brush;
}

// The copy comes from malloc and so has to go back through FreeNarrow, not delete. Null comes back
// both for a null text and for a failed allocation.
char* CopyNarrow(const char* text) {
    if (text == nullptr)
        return nullptr;
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr)
        std::memcpy(copy, text, length + 1);
    return copy;
}

// Takes the pointer by reference and nulls it, so a second call on the same field does nothing.
// CustomBrushFree and LoadSettings rely on this for names that may never have been set.
void FreeNarrow(char*& text) {
    std::free(text);
    text = nullptr;
}

void FreeImage(cRGBABlock*& image) {
    delete image;
    image = nullptr;
}

// A pen colour as the opaque 0xFFRRGGBB the settings keep.
uint32_t OpaqueColour(const cRGBAPixel* pixel) {
    // Without a pen the colour is opaque black. With one, the alpha of the pixel is dropped: r
    // 255, g 128, b 0 gives 0xFFFF8000 whatever its a is.
    if (pixel == nullptr)
        return 0xFF000000u;
    return 0xFF000000u | uint32_t(pixel->r) << 16 | uint32_t(pixel->g) << 8 | uint32_t(pixel->b);
}

cConnection* NewConnection(uint32_t text) {
    return new (std::nothrow) cConnection(GetLocalizedText(text), kConnectionNone);
}

// A null source gives a null copy, so null alone does not mean failure. CustomBrushClone therefore
// compares the result with the source before it gives up.
cConnection* CopyConnection(const cConnection* source) {
    return source != nullptr ? new (std::nothrow) cConnection(*source) : nullptr;
}

bool ConnectionsDiffer(const cConnection* a, const cConnection* b) {
    // Two missing connections count as equal and one missing as different; only when both exist
    // are their contents compared.
    if (a == nullptr || b == nullptr)
        return a != b;
    return a->Differs(*b);
}

// Gives the address of the pointer, so the caller can fill or clear the field itself. The order
// (opacity, size, angle, jitter, shift, smear) is shared with ConnectionAt, the name table in
// CreateCustomBrushTool and the first four curve keys in CustomBrushSavePreset; change them
// together. The index is not checked and must be 0 to 5.
cConnection** Connections(cCustomBrushParams& p, int32_t index) {
    cConnection** all[6] = {&p.ConOpacity, &p.ConSize, &p.ConAngle, &p.ConJitter, &p.ConShift, &p.ConSmear};
    return all[index];
}

const cConnection* ConnectionAt(const cCustomBrushParams& p, int32_t index) {
    const cConnection* all[6] = {p.ConOpacity, p.ConSize, p.ConAngle, p.ConJitter, p.ConShift, p.ConSmear};
    return all[index];
}

// The drawing-mode lists and the image kernel the stamp mode asks for: the mask stamps paint their coverage through
// the drawing mode and offer every mode; the image stamps offer the modes an image can be stamped with.
void TakeModeLists(cCustomBrushTool* tool) {
    cCustomBrushParams& p = tool->brush;
    if (p.Stamp == kCustomBrushStampMask || p.Stamp == kCustomBrushStampMask2) {
        tool->modeList = nullptr;
        tool->modeList2 = nullptr;
    } else {
        GetCustomBrushModeLists(tool->modeList, tool->modeList2);
    }
    // The kernel is looked up from drawingMode and kept, so a later change of the mode does not
    // reach it by itself. That is why code that sets drawingMode calls this function, or repeats
    // the lookup, afterwards.
    p.imageKernel = GetToolImageSpanKernel(int32_t(tool->drawingMode));
}

// Shared by CreateCustomBrushTool and CustomBrushClone so that a copy gets the same behaviour as
// an original. Setting Free also gives the record its identity: until then AsCustomBrushTool
// answers null for it.
void FillSlots(cCustomBrushTool* tool) {
    tool->Equals = CustomBrushEquals;
    tool->Free = CustomBrushFree;
    tool->SavePreset = CustomBrushSavePreset;
    tool->LoadPreset = CustomBrushLoadPreset;
    tool->ResetDefaults = CustomBrushResetDefaults;
    tool->IncreaseParameter = CustomBrushIncreaseSize;
    tool->DecreaseParameter = CustomBrushDecreaseSize;
    tool->AdjustInteractive = CustomBrushAdjustSizeInteractive;
    tool->GetIconImage = CustomBrushThumbnail;
    tool->GetLabel = CustomBrushInfoText;
    tool->GetBrushSource = CustomBrushGetBrushImage;
    tool->hasLivePreview = 1;
    FillCustomBrushStrokeSlots(tool);
    FillCustomBrushPanelSlots(tool);
    FillCustomBrushScriptSlots(tool);
}

cCustomBrushTool* NewRecord() {
    // The braces value-initialise the record. CustomBrushFree may run on one that is only partly
    // filled, when an allocation fails in CreateCustomBrushTool or CustomBrushClone, and walks
    // through every owned pointer.
    auto* tool = new (std::nothrow) cCustomBrushTool{};
    if (tool != nullptr)
        InitToolBase(tool);
    return tool;
}

// Step 4 and after of the factory state of the plain settings (ResetDefaults keeps the size it was given).
void SetPlainDefaults(cCustomBrushParams& p) {
    p.Opacity = 100.0;
    p.Size = 100.0;
    // Percent of the brush's larger side. CustomBrushResetDefaults sets Step with the matching
    // factor 0.125, so the two have to change together.
    p.StepVal = 12.5;
    p.Shift = 0.0;
    p.Jitter = 0.0;
    p.Angle = 0.0;
    p.Anim = kCustomBrushAnimLoop;
    p.AnimInvert = 0;
    p.Dry = 0;
    p.SubPixel = 0;
    p.StepOn = 1;
    p.Smear = 50.0;
}

void Notify(uint32_t reason) {
    ToolContextChanged(reason);
}

// A panel pointer alone is not enough: the requester it names must also still be valid before its
// gadgets are written to or it is rebuilt.
bool PanelOpen(const cCustomBrushParams& p) {
    return p.panel != nullptr && IsRequesterValid(p.panel);
}

// The frame a preset names: a path kept in ImageFileName.
void TakeImageFileName(cCustomBrushParams& p, const cWString& name) {
    FreeNarrow(p.ImageFileName);
    // The narrow text belongs to this local object and ends with the function, hence the separate
    // heap copy kept in the record.
    const cNarrowText narrow(name);
    p.ImageFileName = CopyNarrow(narrow.Data());
}

// --- settings keys ---

void Write(tConfigFileHandle file, const cWString& section, const char16_t* key, const cWString& value) {
    SetConfigFileString(file, section, cWString(key), value);
}

cWString Read(tConfigFileHandle file, const cWString& section, const char16_t* key, const cWString& fallback) {
    return GetConfigFileString(file, section, cWString(key), fallback);
}

// The present value, written out as text, is the fallback, so a missing key leaves the field as it
// was.
void ReadInt(tConfigFileHandle file, const cWString& section, const char16_t* key, int32_t& value) {
    value = Read(file, section, key, cWString::Format(u"%d", value)).ToInt();
}

// As ReadInt, but the fallback passes through the format, which also sets its precision. With
// "%.2f" a field of 33.3333 whose key is missing comes back as 33.33.
void ReadReal(tConfigFileHandle file, const cWString& section, const char16_t* key, double& value,
              const char16_t* format) {
    value = Read(file, section, key, cWString::Format(format, value)).ToDouble();
}

// The 8-bit flags: an absent key reads "0".
uint8_t ReadFlag(tConfigFileHandle file, const cWString& section, const char16_t* key) {
    return Read(file, section, key, cWString(u"0")).ToInt() != 0 ? 1 : 0;
}

// The older one-word form first, then the text form; an empty value leaves the curve as it is.
void ReadCurve(tConfigFileHandle file, const cWString& section, const char16_t* olderKey, const char16_t* key,
               cConnection* connection) {
    if (connection == nullptr)
        return;
    // The older key is applied first so that the text form wins when a section holds both.
    if (olderKey != nullptr) {
        const cWString word = Read(file, section, olderKey, cWString());
        if (!word.IsEmpty())
            connection->SetFromWord(word);
    }
    // The fallback is the connection's own text, which by now includes anything the older word has
    // set. A section with only the older key therefore keeps that curve.
    const cWString text = Read(file, section, key, connection->ToText());
    if (!text.IsEmpty())
        connection->SetFromText(text);
}

// One colour component of "%d %d %d": a missing one is 0, each is held to 0-255.
uint32_t ColourComponent(const char16_t*& cursor) {
    while (*cursor == u' ' || *cursor == u'\t')
        ++cursor;
    const bool negative = *cursor == u'-';
    if (negative || *cursor == u'+')
        ++cursor;
    int64_t value = 0;
    bool digits = false;
    while (*cursor >= u'0' && *cursor <= u'9') {
        // Holding the running value at 1000 keeps a long row of digits from overflowing while
        // still leaving it above 255. "99999" goes 9, 99, 999, 1000, 1000 and ends as 255.
        value = std::min<int64_t>(value * 10 + (*cursor - u'0'), 1000);
        digits = true;
        ++cursor;
    }
    // Tested only after the digits are consumed, so a negative number gives 0 and the next
    // component still starts in the right place.
    if (!digits || negative)
        return 0;
    return uint32_t(std::min<int64_t>(value, 255));
}

// The components are read in separate statements because each call moves the shared cursor; inside
// one expression their order would not be fixed. "300 -5 x" gives red 255, green 0 and blue 0,
// that is 0xFFFF0000.
uint32_t ParseBorderColour(const cWString& text) {
    const char16_t* cursor = text.Text();
    const uint32_t red = ColourComponent(cursor);
    const uint32_t green = ColourComponent(cursor);
    const uint32_t blue = ColourComponent(cursor);
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

} // namespace nCustomBrushTool

using namespace nCustomBrushTool;

// --- the record ---------------------------------------------------------------------------------------------------

cCustomBrushTool* AsCustomBrushTool(cTool* tool) {
    // The Free slot serves as the type tag: only a record whose Free is CustomBrushFree is cast. A
    // record given another Free function would no longer be recognised, and the entry points below
    // would treat it as no custom brush.
    return tool != nullptr && tool->Free == CustomBrushFree ? static_cast<cCustomBrushTool*>(tool) : nullptr;
}

const cCustomBrushTool* AsCustomBrushTool(const cTool* tool) {
    return tool != nullptr && tool->Free == CustomBrushFree ? static_cast<const cCustomBrushTool*>(tool) : nullptr;
}

cCustomBrushTool* GetCustomBrushTool() {
    return AsCustomBrushTool(GetToolOfKind(kToolKindCustomBrush));
}

// The edited picture, when there is one, stands in front of the source it was made from. The
// pointer is borrowed: no reference is added, and it lasts only as long as the tool keeps that
// image.
cCustomBrushImage* GetCustomBrushInUse(const cCustomBrushTool* tool) {
    if (tool == nullptr)
        return nullptr;
    return tool->brush.editedBrush != nullptr ? tool->brush.editedBrush : tool->brush.sourceBrush;
}

void GetCustomBrushModeLists(void*& menu, void*& names) {
    menu = BuildShortDrawingModeMenu(true);
    // The cast only fits the table into the untyped parameter. The table is constant, so whoever
    // receives the pointer must not write through it.
    names = const_cast<cAIMenuItem*>(GetShortDrawingModeScriptNames());
}

// Builds a complete tool or none: the parts are allocated first and checked together, and a
// failure hands the partial record to CustomBrushFree. The caller owns the result and frees it
// through its Free slot.
cTool* CreateCustomBrushTool() {
    cCustomBrushTool* tool = NewRecord();
    if (tool == nullptr)
        return nullptr;
    FillSlots(tool);
    SetToolDisplayName(tool, GetLocalizedText(kCustomBrushNameText));
    cCustomBrushParams& p = tool->brush;
    p.BorderColor = OpaqueColour(GetMainPaintContext().aPenColour);
    const uint32_t names[6] = {kCustomBrushOpacityText, kCustomBrushSizeText,  kCustomBrushAngleText,
                               kCustomBrushJitterText,  kCustomBrushShiftText, kCustomBrushSmearText};
    bool made = true;
    for (int32_t i = 0; i < 6; ++i) {
        *Connections(p, i) = NewConnection(names[i]);
        // The loop goes on after a failure and only remembers it, which leaves a single place
        // below where the record is given up.
        made = made && *Connections(p, i) != nullptr;
    }
    const cWString& name = GetToolDisplayName(tool);
    p.WetProfile = new (std::nothrow) cProfile(name);
    p.opacityMap = cOpacityMapping::Create(name);
    // An empty picture of one pixel stands in until a real brush arrives, so a new tool has a
    // source brush from the start.
    p.sourceBrush = cCustomBrushImage::Create(1, 1, 1.0, false);
    if (!made || p.WetProfile == nullptr || p.opacityMap == nullptr || p.sourceBrush == nullptr) {
        CustomBrushFree(tool, 0);
        return nullptr;
    }
    GetCustomBrushModeLists(tool->modeList, tool->modeList2);
    const int32_t first = GetToolDefaultDrawingMode(tool);
    // A negative answer means there is no default mode; it becomes mode 0, because drawingMode is
    // unsigned. This has to come before TakeModeLists, which picks the kernel for the mode.
    tool->drawingMode = uint32_t(std::max(first, 0));
    TakeModeLists(tool);
    p.ResampleQuality = 1;
    UpdateStep(tool);
    return tool;
}

void RegisterCustomBrushTool() {
    RegisterToolFactory(kToolKindCustomBrush, CreateCustomBrushTool);
    // Static because only the address is handed over, and the table has to outlive this function.
    static const cCustomBrushStoreHooks hooks = {
        .place =
            [](cCustomBrushImage* brush, int32_t x, int32_t y) {
                // The hook takes over the caller's reference: both failing branches release the
                // brush, and ReplaceSourceBrush owns it otherwise. The caller must not release it
                // in either case.
                if (!SelectToolKind(kToolKindCustomBrush)) {
                    cCustomBrushImage::Release(brush);
                    return false;
                }
                cCustomBrushTool* tool = GetCustomBrushTool();
                if (tool == nullptr) {
                    cCustomBrushImage::Release(brush);
                    return false;
                }
                ReplaceSourceBrush(tool, brush, 0, x, y);
                if (GetGrabOptimize() != 0)
                    OptimizeCustomBrushSourceAction();
                return true;
            },
        .placeImage =
            [](cCustomBrushImage* brush, int32_t x, int32_t y) {
                // The size is read before the brush is given away, since the handle below still
                // needs it when the picture may already have been replaced by the optimising step
                // or released.
                const int32_t width = brush->Width();
                const int32_t height = brush->Height();
                cCustomBrushTool* tool = SelectToolKind(kToolKindCustomBrush) ? GetCustomBrushTool() : nullptr;
                if (tool == nullptr) {
                    cCustomBrushImage::Release(brush);
                    return false;
                }
                ReplaceSourceBrush(tool, brush, GetGrabKeep(), x, y);
                // Without keep, ReplaceSourceBrush has just reset SubPixel to 0, so the grab's own
                // choice is applied after it. With keep the tool's existing setting stays.
                if (GetGrabKeep() == 0)
                    SetCustomBrushSubPixel(GetGrabSubPixel());
                // Overrides the point UpdateHandlePoint chose inside ReplaceSourceBrush, so it has
                // to follow that call. A 9 x 6 picture gets the handle (4, 3).
                tool->brush.CenterX = width / 2;
                tool->brush.CenterY = height / 2;
                if (GetGrabOptimize() != 0)
                    OptimizeCustomBrushSourceAction();
                return true;
            },
        .find = [] { return FindCustomBrushImage(&GetMainPaintContext()); },
        .context = [] { return GetContextCustomBrush(&GetMainPaintContext()); },
        .placement =
            [](int32_t& x, int32_t& y, int32_t& handleX, int32_t& handleY) {
                x = y = handleX = handleY = 0;
                if (const cCustomBrushTool* tool = GetCustomBrushTool()) {
                    x = tool->brush.OrigineX;
                    y = tool->brush.OrigineY;
                    handleX = tool->brush.CenterX;
                    handleY = tool->brush.CenterY;
                }
            },
        .release =
            [] {
                cToolKind* kind = GetToolKind(kToolKindCustomBrush);
                cCustomBrushTool* tool = kind != nullptr ? AsCustomBrushTool(kind->current) : nullptr;
                if (tool == nullptr)
                    return;
                // The old picture is let go by putting an empty one in its place, with keep set so
                // the user's settings survive. If the empty one cannot be made, the old brush
                // stays.
                cCustomBrushImage* empty = cCustomBrushImage::Create(1, 1, 1.0, false);
                if (empty != nullptr)
                    ReplaceSourceBrush(tool, empty, 1, 0, 0);
            },
    };
    SetCustomBrushStoreHooks(&hooks);
}

// Two tools are equal when their headers, settings, wet profile, six connections and both pictures
// agree. Numbers are compared exactly, without tolerance. The animation's CurrentImage and the
// origin are not part of the test, so stepping through frames does not make a tool count as
// changed.
bool CustomBrushEquals(const cTool* a, const cTool* b) {
    if (a == b)
        return true;
    if (ToolHeadersDiffer(a, b))
        return false;
    const cCustomBrushParams& p = Params(a);
    const cCustomBrushParams& q = Params(b);
    if (p.Opacity != q.Opacity || p.Size != q.Size || p.Jitter != q.Jitter || p.Angle != q.Angle ||
        p.SubPixel != q.SubPixel || p.Anim != q.Anim || p.AnimInvert != q.AnimInvert || p.Opaque != q.Opaque ||
        p.Handle != q.Handle || p.Dry != q.Dry || p.WrapToScreen != q.WrapToScreen || p.Projection != q.Projection ||
        p.StepOn != q.StepOn || p.StepVal != q.StepVal || p.CenterX != q.CenterX || p.CenterY != q.CenterY ||
        p.Shift != q.Shift || p.Smear != q.Smear || p.Stamp != q.Stamp)
        return false;
    // The first half settles the case where only one side exists; after it a non-null p.WetProfile
    // guarantees a non-null q.WetProfile. The picture tests below follow the same pattern.
    if ((p.WetProfile == nullptr) != (q.WetProfile == nullptr) ||
        (p.WetProfile != nullptr && p.WetProfile->Differs(*q.WetProfile)))
        return false;
    for (int32_t i = 0; i < 6; ++i)
        if (ConnectionsDiffer(ConnectionAt(p, i), ConnectionAt(q, i)))
            return false;
    if ((p.sourceBrush == nullptr) != (q.sourceBrush == nullptr) ||
        (p.sourceBrush != nullptr && cCustomBrushImage::Differs(p.sourceBrush, q.sourceBrush)))
        return false;
    if ((p.editedBrush == nullptr) != (q.editedBrush == nullptr) ||
        (p.editedBrush != nullptr && cCustomBrushImage::Differs(p.editedBrush, q.editedBrush)))
        return false;
    return true;
}

// Releases everything the record owns and then the record itself, so neither the tool nor any
// pointer borrowed from it may be used afterwards. It also serves as the clean-up for records that
// were only partly built. Files on disk are touched only when kCustomBrushFreeFiles is set.
void CustomBrushFree(cTool* tool, int32_t flags) {
    auto* brushTool = static_cast<cCustomBrushTool*>(tool);
    cCustomBrushParams& p = brushTool->brush;
    FreeImage(p.thumbnail);
    delete p.WetProfile;
    p.WetProfile = nullptr;
    FreeImage(p.processedFrame);
    if ((flags & kCustomBrushFreeFiles) != 0) {
        // A preset written to a temporary place takes its files with it.
        if (tool->presetPath != nullptr)
            std::remove(tool->presetPath);
        if (p.ImageFileName != nullptr && p.tempImagePath != nullptr) {
            // In this mode the file is not removed here: the image is told to do it, as other
            // tools may still share that image by reference. It must happen before the source
            // brush is released further down.
            if (p.tempFileMode == kCustomBrushTempToBrush && p.sourceBrush != nullptr)
                p.sourceBrush->SetFileToDelete(p.tempImagePath);
            else if (p.tempFileMode == kCustomBrushTempDelete)
                std::remove(p.tempImagePath);
        }
    }
    std::free(tool->presetPath);
    tool->presetPath = nullptr;
    FreeNarrow(p.ImageFileName);
    FreeNarrow(p.tempImagePath);
    // The panel goes while the brushes, name and connections are still there, since it is given
    // the tool itself.
    if (p.panel != nullptr)
        ReleaseCustomBrushPanel(brushTool);
    // Release gives up this tool's reference only. Clones that took theirs in CustomBrushClone
    // keep the picture alive.
    cCustomBrushImage::Release(p.sourceBrush);
    cCustomBrushImage::Release(p.editedBrush);
    p.sourceBrush = p.editedBrush = nullptr;
    ReleaseToolDisplayName(tool);
    for (int32_t i = 0; i < 6; ++i) {
        delete *Connections(p, i);
        *Connections(p, i) = nullptr;
    }
    FreeImage(p.shiftImage);
    cOpacityMapping::Free(p.opacityMap);
    p.opacityMap = nullptr;
    // Deleted through its full type, and last, because tool and p both refer into the same object.
    delete brushTool;
}

// Makes an independent record that shares the pictures but owns its connections, wet profile and
// opacity map. Either a whole copy or null comes back; the caller owns it.
cTool* CustomBrushClone(const cTool* tool) {
    const auto* source = static_cast<const cCustomBrushTool*>(tool);
    cCustomBrushTool* copy = NewRecord();
    if (copy == nullptr)
        return nullptr;
    FillSlots(copy);
    copy->BuildPanel = source->BuildPanel;
    copy->Clone = source->Clone;
    copy->kind = source->kind;
    copy->drawingMode = source->drawingMode;
    copy->usesGradient = source->usesGradient;
    SetToolDisplayName(copy, GetToolDisplayName(source));
    const cCustomBrushParams& s = source->brush;
    cCustomBrushParams& p = copy->brush;
    p.Opacity = s.Opacity;
    p.Width = s.Width;
    p.Height = s.Height;
    p.Angle = s.Angle;
    p.BorderWidth = s.BorderWidth;
    p.BorderColor = s.BorderColor;
    p.Stamp = s.Stamp;
    p.Dry = s.Dry;
    p.Anim = s.Anim;
    p.AnimInvert = s.AnimInvert;
    p.Opaque = s.Opaque;
    p.Size = s.Size;
    p.Rotation = s.Rotation;
    p.SubPixel = s.SubPixel;
    p.Handle = s.Handle;
    p.CenterX = s.CenterX;
    p.CenterY = s.CenterY;
    p.Jitter = s.Jitter;
    p.StepOn = s.StepOn;
    p.StepVal = s.StepVal;
    p.OpacityMap_On = s.OpacityMap_On;
    p.ResampleQuality = s.ResampleQuality;
    p.WrapToScreen = s.WrapToScreen;
    p.Projection = s.Projection;
    p.CurrentImage = s.CurrentImage;
    p.Shift = s.Shift;
    p.Smear = s.Smear;
    p.OrigineX = s.OrigineX;
    p.OrigineY = s.OrigineY;
    bool made = true;
    for (int32_t i = 0; i < 6; ++i) {
        *Connections(p, i) = CopyConnection(ConnectionAt(s, i));
        // A connection the source does not have is no failure; only one that exists and could not
        // be copied is.
        made = made && (ConnectionAt(s, i) == nullptr || *Connections(p, i) != nullptr);
    }
    p.WetProfile = s.WetProfile != nullptr ? new (std::nothrow) cProfile(*s.WetProfile) : nullptr;
    p.opacityMap = s.opacityMap != nullptr ? s.opacityMap->Copy() : nullptr;
    if (!made || (s.WetProfile != nullptr && p.WetProfile == nullptr) ||
        (s.opacityMap != nullptr && p.opacityMap == nullptr)) {
        // Flags of 0 make sure that dropping a failed copy removes no files.
        CustomBrushFree(copy, 0);
        return nullptr;
    }
    // Only the reference counts go up, so cloning a large animation stays cheap. Both tools then
    // see the same image objects.
    p.editedBrush = cCustomBrushImage::AddRef(s.editedBrush);
    p.sourceBrush = cCustomBrushImage::AddRef(s.sourceBrush);
    // Because the images are shared, this unloads the frames for the source tool as well; they
    // have to be fetched again at the next use.
    UnloadCustomBrushFrames(copy);
    // Comes after Stamp and drawingMode have been copied, as both the lists and the kernel depend
    // on them. UpdateStep likewise needs Width, Height, StepOn and StepVal in place.
    TakeModeLists(copy);
    UpdateStep(copy);
    return copy;
}

// Returns a new block that the caller owns, or null when there is no frame or no memory. The
// record keeps its own copy in p.thumbnail, so later calls need not load the brush; code that
// replaces the picture must free that copy, as ReplaceSourceBrush does.
cRGBABlock* CustomBrushThumbnail(cTool* tool) {
    cCustomBrushParams& p = Params(tool);
    if (p.sourceBrush == nullptr)
        return nullptr;
    cRGBABlock* result = nullptr;
    if (p.thumbnail != nullptr) {
        result = new (std::nothrow) cRGBABlock(p.thumbnail->Width(), p.thumbnail->Height());
        if (result != nullptr && result->HasPixels())
            p.thumbnail->CopyScaledTo(0, result, 0);
    } else {
        const cRGBABlock* frame = GetCustomBrushFrame(p.sourceBrush, -1);
        if (frame == nullptr || frame->Width() <= 0 || frame->Height() <= 0) {
            UnloadCustomBrushFrames(static_cast<cCustomBrushTool*>(tool));
            return nullptr;
        }
        // Scaled to fit 32 pixels, rows drawn at the clip's pixel aspect.
        const cPaintContext& ctx = GetMainPaintContext();
        const double aspect = ctx.pixelAspect > 0.0 ? ctx.pixelAspect : 1.0;
        const double width = frame->Width();
        const double height = frame->Height() / aspect;
        // One factor for both sides keeps the shape. A 64 x 32 frame has scale 0.5 and becomes 32
        // x 16; at a pixel aspect of 2 its height counts as 16 and the result is 32 x 8.
        const double scale = kThumbnailSize / std::max(width, height);
        const int32_t w = std::clamp(int32_t(std::lround(width * scale)), 1, kThumbnailSize);
        // The lower bound keeps very flat brushes visible: 200 x 2 at scale 0.16 rounds to a
        // height of 0, which is raised to 1.
        const int32_t h = std::clamp(int32_t(std::lround(height * scale)), 1, kThumbnailSize);
        result = new (std::nothrow) cRGBABlock(w, h);
        if (result != nullptr && result->HasPixels()) {
            frame->CopyScaledTo(0, result, 0);
            p.processedFrameIndex = -1;
            // Losing the kept copy is not an error: the result is still returned, and the next
            // call scales the frame again.
            p.thumbnail = new (std::nothrow) cRGBABlock(w, h);
            if (p.thumbnail != nullptr && p.thumbnail->HasPixels())
                result->CopyScaledTo(0, p.thumbnail, 0);
            else
                FreeImage(p.thumbnail);
        }
    }
    UnloadCustomBrushFrames(static_cast<cCustomBrushTool*>(tool));
    if (result == nullptr || !result->HasPixels()) {
        delete result;
        return nullptr;
    }
    // The mask and smear stamps show only the brush's shape.
    if (p.Stamp == kCustomBrushStampMask || p.Stamp == kCustomBrushStampMask2 || p.Stamp == kCustomBrushStampSmear ||
        p.Stamp == kCustomBrushStampSmear2) {
        // Blackens the returned block only. The kept thumbnail retains its colours, so changing
        // the stamp mode needs no new one.
        for (int32_t y = 0; y < result->Height(); ++y) {
            cRGBAPixel* row = result->Row(y);
            for (int32_t x = 0; x < result->Width(); ++x)
                row[x] = cRGBAPixel{0, 0, 0, row[x].a};
        }
    }
    return result;
}

// The label is the number of frames of the brush in use, as decimal text cut to the buffer. The
// answer is 0, with nothing written, when there is no buffer to write to.
int32_t CustomBrushInfoText(cTool* tool, char* buffer, int32_t size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    const int32_t frames = cCustomBrushImage::GetFrameCount(GetCustomBrushInUse(static_cast<cCustomBrushTool*>(tool)));
    std::snprintf(buffer, size_t(size), "%d", int(frames));
    return 1;
}

void* CustomBrushGetBrushImage(cTool* tool) {
    cCustomBrushParams& p = Params(tool);
    // With an edited brush in use, the source's loaded frames are not needed for the answer and
    // are unloaded. The returned image stays owned by the tool.
    if (p.editedBrush != nullptr) {
        if (p.sourceBrush != nullptr)
            p.sourceBrush->Unload();
        return p.editedBrush;
    }
    return p.sourceBrush;
}

namespace nCustomBrushTool {

// Acts on the context's tool, and only if that is a custom brush. Index 0 steps the size, held
// between 0 and the maximum, so 0.2 less 0.5 gives 0; other indices step the angle, which is
// neither limited nor wrapped. An open panel gets the new number at once.
void StepSize(cPaintContext* ctx, int32_t index, double delta) {
    cCustomBrushTool* tool = AsCustomBrushTool(ctx != nullptr ? ctx->tool : nullptr);
    if (tool == nullptr)
        return;
    cCustomBrushParams& p = tool->brush;
    if (index != 0) {
        p.Angle += delta;
        if (PanelOpen(p))
            cAIRequester::SetStringGadgetText(p.panel, kCustomBrushPanelAngleField,
                                              cWString::Format(u"%.02f", p.Angle));
    } else {
        p.Size = std::clamp(p.Size + delta, 0.0, kMaximumSize);
        if (PanelOpen(p))
            cAIRequester::SetStringGadgetText(p.panel, kCustomBrushPanelSizeField, cWString::Format(u"%.02f", p.Size));
    }
}

} // namespace nCustomBrushTool

void CustomBrushIncreaseSize(cPaintContext* ctx, int32_t index) {
    StepSize(ctx, index, 0.5);
}

void CustomBrushDecreaseSize(cPaintContext* ctx, int32_t index) {
    StepSize(ctx, index, -0.5);
}

// --- settings ------------------------------------------------------------------------------------------------------

int32_t CustomBrushSavePreset(cTool* tool, tConfigFileHandle file, const cWString& section) {
    const cCustomBrushParams& p = Params(tool);
    if (cConfigFile* config = GetConfigFile(file))
        config->SetGUID(section, cWString(u"auid"), tool->uid);
    auto real = [&](const char16_t* key, const char16_t* format, double value) {
        Write(file, section, key, cWString::Format(format, value));
    };
    auto whole = [&](const char16_t* key, int32_t value) { Write(file, section, key, cWString::Format(u"%d", value)); };
    real(u"Opacity", u"%f", p.Opacity);
    real(u"Size", u"%f", p.Size);
    real(u"Jitter", u"%f", p.Jitter);
    real(u"Angle", u"%f", p.Angle);
    whole(u"Width", p.Width);
    whole(u"Height", p.Height);
    real(u"Rotation", u"%f", p.Rotation);
    whole(u"FlipX", p.FlipX);
    whole(u"FlipY", p.FlipY);
    whole(u"OrigineX", p.OrigineX);
    whole(u"OrigineY", p.OrigineY);
    // Only the three colour parts are written; ParseBorderColour puts the opaque alpha back.
    // 0xFFFF8000 goes out as "255 128 0".
    Write(file, section, u"BorderColor",
          cWString::Format(u"%d %d %d", int((p.BorderColor >> 16) & 0xFF), int((p.BorderColor >> 8) & 0xFF),
                           int(p.BorderColor & 0xFF)));
    whole(u"Dry", p.Dry);
    whole(u"WrapToScreen", p.WrapToScreen);
    whole(u"Projection", p.Projection);
    whole(u"Anim", p.Anim);
    whole(u"AnimInvert", p.AnimInvert != 0 ? 1 : 0);
    whole(u"Opaque", p.Opaque);
    whole(u"SubPixel", p.SubPixel);
    whole(u"Handle", p.Handle);
    whole(u"Optimize", p.Optimize);
    whole(u"Stamp", p.Stamp);
    whole(u"CenterX", p.CenterX);
    whole(u"CenterY", p.CenterY);
    // In the order of ConnectionAt, whose indices 0 to 3 the loop uses. Shift and smear have their
    // keys written separately below.
    const char16_t* curveKeys[4] = {u"C_OPACITY2", u"C_SIZE2", u"C_ANGLE2", u"C_JITTER2"};
    for (int32_t i = 0; i < 4; ++i)
        if (const cConnection* connection = ConnectionAt(p, i))
            Write(file, section, curveKeys[i], connection->ToText());
    if (p.ConShift != nullptr)
        Write(file, section, u"C_SHIFT2", p.ConShift->ToText());
    real(u"Shift", u"%.f", p.Shift);
    if (p.ConSmear != nullptr)
        Write(file, section, u"C_SMEAR", p.ConSmear->ToText());
    if (cConfigFile* config = GetConfigFile(file); config != nullptr && p.WetProfile != nullptr)
        p.WetProfile->Save(*config, section, cWString(kWetProfilePrefix));
    real(u"Step", u"%.2f", p.Step);
    real(u"Smear", u"%.4f", p.Smear);
    real(u"StepVal", u"%.2f", p.StepVal);
    whole(u"StepOn", p.StepOn);
    whole(u"Mode", int32_t(tool->drawingMode));
    whole(u"OpacityMap_On", p.OpacityMap_On);
    if (p.opacityMap != nullptr)
        p.opacityMap->WriteToolSection(file, section);
    whole(u"CurrentImage", p.CurrentImage);
    return 1;
}

namespace nCustomBrushTool {

// A number read from a file is taken only within its range; outside it (or not a finite number) the field keeps the
// value it had, so that a damaged file cannot hand the rebuild a brush of a billion pixels or a stamp mode the stroke
// does not know.
void KeepInRange(int32_t& field, int32_t read, int32_t least, int32_t most) {
    // Both ends belong to the range. With limits 0 and 100 a read of 100 is taken and 101 leaves
    // the field alone.
    if (read >= least && read <= most)
        field = read;
}

void KeepInRange(double& field, double read, double least, double most) {
    if (std::isfinite(read) && read >= least && read <= most)
        field = read;
}

void ReadRanged(tConfigFileHandle file, const cWString& section, const char16_t* key, int32_t& value, int32_t least,
                int32_t most) {
    // Read into a local so that an unsuitable number never reaches the field. The local starts
    // with the field's value, which is thus also what a missing key gives.
    int32_t read = value;
    ReadInt(file, section, key, read);
    KeepInRange(value, read, least, most);
}

void ReadRanged(tConfigFileHandle file, const cWString& section, const char16_t* key, double& value,
                const char16_t* format, double least, double most) {
    double read = value;
    ReadReal(file, section, key, read, format);
    KeepInRange(value, read, least, most);
}

// The settings of the section; with readImage a non-empty "ImageFileName" loads the preset's picture first, and
// the answer is 0 when that leaves the tool without a source brush.
int32_t LoadSettings(cCustomBrushTool* tool, tConfigFileHandle file, const cWString& section, bool readImage) {
    // The images and names of the former preset go first. The picture is loaded before the
    // settings are read, so that numbers from the section are the ones that remain. Derived values
    // are worked out at the end, when their inputs are known.
    cCustomBrushParams& p = tool->brush;
    FreeImage(p.processedFrame);
    FreeNarrow(p.ImageFileName);
    FreeNarrow(p.tempImagePath);
    const cWString imageFile = readImage ? Read(file, section, u"ImageFileName", cWString()) : cWString();
    if (!imageFile.IsEmpty()) {
        TakeImageFileName(p, imageFile);
        if (tool->LoadFile != nullptr)
            tool->LoadFile(tool, nullptr, 1);
        if (p.sourceBrush == nullptr)
            return 0;
    }
    if (cConfigFile* config = GetConfigFile(file))
        tool->uid = config->GetGUID(section, cWString(u"auid"), tool->uid);
    ReadRanged(file, section, u"Opacity", p.Opacity, u"%f", 0.0, 100.0);
    ReadRanged(file, section, u"Size", p.Size, u"%f", 0.0, kMaximumSize);
    ReadRanged(file, section, u"Jitter", p.Jitter, u"%f", 0.0, kMaximumSize);
    ReadRanged(file, section, u"Angle", p.Angle, u"%f", -kMaximumSize, kMaximumSize);
    ReadRanged(file, section, u"Width", p.Width, 1, kMaximumBrushSide);
    ReadRanged(file, section, u"Height", p.Height, 1, kMaximumBrushSide);
    ReadRanged(file, section, u"Rotation", p.Rotation, u"%f", -kMaximumSize, kMaximumSize);
    ReadInt(file, section, u"FlipX", p.FlipX);
    ReadInt(file, section, u"FlipY", p.FlipY);
    ReadInt(file, section, u"OrigineX", p.OrigineX);
    ReadInt(file, section, u"OrigineY", p.OrigineY);
    const cWString border = Read(file, section, u"BorderColor",
                                 cWString::Format(u"%d %d %d", int((p.BorderColor >> 16) & 0xFF),
                                                  int((p.BorderColor >> 8) & 0xFF), int(p.BorderColor & 0xFF)));
    p.BorderColor = ParseBorderColour(border);
    ReadRanged(file, section, u"Stamp", p.Stamp, 0, kCustomBrushStampCount - 1);
    ReadInt(file, section, u"Dry", p.Dry);
    p.WrapToScreen = ReadFlag(file, section, u"WrapToScreen");
    p.Projection = ReadFlag(file, section, u"Projection");
    ReadRanged(file, section, u"SubPixel", p.SubPixel, 0, 3);
    ReadRanged(file, section, u"Anim", p.Anim, 0, kCustomBrushAnimModeCount - 1);
    p.AnimInvert = ReadFlag(file, section, u"AnimInvert");
    ReadInt(file, section, u"Opaque", p.Opaque);
    ReadInt(file, section, u"Optimize", p.Optimize);
    ReadRanged(file, section, u"Handle", p.Handle, kCustomBrushHandleCentre, kCustomBrushHandleFree);
    ReadInt(file, section, u"CenterX", p.CenterX);
    ReadInt(file, section, u"CenterY", p.CenterY);
    ReadCurve(file, section, u"C_OPACITY", u"C_OPACITY2", p.ConOpacity);
    ReadCurve(file, section, u"C_SIZE", u"C_SIZE2", p.ConSize);
    ReadCurve(file, section, u"C_ANGLE", u"C_ANGLE2", p.ConAngle);
    ReadCurve(file, section, u"C_JITTER", u"C_JITTER2", p.ConJitter);
    ReadCurve(file, section, nullptr, u"C_SHIFT2", p.ConShift);
    // An absent "Shift" turns the shift off.
    p.Shift = 0.0;
    // Unlike the other ranged settings, Shift starts from 0 here, so a number outside 0 to 100
    // also ends as no shift instead of keeping the earlier value.
    KeepInRange(p.Shift, Read(file, section, u"Shift", cWString(u"0")).ToDouble(), 0.0, 100.0);
    // Read for completeness of the section, but UpdateStep below computes Step afresh from the
    // size, StepOn and StepVal, and that result stands.
    ReadReal(file, section, u"Step", p.Step, u"%.2f");
    ReadCurve(file, section, nullptr, u"C_SMEAR", p.ConSmear);
    ReadRanged(file, section, u"Smear", p.Smear, u"%.4f", 0.0, 100.0);
    // Brings the value down to single precision, whether it came from the file or was already in
    // the field.
    p.Smear = double(float(p.Smear));
    ReadRanged(file, section, u"StepVal", p.StepVal, u"%.2f", 0.0, kMaximumSize);
    ReadInt(file, section, u"StepOn", p.StepOn);
    // The code goes through a signed local because drawingMode is unsigned and could not show a
    // negative number as one.
    int32_t mode = int32_t(tool->drawingMode);
    ReadInt(file, section, u"Mode", mode);
    // A negative code names no mode: the tool keeps its own.
    if (mode >= 0)
        tool->drawingMode = uint32_t(mode);
    ReadInt(file, section, u"OpacityMap_On", p.OpacityMap_On);
    if (cConfigFile* config = GetConfigFile(file); config != nullptr && p.WetProfile != nullptr)
        p.WetProfile->Load(*config, section, cWString(kWetProfilePrefix));
    if (p.opacityMap != nullptr)
        p.opacityMap->ReadToolSection(file, section);
    // Needs both Stamp and drawingMode, so it waits until the two have been read.
    TakeModeLists(tool);
    UpdateStep(tool);
    ReadRanged(file, section, u"CurrentImage", p.CurrentImage, 0, 0x7FFFFFFF);
    UnloadCustomBrushFrames(tool);
    return 1;
}

} // namespace nCustomBrushTool

int32_t CustomBrushLoadPreset(cTool* tool, tConfigFileHandle file, const cWString& section) {
    return LoadSettings(static_cast<cCustomBrushTool*>(tool), file, section, true);
}

void ReplaceCustomBrushOpacityMap(cCustomBrushTool* tool) {
    if (tool == nullptr)
        return;
    // The new map is made before the old one is freed; if that fails, the tool keeps the map it
    // has.
    if (cOpacityMapping* fresh = cOpacityMapping::Create(GetToolDisplayName(tool))) {
        cOpacityMapping::Free(tool->brush.opacityMap);
        tool->brush.opacityMap = fresh;
        fresh->MakeCurrent();
    }
}

void ResetCustomBrushOpacityMap(cPaintContext* ctx) {
    ReplaceCustomBrushOpacityMap(ctx != nullptr ? AsCustomBrushTool(ctx->tool) : nullptr);
}

// Puts the settings back while the source picture stays; the edited picture is dropped.
// ReplaceSourceBrush also comes through here when the settings are not to be kept, so the source
// brush must already be the new one by then.
int32_t CustomBrushResetDefaults(cTool* tool) {
    auto* brushTool = static_cast<cCustomBrushTool*>(tool);
    cCustomBrushParams& p = brushTool->brush;
    Notify(kContextGeneral);
    CloseBrushEditPanel();
    if (p.sourceBrush != nullptr) {
        // The edit size returns to the source's size, to agree with the release of the edited
        // brush below. Step is computed from these two numbers.
        p.Width = p.sourceBrush->Width();
        p.Height = p.sourceBrush->Height();
    }
    p.FlipX = p.FlipY = 0;
    p.BorderWidth = 0;
    p.Rotation = 0.0;
    p.Opaque = 0;
    p.Handle = kCustomBrushHandleCentre;
    p.Optimize = 0;
    p.WrapToScreen = 0;
    p.Projection = 0;
    for (int32_t i = 0; i < 6; ++i) {
        // The connection objects stay and are only switched off, so pointers to them remain good.
        if (cConnection* connection = *Connections(p, i)) {
            connection->mInverted = 0;
            connection->SetChannel(kConnectionNone);
        }
    }
    SetPlainDefaults(p);
    // The same as UpdateStep would give for the defaults: a 64 x 40 brush gets 64 x 0.125 = 8.
    p.Step = std::max(p.Width, p.Height) * 0.125;
    ReplaceCustomBrushOpacityMap(brushTool);
    p.OpacityMap_On = 0;
    if (p.WetProfile != nullptr)
        p.WetProfile->Reset();
    p.ResampleQuality = 0;
    cCustomBrushImage::Release(p.editedBrush);
    p.editedBrush = nullptr;
    UnloadCustomBrushFrames(brushTool);
    p.CurrentImage = 0;
    FreeImage(p.thumbnail);
    FreeImage(p.processedFrame);
    // Runs after the edited brush is gone, so the centre is that of the source picture. Handle has
    // been set to the centre above, so this does not start the move-handle tool.
    UpdateHandlePoint(brushTool);
    // The change of Stamp is announced on both sides: once while the old mode still stands and
    // once when the new lists are in place. SetStampMode does the same.
    Notify(kContextDrawingMode);
    p.Stamp = kCustomBrushStampColour;
    TakeModeLists(brushTool);
    Notify(kContextDrawingMode);
    if (p.panel != nullptr)
        OpenCustomBrushPanel(brushTool, true);
    RefreshCustomBrushPanel(brushTool);
    // The current tool takes its default mode through the program's selection; any other tool just
    // has the field set, and a negative code leaves its mode alone.
    if (tool == GetCurrentTool())
        SelectDefaultDrawingMode();
    else if (const int32_t code = GetToolDefaultDrawingMode(tool); code >= 0)
        tool->drawingMode = uint32_t(code);
    // TakeModeLists ran before the default mode was chosen, so the kernel is looked up again for
    // the final one.
    p.imageKernel = GetToolImageSpanKernel(int32_t(tool->drawingMode));
    if (gClearDisplayModeFlags != nullptr)
        gClearDisplayModeFlags();
    if (IsPaperActive())
        RefreshPaper();
    return 1;
}

void SetCustomBrushDisplayModeReset(void (*clearDisplayModeFlags)()) {
    gClearDisplayModeFlags = clearDisplayModeFlags;
}

// --- entry points --------------------------------------------------------------------------------------------------

cCustomBrushImage* GetContextCustomBrush(cPaintContext* ctx) {
    const cCustomBrushTool* tool = AsCustomBrushTool(ctx != nullptr ? ctx->tool : nullptr);
    return GetCustomBrushInUse(tool);
}

// Prefers the context's tool and falls back to the shared tool of the custom brush kind, so a
// brush is also found while another tool is active. GetContextCustomBrush has no such fallback.
cCustomBrushImage* FindCustomBrushImage(cPaintContext* ctx) {
    const cCustomBrushTool* tool = AsCustomBrushTool(ctx != nullptr ? ctx->tool : nullptr);
    if (tool == nullptr)
        tool = GetCustomBrushTool();
    return GetCustomBrushInUse(tool);
}

void GetCustomBrushHandle(double& x, double& y) {
    x = y = 0.0;
    if (const cCustomBrushTool* tool = GetCustomBrushTool()) {
        x = tool->brush.CenterX;
        y = tool->brush.CenterY;
    }
}

// Null has two meanings here: there is no custom brush tool, or the panel is open and shows the
// new choice itself. Otherwise the changed tool is returned.
cTool* SetCustomBrushHandle(double x, double y) {
    cCustomBrushTool* tool = GetCustomBrushTool();
    if (tool == nullptr)
        return nullptr;
    cCustomBrushParams& p = tool->brush;
    p.Handle = kCustomBrushHandleFree;
    // Limited before the cast, since converting a double beyond the int32_t range is undefined.
    // Fractions are cut towards zero, so 4.9 gives 4, and an infinite or undefined number gives 0.
    p.CenterX = std::isfinite(x) ? int32_t(std::clamp(x, -2147483648.0, 2147483647.0)) : 0;
    p.CenterY = std::isfinite(y) ? int32_t(std::clamp(y, -2147483648.0, 2147483647.0)) : 0;
    if (PanelOpen(p)) {
        ShowCustomBrushHandleChoice(tool);
        return nullptr;
    }
    return tool;
}

void SetCustomBrushStamp(cTool* tool, int32_t mode) {
    if (cCustomBrushTool* brushTool = AsCustomBrushTool(tool))
        SetStampMode(brushTool, mode);
}

// Returns the frame count. Without a tool it returns 0 and leaves the four outputs untouched, so
// the caller must not read them then.
int32_t GetCustomBrushInfo(int32_t& width, int32_t& height, int32_t& x, int32_t& y) {
    const cCustomBrushTool* tool = GetCustomBrushTool();
    if (tool == nullptr)
        return 0;
    const cCustomBrushImage* brush = GetCustomBrushInUse(tool);
    width = brush != nullptr ? brush->Width() : tool->brush.Width;
    height = brush != nullptr ? brush->Height() : tool->brush.Height;
    x = tool->brush.CenterX;
    y = tool->brush.CenterY;
    return cCustomBrushImage::GetFrameCount(GetCustomBrushInUse(tool));
}

// False means that params was not written. Width and Height are the size of the edit, sourceWidth
// and sourceHeight that of the picture it starts from.
bool GetCustomBrushEditParams(cCustomBrushEditParams& params) {
    const cCustomBrushTool* tool = GetCustomBrushTool();
    if (tool == nullptr || tool->brush.sourceBrush == nullptr)
        return false;
    const cCustomBrushParams& p = tool->brush;
    params.Width = p.Width;
    params.Height = p.Height;
    params.Rotation = p.Rotation;
    params.BorderWidth = p.BorderWidth;
    params.BorderColor = p.BorderColor;
    params.Opaque = p.Opaque;
    params.sourceWidth = p.sourceBrush->Width();
    params.sourceHeight = p.sourceBrush->Height();
    params.FlipX = p.FlipX;
    params.FlipY = p.FlipY;
    params.Optimize = p.Optimize;
    params.OpacityMap_On = p.OpacityMap_On;
    params.ResampleQuality = p.ResampleQuality;
    return true;
}

void SetCustomBrushQuality(cPaintContext* ctx, int32_t value) {
    if (cCustomBrushTool* tool = AsCustomBrushTool(ctx != nullptr ? ctx->tool : nullptr))
        tool->brush.ResampleQuality = value;
}

cTool* CustomBrushFromPresetFile(const char* path) {
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    cFilePath settingsPath(MultiByteToWString(path, 1));
    settingsPath.SetExtension(cWString(u".ini"));
    if (!SelectToolKind(kToolKindCustomBrush))
        return nullptr;
    cCustomBrushTool* tool = GetCustomBrushTool();
    if (tool == nullptr)
        return nullptr;
    cCustomBrushParams& p = tool->brush;
    // The profile starts from its reset state instead of from what the previous preset left.
    if (p.WetProfile != nullptr)
        p.WetProfile->Reset();
    Notify(kContextBefore);
    tConfigFileHandle file = OpenConfigFile(settingsPath.GetText());
    // The picture comes from the ".dip" below, not by the name the settings keep; the file itself is only read.
    if (file != nullptr && *file != nullptr)
        LoadSettings(tool, file, cWString(kCustomBrushPresetSection), false);
    CloseConfigFile(file);
    nToolKindHooks::Hooks().SetToolsPanelModeLabel();
    if (tool->LoadFile != nullptr) {
        cFilePath picturePath(settingsPath);
        picturePath.SetExtension(cWString(u".dip"));
        const cNarrowText narrow(picturePath.GetText(), true);
        tool->LoadFile(tool, narrow.Data(), 2);
    }
    if (p.editedBrush == nullptr)
        PreloadEditedBrush(tool);
    if (PanelOpen(p)) {
        OpenCustomBrushPanel(tool, true);
        RefreshCustomBrushPanel(tool);
    }
    Notify(kContextGeneral);
    return tool;
}

// Takes over the brush even when the context has no custom brush tool; it is released then and 0
// returned.
int32_t ReplaceSourceBrush(cPaintContext* ctx, cCustomBrushImage* brush, int32_t keep, int32_t x, int32_t y) {
    cCustomBrushTool* tool = AsCustomBrushTool(ctx != nullptr ? ctx->tool : nullptr);
    if (tool == nullptr) {
        cCustomBrushImage::Release(brush);
        return 0;
    }
    return ReplaceSourceBrush(tool, brush, keep, x, y);
}

// Consumes one reference to brush on every path, so the caller must not release it afterwards.
// With keep the settings survive and only what depends on the picture is renewed; without it
// everything returns to the defaults. Answers 1 when the brush was taken.
int32_t ReplaceSourceBrush(cCustomBrushTool* tool, cCustomBrushImage* brush, int32_t keep, int32_t x, int32_t y) {
    if (tool == nullptr || brush == nullptr) {
        cCustomBrushImage::Release(brush);
        return 0;
    }
    cCustomBrushParams& p = tool->brush;
    FreeImage(p.processedFrame);
    // The edited picture was made from the old source, so it goes with it.
    cCustomBrushImage::Release(p.editedBrush);
    p.editedBrush = nullptr;
    cCustomBrushImage::Release(p.sourceBrush);
    p.sourceBrush = brush;
    // Set before the branch below, as both UpdateStep and the reset work from the new size.
    p.Width = brush->Width();
    p.Height = brush->Height();
    tool->Equals = CustomBrushEquals;
    tool->Clone = CustomBrushClone;
    if (keep != 0) {
        Notify(kContextGeneral);
        UnloadCustomBrushFrames(tool);
        FreeImage(p.thumbnail);
        UpdateStep(tool);
    } else {
        CustomBrushResetDefaults(tool);
    }
    // Back to the first frame even with keep, since the new picture may have fewer frames than the
    // old index.
    p.CurrentImage = 0;
    RefreshCustomBrushPanel(tool);
    // With keep the handle choice is unchanged but the size is not, so the point is placed anew; a
    // free handle starts the move-handle tool here.
    UpdateHandlePoint(tool);
    p.OrigineX = x;
    p.OrigineY = y;
    return 1;
}

void SetStampMode(cCustomBrushTool* tool, int32_t mode) {
    if (tool == nullptr)
        return;
    cCustomBrushParams& p = tool->brush;
    Notify(kContextDrawingMode);
    // The processed frame was made for the old stamp mode. It is freed and its index set to -1, so
    // it is not taken for a current one.
    FreeImage(p.processedFrame);
    p.processedFrameIndex = -1;
    p.Stamp = mode;
    TakeModeLists(tool);
    Notify(kContextDrawingMode);
    if (PanelOpen(p))
        OpenCustomBrushPanel(tool, true);
}

// Turns the handle choice into a pixel of the brush in use. Called again whenever the picture
// changes size, since corner and centre points depend on it.
void UpdateHandlePoint(cCustomBrushTool* tool) {
    if (tool == nullptr)
        return;
    cCustomBrushParams& p = tool->brush;
    if (p.editedBrush != nullptr && p.sourceBrush != nullptr)
        p.sourceBrush->Unload();
    const cCustomBrushImage* brush = GetCustomBrushInUse(tool);
    if (brush == nullptr)
        return;
    const int32_t w = brush->Width();
    const int32_t h = brush->Height();
    switch (p.Handle) {
    case kCustomBrushHandleCentre:
        // Whole-number division: a side of 8 gives 4, and a side of 9 gives 4 as well.
        p.CenterX = w / 2;
        p.CenterY = h / 2;
        break;
    case kCustomBrushHandleTopLeft:
        p.CenterX = 0;
        p.CenterY = 0;
        break;
    case kCustomBrushHandleTopRight:
        // The last column of pixels, not the edge behind it: 7 for a width of 8.
        p.CenterX = w - 1;
        p.CenterY = 0;
        break;
    case kCustomBrushHandleBottomLeft:
        p.CenterX = 0;
        p.CenterY = h - 1;
        break;
    case kCustomBrushHandleBottomRight:
        p.CenterX = w - 1;
        p.CenterY = h - 1;
        break;
    case kCustomBrushHandleFree:
        // No point is computed for a free handle: CenterX and CenterY stay as they are while the
        // tool for moving the handle starts.
        StartMoveHandleTool(tool);
        break;
    default:
        break;
    }
}

// StepVal is a percentage of the larger side: 64 x 40 at 12.5 gives 8. Size plays no part and
// there is no lower limit, so a side of 8 at 5 gives 0.4. Spacing switched off is stored as 0.
void UpdateStep(cCustomBrushTool* tool) {
    if (tool == nullptr)
        return;
    cCustomBrushParams& p = tool->brush;
    p.Step = p.StepOn != 0 ? std::max(p.Width, p.Height) * p.StepVal * 0.01 : 0.0;
}

// Drops loaded frames but keeps both images and their references. The index of -1 marks the
// processed frame as out of date without freeing its block.
void UnloadCustomBrushFrames(cCustomBrushTool* tool) {
    if (tool == nullptr)
        return;
    cCustomBrushParams& p = tool->brush;
    p.processedFrameIndex = -1;
    if (p.sourceBrush != nullptr)
        p.sourceBrush->Unload();
    if (p.editedBrush != nullptr)
        p.editedBrush->Unload();
}

cWString GetAnimModeName(int32_t mode) {
    // The test guards the table lookup; a mode outside it has an empty name.
    if (mode < 0 || mode >= kCustomBrushAnimModeCount)
        return cWString();
    return GetLocalizedText(kAnimModeTexts[mode]);
}
