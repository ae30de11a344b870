/*
 * Checks gradient parameters through their public interface: holding and copying a value, refusing
 * keys, saving and loading, and following the pen colours. Gradients are compared by the text of
 * their stored keys, and listeners are counted or logged to prove how often and in which order
 * they are told. The live list is shared by the whole program, so the pen tests measure its length
 * against a starting count and depend on the order in which parameters are made. Installed pen
 * hooks are taken out again before the test ends.
 */
#include "effects/params/parameter_gradient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"

namespace {

using nFilterStack::cParameterGradient;
using nFilterStack::kKeyStateNone;
using nFilterStack::kNoNextKeyTime;
using nFilterStack::kNoPreviousKeyTime;
using nParameterTest::cCallbackCounter;
using nParameterTest::cTestFilter;

// Each test writes to its own config file object, so sharing one section name mixes nothing
// between them.
const cWString kGradientParamSection(u"Gradients");

// Every stored key of a gradient saved under "G", as "key=value" lines: two gradients compare equal when these do.
std::string StoredGradientKeys(const cGradient& gradient) {
    cConfigFile file;
    gradient.Save(file, kGradientParamSection, cWString(u"G"));
    std::string text;
    // The callback captures nothing, so the text to append to travels through the user data
    // pointer.
    file.EnumerateKeys(
        kGradientParamSection,
        [](const cWString&, const cWString& key, const cWString& value, void* data) {
            *static_cast<std::string*>(data) += Narrow(key) + "=" + Narrow(value) + "\n";
            // Returning 0 lets the enumeration go on to the next key; the whole section has to end
            // up in the text.
            return 0;
        },
        &text);
    return text;
}

cParameterGradient* MakeGradient(cTestFilter& filter, const cGradient& gradient, bool notAnimated) {
    auto* parameter =
        new cParameterGradient(&filter, cWString(u"ramp"), gradient, notAnimated, 0, 0, cWString(u"Ramp"));
    // The filter takes ownership: no test deletes a parameter itself, and the live count falls
    // back when the filters are destroyed.
    filter.AddParameter(parameter);
    return parameter;
}

// Pens the tests choose; the program's pens are installed by the application.
class cChosenPens : public nGradient::cPenColorHooks {
public:
    cRGBAPixel GetAPenColor() override { return a; }
    cRGBAPixel GetBPenColor() override { return b; }
    cRGBAPixel a{0, 0, 0, 255};
    cRGBAPixel b{255, 255, 255, 255};
};

// The colour word of a pen as the gradient stores it.
uint32_t PenStopWord(cRGBAPixel c) {
    // Alpha sits in the top byte, then red, green and blue: a=255, r=1, g=2, b=3 gives 0xff010203.
    // The casts come before the shifts, so an alpha of 255 is not shifted into the sign bit of an
    // int.
    return uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

TEST(ParameterGradientTest, HoldsAGradientAndNeverKeysItWhateverItsFlag) {
    // Both flag values must give the same results, although the change reaches the listeners by a
    // different path for each.
    for (bool notAnimated : {true, false}) {
        SCOPED_TRACE(notAnimated ? "not animated" : "animated flag clear");
        cTestFilter filter;
        // Preset 3 differs from the step's preset 0, so a mix-up of the two constructor arguments
        // would show.
        const cGradient preset(3);
        cParameterGradient* ramp = MakeGradient(filter, preset, notAnimated);
        cCallbackCounter counter;
        counter.Attach(*ramp);

        // Default: the gradient given, the step is preset 0, one id 0 of the plain counter and no track.
        EXPECT_EQ(ramp->TypeCode(), nFilterStack::kParameterTypeGradient);
        EXPECT_EQ(ramp->NotAnimated(), notAnimated);
        EXPECT_TRUE(ramp->UnitText().IsEmpty());
        EXPECT_EQ(StoredGradientKeys(ramp->Value()), StoredGradientKeys(preset));
        EXPECT_EQ(StoredGradientKeys(ramp->StepValue()), StoredGradientKeys(cGradient(0)));
        ASSERT_EQ(ramp->KeyTrackIds().Count(), 1);
        EXPECT_EQ(ramp->KeyTrackIds()[0], 0);
        EXPECT_EQ(filter.KeyList()->TrackIdAt(0), 0);

        // Set: the listeners hear of it exactly once.
        const cGradient other(5);
        ramp->SetValue(other);
        EXPECT_EQ(StoredGradientKeys(ramp->Value()), StoredGradientKeys(other));
        // Exactly one call is the point: with the flag set NotifyValueChanged tells the listeners,
        // with it clear SetValue does, and the two must not add up.
        EXPECT_EQ(counter.changes0, 1);
        EXPECT_EQ(counter.hooks, 1);

        // Keys are refused at frames 1 and 10 (the key button changes neither the state nor the key list); the
        // gradient at frame 5 is the one set.
        for (double frame : {1.0, 10.0}) {
            filter.At(frame);
            EXPECT_EQ(ramp->ToggleKey(), kKeyStateNone);
            // Refresh must not turn up a key state that ToggleKey refused, so the state is read
            // again after it.
            ramp->Refresh();
            EXPECT_EQ(ramp->KeyState(), kKeyStateNone);
        }
        EXPECT_EQ(ramp->KeyCount(), 0);
        EXPECT_EQ(filter.KeyList()->TrackIdAt(0), 0);
        EXPECT_FALSE(ramp->HasKeyBefore());
        EXPECT_FALSE(ramp->HasKeyAfter());
        EXPECT_EQ(ramp->PreviousKeyTime(), kNoPreviousKeyTime);
        EXPECT_EQ(ramp->NextKeyTime(), kNoNextKeyTime);
        // Deleting where no key exists must leave the value and the key list as they were.
        ramp->DeleteKeysAt();
        ramp->EvaluateAt(5.0, 5.0);
        EXPECT_EQ(StoredGradientKeys(ramp->ValueAt(5.0)), StoredGradientKeys(other));
        EXPECT_EQ(filter.KeyList()->TrackIdAt(0), 0);

        // Copy and compare.
        cGradient copy = ramp->Value();
        // Reversing the copy would change the parameter too if the two shared their stops.
        copy.Reverse();
        EXPECT_EQ(StoredGradientKeys(ramp->Value()), StoredGradientKeys(other));
        cParameterGradient* second = MakeGradient(filter, cGradient(0), notAnimated);
        EXPECT_NE(StoredGradientKeys(second->Value()), StoredGradientKeys(ramp->Value()));
        second->SetValueNoKey(ramp->Value());
        EXPECT_EQ(StoredGradientKeys(second->Value()), StoredGradientKeys(ramp->Value()));
        // Only SetValueNoKey reports to the filter as an edit: the earlier SetValue on the first
        // parameter left no entry here.
        ASSERT_EQ(filter.edited.size(), 1u);
        EXPECT_EQ(filter.edited[0], second);
    }
}

TEST(ParameterGradientTest, SaveAndLoadGoThroughTheGradientUnderThePrefix) {
    cTestFilter filter;
    cGradient edited(4);
    // The extra stops make the gradient differ from its preset, so a save that kept no more than
    // the preset would fail the comparison.
    edited.SetColorStop(0.25, 0xff102030u);
    edited.SetOpacityStop(0.75, 17);
    cParameterGradient* ramp = MakeGradient(filter, edited, true);
    cConfigFile file;
    EXPECT_TRUE(ramp->Save(file, kGradientParamSection, cWString(u"P")));
    // Two writers share the prefix: the parameter base stores its own name under P_MyName, while
    // the gradient appends its keys straight to the prefix, as in PNumPC.
    EXPECT_EQ(Narrow(file.GetValue(kGradientParamSection, cWString(u"P_MyName"))), "ramp");
    EXPECT_TRUE(file.HasKey(kGradientParamSection, cWString(u"PNumPC")));

    cParameterGradient* loaded = MakeGradient(filter, cGradient(0), true);
    // Attached after construction and before Load, the counter sees the load alone, which must
    // announce itself once.
    cCallbackCounter counter;
    counter.Attach(*loaded);
    EXPECT_TRUE(loaded->Load(file, kGradientParamSection, cWString(u"P")));
    EXPECT_EQ(StoredGradientKeys(loaded->Value()), StoredGradientKeys(edited));
    EXPECT_EQ(counter.changes0, 1);
    EXPECT_EQ(counter.hooks, 1);
}

TEST(ParameterGradientTest, LoadTakesWhatTheGradientReadsFromDamagedOrMissingKeys) {
    struct cCase {
        const char* name;
        std::vector<std::pair<const char16_t*, const char16_t*>> keys;
        std::string gradientName;
        int32_t colorStops;
        int32_t opacityStops;
    };
    // An absent count gives two stops, while a stored count that is negative or no number gives
    // none. Each count is read by itself: the huge one is cut to 10000 colour stops and the
    // opacity count beside it stays 3.
    const cCase cases[] = {
        {"nothing stored", {}, "Default", 2, 2},
        {"a name only", {{u"PName", u"Sunset"}}, "Sunset", 2, 2},
        {"negative counts", {{u"PNumPC", u"-3"}, {u"PNumPA", u"-1"}}, "Default", 0, 0},
        {"counts that are no numbers", {{u"PNumPC", u"many"}, {u"PNumPA", u"x"}}, "Default", 0, 0},
        // A damaged count stops at the most stops a stored list may hold.
        {"a huge count", {{u"PNumPC", u"2000000000"}, {u"PNumPA", u"3"}}, "Default", 10000, 3},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTestFilter filter;
        // Starting from preset 3 shows that Load replaces the whole gradient; the expected values
        // owe nothing to what was there.
        cParameterGradient* ramp = MakeGradient(filter, cGradient(3), true);
        cConfigFile file;
        for (const auto& [key, value] : c.keys) {
            file.SetString(kGradientParamSection, cWString(key), cWString(value));
        }
        EXPECT_TRUE(ramp->Load(file, kGradientParamSection, cWString(u"P")));
        const cGradient value = ramp->Value();
        EXPECT_EQ(Narrow(value.GetName()), c.gradientName);
        EXPECT_EQ(value.ColorStopCount(), c.colorStops);
        EXPECT_EQ(value.OpacityStopCount(), c.opacityStops);
        // Whatever was read samples without fault.
        uint32_t colors[8];
        cRGBAPixel pixels[8];
        // Sampling works on a copy because the loaded value is const. It also covers the cases
        // that have no stops at all.
        cGradient sampled = value;
        sampled.EvaluateTable(colors, pixels, 8);
    }
}

// Every live gradient parameter, of every filter, follows the pens when they change; destroyed ones leave the list.
TEST(ParameterGradientTest, PenColourChangesRebindEveryLiveGradient) {
    cChosenPens pens;
    // The hooks are kept by address, so pens must outlive their installation. That is why the last
    // statement of the test installs null.
    nGradient::InstallHooks(&pens);
    // Other code may hold live gradients as well, so the later counts are relative to this one.
    const int32_t liveBefore = cParameterGradient::LiveCount();
    {
        cTestFilter shown;
        cTestFilter hidden;
        // Creation order is first, second, third, across two filters, and the refresh is expected
        // to follow it.
        cParameterGradient* first = MakeGradient(shown, cGradient(0), true);    // A pen to B pen
        cParameterGradient* second = MakeGradient(hidden, cGradient(0), false); // flag clear: still follows
        cGradient fixed;
        fixed.Reset();
        fixed.SetColorStop(0.0, 0xff010203u);
        fixed.SetColorStop(1.0, 0xff040506u);
        cParameterGradient* third = MakeGradient(hidden, fixed, true); // no stop follows a pen
        EXPECT_EQ(cParameterGradient::LiveCount(), liveBefore + 3);

        std::vector<std::string> order;
        const auto attach = [&order](cParameterGradient* p, const char* name) {
            p->SetChangeCallback([&order, name](int32_t argument) {
                order.push_back(std::string(name) + ":" + std::to_string(argument));
            });
            p->SetValueHook([&order, name] { order.push_back(std::string(name) + ":hook"); });
        };
        attach(first, "first");
        attach(second, "second");
        attach(third, "third");

        // Changing the pens alone tells no one; the parameters take the colours when
        // RefreshPenColours is called.
        pens.a = cRGBAPixel{30, 20, 10, 255};
        pens.b = cRGBAPixel{60, 50, 40, 255};
        cParameterGradient::RefreshPenColours();
        // For each parameter the change callback comes before the value hook. The third is told as
        // well, though none of its stops follows a pen.
        EXPECT_EQ(order, (std::vector<std::string>{"first:0", "first:hook", "second:0", "second:hook", "third:0",
                                                   "third:hook"}));
        for (cParameterGradient* p : {first, second}) {
            const cGradient value = p->Value();
            EXPECT_EQ(value.GetColorStop(0).color, PenStopWord(pens.a));
            EXPECT_EQ(value.GetColorStop(value.ColorStopCount() - 1).color, PenStopWord(pens.b));
        }
        EXPECT_EQ(third->Value().GetColorStop(0).color, 0xff010203u);
        EXPECT_EQ(third->Value().GetColorStop(1).color, 0xff040506u);
    }
    EXPECT_EQ(cParameterGradient::LiveCount(), liveBefore);
    cParameterGradient::RefreshPenColours(); // none of the destroyed parameters is visited
    nGradient::InstallHooks(nullptr);
}

// A listener that destroys another gradient's filter while the pens are refreshed: the destroyed one is skipped.
TEST(ParameterGradientTest, AListenerMayDestroyGradientsDuringTheRefresh) {
    // A plain pointer, because the listener below deletes the filter in the middle of the refresh.
    auto* doomed = new cTestFilter;
    cTestFilter keeper;
    // Made before the victim, this parameter is visited first, so its listener runs while the
    // victim is still waiting for its turn.
    cParameterGradient* first = MakeGradient(keeper, cGradient(0), true);
    cParameterGradient* victim = MakeGradient(*doomed, cGradient(0), true);
    int victimCalls = 0;
    victim->SetChangeCallback([&victimCalls](int32_t) { ++victimCalls; });
    first->SetChangeCallback([&doomed](int32_t) {
        delete doomed;
        // Setting the pointer to null proves that the listener ran; without that, zero victim
        // calls would prove little.
        doomed = nullptr;
    });
    cParameterGradient::RefreshPenColours();
    EXPECT_EQ(doomed, nullptr);
    EXPECT_EQ(victimCalls, 0);
}

} // namespace
