#include "tools/brushes/brush_presets.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "effects/values/profile.h"
#include "foundation/config_file.h"
#include "foundation/wide_string.h"
#include "platform/wide_text.h"
#include "tools/brushes/brush_template.h"
#include "tools/framework/connection.h"

namespace {

const cWString kProfilePrefix(u"Prof_");

void WriteText(tConfigFileHandle file, const cWString& section, const char16_t* key, const cWString& value) {
    SetConfigFileString(file, section, cWString(key), value);
}

cWString ReadText(tConfigFileHandle file, const cWString& section, const char16_t* key, const cWString& current) {
    return GetConfigFileString(file, section, cWString(key), current);
}

void ReadInt(tConfigFileHandle file, const cWString& section, const char16_t* key, int32_t& value) {
    value = nWideText::ReadLong(ReadText(file, section, key, cWString::Format(u"%d", value)).Text());
}

void ReadReal(tConfigFileHandle file, const cWString& section, const char16_t* key, double& value) {
    value = ReadLeadingReal(ReadText(file, section, key, cWString::Format(u"%.2f", value)).Text());
}

void ReadConnection(tConfigFileHandle file, const cWString& section, const char16_t* olderKey, const char16_t* key,
                    cConnection* connection) {
    if (connection == nullptr) {
        return;
    }
    const cWString older = ReadText(file, section, olderKey, cWString());
    if (!older.IsEmpty()) {
        connection->SetFromWord(older);
    }
    connection->SetFromText(ReadText(file, section, key, connection->ToText()));
}

cWString ConnectionText(const cConnection* connection) {
    return connection != nullptr ? connection->ToText() : cWString();
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

double ReadLeadingReal(const char16_t* text, const char16_t** end) {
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
        const char16_t* q = p + 1;
        if (*q == u'+' || *q == u'-') {
            ++q;
        }
        if (IsDigit(*q)) {
            number += 'e';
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
    const auto [last, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)last;
    return error == std::errc() && std::isfinite(value) ? value : 0.0;
}

int32_t SaveDabBrushPreset(cBrushTool* brush, tConfigFileHandle file, const cWString& section, bool withGradient) {
    const cBrushParams& p = brush->brush;
    WriteText(file, section, u"Radius", cWString::Format(u"%.2f", p.Radius));
    WriteText(file, section, u"Power", cWString::Format(u"%d", p.Power));
    WriteText(file, section, u"Opacity", cWString::Format(u"%d", p.Opacity));
    WriteText(file, section, u"Dry", cWString::Format(u"%d", p.Dry));
    WriteText(file, section, u"Angle", cWString::Format(u"%d", p.Angle));
    WriteText(file, section, u"Aspect", cWString::Format(u"%d", p.Aspect));
    WriteText(file, section, u"StepOn", cWString::Format(u"%d", p.StepOn));
    WriteText(file, section, u"StepVal", cWString::Format(u"%.2f", p.StepVal));
    WriteText(file, section, u"ConAspect2", ConnectionText(p.ConAspect));
    WriteText(file, section, u"ConAngle2", ConnectionText(p.ConAngle));
    WriteText(file, section, u"ConPower2", ConnectionText(p.ConPower));
    WriteText(file, section, u"ConSize2", ConnectionText(p.ConSize));
    if (withGradient) {
        WriteText(file, section, u"Gradient", cWString::Format(u"%d", brush->usesGradient));
    }
    WriteText(file, section, u"Mode", cWString::Format(u"%d", int32_t(brush->drawingMode)));
    cConfigFile* config = GetConfigFile(file);
    if (p.profile != nullptr && config != nullptr) {
        p.profile->Save(*config, section, kProfilePrefix);
    }
    return 1;
}

int32_t LoadDabBrushPreset(cBrushTool* brush, tConfigFileHandle file, const cWString& section, bool wholePixelSpacing,
                           bool withGradient) {
    cBrushParams& p = brush->brush;
    ReadReal(file, section, u"Radius", p.Radius);
    ReadInt(file, section, u"Power", p.Power);
    ReadInt(file, section, u"Opacity", p.Opacity);
    ReadInt(file, section, u"Dry", p.Dry);
    ReadInt(file, section, u"Angle", p.Angle);
    ReadInt(file, section, u"Aspect", p.Aspect);
    ReadInt(file, section, u"StepOn", p.StepOn);
    ReadReal(file, section, u"StepVal", p.StepVal);
    ReadConnection(file, section, u"ConAspect", u"ConAspect2", p.ConAspect);
    ReadConnection(file, section, u"ConAngle", u"ConAngle2", p.ConAngle);
    ReadConnection(file, section, u"ConPower", u"ConPower2", p.ConPower);
    ReadConnection(file, section, u"ConSize", u"ConSize2", p.ConSize);
    if (withGradient) {
        ReadInt(file, section, u"Gradient", brush->usesGradient);
    }
    int32_t mode = int32_t(brush->drawingMode);
    ReadInt(file, section, u"Mode", mode);
    brush->drawingMode = uint32_t(mode);
    const cConfigFile* config = GetConfigFile(file);
    if (p.profile != nullptr && config != nullptr) {
        p.profile->Load(*config, section, kProfilePrefix);
    }
    p.spacing = p.Radius * p.StepVal * 0.01 * p.StepOn;
    if (wholePixelSpacing) {
        p.spacing = std::trunc(p.spacing);
    }
    RebuildDabMask(brush, 1.0, 1.0, 1.0);
    BuildOpacityTable(brush);
    return 1;
}
