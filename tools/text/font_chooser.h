#pragma once
// The font chooser ("FontPanel"): the modal dialog in which the text tool's panel picks a family, its style and
// script, and a size, with a preview of the tool's text. User-interface thread only.
#include <cstdint>

#include "foundation/geometry.h"

class cAIRequester;
class cPaintContext;
struct cTextTool;

// What a run starts from and what it chose. Style and script are positions in the family's lists, as the text tool
// keeps them.
struct cFontChooserState {
    int32_t family = -1;
    int32_t style = 0;
    int32_t script = 0;
    double size = 50.0;
    bool accepted = false;
};
cFontChooserState& GetFontChooserState();

// Gadgets of the dialog.
inline constexpr int32_t kFontChooserFamilyField = 2;
inline constexpr int32_t kFontChooserStyleField = 7;
inline constexpr int32_t kFontChooserScriptField = 12;
inline constexpr int32_t kFontChooserSizeField = 17;
inline constexpr int32_t kFontChooserSizeSteps = 18;
inline constexpr int32_t kFontChooserPreview = 23;
inline constexpr int32_t kFontChooserOk = 25;
inline constexpr int32_t kFontChooserCancel = 26;
inline constexpr int32_t kFontChooserFamilyScroller = 5;
inline constexpr int32_t kFontChooserStyleScroller = 10;
inline constexpr int32_t kFontChooserScriptScroller = 15;
inline constexpr int32_t kFontChooserSizeScroller = 21;
// The rows of the four lists count up from these.
inline constexpr int32_t kFontChooserFamilyRows = 10000;
inline constexpr int32_t kFontChooserStyleRows = 20000;
inline constexpr int32_t kFontChooserScriptRows = 30000;
inline constexpr int32_t kFontChooserSizeRows = 40000;
// The sizes offered.
inline constexpr int32_t kFontChooserSizeCount = 29;
double GetFontChooserSize(int32_t index);

class cFontChooser {
public:
    // Builds the dialog for the tool from the shared state; the requester is null when it could not be made.
    cFontChooser(cPaintContext* ctx, cTextTool* tool);
    ~cFontChooser();
    cFontChooser(const cFontChooser&) = delete;
    cFontChooser& operator=(const cFontChooser&) = delete;

    int64_t OnEvent(uint32_t code, void* data);
    void Layout();
    // flags: 1 field, 2 scroller, 4 rows, 0x10 scroll to the selected item.
    void RefreshFamilies(uint32_t flags);
    void RefreshStyles(uint32_t flags);
    void RefreshScripts(uint32_t flags);
    void RefreshSizes(uint32_t flags);
    void RefreshPreview();
    void ForgetGadgets();

    cAIRequester* Requester() const { return mRequester; }
    int32_t FirstVisible(int32_t list) const { return mFirst[list]; }
    int32_t VisibleRows() const { return mVisibleRows; }

private:
    struct cListView;
    void RefreshList(int32_t list, uint32_t flags);
    void Close(bool accept);
    void SelectFamily(int32_t family);
    void SavePlacement();

    cPaintContext* mContext;
    cTextTool* mTool;
    cAIRequester* mRequester = nullptr;
    cIntRect mPlacement;
    int32_t mFirst[4] = {};
    int32_t mVisibleRows = 0;
};

// Runs the dialog modally for the tool; the shared state says what was chosen.
void RunFontChooserModal(cPaintContext* ctx, cTextTool* tool);
// The dialog of the run in progress, or null (tests drive it through its requester).
cFontChooser* GetOpenFontChooser();
