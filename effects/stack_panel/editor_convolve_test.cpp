/*
 * Drives the convolution matrix editor on a headless panel: a button opens a window with one
 * numbered cell per coefficient, and the same button or the window's close box closes it again.
 * AddEditor puts a matrix parameter into the test filter and makes its editor, and Build then lays
 * the editor out and gives it gadget ids. From there the tests release or click the button, type
 * into cells, and compare the parameter's value with the cell texts. Window pointers go stale at
 * each close, so the tests fetch them again after reopening.
 */
#include "effects/stack_panel/editor_convolve.h"

#include <gtest/gtest.h>

#include "effects/params/parameter_convolve.h"
#include "effects/stack_panel/internal/editor_screen_test_support.h"
#include "effects/stack_panel/internal/screen_click_test_support.h"
#include "gui/interface_scale.h"

namespace {

using namespace nFilterStack;
using nValue::cConvolveMatrix;

class ConvolveEditorTest : public cEditorScreenTest {
protected:
    void SetUp() override {
        cEditorScreenTest::SetUp();
        // The remembered position belongs to the class and outlives an editor, so a window moved
        // by one test would shift the next one's. Resetting it here lets the first test rely on
        // 300, 200.
        cParameterConvolveMatrixDefaultGUI::SetRememberedPosition(300, 200);
    }

    cParameterConvolveMatrixDefaultGUI* AddEditor(int32_t size) {
        mKernel = new cParameterConvolveMatrix(&mFilter, cWString(u"Kernel"), cConvolveMatrix(size), 0,
                                               cWString(u"The convolution kernel"));
        mFilter.AddParameter(mKernel);
        return MakeEditor<cParameterConvolveMatrixDefaultGUI>(mKernel);
    }
    static cWString Cell(cAIRequester* window, int32_t id) { return cAIRequester::GetGadgetText(window, id); }

    cParameterConvolveMatrix* mKernel = nullptr;
};

TEST_F(ConvolveEditorTest, TheButtonOpensAWindowWithOneCellPerCoefficientAndTheCentreSetApart) {
    cParameterConvolveMatrixDefaultGUI* editor = AddEditor(3);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Build(), 19);
    EXPECT_EQ(editor->SeparatorId(), kFirstId);
    EXPECT_EQ(editor->LabelId(), kFirstId + 1);
    EXPECT_EQ(editor->ButtonId(), kFirstId + 2);
    EXPECT_EQ(editor->KeyId(), -1); // never animated: no key buttons
    // The separator, label and button take three ids in a row, and the next free id shows that the
    // editor took no more.
    EXPECT_EQ(mNextId, kFirstId + 3);
    EXPECT_FALSE(mPanel->IsGadgetSelected(editor->ButtonId()));

    ReleaseGadget(mPanel, editor->ButtonId());
    cAIRequester* window = editor->MatrixWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(mPanel->IsGadgetSelected(editor->ButtonId()));
    // The remembered position is that of the window's inner area, not of its frame, and is held in
    // interface units, hence the added inner offsets and the scaling.
    EXPECT_EQ(window->mX + window->mInnerLeft, UiScale(300));
    EXPECT_EQ(window->mY + window->mInnerTop, UiScale(200));
    // Cell ids run from 1 along the rows, so id is index + 1. A fresh 3 x 3 matrix leaves the
    // image unchanged: the centre, id 5, is 1 and the rest are 0.
    for (int32_t id = 1; id <= 9; ++id)
        EXPECT_EQ(Cell(window, id), cWString(id == 5 ? u"1" : u"0")) << id;
    EXPECT_EQ(cAIRequester::FindGadget(window, 10), nullptr);

    // Cells 50 units wide, 3 apart along a row and 2 apart between rows, the centre 3 (2) further on each side.
    int32_t x[10] = {};
    int32_t y[10] = {};
    for (int32_t id = 1; id <= 9; ++id)
        ASSERT_EQ(window->GetGadgetPositionUnits(id, &x[id], &y[id]), 0) << id;
    // 53 is the cell width of 50 plus the gap of 3. The extra 3 sets the centre apart, so
    // neighbours lie 56 units from it.
    EXPECT_EQ(x[5] - x[4], 53 + 3);
    EXPECT_EQ(x[6] - x[5], 53 + 3);
    EXPECT_EQ(y[5] - y[2], 19 + 2);
    EXPECT_EQ(y[8] - y[5], 19 + 2);
    EXPECT_EQ(y[3], y[1]);
    EXPECT_EQ(x[7], x[1]);

