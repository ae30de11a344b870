#include "gui/cursor_shapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display.h"
#include "shell/desktop_services.h"
#include "shell/internal/shell_test_support.h"

namespace {

// What a test arranges for the cursor seams of the later subsystems.
bool gBusy = false;
bool gLocked = false;
int32_t gDrawingShapeCursor = 0;
// The cursor resources asked for, in order.
std::vector<int32_t> gResources;

class CursorShapesTest : public cHeadlessWindowTest {
protected:
    void SetUp() override {
        mSavedSeams = GetDesktopSeams();
        ASSERT_TRUE(OpenHeadlessWindow());
        InstallCursorShapes();
        // Record which picture the desktop services fetch, so that each program cursor can be told apart.
        cDesktopSeams seams = GetDesktopSeams();
        seams.getCursorResource = [](int32_t resource, nPlatform::cCursorImage& image) {
            gResources.push_back(resource);
            return GetCursorPicture(resource, image);
        };
        SetDesktopSeams(seams);
        gBusy = gLocked = false;
        gDrawingShapeCursor = 0;
        cCursorShapeSeams cursorSeams;
        cursorSeams.isBusy = [] { return gBusy; };
        cursorSeams.isCursorLocked = [] { return gLocked; };
        cursorSeams.getDrawingShapeCursor = [] { return gDrawingShapeCursor; };
        SetCursorShapeSeams(cursorSeams);
        // The state is global: start every test from the crosshair style with the arrow shown.
        SetCursorShape(0);
        SetDefaultCursorStyle(0);
        SetCursorShape(0);
        Clear();
    }
    void TearDown() override {
        SetCursorShapeSeams({});
        CloseHeadlessWindow();
        SetDesktopSeams(mSavedSeams);
    }
    void Clear() {
        mDisplay->ClearRecords();
        gResources.clear();
    }
    // The cursors shown since the last Clear: system cursors by name, the program's pictures as "res<number>".
    std::vector<std::string> Shown() const {
        static const char* const kNames[] = {"arrow",   "wait",      "hidden",    "size-we",
                                             "size-ns", "size-nesw", "size-nwse", "no"};
        std::vector<std::string> shown;
        size_t resource = 0;
        for (const nPlatform::cHeadlessCursor& change : mDisplay->GetCursorChanges()) {
            if (change.shape == nPlatform::kCursorImage)
                shown.push_back(resource < gResources.size() ? "res" + std::to_string(gResources[resource++])
                                                             : "image?");
            else
                shown.push_back(change.shape >= 0 && change.shape < 8 ? kNames[change.shape] : "?");
        }
        return shown;
    }

    cDesktopSeams mSavedSeams;
};

using tCursorShown = std::vector<std::string>;

TEST_F(CursorShapesTest, EachShapeNumberShowsItsCursor) {
    struct cCase {
        int32_t shape;
        const char* cursor;
    };
    // Consecutive cases show different cursors, so each one reaches the desktop services.
    const cCase cases[] = {
        {2, "wait"},    {3, "res103"},  {4, "res102"},     {5, "hidden"},     {6, "res105"},  {7, "res106"},
        {8, "size-we"}, {9, "size-ns"}, {10, "size-nesw"}, {11, "size-nwse"}, {12, "no"},     {13, "res107"},
        {14, "res108"}, {15, "res109"}, {16, "res114"},    {17, "res115"},    {30, "res110"}, {31, "res111"},
        {32, "res112"}, {33, "res113"}, {1, "res100"},     {0, "arrow"},      {20, "res100"}, {3, "res103"},
        {-1, "res100"}, {4, "res102"},  {34, "res100"},    {5, "hidden"},     {29, "res100"},
    };
    int32_t previous = 0;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.shape);
        Clear();
        EXPECT_EQ(SetCursorShape(c.shape), previous);
        EXPECT_EQ(GetCursorShape(), c.shape);
        EXPECT_EQ(Shown(), tCursorShown{c.cursor});
        previous = c.shape;
    }
}

