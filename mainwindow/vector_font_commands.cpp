/*
 * Gives scripts access to the font list and to the settings of the text tool. The three list
 * queries only read numbers and answer a name; the other commands first go through
 * SelectTextToolFor, so running one also switches the current tool, and they stop after "ERROR"
 * when that fails. Most setting commands are templates over a setter and answer what that setter
 * returns. Numbers pass through the shared argument arrays, which ParseCommandNumbers must fill
 * before they are read.
 */
#include "mainwindow/vector_font_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/wide_string.h"
#include "image/vector_font_list.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/text/text_font_settings.h"
#include "tools/text/text_tool.h"

namespace {

constexpr double kDegreesToRadians = 3.141592653589793 / 180.0;

// The text tool made current; null, with "ERROR" answered, when the layer refuses it or no text tool could be made.
cTextTool* SelectTextToolFor(cCommandContext& context) {
    cTextTool* tool = nullptr;
    // A refused switch and a current tool that is not a text tool both leave the pointer null, so
    // the single check below answers for either failure.
    if (SelectToolKind(kToolKindTextTool)) {
        tool = AsTextTool(GetCurrentTool());
    }
    if (tool == nullptr) {
        AppendCommandResult(context, u"ERROR");
    }
    return tool;
}

// The n-th number read: one that is not finite counts as unreadable (0), the others are held within the magnitude
// the painting engines take from scripts.
double RealArg(int32_t n) {
    const double value = CommandRealArgs[n];
    // The finite test has to come first: clamping a NaN gives NaN back, and an infinity would turn
    // into the limit instead of 0.
    return std::isfinite(value) ? std::clamp(value, -kCommandCoordinateLimit, kCommandCoordinateLimit) : 0.0;
}

// A width or radius: whole, 0 and up, within the same magnitude.
int32_t WidthArg(int32_t n) {
    // The fraction is cut before clamping, so 3.9 gives 3 and -2 gives 0. The clamp precedes the
    // cast because converting a double outside the range of int32_t is undefined.
    return int32_t(std::clamp(std::trunc(RealArg(n)), 0.0, kCommandCoordinateLimit));
}

void CvVfGetFont(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 1);
    AppendCommandResult(context, GetFontFamilyName(CommandIntArgs[0]));
}

void CvVfGetScript(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 2);
    AppendCommandResult(context, GetVectorFontScript(CommandIntArgs[0], CommandIntArgs[1]));
}

void CvVfGetStyle(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 2);
    AppendCommandResult(context, GetVectorFontStyle(CommandIntArgs[0], CommandIntArgs[1]));
}

void CvVfText(cCommandContext& context, const cWString& arguments) {
    cTextTool* tool = SelectTextToolFor(context);
    // With empty text the tool is still selected, but its brush stays as it was and nothing is
    // answered.
    if (tool != nullptr && !arguments.IsEmpty()) {
        MakeTextBrush(tool, arguments);
    }
}

void CvVfSetFont(cCommandContext& context, const cWString& arguments) {
    cTextTool* tool = SelectTextToolFor(context);
    if (tool != nullptr && !arguments.IsEmpty()) {
        SetTextFontByName(tool, arguments);
    }
}

void CvVfStringSize(cCommandContext& context, const cWString& arguments) {
    if (cTextTool* tool = SelectTextToolFor(context)) {
        AppendCommandResult(context, cWString::Format(u"%f", GetStringLength(tool, arguments)));
    }
}

// A command of one real-valued setting; the angle's degrees go to its setter in radians.
template <double (*kSetter)(cTextTool*, double), bool kDegrees = false>
void CvVfReal(cCommandContext& context, const cWString& arguments) {
    if (cTextTool* tool = SelectTextToolFor(context)) {
        ParseCommandNumbers(arguments, 1);
        // For the angle, 90 is passed on as about 1.5708. The setter's return value is printed as
        // it comes, without conversion back to degrees.
        const double value = kDegrees ? RealArg(0) * kDegreesToRadians : RealArg(0);
        AppendCommandResult(context, cWString::Format(u"%f", kSetter(tool, value)));
    }
}

