// A filter holding every point, kernel, font and gradient kind is saved as a project or a preset saves it (the
// filter's section of a configuration file written to disk) and loaded into a filter made anew.
#include <gtest/gtest.h>

#include <string>

#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/parameter_convolve.h"
#include "effects/params/parameter_font.h"
#include "effects/params/parameter_gradient.h"
#include "effects/params/parameter_point.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "image/vector_font_list.h"
#include "platform/testing/temp_folder.h"

namespace {

using nParameterTest::cTestFilter;

// One of each kind, added in the same order whatever the values.
struct cStructuredKinds {
    // Borrowed pointers: the struct deletes nothing, so they must not be used after the filter
    // that was given to the constructor is gone.
    nFilterStack::cParameterPoint2* centre;
    nFilterStack::cParameterPoint3* light;
    nFilterStack::cParameterPointGrid3* grid;
    nFilterStack::cParameterConvolveMatrix* kernel;
    nFilterStack::cParameterFont* font;
    nFilterStack::cParameterGradient* ramp;

    // The base number seeds the starting values, so two filters built with different bases have
    // the same layout but different contents before a load.
    cStructuredKinds(cTestFilter& filter, double base, const nWindowingSystem::cVectorialFontInfo& fontInfo) {
        centre =
            new nFilterStack::cParameterPoint2(&filter, cWString(u"centre"), {base, base, 0}, false, 0, 0, cWString());
        filter.AddParameter(centre);
        light = new nFilterStack::cParameterPoint3(&filter, cWString(u"light"), {base, 0, base, 0}, false, 0, 0,
                                                   cWString());
        filter.AddParameter(light);
        cPointGrid3D start;
        start.center = cVector3{base, base, base};
        grid = new nFilterStack::cParameterPointGrid3(&filter, cWString(u"grid"), start, false, 0, cWString());
        filter.AddParameter(grid);
        kernel = new nFilterStack::cParameterConvolveMatrix(&filter, cWString(u"kernel"), nValue::cConvolveMatrix(5), 0,
                                                            cWString());
        filter.AddParameter(kernel);
        font = new nFilterStack::cParameterFont(&filter, cWString(u"font"), fontInfo, 0, cWString());
        filter.AddParameter(font);
        // The gradient number is base % 8 + 2: base 1.0 gives 3 and base 4.0 gives 6.
        ramp = new nFilterStack::cParameterGradient(&filter, cWString(u"ramp"), cGradient(int32_t(base) % 8 + 2), true,
                                                    0, 0, cWString());
        filter.AddParameter(ramp);
    }
};

// Turns a gradient into one text of key=value; pairs by saving it under fixed names, so two
// gradients can be compared by everything they save, and a mismatch shows both texts.
std::string SavedGradientText(const cGradient& gradient) {
    cConfigFile file;
    gradient.Save(file, cWString(u"S"), cWString(u"G"));
    std::string text;
    file.EnumerateKeys(
        cWString(u"S"),
        [](const cWString&, const cWString& key, const cWString& value, void* data) {
            *static_cast<std::string*>(data) += Narrow(key) + "=" + Narrow(value) + ";";
            return 0;
        },
        &text);
    return text;
}

TEST(StructuredParameterFileTest, EveryKindComesBackFromTheFileWithItsKeys) {
    // The saved filter uses the last font and the loading one starts with the first. With a single
    // family both would match even if the load did nothing.
    ASSERT_GE(GetVectorFontCount(), 2) << "the font list needs two installed families";
    cTempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const cFilePath path = PathOf(folder / "stack.ini");
    const cWString section(u"Filter0");

    cTestFilter saved;
    cStructuredKinds kinds(saved, 1.0, GetVectorFontInfo(GetVectorFontCount() - 1));
    // Keys at frames 1 and 10 on the animated kinds.
    saved.At(1.0);
    kinds.centre->SetValue({0, 0, 0});
    // The first key has to be made by hand. Once a parameter has a key, SetValue at another time
    // adds one by itself.
    kinds.centre->ToggleKey();
    kinds.light->SetValue({0, 0, 0, 2});
    kinds.light->ToggleKey();
    // The grid is keyed with its construction value, whose centre is 1, 1, 1.
    kinds.grid->ToggleKey();
    saved.At(10.0);
    // No ToggleKey is needed at frame 10: the key from frame 1 makes each SetValue store a second
    // one, which gives the key counts of 2 checked after the load.
    kinds.centre->SetValue({90, -9, 0});
    kinds.light->SetValue({9, 90, 900, 2});
    cPointGrid3D moved = kinds.grid->Value();
    moved.top = cVector3{18, 27, 36};
    kinds.grid->SetValue(moved);
    nValue::cConvolveMatrix sharpen(5);
    // The entries beside the centre differ, -1.0 and -0.25, so a kernel that came back mirrored or
    // with its indices swapped would not compare equal.
    sharpen.Set(2, 2, 5.0);
    sharpen.Set(1, 2, -1.0);
    sharpen.Set(3, 2, -0.25);
    kinds.kernel->SetValue(sharpen);
    // A named gradient (the built-in ones take their names from the localised texts).
    cGradient edited;
    {
        cConfigFile named;
        // Saves gradient 6 into a configuration in memory, replaces its name there and loads it
        // back, which gives a gradient with a name of its own.
        cGradient(6).Save(named, section, cWString(u"R"));
        named.SetString(section, cWString(u"RName"), cWString(u"Warm"));
        edited.Load(named, section, cWString(u"R"), cWString(u"Default"));
    }
    // The loading filter also starts from gradient 6, so the name Warm and this stop are what the
    // file has to bring across.
    edited.SetColorStop(0.5, 0xff804020u);
    kinds.ramp->SetValue(edited);
    {
        // The scope ends the writing object's life before the file is opened again. Save returns 0
        // on success.
        cConfigFile file(path);
        ASSERT_TRUE(saved.Save(file, PathOf(folder.Path()), section));
        ASSERT_EQ(file.Save(), 0);
    }

    // A second object reads the file from disk, so nothing can pass from one filter to the other
    // in memory.
    cConfigFile reread(path);
    cTestFilter loaded;
    // Base 4.0 and font 0 make the points, the grid and the font start from values other than the
    // saved filter's.
    cStructuredKinds back(loaded, 4.0, GetVectorFontInfo(0));
    // Puts the new filter at frame 10, where the saved one stands, so that the current values
    // compared below belong to the same time.
    loaded.At(10.0);
    ASSERT_TRUE(loaded.Load(reread, PathOf(folder.Path()), section));

    EXPECT_EQ(back.centre->KeyCount(), 2);
    EXPECT_EQ(back.light->KeyCount(), 2);
    EXPECT_EQ(back.grid->KeyCount(), 2);
    // Frames 1 and 10 are the keys themselves; frame 5 lies between them and also checks that the
    // blending between keys came back.
    for (double time : {1.0, 5.0, 10.0}) {
        SCOPED_TRACE(time);
        EXPECT_TRUE(back.centre->ValueAt(time) == kinds.centre->ValueAt(time));
        EXPECT_TRUE(back.light->ValueAt(time) == kinds.light->ValueAt(time));
        EXPECT_TRUE(back.grid->ValueAt(time) == kinds.grid->ValueAt(time));
    }
    EXPECT_TRUE(back.centre->Value() == kinds.centre->Value());
    EXPECT_TRUE(back.kernel->Value() == sharpen);
    EXPECT_EQ(Narrow(back.font->Value().mFaceName), Narrow(kinds.font->Value().mFaceName));
    EXPECT_EQ(back.font->Value().mStyleFlags, kinds.font->Value().mStyleFlags);
    EXPECT_EQ(SavedGradientText(back.ramp->Value()), SavedGradientText(edited));
}

} // namespace
