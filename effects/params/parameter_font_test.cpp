#include "effects/params/parameter_font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"
#include "image/vector_font_list.h"

namespace {

using nFilterStack::cParameterFont;
using nFilterStack::kKeyStateNone;
using nParameterTest::cCallbackCounter;
using nParameterTest::cTestFilter;
using nWindowingSystem::cVectorialFontInfo;

const cWString kFontSection(u"Text");

std::string FontText(const cVectorialFontInfo& font) {
    return Narrow(font.mFaceName) + "|" + std::to_string(font.mCharset) + "|" + std::to_string(font.mStyleFlags);
}

cParameterFont* MakeFont(cTestFilter& filter, const cVectorialFontInfo& font) {
    auto* parameter = new cParameterFont(&filter, cWString(u"font"), font, 0, cWString(u"Font"));
    filter.AddParameter(parameter);
    return parameter;
}

// Two fonts of the program's font list: its first family and, from its last, a style other than the regular one
// where the family has one.
std::pair<cVectorialFontInfo, cVectorialFontInfo> InstalledFonts() {
    const int32_t last = GetVectorFontCount() - 1;
    cVectorialFontInfo other = GetVectorFontInfo(last);
    for (int32_t n = 0; n < GetVectorFontStyleCount(last); ++n) {
        if (GetVectorFontStyleFlags(last, n) != other.mStyleFlags) {
            other.mStyleFlags = GetVectorFontStyleFlags(last, n);
            break;
        }
    }
    return {GetVectorFontInfo(0), other};
}

TEST(ParameterFontTest, HoldsAFontOfTheFontListThatIsNeverKeyed) {
    ASSERT_GE(GetVectorFontCount(), 2) << "the font list needs two installed families";
    const auto [first, second] = InstalledFonts();
    cTestFilter filter;
    cParameterFont* font = MakeFont(filter, first);
    cCallbackCounter counter;
    counter.Attach(*font);

    // Default: the font given, an empty step, one id 0 and no track.
    EXPECT_EQ(font->TypeCode(), nFilterStack::kParameterTypeFont);
    EXPECT_TRUE(font->NotAnimated());
    EXPECT_TRUE(font->UnitText().IsEmpty());
    EXPECT_EQ(FontText(font->Value()), FontText(first));
    EXPECT_EQ(FontText(font->StepValue()), "|0|0");
    ASSERT_EQ(font->KeyTrackIds().Count(), 1);
    EXPECT_EQ(font->KeyTrackIds()[0], 0);
    EXPECT_EQ(font->CounterKinds()[0], nFilterStack::kCounterKindPlain);

    // Set: the listeners hear of it (the refresh tells the editor again).
    font->SetValue(second);
    EXPECT_EQ(FontText(font->Value()), FontText(second));
    EXPECT_GE(counter.changes0, 1);
    EXPECT_EQ(counter.hooks, 1);

    // Keys are refused at frames 1 and 10; the font at frame 5 is the one set.
    for (double frame : {1.0, 10.0}) {
        filter.At(frame);
        EXPECT_EQ(font->ToggleKey(), kKeyStateNone);
    }
    EXPECT_EQ(font->KeyCount(), 0);
    EXPECT_EQ(filter.KeyList()->TrackIdAt(0), 0);
    font->EvaluateAt(5.0, 5.0);
    EXPECT_EQ(FontText(font->ValueAt(5.0)), FontText(second));

    // Copy and compare: a copy handed out is independent; another parameter set from it holds the same font.
    cVectorialFontInfo copy = font->Value();
    copy.mFaceName = cWString(u"changed");
    EXPECT_EQ(FontText(font->Value()), FontText(second));
    cParameterFont* other = MakeFont(filter, first);
    EXPECT_NE(FontText(other->Value()), FontText(font->Value()));
    other->SetValueNoKey(font->Value());
    EXPECT_EQ(FontText(other->Value()), FontText(font->Value()));
    ASSERT_EQ(filter.edited.size(), 1u);
    EXPECT_EQ(filter.edited[0], other);
}

TEST(ParameterFontTest, SaveAndLoadGiveBackTheSameFontOfTheList) {
    ASSERT_GE(GetVectorFontCount(), 2) << "the font list needs two installed families";
    const auto [first, second] = InstalledFonts();
    cTestFilter filter;
    cParameterFont* font = MakeFont(filter, second);

    cConfigFile file;
    EXPECT_TRUE(font->Save(file, kFontSection, cWString(u"F")));
    EXPECT_EQ(Narrow(file.GetValue(kFontSection, cWString(u"F_name"))), Narrow(second.mFaceName));
    EXPECT_EQ(Narrow(file.GetValue(kFontSection, cWString(u"F_charset"))), std::to_string(second.mCharset));
    EXPECT_EQ(Narrow(file.GetValue(kFontSection, cWString(u"F_stylet"))), std::to_string(second.mStyleFlags));

    cParameterFont* loaded = MakeFont(filter, first);
    EXPECT_TRUE(loaded->Load(file, kFontSection, cWString(u"F")));
    EXPECT_EQ(FontText(loaded->Value()), FontText(second));
    // The loaded description names a family of the list, which draws the text.
    EXPECT_EQ(FindVectorFontIndex(loaded->Value()), GetVectorFontCount() - 1);
    std::unique_ptr<nWindowingSystem::cTTFont> drawn(loaded->Value().CreateFont());
    EXPECT_NE(drawn, nullptr);
}

TEST(ParameterFontTest, LoadKeepsTheCurrentPartsForAbsentKeys) {
    struct cCase {
        const char* name;
        std::vector<std::pair<const char16_t*, const char16_t*>> keys;
        std::string loaded;
    };
    // The parameter holds "Current|1|2" before loading.
    const cCase cases[] = {
        {"all three", {{u"F_name", u"Other"}, {u"F_charset", u"177"}, {u"F_stylet", u"3"}}, "Other|177|3"},
        {"name only", {{u"F_name", u"Other"}}, "Other|1|2"},
        {"numbers only", {{u"F_charset", u"0"}, {u"F_stylet", u"1"}}, "Current|0|1"},
        {"nothing", {}, "Current|1|2"},
        // Numbers are read as decimal integers: text that is no number reads as 0, an empty value keeps the part.
        {"bad numbers", {{u"F_charset", u"abc"}, {u"F_stylet", u"2x"}}, "Current|0|2"},
        {"empty values", {{u"F_name", u""}, {u"F_charset", u""}}, "|1|2"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTestFilter filter;
        cParameterFont* font = MakeFont(filter, cVectorialFontInfo(cWString(u"Current"), 1, 2));
        cConfigFile file;
        for (const auto& [key, value] : c.keys) {
            file.SetString(kFontSection, cWString(key), cWString(value));
        }
        EXPECT_TRUE(font->Load(file, kFontSection, cWString(u"F")));
        EXPECT_EQ(FontText(font->Value()), c.loaded);
    }
}

} // namespace
