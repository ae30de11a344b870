/*
 * Keeps the main panel's shapes and commands as entries, groups them into gadgets with popups, and
 * tracks which one is active. Two constant tables are turned once into owned objects; the lists
 * must exist before anything is looked up, which SelectMainPanelEntry and CycleCutBrushShapes see
 * to themselves. Every choice, from a popup, a script or a key, ends in ActivateShapeInfo, which
 * updates the active entry, the active gadget and the suspended flag and then runs the entry. An
 * entry reaches the tools through the hooks, each skipped while null.
 */
#include "mainwindow/shape_entries.h"

#include <algorithm>

#include "config/config_access.h"
#include "config/localisation.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/geometry.h"
#include "foundation/not_available.h"
#include "foundation/user_interaction.h"
#include "gui/icon_theme.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"

namespace {

// The warning of a popup in which no shape can be chosen.
constexpr uint32_t kTextNoShapeAvailable = 11081147;
// Where the popup opens: to the right of the button, closed by a click outside it.
constexpr int32_t kPopupPlacement = kMenuRight | kMenuCloseOnClick;
// The secondary (right) button of a gadget event.
constexpr int32_t kRightButtonBit = 2;
// The size of the popup corner mark, in interface units.
constexpr int32_t kCornerMarkSize = 5;

// One row of the entry table.
struct cShapeInfoRow {
    int32_t kind;
    // Command rows carry type 0, the same as the dot. Searches by type take the first hit, so the
    // dot's row has to stay ahead of the commands, here and among a gadget's members.
    int32_t type;
    // Meaningful for command rows; shape rows leave it 0, so a search for a command has to test
    // the kind too.
    int32_t command;
    const char16_t* icon; // null: no icon
    uint32_t label;       // 0: none
    uint32_t help;        // 0: none
    // Given to the popup item and named in the notice for a shape that is not there. A command
    // runs runsAction instead, which may differ: the settings row shows the toggle action but runs
    // the opening one.
    const char* action;
    // Shared by several types, which the form then tells apart: 13, 14 and 15 are all "ellipse",
    // made from the centre, two points or three points.
    const char* shapeName;
    int32_t form;
    bool restoresPaintingTool;
    const char* runsAction;
};

// These four stand for the two common kinds and for the values of restoresPaintingTool in the rows
// below.
constexpr int32_t S = kShapeInfoShape;
constexpr int32_t C = kShapeInfoCommand;
constexpr bool P = true;
constexpr bool N = false;

// clang-format off
constexpr cShapeInfoRow kShapeInfoRows[kShapeInfoCount] = {
    {S, 1, 0, u"Shape-FreeHand-Dot-Single.dip", 9581100, 9581200, "ShapeSingleDot", "singledot", kShapeFormNone, P, nullptr},
    {S, 0, 0, u"Shape-FreeHand-Dot.dip", 9581101, 9581201, "ShapeFreeHandDot", "dot", kShapeFormNone, P, nullptr},
    {S, 2, 0, u"Shape-FreeHand-Line.dip", 9581102, 9581202, "ShapeFreeHandLine", "freehandline", kShapeFormNone, P, nullptr},
    {S, 3, 0, u"Shape-Fill-FreeHand-Line.dip", 9581103, 9581203, "ShapeFreeHandFill", "freehandfill", kShapeFormNone, N, nullptr},
    {kShapeInfoSeparator, kShapeTypeSeparator, 0, nullptr, 0, 0, nullptr, nullptr, kShapeFormNone, N, nullptr},
    {C, 0, kShapeCommandSettings, u"Shape-Options.dip", 9581140, 0, "ToggleShapeSettingsPanel", nullptr, kShapeFormNone, N, "OpenShapeSettingsPanel"},
    {S, 4, 0, u"Shape-Line.dip", 9581104, 9581204, "ShapeLine", "line", kShapeFormNone, P, nullptr},
    {S, 5, 0, u"Shape-Fill-Line.dip", 9581105, 9581205, "ShapePolyFill", "linefill", kShapeFormNone, N, nullptr},
    {S, 11, 0, u"Shape-Rectangle.dip", 9581106, 9581206, "ShapeRectangle", "rect", kShapeFormNone, P, nullptr},
    {S, 12, 0, u"Shape-Fill-Rectangle.dip", 9581107, 9581207, "ShapeRectangleFill", "rectfill", kShapeFormNone, N, nullptr},
    {S, 13, 0, u"Shape-Ellipse.dip", 9581108, 9581208, "ShapeCircle", "ellipse", kShapeFormCentre, P, nullptr},
    {S, 14, 0, u"Shape-Circle2Pts.dip", 9581109, 9581209, "ShapeCircle2Pts", "ellipse", kShapeFormTwoPoints, P, nullptr},
    {S, 15, 0, u"Shape-Circle3Pts.dip", 9581110, 9581210, "ShapeCircle3Pts", "ellipse", kShapeFormThreePoints, P, nullptr},
    {S, 16, 0, u"Shape-Fill-Ellipse.dip", 9581111, 9581211, "ShapeCircleFill", "ellipsefill", kShapeFormCentre, N, nullptr},
    {S, 17, 0, u"Shape-Fill-Circle2Pts.dip", 9581112, 9581212, "ShapeCircle2PtsFill", "ellipsefill", kShapeFormTwoPoints, N, nullptr},
    {S, 18, 0, u"Shape-Fill-Circle3Pts.dip", 9581113, 9581213, "ShapeCircle3PtsFill", "ellipsefill", kShapeFormThreePoints, N, nullptr},
    {S, 6, 0, u"Shape-Spline3Pts.dip", 9581114, 9581214, "ShapeSpline3Pts", "Spline 3 Pts", kShapeFormNone, P, nullptr},
    {S, 7, 0, u"Shape-Bezier.dip", 9581115, 9581215, "ShapeSpline", "spline", kShapeFormBezier, P, nullptr},
    {S, 8, 0, u"Shape-B-Spline.dip", 9581116, 9581216, "ShapeBSpline", "spline", kShapeFormBSpline, P, nullptr},
    {S, 9, 0, u"Shape-Fill-Bezier.dip", 9581117, 9581217, "ShapeSplineFill", "splinefill", kShapeFormBezier, N, nullptr},
    {S, 10, 0, u"Shape-Fill-B-Spline.dip", 9581118, 9581218, "ShapeBSplineFill", "splinefill", kShapeFormBSpline, N, nullptr},
    {S, 19, 0, u"Shape-FloodFill.dip", 9581119, 29056, "ShapeFlood", "flood", kShapeFormNone, N, nullptr},
    {S, 34, 0, u"Shape-CutBrush-Rectangle.dip", 9581120, 29060, "CutBrushRectangle", "cutrect", kShapeFormNone, N, nullptr},
    {S, 35, 0, u"Shape-CutBrush-Polygon.dip", 9581121, 29063, "CutBrushPoly", "cutpoly", kShapeFormNone, N, nullptr},
    {S, 36, 0, u"Shape-CutBrush-FreeHand.dip", 9581122, 29061, "CutBrushFreeHand", "cutfreehand", kShapeFormNone, N, nullptr},
    {S, 37, 0, u"Shape-Brush-Magicstick.dip", 9581123, 29062, "CutBrushMagic", "cutflood", kShapeFormNone, N, nullptr},
    {S, 20, 0, u"Shape-Selection-Rectangle.dip", 9581124, 29071, "SelectShapeRect", "selectrect", kShapeFormNone, N, nullptr},
    // The form of the selection ellipse follows the shape settings' circle mode when it is made current.
    {S, 21, 0, u"Shape-Selection-Circle.dip", 9581125, 29072, "SelectShapeEllipse", "selectellipse", kShapeFormNone, N, nullptr},
    {S, 22, 0, u"Shape-Selection-Polygon.dip", 10581124, 9581227, "SelectShapePoly", "selectpoly", kShapeFormNone, N, nullptr},
    {S, 25, 0, u"Shape-Selection-FreeHand.dip", 9581126, 29070, "SelectShapeFreeHand", "selectfreehand", kShapeFormNone, N, nullptr},
    {S, 26, 0, u"Shape-Selection-Magicstick.dip", 9581127, 29074, "SelectShapeFlood", "selectflood", kShapeFormNone, N, nullptr},
    {S, 27, 0, u"Shape-Selection-Bezier.dip", 9581128, 9581228, "SelectShapeBezier", "selectspline", kShapeFormBezier, N, nullptr},
    {S, 28, 0, u"Shape-Selection-B-Spline.dip", 9581129, 9581229, "SelectShapeBSpline", "selectspline", kShapeFormBSpline, N, nullptr},
    {C, 0, kShapeCommandClearSelection, u"SelectionClear.dip", 9581139, 0, "ClearSelection", nullptr, kShapeFormNone, N, "SelectClear"},
    {S, 29, 0, u"Shape-Crop.dip", 9581130, 29085, "ToolCrop", "crop", kShapeFormNone, N, nullptr},
    {S, 30, 0, u"Shape-Zoom-In.dip", 9581131, 9581231, "ToolZoomIn", "zoomin", kShapeFormNone, N, nullptr},
    {S, 31, 0, u"Shape-Zoom-Out.dip", 9581132, 9581232, "ToolZoomOut", "zoomout", kShapeFormNone, N, nullptr},
    {S, 32, 0, u"Shape-Zoom-Rect.dip", 10581133, 9581226, "ToolZoomRect", "zoomrect", kShapeFormNone, N, nullptr},
    {S, 33, 0, u"Shape-Zoom-Hand.dip", 9581141, 9581234, "ToolZoomHand", "zoomhand", kShapeFormNone, N, nullptr},
    {S, 38, 0, u"Shape-Panning-Tool.dip", 9581134, 29065, "Pan", "panning", kShapeFormNone, N, nullptr},
    {S, 40, 0, u"Shape-Transform.dip", 9581135, 29066, "Position", "position", kShapeFormNone, N, nullptr},
    {S, 39, 0, u"Shape-Warp.dip", 9581136, 29067, "Wrap", "wrap", kShapeFormNone, N, nullptr},
    {S, 41, 0, u"Shape-Deformation.dip", 11081141, 11081144, "ARAP", "Deformation", kShapeFormNone, N, nullptr},
    // The registration shape of the auto-paint (form 1) and texturizer (form 2) tools: listed with the deformation.
    {S, 42, 0, nullptr, 11081142, 11081145, "ARAPAutoPaint", "Registering Parameters", 1, N, nullptr},
    {S, 43, 0, nullptr, 11081143, 11081146, "ARAPTexturize", "Registering Parameters", 2, N, nullptr},
    {S, 44, 0, u"Shape-Camera.dip", 9581137, 9581238, "Camera", "camera", kShapeFormNone, N, nullptr},
};
// clang-format on

// Members of a gadget: a shape type, or one of these.
constexpr int32_t kSep = -1;
// Negative, so that they cannot meet a shape type, which start at 0. MemberEntry turns them into
// entries.
constexpr int32_t kSettings = -2;
constexpr int32_t kClear = -3;
// The selection gadget fills all nine places: seven shapes, the separator and the clear command. A
// longer row does not compile until this is raised.
constexpr int32_t kMaxMembers = 9;

// count is written by hand and must match the members. Places left out are 0, which is the dot's
// type, so a count too high would list the dot.
struct cShapeGadgetRow {
    int32_t id;
    uint32_t label;
    int32_t members[kMaxMembers];
    int32_t count;
};

// The order of the members is the order in the popup and the meaning of a gadget's mCurrentIndex.
// The separator and the settings command appear in several gadgets, which share one entry.
constexpr cShapeGadgetRow kShapeGadgetRows[kShapeGadgetCount] = {
    {100, 9581300, {1, 0, 2, 3, kSep, kSettings}, 6},
    {104, 9581302, {4, 5, kSep, kSettings}, 4},
    {106, 9581303, {11, 12, kSep, kSettings}, 4},
    {108, 9581304, {13, 14, 15, 16, 17, 18, kSep, kSettings}, 8},
    {110, 9581305, {6, 7, 8, 9, 10, kSep, kSettings}, 7},
    {112, 9581306, {19}, 1},
    {200, 9581307, {34, 35, 36, 37}, 4},
    {202, 9581308, {20, 22, 21, 25, 26, 27, 28, kSep, kClear}, 9},
    {204, 9581309, {30, 31, 32, 33}, 4},
    {206, 9581310, {29}, 1},
    {208, 9581311, {38, 40, 39, 41, 42, 43}, 6},
    {212, 9581313, {44}, 1},
};

// The registration shapes of the auto-paint and texturizer tools. Their gadget lists them beside the deformation,
// yet each is a choice of its own: it never becomes the gadget's current entry, so the gadget goes back to its own
// shape when the tool's pass ends.
constexpr int32_t kShapeTypeAutoPaint = 42;
constexpr int32_t kShapeTypeTexturize = 43;

// Null is accepted, so the active entry can be passed before one has been chosen.
bool IsRegistrationEntry(const cShapeInfo* entry) {
    return entry != nullptr && (entry->mType == kShapeTypeAutoPaint || entry->mType == kShapeTypeTexturize);
}

// The types a Scribbles layer allows; the commands have type 0 and so stay available.
constexpr int32_t kScribblesTypes[] = {0, 1, 2, 29, 30, 31, 32, 33, 38, 42, 43, 44};

// The selection ellipse's forms by the shape settings' circle mode.
constexpr int32_t kCircleModeForms[] = {kShapeFormCentre, kShapeFormThreePoints, kShapeFormTwoPoints};

// Empty until SetShapeToolHooks is called; until then choosing an entry changes the panel's state
// without reaching a tool.
cShapeToolHooks gShapeEntryHooks;

// The tables, built once and kept for the whole run: the lists themselves are never destroyed, so that the entries
// stay reachable until the program has ended.
cPointerArray& gEntries = *new cPointerArray(); // of cShapeInfo*, owned
// A gadget owns no entries: its list points into gEntries, where each entry is deleted once.
cPointerArray& gGadgets = *new cPointerArray(); // of cShapeGadget*, owned
// Points into gEntries, or is null before the first choice and after the tables are freed.
cShapeInfo* gActiveEntry = nullptr;
// The gadget chosen last. It is kept when an entry is activated without a gadget, so gActiveEntry
// need not be one of its current choices.
cShapeGadget* gActiveGadget = nullptr;
// While set, Refresh shows no gadget as selected, although gActiveGadget is still remembered.
bool gSuspended = false;

cShapeInfo* EntryAt(int32_t index) {
    return static_cast<cShapeInfo*>(gEntries[index]);
}

cShapeInfo* MakeEntry(const cShapeInfoRow& row) {
    auto* entry = new cShapeInfo();
    entry->mKind = row.kind;
    entry->mType = row.type;
    entry->mCommand = row.command;
    if (row.label != 0)
        entry->mLabel = GetLocalizedText(row.label);
    if (row.icon != nullptr)
        entry->mIcon = LoadIconCopy(cWString(row.icon));
    if (row.help != 0)
        entry->mHelp = GetLocalizedText(row.help);
    entry->mActionName = row.action;
    // A sticky entry stays active once chosen. Commands and the separator are not sticky, so
    // running a command leaves the current shape alone.
    entry->mSticky = row.kind == kShapeInfoShape ? 1 : 0;
    entry->mShapeName = row.shapeName;
    entry->mShapeForm = row.form;
    entry->mRestoresPaintingTool = row.restoresPaintingTool;
    entry->mRunsAction = row.runsAction;
    return entry;
}

// Looks in gEntries and gives null for a member without a row there.
cShapeInfo* MemberEntry(int32_t member) {
    switch (member) {
    case kSep:
        return FindShapeSeparator();
    case kSettings:
        return FindShapeCommand(kShapeCommandSettings);
    case kClear:
        return FindShapeCommand(kShapeCommandClearSelection);
    default:
        return FindShapeInfo(member);
    }
}

// The selection ellipse's form from the shape settings (0 centre, 1 three points, 2 two points).
int32_t SelectionEllipseForm() {
    // The setting is free text, so a number outside 0 to 2 falls back to the centre form.
    const int32_t mode = GetConfigString(u"ShapeSettings", u"CircleMode", u"0").ToInt();
    return mode >= 0 && mode < 3 ? kCircleModeForms[mode] : kShapeFormCentre;
}

// The circle entries (types 13 to 18: centre, two points, three points, then their fills) record their
// construction as the circle mode, which the selection ellipse then follows.
void RecordCircleMode(int32_t type) {
    if (type < 13 || type > 18)
        return;
    static constexpr const char16_t* kModes[] = {u"0", u"2", u"1"};
    // The remainder pairs each outline with its fill: 14 and 17 both give index 1 and store "2",
    // two points, while 15 and 18 give index 2 and store "1", three points.
    SetConfigString(u"ShapeSettings", u"CircleMode", kModes[(type - 13) % 3]);
}

} // namespace

