/*
 * Answers four script commands that report and change how the current clip is shown.
 * InstallDisplayCommands puts the handlers in the command table; a handler then receives its
 * argument text, picks a branch by keyword and takes its numbers from ParseCommandNumbers. That
 * function leaves them in the shared CommandIntArgs and CommandRealArgs, so they must be read
 * before the next parse. Answers are appended to the context, and where a command reports the
 * earlier state, that state has to be read before a setter runs.
 */
#include "mainwindow/display_commands.h"

#include <algorithm>
#include <vector>

#include "document/clip_views.h"
#include "document/layer_info.h"
#include "document/multi_project.h"
#include "foundation/wide_string.h"
#include "gui/input_state.h"
#include "image/rgba_block.h"
#include "mainwindow/display_options.h"
#include "projectwindow/canvas_drawing.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "tools/framework/coverage_operations.h"
#include "tools/framework/paint_context.h"

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The text after its first word and the blanks that follow it.
cWString AfterFirstWord(const cWString& text) {
    // Skips leading blanks, the word, then the blanks behind it: "  value 50" gives "50". With one
    // word or none, i ends at the length and the result is empty.
    const int32_t length = text.Length();
    int32_t i = 0;
    while (i < length && IsBlank(text.Text()[i]))
        ++i;
    while (i < length && !IsBlank(text.Text()[i]))
        ++i;
    while (i < length && IsBlank(text.Text()[i]))
        ++i;
    return cWString(text.Text() + i);
}

std::vector<cWString> Words(const cWString& text) {
    std::vector<cWString> words;
    const char16_t* p = text.Text();
    while (*p != 0) {
        while (*p != 0 && IsBlank(*p))
            ++p;
        const char16_t* start = p;
        while (*p != 0 && !IsBlank(*p))
            ++p;
        // Trailing blanks bring p to the terminator with start equal to it, so no empty word is
        // added; the callers' word counts rely on this.
        if (p > start) {
            cWString word;
            word.Append(start, int32_t(p - start));
            words.push_back(word);
        }
    }
    return words;
}

// The first `count` characters of the text equal those of the keyword, case ignored.
bool Begins(const cWString& text, const char16_t* keyword, int32_t count) {
    // A prefix test, not a whole-word test: "stencilcolor" also begins with "stencil", so callers
    // must test the longer keyword first. The length check comes first so that a shorter text
    // fails.
    return text.Length() >= count && text.EqualsNoCase(cWString(keyword), count);
}

int32_t ColourChannel(uint32_t colour, int32_t shift) {
    return int32_t((colour >> shift) & 0xff);
}

// The stored colour is premultiplied by its alpha while scripts read and write straight values, so
// this converts both ways. The old colour is answered even when nothing is set.
void StencilColourCommand(cCommandContext& context, const cWString& rest) {
    const uint32_t old = GetStencilDisplayColor();
    const int32_t alpha = ColourChannel(old, 24);
    // Undoes the premultiplication, with alpha 0 set apart to avoid dividing by zero. A stored 128
    // at alpha 128 gives 128 * 255 / 128 = 255.
    const auto straight = [&](int32_t c) { return alpha == 0 ? 0 : alpha == 255 ? c : c * 255 / alpha; };
    AppendCommandResult(context,
                        cWString::Format(u"%d %d %d %d", straight(ColourChannel(old, 16)),
                                         straight(ColourChannel(old, 8)), straight(ColourChannel(old, 0)), alpha));
    const std::vector<cWString> words = Words(rest);
    // Anything but exactly four words is a plain query: the answer is already appended and the
    // colour stays.
    if (words.size() != 4)
        return;
    int32_t value[4];
    for (int32_t i = 0; i < 4; ++i) {
        // Parsing one word at a time puts its number in slot 0, which the next turn overwrites,
        // hence the copy. The mask keeps the low byte, so 300 becomes 44.
        ParseCommandNumbers(words[size_t(i)], 1);
        value[i] = CommandIntArgs[0] & 0xff;
    }
    const int32_t a = value[3];
    const auto premultiplied = [&](int32_t c) {
        if (a == 0)
            return 0;
        if (a == 255)
            return c;
        // Divides by 255 with rounding but without a division: 200 at alpha 128 gives t = 25728,
        // then (25728 + 100) >> 8 = 100.
        const int32_t t = c * a + 128;
        return (t + (t >> 8)) >> 8;
    };
    SetStencilDisplayColor(uint32_t(a) << 24 | uint32_t(premultiplied(value[0])) << 16 |
                           uint32_t(premultiplied(value[1])) << 8 | uint32_t(premultiplied(value[2])));
    RefreshStencilColorGadgets();
}

