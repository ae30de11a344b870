// The browser's own window: its gadgets and their layout, the drawing of the folder tree, the entry list and its
// header, and what the pointer, the keys, the scrollers and the buttons do.
#include <algorithm>
#include <functional>

#include "config/localisation.h"
#include "formats/probe/image_file_cache.h"
#include "foundation/file_path.h"
#include "foundation/system_info.h"
#include "foundation/user_interaction.h"
#include "gui/color_scheme.h"
#include "gui/cursor_shapes.h"
#include "gui/event_dispatch.h"
#include "gui/file_browser.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/layout_rect.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/progress.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "gui/shell_entries.h"
#include "gui/string_gadget.h"
#include "gui/value_requester.h"
#include "image/rgba_block.h"
#include "shell/desktop_services.h"

namespace {

// Gadgets.
constexpr int32_t kFbOk = 2;
// BuildLayout removes the numbers 1 to 28 before it adds its gadgets again, so a new gadget needs
// a number in that range or a wider loop there.
constexpr int32_t kFbCancel = 3;
constexpr int32_t kFbNameLabel = 4;
constexpr int32_t kFbName = 5;
constexpr int32_t kFbFilterLabel = 6;
constexpr int32_t kFbPattern = 7;
constexpr int32_t kFbFilter = 8;
constexpr int32_t kFbTree = 9;
constexpr int32_t kFbTreeScrollY = 10;
constexpr int32_t kFbTreeScrollX = 11;
constexpr int32_t kFbList = 12;
constexpr int32_t kFbListScroll = 13;
constexpr int32_t kFbNewFolder = 14;
constexpr int32_t kFbRename = 15;
constexpr int32_t kFbThumbView = 17;
constexpr int32_t kFbDetailsView = 18;
constexpr int32_t kFbDelete = 19;
constexpr int32_t kFbSplitter = 21;
constexpr int32_t kFbBack = 22;
constexpr int32_t kFbForward = 23;
constexpr int32_t kFbParent = 24;
constexpr int32_t kFbThumbnails = 26;
constexpr int32_t kFbHeader = 27;

// Scheme colours.
constexpr int32_t kSchemeWindow = 10;
constexpr int32_t kSchemeTextInside = 17;
constexpr int32_t kSchemeTextBackground = 20;
constexpr int32_t kSchemeTextBackground2 = 21;
constexpr int32_t kSchemeStat = 33;
constexpr int32_t kSchemeStatSelected = 34;

// Both sizes are in unscaled units and go through Px before they meet a picture or a pointer
// position. Drawing, hit testing and scrolling all rely on the same two values.
constexpr int32_t kRowUnits = 17;
constexpr int32_t kCellUnits = 128;
constexpr uint32_t kBlack = 0xff000000;

// State shared by the browser windows (one is open at a time: the window is modal).
struct cClick {
    // Only compared with the entry clicked next, never followed.
    cPC_Entry* entry = nullptr;
    // -10 lies more than a second before any clock reading from zero up, so the next click counts
    // as a first one. Setting it again after a double click keeps a third click from pairing with
    // the second.
    double time = -10.0;
};
// The tree, the details list and the thumbnails each remember their own last click, so a click in
// one pane never completes a double click begun in another.
cClick gTreeClick;
cClick gListClick;
cClick gCellClick;
cWString gTypeAhead;
double gTypeAheadTime = -10.0;
// The column (0 to 6) whose right edge is being dragged, or -1 when the last press on the header
// was not on an edge.
int32_t gHeaderDrag = -1;
// Pointer minus edge at the moment of the press; subtracting it while dragging keeps the edge from
// jumping to the pointer.
int32_t gHeaderDragDistance = 0;
// Pane width minus pointer at the press. With a width of 500 and the pointer at 497 it is 3, and a
// pointer moved to 550 gives a width of 553.
int32_t gSplitterDistance = 0;

// BuildLayout gives its gadget rectangles in units, but MoveGadget, the pictures, the scroll
// positions and the pointer are in pixels. Mixing the two shows only at a scale other than 1.
int32_t Px(int32_t units) {
    return UiScale(units);
}

// Each channel (alpha included) the first value plus half the difference, truncated.
uint32_t Mix50(uint32_t a, uint32_t b) {
    uint32_t result = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const int32_t ca = int32_t((a >> shift) & 0xff);
        const int32_t cb = int32_t((b >> shift) & 0xff);
        // The difference is signed and its half is cut towards zero, so the order of the arguments
        // can matter by one: from 255 to 0 gives 255 - 127 = 128, from 0 to 255 gives 127.
        result |= uint32_t(ca + (cb - ca) / 2) << shift;
    }
    return result;
}

cRGBAPixel BrowserPixel(uint32_t argb) {
    return ArgbPixel(argb);
}

int32_t LineHeight() {
    return GetTextRendererAscent() + GetTextRendererDescent();
}

// Draws a text whose top is at y, clipped to the picture.
void TextAt(cRGBABlock* picture, const cWString& text, uint32_t colour, int32_t x, int32_t top, int32_t clipRight) {
    if (text.IsEmpty())
        return;
    // The text routine wants the baseline, hence the ascent added to the top. Its clip limits are
    // inclusive, so the last column and row are width - 1 and height - 1.
    DrawTextLine(text.Text(), picture, colour, x, top + GetTextRendererAscent(), 0, 0,
                 std::min(clipRight, picture->Width() - 1), picture->Height() - 1);
}

// A copy of the picture scaled to fit a square of the side, its proportions kept; null for no picture.
cRGBABlock* ScaledToFit(const cRGBABlock* picture, int32_t side) {
    if (picture == nullptr || !picture->HasPixels() || picture->Width() <= 0 || picture->Height() <= 0 || side <= 0)
        return nullptr;
    // The smaller factor wins so that both sides fit: 200 x 100 into 50 gives min(0.25, 0.5) and
    // so 50 x 25. Small pictures are enlarged in the same way, 10 x 10 into 50 giving 50 x 50.
    const double scale = std::min(double(side) / picture->Width(), double(side) / picture->Height());
    // A very flat or narrow picture would be cut to a side of 0: 1000 x 2 into 15 has a height of
    // 0.03, which is raised to 1.
    const int32_t width = std::max(1, int32_t(picture->Width() * scale));
    const int32_t height = std::max(1, int32_t(picture->Height() * scale));
    // The caller owns this copy and deletes it after drawing, as both list views do.
    auto* scaled = new cRGBABlock(width, height, 1);
    if (width == picture->Width() && height == picture->Height())
        cRGBABlock::CopyPixelsTo(picture, scaled);
    else
        picture->ScaleTo(0, scaled, 0);
    return scaled;
}

// Blends the picture centred on (cx, cy).
void BlendCentred(const cRGBABlock* picture, cRGBABlock* target, int32_t cx, int32_t cy) {
    // Lets callers pass on the result of Expander directly, which is null when its icon did not
    // load.
    if (picture == nullptr)
        return;
    picture->BlendOnto(0, 0, target, cx - picture->Width() / 2, cy - picture->Height() / 2, picture->Width(),
                       picture->Height(), 256);
}

void FillRectColour(cRGBABlock* target, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    const cRGBAPixel pixel = BrowserPixel(colour);
    // The right and bottom limits are exclusive, so a line one pixel wide runs from x to x + 1.
    // Clipping is needed because scrolled tree lines and list rows can begin above or left of the
    // picture.
    target->FillRect(std::max(0, x0), std::max(0, y0), std::min(x1, target->Width()), std::min(y1, target->Height()),
                     &pixel);
}

// The expander pictures, loaded once: the inside of each glyph row filled with the tree's background.
cRGBABlock* Expander(bool expanded) {
    static cRGBABlock* pictures[2] = {nullptr, nullptr};
    static bool loaded = false;
    if (!loaded) {
        // Set before the loading, so that an icon that fails to load is not looked for again at
        // each drawing.
        loaded = true;
        const char16_t* names[2] = {u"Collapsed02.dip", u"Uncollapsed02.dip"};
        const cRGBAPixel back = BrowserPixel(GetSchemeColor(kSchemeTextBackground));
        for (int32_t i = 0; i < 2; ++i) {
            cRGBABlock* picture = LoadIconCopy(cWString(names[i]));
            if (picture != nullptr && picture->HasPixels()) {
                for (int32_t y = 0; y < picture->Height(); ++y) {
                    // The span from the first to the last pixel that is not fully transparent is
                    // filled behind the glyph. With such pixels at 2 and 12 the fill covers 2 to
                    // 12, which hides the connecting lines of the tree under the expander.
                    int32_t first = -1, last = -1;
                    for (int32_t x = 0; x < picture->Width(); ++x)
                        if (picture->At(x, y).a != 0) {
                            if (first < 0)
                                first = x;
                            last = x;
                        }
                    // A row without any visible pixel stays transparent.
                    if (first >= 0)
                        picture->FillRectBehind(first, y, last + 1, y + 1, &back);
                }
            }
            pictures[i] = picture;
        }
    }
    return pictures[expanded ? 1 : 0];
}

// A picture halved in every channel.
cRGBABlock* HalfStrength(const cWString& name) {
    cRGBABlock* picture = LoadIconCopy(name);
    if (picture != nullptr && picture->HasPixels())
        for (int32_t y = 0; y < picture->Height(); ++y)
            for (int32_t x = 0; x < picture->Width(); ++x) {
                cRGBAPixel& p = picture->At(x, y);
                // Alpha is halved with the colours, so the icon also lets more of the button
                // through. The change is made in place and must work on a copy of the icon.
                p = cRGBAPixel{uint8_t(p.b >> 1), uint8_t(p.g >> 1), uint8_t(p.r >> 1), uint8_t(p.a >> 1)};
            }
    return picture;
}

