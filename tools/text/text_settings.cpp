// The text tool's settings: every setting as a key of one section of a configuration file.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/wide_string.h"
#include "image/vector_font_list.h"
#include "tools/framework/connection.h"
#include "tools/framework/tool_presets.h"
#include "tools/text/text_font_settings.h"
#include "tools/text/text_tool.h"

namespace nTextToolSettings {

// Writes a text tool's settings to a section of a configuration file and reads them back under the
// same keys. SaveTextToolSettings turns numbers and colours into text with Int, Dec and Colour,
// while LoadTextToolSettings reads through cReader, which offers the current value as the default.
// Loading stores the plain values first, then selects the font and at the end refreshes what
// depends on the settings. Both return 0 for a tool that is not a text tool, and loading also
// returns 0 when it had to limit the italic value.
cWString Int(int64_t value) {
    return cWString::Format(u"%d", int32_t(value));
}

// Two decimals are kept, so 0.126 is written as "0.13" and reads back as 0.13.
cWString Dec(double value) {
    return cWString::Format(u"%.2f", value);
}

// The alpha byte is not written; ReadColour sets it to 255 again.
cWString Colour(uint32_t colour) {
    return cWString::Format(u"%d %d %d", int32_t((colour >> 16) & 0xFF), int32_t((colour >> 8) & 0xFF),
                            int32_t(colour & 0xFF));
}

// Reads "r g b" into an opaque colour; a value missing its parts reads them as 0.
uint32_t ReadColour(const cWString& text) {
    cWStringList words;
    text.SplitWords(words, true);
    int32_t parts[3] = {0, 0, 0};
    // Words after the third are ignored. For example, "300 20" gives the parts 255, 20 and 0, and
    // so 0xFFFF1400.
    for (int32_t i = 0; i < 3 && i < words.Count(); ++i) {
        parts[i] = std::clamp(words[i].ToInt(), 0, 255);
    }
    return 0xFF000000u | uint32_t(parts[0]) << 16 | uint32_t(parts[1]) << 8 | uint32_t(parts[2]);
}

// The reader's view of one section: a key that is absent reads the current value.
struct cReader {
    tConfigFileHandle file;
    // Held by reference, so the section name must outlive the reader. The order of the two fields
    // matters as well, because LoadTextToolSettings fills them by position.
    const cWString& section;

    cWString Get(const char16_t* key, const cWString& current) const {
        return GetConfigFileString(file, section, cWString(key), current);
    }
    // The default makes the trip through text too. An unsigned setting above the int32_t range is
    // written as a negative number, and the caller's cast to uint32_t turns it back.
    int32_t GetInt(const char16_t* key, int64_t current) const { return Get(key, Int(current)).ToInt(); }
    // A value that is no finite number reads as 0, as an unparsable one does.
    double GetDec(const char16_t* key, double current) const {
        // The current value passes through Dec even when the key is absent, so it comes back
        // rounded to two decimals.
        const double value = Get(key, Dec(current)).ToDouble();
        return std::isfinite(value) ? value : 0.0;
    }
    // The old one-letter form first (an empty value leaves the connection), then the full text form.
    void GetConnection(const char16_t* oldKey, const char16_t* key, cConnection* connection) const {
        const cWString word = Get(oldKey, cWString());
        if (!word.IsEmpty()) {
            connection->SetFromWord(word);
        }
        // This must follow the old form: the default is taken from the connection after the old
        // word was applied, so a section with only the old key keeps that word. When both keys are
        // present, this one wins.
        connection->SetFromText(Get(key, connection->ToText()));
    }
};

} // namespace nTextToolSettings

using namespace nTextToolSettings;

