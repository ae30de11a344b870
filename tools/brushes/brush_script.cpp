/*
 * Lets a script query and change a dab brush through key and value pairs, gathering the replies in
 * one answer string. ParseBrushScriptArgs hands ApplyPair to the argument reader; a pair that no
 * shared key claims goes to the brush's own handler and last to the connection table. Keys such as
 * size only store their value, since the mask and the spacing are rebuilt once after the reader
 * has finished. BrushBackupLine writes the settings under the keys that ApplyPair takes.
 */
#include "tools/brushes/brush_script.h"

#include <algorithm>
#include <cmath>

#include "document/file/project_file.h"
#include "effects/values/profile.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "platform/wide_text.h"
#include "tools/brushes/brush_panel.h"
#include "tools/brushes/brush_presets.h"
#include "tools/brushes/brush_template.h"
#include "tools/brushes/internal/brush_parts.h"
#include "tools/framework/connection.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/script_arguments.h"

namespace nBrushScriptHooks {
namespace {

// Serves until other hooks are installed and again after InstallHooks(nullptr), so gModeHooks is
// never null and Hooks() can dereference it unchecked.
cModeHooks gDefaultModeHooks;
cModeHooks* gModeHooks = &gDefaultModeHooks;

} // namespace

cWString cModeHooks::GetDrawingModeName(uint32_t code) {
    return code == 40 ? cWString(u"Custom") : cWString::Format(u"%d", int32_t(code));
}

void cModeHooks::SetDrawingModeByName(cTool* tool, const cWString& name) {
    tool->drawingMode = uint32_t(nWideText::ReadLong(name.Text()));
}

cModeHooks& Hooks() {
    return *gModeHooks;
}

// Only the pointer is kept: the object stays the caller's and must live as long as it is
// installed.
void InstallHooks(cModeHooks* hooks) {
    gModeHooks = hooks != nullptr ? hooks : &gDefaultModeHooks;
}

} // namespace nBrushScriptHooks

using namespace nBrushParts;

namespace {

const cWString kProfileSection(u"Curve");

// The two script keys of one connection and the member they set; the member pointer lets one table
// serve the parameters of every brush.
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

double ReadReal(const cWString& value) {
    return ReadLeadingReal(value.Text());
}

// The trailing space ends the pair, so replies can simply be appended to each other.
void Answer(cWString& answer, const char16_t* key, const cWString& value) {
    answer += cWString::Format(u"%ls %ls ", key, value.Text());
}

// The name of the brush's drawing mode: from its own name list when it has lists of its own, else as the drawing
// modes' hooks name the code.
cWString ModeName(const cBrushTool* brush) {
    if (brush->modeList != nullptr) {
        return GetToolDrawingModeName(brush);
    }
    return nBrushScriptHooks::Hooks().GetDrawingModeName(brush->drawingMode);
}

// Must decide by the same test as ModeName, or a name answered from one list would be looked up in
// another.
void SetModeByName(cBrushTool* brush, const cWString& name) {
    if (brush->modeList != nullptr) {
        brush->SetDrawingModeByName(name);
    } else {
        nBrushScriptHooks::Hooks().SetDrawingModeByName(brush, name);
    }
}

// The first matching branch takes the pair. Keys of single settings answer with the value before
// the change: at radius 10, size 25 answers "size 10.000000 " and then stores 25. Numbers beyond a
// limit are clamped, not refused: opacity 250 becomes 100.
void ApplyPair(cBrushTool* brush, const cWString& key, const cWString& value, cWString& answer,
               const cBrushScriptForm& form) {
    cBrushParams& p = brush->brush;
    if (KeyIsWord(key, u"reset")) {
        brush->ResetDefaults(brush);
    } else if (KeyIsWord(key, u"mode")) {
        AnswerQuoted(answer, u"mode", ModeName(brush));
        SetModeByName(brush, value);
    } else if (KeyIsWord(key, u"saveprofile")) {
        answer += cWString::Format(u"saveprof %d ", SaveBrushProfile(p, value));
    } else if (KeyIsWord(key, u"profile")) {
        if (p.profile != nullptr) {
            p.profile->FromString(value);
            BrushProfileChanged(brush);
            AnswerQuoted(answer, u"profile", p.profile->ToString());
        }
    } else if (KeyIsWord(key, u"loadprofile")) {
        // BrushProfileChanged takes a void pointer, so the lambda adapts it to the callback type
        // LoadBrushProfile expects.
        answer += cWString::Format(u"loadprof %d ",
                                   LoadBrushProfile(brush, value, [](cBrushTool* b) { BrushProfileChanged(b); }));
    } else if (KeyIs(key, u"size", 4)) {
        Answer(answer, u"size", cWString::Format(u"%f", p.Radius));
        p.Radius = std::clamp(ReadReal(value), kBrushMinimumRadius, kBrushMaximumRadius);
    } else if (KeyIs(key, u"power", 5)) {
        Answer(answer, u"power", cWString::Format(u"%d", p.Power));
        p.Power = std::clamp(ReadInt(value), 1, 100);
    } else if (KeyIs(key, u"opacity", 7)) {
        Answer(answer, u"opacity", cWString::Format(u"%d", p.Opacity));
        p.Opacity = std::clamp(ReadInt(value), 1, 100);
        // Rebuilt here because the closing steps of ParseBrushScriptArgs cover only the mask and
        // the spacing.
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
        // One number carries switch and distance: 25 turns the step on and stores 25, while 0 only
        // turns it off and StepVal keeps its number.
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
        // Reached when the brush has no handler or its handler declined the pair, so a brush can
        // claim a connection's key for itself. The result is dropped: a key unknown here too is
        // passed over silently.
        ApplyConnectionKey(p, key, value, answer);
    }
}

} // namespace