void StencilCommand(cCommandContext& context, const cWString& rest) {
    const bool shown = IsStencilShown();
    AppendCommandResult(context, shown ? u"on" : u"off");
    // The one setter at hand is a switch, so it may run only when the wanted state differs from
    // the present one; "on" while shown would otherwise hide the stencil. Other words just query.
    if ((Begins(rest, u"on", 2) && !shown) || (Begins(rest, u"off", 3) && shown))
        SwitchShowStencil();
}

// Expects the text with its own keyword still in front. An on, off or toggle word may follow, then
// "value" and a percentage; either part can be left out. Without a clip it answers "off 0" and
// changes nothing.
void LayerAttenuationCommand(cCommandContext& context, const cWString& arguments) {
    const cMultiProject* clip = GetCurrentProject();
    const bool oldOn = clip != nullptr && clip->mAttenuationActive != 0;
    const double oldValue = clip != nullptr ? clip->mAttenuation : 0.0;
    AppendCommandResult(context, cWString(u"LayerAttenuation ") + (oldOn ? u"on" : u"off") +
                                     cWString::Format(u" %d", int32_t(oldValue * 100)));
    bool on = oldOn;
    double value = oldValue;
    cWString rest = AfterFirstWord(arguments);
    // Each branch that recognises a word also steps past it. If none matches, rest stays put, so
    // "LayerAttenuation value 30" still reaches the value test below.
    if (Begins(rest, u"0", 1) || Begins(rest, u"off", 3)) {
        on = false;
        rest = AfterFirstWord(rest);
    } else if (Begins(rest, u"toggle", 6)) {
        on = !oldOn;
        rest = AfterFirstWord(rest);
    } else if (Begins(rest, u"1", 1) || Begins(rest, u"on", 2)) {
        on = true;
        rest = AfterFirstWord(rest);
    }
    if (Begins(rest, u"value", 5)) {
        ParseCommandNumbers(AfterFirstWord(rest), 1);
        // Scripts give a percentage, the clip holds a fraction: 30 becomes 0.3, and 150 is clamped
        // to 1.0.
        value = std::clamp(CommandRealArgs[0], 0.0, 100.0) / 100.0;
    }
    // Setting what is already set skips both the setter and the refresh.
    if (clip != nullptr && (on != oldOn || value != oldValue)) {
        SetLayerAttenuation(on, value);
        RefreshDisplayOptionsForClip();
    }
}

void CvDisplay(cCommandContext& context, const cWString& arguments) {
    cWString text = arguments;
    // Begins compares from the first character, so leading blanks would hide every keyword.
    text.TrimLeft();
    // Must stay ahead of the "stencil" test, which would also match this word.
    if (Begins(text, u"stencilcolor", 12)) {
        StencilColourCommand(context, AfterFirstWord(text));
    } else if (Begins(text, u"stencil", 7)) {
        StencilCommand(context, AfterFirstWord(text));
    } else if (Begins(text, u"PixelInterpolation", 11)) {
        // Eleven letters, "PixelInterp", are enough to get here. This branch appends no answer.
        ParseCommandNumbers(AfterFirstWord(text), 1);
        SetSubPixelZoomRatio(CommandRealArgs[0]);
    } else if (Begins(text, u"LayerAttenuation", 11)) {
        LayerAttenuationCommand(context, text);
    } else {
        const cMultiProject* clip = GetCurrentProject();
        const bool all = clip != nullptr && clip->mAllLayersDisplay != 0;
        AppendCommandResult(context, all ? u"All" : u"Current");
        // 0 asks for the current layer, 1 for all, and -1 toggles. An empty text or an unknown
        // word also ends at -1, so a bare cv_display changes the state.
        const int32_t state = Begins(text, u"0", 1) || Begins(text, u"cur", 2)  ? 0
                              : Begins(text, u"1", 1) || Begins(text, u"al", 2) ? 1
                                                                                : -1;
        SetAllLayersDisplay(state);
    }
}