void EndTemporaryToolShape() {
    if (gShapeEntryHooks.endTemporaryShape != nullptr)
        gShapeEntryHooks.endTemporaryShape();
}

// Replaces the whole set, so a hook left null in the new one is switched off.
void SetShapeToolHooks(const cShapeToolHooks& hooks) {
    gShapeEntryHooks = hooks;
}

// Each entry owns the icon copy made by LoadIconCopy. Whoever needs the picture elsewhere clones
// it.
cShapeInfo::~cShapeInfo() {
    delete mIcon;
}

// A command runs its action and is done; a separator does nothing. For a shape the order matters:
// the shape in progress is ended first, then the painting tool comes back where the entry asks for
// it, and the new shape is set last, on the tool that is current by then.
void cShapeInfo::Run() const {
    if (mKind == kShapeInfoCommand) {
        if (mRunsAction != nullptr)
            RunActionList(mRunsAction);
        return;
    }
    if (mKind != kShapeInfoShape)
        return;
    if (gShapeEntryHooks.endCurrentShape != nullptr)
        gShapeEntryHooks.endCurrentShape();
    if (mRestoresPaintingTool && gShapeEntryHooks.restorePaintingTool != nullptr)
        gShapeEntryHooks.restorePaintingTool();
    RecordCircleMode(mType);
    // Type 21 ignores its own form. After the two point circle, type 14, has stored mode "2", the
    // selection ellipse is made with kCircleModeForms[2], which is two points as well.
    const int32_t form = mType == 21 ? SelectionEllipseForm() : mShapeForm;
    if (gShapeEntryHooks.setCurrentShape != nullptr)
        gShapeEntryHooks.setCurrentShape(mType, mShapeName, form);
}

