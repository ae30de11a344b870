#pragma once
// The colour editors' shared pieces: the swatch a colour editor shows its value in, the alpha byte of the alpha
// editor's field and jog, the conversion of a colour sampled from a filter's input image, and the canvas colour
// pickers that sample the filter's input image under the pointer and report each sample to the editor that started
// them.
#include <cstdint>
#include <functional>
#include <utility>

#include "effects/stack_panel/parameter_editor.h"
#include "image/rgba_block.h"

class cAIRequester;
class cWString;

namespace nFilterStack {

class cFilter;
class cParameterColor;
class cParameterColorAlpha;
class cParameterColorUnmultiplied;
class cColorValueParameter;

// The swatch gadget of the window shows the colour: an image of the gadget's content size filled with it becomes the
// gadget's normal image and the gadget is redrawn. With the checkerboard, red, green and blue are first capped at
// the alpha byte (a valid premultiplied pixel) and the image is composed over 4-pixel squares of opaque white and
// opaque black. False when the window has no such gadget.
bool ShowColorSwatch(cAIRequester* window, int32_t gadgetId, cRGBAPixel color, bool checkerboard);

// The colour with red, green and blue capped at its alpha byte.
cRGBAPixel CappedAtAlpha(cRGBAPixel color);

// The alpha byte a text of the alpha field stands for: its leading integer clamped to 0 to 255 (0 without digits).
int32_t AlphaFromText(const cWString& text);
// The text the alpha field shows for an alpha byte ("%d").
cWString AlphaText(int32_t alpha);
// The alpha of a jog drag after a step count, clamped to 0 to 255.
int32_t JogAlpha(int32_t alpha, int32_t steps);

// A premultiplied sample of a filter's input image as an opaque straight colour: alpha 0 gives black, otherwise each
// colour byte becomes byte x 255 / alpha; the alpha byte is 255.
cRGBAPixel StraightOpaqueColor(cRGBAPixel premultiplied);

// Sample kinds a canvas picker reports.
constexpr int32_t kColorSamplePress = 0;
constexpr int32_t kColorSampleDrag = 1;
constexpr int32_t kColorSampleRelease = 2; // the last sample: the pick ends
constexpr int32_t kColorSampleCancel = 3;  // the pick was abandoned; the pixel is 0

// Receives each sample of a canvas pick: the pixel as stored in the filter's input image (premultiplied), the id of
// the editor's gadget that started the pick and the sample kind.
using tColorSampleHandler = std::function<void(cRGBAPixel pixel, int32_t gadgetId, int32_t kind)>;

// A short-lived canvas manipulator that samples the filter's captured input image under the pointer. The panel
// routes the canvas mouse events to it while it is the current context; taking it away (leaving the tool, setting it
// aside for another context, detaching it) cancels the pick.
class cColorPickerMetaContext {
public:
    // The canvas cursor shape of a pick.
    static constexpr int32_t kPickCursor = 4;

    cColorPickerMetaContext(cFilter* filter, void* editor, int32_t gadgetId, tColorSampleHandler onSample);
    virtual ~cColorPickerMetaContext();
    cColorPickerMetaContext(const cColorPickerMetaContext&) = delete;
    cColorPickerMetaContext& operator=(const cColorPickerMetaContext&) = delete;

    // A canvas mouse event: whether the button is held (bit 0 of the state) and the position in the clip's image
    // coordinates. A press starts a pick, moves with the button held drag it, the release ends it; each reports the
    // pixel under the pointer when the filter holds a captured input image and the position lies inside it. A
    // release outside the image reports nothing, so the pick stays open until the next click inside.
    void OnMouseEvent(int32_t buttons, double x, double y);
    void OnToolLeave() { Cancel(); }
    void Suspend() { Cancel(); }
    void Detach() { Cancel(); }
    // Reports the cancel (pixel 0) to the handler.
    void Cancel();

    cFilter* Filter() const { return mFilter; }
    void* Editor() const { return mEditor; }
    int32_t GadgetId() const { return mGadgetId; }
    int32_t CursorShape() const { return mCursorShape; }
    bool IsHeld() const { return mHeld != 0; }

private:
    cFilter* mFilter;
    int32_t mCursorShape = kPickCursor;
    void* mEditor;
    int32_t mGadgetId;
    tColorSampleHandler mOnSample;
    uint8_t mHeld = 0;
};

// The picker of the colour editors that keep a straight opaque colour.
class cColorAlphaPickerMetaContext : public cColorPickerMetaContext {
public:
    using cColorPickerMetaContext::cColorPickerMetaContext;
    ~cColorAlphaPickerMetaContext() override;
};

// The picker used when the source's own alpha matters.
class cSrcColorAlphaPickerMetaContext : public cColorPickerMetaContext {
public:
    using cColorPickerMetaContext::cColorPickerMetaContext;
    ~cSrcColorAlphaPickerMetaContext() override;
};

// How an editor reaches the panel for a canvas pick: push makes the context the one the canvas routes its mouse
// events to, pop takes it out again (which cancels it), rerender switches the preview on and has it rendered again
// (the editors tell their group that a parameter changed). Any of them may be empty.
struct cPickerContextHost {
    std::function<void(cColorPickerMetaContext* context)> push;
    std::function<void(cColorPickerMetaContext* context)> pop;
    std::function<void()> rerender;
};

// An editor's canvas pick over its filter's input image. Start opens a picker context (ending a running one first),
// pushes it to the host, makes the filter capture its input from its next render on and asks for a render. Each
// press, drag and release sample goes to the apply handler; the release first ends the pick, a cancel ends it without
// applying anything. Ending pops the context from the host (its cancel is ignored), turns the capture off, deletes
// the context and tells onEnded the id of the gadget that started it. Destroying the pick ends a running one.
class cCanvasPick {
public:
    cCanvasPick(cFilter* filter, cPickerContextHost host);
    ~cCanvasPick();
    cCanvasPick(const cCanvasPick&) = delete;
    cCanvasPick& operator=(const cCanvasPick&) = delete;

