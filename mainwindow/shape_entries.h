#pragma once
// The shape entries of the main panel: every gesture shape of the drawing tools, the cut-brush and selection shapes
// and the view and transform tools, numbered by shape type (0 to 44), grouped into the twelve shape gadgets (one
// icon button of the main panel each, with a popup of its entries). One entry is the active one: the current shape
// of the tool framework. On a Scribbles layer only a few shapes can be used. User-interface thread only.
#include <cstdint>

#include "foundation/pointer_array.h"
#include "foundation/wide_string.h"

class cAIRequester;
class cRGBABlock;
struct cAIPointerEvent;
struct cIntRect;

// Entry kinds.
constexpr int32_t kShapeInfoSeparator = 0;
constexpr int32_t kShapeInfoCommand = 1;
constexpr int32_t kShapeInfoShape = 2;

// Command codes of the two command entries.
constexpr int32_t kShapeCommandClearSelection = 1;
constexpr int32_t kShapeCommandSettings = 2;

// The separator's type, beyond every shape type.
constexpr int32_t kShapeTypeSeparator = 46;
// The shape chosen when nothing else is: the freehand line.
constexpr int32_t kShapeTypeFreeHandLine = 2;

constexpr int32_t kShapeInfoCount = 46;
constexpr int32_t kShapeGadgetCount = 12;

// Forms of a shape that has more than one: how an ellipse is spanned and which curve a spline draws.
constexpr int32_t kShapeFormNone = 0;
constexpr int32_t kShapeFormCentre = 1;
constexpr int32_t kShapeFormTwoPoints = 2;
constexpr int32_t kShapeFormThreePoints = 3;
constexpr int32_t kShapeFormBezier = 4;
constexpr int32_t kShapeFormBSpline = 5;

// The gadget of the cut-brush shapes, which the action ToggleCutBrush steps through.
constexpr int32_t kCutBrushGadgetId = 200;

// The tool framework's side of the shapes. Until the framework installs it the chosen shape is only remembered (the
// active entry, GetActiveShapeType) and shown by the main panel; every default does nothing.
struct cShapeToolHooks {
    // Ends the shape in use before another becomes current.
    void (*endCurrentShape)() = nullptr;
    // Ends a temporary shape (one that a key or a tool put in place for a while).
    void (*endTemporaryShape)() = nullptr;
    // Puts the painting tool back for the shapes that paint.
    void (*restorePaintingTool)() = nullptr;
    // Makes the shape current: its type, the framework's name of the shape (null for the deformation tool's
    // registration shapes, types 42 and 43, which only the type names) and its form.
    void (*setCurrentShape)(int32_t type, const char* shapeName, int32_t form) = nullptr;
    // Whether the program has the shape of the name (null for types 42 and 43); null: every shape is there. An entry
    // whose shape is missing says that it is not available yet and leaves the current shape and entry as they are.
    bool (*hasShape)(const char* shapeName) = nullptr;
};
void SetShapeToolHooks(const cShapeToolHooks& hooks);
// Ends a temporary shape through the hooks.
void EndTemporaryToolShape();

// One entry; made once by BuildShapeInfoTable and kept for the run.
class cShapeInfo {
public:
    cShapeInfo() = default;
    ~cShapeInfo();
    cShapeInfo(const cShapeInfo&) = delete;
    cShapeInfo& operator=(const cShapeInfo&) = delete;

    // The entry's operation: a shape ends the current shape, puts the painting tool back when it paints, and makes
    // its shape current; a command runs its action; the separator does nothing.
    void Run() const;

    int32_t mKind = kShapeInfoSeparator;
    int32_t mType = kShapeTypeSeparator;
    int32_t mCommand = 0;
    cWString mLabel;                   // the menu item's text
    cRGBABlock* mIcon = nullptr;       // owned; null when the icon file is missing
    cWString mHelp;                    // the tooltip; empty for the commands and the separator
    const char* mActionName = nullptr; // the key bound to it is shown; null for the separator
    uint8_t mSticky = 0;               // 1 for shapes
    // What the operation does.
    const char* mShapeName = nullptr; // the tool framework's name of the shape
    int32_t mShapeForm = kShapeFormNone;
    bool mRestoresPaintingTool = false;
    const char* mRunsAction = nullptr; // the action a command runs
};