// The faint picture marks a direction in which the history has nothing. The button itself stays
// enabled, so the handlers of back and forward test the history index themselves.
void SetArrow(cAIRequester* window, int32_t id, const char16_t* name, bool full) {
    if (window == nullptr)
        return;
    cRGBABlock* picture = full ? LoadIconCopy(cWString(name)) : HalfStrength(cWString(name));
    if (picture != nullptr)
        cAIRequester::SetGadgetImage(window, id, picture, 0);
    window->RedrawGadget(id);
}

// The picture of a picture gadget, made anew at the size of its area.
cRGBABlock* FreshPicture(cAIRequester* window, int32_t id) {
    int32_t width = 0, height = 0;
    // A failed query or an area without size gives null, and the drawing methods then leave the
    // pane alone. The gadget must already be in the window, since the size is read from it.
    if (cAIRequester::GetScrollAreaOffset(window, id, nullptr, nullptr, &width, &height) != 0 || width <= 0 ||
        height <= 0)
        return nullptr;
    cAIRequester::SetGadgetImage(window, id, new cRGBABlock(width, height, 1), 0);
    return cAIRequester::GetGadgetImage(window, id, false);
}

// The picture is kept from one drawing to the next, so each drawing has to fill it completely.
// BuildLayout puts a new one in place when the size may have changed.
cRGBABlock* PictureOf(cAIRequester* window, int32_t id) {
    cRGBABlock* picture = cAIRequester::GetGadgetImage(window, id, false);
    return picture != nullptr && picture->HasPixels() ? picture : FreshPicture(window, id);
}

// The history keeps names and not entry pointers, because relisting a folder replaces its entries.
// Climbing through the parents gives the innermost folder first; the chain is then reversed, so
// the computer is always name 0, followed by the place and the folders below it.
cWStringList MakeEntryNameList(cPC_Entry* folder) {
    std::vector<cPC_Entry*> chain;
    for (cPC_Entry* entry = folder; entry != nullptr; entry = entry->Parent())
        chain.push_back(entry);
    cWStringList names;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        names.Append((*it)->mDisplayName, 1);
    return names;
}

// Case is ignored here as in GoToHistoryEntry, so two lists that lead to the same folders there
// count as one.
bool SameNames(const cWStringList& a, const cWStringList& b) {
    if (a.Count() != b.Count())
        return false;
    for (int32_t i = 0; i < a.Count(); ++i)
        if (!a[i].EqualsNoCase(b[i]))
            return false;
    return true;
}

// Collapses the folder and every expanded folder below it, keeping their children.
void CollapseAll(cPC_Entry* folder) {
    // The sub-folders are closed first, so that opening this folder again shows them closed and
    // not in their old state.
    if (folder->mChildren != nullptr)
        for (cPC_Entry* child : folder->mChildren->mEntries)
            if (child->IsFolder() && child->Has(cPC_Entry::kExpanded))
                CollapseAll(child);
    folder->Collapse(false);
}

// The test of mChildren lets callers loop over the children without a check of their own.
// Measuring, drawing, hit testing and keyboard movement in the tree all use this one test and so
// agree on which rows exist.
bool IsExpandedFolder(const cPC_Entry* entry) {
    return entry->IsFolder() && entry->Has(cPC_Entry::kExpanded) && entry->mChildren != nullptr;
}

// The name shortened to fit the width: 4 characters at a time off its end, "..." appended.
cWString ShortenToFit(const cWString& name, int32_t width) {
    cWString text = name;
    cWString cut = name;
    // cut holds the name without the dots, so they are never counted as part of it: "holiday.png"
    // becomes "holiday..." and then "hol...". When nothing is left the result is "..." even if
    // that is still too wide, which ends the loop.
    while (MeasureText(text.Text(), text.Length()) > width && cut.Length() > 0) {
        cut = cWString(cut.Text(), std::max(0, cut.Length() - 4));
        text = cut + u"...";
    }
    return text;
}

} // namespace

void cFileBrowser::ForgetInput() {
    // These variables outlive a window and are shared by all browsers. Without the reset, a click
    // or letters from a run just ended could pair with the first input of the next.
    gTreeClick = cClick();
    gListClick = cClick();
    gCellClick = cClick();
    gTypeAhead = cWString();
    gTypeAheadTime = -10.0;
    gHeaderDrag = -1;
}

int32_t cFileBrowser::CellHeight() const {
    return Px(mViewMode == 1 ? kCellUnits : kRowUnits);
}

int32_t cFileBrowser::CellsAcross() const {
    if (mViewMode != 1)
        return 1;
    // A list 600 pixels wide at scale 1 has 600 / 128 = 4 cells. The minimum of 1 covers a pane
    // narrower than a cell and the time before the first DrawList, when the width is still 0;
    // callers divide by the result.
    return std::max(1, mListViewWidth / Px(kCellUnits));
}

// Takes the gadgets away and adds them again from the browser's fields, which makes it serve for
// resizing, a change of view and a moved splitter alike. The panes get empty pictures, so a caller
// has to follow it with RedrawPanes.
void cFileBrowser::BuildLayout(bool keepSplitter) {
    cAIRequester* w = mWindow;
    if (w == nullptr)
        return;
    cAIRequester::BeginUpdate(w);
    // While the splitter is dragged it is the gadget that reports the pointer, so it must survive
    // the rebuilding; it is moved further down instead.
    for (int32_t id = 1; id <= 28; ++id)
        if (!(keepSplitter && id == kFbSplitter))
            w->RemoveGadget(id);
    const cIntRect inner = w->GetRect(3);
    const int32_t x0 = inner.x, y0 = inner.y, width = inner.width, height = inner.height;
    const int32_t right = x0 + width;
    cAIRequester::SetTitle(w, mTitle);
    w->AddTextAligned(kFbNameLabel, cIntRect{false, x0, y0, 85, 17}, GetLocalizedText(4005), 2);
    w->AddStringGadget(kFbName, cIntRect{false, x0 + 88, y0, right - (x0 + 88), 17}, mFileName);
    w->SetGadgetHelp(kFbName, GetLocalizedText(4070), cWString());
    w->AddTextAligned(kFbFilterLabel, cIntRect{false, x0, y0 + 19, 85, 17}, GetLocalizedText(4006), 2);
    w->AddStringGadget(kFbPattern, cIntRect{false, x0 + 88, y0 + 19, 85, 17}, mFilterPattern);
    w->SetGadgetHelp(kFbPattern, GetLocalizedText(4071), cWString());
    w->AddValueField(kFbFilter, cIntRect{false, x0 + 176, y0 + 19, 119, 17}, mFilterName);
    w->SetGadgetHelp(kFbFilter, GetLocalizedText(4072), cWString());
    w->AddActionButton(kFbBack, cIntRect{false, x0 + 298, y0 + 19, 17, 17}, cWString());
    w->AddActionButton(kFbForward, cIntRect{false, x0 + 315, y0 + 19, 17, 17}, cWString());
    w->AddActionButton(kFbParent, cIntRect{false, x0 + 335, y0 + 19, 17, 17}, cWString(u".."));
    w->SetGadgetHelp(kFbBack, GetLocalizedText(4073), cWString());
    w->SetGadgetHelp(kFbForward, GetLocalizedText(4074), cWString());
    w->SetGadgetHelp(kFbParent, GetLocalizedText(4075), cWString());
    // An empty history has index -1 and shows both arrows faint. With three folders, index 1 shows
    // both full, and index 2 shows only the back arrow full, as 2 + 1 is not below 3.
    const bool backFull = mHistoryIndex > 0;
    const bool forwardFull = mHistoryIndex >= 0 && mHistoryIndex + 1 < int32_t(mHistory.size());
    SetArrow(w, kFbBack, u"SystemLeft.dip", backFull);
    SetArrow(w, kFbForward, u"SystemRight.dip", forwardFull);

    // The panes: the splitter between the tree and the list, each kept at its least width.
    const int32_t paneTop = y0 + 38;
    const int32_t paneBottom = y0 + height - 20;
    // mTreePaneWidth is a position in pixels at the middle of the splitter. At scale 1 a value of
    // 500 puts the splitter at 498, the end of the tree at 494 and the start of the list at 506.
    int32_t splitter = mTreePaneWidth / GetUiScale() - 2;
    int32_t treeRight = splitter - 4;
    if (treeRight - x0 < 382) {
        treeRight = x0 + 382;
        splitter = x0 + 385;
    }
    int32_t listLeft = splitter + 8;
    // The list's least width is applied after the tree's and so wins if both do not fit. The least
    // window size given for event 107 leaves room for both.
    if (right - listLeft < 573) {
        listLeft = right - 573;
        splitter = listLeft - 8;
        treeRight = splitter - 4;
    }
    // The corrected position is stored, so that the next press on the splitter measures from where
    // it is shown and not from where the pointer tried to put it.
    mTreePaneWidth = Px(splitter + 2);
    if (!(keepSplitter && w->HasGadget(kFbSplitter))) {
        w->AddText(kFbSplitter, cIntRect{false, splitter, paneTop, 5, paneBottom - paneTop}, cWString());
        w->SetGadgetUserValue(kFbSplitter, 8);
        // Makes the window send event 209 while the button is held, which is what moves the
        // splitter; the header asks for the same to resize its columns.
        w->SetGadgetHoldReport(kFbSplitter, true);
    } else {
        // MoveGadget takes pixels, unlike the rectangles of the Add calls.
        w->MoveGadget(kFbSplitter, Px(splitter), Px(paneTop), false);
    }
    const int32_t buttonIds[6] = {kFbThumbView, kFbDetailsView, kFbThumbnails, kFbDelete, kFbRename, kFbNewFolder};
    const uint32_t buttonTexts[6] = {4007, 4008, 4009, 4010, 4011, 4012};
    const uint32_t buttonHelps[6] = {4077, 4078, 4079, 4080, 4081, 4082};
    // The row of buttons ends at 5 * 88 + 85 = 525 units, inside the list's least width of 573.
    // The first two are state buttons because they show which view is on.
    for (int32_t i = 0; i < 6; ++i) {
        const cIntRect rect{false, listLeft + i * 88, y0 + 19, 85, 17};
        if (i < 2)
            w->AddStatButton(buttonIds[i], rect, GetLocalizedText(buttonTexts[i]));
        else
            w->AddActionButton(buttonIds[i], rect, GetLocalizedText(buttonTexts[i]));
        w->SetGadgetHelp(buttonIds[i], GetLocalizedText(buttonHelps[i]), cWString());
    }
    cAIRequester::SelectGadget(w, kFbThumbView, mViewMode == 1);
    cAIRequester::SelectGadget(w, kFbDetailsView, mViewMode == 0);

    const int32_t treeWidth = treeRight - x0;
    const int32_t paneHeight = paneBottom - paneTop;
    w->AddInvertedText(kFbTree, cIntRect{false, x0, paneTop, treeWidth - 17, paneHeight - 17}, cWString());
    w->SetGadgetHelp(kFbTree, GetLocalizedText(4076), cWString());
    w->SetGadgetRightButton(kFbTree, true);
    // The three scrollers start with empty values; DrawTree and DrawList know the content and set
    // the real range and position.
    w->AddScroller(kFbTreeScrollY, cIntRect{false, treeRight - 17, paneTop, 17, paneHeight - 17}, true, 1, 1, 0);
    w->AddScroller(kFbTreeScrollX, cIntRect{false, x0, paneBottom - 17, treeWidth - 17, 17}, false, 1, 1, 0);
    const int32_t listWidth = right - listLeft - 17;
    int32_t listTop = paneTop;
    // Only the details view has a header, and the list starts one row lower for it. Code that
    // touches the header therefore asks HasGadget first.
    if (mViewMode == 0) {
        w->AddText(kFbHeader, cIntRect{false, listLeft, paneTop, listWidth, 17}, cWString());
        w->SetGadgetHoldReport(kFbHeader, true);
        listTop += 17;
    }
    w->AddInvertedText(kFbList, cIntRect{false, listLeft, listTop, listWidth, paneBottom - listTop}, cWString());
    w->SetGadgetHelp(kFbList, GetLocalizedText(4083), cWString());
    w->SetGadgetRightButton(kFbList, true);
    w->AddScroller(kFbListScroll, cIntRect{false, right - 17, paneTop, 17, paneHeight}, true, 1, 1, 0);
    w->AddActionButton(kFbOk, cIntRect{false, x0, paneBottom + 2, 75, 17}, GetLocalizedText(1005));
    w->AddActionButton(kFbCancel, cIntRect{false, right - 75, paneBottom + 2, 75, 17}, GetLocalizedText(1006));
    w->SetGadgetHelp(kFbOk, GetLocalizedText(4084), cWString());
    w->SetGadgetHelp(kFbCancel, GetLocalizedText(4085), cWString());
    // Done last, because each picture takes its size from a gadget already in place.
    for (int32_t id : {kFbTree, kFbList, kFbHeader})
        if (w->HasGadget(id))
            FreshPicture(w, id);
    w->SetGadgetLabelAlign(kFbFilter, 1, mFilterName);
    cAIRequester::EndUpdate(w);
}

