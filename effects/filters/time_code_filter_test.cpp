// The Time code generator on a real clip: each source of the number with its settings gives the text it should, and
// the picture is that text as the simple text engine draws it in the premultiplied colours; the keyed time code at
// the middle frame, the defaults read from the clip, and the two resets of the position.
#include "effects/filters/time_code_filter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "document/internal/clip_test_support.h"
#include "effects/engines/internal/engine_test_support.h"
#include "effects/engines/simple_text.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_font.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "foundation/time_code.h"
#include "image/outline_font.h"
#include "image/rgba_block.h"

namespace {

using nEngineTest::ImagesWithin;
using nFilterStack::cFSFTimeCodeGenerator;
using nFilterStack::cPathPoint2D;

// The filter and the directly drawn reference share this font, so a difference between the
// pictures cannot come from the glyphs.
const nWindowingSystem::cVectorialFontInfo kTimeCodeTestFont(cWString(u"DejaVu Sans"), 0, 0);

// Opens a 160 x 120 clip for the filter's defaults and the clip frame source, and compares the
// filter's output with the text engine called directly on the same background.
class TimeCodeFilterClip : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(160, 120, u"Scene");
        mPicture = std::make_unique<cRGBABlock>(160, 120);
        // A random background makes any pixel that is wrongly touched or wrongly left alone show
        // up in the comparison.
        nEngineTest::FillRandom(*mPicture, 3, true);
    }
    void TearDown() override {
        // The display mode belongs to the program and not to the clip, so it is put back to plain
        // numbers for the tests that follow.
        SetFrameDisplayMode(0);
        cClipTest::TearDown();
    }

    // The filter draws in place, so it works on a copy and mPicture stays as the unchanged
    // background. The layer is given 50 frames from firstFrame on.
    std::unique_ptr<cRGBABlock> Burn(cFSFTimeCodeGenerator& filter, int32_t frame, int32_t firstFrame) {
        auto image = std::make_unique<cRGBABlock>(160, 120);
        mPicture->CopyRectTo(0, 0, image.get(), 0, 0, 160, 120);
        cFilterRenderContext context(160, 120, 25.0, 1.0, 0, firstFrame, firstFrame + 50, frame, 1.0, false);
        filter.RenderInPlace(image.get(), context);
        return image;
    }

    // The text drawn straight with the engine in the filter's settings and premultiplied colours.
    std::unique_ptr<cRGBABlock> Expected(const std::u16string& text, const cPathPoint2D& at, double size,
                                         cRGBAPixel ink, cRGBAPixel box) {
        auto image = std::make_unique<cRGBABlock>(160, 120);
        mPicture->CopyRectTo(0, 0, image.get(), 0, 0, 160, 120);
        const cWString s(text.c_str());
        const double position[2] = {at.x, at.y};
        // ink and box go to the engine as they come, so callers must pass them premultiplied. The
        // pixel aspect 1.0 matches the one Burn puts in its context.
        nRender8::RenderSimpleText(image.get(), &s, &kTimeCodeTestFont, size, position, &ink, &box, 1.0, true);
        return image;
    }

    std::unique_ptr<cRGBABlock> mPicture;
};

