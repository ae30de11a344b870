#pragma once
// What the brush kinds share with the engine and with each other beyond the engine's slots: the connection helpers,
// the settings block's parts (made, copied, compared, deleted), the stroke box, the preset keys and the script
// arguments' reading. Private to tools/brushes; what is not inline here lives in the engine's files
// (brush_template.cpp, brush_presets.cpp, brush_script.cpp).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "config/config_access.h"
#include "foundation/wide_string.h"
#include "platform/wide_text.h"
#include "shell/input_queue.h"
#include "tools/brushes/brush_presets.h"
#include "tools/framework/connection.h"
#include "tools/framework/script_arguments.h"
#include "tools/framework/tool.h"

class cPaintContext;
class cTool;
struct cBrushConnectionNames;
struct cBrushDefaults;
struct cBrushParams;
struct cBrushTool;

namespace nBrushParts {

// The barrel button of a pen event: it takes wet coverage away, or erases a dry stroke.
inline constexpr uint32_t kSecondButton = 2;

// Dab coverage kernels: build-up for painting, subtract for taking wet coverage away with the second button.
inline constexpr int32_t kDabBuildUp = 0;
inline constexpr int32_t kDabSubtract = 2;

// --- connections ----------------------------------------------------------------------------------------------------

// The connection's value for the sample; a missing connection counts as 1.
inline double Evaluate(const cConnection* connection, const cPenEvent& sample) {
    return connection != nullptr ? connection->Evaluate(sample) : 1.0;
}

inline bool ConnectionsDiffer(const cConnection* a, const cConnection* b) {
    if (a == nullptr || b == nullptr) {
        return a != b;
    }
    return a->Differs(*b);
}

inline cConnection* CopyConnection(const cConnection* source) {
    return source != nullptr ? new (std::nothrow) cConnection(*source) : nullptr;
}

// The channel with the plain (rising) curve.
inline void SetConnectionDefault(cConnection* connection, int32_t channel) {
    if (connection != nullptr) {
        connection->mInverted = 0;
        connection->SetChannel(channel);
    }
}

inline cWString ConnectionText(const cConnection* connection) {
    return connection != nullptr ? connection->ToText() : cWString();
}

// --- the settings block ---------------------------------------------------------------------------------------------

// Radius, Power, Opacity, Dry, Aspect, Angle, StepOn and StepVal from the defaults.
void SetBrushSettings(cBrushParams& p, const cBrushDefaults& defaults);
// The four connections take their default channels with the plain curve.
void SetConnectionDefaults(cBrushParams& p, const cBrushDefaults& defaults);
// Radius, Power, Opacity, Dry, Aspect, Angle, StepOn and StepVal from the source.
void CopyBrushSettings(cBrushParams& p, const cBrushParams& source);
// The profile named after the brush and the four connections with their names and default channels; false when
// memory ran out (what was made stays for DeleteBrushParts).
bool NewBrushParts(cBrushParams& p, const cWString& profileName, const cBrushConnectionNames& names,
                   const cBrushDefaults& defaults);
// Copies of the source's four connections and profile; false when a copy the source has could not be made.
bool CopyBrushParts(cBrushParams& p, const cBrushParams& source);
// The four connections or the profile differ.
bool BrushPartsDiffer(const cBrushParams& a, const cBrushParams& b);
// Deletes the preview image, the mask, the profile and the connections.
void DeleteBrushParts(cBrushParams& p);

// --- the tool record ------------------------------------------------------------------------------------------------

// A clone's header: the source's header and slots, but the clone's own identifier, no links, no preset path and a
// copy of the source's display name. The clone has been through InitToolBase.
void CopyToolHeader(cTool* clone, const cTool* source);
// A clone fresh from InitToolBase takes the source brush's header (CopyToolHeader), settings, kind hooks and parts;
// false when a part could not be copied. Spacing, mask and tables are the caller's to build.
bool CopyBrush(cBrushTool* clone, const cBrushTool* source);
// A new record of the tool type through InitToolBase, its kind's slots, settings and parts still to come; null when
// memory runs out.
template <class tTool> tTool* NewToolRecord() {
    auto* tool = new (std::nothrow) tTool{};
    if (tool != nullptr) {
        InitToolBase(tool);
    }
    return tool;
}
// A clone of a dab brush of the kind tTool: made fresh through InitToolBase and CopyBrush from source; null when memory
// runs out or a part could not be copied (the half-made clone then goes through freeTool with flags 0). The kind's own
// settings, spacing, mask and tables are the caller's.
template <class tTool> tTool* NewBrushClone(const tTool* source, void (*freeTool)(cTool*, int32_t)) {
    tTool* clone = NewToolRecord<tTool>();
    if (clone == nullptr) {
        return nullptr;
    }
    if (!CopyBrush(clone, source)) {
        freeTool(clone, 0);
        return nullptr;
    }
    return clone;
}
// The tool in use changes its mode with the usual notices; any other tool simply takes its list's first mode.
void ApplyDefaultDrawingMode(cTool* tool);
// Entry i = trunc(i x (opacity x 0.01)), held to the byte.
inline void FillOpacityTableInReals(uint8_t table[256], int32_t opacity) {
    const double scale = opacity * 0.01;
    for (int32_t i = 0; i < 256; ++i) {
        table[i] = uint8_t(std::clamp(std::trunc(i * scale), 0.0, 255.0));
    }
}

// Grows the inclusive stroke box of a settings block (one with strokeBoxValid and strokeX0 to strokeY1) by the
// inclusive rectangle x0, y0 to x1, y1.
template <class tParams> void GrowStrokeBox(tParams& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (p.strokeBoxValid == 0) {
        p.strokeX0 = x0;
        p.strokeY0 = y0;
        p.strokeX1 = x1;
        p.strokeY1 = y1;
        p.strokeBoxValid = 1;
        return;
    }
    p.strokeX0 = std::min(p.strokeX0, x0);
    p.strokeY0 = std::min(p.strokeY0, y0);
    p.strokeX1 = std::max(p.strokeX1, x1);
    p.strokeY1 = std::max(p.strokeY1, y1);
}

// The context's pending region is committed and the coverage under the inclusive box x0, y0 to x1, y1 (when valid is
// set) cleared within the context; valid is 0 afterwards.
void CommitCoverageBox(cPaintContext* ctx, int32_t& valid, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// CommitCoverageBox with a settings block's stroke box: what a brush's context change does before anything else sees
// the image, so that the next stroke starts on empty coverage.
template <class tParams> void CommitStrokeBox(cPaintContext* ctx, tParams& p) {
    CommitCoverageBox(ctx, p.strokeBoxValid, p.strokeX0, p.strokeY0, p.strokeX1, p.strokeY1);
}

// The end of a stroke in the healing mode: the stroke's clone over the inclusive box x0, y0 to x1, y1 (when valid is
// set) is healed into its surroundings and shown, and the tool's context change commits it. False, doing nothing, in
// any other mode or without a box.
bool HealStrokeBox(cPaintContext* ctx, int32_t valid, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
template <class tParams> bool HealStroke(cPaintContext* ctx, const tParams& p) {
    return HealStrokeBox(ctx, p.strokeBoxValid, p.strokeX0, p.strokeY0, p.strokeX1, p.strokeY1);
}

// The spacing test of a dab slot: the first dab of a stroke, and every dab while StepOn is off, is placed; else a dab
// is placed once the path since the last one (with the carried share) reaches the size factor x the spacing, and half
// of what it overshoots is carried. A size factor of exactly 0 places nothing. The placed sample becomes the last.
bool DabDue(cBrushParams& p, const cPenEvent& sample, int32_t flags);
// The segment walk of a brush with StepOn spacing: a first dab at from when first is set, then dabs every size factor
// x spacing pixels (at least 1; every pixel while StepOn is off) along the segment, the path owed to the next dab
// kept in carried across segments. dab places one dab with the slot's flags (kToolDabFirst for the first).
void WalkDabSegment(cPaintContext* ctx, const cBrushParams& p, double& carried, const cPenEvent& from,
                    const cPenEvent& to, int32_t first,
                    void (*dab)(cPaintContext* ctx, const cPenEvent& sample, int32_t flags));

// The start of a dab: false (nothing to place) when the size factor is exactly 0 or no mask can be made; else the
// sample is the last one and the mask fits the sample's size, aspect and angle factors (evaluated in that order).
bool PrepareDabMask(cBrushTool* brush, const cPenEvent& sample);

// The dab's rectangle, width x height from the pixel under x, y (both floored), joins the stroke box and the
// context's dirty rectangle.
void GrowDabBox(cPaintContext* ctx, cBrushParams& p, double x, double y, int32_t width, int32_t height);

// The increase and decrease keys: parameter 0 steps the radius by half a pixel, 1 the power by one, in the direction
// of sign (+1 or -1) through the tool's own setters, which keep its limits; other parameters change nothing.
template <class Tool>
void StepRadiusOrPower(Tool* tool, int32_t which, int32_t sign, void (*radius)(Tool*, double),
                       void (*power)(Tool*, int32_t)) {
    if (which == 0) {
        radius(tool, 0.5 * sign);
    } else if (which == 1) {
        power(tool, sign);
    }
}

// --- preset keys ----------------------------------------------------------------------------------------------------

void WritePresetText(tConfigFileHandle file, const cWString& section, const char16_t* key, const cWString& value);
cWString ReadPresetText(tConfigFileHandle file, const cWString& section, const char16_t* key, const cWString& current);
// The key's value as a whole number; the current value ("%d") when the key is missing.
void ReadPresetInt(tConfigFileHandle file, const cWString& section, const char16_t* key, int32_t& value);
// The key's value as a real; the current value in the format when the key is missing.
void ReadPresetReal(tConfigFileHandle file, const cWString& section, const char16_t* key, double& value,
                    const char16_t* format = u"%.2f");
// The key's value as a whole number; current when the key is missing.
inline int32_t PresetInt(tConfigFileHandle file, const cWString& section, const char16_t* key, int32_t current) {
    ReadPresetInt(file, section, key, current);
    return current;
}
// The key's value as a real; current ("%.2f") when the key is missing.
inline double PresetReal(tConfigFileHandle file, const cWString& section, const char16_t* key, double current) {
    ReadPresetReal(file, section, key, current);
    return current;
}
// Holds the dab settings a preset gave within the brushes' ranges: radius 1 to 1,000,000, power 0 to 100, opacity
// and aspect 1 to 100, the angle within a turn either way (its remainder by 360), the spacing 0 to 1,000,000 percent.
// True when one of them was outside: the preset is damaged.
bool HoldPresetDabSettings(cBrushParams& p);
// The four connections' keys "ConAspect2", "ConAngle2", "ConPower2", "ConSize2" (text form), in that order; reading
// takes the older key without the "2" (short word form) before each, as ReadPresetConnection does.
void WritePresetConnections(const cBrushParams& p, tConfigFileHandle file, const cWString& section);
void ReadPresetConnections(cBrushParams& p, tConfigFileHandle file, const cWString& section);
// The profile under the key prefix "Prof_" in the section (nothing without a profile or a file behind the handle).
void SavePresetProfile(const cBrushParams& p, tConfigFileHandle file, const cWString& section);
void LoadPresetProfile(cBrushParams& p, tConfigFileHandle file, const cWString& section);
// The older key in the short word form when it is not empty, then the key in the text form.
void ReadPresetConnection(tConfigFileHandle file, const cWString& section, const char16_t* olderKey,
                          const char16_t* key, cConnection* connection);

// --- script arguments -----------------------------------------------------------------------------------------------

// A keyword compared on its first count characters: the key matches when those characters agree, ignoring case, so
// that a longer key beginning with the keyword matches too, and a shorter one only when it is the whole keyword.
inline bool KeyIs(const cWString& key, const char16_t* keyword, int32_t count) {
    return nWideText::CompareNoCase(key.Text(), keyword, size_t(count)) == 0;
}

inline bool KeyIsWord(const cWString& key, const char16_t* keyword) {
    return key.EqualsNoCase(keyword);
}

inline int32_t ReadInt(const cWString& value) {
    return nWideText::ReadLong(value.Text());
}

inline void AnswerQuoted(cWString& answer, const char16_t* key, const cWString& text) {
    answer += cWString::Format(u"%ls \"%ls\" ", key, text.Text());
}

// One connection's keys, the text form textKey and the short word form wordKey, compared on their first 8
// characters: when the given key is either, the connection's former text is answered under textKey, the connection
// (when there is one) is set from the value in that form, and the result is true.
bool ApplyConnectionPair(cConnection* connection, const char16_t* textKey, const char16_t* wordKey, const cWString& key,
                         const cWString& value, cWString& answer);
// The connection keys "csize", "cpower", "cangle", "caspect" (text form) and "con_size", "con_power", "con_angle",
// "con_aspect" (short word form), compared on their first 8 characters: true when the key was one of them (the
// former text answered, the connection set).
bool ApplyConnectionKey(cBrushParams& p, const cWString& key, const cWString& value, cWString& answer);
// The profile written to the file (after the overwrite question for an existing one): 1 when it was saved.
int32_t SaveBrushProfile(const cBrushParams& p, const cWString& path);
// The profile read from the file, then changed runs: 1 when it was read. 0 without running changed when the brush
// has no profile.
int32_t LoadBrushProfile(cBrushTool* brush, const cWString& path, void (*changed)(cBrushTool* brush));

// The radius a leading number of the script arguments sets: the setting, the answer's key and the limits.
struct cLeadingRadius {
    double* radius;
    const char16_t* answerKey;
    double minimum;
    double maximum;
};

// Empties the answer and reads the arguments: a leading number sets the radius (when leading is given), the text
// "backup" answers backup(), and pairs of a key and a value (words as ExtractQuotedWord takes them) go to
// pair(key, value) while the key is not empty. The leading number is read whole, fraction included, so that a size
// such as 12.5 does not leave ".5" behind to be read as a key that would swallow the next word. False when the answer
// was the backup line.
template <class tBackup, class tPair>
bool ReadScriptArguments(const cWString& arguments, cWString& answer, const cLeadingRadius* leading, tBackup backup,
                         tPair pair) {
    answer = cWString();
    cWString text = arguments;
    text.TrimLeft();
    if (leading != nullptr && !text.IsEmpty() && nWideText::IsDigit(text[0])) {
        answer += cWString::Format(u"%ls %.2f ", leading->answerKey, *leading->radius);
        const char16_t* end = text.Text();
        const double value = ReadLeadingReal(text.Text(), &end);
        *leading->radius = std::clamp(value, leading->minimum, leading->maximum);
        text.Remove(0, int32_t(end - text.Text()));
    }
    if (text.EqualsNoCase(u"backup")) {
        answer = backup();
        return false;
    }
    while (!text.IsEmpty()) {
        cWString key;
        cWString value;
        text = ExtractQuotedWord(text, key);
        text = ExtractQuotedWord(text, value);
        if (!key.IsEmpty()) {
            pair(key, value);
        }
    }
    return true;
}

} // namespace nBrushParts