// --- the tables ---

void BuildShapeInfoTable() {
    // Makes repeated calls cheap, and ends the inner call when SelectMainPanelEntry below calls
    // back into this function.
    if (gEntries.Count() != 0)
        return;
    for (const cShapeInfoRow& row : kShapeInfoRows)
        gEntries.Append(MakeEntry(row));
    // The entries must be complete before this loop, since MemberEntry searches them. Each member
    // needs a row in kShapeInfoRows: the loops over a gadget's entries read through the pointers
    // without a null test.
    for (const cShapeGadgetRow& row : kShapeGadgetRows) {
        auto* gadget = new cShapeGadget();
        gadget->mGadgetId = row.id;
        gadget->mLabel = GetLocalizedText(row.label);
        for (int32_t i = 0; i < row.count; ++i)
            gadget->mEntries.Append(MemberEntry(row.members[i]));
        gGadgets.Append(gadget);
    }
    // The first build chooses a shape, so that the tools and the panel start out agreeing.
    if (gActiveEntry == nullptr)
        SelectMainPanelEntry(kShapeTypeFreeHandLine);
}

// Deletes the gadgets, then the entries they point to, and forgets the active pair, which would
// otherwise point at freed objects and keep the next build from choosing its first shape. The
// hooks stay installed.
void FreeShapeInfoTable() {
    for (int32_t i = 0; i < gGadgets.Count(); ++i)
        delete static_cast<cShapeGadget*>(gGadgets[i]);
    for (int32_t i = 0; i < gEntries.Count(); ++i)
        delete EntryAt(i);
    gGadgets.RemoveAt(0, gGadgets.Count());
    gEntries.RemoveAt(0, gEntries.Count());
    gActiveEntry = nullptr;
    gActiveGadget = nullptr;
    gSuspended = false;
}