int32_t cFileBrowser::TreeHeight(cPC_Entry* entry) const {
    if (!entry->IsFolder())
        return 0;
    // Files have no row in the tree, so an open folder with two closed sub-folders and three files
    // is 17 + 17 + 17 = 51 pixels high at scale 1. LayoutTree and DrawTreeBranch add up rows in
    // the same way and must change with it.
    int32_t height = Px(kRowUnits);
    if (IsExpandedFolder(entry))
        for (cPC_Entry* child : entry->mChildren->mEntries)
            height += TreeHeight(child);
    return height;
}

int32_t cFileBrowser::TreeWidth(cPC_Entry* entry) const {
    if (!entry->IsFolder())
        return 0;
    // 20 units are for the icon before the name, and each level adds 20 more for its indent. A
    // name of 40 pixels with a child's name of 50 needs max(60, 70 + 20) = 90 at scale 1.
    int32_t width = MeasureText(entry->mDisplayName.Text(), entry->mDisplayName.Length()) + Px(20);
    if (IsExpandedFolder(entry))
        for (cPC_Entry* child : entry->mChildren->mEntries)
            width = std::max(width, TreeWidth(child) + Px(20));
    return width;
}

void cFileBrowser::DrawTree() {
    if (mWindow == nullptr || !mWindow->HasGadget(kFbTree))
        return;
    cRGBABlock* picture = PictureOf(mWindow, kFbTree);
    if (picture == nullptr)
        return;
    mTreeViewHeight = picture->Height();
    mTreeContentHeight = TreeHeight(mRoot);
    mTreeContentWidth = TreeWidth(mRoot);
    // Content of 500 in a view of 300 allows positions from 0 to 200; content shorter than the
    // view gives a negative limit, which becomes 0. Because of this, the wheel and EnsureVisible
    // may set positions out of range and leave the correction to the drawing.
    mTreeScrollY = std::max(0, std::min(mTreeScrollY, mTreeContentHeight - mTreeViewHeight));
    mTreeScrollX = std::max(0, std::min(mTreeScrollX, mTreeContentWidth - picture->Width()));
    mWindow->SetScrollerValuesOwnAxis(kFbTreeScrollY, mTreeContentHeight, mTreeViewHeight, mTreeScrollY);
    mWindow->SetScrollerValuesOwnAxis(kFbTreeScrollX, mTreeContentWidth, picture->Width(), mTreeScrollX);
    FillRectColour(picture, 0, 0, picture->Width(), picture->Height(), GetSchemeColor(kSchemeTextBackground));
    // The scroll position becomes a negative origin, so the branch code itself knows nothing of
    // scrolling.
    DrawTreeBranch(mRoot, picture, -mTreeScrollX, -mTreeScrollY);
    mWindow->RedrawGadget(kFbTree);
}

int32_t cFileBrowser::DrawTreeBranch(cPC_Entry* entry, cRGBABlock* picture, int32_t x, int32_t y) {
    // A branch that starts below the picture is not drawn and counts as 0 high. The parent's
    // running position then stays beyond the bottom, so the folders after it are passed over as
    // well.
    if (y > picture->Height() || !entry->IsFolder())
        return 0;
    const int32_t row = Px(kRowUnits);
    const int32_t centre = y + row / 2;
    int32_t running = y + row;
    if (IsExpandedFolder(entry)) {
        // Sorts the children in place, which means TreeClick, LayoutTree and the arrow keys later
        // walk them in the order drawn here.
        SortEntries(entry->mChildren);
        // The vertical line must end at the last sub-folder, and files after it do not count, so
        // that folder has to be known before the drawing starts.
        cPC_Entry* lastFolder = nullptr;
        for (cPC_Entry* child : entry->mChildren->mEntries)
            if (child->IsFolder())
                lastFolder = child;
        if (lastFolder != nullptr) {
            // From the middle of this folder's row down to the middle of the first sub-folder's
            // row. The icon drawn later covers the upper end.
            FillRectColour(picture, x + Px(10), centre, x + Px(10) + 1, running + row / 2, kBlack);
            for (cPC_Entry* child : entry->mChildren->mEntries) {
                if (!child->IsFolder())
                    continue;
                const int32_t childCentre = running + row / 2;
                FillRectColour(picture, x + Px(10), childCentre, x + Px(30), childCentre + 1, kBlack);
                // TreeHeight spans everything open below this child, so the line reaches the
                // middle of the next sub-folder's row however deep the branch is.
                if (child != lastFolder)
                    FillRectColour(picture, x + Px(10), childCentre, x + Px(10) + 1, childCentre + TreeHeight(child),
                                   kBlack);
                const int32_t childTop = running;
                // The child is indented by 20 units, which puts its icon's centre at x + 30, where
                // the horizontal line ends.
                running += DrawTreeBranch(child, picture, x + Px(20), childTop);
                // Drawn after the lines and the child's branch, so that the expander lies on top
                // of the crossing. TreeClick takes the first 20 units of the child's row as its
                // hit area.
                if (child->Has(cPC_Entry::kHasSubFolders))
                    BlendCentred(Expander(child->Has(cPC_Entry::kExpanded)), picture, x + Px(10), childCentre);
            }
        }
    }
    if (cRGBABlock* icon = GetEntryImage(entry)) {
        cRGBABlock small(Px(15), Px(15), 1);
        if (icon->HasPixels())
            icon->ScaleTo(0, &small, 0);
        BlendCentred(&small, picture, x + Px(10), centre);
    }
    const uint32_t text = GetSchemeColor(kSchemeTextInside);
    // Hidden entries are shown half way between the text colour and the window colour, here and in
    // the list.
    const uint32_t colour = entry->Has(cPC_Entry::kHidden) ? Mix50(text, GetSchemeColor(kSchemeWindow)) : text;
    const int32_t top = y + row - LineHeight() - Px(3);
    if (entry == mCurrentFolder) {
        // The box has its full colour only while nothing in the list is selected, that is, while
        // the keys act on the tree. A selection in the list weakens it to half.
        const uint32_t box = mSelected == nullptr
                                 ? GetSchemeColor(kSchemeStatSelected)
                                 : Mix50(GetSchemeColor(kSchemeStatSelected), GetSchemeColor(kSchemeStat));
        DrawTextLineOnBox(entry->mDisplayName.Text(), picture, colour, box, x + Px(20),
                          top + GetTextRendererAscent(), 0, 0, picture->Width() - 1, picture->Height() - 1);
    } else {
        TextAt(picture, entry->mDisplayName, colour, x + Px(20), top, picture->Width() - 1);
    }
    return running - y;
}