// Each case is checked twice: the string from NumberText first, then the rendered picture against
// the same string drawn by the engine. A failure of the picture alone therefore points to the
// drawing settings.
TEST_F(TimeCodeFilterClip, EachSourceWritesItsNumberOverTheBox) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFTimeCodeGenerator::StaticClassAUID()), cWString(u"TimeCodeGenerator"));
    struct {
        const char* name;
        std::function<void(cFSFTimeCodeGenerator&)> set;
        int32_t frame, firstFrame;
        std::u16string text;
    } cases[] = {
        {"the clip's current frame, as a number", [this](cFSFTimeCodeGenerator&) { mClip->mCurrentFrame = 7; }, 99, 0,
         u"7"},
        {"the clip's frame follows the program's time code display, not the context",
         [this](cFSFTimeCodeGenerator&) {
             // The context of this case says frame 99, so a result of 7 can only come from the
             // clip.
             mClip->mCurrentFrame = 7;
             SetFrameDisplayMode(1);
         },
         99, 0, u"00:00:07"},
        {"a counter from 100 on the first frame", [](cFSFTimeCodeGenerator& f) {
             f.Source()->SetValue(cFSFTimeCodeGenerator::kSourceCounter);
             // Frame and first frame are both 20 here, so nothing has elapsed and the start value
             // itself must show.
             f.Start()->SetValue(100);
         }, 20, 20, u"100"},
        {"a counter up, ten frames later", [](cFSFTimeCodeGenerator& f) {
             f.Source()->SetValue(cFSFTimeCodeGenerator::kSourceCounter);
             f.Start()->SetValue(100);
         }, 30, 20, u"110"},
        {"a counter down, ten frames later", [](cFSFTimeCodeGenerator& f) {
             f.Source()->SetValue(cFSFTimeCodeGenerator::kSourceCounter);
             f.Start()->SetValue(100);
             f.CountDown()->SetValue(true);
         }, 30, 20, u"90"},
        {"a counter down below zero stays a plain number", [](cFSFTimeCodeGenerator& f) {
             f.Source()->SetValue(cFSFTimeCodeGenerator::kSourceCounter);
             f.Start()->SetValue(5);
             f.CountDown()->SetValue(true);
         }, 10, 0, u"-5"},
        {"a counter as a time code of one hour at 25 frames per second", [](cFSFTimeCodeGenerator& f) {
             f.Source()->SetValue(cFSFTimeCodeGenerator::kSourceCounter);
             // Mode() and Rate() take the number of the source, not an array index: 1 is the
             // counter, 2 the keyed time code.
             f.Mode(1)->SetValue(nFilterStack::kTimeCodeTimeCode);
             f.Rate(1)->SetValue(25.0);
             // 25 frames * 3600 seconds = 90000, exactly one hour.
             f.Start()->SetValue(90000);
         }, 0, 0, u"01:00:00:00"},
        {"a keyed time code of one minute has no hour field", [](cFSFTimeCodeGenerator& f) {
             f.Source()->SetValue(cFSFTimeCodeGenerator::kSourceKeyed);
             f.Mode(2)->SetValue(nFilterStack::kTimeCodeTimeCode);
             f.Rate(2)->SetValue(25.0);
             // 1500 / 25 = 60 seconds, so the text has three fields where the hour above has four.
             f.Keyed()->SetValue(1500);
         }, 0, 0, u"01:00:00"},
        {"at 29.97 frames per second the time code drops frames", [](cFSFTimeCodeGenerator& f) {
             f.Source()->SetValue(cFSFTimeCodeGenerator::kSourceKeyed);
             f.Mode(2)->SetValue(nFilterStack::kTimeCodeTimeCode);
             f.Rate(2)->SetValue(29.97);
             // 1800 is 60 * 30, the first frame of the second minute. Drop-frame counting skips
             // the numbers 00 and 01 there, hence 02 at the end.
             f.Keyed()->SetValue(1800);
         }, 0, 0, u"01:00:02"},
        {"an unknown source writes nothing: only the box", [](cFSFTimeCodeGenerator& f) { f.Source()->SetValue(5); },
         0, 0, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have switched the display mode, so it is set again before each
        // case's own setup.
        SetFrameDisplayMode(0);
        cFSFTimeCodeGenerator filter(nullptr);
        filter.Font()->SetValue(kTimeCodeTestFont);
        filter.Size()->SetValue(30.0);
        // A straight colour, half transparent, so the render has to premultiply it: red 255 at
        // alpha 128 must match the ink of 128 expected below.
        filter.TextColour()->SetValue(cRGBAPixel{0, 0, 255, 128});
        filter.BoxColour()->SetValue(cRGBAPixel{200, 100, 0, 255});
        // Runs after the shared settings, so a case can override them.
        c.set(filter);
        // Carries the same values as the context inside Burn, so the text checked here is the text
        // drawn there.
        cFilterRenderContext context(160, 120, 25.0, 1.0, 0, c.firstFrame, c.firstFrame + 50, c.frame, 1.0, false);
        EXPECT_EQ(filter.NumberText(context), cWString(c.text.c_str()));
        const std::unique_ptr<cRGBABlock> out = Burn(filter, c.frame, c.firstFrame);
        // The tolerance is 0, as both sides run the same engine. The position (80, 90) is the
        // filter's default for this clip, since no case sets one.
        EXPECT_TRUE(ImagesWithin(*out, *Expected(c.text, cPathPoint2D{80, 90, 0}, 30.0, cRGBAPixel{0, 0, 128, 128},
                                                 cRGBAPixel{200, 100, 0, 255}),
                                 0));
        // Guards against a render that does nothing; it holds for the empty text too, because the
        // box is still drawn.
        EXPECT_FALSE(ImagesWithin(*out, *mPicture, 0));
    }
}