int32_t SaveTextToolSettings(cTool* tool, tConfigFileHandle file, const cWString& section) {
    cTextTool* textTool = AsTextTool(tool);
    if (textTool == nullptr) {
        return 0;
    }
    const cTextToolParams& p = textTool->text;
    // Binds the file and the section, so that each line below names just a key and its text.
    // Connections are saved only under the keys ending in 2, which GetConnection reads last.
    auto set = [&](const char16_t* key, const cWString& value) {
        SetConfigFileString(file, section, cWString(key), value);
    };
    set(u"Letter", Int(p.Letter));
    set(u"Vertical", Int(p.Vertical != 0 ? 1 : 0));
    set(u"Size", Dec(p.Size));
    set(u"ConSize2", p.ConSize->ToText());
    set(u"XScaleOn", Int(p.XScaleOn));
    set(u"XScale", Dec(p.XScale));
    set(u"ConXScale2", p.ConXScale->ToText());
    set(u"SpaceOn", Int(p.SpaceOn));
    set(u"Space", Dec(p.Space));
    set(u"ConSpace2", p.ConSpace->ToText());
    set(u"ItalicOn", Int(p.ItalicOn));
    set(u"Italic", Dec(p.Italic));
    set(u"ConItalic2", p.ConItalic->ToText());
    set(u"RotateOn", Int(p.RotateOn));
    set(u"Rotate", Dec(p.Rotate));
    set(u"ConRotate2", p.ConRotate->ToText());
    set(u"TrackOn", Int(p.TrackOn));
    set(u"Track", Dec(p.Track));
    set(u"ConTrack2", p.ConTrack->ToText());
    set(u"OpacityOn", Int(p.OpacityOn));
    set(u"Opacity", Int(p.Opacity));
    set(u"ConOpacity2", p.ConOpacity->ToText());
    set(u"Opacity2On", Int(p.Opacity2On));
    set(u"Opacity2", Int(p.Opacity2));
    set(u"OutlineOn", Int(p.OutlineOn));
    set(u"Outline", Int(p.Outline));
    set(u"ConOutline2", p.ConOutline->ToText());
    set(u"SmoothOn", Int(p.SmoothOn));
    set(u"Smooth", Int(p.Smooth));
    set(u"ConSmooth2", p.ConSmooth->ToText());
    set(u"BorderOn", Int(p.BorderOn));
    set(u"Border", Int(p.Border));
    set(u"BorderColor", Colour(p.BorderColor));
    set(u"GlowOn", Int(p.GlowOn));
    set(u"Glow", Int(p.Glow));
    set(u"GlowColor", Colour(p.GlowColor));
    set(u"Text", GetTextToolText(textTool));
    // Loading makes the same test, so the family name is written and read only while the tool has
    // a font.
    if (p.font != nullptr) {
        set(u"FontName", GetFontFamilyName(p.fontIndex));
    }
    set(u"Stamp", Int(p.Stamp));
    set(u"Mode", Int(tool->drawingMode));
    set(u"Loop", Int(p.Loop));
    set(u"StepON", Int(p.StepON));
    set(u"StepVAL", Dec(p.StepVAL));
    return 1;
}