int32_t GetShapeGadgetCount() {
    return gGadgets.Count();
}

// An index outside the list gives null.
cShapeGadget* GetShapeGadgetAt(int32_t index) {
    return index >= 0 && index < gGadgets.Count() ? static_cast<cShapeGadget*>(gGadgets[index]) : nullptr;
}

cShapeGadget* FindShapeGadget(int32_t gadgetId) {
    for (int32_t i = 0; i < gGadgets.Count(); ++i) {
        if (GetShapeGadgetAt(i)->mGadgetId == gadgetId)
            return GetShapeGadgetAt(i);
    }
    return nullptr;
}

// Gives the first entry of the type, whatever its kind: 0 finds the dot because its row precedes
// the commands. A caller that wants a shape must rule out the separator itself.
cShapeInfo* FindShapeInfo(int32_t type) {
    for (int32_t i = 0; i < gEntries.Count(); ++i) {
        if (EntryAt(i)->mType == type)
            return EntryAt(i);
    }
    return nullptr;
}

cShapeInfo* FindShapeCommand(int32_t command) {
    for (int32_t i = 0; i < gEntries.Count(); ++i) {
        if (EntryAt(i)->mKind == kShapeInfoCommand && EntryAt(i)->mCommand == command)
            return EntryAt(i);
    }
    return nullptr;
}

