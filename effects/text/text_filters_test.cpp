// The text effects on a real clip: the glyphs they draw against FreeType's own rendering of the font file; the
// multi-line effect's lines (made, copied one line step further, named, removed), its roll and crawl, its import from
// text files and the clipboard, its alignment and its canvas editors; the single-line effect's defaults and reset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "config/localisation.h"
#include "document/internal/clip_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_enhanced_text.h"
#include "effects/params/parameter_action.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_font.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_text.h"
#include "effects/text/multi_line_text_filter.h"
#include "effects/text/simple_text_filter.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/user_interaction.h"
#include "image/internal/freetype_face_test_support.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cFSFMultiLineSimpleText;
using nFilterStack::cFSFSimpleText;
using nFilterStack::cPathPoint2D;
using nFilterStack::cTextLineParameters;
using nFilterStack::nFSFMultiLineSimpleTextLOCAL::cTextArray;

constexpr int32_t kTitleWidth = 240;
constexpr int32_t kTitleHeight = 120;
constexpr uint32_t kTitleBlack = 0xFF000000u;

std::u16string TitleText(const cWString& text) {
    return std::u16string(text.Text(), size_t(text.Length()));
}

// The name of line n as the line list gives it.
std::u16string LineName(int32_t n) {
    return TitleText(GetLocalizedText(44021) + cWString::Format(u" %d", n));
}

class TextFiltersClip : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(kTitleWidth, kTitleHeight, u"Titles");
        mSource = std::make_unique<cRGBABlock>(kTitleWidth, kTitleHeight);
        mSource->Fill(&kTitleBlack);
    }

    // The picture the filter renders from the black source; the coverage the render leaves in the context's work
    // mask goes to the optional output.
    std::unique_ptr<cRGBABlock> Draw(nFilterStack::cFilter& filter, int32_t fieldMode = 0, int32_t frame = 0,
                                     std::vector<uint16_t>* coverage = nullptr) {
        auto out = std::make_unique<cRGBABlock>(kTitleWidth, kTitleHeight);
        cFilterRenderContext context(kTitleWidth, kTitleHeight, 25.0, 1.0, fieldMode, 0, 100, frame, 1.0, false);
        filter.SetTime(frame);
        filter.Render(mSource.get(), out.get(), context);
        if (coverage != nullptr) {
            coverage->clear();
            for (int32_t y = 0; y < kTitleHeight; ++y)
                coverage->insert(coverage->end(), context.WorkMask()->Row(y), context.WorkMask()->Row(y) + kTitleWidth);
        }
        return out;
    }

    // The rows and columns that hold any red ink (-1 when none).
    static void InkBox(const cRGBABlock& image, int32_t box[4]) {
        box[0] = box[1] = 1 << 30;
        box[2] = box[3] = -1;
        for (int32_t y = 0; y < image.Height(); ++y)
            for (int32_t x = 0; x < image.Width(); ++x)
                if (image.Pixels()[y * image.Width() + x].r > 0) {
                    box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
                    box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
                }
        if (box[2] < 0)
            box[0] = box[1] = -1;
    }

    // A line of the multi-line effect with the defaults, then the text, font, size, place and justification.
    static cTextLineParameters AddLine(cFSFMultiLineSimpleText& filter, const char16_t* text, double size, double x,
                                       double y, int32_t justification) {
        filter.Lines()->CreateItem(cTextArray::kKindDefault);
        const cTextLineParameters line = filter.Lines()->Line(filter.LineCount() - 1);
        line.text->SetValue(cWString(text));
        line.font->SetValue(
            nWindowingSystem::cVectorialFontInfo(cWString(u"DejaVu Sans"), nWindowingSystem::kFontCharsetAnsi, 0));
        line.size->SetValue(size);
        line.position->SetValue(cPathPoint2D{x, y, 0});
        line.justification->SetValue(justification);
        return line;
    }

    std::unique_ptr<cRGBABlock> mSource;
};