void cFileBrowser::DrawList() {
    if (mWindow == nullptr || !mWindow->HasGadget(kFbList))
        return;
    if (mViewMode == 0)
        DrawListHeader();
    cRGBABlock* picture = PictureOf(mWindow, kFbList);
    if (picture == nullptr)
        return;
    // Stored before the entries are counted, because CellsAcross divides this width and a value
    // from an earlier size would give the wrong number of rows. EnsureVisible and the page keys
    // use both values later.
    mListViewWidth = picture->Width();
    mListViewHeight = picture->Height();
    FillRectColour(picture, 0, 0, picture->Width(), picture->Height(), GetSchemeColor(kSchemeTextBackground));
    mListContentHeight = 0;
    if (mCurrentFolder != nullptr && mCurrentFolder->mChildren != nullptr) {
        const int32_t n = int32_t(ShownEntries().size());
        if (mViewMode == 0)
            mListContentHeight = n * Px(kRowUnits);
        else
            mListContentHeight = (n + CellsAcross() - 1) / CellsAcross() * Px(kCellUnits);
        mListContentHeight += 1;
    }
    // Clamped after the content height is known, so a folder that has become shorter cannot leave
    // the list scrolled past its end.
    mListScrollY = std::max(0, std::min(mListScrollY, mListContentHeight - mListViewHeight));
    mWindow->SetScrollerValuesOwnAxis(kFbListScroll, mListContentHeight, mListViewHeight, mListScrollY);
    if (mCurrentFolder != nullptr)
        DrawListEntries(mCurrentFolder, picture, -mListScrollY);
    mWindow->RedrawGadget(kFbList);
}

void cFileBrowser::DrawListEntries(cPC_Entry* folder, cRGBABlock* picture, int32_t offset) {
    if (folder != mCurrentFolder)
        return;
    // ListClick and EnsureVisible turn positions into entries through the same method, so a row
    // drawn here as number k is also number k there.
    const std::vector<cPC_Entry*> shown = ShownEntries();
    const uint32_t window = GetSchemeColor(kSchemeWindow);
    if (mViewMode == 0) {
        const int32_t row = Px(kRowUnits);
        for (int32_t k = 0; k < int32_t(shown.size()); ++k) {
            const int32_t top = offset + k * row;
            // Rows wholly above the picture are skipped and the first one below it ends the loop.
            // GetEntryImage is thus called only for visible entries, which matters in large
            // folders.
            if (top + row <= 0)
                continue;
            if (top >= picture->Height())
                break;
            cPC_Entry* entry = shown[size_t(k)];
            const uint32_t rowColour = entry == mSelected ? GetSchemeColor(kSchemeStatSelected)
                                       : k % 2 == 0      ? GetSchemeColor(kSchemeTextBackground2)
                                                         : GetSchemeColor(kSchemeTextBackground);
            const uint32_t text = GetSchemeColor(kSchemeTextInside);
            const uint32_t textColour = entry->Has(cPC_Entry::kHidden) ? Mix50(text, window) : text;
            FillRectColour(picture, 0, top, picture->Width(), top + row, rowColour);
            // Must come before the texts below: the first call for an entry also fills the mInfo
            // texts that the columns show.
            cRGBABlock* image = GetEntryImage(entry);
            if (cRGBABlock* fitted = ScaledToFit(image, row - 2)) {
                fitted->BlendOnto(0, 0, picture, (mColumnWidths[0] - fitted->Width()) / 2,
                                  top + (row - fitted->Height()) / 2, fitted->Width(), fitted->Height(), 256);
                delete fitted;
            }
            const int32_t textTop = top + row - LineHeight() - Px(3);
            int32_t x = mColumnWidths[0];
            // Clipped to its own column, so a long name does not run into the next one.
            TextAt(picture, entry->mDisplayName, textColour, x + Px(5), textTop, x + mColumnWidths[1] - 1);
            x += mColumnWidths[1];
            if (!entry->IsFolder()) {
                // The first text is what follows the last dot: "a.tar.gz" gives "gz", and a name
                // without a dot gives an empty text. The order of the six must match columns 2 to
                // 7 of the header.
                const cWString texts[6] = {[&] {
                                               const cWString& name = entry->mDisplayName;
                                               for (int32_t i = name.Length() - 1; i >= 0; --i)
                                                   if (name[i] == u'.')
                                                       return cWString(name.Text() + i + 1);
                                               return cWString();
                                           }(),
                                           entry->mInfo[cPC_Entry::kInfoFrames],
                                           entry->mInfo[cPC_Entry::kInfoDimensions],
                                           entry->mInfo[cPC_Entry::kInfoSize],
                                           entry->mInfo[cPC_Entry::kInfoDate],
                                           entry->mInfo[cPC_Entry::kInfoTime]};
                for (int32_t c = 0; c < 6; ++c) {
                    // Only seven widths are stored; the last column takes what is left of the
                    // picture, as it does in the header.
                    const int32_t columnWidth = c < 5 ? mColumnWidths[c + 2] : picture->Width() - x;
                    TextAt(picture, texts[c], textColour, x + Px(5), textTop, x + columnWidth - 1);
                    x += columnWidth;
                }
            }
        }
        return;
    }
    const int32_t cell = Px(kCellUnits);
    const int32_t inset = Px(3);
    const int32_t across = CellsAcross();
    for (int32_t k = 0; k < int32_t(shown.size()); ++k) {
        const int32_t q = k % across;
        const int32_t r = k / across;
        const int32_t top = offset + r * cell;
        if (top + cell <= 0)
            continue;
        if (top >= picture->Height())
            break;
        cPC_Entry* entry = shown[size_t(k)];
        const int32_t left = q * cell;
        // Column plus row, odd or even, gives a chessboard of the two background colours.
        const uint32_t colour = entry == mSelected ? GetSchemeColor(kSchemeStatSelected)
                                : (q + r) % 2 == 1 ? GetSchemeColor(kSchemeTextBackground2)
                                                   : GetSchemeColor(kSchemeTextBackground);
        FillRectColour(picture, left + inset, top + inset, left + cell - inset, top + cell - inset, colour);
        const cWString name = ShortenToFit(entry->mDisplayName, cell - 10);
        const int32_t nameTop = top + cell - inset - LineHeight() - Px(3);
        const uint32_t nameColour = entry->Has(cPC_Entry::kHidden) ? Mix50(kBlack, window) : kBlack;
        TextAt(picture, name, nameColour, left + Px(3), nameTop, left + cell - inset - 1);
        // The space between the upper inset and the name. At scale 1 with a line height of 12 the
        // name starts at 110, the space is 107 and the picture gets a square of 107 * 3 / 4 = 80.
        const int32_t space = nameTop - (top + inset);
        if (cRGBABlock* fitted = ScaledToFit(GetEntryImage(entry), space * 3 / 4)) {
            const cRGBAPixel back = BrowserPixel(colour);
            // The picture is copied and not blended, so its transparent parts must first be given
            // the colour of the cell.
            fitted->FillRectBehind(0, 0, fitted->Width(), fitted->Height(), &back);
            fitted->CopyRectClipDst(0, 0, picture, left + (cell - fitted->Width()) / 2,
                                    top + inset + (space - fitted->Height()) / 2, fitted->Width(), fitted->Height());
            delete fitted;
        }
    }
}

void cFileBrowser::DrawListHeader() {
    if (mWindow == nullptr || !mWindow->HasGadget(kFbHeader))
        return;
    cRGBABlock* picture = PictureOf(mWindow, kFbHeader);
    if (picture == nullptr)
        return;
    picture->Clear();
    // first is the mode that shows the down arrow and second the one that shows the up arrow; 0 in
    // both marks a column that cannot be sorted.
    struct cColumn {
        uint32_t title;
        int32_t first;
        int32_t second;
    };
    // The mode pairs are repeated in kModes of HandleEvent and must be changed together. The size
    // column has 13 and 14 and the date column after it 11 and 12, so the numbers do not follow
    // the columns.
    const cColumn columns[8] = {{4035, 1, 2},   {4036, 3, 4},   {1104037, 5, 6}, {4037, 7, 8},
                                {4038, 9, 10},  {4039, 13, 14}, {4040, 11, 12},  {4041, 0, 0}};
    int32_t x = 0;
    const int32_t top = picture->Height() - LineHeight() - Px(3);
    for (int32_t c = 0; c < 8; ++c) {
        const int32_t width = c < 7 ? mColumnWidths[c] : picture->Width() - x;
        FillRectColour(picture, x, 0, x + width, picture->Height(), GetSchemeColor(kSchemeWindow));
        if (c > 0)
            FillRectColour(picture, x, 0, x + Px(1), picture->Height(), kBlack);
        const cWString& title = GetLocalizedText(columns[c].title);
        TextAt(picture, title, GetSchemeColor(kSchemeTextInside), x + Px(5), top, x + width - 1);
        const char16_t* arrow = mSortMode == columns[c].first    ? u"SystemDown.dip"
                                : mSortMode == columns[c].second ? u"SystemUp.dip"
                                                                 : nullptr;
        // The test for 0 keeps the last column without an arrow when mSortMode itself is 0.
        if (arrow != nullptr && columns[c].first != 0)
            if (cRGBABlock* icon = LoadIcon(cWString(arrow)))
                icon->BlendOntoInClip(0, 0, picture, x + Px(5) + MeasureText(title.Text(), title.Length()) + Px(10),
                                      (picture->Height() - icon->Height()) / 2, icon->Width(), icon->Height(), x, 0,
                                      x + width - 1, picture->Height() - 1, 256);
        x += width;
    }
    mWindow->RedrawGadget(kFbHeader);
}

void cFileBrowser::RedrawPanes() {
    DrawTree();
    DrawList();
}