template <int32_t (*kSetter)(cTextTool*, int32_t)> void CvVfInt(cCommandContext& context, const cWString& arguments) {
    if (cTextTool* tool = SelectTextToolFor(context)) {
        ParseCommandNumbers(arguments, 1);
        // Fractions and negative input never reach the setter: 7.9 arrives as 7 and -4 as 0.
        AppendCommandResult(context, cWString::Format(u"%d", kSetter(tool, WidthArg(0))));
    }
}

template <uint32_t (*kSetter)(cTextTool*, int32_t, int32_t, int32_t)>
void CvVfColour(cCommandContext& context, const cWString& arguments) {
    if (cTextTool* tool = SelectTextToolFor(context)) {
        ParseCommandNumbers(arguments, 3);
        const uint32_t previous = kSetter(tool, CommandIntArgs[0], CommandIntArgs[1], CommandIntArgs[2]);
        // The setter's answer is one packed number with the first component in bits 16 to 23, so
        // 0xFF8000 is written as "255 128 0".
        AppendCommandResult(context, cWString::Format(u"%d %d %d", int32_t((previous >> 16) & 0xFF),
                                                      int32_t((previous >> 8) & 0xFF), int32_t(previous & 0xFF)));
    }
}

// cv_vfitalic percent: the lean held within what the text is drawn with in time.
void CvVfItalic(cCommandContext& context, const cWString& arguments) {
    if (cTextTool* tool = SelectTextToolFor(context)) {
        ParseCommandNumbers(arguments, 1);
        // RealArg has already turned NaN into 0, so the narrower clamp always works on an ordinary
        // number.
        const double percent = std::clamp(RealArg(0), -kTextItalicLimit, kTextItalicLimit);
        AppendCommandResult(context, cWString::Format(u"%f", SetTextItalic(tool, percent)));
    }
}

struct cVectorFontCommand {
    const char* name;
    tCommandHandler handler;
};

// Two pairs of names share a handler: cv_textbrush with cv_vftext, and cv_vfouline with
// cv_vfoutline. Scripts can use either spelling, so a change to one handler affects both names.
// Only cv_vfrotate asks for the conversion from degrees.
const cVectorFontCommand kVectorFontCommands[] = {
    {"cv_textbrush", CvVfText},
    {"cv_vfgetfont", CvVfGetFont},
    {"cv_vfgetscript", CvVfGetScript},
    {"cv_vfgetstyle", CvVfGetStyle},
    {"cv_vftext", CvVfText},
    {"cv_vfsetfont", CvVfSetFont},
    {"cv_vfstringsize", CvVfStringSize},
    {"cv_vfrotate", CvVfReal<SetTextRotate, true>},
    {"cv_vfsize", CvVfReal<SetTextSize>},
    {"cv_vfspace", CvVfReal<SetTextSpace>},
    {"cv_vfitalic", CvVfItalic},
    {"cv_vftracking", CvVfReal<SetTextTrack>},
    {"cv_vfscale", CvVfReal<SetTextXScale>},
    {"cv_vfouline", CvVfInt<SetTextOutline>},
    {"cv_vfoutline", CvVfInt<SetTextOutline>},
    {"cv_vfborder", CvVfInt<SetTextBorder>},
    {"cv_vfbordercolor", CvVfColour<SetTextBorderColor>},
    {"cv_vfsmooth", CvVfInt<SetTextSmooth>},
    {"cv_vfglow", CvVfInt<SetTextGlow>},
    {"cv_vfglowcolor", CvVfColour<SetTextGlowColor>},
};

} // namespace

void InstallVectorFontCommands() {
    // A handler becomes reachable only through its row in the table, so a new command needs an
    // entry there and no change here.
    for (const cVectorFontCommand& command : kVectorFontCommands) {
        SetCommandHandler(command.name, command.handler);
    }
}