// Letters whose outlines are straight lines, drawn white over black by both effects at whole and fractional pen
// positions: the glyph coverage each pixel gets is FreeType's coverage of the letters there within 1 LSB, and the
// picture is that coverage of white over black (the composition rounds down, by 2 LSB at most).
TEST_F(TextFiltersClip, BothEffectsDrawTheGlyphCoverageFreeTypeGives) {
    nFreeTypeTest::cFreeTypeFace face("DejaVu Sans");
    ASSERT_TRUE(face.Valid()) << "the test font is installed";
    struct cCase {
        bool multi;
        const char16_t* text;
        double size, x, y;
    } cases[] = {
        {false, u"HIL", 40, 20, 80},
        {false, u"TEL", 33, 30.25, 70.5},
        {true, u"LIFE", 48, 12.5, 90.75},
        {true, u"HT", 25, 100, 40},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::string(c.multi ? "multi-line " : "single-line ") + std::to_string(c.size));
        std::unique_ptr<cRGBABlock> drawn;
        std::vector<uint16_t> coverage;
        cFilterStack stack(cWString(u"titles"));
        if (c.multi) {
            cFSFMultiLineSimpleText filter(&stack);
            AddLine(filter, c.text, c.size, c.x, c.y, nRender8::cEnhancedText::kStart);
            drawn = Draw(filter, 0, 0, &coverage);
        } else {
            cFSFSimpleText filter(&stack);
            const cTextLineParameters& line = filter.Line();
            line.text->SetValue(cWString(c.text));
            line.font->SetValue(
                nWindowingSystem::cVectorialFontInfo(cWString(u"DejaVu Sans"), nWindowingSystem::kFontCharsetAnsi, 0));
            line.size->SetValue(c.size);
            line.position->SetValue(cPathPoint2D{c.x, c.y, 0});
            line.justification->SetValue(nRender8::cEnhancedText::kStart);
            line.face.colour->SetValue(cRGBAPixel{255, 255, 255, 255});
            drawn = Draw(filter, 0, 0, &coverage);
        }
        const std::u16string text(c.text);
        const std::vector<double> steps = face.Steps(text, c.size);
        std::vector<double> expected(size_t(kTitleWidth) * kTitleHeight, 0.0);
        double pen = c.x;
        for (size_t i = 0; i < text.size(); ++i) {
            const std::vector<double> letter = face.Render(text[i], c.size, pen, c.y, kTitleWidth, kTitleHeight);
            ASSERT_EQ(letter.size(), expected.size());
            for (size_t k = 0; k < letter.size(); ++k)
                expected[k] += letter[k];
            pen += steps[i];
        }
        int32_t bad = 0;
        double inked = 0;
        for (int32_t y = 0; y < kTitleHeight; ++y)
            for (int32_t x = 0; x < kTitleWidth; ++x) {
                const double want = std::min(1.0, expected[size_t(y) * kTitleWidth + x]) * 255.0;
                const cRGBAPixel got = drawn->Pixels()[y * kTitleWidth + x];
                const double covered = coverage[size_t(y) * kTitleWidth + x] / 257.0;
                inked += covered;
                EXPECT_EQ(got.a, 255);
                if ((std::abs(std::lround(covered) - std::lround(want)) > 1 || got.r > covered + 0.5 ||
                     got.r < covered - 2.0) &&
                    ++bad <= 5)
                    ADD_FAILURE() << x << "," << y << ": " << covered << " (" << int32_t(got.r) << ") against " << want;
            }
        EXPECT_GT(inked, 255.0 * c.size);
    }
}

