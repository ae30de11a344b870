#pragma once
// The one-row editors of numbers in the effect-stack panel: label, a text field with the number, a jog gadget that
// changes the number while dragged sideways, and the key buttons. The parameter changes when the text is entered or
// the drag ends; during a drag only the field follows.
#include <cstdint>

#include "effects/stack_panel/parameter_editor.h"

namespace nFilterStack {

class cParameterDouble;
class cParameterInteger;

// The gadgets of a value row and their removal, shared by the number editors.
struct cValueRowIds {
    int32_t label = -1;
    int32_t text = -1;
    int32_t jog = -1;
    int32_t separator = -1;
};

// Integer parameters (type code 4).
class cParameterIntegerDefaultGUI : public cSimpleParameterGUI<int> {
public:
    cParameterIntegerDefaultGUI(cGroupGUI* group, cParameterInteger* parameter);
    ~cParameterIntegerDefaultGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void Update(int32_t reason) override;

    const cValueRowIds& Ids() const { return mIds; }

private:
    void ShowNumber(int32_t value);

    cParameterInteger* mNumber;
    cValueRowIds mIds;
    static inline int32_t sJogValue = 0; // the value being dragged (one drag at a time)
};

// Real parameters (type code 6): the default editor shows value x scale factor with the unit text; the percent editor
// (style 5) shows a value of 0 to 1 as a percentage.
class cParameterDoubleDefaultGUI : public cSimpleParameterGUI<double> {
public:
    cParameterDoubleDefaultGUI(cGroupGUI* group, cParameterDouble* parameter);
    ~cParameterDoubleDefaultGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void Update(int32_t reason) override;

    const cValueRowIds& Ids() const { return mIds; }

protected:
    // Value shown for a stored value, stored value for a typed number, and the change of one drag step.
    virtual double Shown(double value) const;
    virtual double Stored(double typed) const;
    virtual double StepOf(int32_t steps) const;
    virtual cWString Suffix() const;
    void ShowNumber(double value);

    cParameterDouble* mNumber;
    cValueRowIds mIds;
    static inline double sJogValue = 0.0; // the value being dragged (one drag at a time)
};

class cParameterDoublePercentGUI : public cParameterDoubleDefaultGUI {
public:
    using cParameterDoubleDefaultGUI::cParameterDoubleDefaultGUI;
    ~cParameterDoublePercentGUI() override;

protected:
    double Shown(double value) const override;
    double Stored(double typed) const override;
    double StepOf(int32_t steps) const override;
    cWString Suffix() const override;
};

} // namespace nFilterStack
