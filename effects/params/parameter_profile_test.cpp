/*
 * Follows profile parameters through setting, copying, snapshots and config files, with the
 * not-animated flag both clear and set. Most comparisons turn a profile into one line of text
 * holding its name, mode and points, so a difference in one of these shows up in the failure
 * message. A second test feeds incomplete stored profiles to Load and checks what remains of the
 * curve held before.
 */
#include "effects/params/parameter_profile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_file_test_support.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"

namespace {

using nFilterStack::cParameterProfile;
using nFilterStack::kKeyStateNone;
using nFilterStack::kParameterTypeProfile;
using nParameterTest::cCallbackCounter;
using nParameterTest::cTestFilter;

const cWString kProfileParamSection(u"Filter");

// "name mode: x,y x,y ...".
std::string ProfileText(const cProfile& p) {
    std::string text = Narrow(p.GetName()) + " " + std::to_string(p.GetMode()) + ":";
    for (int32_t i = 0; i < p.PointCount(); ++i) {
        // %g prints at most 13 characters for a double, as in -1.23457e-308, so two of them with
        // the space, the comma and the terminator need 29 bytes of the 48.
        char point[48];
        std::snprintf(point, sizeof point, " %g,%g", p.GetPoint(i).x, p.GetPoint(i).y);
        text += point;
    }
    return text;
}

// A new profile already has the end points 0,0 and 1,1, so the result has three points. Adding
// 0.5,0.25 places it between them, giving "0,0 0.5,0.25 1,1" in the text form.
cProfile CurveOf(const char16_t* name, int32_t mode, double x, double y) {
    cProfile p{cWString(name)};
    p.SetMode(mode);
    p.AddPoint(x, y);
    return p;
}

// The filter receives the parameter, and callers use the returned pointer only while that filter
// is in scope.
cParameterProfile* AddProfile(cTestFilter& filter, const cProfile& value, bool notAnimated) {
    auto* p = new cParameterProfile(&filter, cWString(u"curve"), value, notAnimated, 7, 0, cWString(u"Curve"));
    filter.AddParameter(p);
    return p;
}

// One table over the life of a profile, constructed animated or not: it never has a track or a key either way.
TEST(ProfileParameterTest, ValueCopiesCompareAndFileRoundTripWithoutKeys) {
    struct cCase {
        const char* name;
        bool notAnimated;
        int changesPerSet; // the not-animated kind tells its listeners from NotifyValueChanged and from SetValue
    };
    const cCase cases[] = {{"animated flag clear", false, 1}, {"not animated", true, 2}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTestFilter filter;
        const cProfile start = CurveOf(u"Start", cProfile::kModeLinear, 0.5, 0.25);
        cParameterProfile* p = AddProfile(filter, start, c.notAnimated);
        cCallbackCounter counter;
        counter.Attach(*p);
        EXPECT_EQ(p->TypeCode(), kParameterTypeProfile);
        EXPECT_TRUE(p->UnitText().IsEmpty());
        EXPECT_EQ(ProfileText(p->Value()), "Start 1: 0,0 0.5,0.25 1,1");
        // The step value comes from the cProfile(0) given in the constructor and not from the
        // start curve, hence the other name and just the two end points.
        EXPECT_EQ(ProfileText(p->StepValue()), "Preset 1: 0,0 1,1");

        // No track, even with the flag clear; the key button changes nothing.
        ASSERT_EQ(p->KeyTrackIds().Count(), 1);
        EXPECT_EQ(p->KeyTrackIds()[0], 0);
        EXPECT_EQ(filter.KeyList()->TrackIdAt(0), 0);
        filter.At(1.0);
        EXPECT_EQ(p->ToggleKey(), kKeyStateNone);
        EXPECT_EQ(p->KeyState(), kKeyStateNone);
        EXPECT_EQ(filter.KeyList()->TrackIdAt(0), 0);

        const cProfile edited = CurveOf(u"Edited", cProfile::kModeSmooth, 0.3, 0.9);
        p->SetValue(edited);
        EXPECT_FALSE(p->Value().Differs(edited));
        EXPECT_TRUE(p->Value().Differs(start));
        EXPECT_EQ(counter.changes0, c.changesPerSet);
        EXPECT_EQ(counter.hooks, c.changesPerSet);
        filter.At(10.0);
        // Toggled again at another time and after a value change, to show that neither makes a key
        // possible.
        p->ToggleKey();
        EXPECT_EQ(p->KeyCount(), 0);
        EXPECT_EQ(p->KeyState(), kKeyStateNone);
        // Never evaluated over time.
        p->EvaluateAt(5.0, 5.0);
        EXPECT_EQ(ProfileText(p->ValueAt(5.0)), ProfileText(edited));

        // Copies are whole: changing one leaves the parameter's profile alone; the editor changes it in place.
        cProfile copy = p->Value();
        copy.AddPoint(0.6, 0.6);
        // Self-assignment must keep the points: the three of the edited curve and the one just
        // added make 4, while the parameter still has 3.
        copy = copy;
        EXPECT_EQ(copy.PointCount(), 4);
        EXPECT_EQ(p->Value().PointCount(), 3);
        p->SnapshotValue(1, 10);
        // This edit bypasses SetValue and changes the stored profile directly, from 3 points to 4.
        // The snapshot must hold its own copy for the restore to bring the 3 points back.
        p->ValueAddress()->AddPoint(0.8, 0.1);
        EXPECT_EQ(p->Value().PointCount(), 4);
        p->RestoreValue(1, 10);
        EXPECT_EQ(ProfileText(p->Value()), ProfileText(edited));

        cConfigFile saved;
        EXPECT_TRUE(p->Save(saved, kProfileParamSection, cWString(u"P")));
        // The key is the prefix P followed by the profile's own key name, and the count of 3
        // includes both end points.
        EXPECT_EQ(Narrow(saved.GetValue(kProfileParamSection, cWString(u"PProf_NumPoint"))), "3");
        cConfigFile reread;
        ASSERT_TRUE(nParameterTest::ReadBackConfigText(saved, reread));
        cTestFilter other;
        // The second parameter starts from a default profile on its own filter, so the edited
        // curve can reach it only through the reread text.
        cParameterProfile* q = AddProfile(other, cProfile(), c.notAnimated);
        EXPECT_TRUE(q->Load(reread, kProfileParamSection, cWString(u"P")));
        EXPECT_EQ(ProfileText(q->Value()), ProfileText(edited));
        // The parameter's name is separate from the profile's: it remains "curve" while the loaded
        // profile is called "Edited".
        EXPECT_EQ(Narrow(q->Name()), "curve");
    }
}

TEST(ProfileParameterTest, AStoredProfileWithoutTwoPointsLeavesTheProfileAsItWas) {
    struct cCase {
        const char* name;
        const char16_t* numPoint; // null: absent
        std::string loaded;
    };
    // Text that is not a number is treated like a count below two, as are 1 and -4, and the held
    // curve stays whole. A count of 2 is enough to replace the points, so the middle point
    // 0.5,0.25 disappears and the mode goes from 1 to 0.
    const cCase cases[] = {
        {"absent", nullptr, "Held 1: 0,0 0.5,0.25 1,1"},
        {"one point", u"1", "Held 1: 0,0 0.5,0.25 1,1"},
        {"not a number", u"many", "Held 1: 0,0 0.5,0.25 1,1"},
        {"negative", u"-4", "Held 1: 0,0 0.5,0.25 1,1"},
        // Two stored points with their other keys absent: the end points and the mode at their defaults, the name
        // kept.
        {"two points, no coordinates", u"2", "Held 0: 0,0 1,1"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cConfigFile file;
        if (c.numPoint != nullptr) {
            file.SetString(kProfileParamSection, cWString(u"PProf_NumPoint"), cWString(c.numPoint));
        }
        cTestFilter filter;
        // The held curve has a middle point, and its name and mode differ from the defaults, so
        // even a partial overwrite would alter the compared text.
        cParameterProfile* p = AddProfile(filter, CurveOf(u"Held", cProfile::kModeLinear, 0.5, 0.25), true);
        EXPECT_TRUE(p->Load(file, kProfileParamSection, cWString(u"P")));
        EXPECT_EQ(ProfileText(p->Value()), c.loaded);
    }
}

} // namespace