// Roll and crawl: a block of two lines below the frame at 0 %, above (left of) it at 100 %, and linear between, so
// that at 50 % the block is centred and at 25 % a quarter of the way; the unscrolled place plays no part.
TEST_F(TextFiltersClip, RollAndCrawlMoveTheWholeBlockByThePercentage) {
    cFilterStack stack(cWString(u"titles"));
    cFSFMultiLineSimpleText filter(&stack);
    for (const cTextLineParameters& line :
         {AddLine(filter, u"ROLL", 20, 30, 30, 1), AddLine(filter, u"CRAWL", 20, 30, 60, 1)})
        line.face.colour->SetValue(cRGBAPixel{0, 0, 255, 255});
    filter.ScrollMode()->SetValue(cFSFMultiLineSimpleText::eScrollModeNone);
    int32_t still[4];
    InkBox(*Draw(filter), still);
    ASSERT_GE(still[0], 0);
    const double box[4] = {filter.UnionBox()[0], filter.UnionBox()[1], filter.UnionBox()[2], filter.UnionBox()[3]};
    const double w = box[2] - box[0], h = box[3] - box[1];

    struct cCase {
        int32_t mode;
        double percent;
        bool visible;
        double at; // the block's expected left (crawl) or top (roll) edge of its measured box
    } cases[] = {
        {1, 0, false, 0},
        {1, 100, false, 0},
        {1, 50, true, (kTitleHeight - h) / 2},
        {1, 25, true, kTitleHeight - 0.25 * (kTitleHeight + h)},
        {2, 0, false, 0},
        {2, 50, true, (kTitleWidth - w) / 2},
        {2, 75, true, kTitleWidth - 0.75 * (kTitleWidth + w)},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " at " + std::to_string(c.percent));
        filter.ScrollMode()->SetValue(c.mode);
        filter.ScrollPosition()->SetValue(c.percent);
        int32_t ink[4];
        InkBox(*Draw(filter), ink);
        if (!c.visible) {
            EXPECT_EQ(ink[0], -1) << "nothing of the block shows";
            continue;
        }
        ASSERT_GE(ink[0], 0);
        // The ink keeps its place inside the block's box.
        if (c.mode == 1) {
            EXPECT_NEAR(filter.ScrollY(), c.at - box[1], 1e-9);
            EXPECT_NEAR(ink[1] - still[1], filter.ScrollY(), 1.0);
            EXPECT_EQ(ink[0], still[0]);
        } else {
            EXPECT_NEAR(filter.ScrollX(), c.at - box[0], 1e-9);
            EXPECT_NEAR(ink[0] - still[0], filter.ScrollX(), 1.0);
            EXPECT_EQ(ink[1], still[1]);
        }
    }
}

// Interlaced output: the odd rows take the scroll position at the frame, the even rows the one at frame + 0.5.
TEST_F(TextFiltersClip, EachFieldScrollsAtItsOwnTime) {
    cFilterStack stack(cWString(u"titles"));
    cFSFMultiLineSimpleText filter(&stack);
    AddLine(filter, u"FIELDS", 24, 10, 30, 1).face.colour->SetValue(cRGBAPixel{0, 0, 255, 255});
    filter.ScrollMode()->SetValue(cFSFMultiLineSimpleText::eScrollModeHorizontal);
    filter.KeyList()->SetTime(0, false);
    filter.ScrollPosition()->SetValue(20);
    filter.ScrollPosition()->ToggleKey();
    filter.KeyList()->SetTime(10, false);
    filter.ScrollPosition()->SetValue(80);
    const std::unique_ptr<cRGBABlock> interlaced = Draw(filter, 1, 4);
    auto leftmost = [](const cRGBABlock& image, int32_t parity) {
        int32_t left = 1 << 30;
        for (int32_t y = parity; y < image.Height(); y += 2)
            for (int32_t x = 0; x < image.Width(); ++x)
                if (image.Pixels()[y * image.Width() + x].r > 0)
                    left = std::min(left, x);
        return left;
    };
    const std::unique_ptr<cRGBABlock> atFrame = Draw(filter, 0, 4);
    filter.SetTime(4.5);
    auto half = std::make_unique<cRGBABlock>(kTitleWidth, kTitleHeight);
    cFilterRenderContext context(kTitleWidth, kTitleHeight, 25.0, 1.0, 0, 0, 100, 4, 1.0, false);
    filter.Render(mSource.get(), half.get(), context);
    EXPECT_EQ(leftmost(*interlaced, 1), leftmost(*atFrame, 1));
    EXPECT_EQ(leftmost(*interlaced, 0), leftmost(*half, 0));
    EXPECT_LT(leftmost(*half, 0), leftmost(*atFrame, 0)) << "the crawl moves left between the fields";
}

