#include "panels/profile_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/values/profile.h"
#include "gui/internal/screen_test_support.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "shell/main_window.h"

namespace {

constexpr uint32_t kPressed = 200;
constexpr uint32_t kReleased = 201;
constexpr uint32_t kHeld = 209;

std::vector<std::string> gCalls;

void Changed(void* data) {
    gCalls.push_back(std::string("change ") + static_cast<const char*>(data));
}
void EditEnded(void*) {
    gCalls.push_back("edit end");
}
void Closed(void*) {
    gCalls.push_back("closed");
}

// An editor open on a straight rising profile with a point in the middle, on the headless main window.
class ProfileEditorTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetMainClientSize(mRecord, 1000, 700);
        mRecord->width = 1000;
        mRecord->height = 700;
        gCalls.clear();
        mProfile.AddPoint(0.5, 0.25);
        mEditor.SetOnChange(Changed, const_cast<char*>("own"));
        mEditor.SetOnEditEnd(EditEnded, nullptr);
        mEditor.SetOnClose(Closed, nullptr);
        mEditor.Open(100, 80);
        ASSERT_TRUE(mEditor.IsOpen());
        ASSERT_EQ(cAIRequester::GetGadgetSize(mEditor.GetRequester(), kProfileEditorCurve, &mWidth, &mHeight), 1);
        ASSERT_GT(mWidth, 50);
        gCalls.clear();
    }
    void TearDown() override {
        mEditor.SetOnClose(nullptr, nullptr);
        mEditor.Close();
        DeleteGlobalProfileEditor();
        cRequesterScreenTest::TearDown();
    }

    // The pixel position of a curve point in the area.
    double AreaX(double x) const { return 3 + x * (mWidth - 6); }
    double AreaY(double y) const { return 3 + (1 - y) * (mHeight - 6); }

    void Send(uint32_t code, int32_t gadget, double x, double y, int32_t buttons = 1) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.x = x;
        event.y = y;
        event.buttons = buttons;
        mEditor.GetRequester()->SendEvent(code, &event);
    }

    cProfile mProfile;
    cPanelProfileEditor mEditor{cWString(u"Dab"), &mProfile};
    int32_t mWidth = 0;
    int32_t mHeight = 0;
};

TEST_F(ProfileEditorTest, APressTakesTheNearestPointOrAddsOneAndADragMovesIt) {
    ASSERT_EQ(mProfile.PointCount(), 3);
    // 10 pixels from the middle point: it becomes current and follows the drag with the grab offset kept.
    Send(kPressed, kProfileEditorCurve, AreaX(0.5) + 6, AreaY(0.25) + 8);
    EXPECT_EQ(mProfile.GetCurrent(), 1);
    EXPECT_EQ(mProfile.PointCount(), 3);
    Send(kHeld, kProfileEditorCurve, AreaX(0.6) + 6, AreaY(0.75) + 8);
    EXPECT_NEAR(mProfile.GetPoint(1).x, 0.6, 1e-9);
    EXPECT_NEAR(mProfile.GetPoint(1).y, 0.75, 1e-9);
    // Past its right neighbour it stops just before it.
    Send(kHeld, kProfileEditorCurve, AreaX(1.0) + 40, AreaY(0.75) + 8);
    EXPECT_NEAR(mProfile.GetPoint(1).x, 1.0 - 0.0001, 1e-12);
    gCalls.clear();
    Send(kReleased, kProfileEditorCurve, AreaX(1.0), AreaY(0.75) + 8);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"edit end", "change own"}));

    // Away from every point a press adds one there.
    Send(kPressed, kProfileEditorCurve, AreaX(0.2), AreaY(0.9));
    ASSERT_EQ(mProfile.PointCount(), 4);
    EXPECT_EQ(mProfile.GetCurrent(), 1);
    EXPECT_NEAR(mProfile.GetPoint(1).x, 0.2, 1e-9);
    EXPECT_NEAR(mProfile.GetPoint(1).y, 0.9, 1e-9);

    // An end point moves only up and down.
    Send(kPressed, kProfileEditorCurve, AreaX(0.0), AreaY(0.0));
    EXPECT_EQ(mProfile.GetCurrent(), 0);
    Send(kHeld, kProfileEditorCurve, AreaX(0.3), AreaY(0.4));
    EXPECT_EQ(mProfile.GetPoint(0).x, 0.0);
    EXPECT_NEAR(mProfile.GetPoint(0).y, 0.4, 1e-9);
}

