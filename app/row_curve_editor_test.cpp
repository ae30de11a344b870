// The time-wrapper curve of a filter row as the program wires it: a click on the curve opens the program's profile
// editor on the filter's profile, an edit there reaches the row, and a closed editor gives way to a new one.
#include <gtest/gtest.h>

#include "app/effect_stack_link.h"
#include "effects/filters/blender_filter.h"
#include "effects/filters/filter_stack.h"
#include "effects/stack_panel/filter_rows.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/values/profile.h"
#include "gui/internal/screen_test_support.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/requester.h"
#include "panels/profile_editor.h"
#include "shell/main_window.h"

namespace {

// A row that counts the value changes it is told of.
class cCountingRow : public nFilterStack::cFilterGUI {
public:
    using cFilterGUI::cFilterGUI;
    void ParameterChanged() override {
        ++changes;
        cFilterGUI::ParameterChanged();
    }
    int32_t changes = 0;
};

class RowCurveEditorLink : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetMainClientSize(mRecord, 1000, 700);
        mRecord->width = 1000;
        mRecord->height = 700;
        InstallEffectStackLinks();
    }
    void TearDown() override {
        UninstallEffectStackLinks();
        cRequesterScreenTest::TearDown();
    }
    // The newest requester of the program.
    static cAIRequester* Newest() {
        const cPointerArray& all = GetRequesterRegistry();
        return all.Count() > 0 ? static_cast<cAIRequester*>(all.Last()) : nullptr;
    }
};

TEST_F(RowCurveEditorLink, AClickOnTheCurveOpensTheProfileEditorOnTheFiltersProfile) {
    cFilterStack* stack = nFilterStack::cStackGUI::Current()->Stack();
    auto* blender = new nFilterStack::cFSFBlender(stack);
    stack->AddFilter(blender);
    blender->SetTimeWrapper(true);
    auto row = std::make_unique<cCountingRow>(blender, nullptr);

    const int32_t before = GetRequesterRegistry().Count();
    row->OpenCurveEditor(200, 150);
    ASSERT_TRUE(row->HasOpenCurveEditor());
    ASSERT_EQ(GetRequesterRegistry().Count(), before + 1);
    cAIRequester* window = Newest();
    ASSERT_NE(window, nullptr);
    // A second click brings the same window forward.
    row->OpenCurveEditor(200, 150);
    EXPECT_EQ(GetRequesterRegistry().Count(), before + 1);

    // A point added on the curve changes the filter's profile and the row hears of it.
    const int32_t points = blender->TimeWrapperProfile()->PointCount();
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
    EXPECT_EQ(blender->TimeWrapperProfile()->PointCount(), points + 1);
    EXPECT_GE(row->changes, 1);

    // Closed by the user: the next click opens a new window.
    cAIRequester::Delete(window);
    EXPECT_FALSE(row->HasOpenCurveEditor());
    row->OpenCurveEditor(200, 150);
    EXPECT_TRUE(row->HasOpenCurveEditor());
    EXPECT_EQ(GetRequesterRegistry().Count(), before + 1);
    // The row takes its editor with it.
    row.reset();
    EXPECT_EQ(GetRequesterRegistry().Count(), before);
}

} // namespace
