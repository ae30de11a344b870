#include "tools/brushes/brush_script.h"

#include <algorithm>
#include <cmath>

#include "document/project_file.h"
#include "effects/values/profile.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "platform/wide_text.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/brush_presets.h"
#include "tools/brushes/brush_template.h"
#include "tools/framework/connection.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/script_arguments.h"

namespace nBrushScriptHooks {
namespace {

cModeHooks gDefaultHooks;
cModeHooks* gHooks = &gDefaultHooks;

} // namespace

cWString cModeHooks::GetDrawingModeName(uint32_t code) {
    return code == 40 ? cWString(u"Custom") : cWString::Format(u"%d", int32_t(code));
}

void cModeHooks::SetDrawingModeByName(cTool* tool, const cWString& name) {
    tool->drawingMode = uint32_t(nWideText::ReadLong(name.Text()));
}

cModeHooks& Hooks() {
    return *gHooks;
}

void InstallHooks(cModeHooks* hooks) {
    gHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}

} // namespace nBrushScriptHooks

namespace {

const cWString kProfileSection(u"Curve");

// A keyword compared on its first count characters: the key matches when those characters agree, ignoring case, so
// that a longer key beginning with the keyword matches too, and a shorter one only when it is the whole keyword.
bool KeyIs(const cWString& key, const char16_t* keyword, int32_t count) {
    return nWideText::CompareNoCase(key.Text(), keyword, size_t(count)) == 0;
}

bool KeyIsWord(const cWString& key, const char16_t* keyword) {
    return key.EqualsNoCase(keyword);
}

int32_t ReadInt(const cWString& value) {
    return nWideText::ReadLong(value.Text());
}

double ReadReal(const cWString& value) {
    return ReadLeadingReal(value.Text());
}

void Answer(cWString& answer, const char16_t* key, const cWString& value) {
    answer += cWString::Format(u"%ls %ls ", key, value.Text());
}

void AnswerQuoted(cWString& answer, const char16_t* key, const cWString& text) {
    answer += cWString::Format(u"%ls \"%ls\" ", key, text.Text());
}

cWString ConnectionText(const cConnection* connection) {
    return connection != nullptr ? connection->ToText() : cWString();
}

// The name of the brush's drawing mode: from its own name list when it has lists of its own, else as the drawing
// modes' hooks name the code.
cWString ModeName(const cBrushTool* brush) {
    if (brush->modeList != nullptr) {
        return GetToolDrawingModeName(brush);
    }
    return nBrushScriptHooks::Hooks().GetDrawingModeName(brush->drawingMode);
}

void SetModeByName(cBrushTool* brush, const cWString& name) {
    if (brush->modeList != nullptr) {
        brush->SetDrawingModeByName(name);
    } else {
        nBrushScriptHooks::Hooks().SetDrawingModeByName(brush, name);
    }
}

// After the profile changed: the panel's images and the mask follow it.
void ProfileChanged(cBrushTool* brush) {
    BrushProfileChanged(brush);
}

int32_t SaveProfile(const cBrushParams& p, const cWString& path) {
    if (p.profile == nullptr) {
        return 0;
    }
    const cFilePath file(path);
    if (file.Exists() && !nProjectFile::Hooks().ConfirmOverwrite(file)) {
        return 0;
    }
    cConfigFile config(file);
    const bool saved = p.profile->Save(config, kProfileSection, cWString());
    return saved && config.Save() == 0 ? 1 : 0;
}

int32_t LoadProfile(cBrushTool* brush, const cWString& path) {
    cBrushParams& p = brush->brush;
    if (p.profile == nullptr) {
        return 0;
    }
    const cConfigFile config{cFilePath(path)};
    const bool loaded = p.profile->Load(config, kProfileSection, cWString());
    ProfileChanged(brush);
    return loaded ? 1 : 0;
}

struct cConnectionKey {
    const char16_t* key;     // the text form
    const char16_t* wordKey; // the short word form
    cConnection* cBrushParams::*connection;
};

const cConnectionKey kConnectionKeys[] = {
    {u"csize", u"con_size", &cBrushParams::ConSize},
    {u"cpower", u"con_power", &cBrushParams::ConPower},
    {u"cangle", u"con_angle", &cBrushParams::ConAngle},
    {u"caspect", u"con_aspect", &cBrushParams::ConAspect},
};

cWString BackupLine(cBrushTool* brush, const cBrushScriptForm& form) {
    const cBrushParams& p = brush->brush;
    cWString line(form.backupName);
    AnswerQuoted(line, u"mode", ModeName(brush));
    line += cWString::Format(u"size %f power %d opacity %d aspect %d angle %d step %f dry %d ", p.Radius, p.Power,
                             p.Opacity, p.Aspect, p.Angle, p.StepOn * p.StepVal, p.Dry);
    if (form.gradientKey) {
        line += cWString::Format(u"gradient %d ", brush->usesGradient);
    }
    const cWString profile = p.profile != nullptr ? p.profile->ToString() : cWString();
    if (!form.profileLast) {
        AnswerQuoted(line, u"profile", profile);
    }
    AnswerQuoted(line, u"csize", ConnectionText(p.ConSize));
    AnswerQuoted(line, u"caspect", ConnectionText(p.ConAspect));
    AnswerQuoted(line, u"cangle", ConnectionText(p.ConAngle));
    AnswerQuoted(line, u"cpower", ConnectionText(p.ConPower));
    if (form.profileLast) {
        AnswerQuoted(line, u"profile", profile);
    }
    return line;
}

void ApplyPair(cBrushTool* brush, const cWString& key, const cWString& value, cWString& answer,
               const cBrushScriptForm& form) {
    cBrushParams& p = brush->brush;
    if (KeyIsWord(key, u"reset")) {
        brush->ResetDefaults(brush);
    } else if (KeyIsWord(key, u"mode")) {
        AnswerQuoted(answer, u"mode", ModeName(brush));
        SetModeByName(brush, value);
    } else if (KeyIsWord(key, u"saveprofile")) {
        answer += cWString::Format(u"saveprof %d ", SaveProfile(p, value));
    } else if (KeyIsWord(key, u"profile")) {
        if (p.profile != nullptr) {
            p.profile->FromString(value);
            ProfileChanged(brush);
            AnswerQuoted(answer, u"profile", p.profile->ToString());
        }
    } else if (KeyIsWord(key, u"loadprofile")) {
        answer += cWString::Format(u"loadprof %d ", LoadProfile(brush, value));
    } else if (KeyIs(key, u"size", 4)) {
        Answer(answer, u"size", cWString::Format(u"%f", p.Radius));
        p.Radius = std::clamp(ReadReal(value), kBrushMinimumRadius, kBrushMaximumRadius);
    } else if (KeyIs(key, u"power", 5)) {
        Answer(answer, u"power", cWString::Format(u"%d", p.Power));
        p.Power = std::clamp(ReadInt(value), 1, 100);
    } else if (KeyIs(key, u"opacity", 7)) {
        Answer(answer, u"opacity", cWString::Format(u"%d", p.Opacity));
        p.Opacity = std::clamp(ReadInt(value), 1, 100);
        BuildOpacityTable(brush);
    } else if (KeyIs(key, u"aspect", 6)) {
        Answer(answer, u"aspect", cWString::Format(u"%d", p.Aspect));
        p.Aspect = std::clamp(ReadInt(value), 1, 100);
    } else if (KeyIs(key, u"angle", 5)) {
        Answer(answer, u"angle", cWString::Format(u"%d", p.Angle));
        // The remainder keeps the value's sign: only the panel wraps into 0 to 359.
        p.Angle = ReadInt(value) % 360;
    } else if (KeyIs(key, u"step", 4)) {
        Answer(answer, u"step", cWString::Format(u"%f", p.StepOn * p.StepVal));
        const double step = ReadReal(value);
        if (step != 0.0) {
            p.StepOn = 1;
            p.StepVal = std::max(step, 0.0);
        } else {
            p.StepOn = 0;
        }
    } else if (KeyIs(key, u"dry", 3)) {
        Answer(answer, u"dry", cWString::Format(u"%d", p.Dry));
        p.Dry = ReadInt(value) != 0 ? 1 : 0;
    } else if (form.gradientKey && KeyIs(key, u"gradient", 4)) {
        Answer(answer, u"gradient", cWString::Format(u"%d", brush->usesGradient));
        brush->usesGradient = ReadInt(value) != 0 ? 1 : 0;
        GetMainPaintContext().FlushDirtyRect();
        ToolContextChanged(kContextGradient);
    } else if (form.ownPair == nullptr || !form.ownPair(brush, key, value, answer)) {
        for (const cConnectionKey& c : kConnectionKeys) {
            const bool text = KeyIs(key, c.key, 8);
            if (!text && !KeyIs(key, c.wordKey, 8)) {
                continue;
            }
            cConnection* connection = p.*c.connection;
            AnswerQuoted(answer, c.key, ConnectionText(connection));
            if (connection != nullptr) {
                if (text) {
                    connection->SetFromText(value);
                } else {
                    connection->SetFromWord(value);
                }
            }
            return;
        }
    }
}

} // namespace

