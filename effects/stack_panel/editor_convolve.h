#pragma once
// The editor of a convolution matrix parameter: one button in the panel that opens (and closes again) a separate,
// non-modal window with one field per coefficient. The window outlives rebuilds of the panel, remembers where it was
// while the program runs, and closes when its editor goes. User-interface thread only.
#include <cstdint>

#include "effects/stack_panel/parameter_editor.h"
#include "effects/values/convolve_matrix.h"

struct cIntPoint;

namespace nFilterStack {

class cParameterConvolveMatrix;

class cParameterConvolveMatrixDefaultGUI : public cSimpleParameterGUI<nValue::cConvolveMatrix> {
public:
    // The window's size in interface units and the cells' geometry.
    static constexpr int32_t kWindowWidth = 704;
    static constexpr int32_t kWindowHeight = 258;
    static constexpr int32_t kCellWidth = 50;
    static constexpr int32_t kCellHeight = 17;
    static constexpr int32_t kCellStepX = 53;
    static constexpr int32_t kCellStepY = 19;
    static constexpr int32_t kCentreGapX = 3;
    static constexpr int32_t kCentreGapY = 2;

    cParameterConvolveMatrixDefaultGUI(cGroupGUI* group, cParameterConvolveMatrix* matrix);
    // Closes an open matrix window.
    ~cParameterConvolveMatrixDefaultGUI() override;

    // One line: the name label and the button (no key buttons: the matrix is never animated).
    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    // The button's state and, while the window is open, every cell rewritten from the value; then the base refresh.
    void Update(int32_t reason) override;
    // The matrix window's events; always 1.
    virtual int32_t HandleDialogEvent(cAIRequester* window, uint32_t code, void* data);

    cParameterConvolveMatrix* Matrix() const { return mMatrix; }
    int32_t LabelId() const { return mLabelId; }
    int32_t ButtonId() const { return mButtonId; }
    int32_t SeparatorId() const { return mSeparatorId; }
    cAIRequester* MatrixWindow() const { return mMatrixWindow; }

    // The top left corner of cell (row, column) of a matrix of the side, from the window's inner origin (units): the
    // centre row and column are set apart from their neighbours.
    static void CellPosition(int32_t side, int32_t row, int32_t column, int32_t originX, int32_t originY, int32_t* x,
                             int32_t* y);
    // Where the next matrix window opens (interface units); updated whenever one closes.
    static int32_t RememberedX() { return sWindowX; }
    static int32_t RememberedY() { return sWindowY; }
    static void SetRememberedPosition(int32_t x, int32_t y) {
        sWindowX = x;
        sWindowY = y;
    }

private:
    void OpenMatrixWindow();
    void CloseMatrixWindow();
    void RememberPosition(const cAIRequester* window);
    void ShowButtonState();
    nValue::cConvolveMatrix CurrentValue() const;

    cParameterConvolveMatrix* mMatrix;
    int32_t mLabelId = -1;
    int32_t mButtonId = -1;
    int32_t mSeparatorId = -1;
    cAIRequester* mMatrixWindow = nullptr; // owned through the toolkit
    int32_t mCellCount = 0;                // the cells made when the window opened

    static inline int32_t sWindowX = 300;
    static inline int32_t sWindowY = 200;
};

// Registers the editor class with the editor factory.
void RegisterConvolveMatrixGUI();

} // namespace nFilterStack