TEST_F(TextFiltersClip, ANewOrResetMultiLineEffectHasNoLinesAndPassesItsSourceThrough) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFMultiLineSimpleText::StaticClassAUID()), cWString(u"MultiLineSimpleText"));
    EXPECT_EQ(RegisteredFilterName(cFSFSimpleText::StaticClassAUID()), cWString(u"SimpleText"));
    cFilterStack stack(cWString(u"titles"));
    cFSFMultiLineSimpleText filter(&stack);
    ASSERT_EQ(filter.ParameterCount(), 7);
    for (int32_t mode : {0, 1, 2})
        EXPECT_TRUE(
            Draw(filter, mode)->IsEmpty() == false &&
            std::memcmp(Draw(filter, mode)->Pixels(), mSource->Pixels(), size_t(kTitleWidth) * kTitleHeight * 4) == 0);
    AddLine(filter, u"gone", 20, 10, 10, 1);
    filter.Reset();
    EXPECT_EQ(filter.LineCount(), 0);
    EXPECT_EQ(filter.LineEngine(0), nullptr);
}

// Lines are named by a counter that never repeats until every line went; a copy line takes the look of the line
// before it one line step further (a key where the position is animated); the first line keeps every default.
TEST_F(TextFiltersClip, LinesAreNamedCopiedOneStepFurtherAndRemoved) {
    cFilterStack stack(cWString(u"titles"));
    cFSFMultiLineSimpleText filter(&stack);
    cTextArray& lines = *filter.Lines();
    lines.CreateItem(cTextArray::kKindCopy);
    const cTextLineParameters first = lines.Line(0);
    EXPECT_EQ(first.position->Value().x, 50);
    EXPECT_DOUBLE_EQ(first.position->Value().y, kTitleHeight * 0.2);
    EXPECT_EQ(first.size->Value(), 30);
    EXPECT_EQ(first.justification->Value(), nRender8::cEnhancedText::kCentred);
    first.size->SetValue(44);
    first.outlineOn->SetValue(true);
    filter.KeyList()->SetTime(5, false);
    first.position->ToggleKey();
    first.position->SetValue(cPathPoint2D{70, 20, 0});
    lines.CreateItem(cTextArray::kKindCopy);
    lines.CreateItem(cTextArray::kKindDefault);
    ASSERT_EQ(filter.LineCount(), 3);
    const cTextLineParameters second = lines.Line(1);
    EXPECT_EQ(second.size->Value(), 44);
    EXPECT_TRUE(second.outlineOn->Value());
    EXPECT_EQ(second.position->Value().x, 70);
    EXPECT_EQ(second.position->Value().y, 50);
    EXPECT_TRUE(second.position->HasKeyAt()) << "a key at the current time";
    EXPECT_EQ(lines.Line(2).size->Value(), 30) << "a new line of defaults";
    EXPECT_EQ(lines.Value(), 2);
    ASSERT_NE(filter.LineEngine(2), nullptr);

    auto name = [&](int32_t i) { return TitleText(lines.Child(i)->Name()); };
    EXPECT_EQ(name(1), LineName(2));
    lines.SetValue(1);
    lines.RemoveCurrent();
    EXPECT_EQ(filter.LineCount(), 2);
    EXPECT_EQ(filter.LineEngine(2), nullptr) << "the engine went with its line";
    lines.CreateItem(cTextArray::kKindDefault);
    EXPECT_EQ(name(2), LineName(4));
    lines.RemoveAll();
    lines.CreateItem(cTextArray::kKindDefault);
    EXPECT_EQ(name(0), LineName(1));
    // Copying another kind copies nothing.
    lines.CreateItem(cTextArray::kKindDefault);
    lines.Line(1).size->SetValue(12);
    lines.CopyItem(lines.Child(0), lines.Child(1), 2);
    EXPECT_EQ(lines.Line(0).size->Value(), 30);
    lines.CopyItem(lines.Child(0), lines.Child(1), 1);
    EXPECT_EQ(lines.Line(0).size->Value(), 12);
}