    // The button again closes it.
    ReleaseGadget(mPanel, editor->ButtonId());
    EXPECT_EQ(editor->MatrixWindow(), nullptr);
    // The window is gone, not hidden: the old pointer may be tested for validity but no longer
    // read.
    EXPECT_FALSE(IsRequesterValid(window));
    EXPECT_FALSE(mPanel->IsGadgetSelected(editor->ButtonId()));
}

// The button takes the press, so a click where it shows reaches its release: it opens the window, then closes it.
TEST_F(ConvolveEditorTest, ClicksOnTheButtonOpenAndCloseTheWindow) {
    cParameterConvolveMatrixDefaultGUI* editor = AddEditor(3);
    ASSERT_NE(editor, nullptr);
    Build();
    ClickGadgetOnScreen(mDisplay, mPanel, editor->ButtonId());
    EXPECT_NE(editor->MatrixWindow(), nullptr);
    EXPECT_TRUE(mPanel->IsGadgetSelected(editor->ButtonId()));
    ClickGadgetOnScreen(mDisplay, mPanel, editor->ButtonId());
    EXPECT_EQ(editor->MatrixWindow(), nullptr);
    EXPECT_FALSE(mPanel->IsGadgetSelected(editor->ButtonId()));
}

TEST_F(ConvolveEditorTest, AnEnteredCellCommitsItsCoefficientAlone) {
    cParameterConvolveMatrixDefaultGUI* editor = AddEditor(3);
    ASSERT_NE(editor, nullptr);
    Build();
    ReleaseGadget(mPanel, editor->ButtonId());
    cAIRequester* window = editor->MatrixWindow();
    ASSERT_NE(window, nullptr);
    window->mInputHandler = cAIRequester::DispatchInput;
    const int32_t changes = mGroup.parameterChanges;

    TypeInto(window, 1, u"0.5q"); // the letter never reaches the cell
    // Cell 1 is At(0, 0), cell 5 the untouched centre At(1, 1), and cell 9 At(2, 2).
    const cConvolveMatrix value = mKernel->Value();
    EXPECT_EQ(value.At(0, 0), 0.5);
    EXPECT_EQ(value.At(1, 1), 1.0);
    EXPECT_EQ(value.At(2, 2), 0.0);
    EXPECT_EQ(Cell(window, 1), cWString(u"0.5"));
    EXPECT_GT(mGroup.parameterChanges, changes);
    ASSERT_FALSE(mFilter.edited.empty());
    EXPECT_EQ(mFilter.edited.back(), mKernel);

    TypeInto(window, 9, u"-2.25");
    // The second entry must build on the first: a commit made from an old copy of the matrix would
    // put At(0, 0) back to 0.
    EXPECT_EQ(mKernel->Value().At(2, 2), -2.25);
    EXPECT_EQ(mKernel->Value().At(0, 0), 0.5);
}

