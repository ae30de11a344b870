/*
 * Checks the on/off parameter through a keyed filter: stepping at keys, reading the accepted
 * texts, a save and reload that carries the keys along, and the callbacks of a setting that is not
 * animated. Each test builds its own filter and gets its parameter from AddBool.
 */
#include "effects/params/parameter_bool.h"

#include <gtest/gtest.h>

#include "effects/params/internal/parameter_test_support.h"
#include "foundation/config_file.h"

using nFilterStack::cParameterBool;
using nFilterStack::kParameterTypeBool;
using nParameterTest::cKeyedFilter;
using nParameterTest::GoTo;
using nParameterTest::KeyAt;

namespace {

// Track id 4 is the one the last test looks up in the filter's key list, so the two must stay the
// same. The parameter is handed to the filter, and no test deletes it.
cParameterBool* AddBool(cKeyedFilter& filter, bool value, bool notAnimated = false) {
    auto* p = new cParameterBool(&filter, cWString(u"Invert"), value, notAnimated, 4, 0, cWString(u"Invert"));
    filter.AddParameter(p);
    return p;
}

TEST(ParameterBoolTest, SwitchesExactlyAtItsKeys) {
    cKeyedFilter filter;
    cParameterBool* p = AddBool(filter, false);
    EXPECT_EQ(p->TypeCode(), kParameterTypeBool);
    EXPECT_TRUE(p->StepValue());
    KeyAt(*p, 0.0, false);
    KeyAt(*p, 10.0, true);
    KeyAt(*p, 20.0, false);
    struct Case {
        double time;
        bool value;
    };
    // Times before the first key read that key's value and times after the last key keep the last
    // one. 9.99 is still false while 10.0 is true, which shows that a key takes effect at its own
    // time and nothing is blended.
    const Case cases[] = {{-5.0, false}, {0.0, false},  {9.99, false}, {10.0, true},
                          {15.0, true},  {19.99, true}, {20.0, false}, {50.0, false}};
    for (const Case& c : cases) {
        // The same time is read in three ways, by direct query, by evaluation and by moving there,
        // and all must agree.
        EXPECT_EQ(p->ValueAt(c.time), c.value) << c.time;
        p->EvaluateAt(c.time, c.time);
        EXPECT_EQ(p->Value(), c.value) << c.time;
        GoTo(*p, c.time);
        EXPECT_EQ(p->Value(), c.value) << c.time;
    }
}

TEST(ParameterBoolTest, ValueTextsLoadAsTheConfigurationReadsThem) {
    struct Case {
        const char16_t* stored; // null: no key
        bool before;
        bool loaded;
    };
    // Where a text is stored, the starting value is the opposite of the expected one, so a load
    // that did nothing would fail. "garbage" reads as off, and the two null rows show that either
    // starting value survives an absent key.
    const Case cases[] = {
        {u"on", false, true}, {u"YES", false, true},     {u"True", false, true}, {u"1", false, true},
        {u"2", false, true},  {u"off", true, false},     {u"No", true, false},   {u"FALSE", true, false},
        {u"0", true, false},  {u"garbage", true, false}, {nullptr, true, true},  {nullptr, false, false},
    };
    for (const Case& c : cases) {
        cConfigFile file;
        const cWString section(u"S");
        if (c.stored != nullptr) {
            file.SetString(section, cWString(u"b_value"), c.stored);
        }
        cKeyedFilter filter;
        cParameterBool* p = AddBool(filter, c.before);
        EXPECT_TRUE(p->Load(file, section, cWString(u"b")));
        EXPECT_EQ(p->Value(), c.loaded) << (c.stored ? cNarrowText(c.stored).Data() : "(absent)");
    }
}

TEST(ParameterBoolTest, SavesOneOrZeroAndReloadsWithKeys) {
    cKeyedFilter filter;
    cParameterBool* p = AddBool(filter, false);
    KeyAt(*p, 0.0, true);
    KeyAt(*p, 6.0, false);
    GoTo(*p, 0.0);
    cConfigFile file;
    const cWString section(u"S");
    p->Save(file, section, cWString(u"b"));
    // At time 0 the track is on, so "1" is stored; the second save at time 6 overwrites it with
    // "0".
    EXPECT_EQ(file.GetString(section, cWString(u"b_value"), u"").Compare(u"1"), 0);
    GoTo(*p, 6.0);
    p->Save(file, section, cWString(u"b"));
    EXPECT_EQ(file.GetString(section, cWString(u"b_value"), u"").Compare(u"0"), 0);

    cKeyedFilter other;
    cParameterBool* q = AddBool(other, true);
    q->Load(file, section, cWString(u"b"));
    // Both keys come back from the file. Time 3.0 lies between the key at 0 (on) and the key at 6
    // (off), so it still reads on.
    EXPECT_EQ(q->KeyCount(), 2);
    EXPECT_TRUE(q->ValueAt(3.0));
    EXPECT_FALSE(q->ValueAt(6.0));
}

TEST(ParameterBoolTest, NotAnimatedTellsItsListenersDirectly) {
    cKeyedFilter filter;
    cParameterBool* p = AddBool(filter, false, true);
    int32_t changes = 0;
    int32_t hooks = 0;
    p->SetChangeCallback([&](int32_t) { ++changes; });
    p->SetValueHook([&] { ++hooks; });
    p->SetValue(true);
    EXPECT_TRUE(p->Value());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(hooks, 1);
    // A setting that is not animated has no track under its id, so the callback and the hook above
    // each ran once without one.
    EXPECT_EQ(filter.KeyList()->FindTrack(4), nullptr);
}

} // namespace
