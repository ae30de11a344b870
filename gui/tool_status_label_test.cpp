#include "gui/tool_status_label.h"

#include <gtest/gtest.h>

#include "foundation/geometry.h"
#include "gui/button.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"

class ToolStatusLabelTest : public cRequesterScreenTest {};

// No window: nothing happens and the answer is 0; a panel window gets the text in its gadget 3 and nowhere else.
TEST_F(ToolStatusLabelTest, WritesGadgetThreeOfThePanelWindow) {
    EXPECT_EQ(SetToolStatusLabel(nullptr, u"Brush"), 0);

    cAIRequester* panel = CreateRequesterEx(200, 80, 10, 10, 0, u"Tools", Accept, 0, 0);
    ASSERT_NE(panel, nullptr);
    cIntRect rect;
    rect.Set(2, 2, 60, 12);
    ASSERT_EQ(panel->AddText(2, rect, u"other"), 0);
    rect.Set(2, 20, 60, 12);
    ASSERT_EQ(panel->AddText(kToolStatusGadget, rect, u""), 0);

    EXPECT_NE(SetToolStatusLabel(panel, u"Brush: Multiply"), 0);
    EXPECT_EQ(cAIRequester::FindGadget(panel, kToolStatusGadget)->mLabel, cWString(u"Brush: Multiply"));
    EXPECT_EQ(cAIRequester::FindGadget(panel, 2)->mLabel, cWString(u"other"));
}