void cFileBrowser::Navigate(cPC_Entry* folder) {
    // Entering the folder already shown keeps its scroll position and mPath but still clears the
    // selection; the keyboard code uses that to step from the list back to the tree. Nothing is
    // redrawn here, so callers go on to EnsureVisible or RedrawPanes.
    if (folder != mCurrentFolder) {
        mListScrollY = 0;
        mCurrentFolder = folder;
        mPath = folder->mFullPath;
    }
    mSelected = nullptr;
    // With nothing selected the delete button acts on the folder itself, so it follows that
    // folder's own right to be deleted.
    if (mWindow != nullptr)
        mWindow->EnableGadget(kFbDelete, folder->Has(cPC_Entry::kCanDelete) ? 1 : 0);
}

void cFileBrowser::ShowFileName() {
    if (mWindow == nullptr)
        return;
    // The field's own change report is for what the user types.
    mShowingName = true;
    // The change is reported back as event 106, which clears the selection. Without the flag,
    // Select would lose the entry it has just selected.
    cAIRequester::SetStringGadgetText(mWindow, kFbName, mFileName);
    mShowingName = false;
}

void cFileBrowser::Select(cPC_Entry* entry) {
    mSelected = entry;
    // A selected folder leaves mFileName and the field as they are, so a name typed for saving
    // survives a walk through the folders.
    if (entry == nullptr || entry->IsFolder()) {
        if (mWindow != nullptr)
            mWindow->EnableGadget(kFbDelete, 0);
        return;
    }
    mFileName = entry->mFileName;
    if (mWindow != nullptr) {
        ShowFileName();
        mWindow->EnableGadget(kFbDelete, entry->Has(cPC_Entry::kCanDelete) ? 1 : 0);
    }
}

// Walks as far along the typed text as entries exist, opening folders on the way. The result tells
// only whether a folder was entered: a file found directly in the current folder is selected and
// still gives false. Callers therefore look at mSelected and mLeftRest too.
bool cFileBrowser::GoToPath(const cWString& text) {
    if (mCurrentFolder == nullptr)
        Navigate(mRoot);
    cWString rest;
    std::vector<cPC_Entry*> chain = mCurrentFolder->FindPath(text, rest);
    cPC_Entry* from = mCurrentFolder;
    // Text that leads nowhere from the current folder is tried from the computer, either as its
    // own name or as an absolute path.
    if (chain.empty()) {
        if (text.EqualsNoCase(mRoot->mDisplayName)) {
            mRoot->Expand();
            Navigate(mRoot);
            return true;
        }
        chain = mRoot->FindPath(text, rest);
        if (!chain.empty())
            from = mRoot;
    }
    bool result = false;
    // From home, "sub/none.png" first gives sub with the rest "/none.png". That finds nothing
    // below sub, with or without its slash, so the loop ends with from at sub and "none.png" left
    // over.
    while (!chain.empty()) {
        for (cPC_Entry* entry : chain) {
            // A file ends the walk. Its folder is entered first, because Navigate would clear the
            // selection if it came second.
            if (!entry->IsFolder()) {
                if (from != mCurrentFolder)
                    Navigate(from);
                Select(entry);
                return result;
            }
            // Both are opened so that the tree shows the whole way to the folder reached.
            from->Expand();
            entry->Expand();
            from = entry;
            result = true;
        }
        if (rest.IsEmpty())
            break;
        cWString next;
        chain = from->FindPath(rest, next);
        // A rest that begins with its separator is looked up without it.
        if (chain.empty() && !rest.IsEmpty() && rest[0] == u'/' && rest.Length() > 1)
            chain = from->FindPath(cWString(rest.Text() + 1), next);
        if (chain.empty()) {
            if (!rest.IsEmpty() && rest[0] == u'/')
                rest = cWString(rest.Text() + 1);
            break;
        }
        rest = next;
    }
    if (from != mCurrentFolder)
        Navigate(from);
    // The part that names nothing goes into the name field, where it can become the name of a new
    // file. The selection has to be cleared by hand, as ShowFileName suppresses the report that
    // would do it.
    if (!rest.IsEmpty()) {
        mFileName = rest;
        ShowFileName();
        mSelected = nullptr;
        mLeftRest = true;
    }
    return result;
}

int32_t cFileBrowser::LayoutTree(cPC_Entry* entry, int32_t y) {
    if (!entry->IsFolder())
        return 0;
    // Recorded in content coordinates, before scrolling. Callers compare it with a pointer
    // position to which mTreeScrollY has been added.
    if (entry == mCurrentFolder)
        mCurrentFolderRow = y;
    int32_t height = Px(kRowUnits);
    if (IsExpandedFolder(entry))
        for (cPC_Entry* child : entry->mChildren->mEntries)
            height += LayoutTree(child, y + height);
    return height;
}

bool cFileBrowser::EnsureVisible() {
    const int32_t before = mTreeScrollY;
    // -1 stays when the current folder lies inside a closed one and so has no row; the tree is
    // then not scrolled.
    mCurrentFolderRow = -1;
    LayoutTree(mRoot, 0);
    if (mCurrentFolder != nullptr && mCurrentFolderRow >= 0) {
        if (mCurrentFolderRow < mTreeScrollY) {
            mTreeScrollY = mCurrentFolderRow;
        } else {
            // The aim is to show the folder with everything open below it, but never to push its
            // own row off the top. With a view of 300 and the row at 340, a branch of 34 gives
            // min(74, 340) = 74, and a branch of 1000 gives min(1040, 340) = 340.
            const int32_t end = mCurrentFolderRow + TreeHeight(mCurrentFolder);
            if (end > mTreeScrollY + mTreeViewHeight)
                mTreeScrollY = std::min(end - mTreeViewHeight, mCurrentFolderRow);
        }
    }
    if (mSelected != nullptr) {
        const std::vector<cPC_Entry*> shown = ShownEntries();
        const auto found = std::find(shown.begin(), shown.end(), mSelected);
        // An entry that the filter hides has no place in the list, so the list is not scrolled for
        // it.
        if (found != shown.end()) {
            const int32_t count = int32_t(found - shown.begin());
            // Whole division gives the row: with 4 across, entry 9 is in row 2.
            const int32_t top = count / CellsAcross() * CellHeight();
            if (top < mListScrollY)
                mListScrollY = top;
            else if (top + CellHeight() > mListScrollY + mListViewHeight)
                mListScrollY = top + CellHeight() - mListViewHeight;
        }
    }
    RedrawPanes();
    return mTreeScrollY != before;
}

void cFileBrowser::PushHistory(cPC_Entry* folder) {
    if (folder == nullptr)
        return;
    // A new step after going back drops the folders that lay ahead. With home, sub and deeper
    // recorded and the index at sub, deeper is removed before the new folder is added.
    if (mHistoryIndex + 1 < int32_t(mHistory.size()))
        mHistory.resize(size_t(mHistoryIndex + 1));
    const cWStringList names = MakeEntryNameList(folder);
    // Clicking several entries of one folder records it once.
    if (mHistory.empty() || !SameNames(mHistory.back(), names)) {
        mHistory.push_back(names);
        mHistoryIndex = int32_t(mHistory.size()) - 1;
    }
    if (mHistoryIndex > 0) {
        SetArrow(mWindow, kFbBack, u"SystemLeft.dip", true);
        SetArrow(mWindow, kFbForward, u"SystemRight.dip", false);
    }
}

void cFileBrowser::GoToHistoryEntry(const cWStringList& names) {
    // The walk starts at the computer, which is also name 0 of the list, so the loop begins with
    // name 1.
    Navigate(mRoot);
    cPC_Entry* folder = mRoot;
    for (int32_t i = 1; i < names.Count(); ++i) {
        cPC_Entry* found = nullptr;
        if (cDirectoryTree* children = folder->GetChildren(false))
            for (cPC_Entry* child : children->mEntries)
                if (child->mDisplayName.EqualsNoCase(names[i])) {
                    found = child;
                    break;
                }
        // When a folder has since gone, the walk stops and the browser stays in the deepest one
        // that is still there.
        if (found == nullptr)
            return;
        folder->Expand();
        if (!found->IsFolder()) {
            Select(found);
            return;
        }
        Navigate(found);
        folder = found;
    }
}

// The position is relative to this entry's own branch. At scale 1, with closed sub-folders A and B
// below the computer, a click at (30, 40) passes A at 17 to 34, falls in B at 34 to 51 and becomes
// (10, 6) in the call for B.
bool cFileBrowser::TreeClick(cPC_Entry* entry, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || y >= TreeHeight(entry))
        return false;
    const int32_t row = Px(kRowUnits);
    const double now = nOS::GetTime();
    if (y < row) {
        // The second click must be on the same row within a second, and that folder must still be
        // the current one. It then opens or closes the folder instead of entering it again.
        if (entry == mCurrentFolder && gTreeClick.entry == entry && now - gTreeClick.time < 1.0) {
            gTreeClick.time = -10.0;
            if (entry->Has(cPC_Entry::kExpanded))
                CollapseAll(entry);
            else
                entry->Expand();
            return true;
        }
        gTreeClick = {entry, now};
        Navigate(entry);
        PushHistory(entry);
        return true;
    }
    if (!IsExpandedFolder(entry))
        return false;
    int32_t top = row;
    for (cPC_Entry* child : entry->mChildren->mEntries) {
        if (!child->IsFolder())
            continue;
        const int32_t height = TreeHeight(child);
        if (y >= top && y < top + height) {
            // The first 20 units of a sub-folder's row belong to its expander, which answers to a
            // single click. The computer's own row has none and opens only by a double click.
            if (y < top + row && x < Px(20)) {
                if (!child->Has(cPC_Entry::kExpanded)) {
                    child->Expand();
                    Navigate(child);
                } else {
                    CollapseAll(child);
                    Navigate(child);
                    PushHistory(child);
                }
                return true;
            }
            return TreeClick(child, x - Px(20), y - top);
        }
        top += height;
    }
    return false;
}

