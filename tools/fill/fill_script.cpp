/*
 * Turns a line of key and value words into changes to the fill tool and the shared fill map state.
 * The entry point at the end either answers a full restore line for "backup" or reads pairs from
 * left to right, offering them first to the main chain of keys and then to the boundary keys. Both
 * handlers write the old value to the answer before they store the new one, and take further words
 * from the remaining text when a key needs them. An open panel is updated field by field, or
 * marked for one rebuild after the last pair.
 */
#include "tools/fill/fill_script.h"

#include <algorithm>
#include <cmath>

#include "foundation/wide_string.h"
#include "gui/requester.h"
#include "platform/wide_text.h"
#include "tools/fill/fill_compositing.h"
#include "tools/fill/fill_engine.h"
#include "tools/fill/fill_panel.h"
#include "tools/fill/flood_fill_tool.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/opacity_map.h"
#include "tools/framework/script_arguments.h"
#include "tools/framework/tool.h"
#include "tools/shapes/shape.h"

namespace {

// The position is the stored mapping mode: 0 stretch, 1 tile, 2 wrap. SetBrushMap stores these
// numbers directly, so a change of order must be made there too.
constexpr const char16_t* kMapModeNames[] = {u"stretch", u"tile", u"wrap"};
// The position is the stored gradientShape. SetGradientMap compares four letters, so a new name
// must differ from the others within its first four.
constexpr const char16_t* kGradientShapeNames[] = {u"linear", u"circle", u"center", u"radial", u"square"};
// Opacity-map modes 1 to 4.
constexpr const char16_t* kOpacityModeNames[] = {u"max", u"part", u"vect", u"center"};

// The length is tested first, so a word shorter than count cannot match. With u"gap" and 3,
// "GAPPING" matches and "ga" does not.
bool StartsWith(const cWString& word, const char16_t* text, int32_t count) {
    return word.Length() >= count && nWideText::CompareNoCase(word.Text(), text, size_t(count)) == 0;
}

// A key given whole, or by a word beginning with its first count letters.
bool IsWord(const cWString& word, const char16_t* key) {
    return word.EqualsNoCase(key);
}

// The count may be smaller than the key: "map_gradient" is tested with 10, so "map_gradie" is
// enough.
bool IsKey(const cWString& word, const char16_t* key, int32_t count) {
    return StartsWith(word, key, count);
}

// Just the beginning is compared, so "0.5" counts as off as well as "0" and "offline".
bool IsOff(const cWString& value) {
    return StartsWith(value, u"0", 1) || StartsWith(value, u"off", 3);
}

// As with IsOff, the beginning decides: "10" and "only" both count as on.
bool IsOn(const cWString& value) {
    return StartsWith(value, u"1", 1) || StartsWith(value, u"on", 2);
}

// Text without a number gives 0, so "gap many" sets the gap to 0.
int32_t Integer(const cWString& value) {
    return nWideText::ReadLong(value.Text());
}

// A real held to its limits; text that reads as no finite number takes the lower limit.
double Real(const cWString& value, double minimum, double maximum) {
    // NaN has to be caught before the clamp: its comparisons with both limits are false, so
    // std::clamp would return it unchanged and it would be stored in the tool.
    const double read = nWideText::ReadDouble(value.Text());
    return std::isnan(read) ? minimum : std::clamp(read, minimum, maximum);
}

// Gives null for an index outside the table. Callers must test for it before passing the name to a
// format.
const char16_t* NameOf(const char16_t* const* names, int32_t count, int32_t index) {
    return index >= 0 && index < count ? names[index] : nullptr;
}

const char16_t* MapModeName(int32_t mode) {
    return NameOf(kMapModeNames, 3, mode);
}

const char16_t* GradientShapeName(int32_t shape) {
    return NameOf(kGradientShapeNames, 5, shape);
}

// Modes count from 1 and the table from 0, so mode 1 is "max" and mode 4 is "center". The off mode
// has no name and gives null.
const char16_t* OpacityModeName(int32_t mode) {
    return NameOf(kOpacityModeNames, 4, mode - 1);
}

// The colour holds alpha in its top byte, then red, green and blue, while the text puts alpha last
// as "rgba" expects: 0x06090807 becomes "9 8 7 6".
cWString FillColorText(uint32_t color) {
    return cWString::Format(u"%d %d %d %d", int32_t(color >> 16 & 0xFF), int32_t(color >> 8 & 0xFF),
                            int32_t(color & 0xFF), int32_t(color >> 24));
}

// One run of the pairs: what the panel must do once all are read, and whether the boundary list was emptied yet.
struct cPairRun {
    // The run borrows both the tool and the caller's answer string, so neither may go away while
    // pairs are being read.
    cFillTool* tool;
    cWString& answer;
    // Set by keys whose change is not shown through a single gadget. However many of them a line
    // holds, the panel is built once.
    bool rebuild = false;
    // Lasts for one call: the first "boundarycolor" empties the old list, and the following ones
    // add to the new list.
    bool colorsEmptied = false;