// A saved effect loads its lines back with their names and values, one engine each, and never opens the chooser.
TEST_F(TextFiltersClip, SavedLinesComeBackWithTheirEngines) {
    cFilterStack stack(cWString(u"titles"));
    cFSFMultiLineSimpleText filter(&stack);
    AddLine(filter, u"one", 20, 10, 20, 1);
    AddLine(filter, u"two", 22, 10, 50, 2);
    filter.Lines()->SetValue(0);
    filter.Lines()->RemoveCurrent();
    AddLine(filter, u"three", 24, 10, 80, 0);
    cConfigFile file;
    ASSERT_TRUE(filter.Save(file, cFilePath(), cWString(u"Filter")));
    cFSFMultiLineSimpleText loaded(&stack);
    ASSERT_TRUE(loaded.Load(file, cFilePath(), cWString(u"Filter")));
    ASSERT_EQ(loaded.LineCount(), 2);
    EXPECT_EQ(TitleText(loaded.Lines()->Child(0)->Name()), LineName(2));
    EXPECT_EQ(TitleText(loaded.Lines()->Child(1)->Name()), LineName(3));
    EXPECT_EQ(TitleText(loaded.Lines()->Line(1).text->Value()), u"three");
    EXPECT_EQ(loaded.Lines()->Line(0).justification->Value(), 2);
    EXPECT_NE(loaded.LineEngine(1), nullptr);
    EXPECT_EQ(loaded.LineEngine(2), nullptr);
    EXPECT_EQ(std::memcmp(Draw(loaded)->Pixels(), Draw(filter)->Pixels(), size_t(kTitleWidth) * kTitleHeight * 4), 0);
}

// Text files: line endings taken off, tabs widened, long lines cut into reads of 4094 bytes, at most 500 reads, the
// encoding of a byte-order mark followed; a file that is not text is refused with a message and adds nothing.
TEST_F(TextFiltersClip, TextFilesFillTheLines) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("text_import_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    struct cCase {
        const char* name;
        std::string bytes;
        std::vector<std::u16string> lines; // the first ones only
        int32_t count;
        bool refused;
    } cases[] = {
        {"crlf", "a\r\n\r\nb\r\n", {u"a", u"", u"b"}, 3, false},
        {"tab", "x\ty", {u"x    y"}, 1, false},
        {"long", std::string(5000, 'w'), {std::u16string(4094, u'w'), std::u16string(906, u'w')}, 2, false},
        {"many",
         [] {
             std::string s;
             for (int i = 0; i < 600; ++i)
                 s += "l\n";
             return s;
         }(),
         {u"l"},
         500,
         false},
        {"utf8",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9\n",
         {u"caf\u00e9"},
         1,
         false},
        {"utf16",
         std::string("\xFF\xFE"
                     "h\0i\0\n\0\xAC\x20",
                     10),
         {u"hi", u"\u20ac"},
         2,
         false},
        {"binary", std::string("PK\x03\x04\0\0zip", 9), {}, 0, true},
        {"broken", "ok\n\xC3(\n", {}, 0, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.string() + "/" + c.name + ".txt";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::fclose(f);
        cFilterStack stack(cWString(u"titles"));
        cFSFMultiLineSimpleText filter(&stack);
        AddLine(filter, u"before", 20, 10, 20, 0);
        nBase::nUserInteraction::cWarningKeeper keeper;
        EXPECT_EQ(filter.ImportTextFile(PathOf(path)), !c.refused);
        EXPECT_EQ(keeper.TakeAll().size(), c.refused ? 1u : 0u);
        ASSERT_EQ(filter.LineCount(), 1 + c.count);
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const cTextLineParameters line = filter.Lines()->Line(int32_t(i) + 1);
            EXPECT_EQ(TitleText(line.text->Value()), c.lines[i]);
            EXPECT_EQ(line.justification->Value(), nRender8::cEnhancedText::kStart);
            EXPECT_DOUBLE_EQ(line.position->Value().y, 20 + 30.0 * double(i + 1)) << "one line step lower each";
        }
    }
    cFilterStack stack(cWString(u"titles"));
    cFSFMultiLineSimpleText filter(&stack);
    EXPECT_FALSE(filter.ImportTextFile(PathOf(folder.string() + "/missing.txt")));
    EXPECT_EQ(filter.LineCount(), 0);
    std::filesystem::remove_all(folder);
}