TEST_F(CursorShapesTest, DefaultShapeFollowsTheDrawingShapeThenTheStyle) {
    struct cCase {
        int32_t style;
        tCursorShown cursors;
    };
    // The arrow is shown at once (unless it is shown already), then shape 1 with the new mapping; styles out of range
    // give the crosshair.
    const cCase cases[] = {
        {1, {"arrow"}},           {2, {"res105"}},          {3, {"arrow", "res106"}}, {4, {"arrow", "res110"}},
        {5, {"arrow", "res111"}}, {6, {"arrow", "res112"}}, {7, {"arrow", "res113"}}, {0, {"arrow", "res100"}},
        {3, {"arrow", "res106"}}, {8, {"arrow", "res100"}}, {3, {"arrow", "res106"}}, {-1, {"arrow", "res100"}},
    };
    SetCursorShape(1);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.style);
        Clear();
        SetDefaultCursorStyle(c.style);
        EXPECT_EQ(Shown(), c.cursors);
        EXPECT_EQ(GetCursorShape(), 1);
    }

    // A drawing shape with its own cursor takes the place of the style.
    SetDefaultCursorStyle(3);
    gDrawingShapeCursor = 15;
    SetCursorShape(0);
    Clear();
    SetCursorShape(1);
    gDrawingShapeCursor = 0;
    SetCursorShape(0);
    SetCursorShape(1);
    EXPECT_EQ(Shown(), (tCursorShown{"res109", "arrow", "res106"}));
}

TEST_F(CursorShapesTest, StyleChangeReappliesTheCurrentShape) {
    // From the arrow, a style change sets the default shape.
    SetDefaultCursorStyle(2);
    EXPECT_EQ(GetCursorShape(), 1);
    EXPECT_EQ(Shown(), tCursorShown{"res105"});

    // Any other shape is shown again after the arrow.
    SetCursorShape(7);
    Clear();
    SetDefaultCursorStyle(3);
    EXPECT_EQ(GetCursorShape(), 7);
    EXPECT_EQ(Shown(), (tCursorShown{"arrow", "res106"}));

    // While busy nothing changes; while locked only the numbers change, and the shape is kept.
    Clear();
    gBusy = true;
    SetDefaultCursorStyle(1);
    gBusy = false;
    gLocked = true;
    SetDefaultCursorStyle(2);
    gLocked = false;
    EXPECT_EQ(GetCursorShape(), 7);
    EXPECT_EQ(Shown(), tCursorShown{});
}

TEST_F(CursorShapesTest, SameNumberIsHandedOnOnlyOnce) {
    // 20 and the default shape both show the crosshair, but as different numbers.
    SetCursorShape(20);
    SetCursorShape(20);
    SetCursorShape(1);
    SetCursorShape(1);
    EXPECT_EQ(GetCursorShape(), 1);
    EXPECT_EQ(Shown(), (tCursorShown{"res100", "res100"}));

    // The default shape mapped to the number already shown: no call.
    SetCursorShape(7);
    gDrawingShapeCursor = 7;
    Clear();
    SetCursorShape(1);
    gDrawingShapeCursor = 0;
    SetCursorShape(0);
    SetDefaultCursorStyle(1); // from shape 0 to shape 1, which is the arrow now
    EXPECT_EQ(GetCursorShape(), 1);
    EXPECT_EQ(Shown(), tCursorShown{"arrow"});
}

TEST_F(CursorShapesTest, PushAndPopNestAndRestore) {
    SetCursorShape(3);
    Clear();
    int32_t outer = -1, inner = -1;
    PushCursor(outer, 2);
    PushCursor(inner, 0);
    EXPECT_EQ(outer, 3);
    EXPECT_EQ(inner, 2);
    EXPECT_EQ(PopCursor(inner), 0);
    EXPECT_EQ(PopCursor(outer), 2);
    EXPECT_EQ(GetCursorShape(), 3);
    EXPECT_EQ(Shown(), (tCursorShown{"wait", "arrow", "wait", "res103"}));

    // Frozen cursors: both do nothing and the slot holds 0; freezing nests.
    Clear();
    FreezeCursor();
    FreezeCursor();
    int32_t slot = -1;
    PushCursor(slot, 2);
    EXPECT_EQ(slot, 0);
    UnfreezeCursor();
    EXPECT_EQ(PopCursor(4), 0);
    EXPECT_EQ(GetCursorShape(), 3);
    EXPECT_EQ(Shown(), tCursorShown{});
    UnfreezeCursor();
    // An unfreeze too many leaves the cursors working.
    UnfreezeCursor();
    PushCursor(slot, 4);
    EXPECT_EQ(slot, 3);
    EXPECT_EQ(PopCursor(slot), 4);
    EXPECT_EQ(Shown(), (tCursorShown{"res102", "res103"}));
}

