#pragma once
// The editors of point parameters: the 2D and 3D points show one row per axis (axis letter, lock button, field and
// jog gadget) with an interpolation button and a path menu button beside them; the grid point shows the axes of its
// centre and a path menu button. A field is entered with the enter key; a jog shows its value while it is dragged
// and stores it when released.
#include <cstdint>

#include "effects/params/parameter_point.h"
#include "effects/stack_panel/parameter_editor.h"

namespace nFilterStack {

// The gadgets of one axis row.
struct cPointAxisIds {
    int32_t label = -1;
    int32_t lock = -1; // -1 for the grid point, which has no locks
    int32_t text = -1;
    int32_t jog = -1;
};

// What the 2D and 3D point editors share; N is the number of axes.
template <class tParameter, class tValue, int32_t N> class cPathPointGUI : public cSimpleParameterGUI<tValue> {
public:
    cPathPointGUI(cGroupGUI* group, tParameter* parameter);
    ~cPathPointGUI() override;

    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void Update(int32_t reason) override;

    const cPointAxisIds& Axis(int32_t axis) const { return mAxes[axis]; }
    int32_t LabelId() const { return mLabelId; }
    int32_t InterpolationButtonId() const { return mInterpolationButtonId; }
    int32_t PathButtonId() const { return mPathButtonId; }
    int32_t SeparatorId() const { return mSeparatorId; }
    // The value of the jog or interpolation interaction under way (one at a time, shared by the class's editors).
    static const tValue& JogValue() { return sJogValue; }

protected:
    // The row of an axis at y: axis label, lock, field and jog, each taking the context's next id.
    void AddAxisRow(nHierarchicalGUI::cGUIContext& context, int32_t axis, int32_t y);
    // The interpolation button or the path button from column 3 to column 4 - 44 at y, with its text.
    int32_t AddSideButton(nHierarchicalGUI::cGUIContext& context, int32_t y, const cWString& text);
    void ShowAxis(int32_t axis, double value);
    void ShowInterpolation();
    int32_t AxisOfGadget(int32_t id, int32_t cPointAxisIds::*field) const;
    // The editor's height, 19 per axis.
    static constexpr int32_t Height() { return N * 19; }

    tParameter* mPoint;
    int32_t mLabelId = -1;
    int32_t mInterpolationButtonId = -1;
    int32_t mPathButtonId = -1;
    int32_t mSeparatorId = -1;
    cPointAxisIds mAxes[N];
    static inline tValue sJogValue{};
};

// 2D points (type code 17): rows x and y; height 38.
class cParameterPoint2DefaultGUI : public cPathPointGUI<cParameterPoint2, cPathPoint2D, 2> {
public:
    using cPathPointGUI::cPathPointGUI;
    ~cParameterPoint2DefaultGUI() override;
    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
};

// 3D points (type code 18): rows x, y and z; height 57.
class cParameterPoint3DefaultGUI : public cPathPointGUI<cParameterPoint3, cPathPoint3D, 3> {
public:
    using cPathPointGUI::cPathPointGUI;
    ~cParameterPoint3DefaultGUI() override;
    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
};

// Grid points (type code 37): x, y and z of the centre and the path menu button; no locks, no interpolation.
class cParameterPointGrid3DefaultGUI : public cSimpleParameterGUI<cPointGrid3D> {
public:
    cParameterPointGrid3DefaultGUI(cGroupGUI* group, cParameterPointGrid3* parameter);
    ~cParameterPointGrid3DefaultGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void Update(int32_t reason) override;

    const cPointAxisIds& Axis(int32_t axis) const { return mAxes[axis]; }
    int32_t LabelId() const { return mLabelId; }
    int32_t PathButtonId() const { return mPathButtonId; }
    static cPointGrid3D& JogValue();

private:
    void ShowAxis(int32_t axis, double value);

    cParameterPointGrid3* mGrid;
    int32_t mLabelId = -1;
    int32_t mPathButtonId = -1;
    int32_t mSeparatorId = -1;
    cPointAxisIds mAxes[3];
};

// The canvas way of a point editor: a release on the editor's name (shown in the colour of the canvas mark meanwhile)
// switches the preview on and gives the canvas to the point: the first button pressed on the canvas takes the point to
// the pointer and drags it there, the release stores it (x and y; z and the other grid points stay) as one change. A
// second release on the name gives the canvas back to the filter's own manipulators.
bool IsPlacingPointOnCanvas(const cParameter* point);
// Starts (true) or ends placing the point on the canvas; starting fails without the effect-stack panel's model.
bool PlacePointOnCanvas(cParameter* point, bool on);

// The popup of the three interpolation modes (linear, handles, smooth) at the pointer, the given one marked: the mode
// chosen, or -1 when the menu is dismissed. The program's key-list hooks show it for the interpolation buttons.
int32_t PopupInterpolationModeMenu(uint32_t mode);

// Registers the three point editors with the editor factory.
void RegisterPointParameterGUIs();

// Runs the path menu of a point parameter (the path button of the point editors): titled with the name of its filter,
// " - " and the parameter's name.
void RunPointPathMenu(cParameter* point);

} // namespace nFilterStack