    // Null while the tool's panel is closed. Show and Select accept that null, so a key can store
    // its value without asking whether there is a panel.
    cAIRequester* Panel() const { return IsFillPanelOpen(tool) ? tool->panel : nullptr; }
    // Only while the panel shows the flood rows (variant not 0).
    cAIRequester* VariantPanel() const { return tool->Flood != kFillVariantPath ? Panel() : nullptr; }

    void Show(cAIRequester* panel, int32_t gadget, const cWString& text) const {
        if (panel != nullptr) {
            cAIRequester::SetStringGadgetText(panel, gadget, text);
        }
    }
    void Select(cAIRequester* panel, int32_t gadget, bool on) const {
        if (panel != nullptr) {
            cAIRequester::SelectGadget(panel, gadget, on);
        }
    }
    // Must be called before the setting is changed, or the answer would hold the new value. Texts
    // end in a space so that the next one can follow directly.
    void Say(const cWString& text) { answer += text; }
};

// A stored mode outside the table is answered as "stretch", so the format gets a valid string.
cWString BrushMapWord(int32_t mode) {
    const char16_t* name = MapModeName(mode);
    return cWString(name != nullptr ? name : u"stretch");
}

// Both axes share the one brushMapOn switch, so "off" for either axis turns the whole brush map
// off, while the modes are kept per axis. Turning it on clears the gradient, as the two exclude
// each other.
void SetBrushMap(cPairRun& run, const cWString& value, bool yAxis) {
    cFillMapState& state = GetFillMapState();
    int32_t& mode = yAxis ? state.yMappingMode : state.xMappingMode;
    run.Say(cWString::Format(u"%ls %ls ", yAxis ? u"map_ybrush" : u"map_xbrush",
                             state.brushMapOn != 0 ? BrushMapWord(mode).Text() : u"off"));
    if (IsOff(value)) {
        state.brushMapOn = 0;
    } else {
        state.brushMapOn = 1;
        run.tool->usesGradient = 0;
        // The x key wants the whole mode word, while the y key takes its first four letters.
        // "wrapped" therefore sets mode 2 on y, but on x it switches the map on and leaves the
        // mode as it was.
        if (!yAxis) {
            if (value.EqualsNoCase(u"wrap")) {
                mode = 2;
            } else if (value.EqualsNoCase(u"stretch")) {
                mode = 0;
            } else if (value.EqualsNoCase(u"tile")) {
                mode = 1;
            }
        } else if (!StartsWith(value, u"on", 2)) {
            if (StartsWith(value, u"wrap", 4)) {
                mode = 2;
            } else if (StartsWith(value, u"stre", 4)) {
                mode = 0;
            } else if (StartsWith(value, u"tile", 4)) {
                mode = 1;
            }
        }
    }
    // Comes after both switches have their new values, because the tool's mode list depends on
    // them: it exists with the gradient on and is gone once both are off.
    RefreshFillModeLists(run.tool);
    run.rebuild = true;
}

void SetGradientMap(cPairRun& run, const cWString& value) {
    cFillMapState& state = GetFillMapState();
    const char16_t* shape = GradientShapeName(state.gradientShape);
    run.Say(cWString::Format(u"map_gradient %ls ",
                             run.tool->usesGradient != 0 ? (shape != nullptr ? shape : u"linear") : u"off"));
    if (IsOff(value)) {
        run.tool->usesGradient = 0;
    } else {
        state.brushMapOn = 0;
        run.tool->usesGradient = 1;
        // A plain "on" or "1" keeps the stored shape: after "map_gradient radi", "map_gradient 1"
        // still has shape 3.
        if (!IsOn(value)) {
            // "radi" stops at index 3. A word that fits no name leaves the shape alone, but the
            // gradient has been switched on by then.
            for (int32_t i = 0; i < 5; ++i) {
                if (StartsWith(value, kGradientShapeNames[i], 4)) {
                    state.gradientShape = i;
                    break;
                }
            }
        }
    }
    RefreshFillModeLists(run.tool);
    run.rebuild = true;
}

void SetOpacityAxis(cPairRun& run, const cWString& value, bool yAxis) {
    // The modes are the tool's own map's, whichever map the editor showed before (with the panel closed none, or
    // another tool's).
    if (run.tool->opacityMap != nullptr && cOpacityMapping::GetCurrent() != run.tool->opacityMap) {
        run.tool->opacityMap->MakeCurrent();
    }
    const int32_t current = yAxis ? cOpacityMapping::GetYMode() : cOpacityMapping::GetXMode();
    const char16_t* name = OpacityModeName(current);
    run.Say(cWString::Format(u"%ls %ls ", yAxis ? u"map_yopacity" : u"map_xopacity",
                             run.tool->opacityMapOn != 0 && name != nullptr ? name : u"off"));
    // Stays -1 for "on" and for unknown words, which leaves the axis mode untouched further down.
    int32_t mode = -1;
    if (IsOff(value)) {
        mode = kOpacityMapOff;
    } else if (IsOn(value)) {
        // The axis keeps its mode: the opacity map itself is switched by "map_opacity".
    } else if (value.EqualsNoCase(u"max")) {
        mode = kOpacityMapMax;
    } else if (StartsWith(value, u"part", 4)) {
        mode = kOpacityMapPart;
    } else if (StartsWith(value, u"cent", 4)) {
        mode = kOpacityMapCenter;
    } else if (StartsWith(value, u"vect", 4)) {
        mode = kOpacityMapVect;
    }
    if (mode >= 0) {
        if (yAxis) {
            cOpacityMapping::SetYMode(mode);
        } else {
            cOpacityMapping::SetXMode(mode);
        }
    }
    run.rebuild = true;
}

// The keys from "reset" to "smooth" and "floodboundary": the first that matches takes the pair. False when none did.
bool ApplyChainPair(cPairRun& run, const cWString& key, const cWString& value, cWString& rest) {
    cFillTool* tool = run.tool;
    cFillMapState& state = GetFillMapState();
    if (IsWord(key, u"reset")) {
        // The word after "reset" has already been taken as its value and goes unread, so "reset 1
        // gap 5" resets the tool and then sets the gap.
        ResetFillTool(tool);
    } else if (IsWord(key, u"mode")) {
        // The name is quoted so that a mode name with spaces is read back as one word.
        run.Say(cWString::Format(u"mode \"%ls\" ", GetToolDrawingModeName(tool).Text()));
        tool->SetDrawingModeByName(value);
        RefreshFillModeLists(tool);
    } else if (IsWord(key, u"vector")) {
        run.Say(cWString::Format(u"vector %f %f %f %f ", state.vectorStart.x, state.vectorStart.y, state.vectorEnd.x,
                                 state.vectorEnd.y));
        // The first number arrived as the pair's value; the other three are taken from rest, so
        // the caller's loop goes on after them. Missing words read as 0: "vector 10.5 20" gives
        // 10.5, 20, 0, 0. A key placed after too few numbers would be used up as a number.
        double numbers[4] = {nWideText::ReadDouble(value.Text()), 0.0, 0.0, 0.0};
        for (int32_t i = 1; i < 4; ++i) {
            cWString word;
            rest = ExtractQuotedWord(rest, word);
            numbers[i] = nWideText::ReadDouble(word.Text());
        }
        state.vectorStart.x = numbers[0];
        state.vectorStart.y = numbers[1];
        state.vectorEnd.x = numbers[2];
        state.vectorEnd.y = numbers[3];
    } else if (IsKey(key, u"aaliasing", 9)) {
        run.Say(cWString::Format(u"aaliasing %d ", int32_t(tool->Aliasing)));
        // Flags of this kind take a number, and nonzero is stored as 1. Unlike the map keys they
        // don't know the words: "on" holds no number and reads as 0.
        tool->Aliasing = Integer(value) != 0 ? 1 : 0;
        run.Select(run.Panel(), kFillPanelAliasingCheck, tool->Aliasing != 0);
    } else if (IsKey(key, u"includelines", 12)) {
        run.Say(cWString::Format(u"includelines %d ", int32_t(tool->IncludeLines)));
        tool->IncludeLines = Integer(value) != 0 ? 1 : 0;
        run.Select(run.Panel(), kFillPanelIncludeLinesCheck, tool->IncludeLines != 0);
    } else if (IsWord(key, u"map_fill")) {
        // The answer names whichever map was on by its own key, since "map_fill on" would not tell
        // the two apart. With both off nothing is written.
        if (state.brushMapOn != 0) {
            run.Say(cWString(u"map_xbrush on "));
        } else if (tool->usesGradient != 0) {
            run.Say(cWString(u"map_gradient on "));
        }
        // A value other than off keeps the map that is already on; the gradient is started when
        // neither was.
        if (IsOff(value)) {
            tool->usesGradient = 0;
            state.brushMapOn = 0;
        } else if (tool->usesGradient == 0 && state.brushMapOn == 0) {
            tool->usesGradient = 1;
        }
        RefreshFillModeLists(tool);
        run.rebuild = true;
    } else if (IsKey(key, u"map_xbrush", 10)) {
        SetBrushMap(run, value, false);
    } else if (IsKey(key, u"map_ybrush", 10)) {
        SetBrushMap(run, value, true);
    } else if (IsKey(key, u"map_gradient", 10)) {
        SetGradientMap(run, value);
    } else if (IsKey(key, u"map_opacity", 10)) {
        run.Say(cWString::Format(u"map_opacity %d ", int32_t(tool->opacityMapOn)));
        tool->opacityMapOn = Integer(value) != 0 ? 1 : 0;
        run.rebuild = true;
    } else if (IsKey(key, u"map_xopacity", 10)) {
        SetOpacityAxis(run, value, false);
    } else if (IsKey(key, u"map_yopacity", 10)) {
        SetOpacityAxis(run, value, true);
    } else if (IsKey(key, u"opacity", 7)) {
        run.Say(cWString::Format(u"opacity %f ", tool->Opacity));
        tool->Opacity = Real(value, 1.0, 100.0);
        // The table is derived from Opacity and has to be rebuilt whenever it changes. At opacity
        // 50 its entry 255 is 127.
        RebuildOpacityTable(tool);
        run.Show(run.Panel(), kFillPanelOpacityField, cWString::Format(u"%.2f", tool->Opacity));
    } else if (IsKey(key, u"contiguous", 10)) {
        run.Say(cWString::Format(u"contiguous %d ", int32_t(tool->Contiguous)));
        tool->Contiguous = Integer(value) != 0 ? 1 : 0;
        run.Select(run.VariantPanel(), kFillPanelContiguousCheck, tool->Contiguous != 0);
    } else if (IsKey(key, u"gap", 3)) {
        run.Say(cWString::Format(u"gap %d ", tool->Gap));
        // Held to 0 to 25, so "gap 99" stores 25 and "gap -4" stores 0.
        tool->Gap = std::clamp(Integer(value), 0, 25);
        run.Show(run.VariantPanel(), kFillPanelGapField, cWString::Format(u"%d", tool->Gap));
    } else if (IsKey(key, u"expand", 6)) {
        run.Say(cWString::Format(u"expand %d ", tool->Expand));
        // SetFillExpand applies the limits, so the field below shows the stored value and not the
        // given one: "expand -80" leaves -50.
        SetFillExpand(tool, Integer(value));
        run.Show(run.VariantPanel(), kFillPanelExpandField, cWString::Format(u"%d", tool->Expand));
    } else if (IsKey(key, u"range", 5)) {
        run.Say(cWString::Format(u"range %d ", tool->Range));
        tool->Range = std::clamp(Integer(value), 1, 255);
        run.Show(run.VariantPanel(), kFillPanelRangeField, cWString::Format(u"%d", tool->Range));
    } else if (IsKey(key, u"src", 3)) {
        run.Say(cWString::Format(u"src %d ", tool->FloodSrc));
        // Stored as given, without limits: "src 7" keeps 7.
        tool->FloodSrc = Integer(value);
        if (cAIRequester* panel = run.VariantPanel(); panel != nullptr) {
            SetFloodSourceLabel(panel, tool->FloodSrc);
        }
    } else if (IsKey(key, u"autopickcolor", 13)) {
        run.Say(cWString::Format(u"autopickcolor %d ", int32_t(tool->AutoPickColor)));
        tool->AutoPickColor = Integer(value) != 0 ? 1 : 0;
        run.Select(run.VariantPanel(), kFillPanelAutoPickCheck, tool->AutoPickColor != 0);
    } else if (IsKey(key, u"fillinside", 10)) {
        run.Say(cWString::Format(u"fillinside %d ", int32_t(tool->FillInside)));
        tool->FillInside = Integer(value) != 0 ? 1 : 0;
        run.rebuild = true;
    } else if (IsWord(key, u"fill")) {
        // This key must match whole. "fillx 3" is therefore skipped with its value instead of
        // changing the flood mode.
        run.Say(cWString::Format(u"fill %d ", tool->FloodMode));
        tool->FloodMode = Integer(value);
        if (cAIRequester* panel = run.VariantPanel(); panel != nullptr) {
            SetFloodModeLabel(panel, kFillPanelFloodMode, tool->FloodMode);
        }
    } else if (IsKey(key, u"smooth", 6)) {
        run.Say(cWString::Format(u"smooth %f ", tool->Smooth));
        tool->Smooth = Real(value, 0.0, 250.0);
        run.Show(run.Panel(), kFillPanelSmoothField, cWString::Format(u"%.2f", tool->Smooth));
    } else if (IsKey(key, u"floodboundary", 13)) {
        run.Say(cWString::Format(u"floodboundary %d ", int32_t(tool->FloodBoundary)));
        tool->FloodBoundary = Integer(value) != 0 ? 1 : 0;
        run.rebuild = true;
    } else {
        // Lets the caller try the boundary keys. A key that fits none there either is dropped
        // together with its value.
        return false;
    }
    return true;
}

// The boundary keys, tried for every pair after the chain; "boundarycoloractivated" before "boundarycolor", whose
// first letters it shares.
void ApplyBoundaryPair(cPairRun& run, const cWString& key, const cWString& value, cWString& rest) {
    cFillTool* tool = run.tool;
    // Null while the flood boundary is off; the values are then stored without touching a field.
    cAIRequester* boundaryPanel = tool->FloodBoundary != 0 ? run.Panel() : nullptr;
    if (IsKey(key, u"boundaryexpand", 14)) {
        run.Say(cWString::Format(u"boundaryexpand %d ", tool->BoundaryExpand));
        // The lower limit keeps Expand plus BoundaryExpand from going below 0: with expand 10, -20
        // becomes -10. It uses Expand as it is at this moment, so "expand" belongs before this key
        // in a line.
        tool->BoundaryExpand = std::max(Integer(value), -tool->Expand);
        run.Show(boundaryPanel, kFillPanelBoundaryExpandField, cWString::Format(u"%d", tool->BoundaryExpand));
    } else if (IsKey(key, u"boundaryrange", 13)) {
        run.Say(cWString::Format(u"boundaryrange %d ", tool->BoundaryRange));
        tool->BoundaryRange = std::clamp(Integer(value), 1, 255);
        run.Show(boundaryPanel, kFillPanelBoundaryRangeField, cWString::Format(u"%d", tool->BoundaryRange));
    } else if (IsKey(key, u"boundarycoloractivated", 22)) {
        // Applies to the colour added last, so it must follow its "boundarycolor". With an empty
        // list the value is ignored.
        if (tool->boundaryColors.count > 0) {
            tool->boundaryColors.items[tool->boundaryColors.count - 1].active = Integer(value) != 0 ? 1 : 0;
        }
        run.rebuild = true;
    } else if (IsKey(key, u"boundarycolor", 13)) {
        // The whole old list goes into the answer before it is cleared, and just once per call.
        // Without the flag, a second "boundarycolor" would wipe out the first one's colour.
        if (!run.colorsEmptied) {
            for (int32_t i = 0; i < tool->boundaryColors.count; ++i) {
                run.Say(cWString::Format(u"boundarycolor rgba %ls ",
                                         FillColorText(tool->boundaryColors.items[i].color).Text()));
            }
            ClearBoundaryColors(&tool->boundaryColors);
            run.colorsEmptied = true;
        }
        // Alpha starts at 255, so a colour given as "rgb" is opaque.
        int32_t channels[4] = {0, 0, 0, 255};
        int32_t wanted = 0;
        // "rgba" has to be tested first, because it also begins with "rgb"; taken as three
        // channels, its alpha would be left in rest and read as the next key.
        if (StartsWith(value, u"rgba", 4)) {
            wanted = 4;
        } else if (StartsWith(value, u"rgb", 3)) {
            wanted = 3;
        }
        // Takes the channel words out of rest so that they are not read as pairs. For another
        // word, such as "hsv", wanted is 0 and its numbers stay in rest, where they match no key.
        for (int32_t i = 0; i < wanted; ++i) {
            cWString word;
            rest = ExtractQuotedWord(rest, word);
            channels[i] = std::clamp(Integer(word), 0, 255);
        }
        if (wanted != 0) {
            // The clamp above keeps a channel from spilling into its neighbour's bits: "rgba 300
            // -4 10 20" packs to 0x14ff000a. A new colour starts inactive.
            const cBoundaryColor color{uint32_t(channels[3]) << 24 | uint32_t(channels[0]) << 16 |
                                           uint32_t(channels[1]) << 8 | uint32_t(channels[2]),
                                       0};
            AppendBoundaryColors(&tool->boundaryColors, &color, 1);
        }
        run.rebuild = true;
    }
}

// Prefers the shape's key, then its display name. "freehandfill" stands in when there is no
// current shape or it has neither.
cWString ShapeWord() {
    const cShape* shape = GetCurrentShape();
    if (shape != nullptr && shape->key != nullptr) {
        return cWString::Format(u"%s ", shape->key);
    }
    if (shape != nullptr && !GetShapeDisplayName(shape).IsEmpty()) {
        return GetShapeDisplayName(shape) + cWString(u" ");
    }
    return cWString(u"freehandfill ");
}

// Reads the settings without changing them. The line is later run from left to right by the same
// handlers, so the order of its keys matters. The opacity map's own switch is not part of it.
cWString BackupLine(cFillTool* tool) {
    const cFillMapState& state = GetFillMapState();
    cWString line(u"cv_setactiveshape ");
    line += ShapeWord();
    line += cWString::Format(u"mode \"%ls\" ", GetToolDrawingModeName(tool).Text());
    line += cWString::Format(u"vector %f %f %f %f ", state.vectorStart.x, state.vectorStart.y, state.vectorEnd.x,
                             state.vectorEnd.y);
    line += cWString::Format(u"aaliasing %d ", int32_t(tool->Aliasing));
    if (state.brushMapOn != 0) {
        line += u"map_xbrush on ";
    } else if (tool->usesGradient != 0) {
        line += u"map_gradient on ";
    }
    // With the brush map off both axes are written as "off" and their modes are left out. That
    // does not disturb a gradient switched on earlier in the line, since "off" clears the brush
    // switch alone.
    for (const bool yAxis : {false, true}) {
        const char16_t* key = yAxis ? u"map_ybrush" : u"map_xbrush";
        if (state.brushMapOn != 0) {
            if (const char16_t* name = MapModeName(yAxis ? state.yMappingMode : state.xMappingMode); name != nullptr) {
                line += cWString::Format(u"%ls %ls ", key, name);
            }
        } else {
            line += cWString::Format(u"%ls off ", key);
        }
    }
    if (tool->usesGradient != 0) {
        if (const char16_t* name = GradientShapeName(state.gradientShape); name != nullptr) {
            line += cWString::Format(u"map_gradient %ls ", name);
        }
    } else {
        // Likewise harmless to a brush map switched on earlier in the line: "map_gradient off"
        // clears just the gradient.
        line += u"map_gradient off ";
    }
    for (const bool yAxis : {false, true}) {
        const char16_t* key = yAxis ? u"map_yopacity" : u"map_xopacity";
        if (tool->opacityMapOn != 0) {
            // An axis that is off is named so: the line then brings its mode back as well.
            const int32_t mode = yAxis ? cOpacityMapping::GetYMode() : cOpacityMapping::GetXMode();
            if (const char16_t* name = OpacityModeName(mode); name != nullptr) {
                line += cWString::Format(u"%ls %ls ", key, name);
            } else if (mode == kOpacityMapOff) {
                line += cWString::Format(u"%ls off ", key);
            }
        } else {
            line += cWString::Format(u"%ls off ", key);
        }
    }
    // "expand" is written ahead of "boundaryexpand" because the latter's lower limit is worked out
    // from the expand value in force when it is read.
    line += cWString::Format(u"opacity %f contiguous %d gap %d expand %d range %d src %d fill %d autopickcolor %d ",
                             tool->Opacity, int32_t(tool->Contiguous), tool->Gap, tool->Expand, tool->Range,
                             tool->FloodSrc, tool->FloodMode, int32_t(tool->AutoPickColor));
    line += cWString::Format(u"fillinside %d includelines %d smooth %f floodboundary %d boundaryexpand %d ",
                             int32_t(tool->FillInside), int32_t(tool->IncludeLines), tool->Smooth,
                             int32_t(tool->FloodBoundary), tool->BoundaryExpand);
    line += cWString::Format(u"boundaryrange %d ", tool->BoundaryRange);
    // Colour and flag are written in turn, since "boundarycoloractivated" acts on the last colour
    // in the list. With all flags at the end, just the final colour would get one.
    for (int32_t i = 0; i < tool->boundaryColors.count; ++i) {
        const cBoundaryColor& color = tool->boundaryColors.items[i];
        line += cWString::Format(u"boundarycolor rgba %ls boundarycoloractivated %d ",
                                 FillColorText(color.color).Text(), int32_t(color.active));
    }
    return line;
}

// Works on a copy and strips leading blanks only, so "  BackUp" is accepted. If anything follows
// the word, the text is read as ordinary pairs.
bool IsBackup(const cWString& arguments) {
    cWString text = arguments;
    text.TrimLeft();
    return text.EqualsNoCase(u"backup");
}

} // namespace