bool cFileBrowser::ListClick(cPC_Entry* folder, int32_t x, int32_t y) {
    const std::vector<cPC_Entry*> shown = ShownEntries();
    (void)folder;
    int32_t index = -1;
    if (mViewMode == 0) {
        index = y >= 0 ? y / Px(kRowUnits) : -1;
    } else {
        const int32_t cell = Px(kCellUnits);
        const int32_t q = x / cell;
        // The strip right of the last whole cell must not count: with 4 cells in 600 pixels, x =
        // 550 gives column 4, which would otherwise be the first cell of the next row.
        if (x >= 0 && y >= 0 && q < CellsAcross())
            index = y / cell * CellsAcross() + q;
    }
    // Empty space below the last entry is no hit, and the selection stays as it was.
    if (index < 0 || index >= int32_t(shown.size()))
        return false;
    cPC_Entry* entry = shown[size_t(index)];
    cClick& last = mViewMode == 0 ? gListClick : gCellClick;
    const double now = nOS::GetTime();
    // A first click only selects. It also records the folder, so the history holds the folders in
    // which something was clicked and not each one passed through.
    if (last.entry != entry || now - last.time >= 1.0) {
        last = {entry, now};
        Select(entry);
        PushHistory(mCurrentFolder);
        return true;
    }
    last.time = -10.0;
    // A link is followed to its target before the folder test, because a link to a folder counts
    // as a folder too.
    if (entry->Has(cPC_Entry::kLink))
        return GoToPath(entry->GetLinkTarget());
    if (entry->IsFolder()) {
        // Opened in the tree as well, so that the row of the folder entered below exists.
        mCurrentFolder->Expand();
        entry->Expand();
        Navigate(entry);
        return true;
    }
    mPath = entry->mFullPath;
    Close(true);
    return true;
}

void cFileBrowser::Close(bool accepted) {
    // Set first, because deleting the window ends the modal run whose outcome this is. After Close
    // the window pointer is null, so callers test it before they draw.
    mAccepted = accepted;
    // Deleting the window ends the modal run; its closing event stores the position and forgets it.
    if (cAIRequester* window = mWindow)
        cAIRequester::Delete(window);
    mWindow = nullptr;
}

void cFileBrowser::Accept() {
    if (mSelected != nullptr && mSelected->Has(cPC_Entry::kLink)) {
        GoToPath(mSelected->GetLinkTarget());
        EnsureVisible();
        return;
    }
    // A selected folder is entered, which clears the selection; the name in the field is then
    // judged inside that folder.
    if (mSelected != nullptr && mSelected->IsFolder()) {
        cPC_Entry* folder = mSelected;
        Navigate(folder);
        EnsureVisible();
    }
    const cWString typed = mWindow != nullptr ? cAIRequester::GetGadgetText(mWindow, kFbName) : mFileName;
    if (mSelected == nullptr && !typed.IsEmpty()) {
        // True without a selection means that a folder was entered, so the window stays open. For
        // "sub/n.png" the OK button thus enters sub and leaves "n.png" in the field, and a second
        // OK takes it.
        if (GoToPath(typed) && mSelected == nullptr) {
            EnsureVisible();
            return;
        }
    }
    if (mOpenMode) {
        // Opening needs an entry that exists; a missing name keeps the window open with the text
        // in the field.
        if (mSelected == nullptr) {
            EnsureVisible();
            return;
        }
        mPath = mSelected->mFullPath;
    } else if (mSelected != nullptr) {
        mPath = mSelected->mFullPath;
    } else {
        // Read again, because GoToPath may have replaced the text in the field by the part it
        // could not resolve.
        const cWString name = mWindow != nullptr ? cAIRequester::GetGadgetText(mWindow, kFbName) : mFileName;
        const cWString safe = ReduceToSafeComponent(name);
        // The computer itself is no folder on disk, so nothing can be saved there, and a name that
        // reduces to nothing is refused as well.
        if (safe.IsEmpty() || mCurrentFolder == nullptr || mCurrentFolder == mRoot) {
            EnsureVisible();
            return;
        }
        mPath = mCurrentFolder->CombinePath(safe);
    }
    Close(true);
}

void cFileBrowser::DeleteSelection() {
    if (mCurrentFolder == nullptr)
        return;
    cPC_Entry* folder = mCurrentFolder;
    if (mSelected != nullptr) {
        if (::AskYesNo(GetLocalizedText(4092)) == 1)
            mSelected->Delete();
        // Cleared whatever the answer was, since the folder is listed anew below and the old entry
        // must not be used after that.
        mSelected = nullptr;
    } else {
        if (folder == mRoot || folder->Parent() == nullptr)
            return;
        if (::AskYesNo(GetLocalizedText(4092)) != 1)
            return;
        cPC_Entry* parent = folder->Parent();
        // The parent becomes the current folder before the deletion, so that mCurrentFolder does
        // not point to the entry being deleted.
        Navigate(parent);
        folder->Delete();
        folder = parent;
    }
    // Read before Collapse, which closes the folder. Collapse(true) drops the listing and either
    // branch reads it again, so the tree looks as before, without the deleted entry.
    const bool expanded = folder->Has(cPC_Entry::kExpanded);
    Navigate(folder);
    folder->Collapse(true);
    if (expanded)
        folder->Expand();
    else
        folder->GetChildren(false);
    EnsureVisible();
}

void cFileBrowser::RenameSelection() {
    // The selection comes first and then the current folder. The computer itself cannot be
    // renamed, so nothing happens there.
    cPC_Entry* target = mSelected != nullptr ? mSelected : (mCurrentFolder != mRoot ? mCurrentFolder : nullptr);
    if (target == nullptr)
        return;
    cWString name = target->mDisplayName;
    if (RequestString(GetLocalizedText(4011), &name) != 0)
        return;
    target->Rename(name);
    // mPath was copied when the folder was entered and would keep the old name.
    if (target == mCurrentFolder)
        mPath = target->mFullPath;
    EnsureVisible();
}

void cFileBrowser::MakeNewFolder() {
    if (mCurrentFolder == nullptr)
        return;
    cWString name;
    if (RequestString(GetLocalizedText(4012), &name) == 0 && !name.IsEmpty()) {
        mCurrentFolder->GetChildren(false);
        // MakeFolder gives null for a name such as "..", and the selection then stays as it was.
        if (cPC_Entry* made = mCurrentFolder->MakeFolder(name))
            Select(made);
    }
    EnsureVisible();
}

void cFileBrowser::BuildThumbnails() {
    if (mCurrentFolder == nullptr || mCurrentFolder->mChildren == nullptr)
        return;
    int32_t cursor = 0;
    PushCursor(cursor, 2);
    {
        cAIGauge gauge(GetLocalizedText(4015), true, false);
        // A copy of the list, because EnsureVisible inside the loop draws and thereby sorts the
        // original. Looping over that one could skip entries or take them twice.
        std::vector<cPC_Entry*> children = mCurrentFolder->mChildren->mEntries;
        gauge.SetTotal(int32_t(children.size()));
        int32_t sinceRedraw = 0;
        for (size_t i = 0; i < children.size(); ++i) {
            cPC_Entry* child = children[i];
            if (child->IsFolder() || !child->MatchesPattern(mFilterPattern))
                continue;
            cRGBABlock* picture = GetImageFileThumbnail(cFilePath(child->mFullPath), 1);
            if (picture != nullptr) {
                child->SetImage(picture);
                UpdateEntryInfo(child);
                child->mFlags &= ~cPC_Entry::kInfoFailed;
            } else {
                // A clone, because the icon is shared by the whole program while the entry gets a
                // picture of its own.
                child->SetImage(cRGBABlock::Clone(GetBrowserIcons().bad));
                UpdateEntryInfo(child);
                child->mFlags |= cPC_Entry::kInfoFailed;
            }
            ++sinceRedraw;
            // A true result ends the loop early; the thumbnails made so far stay.
            if (gauge.SetPosition(int32_t(i)))
                break;
            if (sinceRedraw >= 4 && picture != nullptr) {
                sinceRedraw = 0;
                // Selected for a moment so that EnsureVisible scrolls to the newest thumbnail. The
                // field is set directly, because Select would write each name into the name field.
                cPC_Entry* kept = mSelected;
                mSelected = child;
                EnsureVisible();
                mSelected = kept;
            }
        }
    }
    DrawList();
    PopCursor(cursor);
}

void cFileBrowser::ShowFilterMenu() {
    if (mWindow == nullptr)
        return;
    cAIMenu menu;
    for (size_t i = 0; i < mFilters.size(); ++i)
        menu.AddItem(mFilters[i].name, int32_t(i) + 1, mFilters[i].pattern == mFilterPattern ? kMenuItemMarked : 0,
                     nullptr, nullptr);
    // Item numbers start at 1, so filter 0 has number 1 and a result below 1 means that nothing
    // was chosen.
    const int32_t chosen = cAIMenu::PopupAtGadget(&menu, -1, 0, mWindow, kFbFilter);
    if (chosen < 1 || chosen > int32_t(mFilters.size()))
        return;
    SetFilter(mFilters[size_t(chosen - 1)]);
    if (mWindow != nullptr)
        mWindow->SetGadgetLabelAlign(kFbFilter, 1, ShortenToFit(mFilterName, 100));
}