// Clears the current image to transparency, or with a non-zero number to the B pen's colour.
void CvClear(cCommandContext& /*context*/, const cWString& arguments) {
    ParseCommandNumbers(arguments, 1);
    // The pen colour may be null; the clear then falls back to transparency even with a non-zero
    // number.
    const cRGBAPixel* bPen = GetMainPaintContext().bPenColour;
    ClearCurrentImage(CommandIntArgs[0] != 0 && bPen != nullptr ? *bPen : cRGBAPixel{});
}

// Alpha 255 with the three numbers in the red, green and blue bytes; the numbers are or-ed in as they are.
uint32_t OpaqueColour(int32_t r, int32_t g, int32_t b) {
    return 0xff000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// Sets the background's colours and mode; answers the mode from before with the colours as they are now.
void CvBackground(cCommandContext& context, const cWString& arguments) {
    const cMultiProject* clip = GetCurrentProject();
    // Has to be read ahead of the setters below, which change these flags. Without a clip it is 0
    // and the answer is "none".
    const uint32_t before = clip != nullptr ? clip->mBackgroundFlags & cMultiProject::kBackgroundModeMask : 0;
    if (Begins(arguments, u"color", 5)) {
        ParseCommandNumbers(AfterFirstWord(arguments), 3);
        // The false flag leaves the second colour as it was, so an earlier checker colour survives
        // a switch to plain.
        SetBackgroundColors(true, OpaqueColour(CommandIntArgs[0], CommandIntArgs[1], CommandIntArgs[2]), false, 0);
        SetBackgroundMode(1);
    } else if (Begins(arguments, u"check", 5)) {
        ParseCommandNumbers(AfterFirstWord(arguments), 6);
        SetBackgroundColors(true, OpaqueColour(CommandIntArgs[0], CommandIntArgs[1], CommandIntArgs[2]), true,
                            OpaqueColour(CommandIntArgs[3], CommandIntArgs[4], CommandIntArgs[5]));
        SetBackgroundMode(2);
    } else if (Begins(arguments, u"black", 5) || Begins(arguments, u"none", 4)) {
        // Changes the mode alone; both colours stay stored.
        SetBackgroundMode(0);
    }
    // Read after the setters, unlike the mode. From a plain background, "check 1 2 3 4 5 6"
    // therefore answers "color 1 2 3": the old mode with the new first colour.
    const uint32_t first = clip != nullptr ? clip->mBackgroundColor1 : 0;
    const uint32_t second = clip != nullptr ? clip->mBackgroundColor2 : 0;
    if (before == cMultiProject::kBackgroundPlain) {
        AppendCommandResult(context, cWString::Format(u"color %d %d %d", ColourChannel(first, 16),
                                                      ColourChannel(first, 8), ColourChannel(first, 0)));
    } else if (before == cMultiProject::kBackgroundChecker) {
        AppendCommandResult(context, cWString::Format(u"check %d %d %d %d %d %d", ColourChannel(first, 16),
                                                      ColourChannel(first, 8), ColourChannel(first, 0),
                                                      ColourChannel(second, 16), ColourChannel(second, 8),
                                                      ColourChannel(second, 0)));
    } else {
        AppendCommandResult(context, u"none");
    }
}

} // namespace

namespace {

// cv_ghostline on x1 y1 x2 y2: the guide line over the current clip's views, or none; nothing during a screen lock.
void CvGhostLine(cCommandContext& /*context*/, const cWString& arguments) {
    if (IsScreenLocked())
        return;
    // The first number is read as an integer switch, the four coordinates as reals so that 20.5
    // keeps its fraction.
    ParseCommandNumbers(arguments, 5);
    SetGhostLine(GetCurrentProject(), CommandIntArgs[0] != 0, CommandRealArgs[1], CommandRealArgs[2],
                 CommandRealArgs[3], CommandRealArgs[4]);
}

} // namespace

// The handlers have internal linkage, so these rows are the one way for scripts to reach them.
void InstallDisplayCommands() {
    SetCommandHandler("cv_ghostline", CvGhostLine);
    SetCommandHandler("cv_background", CvBackground);
    SetCommandHandler("cv_display", CvDisplay);
    SetCommandHandler("cv_clear", CvClear);
}
