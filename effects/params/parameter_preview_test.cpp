/*
 * Checks parameter kinds that carry no key track: the two panel switches, the stroke's extra
 * boolean and the separator. Each case adds a new parameter to a test filter, drives it through
 * value changes, key toggles or file round trips, and compares the outcome. Where callbacks
 * matter, a counter is attached before the first change, so its totals cover the whole case.
 * Config objects are filled in memory, which lets a test list exactly the keys a save produced.
 */
#include "effects/params/parameter_preview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/localisation.h"
#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_file_test_support.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/parameter_separator.h"
#include "effects/params/parameter_stroke.h"
#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"

namespace {

using nFilterStack::cPanelSwitchParameter;
using nFilterStack::cParameterPreviewPanel;
using nFilterStack::cParameterSeparator;
using nFilterStack::cParameterStroke;
using nFilterStack::kKeyStateNone;
using nFilterStack::kParameterTypePreviewPanel;
using nFilterStack::kParameterTypeSeparator;
using nFilterStack::kParameterTypeStroke;
using nParameterTest::cCallbackCounter;
using nParameterTest::cTestFilter;

const cWString kPanelSection(u"Filter");

// The keys a save wrote into the section, in order.
std::vector<std::string> PanelWrittenKeys(cConfigFile& file) {
    // The callback captures nothing, so the vector reaches it through the data pointer passed as
    // the last argument.
    std::vector<std::string> keys;
    file.EnumerateKeys(
        kPanelSection,
        [](const cWString&, const cWString& key, const cWString&, void* data) {
            static_cast<std::vector<std::string>*>(data)->push_back(Narrow(key));
            // Returning 0 lets the enumeration go on to the next key; the stroke row depends on
            // this, since it expects two keys from one pass.
            return 0;
        },
        &keys);
    return keys;
}

// The two on/off kinds of the panel, side by side.
TEST(PanelSwitchParameterTest, OnOffValueThatIsNeverKeyedNorKeptBySnapshots) {
    // The stroke row expects this text as its label, so it is set before the loop constructs the
    // parameters.
    SetLocalizedText(nullptr, 29478, "Keep timing", 11, cWString(u"Keep timing"));
    struct cCase {
        const char* name;
        int32_t typeCode;
        std::string label;
        std::vector<std::string> saved;
    };
    // Keys come back in lower case: a save with prefix P yields p_myname. The stroke writes its
    // own key ahead of the common one, and neither row lists a key for the on/off value.
    const cCase cases[] = {
        {"preview panel", kParameterTypePreviewPanel, "", {"p_myname"}},
        {"stroke", kParameterTypeStroke, "Keep timing", {"p_preservetime", "p_myname"}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTestFilter filter;
        cPanelSwitchParameter* p = nullptr;
        // Both kinds are held through their shared base class, so one test body covers the two.
        if (c.typeCode == kParameterTypeStroke) {
            p = new cParameterStroke(&filter, 0);
        } else {
            p = new cParameterPreviewPanel(&filter, 0);
        }
        filter.AddParameter(p);
        cCallbackCounter counter;
        counter.Attach(*p);
        EXPECT_EQ(p->TypeCode(), c.typeCode);
        EXPECT_TRUE(p->NotAnimated());
        EXPECT_TRUE(p->Name().IsEmpty());
        EXPECT_EQ(Narrow(p->Label()), c.label);
        EXPECT_FALSE(p->Value());
        EXPECT_TRUE(p->StepValue());

        p->SetValue(true);
        EXPECT_TRUE(p->Value());
        // One SetValue gives one change with 0 and one hook call; the later totals build on this
        // count.
        EXPECT_EQ(counter.changes0, 1);
        EXPECT_EQ(counter.hooks, 1);
        filter.At(1.0);
        EXPECT_EQ(p->ToggleKey(), kKeyStateNone);
        // Slot 0 of the key list still holds track id 0, so the toggle created no track on its
        // way.
        EXPECT_EQ(filter.KeyList()->TrackIdAt(0), 0);

        // Neither a snapshot nor an evaluation touches the value.
        p->SnapshotValue(1, 10);
        // The value was true when the snapshot was requested. Turning it off before the restore
        // makes a kept copy visible, because bringing it back would give true again.
        p->SetValue(false);
        p->RestoreValue(1, 10);
        EXPECT_FALSE(p->Value());
        // The total of 2 comes from the two SetValue calls, true and then false; the restore adds
        // no notification.
        EXPECT_EQ(counter.changes0, 2);
        p->EvaluateAt(5.0, 5.0);
        EXPECT_FALSE(p->ValueAt(5.0));

        // The on/off value is not saved, and not loaded.
        p->SetValue(true);
        cConfigFile saved;
        EXPECT_TRUE(p->Save(saved, kPanelSection, cWString(u"P")));
        EXPECT_EQ(PanelWrittenKeys(saved), c.saved);
        // The switch was on during the save and is off before the load, so a stored on/off value
        // would show up as true.
        p->SetValue(false);
        EXPECT_TRUE(p->Load(saved, kPanelSection, cWString(u"P")));
        EXPECT_FALSE(p->Value());
    }
}

TEST(StrokeParameterTest, PreserveTimeLoadsAsABooleanAndIsOnWhenAbsent) {
    struct cCase {
        const char16_t* stored; // null: absent
        bool before;
        bool loaded;
    };
    // Absent and empty both load as true. "0", "off" and the unknown word "what" give false, while
    // "1", "YES" and the number 7 give true. In each row the value before loading is the opposite
    // of the expected one, so a load that did nothing would fail.
    const cCase cases[] = {
        {nullptr, false, true}, {u"", false, true},    {u"0", true, false},    {u"1", false, true},
        {u"off", true, false},  {u"YES", false, true}, {u"what", true, false}, {u"7", false, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.stored != nullptr ? Narrow(cWString(c.stored)) : std::string("(absent)"));
        cConfigFile file;
        // A null row writes no key at all, which keeps the absent case apart from the row that
        // stores an empty string.
        if (c.stored != nullptr) {
            file.SetString(kPanelSection, cWString(u"S_preservetime"), cWString(c.stored));
        }
        cTestFilter filter;
        auto* p = new cParameterStroke(&filter, 0);
        filter.AddParameter(p);
        EXPECT_TRUE(p->PreserveTime());
        p->SetPreserveTime(c.before);
        p->SetValue(true); // a recording in progress stays so
        EXPECT_TRUE(p->Load(file, kPanelSection, cWString(u"S")));
        EXPECT_EQ(p->PreserveTime(), c.loaded);
        EXPECT_TRUE(p->Value());

        // Written back as "1" or "0" and read again through the file text.
        cConfigFile saved;
        p->Save(saved, kPanelSection, cWString(u"S"));
        EXPECT_EQ(Narrow(saved.GetValue(kPanelSection, cWString(u"S_preservetime"))), c.loaded ? "1" : "0");
        cConfigFile reread;
        ASSERT_TRUE(nParameterTest::ReadBackConfigText(saved, reread));
        // Flipped first, so the second load has to bring the value back from the reread text.
        p->SetPreserveTime(!c.loaded);
        p->Load(reread, kPanelSection, cWString(u"S"));
        EXPECT_EQ(p->PreserveTime(), c.loaded);
    }
}

TEST(SeparatorParameterTest, HasNoValueAndWritesOnlyTheCommonKeys) {
    cTestFilter filter;
    auto* p = new cParameterSeparator(&filter, 3);
    filter.AddParameter(p);
    cCallbackCounter counter;
    counter.Attach(*p);
    EXPECT_EQ(p->TypeCode(), kParameterTypeSeparator);
    EXPECT_EQ(p->EditorStyle(), 3);
    EXPECT_TRUE(p->NotAnimated());
    EXPECT_TRUE(p->Name().IsEmpty());
    EXPECT_TRUE(p->Label().IsEmpty());
    // This is an ASSERT because the next line reads element 0 and needs it to exist.
    ASSERT_EQ(p->KeyTrackIds().Count(), 1);
    EXPECT_EQ(p->KeyTrackIds()[0], 0);

    filter.At(2.0);
    EXPECT_EQ(p->ToggleKey(), kKeyStateNone);
    p->Refresh();
    p->NotifyValueChanged();
    p->SnapshotValue(0, 10);
    p->EvaluateAt(4.0, 4.0);
    p->RestoreValue(0, 10);
    // The counters are summed, so a single callback of whichever kind makes this fail.
    EXPECT_EQ(counter.changes0 + counter.changes1 + counter.hooks, 0);
    EXPECT_FALSE(p->SnapshotTaken());

    cConfigFile saved;
    EXPECT_TRUE(p->Save(saved, kPanelSection, cWString(u"L")));
    EXPECT_EQ(PanelWrittenKeys(saved), std::vector<std::string>{"l_myname"});
    EXPECT_TRUE(p->Load(saved, kPanelSection, cWString(u"L")));
    // A load has no value to apply here, so the counters still stand at 0 after it.
    EXPECT_EQ(counter.changes0 + counter.changes1 + counter.hooks, 0);
}

} // namespace