// There is a single separator entry, and each gadget that needs a line in its popup points to it.
cShapeInfo* FindShapeSeparator() {
    for (int32_t i = 0; i < gEntries.Count(); ++i) {
        if (EntryAt(i)->mKind == kShapeInfoSeparator)
            return EntryAt(i);
    }
    return nullptr;
}

// --- availability ---

bool IsScribblesLayerCurrent() {
    // Without a clip or a current layer the answer is false, and so nothing is restricted.
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && clip->mCurrentLayer != nullptr && clip->mCurrentLayer->mType == cLayer::kTypeScribbles;
}

bool IsShapeTypeAllowedOnScribbles(int32_t type) {
    return std::find(std::begin(kScribblesTypes), std::end(kScribblesTypes), type) != std::end(kScribblesTypes);
}

bool IsShapeInfoAvailable(const cShapeInfo* entry) {
    if (entry == nullptr)
        return false;
    // On other layers every entry is available. On a Scribbles layer the type decides: the
    // freehand line, 2, is allowed and the straight line, 4, is not.
    return !IsScribblesLayerCurrent() || IsShapeTypeAllowedOnScribbles(entry->mType);
}

// --- the active entry ---

void ActivateShapeInfo(cShapeGadget* gadget, cShapeInfo* entry) {
    // An entry that cannot be used leaves everything as it was, including which gadget is shown as
    // selected.
    if (entry == nullptr || !IsShapeInfoAvailable(entry))
        return;
    // Returns before the active pair is touched, so the settings or the clear command does not
    // displace the current shape.
    if (entry->mSticky == 0) {
        entry->Run();
        return;
    }
    // Without the hook each shape counts as present. When the hook denies it, the user gets a
    // notice and the old shape stays active.
    if (entry->mKind == kShapeInfoShape && gShapeEntryHooks.hasShape != nullptr &&
        !gShapeEntryHooks.hasShape(entry->mShapeName)) {
        ShowNotAvailableYet(MultiByteToWString(entry->mActionName, 0));
        return;
    }
    // The same pair again is not run a second time, so a repeated choice does not restart the
    // shape. gSuspended changes just inside this branch, which is why suspending and resuming set
    // it themselves beforehand.
    if (entry != gActiveEntry || gadget != gActiveGadget) {
        // The old gadget is drawn unselected while it is still the active one; after the switch
        // there would be no way to reach it.
        if (gActiveGadget != nullptr)
            gActiveGadget->Refresh(false);
        if (gadget != nullptr) {
            gActiveGadget = gadget;
            gSuspended = false;
        } else {
            // An entry without a gadget suspends the last gadget and does not replace it, so
            // ReactivateShapeGadget can return to it.
            gSuspended = true;
        }
        // Stored before the run, so a hook that asks for the active shape already gets the new
        // one.
        gActiveEntry = entry;
        entry->Run();
    }
    // Asks for a selected look, but Refresh still draws the gadget unselected while the panel is
    // suspended.
    if (gActiveGadget != nullptr)
        gActiveGadget->Refresh(true);
}

