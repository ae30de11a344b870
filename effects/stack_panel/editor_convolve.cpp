/*
 * Puts a labelled button in the panel that toggles a separate window with one text field per
 * matrix coefficient. The window finds its editor through its user data, and mMatrixWindow is
 * non-null from opening until the closing event or the destructor clears it; the button's selected
 * state follows that pointer. Field ids run from 1 in row order, so id - 1 indexes the
 * coefficients both when a field is stored and when Update rewrites the fields.
 */
#include "effects/stack_panel/editor_convolve.h"

#include "effects/params/parameter_convolve.h"
#include "effects/stack_panel/internal/editor_events.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"

namespace nFilterStack {

using nHierarchicalGUI::cGUIContext;

namespace {

constexpr uint32_t kMatrixWindowClosing = 101; // the window is closing (cAIWindowGeometry)
constexpr uint32_t kTextMatrixButton = 44910;
constexpr uint32_t kTextMatrixWindowTitle = 44911;
constexpr uint32_t kTextMatrixCellHelp = 44924;

cIntRect MatrixRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    cIntRect rect;
    rect.Set(x, y, width, height);
    return rect;
}

// %g shows six significant digits and drops trailing zeros: 1.0 reads as 1 and 0.1234567 as
// 0.123457.
cWString CoefficientText(double value) {
    return cWString::Format(u"%g", value);
}

// Every event of a matrix window goes to the editor kept as the window's user data.
int64_t MatrixWindowEvent(cAIRequester* window, uint32_t code, void* data) {
    // Null before OpenMatrixWindow has stored the editor and after the destructor has cleared it;
    // such events are answered with 1 and dropped. The cast needs the pointer to have been stored
    // as exactly this class.
    auto* editor = static_cast<cParameterConvolveMatrixDefaultGUI*>(cAIRequester::GetUserData(window));
    if (editor == nullptr)
        return 1;
    return editor->HandleDialogEvent(window, code, data);
}

} // namespace

cParameterConvolveMatrixDefaultGUI::cParameterConvolveMatrixDefaultGUI(cGroupGUI* group,
                                                                       cParameterConvolveMatrix* matrix)
    : cSimpleParameterGUI<nValue::cConvolveMatrix>(group, matrix), mMatrix(matrix) {}

cParameterConvolveMatrixDefaultGUI::~cParameterConvolveMatrixDefaultGUI() {
    if (mMatrixWindow != nullptr) {
        // With the user data cleared, the closing event no longer reaches HandleDialogEvent, which
        // otherwise records the position, so it is recorded here first.
        cAIRequester* window = mMatrixWindow;
        mMatrixWindow = nullptr;
        // The window may close later than now: it must not call back into an editor that is gone.
        RememberPosition(window);
        cAIRequester::SetUserData(window, nullptr);
        cAIRequester::Delete(window);
    }
}

nValue::cConvolveMatrix cParameterConvolveMatrixDefaultGUI::CurrentValue() const {
    return mMatrix != nullptr ? mMatrix->Value() : nValue::cConvolveMatrix(0);
}

// For side 5 the middle is 2 and the columns start at 0, 53, 109, 165 and 218: one gap of 3 before
// the centre column and a second one after it. A side of 13 reaches 692 by 249 units from the
// origin, close to kWindowWidth and kWindowHeight, so the steps and the window size have to change
// together.
void cParameterConvolveMatrixDefaultGUI::CellPosition(int32_t side, int32_t row, int32_t column, int32_t originX,
                                                      int32_t originY, int32_t* x, int32_t* y) {
    const int32_t middle = side / 2;
    const auto apart = [middle](int32_t index, int32_t gap) {
        return (index >= middle ? gap : 0) + (index > middle ? gap : 0);
    };
    *x = originX + column * kCellStepX + apart(column, kCentreGapX);
    *y = originY + row * kCellStepY + apart(row, kCentreGapY);
}

void cParameterConvolveMatrixDefaultGUI::CreateGadgets(cGUIContext& context) {
    cParameterGUI::CreateGadgets(context);
    cAIRequester* window = context.Requester();
    const int32_t row = context.Y() + kEditorRowOffset;
    const int32_t c3 = context.Column(3);
    mSeparatorId = AddKeySeparator(context, kEditorLineHeight);
    mLabelId = AddNameLabel(context, context.Column(0), row, c3 - kEditorValueGap);
    mButtonId = context.GadgetId();
    window->AddDialogButton(mButtonId,
                            MatrixRect(c3, row, context.Column(5) - kEditorValueGap - c3, kEditorControlHeight),
                            nBase::nUserInteraction::LocalizedText(kTextMatrixButton));
    window->SetGadgetHelp(mButtonId, HelpText(), cWString());
    context.AddGadgetIds(1);
    // The panel can be rebuilt while the matrix window is open, and the new button must then show
    // as selected at once.
    ShowButtonState();
    context.AddY(kEditorLineHeight);
}

// Leaves the matrix window and mMatrixWindow alone, so the window stays usable without the panel's
// gadgets. The line height added at the end matches the one in CreateGadgets.
void cParameterConvolveMatrixDefaultGUI::RemoveGadgets(cGUIContext& context) {
    cParameterGUI::RemoveGadgets(context);
    RemoveGadgetId(context, mLabelId);
    RemoveGadgetId(context, mButtonId);
    RemoveGadgetId(context, mSeparatorId);
    context.AddY(kEditorLineHeight);
}

