#pragma once
// The storyboard panel: the project tab of the layer panel window. It shows the shots and clips of the current
// document in one of four views (the configuration key "CurrentView" of section "Storyboard" chooses which), a tool
// column with the shot and clip commands and the document's descriptive texts, and the lock of the document. Every
// storyboard edit of the program asks it for a redraw through RefreshStoryboardPanel; the redraw happens once at the
// next idle pass.
#include <cstdint>

class cAIRequester;
class cPanelStoryboardView;
class cStoryboard;

// The one panel of the program (a static object, GetStoryboardPanel).
class cPanelStoryboard {
public:
    cPanelStoryboard() = default;
    cPanelStoryboard(const cPanelStoryboard&) = delete;
    cPanelStoryboard& operator=(const cPanelStoryboard&) = delete;
    virtual ~cPanelStoryboard();

    cAIRequester* GetWindow() const { return mWindow; }
    cAIRequester* GetToolboxWindow() const { return mToolboxWindow; }
    bool IsRefreshPending() const { return mRefreshPending; }

    cAIRequester* mWindow = nullptr;        // the window the panel is bound to; null while not shown
    cAIRequester* mToolboxWindow = nullptr; // the tool column's child window inside area 32
    bool mRefreshPending = false;
    // An Alt-drag on the panel's areas pans or zooms the view.
    bool mPanelDrag = false;
};

// Gadget ids of the panel window.
namespace nStoryboardPanel {
constexpr int32_t kViewArea = 5;
constexpr int32_t kThumbnailsButton = 10;
constexpr int32_t kColumnButton = 11;
constexpr int32_t kRowButton = 12;
constexpr int32_t kTimelineButton = 13;
constexpr int32_t kTimeCodeButton = 14;
constexpr int32_t kZoomButton = 15;
constexpr int32_t kLockButton = 16;
constexpr int32_t kTopSeparator = 26;
constexpr int32_t kToolboxArea = 32;
// Gadget ids of the tool column.
constexpr int32_t kShotNewBefore = 6;
constexpr int32_t kShotNew = 7;
constexpr int32_t kDrawingNewBefore = 8;
constexpr int32_t kDrawingNew = 9;
constexpr int32_t kShotSplit = 17;
constexpr int32_t kShotJoin = 18;
constexpr int32_t kDrawingRemove = 19;
constexpr int32_t kDrawingDuplicate = 20;
constexpr int32_t kMergeClips = 21;
constexpr int32_t kSplitClip = 22;
constexpr int32_t kShotRemove = 23;
constexpr int32_t kShotDuplicate = 24;
constexpr int32_t kTitleField = 35;
constexpr int32_t kInfoField = 37;
constexpr int32_t kNotesField = 39;
constexpr int32_t kAuthorField = 41;
constexpr int32_t kCreationDateField = 43;
constexpr int32_t kLastChangeDateField = 45;
} // namespace nStoryboardPanel

cPanelStoryboard* GetStoryboardPanel();
// Binds the panel to the window (the layer panel's content area when it shows the project tab) and opens it.
void AttachStoryboardPanel(cPanelStoryboard* panel, cAIRequester* window);
// now: rebuilds at once when shown (the rebuild's result, else 0); otherwise only marks the panel for the next idle
// pass and answers 0.
int32_t RefreshStoryboardPanel(bool now);
int32_t BuildStoryboardPanel(cPanelStoryboard* panel, cAIRequester* window);
// The view area (gadget 5) anew, with the view of the current kind attached to the current document.
void BuildStoryboardViewArea(cPanelStoryboard* panel, cAIRequester* window);
// The tool column anew, in its child window.
void BuildStoryboardToolbox(cPanelStoryboard* panel, cAIRequester* toolbox);
// The idle step: a pending refresh of a shown panel rebuilds it.
void StoryboardPanelIdle(void* panel);
int64_t StoryboardPanelCallback(cAIRequester* window, uint32_t code, void* data);
int64_t StoryboardToolboxCallback(cAIRequester* window, uint32_t code, void* data);

// The view kind: 0 thumbnails, 1 rows, 2 columns, 3 timeline ("CurrentView" in section "Storyboard").
int32_t GetStoryboardViewKind();
void SetStoryboardViewKind(int32_t kind);
// The view of the current kind; null for any other stored kind.
cPanelStoryboardView* GetCurrentStoryboardView();
// The zoom of the view of the current kind (the thumbnails view for any other kind).
double GetStoryboardViewZoom();
void SetStoryboardViewZoom(double zoom);
void BeginStoryboardViewZoom();
void EndStoryboardViewZoom();
// The current storyboard frame, shown by the view while the panel is shown.
void SetStoryboardPanelFrame(int32_t frame);
// The arrow-key moves in the panel; false when the panel is not shown (the action then does its own work).
bool StoryboardPanelStepUp(bool extend, bool byInstance);
bool StoryboardPanelStepDown(bool extend, bool byInstance);
bool StoryboardPanelStepLeft(bool extend, bool byInstance);
bool StoryboardPanelStepRight(bool extend, bool byInstance);