    // The context a pick opens.
    enum class eKind : int32_t { kColor, kColorAlpha, kSourceColorAlpha };
    // keepsAlpha: a cColorAlphaPickerMetaContext rather than a cColorPickerMetaContext.
    void Start(void* editor, int32_t gadgetId, tColorSampleHandler apply, bool keepsAlpha) {
        Start(editor, gadgetId, std::move(apply), keepsAlpha ? eKind::kColorAlpha : eKind::kColor);
    }
    void Start(void* editor, int32_t gadgetId, tColorSampleHandler apply, eKind kind);
    // An editor that keeps the filter's input captured for its whole life: a pick neither clears the copy kept so
    // far when it starts nor turns the capture off when it ends.
    void SetKeepsCapture(bool keeps) { mKeepsCapture = keeps; }
    // Ends a running pick without applying anything.
    void Stop() { End(); }
    // The sample handler of the running pick's context.
    void OnSample(cRGBAPixel pixel, int32_t gadgetId, int32_t kind);
    cColorPickerMetaContext* Context() const { return mPicker; }
    bool IsRunning() const { return mPicker != nullptr; }

    std::function<void(int32_t gadgetId)> onEnded;

private:
    void End();

    cFilter* mFilter;
    cPickerContextHost mHost;
    cColorPickerMetaContext* mPicker = nullptr;
    tColorSampleHandler mApply;
    bool mKeepsCapture = false;
    // Set while a pick ends: taking the context out of the host cancels it once more.
    static inline int32_t sEnding = 0;
};

// The commit of the unmultiplied colour editor's canvas pick: the sample as a straight opaque colour set as the
// parameter's value through the editors' setter.
void CommitCanvasColor(cParameterColorUnmultiplied& parameter, cRGBAPixel sample);

// The panel's routing of the canvas to a picker context (push and pop; rerender is the editors' own), installed by
// the effect-stack panel. An editor takes the routing installed when it is made. Without one a pick still starts
// (the filter captures its input) but no canvas event reaches it.
void SetCanvasPickHost(cPickerContextHost host);
const cPickerContextHost& CanvasPickHost();
// The host of an editor's pick: the panel's routing, with a rerender that switches the panel's preview on and tells
// the editor's group of the change.
cPickerContextHost EditorPickHost(cParameterGUI* editor);

// Localised texts of the colour editors.
constexpr uint32_t kTextAlphaLabel = 25808;

// ---- The editors ----------------------------------------------------------------------------------------------------

// An opaque colour shown as a swatch; clicking the swatch picks a colour anywhere on the screen (Escape or Space
// leaves the value as it was).
class cParameterColorDefaultGUI : public cSimpleParameterGUI<cRGBAPixel> {
public:
    cParameterColorDefaultGUI(cGroupGUI* group, cParameterColor* parameter);
    ~cParameterColorDefaultGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void Update(int32_t reason) override;

    int32_t SwatchId() const { return mSwatchId; }

protected:
    // For the unmultiplied editor, which shares the layout.
    cParameterColorDefaultGUI(cGroupGUI* group, cColorValueParameter* parameter);
    cColorValueParameter* Color() const { return mColor; }
    // The screen eyedropper over the swatch; the picked colour (alpha 255) in picked, false when cancelled.
    bool PickFromScreen(cRGBAPixel* picked, bool checkerboard);

    cColorValueParameter* mColor;
    int32_t mLabelId = -1;
    int32_t mSpareId = -1; // never given a gadget
    int32_t mSwatchId = -1;
    int32_t mSeparatorId = -1;
};

// A colour with alpha: the swatch over a checkerboard, and a second row with the alpha field and its jog.
class cParameterColorAlphaDefaultGUI : public cSimpleParameterGUI<cRGBAPixel> {
public:
    cParameterColorAlphaDefaultGUI(cGroupGUI* group, cParameterColorAlpha* parameter);
    ~cParameterColorAlphaDefaultGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void Update(int32_t reason) override;

    int32_t SwatchId() const { return mSwatchId; }
    int32_t AlphaFieldId() const { return mAlphaFieldId; }
    int32_t AlphaJogId() const { return mAlphaJogId; }

private:
    void CommitAlpha(int32_t alpha);

    cParameterColorAlpha* mColor;
    int32_t mLabelId = -1;
    int32_t mSpareId = -1;
    int32_t mSwatchId = -1;
    int32_t mAlphaFieldId = -1;
    int32_t mAlphaLabelId = -1;
    int32_t mAlphaJogId = -1;
    int32_t mSeparatorId = -1;
    // The alpha of an ongoing jog drag.
    static inline int32_t sJogAlpha = 0;
};

// An opaque colour picked on the canvas from the filter's own input image.
class cParameterColorUnmultipliedDefaultGUI : public cParameterColorDefaultGUI {
public:
    cParameterColorUnmultipliedDefaultGUI(cGroupGUI* group, cParameterColorUnmultiplied* parameter);
    ~cParameterColorUnmultipliedDefaultGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;

    cCanvasPick& Pick() { return mPick; }

private:
    cParameterColorUnmultiplied* mUnmultiplied;
    cCanvasPick mPick;
};

// Registers the three colour editors with the editor factory.
void RegisterColorParameterGUIs();

} // namespace nFilterStack