TEST_F(CursorShapesTest, BusyRefusesAndLocksStoreWithoutShowing) {
    SetCursorShape(6);
    Clear();
    gBusy = true;
    EXPECT_EQ(SetCursorShape(9), 6);
    int32_t slot = -1;
    PushCursor(slot, 2);
    EXPECT_EQ(slot, 6);
    EXPECT_EQ(GetCursorShape(), 6);
    gBusy = false;
    EXPECT_EQ(Shown(), tCursorShown{});

    // A screen or mouse lock keeps the number; the end of the lock shows it again (0, 1, then the shape).
    gLocked = true;
    EXPECT_EQ(SetCursorShape(9), 6);
    EXPECT_EQ(GetCursorShape(), 9);
    EXPECT_EQ(Shown(), tCursorShown{});
    gLocked = false;
    const int32_t saved = GetCursorShape();
    SetCursorShape(0);
    SetCursorShape(1);
    SetCursorShape(saved);
    EXPECT_EQ(Shown(), (tCursorShown{"arrow", "res100", "size-ns"}));
}

TEST_F(CursorShapesTest, ProgramCursorPicturesHaveTheirHotSpots) {
    struct cCase {
        int32_t resource;
        int32_t hotX, hotY;
    };
    const cCase cases[] = {
        {100, 15, 15}, {102, 1, 1},  {103, 0, 0},  {105, 1, 1},  {106, 12, 11}, {107, 0, 0}, {108, 0, 0},
        {109, 5, 5},   {110, 0, 31}, {111, 0, 31}, {112, 0, 31}, {113, 31, 31}, {114, 1, 1}, {115, 15, 15},
    };
    std::vector<std::vector<uint8_t>> pictures;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.resource);
        nPlatform::cCursorImage image;
        ASSERT_TRUE(GetCursorPicture(c.resource, image));
        EXPECT_EQ(image.width, 32);
        EXPECT_EQ(image.height, 32);
        EXPECT_EQ(image.hotX, c.hotX);
        EXPECT_EQ(image.hotY, c.hotY);
        ASSERT_EQ(image.pixels.size(), 32u * 32u * 4u);
        // Premultiplied black ink with a white edge on a clear ground.
        int32_t black = 0, white = 0, clear = 0;
        for (size_t i = 0; i < image.pixels.size(); i += 4) {
            const uint8_t* p = &image.pixels[i];
            ASSERT_TRUE(p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3]);
            black += p[3] == 255 && p[0] == 0;
            white += p[3] == 255 && p[0] == 255;
            clear += p[3] == 0;
        }
        EXPECT_GT(black, 0);
        EXPECT_GT(white, 0);
        EXPECT_GT(clear, 32 * 32 / 2);
        // Pointing cursors are drawn to their hot spot.
        if (c.resource != 100 && c.resource != 106 && c.resource != 107 && c.resource != 108) {
            EXPECT_EQ(image.pixels[size_t(c.hotY * 32 + c.hotX) * 4 + 3], 255);
        }
        for (const std::vector<uint8_t>& other : pictures)
            EXPECT_NE(other, image.pixels);
        pictures.push_back(image.pixels);
    }
    for (int32_t resource : {99, 101, 104, 116, 0}) {
        nPlatform::cCursorImage image;
        EXPECT_FALSE(GetCursorPicture(resource, image)) << resource;
    }

    // Installed, the pictures reach the main window through the desktop services; the other seams stay.
    cDesktopSeams seams = GetDesktopSeams();
    seams.invalidateMainWindow = [] {};
    SetDesktopSeams(seams);
    InstallCursorShapes();
    EXPECT_EQ(GetDesktopSeams().invalidateMainWindow, seams.invalidateMainWindow);
    EXPECT_EQ(GetDesktopSeams().getCursorResource, &GetCursorPicture);
    mDisplay->ClearRecords();
    SetCursorShape(7);
    ASSERT_EQ(mDisplay->GetCursorChanges().size(), 1u);
    const nPlatform::cHeadlessCursor& shown = mDisplay->GetCursorChanges()[0];
    EXPECT_EQ(shown.shape, nPlatform::kCursorImage);
    EXPECT_EQ(shown.width, 32);
    EXPECT_EQ(shown.hotX, 12);
    EXPECT_EQ(shown.hotY, 11);
}

} // namespace
