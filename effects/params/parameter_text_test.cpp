/*
 * Exercises the text parameter through a test filter: each case adds a parameter, sets or loads a
 * text and reads it back. Stored texts travel through Save, the written-out file text and Load
 * into a second parameter on another filter, so the comparison covers the file format and not just
 * the object in memory. The other cases check that key calls, evaluation and refreshes leave the
 * text alone, and how Load and Save answer when the key is absent or the text cannot be written.
 */
#include "effects/params/parameter_text.h"

#include <gtest/gtest.h>

#include <string>

#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_file_test_support.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"

namespace {

using nFilterStack::cParameterWString;
using nFilterStack::kKeyStateNone;
using nFilterStack::kParameterTypeWString;
using nParameterTest::cCallbackCounter;
using nParameterTest::cTestFilter;

const cWString kWStringSection(u"Filter");

// The filter receives the raw pointer and the tests never delete it; they use it only while its
// filter is in scope.
cParameterWString* AddTextParameter(cTestFilter& filter, const char16_t* text, bool notAnimated) {
    auto* p = new cParameterWString(&filter, cWString(u"title"), cWString(text), notAnimated, 0, 0, cWString(u"Title"));
    filter.AddParameter(p);
    return p;
}

// One table over texts saved, written out as file text and loaded into a parameter holding another text.
TEST(TextParameterTest, TextsSurviveTheFileTextAndAnEmptyOneKeepsTheLoadersText) {
    struct cCase {
        const char* name;
        const char16_t* saved;
        std::u16string loaded; // into a parameter holding "before"
    };
    const cCase cases[] = {
        {"plain", u"Hello, world", u"Hello, world"},
        {"not ASCII", u"Gr\u00fc\u00dfe \u2713 \u6f22\u5b57", u"Gr\u00fc\u00dfe \u2713 \u6f22\u5b57"},
        {"an equals sign and brackets", u"a=b [c]", u"a=b [c]"},
        {"the configuration does not write an empty value", u"", u"before"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both flags must give the same results, because a text has no track in either case.
        for (bool notAnimated : {false, true}) {
            cTestFilter filter;
            cParameterWString* p = AddTextParameter(filter, u"default", notAnimated);
            EXPECT_EQ(p->Value(), cWString(u"default"));
            EXPECT_TRUE(p->StepValue().IsEmpty());
            p->SetValue(cWString(c.saved));
            EXPECT_EQ(p->Value(), cWString(c.saved));
            // A copy is the parameter's no more.
            cWString copy = p->Value();
            copy += u"!";
            EXPECT_FALSE(copy == p->Value());

            cConfigFile saved;
            EXPECT_TRUE(p->Save(saved, kWStringSection, cWString(u"T")));
            cConfigFile reread;
            ASSERT_TRUE(nParameterTest::ReadBackConfigText(saved, reread));
            cTestFilter other;
            // The second parameter starts with "before", a text that differs from both the default
            // and the saved texts, so a load that did nothing cannot pass for a successful one.
            cParameterWString* q = AddTextParameter(other, u"before", notAnimated);
            EXPECT_TRUE(q->Load(reread, kWStringSection, cWString(u"T")));
            EXPECT_EQ(std::u16string(q->Value().Text()), c.loaded);
        }
    }
}

TEST(TextParameterTest, NeverKeyedAndRefreshTellsTheEditor) {
    for (bool notAnimated : {false, true}) {
        SCOPED_TRACE(notAnimated ? "not animated" : "animated flag clear");
        cTestFilter filter;
        cParameterWString* p = AddTextParameter(filter, u"abc", notAnimated);
        cCallbackCounter counter;
        counter.Attach(*p);
        EXPECT_EQ(p->TypeCode(), kParameterTypeWString);
        EXPECT_EQ(p->KeyTrackIds()[0], 0);
        EXPECT_EQ(filter.KeyList()->TrackIdAt(0), 0);
        filter.At(1.0);
        EXPECT_EQ(p->ToggleKey(), kKeyStateNone);
        p->SetValue(cWString(u"xyz"));
        EXPECT_EQ(p->KeyCount(), 0);
        EXPECT_EQ(p->KeyState(), kKeyStateNone);
        EXPECT_EQ(counter.changes0, 2); // the set's and its refresh's
        // Refresh adds a change callback but no hook, so two callbacks stand against one hook
        // here.
        EXPECT_EQ(counter.hooks, 1);
        p->Refresh();
        EXPECT_EQ(counter.changes0, 3);
        // With no track to read, evaluating at another time leaves "xyz" in place, and ValueAt
        // gives the same text for that time.
        p->EvaluateAt(5.0, 5.0);
        EXPECT_EQ(p->ValueAt(5.0), cWString(u"xyz"));
        p->SnapshotValue(0, 10);
        p->SetValue(cWString(u"later"));
        // The snapshot was taken while the text was "xyz", so restoring it has to undo the later
        // set.
        p->RestoreValue(0, 10);
        EXPECT_EQ(p->Value(), cWString(u"xyz"));
    }
}

TEST(TextParameterTest, ALoadWithoutTheKeyKeepsTheTextAndAnUnwritableTextFailsTheSave) {
    cTestFilter filter;
    cParameterWString* p = AddTextParameter(filter, u"kept", true);
    cConfigFile empty;
    // A missing key is not an error: the load still reports success.
    EXPECT_TRUE(p->Load(empty, kWStringSection, cWString(u"T")));
    EXPECT_EQ(p->Value(), cWString(u"kept"));

    // A line break cannot be written on one line of the file: the save says so rather than drop the text quietly.
    p->SetValue(cWString(u"two\nlines"));
    cConfigFile saved;
    EXPECT_FALSE(p->Save(saved, kWStringSection, cWString(u"T")));
    EXPECT_FALSE(saved.HasKey(kWStringSection, cWString(u"T_value")));
    EXPECT_TRUE(saved.HasKey(kWStringSection, cWString(u"T_MyName")));
}

} // namespace