// One button of the main panel and its entries.
class cShapeGadget {
public:
    // Makes the requester the gadget's and adds its state button there (rect in interface units).
    void AttachToPanel(cAIRequester* requester, const cIntRect& rect);
    // Forgets the requester (its button goes with the requester's gadgets).
    void Detach() { mRequester = nullptr; }
    // Sets the button's image from the current entry and its selected state.
    void Refresh(bool selected);
    // The press on the button: 1 when not taken (the secondary button, a gadget of one entry, or no shape left to
    // choose), 0 after the popup.
    int32_t ShowPopup(cAIRequester* requester, const cAIPointerEvent& event);

    int32_t Count() const { return mEntries.Count(); }
    cShapeInfo* EntryAt(int32_t index) const {
        return index >= 0 && index < mEntries.Count() ? static_cast<cShapeInfo*>(mEntries[index]) : nullptr;
    }
    cShapeInfo* CurrentEntry() const { return EntryAt(mCurrentIndex); }
    // The first entry that can be used now and is a shape; -1 when none.
    int32_t FirstAvailableShapeIndex() const;

    cAIRequester* mRequester = nullptr; // borrowed: the main panel while the button exists
    int32_t mGadgetId = 0;
    cWString mLabel; // the button's tooltip
    int32_t mCurrentIndex = 0;
    cPointerArray mEntries; // of cShapeInfo*, not owned
};

// Builds the 46 entries and the 12 gadgets once; then selects the freehand line when nothing is active.
void BuildShapeInfoTable();
// Frees the tables and forgets the active entry and gadget (at the end of the run, and between tests).
void FreeShapeInfoTable();

// Selects the entry of a shape type: through the first gadget that lists it (which stores it as its current index),
// else by itself. A type without entry is ignored.
void SelectMainPanelEntry(int32_t type);
// The active entry's type; 0 when none.
int32_t GetActiveShapeType();
// A copy of the active entry's icon that the caller owns; null when there is no active entry or no icon.
cRGBABlock* GetActiveShapeIconCopy();
cShapeInfo* GetActiveShapeInfo();
cShapeGadget* GetActiveShapeGadget();
// True while the current shape was not chosen through a gadget: the active gadget is shown unselected.
bool IsMainPanelSelectionSuspended();

// The gadgets in order; index below kShapeGadgetCount once the table is built.
int32_t GetShapeGadgetCount();
cShapeGadget* GetShapeGadgetAt(int32_t index);

cShapeGadget* FindShapeGadget(int32_t gadgetId);
cShapeInfo* FindShapeInfo(int32_t type);
cShapeInfo* FindShapeCommand(int32_t command);
cShapeInfo* FindShapeSeparator();

// True when the current layer of the current clip is a Scribbles layer.
bool IsScribblesLayerCurrent();
// Whether a shape type can be used on a Scribbles layer.
bool IsShapeTypeAllowedOnScribbles(int32_t type);
// The Scribbles rule: on a Scribbles layer only the allowed types; on every other layer every entry.
bool IsShapeInfoAvailable(const cShapeInfo* entry);

// Runs a chosen entry, through the gadget or (null) by itself.
void ActivateShapeInfo(cShapeGadget* gadget, cShapeInfo* entry);

// The tool framework made current a shape the panel did not choose, and returned to the panel's shape.
void SuspendMainPanelSelection();
void ResumeMainPanelSelection();
// Returns to the active gadget's shape (the auto-paint and texturizer tools, when they finish).
void ReactivateShapeGadget();
// Makes the active entry's shape and tool current again, when something else (the tools' start-up, which makes the
// last brush kind current) changed the current tool behind the panel's back; nothing when no shape entry is active.
void ReapplyActiveShapeEntry();
// The action ToggleCutBrush: selects the cut-brush gadget's shape, and the next one when it is already active.
void CycleCutBrushShapes();

// Draws the corner mark of a button with a popup into the image: a small triangle in the lower right corner, opaque
// black, or transparent with clear.
void MarkPopupCorner(cRGBABlock* image, bool clear);
