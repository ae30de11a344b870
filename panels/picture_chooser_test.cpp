#include "panels/picture_chooser.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/pointer_array.h"
#include "gui/button.h"
#include "gui/input_state.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "shell/unattended_run.h"

namespace {

using tChooserStep = tRequesterStep;
cRequesterScript gChooserScript;
nPlatform::cHeadlessDisplay* gChooserDisplay = nullptr;

void RunChooserSteps(void*) {
    gChooserScript.Run(GetFrontRequester());
}

// A picture's cell on the screen: its left, top, right and bottom pixel.
struct cCellOnScreen {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
cCellOnScreen CellOf(cAIRequester* window, int32_t picture) {
    const cAIButton* gadget = cAIRequester::FindGadget(window, picture + 1);
    EXPECT_NE(gadget, nullptr) << picture;
    if (gadget == nullptr)
        return {};
    return {window->mX + gadget->mX1, window->mY + gadget->mY1, window->mX + gadget->mX2, window->mY + gadget->mY2};
}

tChooserStep ChooserKey(uint32_t keySym, const char* text) {
    return [keySym, text](cAIRequester*) { QueueKey(*gChooserDisplay, keySym, text); };
}
tChooserStep ClickAt(int32_t x, int32_t y) {
    return [x, y](cAIRequester*) {
        gChooserDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
        gChooserDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
    };
}
tChooserStep ClickPicture(int32_t picture) {
    return [picture](cAIRequester* window) {
        const cCellOnScreen cell = CellOf(window, picture);
        ClickAt(cell.left + 3, cell.top + 3)(window);
    };
}
tChooserStep Check(std::function<void(cAIRequester*)> check) {
    return check;
}

class PictureChooser : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        BeginScriptedRun(gChooserScript, mDisplay);
        gChooserDisplay = mDisplay;
        AddIdleCallback(cCallbackFunctor{RunChooserSteps, nullptr, nullptr}, true);
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{RunChooserSteps, nullptr, nullptr});
        SetUnattendedRun(false);
        for (int32_t i = 0; i < mPictures.Count(); ++i)
            delete static_cast<cRGBABlock*>(mPictures[i]);
        ResetInputQueue();
        gChooserDisplay = nullptr;
        cRequesterScreenTest::TearDown();
    }

    // count pictures of width x height, each of its own colour.
    const cPointerArray& Pictures(int32_t count, int32_t width, int32_t height) {
        for (int32_t i = 0; i < mPictures.Count(); ++i)
            delete static_cast<cRGBABlock*>(mPictures[i]);
        mPictures = cPointerArray();
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t color = 0xFF000000u | uint32_t(0x101010 * (i + 1));
            mPictures.Append(new cRGBABlock(cRGBABlock::ConstructFilled(width, height, &color)));
        }
        return mPictures;
    }

    // Runs the chooser with the steps; every step must have run and no window may be left.
    static bool Choose(const cPointerArray& pictures, int32_t& index, int32_t x, int32_t y, bool oneColumn,
                       bool closeOnEmptyRelease, std::vector<tChooserStep> steps) {
        gChooserScript.Start(std::move(steps));
        const bool chosen = ChoosePicture(pictures, index, x, y, oneColumn, closeOnEmptyRelease);
        ExpectScriptedRunFinished(gChooserScript);
        // Input the chooser left (the release of a press outside it) is taken as the program would take it.
        while (PollInput(0) != kPollNothing || gChooserDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0) {
        }
        ResetInputQueue();
        return chosen;
    }

    cPointerArray mPictures;
};