void ParseBrushScriptArgs(cBrushTool* brush, const cWString& arguments, cWString& answer,
                          const cBrushScriptForm& form) {
    cBrushParams& p = brush->brush;
    answer = cWString();
    cWString text = arguments;
    text.TrimLeft();

    // A leading number is the radius. The whole number is taken, its fraction too, so that a size such as 12.5 does
    // not leave ".5" behind to be read as a key that would swallow the next word.
    if (!text.IsEmpty() && nWideText::IsDigit(text[0])) {
        answer += cWString::Format(u"size %.2f ", p.Radius);
        const char16_t* end = text.Text();
        const double radius = ReadLeadingReal(text.Text(), &end);
        p.Radius = std::clamp(radius, kBrushMinimumRadius, form.leadingRadiusMaximum);
        text.Remove(0, int32_t(end - text.Text()));
    }

    if (text.EqualsNoCase(u"backup")) {
        answer = form.backupLine != nullptr ? form.backupLine(brush) : BackupLine(brush, form);
        return;
    }

    while (!text.IsEmpty()) {
        cWString key;
        cWString value;
        text = ExtractQuotedWord(text, key);
        text = ExtractQuotedWord(text, value);
        if (!key.IsEmpty()) {
            ApplyPair(brush, key, value, answer, form);
        }
    }
    RebuildDabMask(brush, 1.0, 1.0, 1.0);
    UpdateSpacing(brush);
}