// The clipboard's text: carriage returns dropped, tabs widened, one line per line feed but none after the last.
TEST_F(TextFiltersClip, TheClipboardTextFillsTheLines) {
    struct cCase {
        const char16_t* text;
        std::vector<std::u16string> lines;
    } cases[] = {
        {u"x\ny\n", {u"x", u"y"}},
        {u"\nx", {u"", u"x"}},
        {u"a\r\n\tb", {u"a", u"    b"}},
        {u"", {}},
    };
    for (const cCase& c : cases) {
        cFilterStack stack(cWString(u"titles"));
        cFSFMultiLineSimpleText filter(&stack);
        EXPECT_EQ(filter.ImportText(cWString(c.text)), !c.lines.empty());
        ASSERT_EQ(filter.LineCount(), int32_t(c.lines.size()));
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(TitleText(filter.Lines()->Line(int32_t(i)).text->Value()), c.lines[i]);
    }
}

// Left edges line up whatever the justification; centring shares the position's x only.
TEST_F(TextFiltersClip, AligningMovesTheOtherLinesToTheCurrentOne) {
    cFilterStack stack(cWString(u"titles"));
    cFSFMultiLineSimpleText filter(&stack);
    AddLine(filter, u"Left", 20, 40, 20, nRender8::cEnhancedText::kStart);
    AddLine(filter, u"Centred line", 20, 120, 50, nRender8::cEnhancedText::kCentred);
    AddLine(filter, u"Right", 20, 200, 80, nRender8::cEnhancedText::kEnd);
    filter.Lines()->SetValue(0);
    filter.AlignAction()->SetValueNoKey(1);
    for (int32_t i = 0; i < 3; ++i)
        filter.MeasureLine(i);
    cPoint2D origin[3], advance, ascent;
    for (int32_t i = 0; i < 3; ++i)
        filter.LineEngine(i)->GetGlyphPositions(origin[i], advance, ascent, nullptr);
    EXPECT_NEAR(origin[1].x, origin[0].x, 1e-6);
    EXPECT_NEAR(origin[2].x, origin[0].x, 1e-6);
    filter.Lines()->SetValue(1);
    filter.AlignAction()->SetValueNoKey(2);
    EXPECT_EQ(filter.Lines()->Line(0).position->Value().x, filter.Lines()->Line(1).position->Value().x);
    EXPECT_EQ(filter.Lines()->Line(2).position->Value().x, filter.Lines()->Line(1).position->Value().x);
    EXPECT_EQ(filter.Lines()->Line(2).position->Value().y, 80) << "only x moves";
}

