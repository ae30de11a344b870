// The text tool's script arguments: keyword and value pairs that change the settings, with answers of the current
// values, and the "backup" request that writes every setting as one command line.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "config/localisation.h"
#include "foundation/wide_string.h"
#include "image/vector_font_list.h"
#include "tools/framework/connection.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/script_arguments.h"
#include "tools/text/text_font_settings.h"
#include "tools/text/text_panel.h"
#include "tools/text/text_tool.h"

namespace nTextToolScript {

// Turns a line of keyword and value words into changes of a cTextTool's settings and gathers the
// values in an answer string. ParseTextToolScriptArgs splits the line into pairs and hands them to
// TakeKeyword, which tests the key through Matches, first in a fixed chain and then against a
// table of connection words. The Quoted and Answer helpers append to the answer, and the Take
// helpers store new values. A branch that both answers and sets writes its answer first, so the
// reply holds the value from before the change. AppendBackup uses the same answer helpers and
// changes nothing.
enum eMatch { kExact, kPrefix, kPrefixN };

// A decimal value; what is no finite number reads as 0.
double NumberOf(const cWString& value) {
    // NaN has to be stopped here: comparisons with it are false, so std::clamp in the italic
    // branch would hand it through. Infinity would likewise pass the lower bound of the size
    // branch.
    const double number = value.ToDouble();
    return std::isfinite(number) ? number : 0.0;
}

// The keyword matches the word: exact, a word beginning with the keyword, or with its first n letters.
bool Matches(const cWString& word, const char16_t* keyword, eMatch match, int32_t n = 0) {
    const cWString key(keyword);
    switch (match) {
    case kExact:
        return word.EqualsNoCase(key);
    case kPrefix:
        // With the key "size", the word "sizes" matches and "siz" does not. A keyword that begins
        // with another keyword must therefore be tested before the shorter one.
        return word.Length() >= key.Length() && word.EqualsNoCase(key, key.Length());
    case kPrefixN:
        // Both shortened and lengthened words pass: for "italic" with n = 5, "itali" and "italics"
        // match.
        return word.Length() >= n && word.EqualsNoCase(key, n);
    }
    return false;
}

// The quotes keep a value with spaces, such as a font name, together as one word, and the trailing
// space lets the next pair follow directly.
void Quoted(cWString& answer, const char16_t* word, const cWString& value) {
    answer += word;
    answer += u" \"";
    answer += value;
    answer += u"\" ";
}

// The number is narrowed to int32_t for %d, so a negative input that was stored in an unsigned
// setting is shown as negative again. An opacity of 50 gives "opacity 50 " when on and "opacity
// off " when not.
void AnswerInt(cWString& answer, const char16_t* word, uint32_t on, int64_t value) {
    answer += on != 0 ? cWString(word) + cWString::Format(u" %d ", int32_t(value)) : cWString(word) + u" off ";
}

// %f writes six decimals: an aspect of 1.5 gives "aspect 1.500000 ".
void AnswerDouble(cWString& answer, const char16_t* word, int32_t on, double value) {
    answer += on != 0 ? cWString(word) + cWString::Format(u" %f ", value) : cWString(word) + u" off ";
}

// Alpha is left out, which matches TakeColour: it reads three parts and puts the alpha back as
// 255.
void AnswerColour(cWString& answer, const char16_t* word, uint32_t colour) {
    answer += word;
    answer += cWString::Format(u" %d %d %d ", int32_t((colour >> 16) & 0xFF), int32_t((colour >> 8) & 0xFF),
                               int32_t(colour & 0xFF));
}

// "off" switches the integer setting off; another non-empty value sets it (clamped when asked) and switches it on.
void TakeSwitchedInt(const cWString& value, uint32_t& on, uint32_t& setting, bool clampPercent) {
    // An empty value is a plain question, so neither the switch nor the number is touched.
    if (value.IsEmpty()) {
        return;
    }
    if (value.EqualsNoCase(u"off")) {
        // The number itself stays as it was; only the switch changes.
        on = 0;
        return;
    }
    const int32_t number = value.ToInt();
    // With clampPercent, 0 becomes 1 and 250 becomes 100. Without it the number is stored as read,
    // and a negative one wraps in the unsigned setting.
    setting = clampPercent ? uint32_t(std::clamp(number, 1, 100)) : uint32_t(number);
    on = 1;
}

void TakeSwitchedDouble(const cWString& value, int32_t& on, double& setting) {
    if (value.IsEmpty()) {
        return;
    }
    if (value.EqualsNoCase(u"off")) {
        on = 0;
        return;
    }
    setting = NumberOf(value);
    on = 1;
}

// Red, green and blue from the value and the next two words of the rest, each clamped to 0..255; alpha 255.
void TakeColour(const cWString& value, cWString& rest, uint32_t& colour) {
    // This test comes before the words are taken, so a question without a value leaves rest
    // unchanged for the caller's next pair.
    if (value.IsEmpty()) {
        return;
    }
    cWString green, blue;
    rest = ExtractQuotedWord(rest, green);
    rest = ExtractQuotedWord(rest, blue);
    const int32_t r = std::clamp(value.ToInt(), 0, 255);
    const int32_t g = std::clamp(green.ToInt(), 0, 255);
    const int32_t b = std::clamp(blue.ToInt(), 0, 255);
    // For example, 255, 128 and 0 give 0xFFFF8000. The clamping above keeps each part within its
    // eight bits.
    colour = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// Style numbers count within one family, so the family index and the style index are needed
// together.
cWString StyleName(const cTextToolParams& p) {
    return GetVectorFontStyle(p.fontIndex, p.fontStyle);
}

cWString ScriptName(const cTextToolParams& p) {
    return GetVectorFontScript(p.fontIndex, p.fontScript);
}

// Writes words that TakeKeyword accepts, so the pairs can be given back as arguments. The leading
// cv_texttool is no keyword: passed along with them, it would be taken as a key with "mode" as its
// value and shift the pairs behind it.
void AppendBackup(cTextTool* tool, cWString& answer) {
    const cTextToolParams& p = tool->text;
    answer += u"cv_texttool ";
    Quoted(answer, u"mode", GetToolDrawingModeName(tool));
    answer += cWString::Format(u"size %f vertical %d ", p.Size, int32_t(p.Vertical));
    AnswerInt(answer, u"opacity", p.OpacityOn, p.Opacity);
    AnswerInt(answer, u"outline", p.OutlineOn, p.Outline);
    AnswerInt(answer, u"smooth", p.SmoothOn, p.Smooth);
    AnswerInt(answer, u"border", p.BorderOn, p.Border);
    answer += cWString::Format(u"letter %d ", int32_t(p.Letter));
    AnswerColour(answer, u"border_col", p.BorderColor);
    AnswerColour(answer, u"glow_col", p.GlowColor);
    AnswerInt(answer, u"glow", p.GlowOn, p.Glow);
    AnswerDouble(answer, u"aspect", p.XScaleOn, p.XScale);
    AnswerDouble(answer, u"space", p.SpaceOn, p.Space);
    AnswerDouble(answer, u"angle", p.RotateOn, p.Rotate);
    AnswerDouble(answer, u"italic", p.ItalicOn, p.Italic);
    AnswerDouble(answer, u"track", p.TrackOn, p.Track);
    AnswerDouble(answer, u"step", int32_t(p.StepON), p.StepVAL);
    // The family goes before style and script, because TakeKeyword looks those names up in the
    // family that is selected when it reaches them.
    Quoted(answer, u"font", GetFontFamilyName(p.fontIndex));
    Quoted(answer, u"style", StyleName(p));
    Quoted(answer, u"script", ScriptName(p));
    Quoted(answer, u"string", GetTextToolText(tool));
    answer += u"anim ";
    answer += GetAnimationModeName(p.Loop);
    answer += u" ";
    Quoted(answer, u"csize", p.ConSize->ToText());
    Quoted(answer, u"cscale", p.ConXScale->ToText());
    Quoted(answer, u"cspace", p.ConSpace->ToText());
    Quoted(answer, u"citalic", p.ConItalic->ToText());
    Quoted(answer, u"crotate", p.ConRotate->ToText());
    Quoted(answer, u"ctrack", p.ConTrack->ToText());
    Quoted(answer, u"copacity", p.ConOpacity->ToText());
    Quoted(answer, u"coutline", p.ConOutline->ToText());
    Quoted(answer, u"csmooth", p.ConSmooth->ToText());
    AnswerInt(answer, u"opacity2", p.Opacity2On, p.Opacity2);
}

// A connection keyword: the word form ("con_...") or the numeric text form.
struct cConnectionKeyword {
    const char16_t* keyword;
    // Names the connection in the reply. It is a word whose own table entry has byName false,
    // because the reply carries ToText output, which has to be read back by SetFromText.
    const char16_t* answerWord;
    // A pointer to member, so one table serves any tool's parameters; TakeKeyword applies it to
    // the tool at hand.
    cConnection* cTextToolParams::*member;
    bool byName;
};

// Several words may share a connection: "cscale", "caspect", "con_aspect" and "con_scale" all
// reach ConXScale. Entries are matched as prefixes and the first hit wins, so a new keyword that
// begins with an existing one must stand above it.
constexpr cConnectionKeyword kConnectionKeywords[] = {
    {u"csize", u"csize", &cTextToolParams::ConSize, false},
    {u"cscale", u"cscale", &cTextToolParams::ConXScale, false},
    {u"cspace", u"cspace", &cTextToolParams::ConSpace, false},
    {u"ctrack", u"ctrack", &cTextToolParams::ConTrack, false},
    {u"coutline", u"coutline", &cTextToolParams::ConOutline, false},
    {u"csmooth", u"csmooth", &cTextToolParams::ConSmooth, false},
    {u"citalic", u"citalic", &cTextToolParams::ConItalic, false},
    {u"copacity", u"copacity", &cTextToolParams::ConOpacity, false},
    {u"caspect", u"caspect", &cTextToolParams::ConXScale, false},
    {u"cangle", u"cangle", &cTextToolParams::ConRotate, false},
    {u"crotate", u"cangle", &cTextToolParams::ConRotate, false},
    {u"con_size", u"csize", &cTextToolParams::ConSize, true},
    {u"con_space", u"cspace", &cTextToolParams::ConSpace, true},
    {u"con_track", u"ctrack", &cTextToolParams::ConTrack, true},
    {u"con_outline", u"coutline", &cTextToolParams::ConOutline, true},
    {u"con_smooth", u"csmooth", &cTextToolParams::ConSmooth, true},
    {u"con_italic", u"citalic", &cTextToolParams::ConItalic, true},
    {u"con_opacity", u"copacity", &cTextToolParams::ConOpacity, true},
    {u"con_aspect", u"caspect", &cTextToolParams::ConXScale, true},
    {u"con_scale", u"caspect", &cTextToolParams::ConXScale, true},
    {u"con_angle", u"cangle", &cTextToolParams::ConRotate, true},
};

// Handles one keyword; false when it matches none.
bool TakeKeyword(cTextTool* tool, const cWString& key, const cWString& value, cWString& rest, cWString* answer) {
    cTextToolParams& p = tool->text;
    cWString scratch;
    // Without an answer string the replies go to a scratch string and are dropped, so the branches
    // can write to out without testing for null.
    cWString& out = answer != nullptr ? *answer : scratch;
    if (Matches(key, u"reset", kExact)) {
        ResetTextTool(tool);
    } else if (Matches(key, u"mode", kExact)) {
        Quoted(out, u"mode", GetToolDrawingModeName(tool));
        if (!value.IsEmpty()) {
            tool->SetDrawingModeByName(value);
        }
    } else if (Matches(key, u"vertical", kPrefix)) {
        if (!value.IsEmpty()) {
            // Any non-zero number counts as on, so "vertical 5" stores 1. This branch writes no
            // reply.
            p.Vertical = value.ToInt() != 0 ? 1 : 0;
            UpdateVerticalLabel(tool);
        }
    } else if (Matches(key, u"size", kPrefix)) {
        out += cWString::Format(u"size %f ", p.Size);
        if (!value.IsEmpty()) {
            // The size never goes below 0.5 here: "size 0" and a value that NumberOf turns into 0
            // both store 0.5.
            p.Size = std::max(0.5, NumberOf(value));
        }
    } else if (Matches(key, u"opacity2", kPrefix)) {
        // Has to come before the "opacity" branch, whose prefix test would also accept "opacity2".
        AnswerInt(out, u"opacity2", p.Opacity2On, p.Opacity2);
        TakeSwitchedInt(value, p.Opacity2On, p.Opacity2, true);
    } else if (Matches(key, u"opacity", kPrefix)) {
        AnswerInt(out, u"opacity", p.OpacityOn, p.Opacity);
        TakeSwitchedInt(value, p.OpacityOn, p.Opacity, true);
    } else if (Matches(key, u"outline", kPrefix)) {
        AnswerInt(out, u"outline", p.OutlineOn, p.Outline);
        TakeSwitchedInt(value, p.OutlineOn, p.Outline, false);
    } else if (Matches(key, u"smooth", kPrefix)) {
        AnswerInt(out, u"smooth", p.SmoothOn, p.Smooth);
        TakeSwitchedInt(value, p.SmoothOn, p.Smooth, false);
    } else if (Matches(key, u"border", kExact)) {
        AnswerInt(out, u"border", p.BorderOn, p.Border);
        TakeSwitchedInt(value, p.BorderOn, p.Border, false);
    } else if (Matches(key, u"letter", kExact)) {
        out += cWString::Format(u"letter %d ", int32_t(p.Letter));
        if (value.EqualsNoCase(u"off")) {
            p.Letter = 0;
        } else if (value.EqualsNoCase(u"on")) {
            p.Letter = 1;
        } else if (!value.IsEmpty()) {
            p.Letter = uint32_t(value.ToInt());
        }
    } else if (Matches(key, u"border_col", kPrefix)) {
        // The longer word gets here because "border" above is matched exactly; as a prefix it
        // would take "border_col" too. The same holds for "glow", which is tested after "glow_col"
        // and exactly.
        AnswerColour(out, u"border_col", p.BorderColor);
        TakeColour(value, rest, p.BorderColor);
    } else if (Matches(key, u"glow_col", kPrefix)) {
        AnswerColour(out, u"glow_col", p.GlowColor);
        TakeColour(value, rest, p.GlowColor);
    } else if (Matches(key, u"glow", kExact)) {
        AnswerInt(out, u"glow", p.GlowOn, p.Glow);
        TakeSwitchedInt(value, p.GlowOn, p.Glow, false);
    } else if (Matches(key, u"aspect", kPrefix) || Matches(key, u"scale", kPrefix)) {
        AnswerDouble(out, u"aspect", p.XScaleOn, p.XScale);
        TakeSwitchedDouble(value, p.XScaleOn, p.XScale);
    } else if (Matches(key, u"space", kExact)) {
        AnswerDouble(out, u"space", p.SpaceOn, p.Space);
        TakeSwitchedDouble(value, p.SpaceOn, p.Space);
    } else if (Matches(key, u"angle", kPrefix)) {
        AnswerDouble(out, u"angle", p.RotateOn, p.Rotate);
        TakeSwitchedDouble(value, p.RotateOn, p.Rotate);
    } else if (Matches(key, u"italic", kPrefixN, 5)) {
        AnswerDouble(out, u"italic", p.ItalicOn, p.Italic);
        TakeSwitchedDouble(value, p.ItalicOn, p.Italic);
        // Runs for an empty value and for "off" as well, so the stored lean is within the limit
        // whenever this branch ends.
        p.Italic = std::clamp(p.Italic, -kTextItalicLimit, kTextItalicLimit);
    } else if (Matches(key, u"track", kPrefix)) {
        AnswerDouble(out, u"track", p.TrackOn, p.Track);
        TakeSwitchedDouble(value, p.TrackOn, p.Track);
    } else if (Matches(key, u"step", kPrefix)) {
        AnswerDouble(out, u"step", int32_t(p.StepON), p.StepVAL);
        if (!value.IsEmpty()) {
            const double step = NumberOf(value);
            // Zero is the off switch here and leaves StepVAL as it was.
            if (step != 0.0) {
                p.StepON = 1;
                p.StepVAL = std::max(0.0, step);
            } else {
                p.StepON = 0;
            }
        }
    } else if (Matches(key, u"font", kPrefix)) {
        Quoted(out, u"font", GetFontFamilyName(p.fontIndex));
        if (!value.IsEmpty()) {
            const int32_t family = FindFontFamily(value);
            // A negative result means that no family was found, and the current font then stays.
            if (family >= 0) {
                SelectTextFont(family, tool);
            }
        }
    } else if (Matches(key, u"style", kPrefixN, 4)) {
        Quoted(out, u"style", StyleName(p));
        if (!value.IsEmpty() && p.fontIndex >= 0) {
            const int32_t count = GetVectorFontStyleCount(p.fontIndex);
            for (int32_t i = 0; i < count; ++i) {
                if (GetVectorFontStyle(p.fontIndex, i).EqualsNoCase(value)) {
                    // The index is stored first and the same family is then selected again with
                    // the new style in place. A name that fits no style changes nothing.
                    p.fontStyle = i;
                    SelectTextFont(p.fontIndex, tool);
                    break;
                }
            }
        }
    } else if (Matches(key, u"script", kPrefixN, 4)) {
        Quoted(out, u"script", ScriptName(p));
        if (!value.IsEmpty() && p.fontIndex >= 0) {
            const int32_t count = GetVectorFontScriptCount(p.fontIndex);
            for (int32_t i = 0; i < count; ++i) {
                if (GetVectorFontScript(p.fontIndex, i).EqualsNoCase(value)) {
                    // Handled as for the style: the first script with this name is stored before
                    // the family is selected again.
                    p.fontScript = i;
                    SelectTextFont(p.fontIndex, tool);
                    break;
                }
            }
        }
    } else if (Matches(key, u"string", kPrefix) || Matches(key, u"text", kPrefix)) {
        Quoted(out, u"string", GetTextToolText(tool));
        // An empty value only asks for the text, so an empty pair of quotes does not clear it.
        if (!value.IsEmpty()) {
            SetTextToolText(tool, value);
        }
    } else if (Matches(key, u"anim", kExact)) {
        out += u"anim ";
        out += GetAnimationModeName(p.Loop);
        out += u" ";
        struct cAnimName {
            uint32_t text;
            const char16_t* word;
            uint32_t mode;
        };
        constexpr cAnimName kNames[] = {{kLetterAnimationOnceName, u"once", kLetterLoopOnce},
                                        {kLetterAnimationLoopName, u"loop", kLetterLoopLoop},
                                        {kLetterAnimationPingPongName, u"ping-pong", kLetterLoopPingPong},
                                        {kLetterAnimationRandomName, u"random", kLetterLoopRandom}};
        for (const cAnimName& name : kNames) {
            // Both the localised name and the fixed English word are accepted, so scripts can use
            // the same word in any language. An unknown name leaves the mode alone.
            if (!value.IsEmpty() &&
                (value.EqualsNoCase(GetLocalizedText(name.text)) || value.EqualsNoCase(name.word))) {
                p.Loop = name.mode;
                break;
            }
        }
    } else {
        for (const cConnectionKeyword& entry : kConnectionKeywords) {
            if (Matches(key, entry.keyword, kPrefix)) {
                // The connection is used without a null test here and in AppendBackup, so the
                // tool's connections must exist before a script is handled.
                cConnection* connection = p.*entry.member;
                Quoted(out, entry.answerWord, connection->ToText());
                if (!value.IsEmpty()) {
                    if (entry.byName) {
                        connection->SetFromWord(value);
                    } else {
                        connection->SetFromText(value);
                    }
                }
                return true;
            }
        }
        return false;
    }
    return true;
}

} // namespace nTextToolScript

using namespace nTextToolScript;

// A tool that is not a text tool returns early with answer untouched. The arguments and the answer
// must be different strings, since the answer is emptied before the arguments are copied.
void ParseTextToolScriptArgs(cTool* tool, const cWString& arguments, cWString& answer) {
    cTextTool* textTool = AsTextTool(tool);
    if (textTool == nullptr) {
        return;
    }
    answer = cWString();
    cWString rest = arguments;
    rest.TrimLeft();
    // Only a line that consists of this one word is the request; followed by other words, "backup"
    // is treated as an unknown keyword. Nothing in the tool is updated on this path.
    if (rest.EqualsNoCase(u"backup")) {
        AppendBackup(textTool, answer);
        return;
    }
    while (!rest.IsEmpty()) {
        cWString key, value;
        rest = ExtractQuotedWord(rest, key);
        rest = ExtractQuotedWord(rest, value);
        // A rest that yields no keyword ends the loop, which could otherwise keep running on text
        // that holds no more words.
        if (key.IsEmpty()) {
            break;
        }
        // The result is ignored, so an unknown keyword is skipped together with its value: in "foo
        // 5 size 12" only the size is set. A colour keyword shortens rest by two more words.
        TakeKeyword(textTool, key, value, rest, &answer);
    }
    // The updates run once, after the last pair, and not per keyword. They also run when the pairs
    // only asked for values.
    BuildOpacity2Table(textTool);
    UpdateTextStampMode(textTool);
    // The open panel shows what the keywords changed.
    ShowTextPanelSettings(textTool);
}
