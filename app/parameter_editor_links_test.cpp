// The parameter editors as the program wires them: a profile parameter's picture opens the program's profile editor
// on the parameter's profile, whose edits reach the filter and whose closing stores the profile once more; the frame
// display setting switches the time code fields between time codes and plain numbers.
#include <gtest/gtest.h>

#include <memory>

#include "app/effect_stack_link.h"
#include "document/multi_project.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/parameter_profile.h"
#include "effects/stack_panel/profile_editors.h"
#include "effects/stack_panel/text_editors.h"
#include "effects/values/profile.h"
#include "foundation/time_code.h"
#include "gui/internal/screen_test_support.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/requester.h"
#include "panels/profile_editor.h"
#include "shell/main_window.h"

namespace {

using namespace nFilterStack;

// The group the editor lives in, as a filter row holds its editors.
class cLinkedEditorGroup : public cGroupGUI {
public:
    cLinkedEditorGroup() : cGroupGUI(nullptr) { SetOpen(true, false); }
    void CreateHeaderGadgets(nHierarchicalGUI::cGUIContext&) override {}
    void RemoveHeaderGadgets(nHierarchicalGUI::cGUIContext&) override {}
    int32_t HandleHeaderEvent(cAIRequester*, uint32_t, void*) override { return 0; }
    void ParameterChanged() override { ++changes; }
    int32_t changes = 0;
};

class ParameterEditorLinks : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetMainClientSize(mRecord, 1000, 700);
        mRecord->width = 1000;
        mRecord->height = 700;
        InstallEffectStackLinks();
    }
    void TearDown() override {
        mGroup.DeleteParameterGUIs();
        UninstallEffectStackLinks();
        SetFrameDisplayMode(0);
        cParameterTimeCodeDefaultGUI::SetTimeCodeEntry(false);
        cRequesterScreenTest::TearDown();
    }
    static cAIRequester* Newest() {
        const cPointerArray& all = GetRequesterRegistry();
        return all.Count() > 0 ? static_cast<cAIRequester*>(all.Last()) : nullptr;
    }

    nParameterTest::cTestFilter mFilter;
    cLinkedEditorGroup mGroup;
};

TEST_F(ParameterEditorLinks, TheProfilePictureOpensTheProfileEditorOnTheParametersProfile) {
    auto* curve = new cParameterProfile(&mFilter, cWString(u"Curve"), cProfile(cWString(u"Response")), false, 0, 0,
                                        cWString(u"Response"));
    mFilter.AddParameter(curve);
    auto* editor = dynamic_cast<cParameterProfileDefaultGUI*>(MakeParameterGUI(&mGroup, curve));
    ASSERT_NE(editor, nullptr);
    mGroup.AddLine(editor, false);

    const int32_t before = GetRequesterRegistry().Count();
    editor->OpenCurveEditor(200, 150);
    ASSERT_TRUE(editor->HasCurveEditor());
    ASSERT_EQ(GetRequesterRegistry().Count(), before + 1);
    cAIRequester* window = Newest();
    ASSERT_NE(window, nullptr);
    // A second click raises the same window.
    editor->OpenCurveEditor(200, 150);
    EXPECT_EQ(GetRequesterRegistry().Count(), before + 1);

    // A point added in the window changes the parameter's own profile, and the filter hears of the edit.
    const int32_t points = curve->ValueAddress()->PointCount();
    const size_t edits = mFilter.edited.size();
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_EQ(cAIRequester::GetGadgetSize(window, kProfileEditorCurve, &width, &height), 1);
    cAIPointerEvent event;
    event.gadget = kProfileEditorCurve;
    event.x = width * 0.3;
    event.y = height * 0.2;
    event.buttons = 1;
    window->SendEvent(kEventGadgetDown, &event);
    window->SendEvent(kEventGadgetUp, &event);
    EXPECT_EQ(curve->ValueAddress()->PointCount(), points + 1);
    EXPECT_GT(mFilter.edited.size(), edits);
    EXPECT_GE(mGroup.changes, 1);

    // Closed by the user: the profile is stored once more, and the next click opens a new window.
    const size_t beforeClose = mFilter.edited.size();
    cAIRequester::Delete(window);
    EXPECT_FALSE(editor->HasCurveEditor());
    EXPECT_EQ(mFilter.edited.size(), beforeClose + 1);
    editor->OpenCurveEditor(200, 150);
    EXPECT_TRUE(editor->HasCurveEditor());
    EXPECT_EQ(GetRequesterRegistry().Count(), before + 1);
    // The editor takes its window with it.
    mGroup.DeleteParameterGUIs();
    EXPECT_EQ(GetRequesterRegistry().Count(), before);
}

// The frame display setting tells the time code fields what to read: time codes while it shows them.
TEST_F(ParameterEditorLinks, TheFrameDisplaySettingSwitchesTheTimeCodeEntry) {
    SetDisplayMode(1);
    EXPECT_TRUE(cParameterTimeCodeDefaultGUI::TimeCodeEntry());
    SetDisplayMode(0);
    EXPECT_FALSE(cParameterTimeCodeDefaultGUI::TimeCodeEntry());
    // The toggle leaves the fields on plain numbers whatever it shows.
    SetDisplayMode(2);
    EXPECT_EQ(GetFrameDisplayMode(), 1);
    EXPECT_FALSE(cParameterTimeCodeDefaultGUI::TimeCodeEntry());
}

} // namespace
