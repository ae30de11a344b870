#include "effects/filters/color_factory.h"

#include <algorithm>
#include <memory>

#include "foundation/formula.h"
#include "image/rgba_block.h"

namespace {

struct cFormulaDeleter {
    void operator()(cExpressionProgram* program) const { FreeExpression(program); }
};
using tFormulaProgramPtr = std::unique_ptr<cExpressionProgram, cFormulaDeleter>;

bool IsBlankFormula(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    return true;
}

// A formula's value read back as a colour byte: trunc(value x 255) held within 0..255 (NaN gives 0).
uint8_t ColorFactoryByte(double value) {
    const double scaled = value * 255.0;
    if (!(scaled > 0.0))
        return 0;
    if (scaled >= 255.0)
        return 255;
    return static_cast<uint8_t>(scaled);
}

// Compiles the three formulas and counts the work they would do over an image of the size; the outcome says whether
// they may run.
cColorFactoryOutcome CompileColorFactory(int64_t width, int64_t height, const cWString& start, const cWString& row,
                                         const cWString& pixel, int64_t workLimit, tFormulaProgramPtr (&programs)[3]) {
    cColorFactoryOutcome outcome;
    const cWString* texts[3] = {&start, &row, &pixel};
    for (int32_t i = 0; i < 3; ++i) {
        const cNarrowText narrow(*texts[i]);
        // A blank formula does nothing: it compiles as no statement at all, which is no error to report.
        const bool blank = IsBlankFormula(narrow.View());
        const std::string text = blank ? std::string() : std::string(narrow.View()) + ";";
        std::string diagnostics;
        bool failed = false;
        programs[i].reset(CompileExpression(text.c_str(), &diagnostics, &failed));
        if (programs[i] == nullptr) {
            outcome.result = eColorFactoryResult::kTooMuchWork; // no memory for the program
            return outcome;
        }
        if (failed && !blank) {
            outcome.result = eColorFactoryResult::kFormulaRefused;
            outcome.formula = i;
            outcome.diagnostics = diagnostics;
            return outcome;
        }
    }
    // Compiled programs only jump forward, so one run executes at most its instruction count.
    const int64_t work = programs[0]->count + height * programs[1]->count + width * height * programs[2]->count;
    if (work > workLimit)
        outcome.result = eColorFactoryResult::kTooMuchWork;
    return outcome;
}

} // namespace

cColorFactoryOutcome CheckColorFactory(int32_t width, int32_t height, const cWString& start, const cWString& row,
                                       const cWString& pixel, int64_t workLimit) {
    tFormulaProgramPtr programs[3];
    return CompileColorFactory(width, height, start, row, pixel, workLimit, programs);
}

cColorFactoryOutcome RunColorFactory(const cRGBABlock& source, cRGBABlock& destination, const cWString& start,
                                     const cWString& row, const cWString& pixel, int64_t workLimit) {
    const int64_t width = source.Width();
    const int64_t height = source.Height();
    tFormulaProgramPtr programs[3];
    const cColorFactoryOutcome outcome =
        CompileColorFactory(width, height, start, row, pixel, workLimit, programs);
    if (outcome.result != eColorFactoryResult::kDone)
        return outcome;
    if (width > destination.Width() || height > destination.Height())
        return outcome;

    cExpressionVariables variables;
    variables.Clear();
    variables.Set('W', double(width));
    variables.Set('H', double(height));
    RunExpression(programs[0].get(), variables);
    // A true division: byte / 255 x 255 gives the byte back for every byte, so a formula that leaves a colour alone
    // keeps it (the product with the rounded reciprocal falls just short of some bytes and would lose one).
    auto unit = [](uint8_t byte) { return byte / 255.0; };
    for (int32_t y = 0; y < height; ++y) {
        variables.Set('Y', y);
        RunExpression(programs[1].get(), variables);
        for (int32_t x = 0; x < width; ++x) {
            cRGBAPixel in = source.At(x, y);
            if (in.a == 0) {
                in = cRGBAPixel{0, 0, 0, 0};
            } else if (in.a != 255) {
                // A colour above its alpha (not a valid premultiplied pixel) reads as full.
                auto straight = [alpha = int32_t(in.a)](uint8_t c) { return uint8_t(std::min(c * 255 / alpha, 255)); };
                in.r = straight(in.r);
                in.g = straight(in.g);
                in.b = straight(in.b);
            }
            variables.Set('X', x);
            variables.Set('R', unit(in.r));
            variables.Set('G', unit(in.g));
            variables.Set('B', unit(in.b));
            variables.Set('A', unit(in.a));
            RunExpression(programs[2].get(), variables);
            cRGBAPixel out;
            out.r = ColorFactoryByte(variables.Get('R'));
            out.g = ColorFactoryByte(variables.Get('G'));
            out.b = ColorFactoryByte(variables.Get('B'));
            out.a = ColorFactoryByte(variables.Get('A'));
            if (out.a == 0) {
                out = cRGBAPixel{0, 0, 0, 0};
            } else if (out.a != 255) {
                auto premultiply = [alpha = uint32_t(out.a)](uint8_t c) {
                    const uint32_t t = c * alpha + 128;
                    return uint8_t((t + (t >> 8)) >> 8);
                };
                out.r = premultiply(out.r);
                out.g = premultiply(out.g);
                out.b = premultiply(out.b);
            }
            destination.At(x, y) = out;
        }
    }
    return outcome;
}
