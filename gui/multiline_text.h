#pragma once
#include <cstdint>
#include <vector>

#include "foundation/pointer_array.h"
#include "foundation/wide_string.h"

class cAIButton;
class cAIMenu;
class cAIRequester;

// One wrapped line of a paragraph; y is the top of the line in content pixels. `start` (offset of the line in its
// paragraph) and `paragraph` are kept for caret arithmetic.
struct cAIMultiLineLine {
    cWString text;
    int32_t x = 3;
    int32_t y = 0;
    bool lastInParagraph = false;
    int32_t length = 0;
    int32_t width = 0;
    int32_t start = 0;
    int32_t paragraph = 0;
};

// A paragraph: text without line feeds, wrapped into lines when dirty.
struct cAIMultiLineParagraph {
    cWString text;
    bool dirty = true;
    std::vector<cAIMultiLineLine> lines;
    int32_t height = 0;
    int32_t top = 0;
};

// A place in the text, by absolute offset (each paragraph counts its length plus 1 for its line feed) and by its
// paragraph and line views; `line` indexes the object's whole line list.
struct cAIMultiLinePosition {
    std::vector<cAIMultiLineParagraph>* paragraphs = nullptr;
    int32_t offset = 0;
    int32_t offsetInParagraph = 0;
    int32_t paragraph = 0;
    int32_t offsetInLine = 0;
    int32_t line = 0;
};

// The record of events 280 (set text) and 281 (get text) sent to the child requester.
struct cAIMultiLineTextEvent {
    int32_t gadget = 0;
    cWString text;
};

// Editable or read-only word-wrapped text. An area gadget of the parent hosts a child requester holding the text area
// (gadget 1, drawn as an image) and, when the text is taller than the area, a vertical scroller (gadget 2). The object
// belongs to the child requester: deleting the child deletes it.
class cAIGadgetMultiLineText {
public:
    static constexpr int32_t kAreaGadgetId = 1;
    static constexpr int32_t kScrollerId = 2;
    // Context-menu commands of an editable text; a read-only text offers only kMenuCopyAll.
    static constexpr int32_t kMenuCut = 1;
    static constexpr int32_t kMenuCopy = 2;
    static constexpr int32_t kMenuPaste = 3;
    static constexpr int32_t kMenuCopyAll = 1;

    // Check mChild afterwards: it stays null when the area could not be made.
    cAIGadgetMultiLineText(cAIRequester* parent, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h,
                           const cWString& text, bool editable);
    ~cAIGadgetMultiLineText();
    cAIGadgetMultiLineText(const cAIGadgetMultiLineText&) = delete;
    cAIGadgetMultiLineText& operator=(const cAIGadgetMultiLineText&) = delete;

    void SetText(const cWString& text);
    cWString GetText() const;
    // Pixel position in the text area of the selection's start.
    void GetSelectionStartPosition(int32_t* x, int32_t* y);

    // The multi-line text object an area gadget of the parent hosts, or null.
    static cAIGadgetMultiLineText* Find(const cAIRequester* parent, int32_t id);

    // The child requester's event handler.
    static int64_t HandleChildEvent(cAIRequester* child, uint32_t code, void* data);
    // The text area's key handler: 2 for Tab (the caller moves on), else 0.
    int32_t HandleKey(const cWString& text, int32_t keyCode, int32_t modifiers);
    // Input ends: the parent hears 201 for the area, focus goes.
    void EndInput();

    // The context menu: its items, and carrying out a chosen item.
    void FillContextMenu(cAIMenu& menu) const;
    void RunContextCommand(int32_t id);

    void SetCaretOffset(int32_t offset, bool keepAnchor);
    cAIButton* TextArea() const;
    int32_t VisibleHeight() const;

    cAIRequester* mParent = nullptr;
    int32_t mId = 0;
    std::vector<cAIMultiLineParagraph> mParagraphs;
    cPointerArray mLines; // cAIMultiLineLine pointers into the paragraphs
    cAIMultiLinePosition mCaret;
    cAIMultiLinePosition mAnchor;
    uint32_t mTextColor = 0;
    bool mFocused = false;
    cAIRequester* mChild = nullptr;
    int32_t mScrollOffset = 0;
    bool mHasScroller = false;
    int32_t mContentHeight = 0;
    bool mEditable = false;
    bool mClickWasDouble = false;

private:
    int32_t TextLength() const;
    int32_t ParagraphStart(int32_t paragraph) const;
    cAIMultiLinePosition PositionAt(int32_t offset);
    void Wrap(int32_t width);
    void WrapParagraph(cAIMultiLineParagraph& paragraph, int32_t width);
    void Layout();
    void Redraw();
    void Draw();
    void UpdateScroller();
    void CaretToPoint(int32_t x, int32_t y);
    void SelectWord();
    void KeepCaretVisible(int32_t oldLine);
    void ReplaceSelection(const cWString& insert);
    cWString SelectedText() const;
    void NotifySelection();
    void Focus();
    static void TextAreaGone(void* object);
    int32_t mWrapWidth = 0;
    bool mDrawing = false;
    bool mLayingOut = false;
    bool mChildGoing = false; // the child requester is being deleted
    bool mAreaGone = false;   // the text area is being destroyed
};