void SelectMainPanelEntry(int32_t type) {
    BuildShapeInfoTable();
    // The two registration types skip the gadgets and are activated without one further down.
    // Other types take the first gadget that lists them: 5 is found in gadget 104 at index 1.
    for (int32_t g = 0; g < gGadgets.Count() && type != kShapeTypeAutoPaint && type != kShapeTypeTexturize; ++g) {
        cShapeGadget* gadget = GetShapeGadgetAt(g);
        for (int32_t i = 0; i < gadget->Count(); ++i) {
            // The separator carries a type number too, but is nothing to select.
            if (gadget->EntryAt(i)->mType != type || gadget->EntryAt(i)->mKind == kShapeInfoSeparator)
                continue;
            // Kept even when the entry cannot be used now: the gadget shows it again on another layer.
            gadget->mCurrentIndex = i;
            ActivateShapeInfo(gadget, gadget->EntryAt(i));
            return;
        }
    }
    // Reached by the registration types and by types that no gadget lists. For one without an
    // entry, such as 23, nothing changes.
    if (cShapeInfo* entry = FindShapeInfo(type); entry != nullptr && entry->mKind != kShapeInfoSeparator)
        ActivateShapeInfo(nullptr, entry);
}

// 0 is also the dot's type, so with nothing active the answer looks like the dot.
int32_t GetActiveShapeType() {
    return gActiveEntry != nullptr ? gActiveEntry->mType : 0;
}

// A clone, so the caller may change or delete it without touching the entry's own icon.
cRGBABlock* GetActiveShapeIconCopy() {
    return gActiveEntry != nullptr ? cRGBABlock::Clone(gActiveEntry->mIcon) : nullptr;
}