int32_t LoadTextToolSettings(cTool* tool, tConfigFileHandle file, const cWString& section) {
    cTextTool* textTool = AsTextTool(tool);
    if (textTool == nullptr) {
        return 0;
    }
    cTextToolParams& p = textTool->text;
    // Since absent keys fall back to the current values, a section with few keys changes little
    // else in the tool.
    const cReader r{file, section};
    p.Vertical = r.GetInt(u"Vertical", p.Vertical) != 0 ? 1 : 0;
    p.Letter = uint32_t(r.GetInt(u"Letter", p.Letter));
    p.Size = r.GetDec(u"Size", p.Size);
    r.GetConnection(u"ConSize", u"ConSize2", p.ConSize);
    p.XScaleOn = r.GetInt(u"XScaleOn", p.XScaleOn);
    p.XScale = r.GetDec(u"XScale", p.XScale);
    r.GetConnection(u"ConXScale", u"ConXScale2", p.ConXScale);
    p.SpaceOn = r.GetInt(u"SpaceOn", p.SpaceOn);
    p.Space = r.GetDec(u"Space", p.Space);
    r.GetConnection(u"ConSpace", u"ConSpace2", p.ConSpace);
    p.ItalicOn = r.GetInt(u"ItalicOn", p.ItalicOn);
    p.Italic = r.GetDec(u"Italic", p.Italic);
    // A lean past what the text is drawn with in time is held there, and the settings are refused as damaged.
    const double lean = std::isfinite(p.Italic) ? std::clamp(p.Italic, -kTextItalicLimit, kTextItalicLimit) : 0.0;
    // std::clamp returns a value within the limits unchanged, so the two differ only when the lean
    // was really held.
    const bool damaged = lean != p.Italic;
    // Loading does not stop here: the remaining settings are still read and applied, and only the
    // result at the end reports the damage.
    if (damaged) {
        NotePresetValuesHeld();
    }
    p.Italic = lean;
    r.GetConnection(u"ConItalic", u"ConItalic2", p.ConItalic);
    p.RotateOn = r.GetInt(u"RotateOn", p.RotateOn);
    p.Rotate = r.GetDec(u"Rotate", p.Rotate);
    r.GetConnection(u"ConRotate", u"ConRotate2", p.ConRotate);
    p.TrackOn = r.GetInt(u"TrackOn", p.TrackOn);
    p.Track = r.GetDec(u"Track", p.Track);
    r.GetConnection(u"ConTrack", u"ConTrack2", p.ConTrack);
    p.OpacityOn = uint32_t(r.GetInt(u"OpacityOn", p.OpacityOn));
    p.Opacity = uint32_t(r.GetInt(u"Opacity", p.Opacity));
    p.Opacity2On = uint32_t(r.GetInt(u"Opacity2On", p.Opacity2On));
    p.Opacity2 = uint32_t(r.GetInt(u"Opacity2", p.Opacity2));
    r.GetConnection(u"ConOpacity", u"ConOpacity2", p.ConOpacity);
    p.OutlineOn = uint32_t(r.GetInt(u"OutlineOn", p.OutlineOn));
    p.Outline = uint32_t(r.GetInt(u"Outline", p.Outline));
    r.GetConnection(u"ConOutline", u"ConOutline2", p.ConOutline);
    p.SmoothOn = uint32_t(r.GetInt(u"SmoothOn", p.SmoothOn));
    p.Smooth = uint32_t(r.GetInt(u"Smooth", p.Smooth));
    r.GetConnection(u"ConSmooth", u"ConSmooth2", p.ConSmooth);
    p.BorderOn = uint32_t(r.GetInt(u"BorderOn", p.BorderOn));
    p.Border = uint32_t(r.GetInt(u"Border", p.Border));
    p.BorderColor = ReadColour(r.Get(u"BorderColor", Colour(p.BorderColor)));
    p.GlowOn = uint32_t(r.GetInt(u"GlowOn", p.GlowOn));
    p.Glow = uint32_t(r.GetInt(u"Glow", p.Glow));
    p.GlowColor = ReadColour(r.Get(u"GlowColor", Colour(p.GlowColor)));
    SetTextToolText(textTool, r.Get(u"Text", GetTextToolText(textTool)));
    // The family is read only while the tool has a font; without one the first family of the list is taken.
    const cWString fontName = p.font != nullptr ? r.Get(u"FontName", GetFontFamilyName(p.fontIndex)) : cWString();
    p.Stamp = uint32_t(r.GetInt(u"Stamp", p.Stamp));
    // The drawing mode is a field of the tool itself and not of its text parameters, hence tool
    // and not p.
    tool->drawingMode = uint32_t(r.GetInt(u"Mode", tool->drawingMode));
    p.Loop = uint32_t(r.GetInt(u"Loop", p.Loop));
    p.StepON = uint32_t(r.GetInt(u"StepON", p.StepON));
    p.StepVAL = r.GetDec(u"StepVAL", p.StepVAL);
    // A name that is not in the list falls back to family 0. With an empty list the index stays
    // negative and no font is selected.
    int32_t family = FindFontFamily(fontName);
    if (family < 0 && GetVectorFontCount() > 0) {
        family = 0;
    }
    if (family >= 0) {
        SelectTextFont(family, textTool);
    }
    // These calls receive only the tool, so they come after all the values and the font are in
    // place.
    BuildOpacity2Table(textTool);
    UpdateTextStampMode(textTool);
    SetTextTransform(textTool);
    // A result of 0 for damaged settings does not mean that the tool is unchanged, unlike the
    // early return above.
    return damaged ? 0 : 1;
}