void ParseFillScriptArgs(cTool* tool, const cWString& arguments, cWString& answer) {
    // Emptied before the null test, so a call without a tool also leaves an empty answer. The
    // caller must not pass the same string as arguments and answer, or the arguments would be lost
    // here.
    answer = cWString();
    if (tool == nullptr) {
        return;
    }
    // The cast is unchecked: the tool must be a fill tool.
    auto* fill = static_cast<cFillTool*>(tool);
    if (IsBackup(arguments)) {
        answer = BackupLine(fill);
        return;
    }
    cPairRun run{fill, answer};
    cWString rest = arguments;
    // Ends when no further key can be read. A key at the very end without a value is still
    // handled, with an empty value.
    for (;;) {
        cWString key;
        cWString value;
        rest = ExtractQuotedWord(rest, key);
        if (key.IsEmpty()) {
            break;
        }
        rest = ExtractQuotedWord(rest, value);
        // Passes rest by reference, so that keys with several words, such as "vector" and
        // "boundarycolor", move the loop past all of them.
        if (!ApplyChainPair(run, key, value, rest)) {
            ApplyBoundaryPair(run, key, value, rest);
        }
    }
    // Waits until all pairs are stored, so the panel is built from the final settings and not from
    // a state halfway through the line.
    if (run.rebuild && IsFillPanelOpen(fill)) {
        BuildFillPanel(fill, 1);
    }
}
