#pragma once
// The one-row editors of frame numbers and texts in the effect-stack panel.
//
// The time code editor is the integer editor's row (label, field, jog gadget, key buttons) for a frame number: the
// field shows and reads the frame as a plain number or, while the time-code entry is on, as hours, minutes, seconds
// and frames at the rate of the parameter's frame-rate parameter. The text editor holds a text field and a "..."
// button that asks for the text in a dialog; texts have no keys.
#include <cstdint>

#include "effects/stack_panel/parameter_editor.h"
#include "foundation/wide_string.h"

namespace nFilterStack {

class cParameterTimeCode;
class cParameterWString;

// Frame numbers (type code 31).
class cParameterTimeCodeDefaultGUI : public cSimpleParameterGUI<int> {
public:
    // The rate a frame is shown with while the parameter has no frame-rate parameter.
    static constexpr double kFallbackRate = 25.0;

    cParameterTimeCodeDefaultGUI(cGroupGUI* group, cParameterTimeCode* parameter);
    ~cParameterTimeCodeDefaultGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void Update(int32_t reason) override;

    // The program-wide time-code entry: on while the frame display shows time codes (the display setting switches
    // it); off at start.
    static void SetTimeCodeEntry(bool on);
    static bool TimeCodeEntry();

    // The text the field shows for a frame.
    cWString FrameText(int32_t frame) const;
    double Rate() const;

    int32_t LabelId() const { return mLabelId; }
    int32_t TextId() const { return mTextId; }
    int32_t JogId() const { return mJogId; }
    int32_t SeparatorId() const { return mSeparatorId; }

private:
    void ShowFrame(int32_t frame);

    cParameterTimeCode* mFrame;
    int32_t mLabelId = -1;
    int32_t mTextId = -1;
    int32_t mJogId = -1;
    int32_t mSeparatorId = -1;
    static inline int32_t sJogValue = 0; // the frame being dragged (one drag at a time)
    static inline bool sTimeCodeEntry = false;
};

// Texts (type code 41).
class cParameterWStringDefaultGUI : public cSimpleParameterGUI<cWString> {
public:
    cParameterWStringDefaultGUI(cGroupGUI* group, cParameterWString* parameter);
    ~cParameterWStringDefaultGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void Update(int32_t reason) override;

    int32_t LabelId() const { return mLabelId; }
    int32_t TextId() const { return mTextId; }
    int32_t BrowseButtonId() const { return mBrowseButtonId; }
    int32_t SeparatorId() const { return mSeparatorId; }

private:
    cParameterWString* mText;
    int32_t mLabelId = -1;
    int32_t mTextId = -1;
    int32_t mBrowseButtonId = -1;
    int32_t mSeparatorId = -1;
};

// Registers the time code and text editors with the editor factory.
void RegisterTextParameterGUIs();

} // namespace nFilterStack