TEST_F(ConvolveEditorTest, AChangeOfTheMatrixRewritesTheCellsAndANewSizeReachesThemOnReopening) {
    cParameterConvolveMatrixDefaultGUI* editor = AddEditor(3);
    ASSERT_NE(editor, nullptr);
    Build();
    ReleaseGadget(mPanel, editor->ButtonId());
    cAIRequester* window = editor->MatrixWindow();
    ASSERT_NE(window, nullptr);
    window->mInputHandler = cAIRequester::DispatchInput;

    // Index 4 gets 5 and the odd indices -1, which gives the rows 0 -1 0, -1 5 -1 and 0 -1 0.
    cConvolveMatrix sharpen(3);
    for (int32_t i = 0; i < 9; ++i)
        sharpen.Coefficients()[i] = i == 4 ? 5 : (i % 2 == 1 ? -1 : 0);
    mKernel->SetValue(sharpen);
    EXPECT_EQ(Cell(window, 2), cWString(u"-1"));
    EXPECT_EQ(Cell(window, 5), cWString(u"5"));

    // The filter makes the matrix 5 x 5 while the window is open: the nine cells show the first nine coefficients,
    // and a cell still commits its coefficient of the larger matrix.
    cConvolveMatrix large(5);
    // With each coefficient equal to its index, a cell's text tells which coefficient it shows:
    // cell 9 reads 8.
    for (int32_t i = 0; i < 25; ++i)
        large.Coefficients()[i] = i;
    mKernel->SetValue(large);
    EXPECT_EQ(Cell(window, 9), cWString(u"8"));
    TypeInto(window, 9, u"0.125");
    EXPECT_EQ(mKernel->Value().Size(), 5);
    EXPECT_EQ(mKernel->Value().Coefficients()[8], 0.125);

    // Back to 1 x 1: cells beyond it change nothing.
    mKernel->SetValue(cConvolveMatrix(1));
    // Cell 4 stands for index 3, which a matrix with a single coefficient lacks.
    TypeInto(window, 4, u"7");
    EXPECT_EQ(mKernel->Value(), cConvolveMatrix(1));

    // Reopened, the window has a cell for each coefficient of the size now.
    mKernel->SetValue(large);
    // The first release closes the nine-cell window and the second opens one for the 5 x 5 matrix,
    // so the pointer has to be fetched anew.
    ReleaseGadget(mPanel, editor->ButtonId());
    ReleaseGadget(mPanel, editor->ButtonId());
    window = editor->MatrixWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(cAIRequester::FindGadget(window, 25), nullptr);
    EXPECT_EQ(Cell(window, 25), cWString(u"24"));
    EXPECT_EQ(cAIRequester::FindGadget(window, 26), nullptr);
}

TEST_F(ConvolveEditorTest, ClosingTheWindowRemembersWhereItWasAndSurvivesRebuilds) {
    cParameterConvolveMatrixDefaultGUI* editor = AddEditor(3);
    ASSERT_NE(editor, nullptr);
    Build();
    ReleaseGadget(mPanel, editor->ButtonId());
    cAIRequester* window = editor->MatrixWindow();
    ASSERT_NE(window, nullptr);

    // A rebuild of the panel keeps the window, and the new button shows it open.
    Remove();
    Build();
    EXPECT_EQ(editor->MatrixWindow(), window);
    EXPECT_TRUE(mPanel->IsGadgetSelected(editor->ButtonId()));

    // Moved, then closed with its close box.
    ASSERT_TRUE(cAIRequester::MoveTo(window, 140, 90));
    // Read before the close handler runs, because the window can't be read afterwards.
    const int32_t movedX = window->mX + window->mInnerLeft;
    const int32_t movedY = window->mY + window->mInnerTop;
    ASSERT_NE(window->mCloseHandler, nullptr);
    window->mCloseHandler(window);
    EXPECT_EQ(editor->MatrixWindow(), nullptr);
    EXPECT_FALSE(mPanel->IsGadgetSelected(editor->ButtonId()));
    EXPECT_EQ(cParameterConvolveMatrixDefaultGUI::RememberedX(), UiUnscaleFloor(movedX));
    EXPECT_EQ(cParameterConvolveMatrixDefaultGUI::RememberedY(), UiUnscaleFloor(movedY));

    ReleaseGadget(mPanel, editor->ButtonId());
    ASSERT_NE(editor->MatrixWindow(), nullptr);
    EXPECT_EQ(editor->MatrixWindow()->mX + editor->MatrixWindow()->mInnerLeft, movedX);
    EXPECT_EQ(editor->MatrixWindow()->mY + editor->MatrixWindow()->mInnerTop, movedY);

    // Destroying the editor closes its window.
    window = editor->MatrixWindow();
    // Remove alone keeps the window open, as shown above. Deleting the editor itself is what has
    // to close it.
    Remove();
    mGroup.DeleteParameterGUIs();
    EXPECT_FALSE(IsRequesterValid(window));
}

} // namespace