cShapeInfo* GetActiveShapeInfo() {
    return gActiveEntry;
}

cShapeGadget* GetActiveShapeGadget() {
    return gActiveGadget;
}

bool IsMainPanelSelectionSuspended() {
    return gSuspended;
}

// The active pair is passed back unchanged, so nothing is run; the call serves to redraw the
// gadget as unselected. Before any choice the null entry makes it do nothing.
void SuspendMainPanelSelection() {
    gSuspended = true;
    ActivateShapeInfo(gActiveGadget, gActiveEntry);
}

// Shows the active gadget as selected again without running the entry.
void ResumeMainPanelSelection() {
    gSuspended = false;
    ActivateShapeInfo(gActiveGadget, gActiveEntry);
}

// Runs the active shape again directly, past the test in ActivateShapeInfo that skips an unchanged
// pair. Commands, unavailable entries and a suspended panel are left out.
void ReapplyActiveShapeEntry() {
    const cShapeInfo* entry = gActiveEntry;
    // A registration shape is the chosen one even though it suspends the active gadget.
    const bool chosenByItself = IsRegistrationEntry(entry);
    if (entry == nullptr || entry->mKind != kShapeInfoShape || (gSuspended && !chosenByItself) ||
        !IsShapeInfoAvailable(entry))
        return;
    // Checked quietly here: a missing shape gives no notice, since the user has not just chosen
    // it.
    if (gShapeEntryHooks.hasShape != nullptr && !gShapeEntryHooks.hasShape(entry->mShapeName))
        return;
    entry->Run();
}

// Goes back to the gadget's own entry and not to the active one. After a registration shape the
// two differ, so the gadget's shape is run again.
void ReactivateShapeGadget() {
    if (gActiveGadget == nullptr)
        return;
    gSuspended = false;
    ActivateShapeInfo(gActiveGadget, gActiveGadget->CurrentEntry());
}

void CycleCutBrushShapes() {
    BuildShapeInfoTable();
    cShapeGadget* gadget = FindShapeGadget(kCutBrushGadgetId);
    EndTemporaryToolShape();
    if (gadget == nullptr)
        return;
    // The first call selects the gadget with the shape it last had; further calls step on while
    // that shape is active.
    if (!gSuspended && gadget->CurrentEntry() != nullptr && gadget->CurrentEntry() == gActiveEntry) {
        // Wraps from the last shape to the first: with four members index 3 becomes 0. Stepping by
        // one works because this gadget holds shapes alone, with no separator to land on.
        gadget->mCurrentIndex = (gadget->mCurrentIndex + 1) % gadget->Count();
        ActivateShapeInfo(gadget, gadget->CurrentEntry());
    } else {
        ActivateShapeInfo(gadget, gadget->CurrentEntry());
    }
}

// --- the gadgets ---

int32_t cShapeGadget::FirstAvailableShapeIndex() const {
    for (int32_t i = 0; i < Count(); ++i) {
        const cShapeInfo* entry = EntryAt(i);
        // Commands have to be left out, as their type 0 passes on a Scribbles layer. For the line
        // gadget, types 4 and 5, the result there is -1 although its settings command can be used.
        if (entry->mKind == kShapeInfoShape && IsShapeInfoAvailable(entry))
            return i;
    }
    return -1;
}

void cShapeGadget::AttachToPanel(cAIRequester* requester, const cIntRect& rect) {
    // Set before Refresh, which returns at once without a window. The gadget does not own it.
    mRequester = requester;
    // The button comes first, as the calls below address it by its id.
    requester->AddStatButton(mGadgetId, rect, cWString());
    requester->SetGadgetHighlight(mGadgetId, true);
    requester->SetGadgetHelp(mGadgetId, mLabel, cWString());
    Refresh(false);
}

void cShapeGadget::Refresh(bool selected) {
    // Entries can be activated before the panel exists or after it has closed, so the remembered
    // window is tested each time.
    if (mRequester == nullptr || !IsRequesterValid(mRequester))
        return;
    cRGBABlock* image = nullptr;
    const cShapeInfo* current = CurrentEntry();
    if (current != nullptr && current->mIcon != nullptr) {
        if (IsShapeInfoAvailable(current)) {
            // A clone, because the corner mark is drawn into the picture and must not end up in
            // the entry's icon.
            image = cRGBABlock::Clone(current->mIcon);
        } else {
            const int32_t first = FirstAvailableShapeIndex();
            if (first >= 0)
                image = cRGBABlock::Clone(EntryAt(first)->mIcon);
            else
                image = MakeDisabledIcon(cRGBABlock::Clone(current->mIcon));
        }
    }
    // The mark promises a popup, so it follows the same count that ShowPopup requires.
    if (image != nullptr && Count() > 1)
        MarkPopupCorner(image, false);
    cAIRequester::SetGadgetImage(mRequester, mGadgetId, image, 0);
    cAIRequester::SelectGadget(mRequester, mGadgetId, selected && !gSuspended);
}