void cFileBrowser::ShowContextMenu() {
    if (mWindow == nullptr || mCurrentFolder == nullptr)
        return;
    // The selection decides the menu: a selected folder can be entered, a selected file chosen or
    // viewed, and without a selection the current folder is opened or closed. Deleting and
    // renaming are offered in each case.
    cPC_Entry* target = mSelected != nullptr ? mSelected : mCurrentFolder;
    cAIMenu menu;
    if (target == mSelected && target->IsFolder())
        menu.AddItem(GetLocalizedText(4025), 1, 0, nullptr, nullptr);
    else if (target == mCurrentFolder)
        menu.AddItem(GetLocalizedText(target->Has(cPC_Entry::kExpanded) ? 4028 : 4027),
                     target->Has(cPC_Entry::kExpanded) ? 3 : 2, 0, nullptr, nullptr);
    else {
        menu.AddItem(GetLocalizedText(4026), 4, 0, nullptr, nullptr);
        cImageFileInfo info;
        if (GetImageFileInfo(cFilePath(target->mFullPath), &info) && info.format != -1 && info.format != 1)
            menu.AddItem(GetLocalizedText(4029), 8, 0, nullptr, nullptr);
    }
    menu.AddSeparator();
    menu.AddItem(GetLocalizedText(4030), 10, 0, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(4031), 11, 0, nullptr, nullptr);
    switch (menu.Popup(-1)) {
    case 1:
        // target stays usable although Navigate clears mSelected, since it is a copy of the
        // pointer.
        Navigate(target);
        target->Expand();
        if (target->mChildren != nullptr && target->mChildren->Count() > 0)
            Select(target->mChildren->At(0));
        EnsureVisible();
        break;
    case 2:
        target->Expand();
        EnsureVisible();
        break;
    case 3:
        target->Collapse(false);
        EnsureVisible();
        break;
    case 4:
        Accept();
        break;
    case 8:
        GetEntryImage(target);
        EnsureVisible();
        ViewEntry(target);
        break;
    case 10:
        DeleteSelection();
        break;
    case 11:
        RenameSelection();
        break;
    default:
        break;
    }
}

void cFileBrowser::HandleKey(const cWString& text, int32_t keyCode) {
    if (mCurrentFolder == nullptr)
        return;
    // Return on a selected folder enters it as the right arrow does; on a file or with nothing
    // selected it confirms.
    if (!text.IsEmpty() && text[0] == 13) {
        if (mSelected != nullptr && mSelected->IsFolder())
            HandleKey(cWString(), 39);
        else
            Accept();
        return;
    }
    if (!text.IsEmpty() && text[0] == 27) {
        Close(false);
        return;
    }
    // Control characters such as backspace never become part of the search text.
    cWString printable;
    for (int32_t i = 0; i < text.Length(); ++i)
        if (text[i] >= 32 && text[i] != 127)
            printable += text[i];
    if (!printable.IsEmpty()) {
        const double now = nOS::GetTime();
        if (now - gTypeAheadTime > 1.0)
            gTypeAhead = cWString();
        gTypeAhead += printable;
        gTypeAheadTime = now;
        const int32_t length = gTypeAhead.Length();
        // The selection stays while it still begins with the letters typed. With notes.txt
        // selected, "no" does not jump back to notebook.png, although that one comes first in the
        // list.
        if (!(mSelected != nullptr && mSelected->mDisplayName.EqualsNoCase(gTypeAhead, length) &&
              mSelected->mDisplayName.Length() >= length)) {
            if (cDirectoryTree* children = mCurrentFolder->mChildren) {
                // Sorted first, so that the first match in the list is also the first in the shown
                // order.
                SortEntries(children);
                for (cPC_Entry* child : children->mEntries)
                    if (child->mDisplayName.Length() >= length && child->mDisplayName.EqualsNoCase(gTypeAhead, length)) {
                        Select(child);
                        break;
                    }
            }
        }
        EnsureVisible();
        return;
    }
    const std::vector<cPC_Entry*> shown = ShownEntries();
    const auto at = std::find(shown.begin(), shown.end(), mSelected);
    // -1 when nothing is selected or the filter hides the selection; the page and arrow branches
    // then do not move in the list.
    const int32_t index = at == shown.end() ? -1 : int32_t(at - shown.begin());
    // Navigate to the same folder clears the selection before the listing is dropped, so mSelected
    // does not keep an entry of the old list. The vector shown, taken earlier, is also out of date
    // after this.
    auto refresh = [this] {
        cPC_Entry* folder = mCurrentFolder;
        const bool expanded = folder->Has(cPC_Entry::kExpanded);
        Navigate(folder);
        folder->Collapse(true);
        if (expanded)
            folder->Expand();
        else
            folder->GetChildren(false);
    };
    // The folders the tree shows, in its order.
    auto visibleFolders = [this] {
        std::vector<cPC_Entry*> folders;
        // A std::function, because the lambda has to call itself.
        std::function<void(cPC_Entry*)> walk = [&](cPC_Entry* entry) {
            if (!entry->IsFolder())
                return;
            folders.push_back(entry);
            if (IsExpandedFolder(entry))
                for (cPC_Entry* child : entry->mChildren->mEntries)
                    walk(child);
        };
        walk(mRoot);
        return folders;
    };
    // Whole visible rows times cells across. A details list 500 pixels high has 500 / 17 = 29 rows
    // at scale 1, and the page keys then move by 28, which keeps one row in view from the page
    // before.
    const int32_t page = std::max(1, mListViewHeight / std::max(1, CellHeight())) * CellsAcross();
    switch (keyCode) {
    case 116:
        refresh();
        break;
    case 36:
        if (mSelected != nullptr) {
            if (!shown.empty())
                Select(shown.front());
        } else {
            Navigate(mRoot);
        }
        break;
    case 35:
        if (mSelected != nullptr) {
            if (!shown.empty())
                Select(shown.back());
        } else {
            // The last folder the tree shows; closed branches are not searched.
            Navigate(visibleFolders().back());
        }
        break;
    case 34:
    case 33:
        if (index >= 0) {
            const int32_t step = std::max(1, page - 1);
            const int32_t next = keyCode == 34 ? std::min(int32_t(shown.size()) - 1, index + step)
                                               : std::max(0, index - step);
            Select(shown[size_t(next)]);
        }
        break;
    case 39:
        if (mSelected != nullptr) {
            if (mSelected->IsFolder()) {
                // Copied first, because Navigate clears mSelected.
                cPC_Entry* folder = mSelected;
                Navigate(folder);
                folder->Expand();
                if (folder->mChildren != nullptr && folder->mChildren->Count() > 0) {
                    SortEntries(folder->mChildren);
                    Select(folder->mChildren->At(0));
                } else {
                    // A folder without entries is closed again, so the tree does not show it as
                    // open.
                    folder->Collapse(false);
                }
            }
        } else if (!mCurrentFolder->Has(cPC_Entry::kExpanded) && mCurrentFolder->Has(cPC_Entry::kHasSubFolders)) {
            mCurrentFolder->Expand();
        } else if (mCurrentFolder->mChildren != nullptr && mCurrentFolder->mChildren->Count() > 0) {
            SortEntries(mCurrentFolder->mChildren);
            Select(mCurrentFolder->mChildren->At(0));
        }
        break;
    case 37:
        // Undoes the right arrow one step at a time: from the list to the tree, then closing the
        // folder, then up to the parent.
        if (mSelected != nullptr)
            Navigate(mCurrentFolder);
        else if (mCurrentFolder->Has(cPC_Entry::kExpanded) && mCurrentFolder->Has(cPC_Entry::kHasSubFolders))
            mCurrentFolder->Collapse(false);
        else if (cPC_Entry* parent = mCurrentFolder->Parent())
            Navigate(parent);
        break;
    case 38:
    case 40:
        if (mSelected != nullptr) {
            const int32_t next = index + (keyCode == 40 ? 1 : -1);
            if (index >= 0 && next >= 0 && next < int32_t(shown.size()))
                Select(shown[size_t(next)]);
        } else {
            // Moves through the rows the tree shows, across folder levels; at the first and last
            // row nothing happens.
            const std::vector<cPC_Entry*> folders = visibleFolders();
            const auto here = std::find(folders.begin(), folders.end(), mCurrentFolder);
            if (here != folders.end()) {
                const int32_t i = int32_t(here - folders.begin()) + (keyCode == 40 ? 1 : -1);
                if (i >= 0 && i < int32_t(folders.size()))
                    Navigate(folders[size_t(i)]);
            }
        }
        break;
    default:
        return;
    }
    if (mWindow != nullptr)
        EnsureVisible();
}