// The grid: about as many rows as columns (the rows the square root, the last row partly filled), or one column;
// each cell as large as the largest picture and at least 17 pixels, one pixel apart and around.
TEST_F(PictureChooser, PicturesLieInAGridOfEqualCells) {
    struct cCase {
        int32_t count;
        bool oneColumn;
        int32_t rows;
        int32_t columns;
    };
    const cCase cases[] = {{10, false, 3, 4}, {10, true, 10, 1}, {1, false, 1, 1}, {5, false, 2, 3}, {16, false, 4, 4}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + (c.oneColumn ? " in one column" : ""));
        const cPointerArray& pictures = Pictures(c.count, 20, 12);
        std::set<int32_t> lefts;
        std::set<int32_t> tops;
        int32_t index = 0;
        const bool chosen =
            Choose(pictures, index, 100, 80, c.oneColumn, false, {Check([&](cAIRequester* window) {
                       EXPECT_EQ(window->mInnerWidth, c.columns * 21 + 1);
                       EXPECT_EQ(window->mInnerHeight, c.rows * 18 + 1);
                       for (int32_t i = 0; i < c.count; ++i) {
                           const cCellOnScreen cell = CellOf(window, i);
                           EXPECT_EQ(cell.right - cell.left + 1, 20) << i;
                           EXPECT_EQ(cell.bottom - cell.top + 1, 17) << i;
                           // Row by row.
                           EXPECT_EQ(cell.left - window->mX - window->mInnerLeft, 1 + (i % c.columns) * 21) << i;
                           EXPECT_EQ(cell.top - window->mY - window->mInnerTop, 1 + (i / c.columns) * 18) << i;
                           lefts.insert(cell.left);
                           tops.insert(cell.top);
                       }
                       EXPECT_FALSE(window->HasGadget(c.count + 1));
                       QueueKey(*gChooserDisplay, nPlatform::kKeyEscape, "\x1b");
                   })});
        EXPECT_FALSE(chosen);
        EXPECT_EQ(int32_t(lefts.size()), c.columns);
        EXPECT_EQ(int32_t(tops.size()), c.rows);
    }
}

// A released picture is chosen; Enter chooses the given index, Escape and a press outside choose nothing; a release
// between the pictures closes the chooser only when asked to.
TEST_F(PictureChooser, ReleasesKeysAndPressesOutsideDecide) {
    const cPointerArray& pictures = Pictures(6, 24, 24);
    struct cCase {
        const char* name;
        bool closeOnEmptyRelease;
        std::vector<tChooserStep> steps;
        bool chosen;
        int32_t index;
    };
    int32_t serial = 0;
    const tChooserStep remember = [&serial](cAIRequester* window) { serial = window->mSerial; };
    // Between the first two cells of the first row.
    auto betweenCells = [](cAIRequester* window) {
        const cCellOnScreen first = CellOf(window, 0);
        ClickAt(first.right + 1, first.top + 5)(window);
    };
    const cCase cases[] = {
        {"third picture", false, {ClickPicture(2)}, true, 2},
        {"Enter", false, {ChooserKey(nPlatform::kKeyReturn, "\r")}, true, 4},
        {"Escape", false, {ChooserKey(nPlatform::kKeyEscape, "\x1b")}, false, 4},
        {"press outside", false, {ClickAt(330, 400)}, false, 4},
        {"release between pictures closes", true, {betweenCells}, false, 4},
        {"release between pictures stays",
         false,
         {[&](cAIRequester* window) {
              remember(window);
              betweenCells(window);
          },
          [&](cAIRequester* window) {
              EXPECT_EQ(window->mSerial, serial);
              ClickPicture(5)(window);
          }},
         true,
         5},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t index = 4;
        EXPECT_EQ(Choose(pictures, index, 100, 80, false, c.closeOnEmptyRelease, c.steps), c.chosen);
        EXPECT_EQ(index, c.index);
    }
}