cWString BrushBackupLine(cBrushTool* brush, const cBrushScriptForm& form) {
    const cBrushParams& p = brush->brush;
    cWString line(form.backupName);
    AnswerQuoted(line, u"mode", ModeName(brush));
    // A step that is switched off is written as 0, so the line does not carry its StepVal.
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

namespace nBrushParts {

// Tells whether the key belonged to this connection, not whether anything was set: with a null
// connection the pair still counts as taken and ApplyConnectionKey stops searching.
bool ApplyConnectionPair(cConnection* connection, const char16_t* textKey, const char16_t* wordKey, const cWString& key,
                         const cWString& value, cWString& answer) {
    const bool text = KeyIs(key, textKey, 8);
    if (!text && !KeyIs(key, wordKey, 8)) {
        return false;
    }
    // Answered under the text key even when the word key was given: con_size gets its reply as
    // csize.
    AnswerQuoted(answer, textKey, ConnectionText(connection));
    if (connection != nullptr) {
        if (text) {
            connection->SetFromText(value);
        } else {
            connection->SetFromWord(value);
        }
    }
    return true;
}

bool ApplyConnectionKey(cBrushParams& p, const cWString& key, const cWString& value, cWString& answer) {
    for (const cConnectionKey& c : kConnectionKeys) {
        if (ApplyConnectionPair(p.*c.connection, c.key, c.wordKey, key, value, answer)) {
            return true;
        }
    }
    return false;
}

// Gives 1 only when the curve was written; no profile, a declined overwrite or a failed save gives
// 0.
int32_t SaveBrushProfile(const cBrushParams& p, const cWString& path) {
    if (p.profile == nullptr) {
        return 0;
    }
    const cFilePath file(path);
    if (file.Exists() && !nProjectFile::Hooks().ConfirmOverwrite(file)) {
        return 0;
    }
    cConfigFile config(file);
    const bool saved = p.profile->Save(config, kProfileSection, cWString());
    // config.Save() reports success as 0; it is not called when the profile could not be stored.
    return saved && config.Save() == 0 ? 1 : 0;
}

// changed must not be null. It is called after a failed load as well; only a brush without a
// profile skips it.
int32_t LoadBrushProfile(cBrushTool* brush, const cWString& path, void (*changed)(cBrushTool* brush)) {
    cBrushParams& p = brush->brush;
    if (p.profile == nullptr) {
        return 0;
    }
    const cConfigFile config{cFilePath(path)};
    const bool loaded = p.profile->Load(config, kProfileSection, cWString());
    changed(brush);
    return loaded ? 1 : 0;
}

} // namespace nBrushParts

void ParseBrushScriptArgs(cBrushTool* brush, const cWString& arguments, cWString& answer,
                          const cBrushScriptForm& form) {
    // Points at Radius itself. The upper limit comes from the form and may differ from the one the
    // size key uses.
    const cLeadingRadius leading = {&brush->brush.Radius, u"size", kBrushMinimumRadius, form.leadingRadiusMaximum};
    const bool applied = ReadScriptArguments(
        arguments, answer, &leading,
        [&] { return form.backupLine != nullptr ? form.backupLine(brush) : BrushBackupLine(brush, form); },
        [&](const cWString& key, const cWString& value) { ApplyPair(brush, key, value, answer, form); });
    if (!applied) {
        return;
    }
    // Size, aspect and angle were merely stored; without this the next dab would still use the old
    // mask.
    RebuildDabMask(brush, 1.0, 1.0, 1.0);
    UpdateSpacing(brush);
}