TEST_F(ProfileEditorTest, ReleasingFarOutsideDeletesAnInnerPointOnly) {
    struct cCase {
        double x, y;     // the point pressed
        double releaseX; // where it is let go
        int32_t count;   // points afterwards
    };
    const cCase cases[] = {
        {0.5, 0.25, -40.0, 2}, // an inner point 40 pixels left of the area goes
        {0.5, 0.25, -20.0, 3}, // 20 pixels is not far enough
        {0.0, 0.0, -40.0, 3},  // an end point stays
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.releaseX);
        mProfile.Reset();
        mProfile.AddPoint(0.5, 0.25);
        Send(kPressed, kProfileEditorCurve, AreaX(c.x), AreaY(c.y));
        Send(kReleased, kProfileEditorCurve, c.releaseX, AreaY(c.y));
        EXPECT_EQ(mProfile.PointCount(), c.count);
    }
}

TEST_F(ProfileEditorTest, TheButtonsMirrorAndDeleteAndTheImageShowsTheCurve) {
    Send(kReleased, kProfileEditorMirrorX, 0, 0);
    EXPECT_NEAR(mProfile.GetPoint(1).x, 0.5, 1e-9);
    EXPECT_NEAR(mProfile.GetPoint(0).y, 1.0, 1e-9); // the rise became a fall
    Send(kReleased, kProfileEditorMirrorY, 0, 0);
    EXPECT_NEAR(mProfile.GetPoint(0).y, 0.0, 1e-9);
    EXPECT_NEAR(mProfile.GetPoint(1).y, 0.75, 1e-9);
    mProfile.SetCurrent(1);
    Send(kReleased, kProfileEditorDelete, 0, 0);
    EXPECT_EQ(mProfile.PointCount(), 2);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"change own", "change own", "change own"}));

    // The area shows the straight rise in blue from the lower left to the upper right.
    const cRGBABlock* image = cAIRequester::GetGadgetImage(mEditor.GetRequester(), kProfileEditorCurve, false);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->Width(), mWidth);
    const cRGBAPixel blue{255, 64, 64, 255};
    const int32_t x = int32_t(AreaX(0.5));
    bool found = false;
    for (int32_t y = int32_t(AreaY(0.5)) - 1; y <= int32_t(AreaY(0.5)) + 1; ++y) {
        found = found || image->Row(y)[x] == blue;
    }
    EXPECT_TRUE(found);
    EXPECT_NE(image->Row(int32_t(AreaY(0.9)))[x], blue);
}

TEST_F(ProfileEditorTest, TheGlobalEditorFollowsItsOwnerAndTellsItOfChanges) {
    CreateGlobalProfileEditor();
    cPanelProfileEditor* global = GetGlobalProfileEditor();
    ASSERT_NE(global, nullptr);
    cProfile other;
    RetargetProfileEditor(&other, Changed, const_cast<char*>("owner"));
    EXPECT_EQ(global->GetProfile(), &other);
    OpenProfileEditor();
    ASSERT_TRUE(global->IsOpen());
    gCalls.clear();
    // An edit in the shared editor reaches the owner's hook.
    cAIPointerEvent event;
    event.gadget = kProfileEditorMirrorY;
    global->GetRequester()->SendEvent(kReleased, &event);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"change owner"}));
    gCalls.clear();
    NotifyProfileChanged();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"change owner"}));
    CloseProfileEditor();
    EXPECT_FALSE(global->IsOpen());
    gCalls.clear();
    NotifyProfileChanged();
    EXPECT_TRUE(gCalls.empty());
    // Closing the window of an owner's editor tells the owner.
    mEditor.Close();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"closed"}));
}

} // namespace