int64_t cFileBrowser::HandleEvent(uint32_t code, void* data) {
    // Close and event 101 set the window to null, and events that still arrive after that are
    // ignored.
    if (mWindow == nullptr)
        return 1;
    // Cast before the kind of event is known. It may be read only in the branches whose events
    // carry a pointer event; the others cast data to their own type.
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case 100:
        cAIRequester::SetTickFlags(mWindow, 1);
        break;
    case 101: {
        if (const auto* geometry = static_cast<const cAIWindowGeometry*>(data)) {
            // Window positions and sizes are kept in unscaled units, so they fit when the next run
            // has another interface scale.
            mGeometry.x = geometry->x / GetUiScale();
            mGeometry.y = geometry->y / GetUiScale();
        }
        mWindow = nullptr;
        break;
    }
    case 105:
        if (const auto* rect = static_cast<const cAILayoutRect*>(data)) {
            // The order matters: the old gadgets go, the window takes its new bounds, and only
            // then can BuildLayout read the inner rectangle. The update bracket keeps the steps
            // between from showing.
            cAIRequester::BeginUpdate(mWindow);
            cAIRequester::RemoveAllGadgets(mWindow);
            mWindow->SetBounds(rect->x, rect->y, rect->width, rect->height);
            mGeometry.width = rect->width / GetUiScale();
            mGeometry.height = rect->height / GetUiScale();
            BuildLayout(false);
            RedrawPanes();
            cAIRequester::EndUpdate(mWindow);
        }
        break;
    case 106:
        // Once the user edits the name, the text counts and no longer the selected entry; Accept
        // reads the field only when nothing is selected. Names written by the browser itself are
        // exempt.
        if (mSelected != nullptr && !mShowingName) {
            mSelected = nullptr;
            mWindow->EnableGadget(kFbDelete, 0);
            RedrawPanes();
        }
        break;
    case 107:
        if (auto* rect = static_cast<cAILayoutRect*>(data)) {
            // Raises a proposed size to the least one at which BuildLayout can place both panes
            // and the row of buttons.
            rect->width = std::max(rect->width, Px(978));
            rect->height = std::max(rect->height, Px(573));
        }
        break;
    case 200:
        if (pointer == nullptr)
            break;
        switch (pointer->gadget) {
        case kFbFilter:
            ShowFilterMenu();
            break;
        case kFbTree: {
            const bool right = pointer->buttons == kAIInputRightPress;
            // Brings mCurrentFolderRow up to date, since folders may have opened or closed since
            // it was last set.
            LayoutTree(mRoot, 0);
            const int32_t y = int32_t(pointer->y) + mTreeScrollY;
            // A right click on the current folder's row goes straight to the menu. Through
            // TreeClick, a second one within a second would count as a double click and open or
            // close the folder.
            if (right && y >= mCurrentFolderRow && y < mCurrentFolderRow + Px(kRowUnits)) {
                ShowContextMenu();
                break;
            }
            int32_t cursor = 0;
            PushCursor(cursor, 2);
            const bool hit = TreeClick(mRoot, int32_t(pointer->x) + mTreeScrollX, y);
            PopCursor(cursor);
            if (hit) {
                EnsureVisible();
                if (right)
                    ShowContextMenu();
            } else {
                RedrawPanes();
            }
            break;
        }
        case kFbList: {
            int32_t cursor = 0;
            PushCursor(cursor, 2);
            const bool hit = ListClick(mCurrentFolder, int32_t(pointer->x), int32_t(pointer->y) + mListScrollY);
            PopCursor(cursor);
            // A double click may have confirmed a file and closed the window, so nothing may be
            // drawn after it.
            if (mWindow == nullptr)
                break;
            RedrawPanes();
            if (hit && pointer->buttons == kAIInputRightPress)
                ShowContextMenu();
            break;
        }
        case kFbSplitter:
            gSplitterDistance = mTreePaneWidth - int32_t(pointer->x);
            SetCursorShape(8);
            break;
        case kFbHeader: {
            const int32_t x = int32_t(pointer->x);
            gHeaderDrag = -1;
            int32_t edge = 0;
            for (int32_t c = 0; c < 7; ++c) {
                edge += mColumnWidths[c];
                // Within 3 units on either side of a column's right edge the press starts a resize
                // and returns at once, so it does not sort as well.
                if (std::abs(x - edge) < Px(3)) {
                    gHeaderDrag = c;
                    gHeaderDragDistance = x - edge;
                    return 1;
                }
            }
            if (pointer->y >= Px(kRowUnits))
                break;
            static const int32_t kModes[7][2] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {13, 14}, {11, 12}};
            int32_t start = 0;
            for (int32_t c = 0; c < 7; ++c) {
                if (x > start + Px(3) && x < start + mColumnWidths[c] - Px(3)) {
                    // The first click on a column sets its first mode and the next one turns the
                    // direction: on the name column mode 3 becomes 4 and then 3 again, while any
                    // other mode becomes 3. The eighth column is not in the table and never sorts.
                    mSortMode = mSortMode == kModes[c][0] ? kModes[c][1] : kModes[c][0];
                    RedrawPanes();
                    break;
                }
                start += mColumnWidths[c];
            }
            break;
        }
        default:
            break;
        }
        break;
    case 201:
        if (pointer == nullptr)
            break;
        switch (pointer->gadget) {
        case kFbOk:
            Accept();
            break;
        case kFbCancel:
            Close(false);
            break;
        case kFbName:
            // Escape in the field cancels, as it does in the window.
            if (pointer->buttons == kEntryEndEscape) {
                Close(false);
                break;
            }
            if (pointer->buttons == kEntryEndEnter) {
                const cWString typed = cAIRequester::GetGadgetText(mWindow, kFbName);
                // A typed folder is entered; a typed file, or a new name in a typed folder, is chosen at once.
                mLeftRest = false;
                // Typed "sub" enters the folder and the window stays. For "sub/n.png" GoToPath
                // enters sub, leaves "n.png" in the field and sets mLeftRest, so Accept follows
                // and saves sub/n.png. For "sub/inner.png" the file is selected and Accept takes
                // it.
                if (!typed.IsEmpty() && GoToPath(typed) && mSelected == nullptr && !mLeftRest) {
                    // The field is ready for the next name.
                    mFileName = cWString();
                    ShowFileName();
                    mWindow->ActivateGadget(kFbName);
                    EnsureVisible();
                }
                else
                    Accept();
            }
            break;
        case kFbPattern:
            if (pointer->buttons == 4 || pointer->buttons == 5)
                SetFilterByPattern(cAIRequester::GetGadgetText(mWindow, kFbPattern));
            break;
        case kFbNewFolder:
            MakeNewFolder();
            break;
        case kFbRename:
            RenameSelection();
            break;
        case kFbDelete:
            DeleteSelection();
            break;
        case kFbThumbnails:
            BuildThumbnails();
            break;
        case kFbThumbView:
        case kFbDetailsView:
            // The whole layout is built again, because only the details view has the header gadget
            // and the list starts lower under it.
            mViewMode = pointer->gadget == kFbThumbView ? 1 : 0;
            cAIRequester::BeginUpdate(mWindow);
            BuildLayout(false);
            RedrawPanes();
            cAIRequester::EndUpdate(mWindow);
            break;
        case kFbSplitter:
            mTreePaneWidth = int32_t(pointer->x) + gSplitterDistance;
            // The drag has ended, so the splitter is now made anew with the other gadgets.
            BuildLayout(false);
            RedrawPanes();
            SetCursorShape(0);
            break;
        case kFbBack:
            if (mHistoryIndex > 0) {
                --mHistoryIndex;
                // Moving through the history records nothing, so the folders ahead stay reachable.
                GoToHistoryEntry(mHistory[size_t(mHistoryIndex)]);
                EnsureVisible();
                SetArrow(mWindow, kFbForward, u"SystemRight.dip", true);
                // The oldest folder has been reached, so the back arrow turns faint.
                if (mHistoryIndex == 0)
                    SetArrow(mWindow, kFbBack, u"SystemLeft.dip", false);
            }
            break;
        case kFbForward:
            if (mHistoryIndex + 1 < int32_t(mHistory.size())) {
                // The index moves before the folder is entered, so the arrows below are judged by
                // the new position.
                ++mHistoryIndex;
                GoToHistoryEntry(mHistory[size_t(mHistoryIndex)]);
                EnsureVisible();
                SetArrow(mWindow, kFbBack, u"SystemLeft.dip", true);
                if (mHistoryIndex + 1 == int32_t(mHistory.size()))
                    SetArrow(mWindow, kFbForward, u"SystemRight.dip", false);
            }
            break;
        case kFbParent:
            if (cPC_Entry* parent = mCurrentFolder != nullptr ? mCurrentFolder->Parent() : nullptr) {
                Navigate(parent);
                EnsureVisible();
            }
            break;
        default:
            break;
        }
        break;
    case 202:
        // The splitter's press changed the cursor, and it has to be put back on this way out too.
        if (pointer != nullptr && pointer->gadget == kFbSplitter)
            SetCursorShape(0);
        break;
    case 209:
        if (pointer == nullptr)
            break;
        if (pointer->gadget == kFbSplitter) {
            mTreePaneWidth = int32_t(pointer->x) + gSplitterDistance;
            cAIRequester::BeginUpdate(mWindow);
            // Keeps the splitter gadget, which is sending these very events.
            BuildLayout(true);
            RedrawPanes();
            cAIRequester::EndUpdate(mWindow);
        } else if (pointer->gadget == kFbHeader && gHeaderDrag >= 0) {
            // start is the left edge of the dragged column and after the sum of the stored widths
            // to its right.
            int32_t start = 0;
            for (int32_t c = 0; c < gHeaderDrag; ++c)
                start += mColumnWidths[c];
            int32_t after = 0;
            for (int32_t c = gHeaderDrag + 1; c < 7; ++c)
                after += mColumnWidths[c];
            const int32_t x = int32_t(pointer->x) - gHeaderDragDistance;
            // Leaves more than 50 units for the last column, which has no stored width. At scale 1
            // with a list of 900 and 400 pixels after the column, the edge must stay below 450;
            // further movement is ignored.
            if (x + Px(50) + after < mListViewWidth) {
                mColumnWidths[gHeaderDrag] = std::max(Px(50), x - start);
                DrawList();
            }
        }
        break;
    case 213:
    case 214:
        if (const auto* scroll = static_cast<const cAIScrollEvent*>(data)) {
            // Event 214 acts only when the value differs from the stored one, while 213 draws in
            // any case.
            if (scroll->gadget == kFbTreeScrollY && (code == 213 || scroll->valueY != mTreeScrollY)) {
                mTreeScrollY = scroll->valueY;
                DrawTree();
            } else if (scroll->gadget == kFbTreeScrollX && (code == 213 || scroll->valueX != mTreeScrollX)) {
                mTreeScrollX = scroll->valueX;
                DrawTree();
            } else if (scroll->gadget == kFbListScroll && (code == 213 || scroll->valueY != mListScrollY)) {
                mListScrollY = scroll->valueY;
                DrawList();
            }
        }
        break;
    case 230:
        if (const auto* typed = static_cast<const cAITypedText*>(data))
            if ((typed->keyCode & 0x20000) == 0)
                HandleKey(typed->text, typed->keyCode);
        break;
    case 260:
        if (pointer != nullptr && (pointer->gadget == kFbTree || pointer->gadget == kFbList)) {
            if (pointer->gadget == kFbTree) {
                // The result may lie outside the content; DrawTree brings it back into range. The
                // list below works the same way, one row or one cell for each step.
                mTreeScrollY -= pointer->value * Px(kRowUnits);
                DrawTree();
            } else {
                mListScrollY -= pointer->value * CellHeight();
                DrawList();
            }
            // The only result other than 1 in this method, given when the wheel was used over one
            // of the panes.
            return 42;
        }
        break;
    default:
        break;
    }
    return 1;
}