void cParameterConvolveMatrixDefaultGUI::ShowButtonState() {
    // The closing event of the matrix window can arrive while the panel has no button to update.
    if (Window() != nullptr && mButtonId != -1)
        cAIRequester::SelectGadget(Window(), mButtonId, mMatrixWindow != nullptr);
}

int32_t cParameterConvolveMatrixDefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    // The button holds the press: taking it lets the toolkit follow it to its release.
    if (code == kEditorEventPressed && mButtonId != -1 && EventGadget(data) == mButtonId)
        return 1;
    if (code == kEditorEventReleased && mButtonId != -1 && EventGadget(data) == mButtonId) {
        if (mMatrixWindow != nullptr)
            CloseMatrixWindow();
        else
            OpenMatrixWindow();
        // If the toolkit puts off the closing, mMatrixWindow is still set here and the button
        // stays selected; the closing event then refreshes it again.
        ShowButtonState();
        return 1;
    }
    return cParameterGUI::HandleEvent(window, code, data);
}

void cParameterConvolveMatrixDefaultGUI::OpenMatrixWindow() {
    cAIRequester* window =
        CreateRequester(MatrixRect(sWindowX, sWindowY, kWindowWidth, kWindowHeight), 0,
                        nBase::nUserInteraction::LocalizedText(kTextMatrixWindowTitle), MatrixWindowEvent);
    if (window == nullptr)
        return;
    // Stored before the fields are added, so events sent while they are being made already find
    // the editor.
    cAIRequester::SetUserData(window, this);
    mMatrixWindow = window;

    const nValue::cConvolveMatrix value = CurrentValue();
    const int32_t side = value.Size();
    const cIntRect inner = window->GetInnerRect();
    const cWString help = nBase::nUserInteraction::LocalizedText(kTextMatrixCellHelp);
    for (int32_t i = 0; i < side; ++i) {
        for (int32_t j = 0; j < side; ++j) {
            int32_t x = 0;
            int32_t y = 0;
            CellPosition(side, i, j, inner.x, inner.y, &x, &y);
            // Ids start at 1: with side 3, row 1 and column 2 get 1 * 3 + 2 + 1 = 6, which
            // HandleDialogEvent maps to coefficient 5.
            const int32_t id = i * side + j + 1;
            window->AddStringGadget(id, MatrixRect(x, y, kCellWidth, kCellHeight), CoefficientText(value.At(i, j)));
            window->SetGadgetHelp(id, help, cWString());
        }
    }
    mCellCount = side * side;
}

// Does not clear mMatrixWindow itself: the closing event does that, after keeping the position.
void cParameterConvolveMatrixDefaultGUI::CloseMatrixWindow() {
    if (mMatrixWindow != nullptr)
        cAIRequester::Delete(mMatrixWindow);
}

// The window opens with its inner area at the position given, so the inner area's position is the one kept.
void cParameterConvolveMatrixDefaultGUI::RememberPosition(const cAIRequester* window) {
    // mX and mInnerLeft are in scaled pixels, while the remembered position is in interface units,
    // as MatrixRect expects when the next window opens.
    sWindowX = UiUnscaleFloor(window->mX + window->mInnerLeft);
    sWindowY = UiUnscaleFloor(window->mY + window->mInnerTop);
}

int32_t cParameterConvolveMatrixDefaultGUI::HandleDialogEvent(cAIRequester* window, uint32_t code, void* data) {
    switch (code) {
    case kMatrixWindowClosing:
        RememberPosition(window);
        if (mMatrixWindow != nullptr) {
            mMatrixWindow = nullptr;
            mCellCount = 0;
            ShowButtonState();
        }
        break;
    case kEditorEventTextEdited:
        // Filters the text during typing only; the matrix does not change until the field's
        // release event.
        if (data != nullptr)
            KeepSignedReal(static_cast<cStringChangeRecord*>(data)->text);
        break;
    case kEditorEventReleased: {
        const int32_t id = EventGadget(data);
        nValue::cConvolveMatrix value = CurrentValue();
        // Keeps id - 1 inside the coefficients and ignores events from gadgets that are not
        // fields. CurrentValue returns a copy, so the whole matrix goes back through SetValueNoKey
        // with one coefficient changed.
        if (id >= 1 && id <= value.Count() && mMatrix != nullptr) {
            value.Coefficients()[id - 1] = cAIRequester::GetGadgetText(window, id).ToDouble();
            mMatrix->SetValueNoKey(value);
        }
        break;
    }
    default:
        break;
    }
    return 1;
}

void cParameterConvolveMatrixDefaultGUI::Update(int32_t reason) {
    ShowButtonState();
    if (mMatrixWindow != nullptr) {
        const nValue::cConvolveMatrix value = CurrentValue();
        // Bounded by the fields made at opening as well as by the current value, because the value
        // may have changed size since then: a window opened for 3 x 3 has only the ids 1 to 9.
        for (int32_t id = 1; id <= mCellCount && id <= value.Count(); ++id)
            cAIRequester::SetStringGadgetText(mMatrixWindow, id, CoefficientText(value.Coefficients()[id - 1]));
    }
    cParameterGUI::Update(reason);
}

void RegisterConvolveMatrixGUI() {
    RegisterParameterGUIClass<cParameterConvolveMatrixDefaultGUI, cParameterConvolveMatrix>(
        "cParameterConvolveMatrixDefaultGUI");
}

} // namespace nFilterStack