// The canvas in typing mode: one editor per line, the current line's editing; Tab and Shift+Tab wrap; Enter adds an
// empty line after the last and edits it; picking an editor makes its line current; handles mode has three objects
// per line.
TEST_F(TextFiltersClip, CanvasEditorsFollowTheCurrentLine) {
    cFilterStack stack(cWString(u"titles"));
    cFSFMultiLineSimpleText filter(&stack);
    AddLine(filter, u"one", 20, 40, 20, 1);
    AddLine(filter, u"two", 20, 40, 50, 1);
    std::unique_ptr<nFilterStack::cMetaHudContext> hud(filter.CreateHudContext());
    filter.AttachHud(hud.get());
    EXPECT_EQ(filter.HudObjectCount(), 6);
    filter.HudEdits()->SetValue(cFSFMultiLineSimpleText::eHudEditsText);
    ASSERT_EQ(filter.HudObjectCount(), 2);
    auto editor = [&](int32_t i) { return dynamic_cast<nFilterStack::cMetaEnhancedText*>(filter.HudObject(i)); };
    ASSERT_NE(editor(1), nullptr);
    EXPECT_TRUE(editor(1)->IsEditing());
    EXPECT_FALSE(editor(0)->IsEditing());
    filter.OnStepLine(1);
    EXPECT_EQ(filter.Lines()->Value(), 0) << "Tab on the last line wraps to the first";
    EXPECT_TRUE(editor(0)->IsEditing());
    filter.OnStepLine(-1);
    EXPECT_EQ(filter.Lines()->Value(), 1);
    filter.OnNewLine();
    ASSERT_EQ(filter.LineCount(), 3);
    EXPECT_EQ(filter.Lines()->Value(), 2);
    EXPECT_EQ(TitleText(filter.Lines()->Line(2).text->Value()), u"");
    EXPECT_EQ(filter.Lines()->Line(2).position->Value().y, 80);
    ASSERT_EQ(filter.HudObjectCount(), 3);
    filter.DrawHud(hud.get());
    EXPECT_TRUE(editor(2)->IsEditing());
    filter.OnHudObjectPicked(*filter.HudObject(0));
    EXPECT_EQ(filter.Lines()->Value(), 0);
    EXPECT_TRUE(editor(0)->IsEditing());
    EXPECT_FALSE(editor(2)->IsEditing());
    filter.DetachHud();
}

TEST_F(TextFiltersClip, SingleLineDefaultsResetAndCentre) {
    cFilterStack stack(cWString(u"titles"));
    cFSFSimpleText filter(&stack);
    const cTextLineParameters& line = filter.Line();
    ASSERT_TRUE(line.Complete());
    EXPECT_EQ(filter.ParameterCount(), 11);
    EXPECT_EQ(line.position->Value().x, kTitleWidth * 0.5);
    EXPECT_EQ(line.position->Value().y, kTitleHeight * 0.75);
    EXPECT_EQ(line.size->Value(), 50);
    EXPECT_EQ(line.face.colour->Value(), (cRGBAPixel{255, 128, 128, 255}));
    EXPECT_EQ(line.justification->Value(), nRender8::cEnhancedText::kCentred);
    line.justification->SetValue(nRender8::cEnhancedText::kEnd);
    line.size->SetValue(10);
    filter.Reset();
    EXPECT_EQ(line.size->Value(), 50);
    EXPECT_EQ(line.face.colour->Value(), (cRGBAPixel{128, 255, 128, 255}));
    EXPECT_EQ(line.justification->Value(), nRender8::cEnhancedText::kEnd);
    filter.ResetParameter(line.position, 0, 0);
    EXPECT_EQ(line.position->Value().y, kTitleHeight * 0.5);
    // A switched-off shadow whose fill is a picture never stops the drawing.
    line.shadow.kind->SetValue(2);
    line.text->SetValue(cWString(u"Shadowless"));
    int32_t ink[4];
    InkBox(*Draw(filter), ink);
    EXPECT_GE(ink[0], 0);
    std::unique_ptr<nFilterStack::cMetaHudContext> hud(filter.CreateHudContext());
    EXPECT_EQ(hud->ObjectCount(), 3);
}

} // namespace