// The picture under the pointer is outlined white outside and black inside; moving on draws it plain again.
TEST_F(PictureChooser, ThePictureUnderThePointerIsOutlined) {
    const cPointerArray& pictures = Pictures(4, 24, 24);
    const uint32_t plain = 0x202020; // the second picture's colour
    int32_t index = 0;
    auto moveOver = [](int32_t picture) {
        return [picture](cAIRequester* window) {
            const cCellOnScreen cell = CellOf(window, picture);
            gChooserDisplay->PushMotion(cell.left + 8, cell.top + 8);
        };
    };
    Choose(pictures, index, 100, 80, false, false,
           {moveOver(1), Check([&](cAIRequester* window) {
                const cCellOnScreen cell = CellOf(window, 1);
                EXPECT_EQ(Screen(cell.left, cell.top), 0xffffffu);
                EXPECT_EQ(Screen(cell.right, cell.bottom), 0xffffffu);
                EXPECT_EQ(Screen(cell.left + 1, cell.top + 1), 0u);
                EXPECT_EQ(Screen(cell.left + 8, cell.top + 8), plain);
                moveOver(2)(window);
            }),
            Check([&](cAIRequester* window) {
                const cCellOnScreen second = CellOf(window, 1);
                EXPECT_NE(Screen(second.left, second.top), 0xffffffu);
                EXPECT_NE(Screen(second.left + 1, second.top + 1), 0u);
                const cCellOnScreen third = CellOf(window, 2);
                EXPECT_EQ(Screen(third.left, third.top), 0xffffffu);
                QueueKey(*gChooserDisplay, nPlatform::kKeyEscape, "\x1b");
            })});
}

// The chooser stays on the screen; at (0, 0) it opens at the pointer; one taller than the screen scrolls into the
// screen by 4 pixels a pointer move while the pointer is near the edge it reaches past.
TEST_F(PictureChooser, ItStaysOnTheScreenOpensAtThePointerAndScrollsWhenTaller) {
    const int32_t screenWidth = mRecord->width;
    const int32_t screenHeight = mRecord->height;
    int32_t index = 0;
    const cPointerArray& few = Pictures(4, 30, 30);
    Choose(few, index, screenWidth + 50, screenHeight + 50, false, false, {Check([&](cAIRequester* window) {
               EXPECT_LE(window->mX + window->mWidth, screenWidth);
               EXPECT_LE(window->mY + window->mHeight, screenHeight);
               EXPECT_GT(window->mX, screenWidth - 100);
               QueueKey(*gChooserDisplay, nPlatform::kKeyEscape, "\x1b");
           })});
    GetInputState().windowX = 300;
    GetInputState().windowY = 200;
    Choose(few, index, 0, 0, false, false, {Check([&](cAIRequester* window) {
               EXPECT_TRUE(cAIRequester::HitTest(window, 300, 200)) << window->mX << "," << window->mY;
               QueueKey(*gChooserDisplay, nPlatform::kKeyEscape, "\x1b");
           })});

    const cPointerArray& tall = Pictures(screenHeight / 20 + 5, 17, 20);
    int32_t top = 0;
    Choose(tall, index, 100, 0, true, false,
           {[&](cAIRequester* window) {
                EXPECT_GE(window->mHeight, screenHeight);
                top = window->mY;
                gChooserDisplay->PushMotion(110, screenHeight - 5);
            },
            Check([&](cAIRequester* window) {
                EXPECT_EQ(window->mY, top - 4);
                gChooserDisplay->PushMotion(111, screenHeight - 4);
            }),
            Check([&](cAIRequester* window) {
                EXPECT_EQ(window->mY, top - 8);
                // Away from the edges nothing moves.
                gChooserDisplay->PushMotion(110, screenHeight / 2);
            }),
            Check([&](cAIRequester* window) {
                EXPECT_EQ(window->mY, top - 8);
                QueueKey(*gChooserDisplay, nPlatform::kKeyEscape, "\x1b");
            })});
}

// A run that nobody watches is not held up: nothing is chosen.
TEST_F(PictureChooser, AnUnattendedRunChoosesNothing) {
    SetUnattendedRun(true);
    int32_t index = 3;
    EXPECT_FALSE(Choose(Pictures(5, 17, 17), index, 100, 80, false, false, {}));
    EXPECT_EQ(index, 3);
}

} // namespace