TEST_F(TimeCodeFilterClip, DefaultsComeFromTheClipAndTheTwoResetsPlaceTheTextApart) {
    cFSFTimeCodeGenerator filter(nullptr);
    // 160 * 0.5 = 80 and 120 * 0.75 = 90.
    EXPECT_EQ(filter.Position()->Value(), (cPathPoint2D{80, 90, 0}));
    EXPECT_EQ(filter.Rate(1)->Value(), 24.0) << "the document's frame rate";
    // Compares the pointers: each time code must follow the rate of its own source and not the
    // other's.
    EXPECT_EQ(filter.Start()->RateParameter(), filter.Rate(1));
    EXPECT_EQ(filter.Keyed()->RateParameter(), filter.Rate(2));
    EXPECT_EQ(filter.Size()->Value(), 50.0);
    EXPECT_EQ(filter.Source()->Value(), 0);
    // Only the position is reset this way, to the middle: 120 / 2 = 60.
    filter.ResetParameter(filter.Position(), 0, 0);
    EXPECT_EQ(filter.Position()->Value(), (cPathPoint2D{80, 60, 0}));
    filter.Size()->SetValue(12.0);
    filter.CountDown()->SetValue(true);
    filter.Reset();
    EXPECT_EQ(filter.Position()->Value(), (cPathPoint2D{80, 90, 0}));
    EXPECT_EQ(filter.Size()->Value(), 50.0);
    EXPECT_FALSE(filter.CountDown()->Value());

    // A keyed time code between keys at frames 0 and 10 shows the frame in between at frame 5.
    cFilterStack stack(cWString(u"keyed"));
    auto* keyed = new cFSFTimeCodeGenerator(&stack);
    // The stack takes the filter over, and the test does not delete it.
    stack.AddFilter(keyed);
    keyed->Font()->SetValue(kTimeCodeTestFont);
    keyed->Source()->SetValue(cFSFTimeCodeGenerator::kSourceKeyed);
    // The time has to be set before the value, since the value is keyed at the list's current
    // time.
    keyed->KeyList()->SetTime(0, false);
    keyed->Keyed()->SetValue(100);
    keyed->Keyed()->ToggleKey();
    keyed->KeyList()->SetTime(10, false);
    // With a key already at frame 0, setting a value at frame 10 is enough to make the second key,
    // so ToggleKey is not called again.
    keyed->Keyed()->SetValue(200);
    cRGBABlock out(160, 120);
    // Frame 5 lies halfway between the keys: 100 + (200 - 100) * 5 / 10 = 150.
    cFilterRenderContext context(160, 120, 25.0, 1.0, 0, 0, 10, 5, 1.0, false);
    // The stack gets a copy, because mPicture is still needed as the background of the expected
    // picture.
    cRGBABlock input = cRGBABlock::CopyConstruct(*mPicture);
    ASSERT_EQ(stack.RenderImage(&input, &out, context), 0);
    // Size, position and colours are the defaults here. Opaque white and black are the same
    // straight or premultiplied, so they can be passed as they are.
    EXPECT_TRUE(ImagesWithin(out, *Expected(u"150", cPathPoint2D{80, 90, 0}, 50.0, cRGBAPixel{255, 255, 255, 255},
                                            cRGBAPixel{0, 0, 0, 255}),
                             0));
}

} // namespace
