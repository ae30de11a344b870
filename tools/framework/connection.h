#pragma once
// Pressure curves: a connection ties one tool parameter (size, power, angle, opacity, ...) to one input channel of
// the pen sample. For every dab the tool asks it for a factor: the channel's value passed through an editable
// response curve. The connection also draws the small curve preview a tool panel shows in one of its gadgets, offers
// the popup menu that chooses the channel, opens the curve editor, and has two text forms through which tools keep
// it in their presets and change it from script arguments: the full form "%d;" (the channel, negated when inverted)
// followed by the curve's text form, and the short word form ("p", "-t", "f1", ...).
#include <cstdint>

#include "effects/values/profile.h"
#include "foundation/wide_string.h"

class cAIMenu;
class cAIRequester;
class cPanelProfileEditor;
struct cPenEvent;

// Channel codes. Codes not listed read nothing and give 1.0.
enum eConnectionChannel : int32_t {
    kConnectionNone = 0,
    kConnectionSpeed = 4,
    kConnectionDirection = 5,   // the stroke direction, a fraction of a turn from the reference angle
    kConnectionOrientation = 6, // |sine| of the stroke direction against the orientation angle
    kConnectionFade = 7,        // 1 when a stroke starts, falling to 0 with the distance drawn
    kConnectionRandom = 8,      // the shared generator's next value / 32767; needs no flag
    kConnectionPressure = 10,
    kConnectionTilt = 11,
    kConnectionAzimuth = 12,
    kConnectionWheel1 = 13, // the pen's finger wheel
    kConnectionWheel2 = 14,
    kConnectionWheel3 = 15,
    kConnectionTwist = 17,
};

// Menu identifiers of the connection's popup besides the channel codes.
inline constexpr int32_t kConnectionMenuInvert = 999;
inline constexpr int32_t kConnectionMenuSettings = 1000;
inline constexpr int32_t kConnectionMenuEditCurve = 1001;

class cConnection {
public:
    // Copies the name (a localised display name, the curve editor's title) and takes the channel; not inverted; the
    // rising ramp; unbound, without an editor.
    cConnection(const cWString& name, int32_t channel);
    // Copies name, channel, inverted flag and curve; the copy is unbound and has no editor.
    cConnection(const cConnection& other);
    cConnection& operator=(const cConnection&) = delete;
    // Deletes the editor if open, then the curve.
    virtual ~cConnection();

    // True when the names (ordinal), the channels, the inverted flags or the curves differ.
    bool Differs(const cConnection& other) const;
    // The factor for one pen sample: 1.0 when the channel reads nothing or its flag is clear (the inverted flag does
    // not apply then); otherwise the curve's height at the channel's value, or 1 minus it when inverted. Only the
    // first evaluation after the curve changes allocates: it builds the curve's table.
    double Evaluate(const cPenEvent& sample) const;

    // Binds the connection to a gadget of a tool panel and draws the preview and label there; null does nothing.
    void ShowPreview(cAIRequester* panel, int32_t gadget);
    // Deletes the open editor, if any, and unbinds.
    void ReleasePreview();
    // The popup menu of the preview gadget, for the pen event of the click that opened it.
    void ShowMenu(const cPenEvent& click);
    // Opens the curve editor next to a screen point (when the program has one).
    void OpenCurveEditor(int32_t x, int32_t y);

    // The menu text of the channel; codes without one (14 and 15 included) give the no-channel text.
    cWString GetChannelName() const;
    // The full text form: the signed code as "%d;" and the curve's text form.
    cWString ToText() const;
    // Reads the full text form: the leading integer gives the channel (negative: inverted), the text after the first
    // ";" (when it is not the first character) the curve, which is the rising ramp when that is missing or has fewer
    // than three numbers. An empty text changes nothing.
    void SetFromText(const cWString& text);
    // Reads the short word form (ParseConnectionWord) and sets that channel with SetChannel. An empty text changes
    // nothing.
    void SetFromWord(const cWString& text);
    // A negative code sets the channel -code with the falling ramp, any other code that channel with the rising
    // ramp. The inverted flag stays. Closes the editor; redraws the preview when bound.
    void SetChannel(int32_t code);

    // The popup menu's items, marked as the connection stands, and what choosing one of them does (-1: cancelled,
    // which changes nothing). ShowMenu pops up the first and applies the second; then the preview is redrawn.
    void AddMenuItems(cAIMenu& menu) const;
    void TakeMenuChoice(int32_t id, const cPenEvent& click);

    // Redraws the preview when bound (the curve editor's change and edit-end callbacks).
    void RedrawPreview();
    // The curve editor closes: the connection forgets and deletes it.
    void CurveEditorClosed();

    cWString mName;
    int32_t mChannel = kConnectionNone;
    uint8_t mInverted = 0;
    // The response curve, x and y in [0, 1]. Mutable because evaluating builds the curve's table on first use.
    mutable cProfile mCurve;
    cAIRequester* mPanel = nullptr;         // the tool panel that shows the preview; null when unbound
    int32_t mGadget = 0;                    // the preview gadget in that panel
    cPanelProfileEditor* mEditor = nullptr; // owned; the open curve editor, editing the curve in place

private:
    void CloseEditor();
};

// The signed code of a short word: after white space and one optional "-" (the sign), "p" 10, "s" 4, "t" 11,
// "a" 12, "tw" 17, "f1" 13, "f2" 14, "f3" 15, "d" 5, "r" 8 (also after a "-"), "o" 6, "f" 7, compared whole and
// without regard to case; any other rest is read as its leading decimal digits (0 when there are none), negated
// after a "-".
int32_t ParseConnectionWord(const char* text);
// Labels a panel gadget with a channel's label text: "-" before it for the negative codes of the channels (random
// excepted); codes without a label give the no-channel label.
void SetConnectionLabel(cAIRequester* panel, int32_t gadget, int32_t code);

// The curve editor panel and the connection settings panel live above the tools; the panels install these. A null
// member means the behaviour written beside it.
struct cConnectionSeams {
    // Creates the curve editor on the connection's name and curve (titles: the name and the channel's menu text; its
    // change and edit-end callbacks call RedrawPreview, its close callback CurveEditorClosed) and opens it next to
    // the screen point; null when none can be made (default: there is no curve editor).
    cPanelProfileEditor* (*openCurveEditor)(cConnection& connection, int32_t x, int32_t y) = nullptr;
    // Deletes an editor (default: nothing, as none is ever made).
    void (*deleteCurveEditor)(cPanelProfileEditor* editor) = nullptr;
    // Sets the editor's two title texts and redraws it (default: nothing).
    void (*retitleCurveEditor)(cPanelProfileEditor* editor, const cWString& name, const cWString& channel) = nullptr;
    // Raises, opens or creates and opens the connection settings panel (default: nothing).
    void (*showConnectionSettingsPanel)() = nullptr;
};
const cConnectionSeams& ConnectionSeams();
void SetConnectionSeams(const cConnectionSeams& seams);
void ResetConnectionSeams();
