/*
 * Carries a dab brush's settings to and from one section of a preset file as text, and holds the
 * number reader the loading relies on. Small typed helpers wrap the string access, and the save
 * and load functions call them key by key. Loading holds the settings within their ranges first
 * and only then derives the spacing, the dab mask and the opacity table from them. The profile is
 * optional: a null one is passed over in both directions.
 */
#include "tools/brushes/brush_presets.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "effects/values/profile.h"
#include "foundation/config_file.h"
#include "foundation/wide_string.h"
#include "platform/wide_text.h"
#include "tools/brushes/brush_template.h"
#include "tools/brushes/internal/brush_parts.h"
#include "tools/framework/connection.h"
#include "tools/framework/tool_presets.h"

namespace {

const cWString kProfilePrefix(u"Prof_");

// Takes ASCII digits only, so the narrowing to char in ReadLeadingReal loses nothing.
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

namespace nBrushParts {

void WritePresetText(tConfigFileHandle file, const cWString& section, const char16_t* key, const cWString& value) {
    SetConfigFileString(file, section, cWString(key), value);
}

cWString ReadPresetText(tConfigFileHandle file, const cWString& section, const char16_t* key, const cWString& current) {
    return GetConfigFileString(file, section, cWString(key), current);
}

// The current value is printed, handed over as the default and parsed back: with Power 40 and no
// such key, "40" returns and the setting stays.
void ReadPresetInt(tConfigFileHandle file, const cWString& section, const char16_t* key, int32_t& value) {
    value = nWideText::ReadLong(ReadPresetText(file, section, key, cWString::Format(u"%d", value)).Text());
}

// A missing key sends the setting itself through the format and back, so it keeps only the digits
// printed: with "%.2f" no more than two decimals survive.
void ReadPresetReal(tConfigFileHandle file, const cWString& section, const char16_t* key, double& value,
                    const char16_t* format) {
    value = ReadLeadingReal(ReadPresetText(file, section, key, cWString::Format(format, value)).Text());
}

void ReadPresetConnection(tConfigFileHandle file, const cWString& section, const char16_t* olderKey,
                          const char16_t* key, cConnection* connection) {
    if (connection == nullptr) {
        return;
    }
    const cWString older = ReadPresetText(file, section, olderKey, cWString());
    if (!older.IsEmpty()) {
        connection->SetFromWord(older);
    }
    // Read last, the newer key wins over the older one. Its default is the connection's text after
    // the word was applied, so a section with only the older key keeps what the word set.
    connection->SetFromText(ReadPresetText(file, section, key, connection->ToText()));
}

bool HoldPresetDabSettings(cBrushParams& p) {
    bool held = false;
    // Both bounds need the setting's own type, as std::clamp deduces a single one: hence 0.0 for
    // StepVal but 0 for Power. The comparison must come before the write, which would hide the
    // difference.
    auto hold = [&held](auto& value, auto least, auto most) {
        const auto kept = std::clamp(value, least, most);
        held = held || kept != value;
        value = kept;
    };
    hold(p.Radius, kBrushMinimumRadius, kBrushMaximumRadius);
    hold(p.Power, 0, 100);
    hold(p.Opacity, 1, 100);
    hold(p.Aspect, 1, 100);
    // The remainder keeps the sign: 370 becomes 10 and counts as held, while -30 passes unchanged.
    const int32_t angle = p.Angle % 360;
    held = held || angle != p.Angle;
    p.Angle = angle;
    hold(p.StepVal, 0.0, kBrushMaximumRadius);
    // One note for the preset, however many settings were moved.
    if (held) {
        NotePresetValuesHeld();
    }
    return held;
}

void WritePresetConnections(const cBrushParams& p, tConfigFileHandle file, const cWString& section) {
    WritePresetText(file, section, u"ConAspect2", ConnectionText(p.ConAspect));
    WritePresetText(file, section, u"ConAngle2", ConnectionText(p.ConAngle));
    WritePresetText(file, section, u"ConPower2", ConnectionText(p.ConPower));
    WritePresetText(file, section, u"ConSize2", ConnectionText(p.ConSize));
}

void ReadPresetConnections(cBrushParams& p, tConfigFileHandle file, const cWString& section) {
    ReadPresetConnection(file, section, u"ConAspect", u"ConAspect2", p.ConAspect);
    ReadPresetConnection(file, section, u"ConAngle", u"ConAngle2", p.ConAngle);
    ReadPresetConnection(file, section, u"ConPower", u"ConPower2", p.ConPower);
    ReadPresetConnection(file, section, u"ConSize", u"ConSize2", p.ConSize);
}

void SavePresetProfile(const cBrushParams& p, tConfigFileHandle file, const cWString& section) {
    cConfigFile* config = GetConfigFile(file);
    if (p.profile != nullptr && config != nullptr) {
        p.profile->Save(*config, section, kProfilePrefix);
    }
}

void LoadPresetProfile(cBrushParams& p, tConfigFileHandle file, const cWString& section) {
    const cConfigFile* config = GetConfigFile(file);
    if (p.profile != nullptr && config != nullptr) {
        p.profile->Load(*config, section, kProfilePrefix);
    }
}

} // namespace nBrushParts

using namespace nBrushParts;

// Copies the number into a narrow string for std::from_chars, which ignores the locale, so the
// decimal separator is a point everywhere. White space and a leading plus are left out because
// from_chars accepts neither. "+2.5e3mm" is copied as "2.5e3", gives 2500 and leaves end at "mm".
double ReadLeadingReal(const char16_t* text, const char16_t** end) {
    // Set first, so that the early returns report nothing consumed.
    if (end != nullptr) {
        *end = text;
    }
    if (text == nullptr) {
        return 0.0;
    }
    const char16_t* p = text;
    while (nWideText::IsSpace(*p)) {
        ++p;
    }
    std::string number;
    if (*p == u'-') {
        number += '-';
        ++p;
    } else if (*p == u'+') {
        ++p;
    }
    // A digit on either side of the point is enough: "5." and ".5" are numbers, "." and "-" are
    // not.
    bool digits = false;
    while (IsDigit(*p)) {
        number += char(*p++);
        digits = true;
    }
    if (*p == u'.') {
        number += char(*p++);
        while (IsDigit(*p)) {
            number += char(*p++);
            digits = true;
        }
    }
    if (!digits) {
        return 0.0;
    }
    // An exponent counts only when digits follow it.
    if (*p == u'e' || *p == u'E') {
        // q looks ahead while p stays at the letter, so "3em" gives 3 with end at "em".
        const char16_t* q = p + 1;
        if (*q == u'+' || *q == u'-') {
            ++q;
        }
        if (IsDigit(*q)) {
            number += 'e';
            // q[-1] is the sign if there was one, otherwise the letter itself; a plus is dropped.
            if (q[-1] == u'-') {
                number += '-';
            }
            while (IsDigit(*q)) {
                number += char(*q++);
            }
            p = q;
        }
    }
    if (end != nullptr) {
        *end = p;
    }
    double value = 0.0;
    // For a number too large, from_chars reports an error and the result is 0, although end
    // already stands past the digits.
    const auto [last, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)last;
    return error == std::errc() && std::isfinite(value) ? value : 0.0;
}

int32_t SaveDabBrushPreset(cBrushTool* brush, tConfigFileHandle file, const cWString& section, bool withGradient,
                           bool withGrain) {
    const cBrushParams& p = brush->brush;
    WritePresetText(file, section, u"Radius", cWString::Format(u"%.2f", p.Radius));
    WritePresetText(file, section, u"Power", cWString::Format(u"%d", p.Power));
    WritePresetText(file, section, u"Opacity", cWString::Format(u"%d", p.Opacity));
    WritePresetText(file, section, u"Dry", cWString::Format(u"%d", p.Dry));
    WritePresetText(file, section, u"Angle", cWString::Format(u"%d", p.Angle));
    WritePresetText(file, section, u"Aspect", cWString::Format(u"%d", p.Aspect));
    WritePresetText(file, section, u"StepOn", cWString::Format(u"%d", p.StepOn));
    WritePresetText(file, section, u"StepVal", cWString::Format(u"%.2f", p.StepVal));
    if (withGrain) {
        WritePresetText(file, section, u"Grain", cWString::Format(u"%d", p.Grain));
    }
    WritePresetConnections(p, file, section);
    if (withGradient) {
        WritePresetText(file, section, u"Gradient", cWString::Format(u"%d", brush->usesGradient));
    }
    WritePresetText(file, section, u"Mode", cWString::Format(u"%d", int32_t(brush->drawingMode)));
    SavePresetProfile(p, file, section);
    return 1;
}

int32_t LoadDabBrushPreset(cBrushTool* brush, tConfigFileHandle file, const cWString& section, bool wholePixelSpacing,
                           bool withGradient) {
    cBrushParams& p = brush->brush;
    ReadPresetReal(file, section, u"Radius", p.Radius);
    ReadPresetInt(file, section, u"Power", p.Power);
    ReadPresetInt(file, section, u"Opacity", p.Opacity);
    ReadPresetInt(file, section, u"Dry", p.Dry);
    ReadPresetInt(file, section, u"Angle", p.Angle);
    ReadPresetInt(file, section, u"Aspect", p.Aspect);
    ReadPresetInt(file, section, u"StepOn", p.StepOn);
    ReadPresetReal(file, section, u"StepVal", p.StepVal);
    ReadPresetConnections(p, file, section);
    if (withGradient) {
        ReadPresetInt(file, section, u"Gradient", brush->usesGradient);
    }
    // ReadPresetInt needs an int32_t to write to, so the unsigned code passes through a local.
    int32_t mode = int32_t(brush->drawingMode);
    ReadPresetInt(file, section, u"Mode", mode);
    brush->drawingMode = uint32_t(mode);
    LoadPresetProfile(p, file, section);
    // Must precede the steps below, which work from the held radius, step and opacity.
    const bool damaged = HoldPresetDabSettings(p);
    // StepVal is a percentage of the radius: radius 15 and step 25 give 3.75, or 3 in whole
    // pixels. With StepOn 0 the spacing is 0.
    p.spacing = p.Radius * p.StepVal * 0.01 * p.StepOn;
    if (wholePixelSpacing) {
        p.spacing = std::trunc(p.spacing);
    }
    RebuildDabMask(brush, 1.0, 1.0, 1.0);
    BuildOpacityTable(brush);
    return damaged ? 0 : 1;
}