// Answers 1 when no popup was opened and 0 after one was, whether or not something was picked.
int32_t cShapeGadget::ShowPopup(cAIRequester* requester, const cAIPointerEvent& event) {
    if (event.buttons == kRightButtonBit || Count() < 2)
        return 1;
    // The entry the popup marks and opens at, and the one that is activated if the user cancels.
    int32_t shown = mCurrentIndex;
    if (!IsShapeInfoAvailable(EntryAt(shown))) {
        shown = FirstAvailableShapeIndex();
        if (shown < 0) {
            nBase::nUserInteraction::WarningDefaultButton(GetLocalizedText(kTextNoShapeAvailable));
            return 1;
        }
    }
    const bool scribbles = IsScribblesLayerCurrent();
    cAIMenu menu;
    cPointerArray greyed; // the disabled-look copies, freed after the popup
    for (int32_t i = 0; i < Count(); ++i) {
        cShapeInfo* entry = EntryAt(i);
        if (entry->mKind == kShapeInfoSeparator) {
            menu.AddSeparator();
            continue;
        }
        uint32_t flags = i == shown ? kMenuItemMarked : 0;
        cRGBABlock* icon = entry->mIcon;
        // A forbidden entry stays in the list, greyed and disabled, so the popup has the same
        // order on every layer.
        if (scribbles && !IsShapeTypeAllowedOnScribbles(entry->mType)) {
            flags |= kMenuItemDisabled;
            icon = MakeDisabledIcon(cRGBABlock::Clone(entry->mIcon));
            if (icon != nullptr)
                greyed.Append(icon);
        }
        // The item's id is the entry's index. Separators use up an index without becoming an item,
        // so the chosen id leads straight back to EntryAt.
        menu.AddItem(entry->mLabel, i, flags, entry->mActionName, icon);
    }
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, shown, kPopupPlacement, requester, mGadgetId);
    // Done once the popup has closed and before the activation, also when it was cancelled.
    EndTemporaryToolShape();
    if (chosen >= 0 && chosen < Count() && IsRegistrationEntry(EntryAt(chosen))) {
        // Chosen as SelectMainPanelEntry chooses it: the gadget keeps its current entry.
        ActivateShapeInfo(nullptr, EntryAt(chosen));
    } else if (chosen >= 0 && chosen < Count()) {
        // A command does not become the current entry: after the settings were picked the gadget
        // still shows its shape.
        if (EntryAt(chosen)->mSticky != 0)
            mCurrentIndex = chosen;
        ActivateShapeInfo(this, EntryAt(chosen));
    } else {
        // Cancelling the popup still selects the gadget's shape.
        ActivateShapeInfo(this, EntryAt(shown));
    }
    // The menu was given these pointers, so they may be deleted no earlier than here, when the
    // popup is closed.
    for (int32_t i = 0; i < greyed.Count(); ++i)
        delete static_cast<cRGBABlock*>(greyed[i]);
    return 0;
}

// Draws a small triangle into the lower right corner of the image itself, opaque black, or fully
// transparent when clear is set. Pixels outside the triangle are not touched.
void MarkPopupCorner(cRGBABlock* image, bool clear) {
    if (image == nullptr || !image->HasPixels())
        return;
    const int32_t n = UiScale(kCornerMarkSize);
    const int32_t width = image->Width();
    const int32_t height = image->Height();
    const cRGBAPixel ink = clear ? cRGBAPixel{0, 0, 0, 0} : cRGBAPixel{0, 0, 0, 255};
    for (int32_t i = 0; i < n; ++i) {
        // Row i of the mark has i pixels at the right edge: with n = 5 the rows hold 0, 1, 2, 3
        // and 4, ten in all, the longest on the last line.
        const int32_t y = height - n + i;
        // An image lower than the mark loses the mark's upper rows; a narrow one is handled by the
        // lower bound of 0 for x.
        if (y < 0 || y >= height)
            continue;
        for (int32_t x = std::max(0, width - i); x < width; ++x)
            image->At(x, y) = ink;
    }
}
