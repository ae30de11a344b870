#pragma once
// A small framework for panels made of nested lines (the effect-stack panel: one row per filter, inside an open row
// one line per parameter editor, some of them groups of further lines). It draws nothing itself: each line creates
// ordinary gadgets in a requester at a running vertical position, and the whole tree is torn down and built again
// whenever its shape changes. Shape changes climb the tree through Relayout, value changes through Modified.
// User-interface thread only.
#include <cstdint>
#include <vector>

#include "foundation/pointer_array.h"

class cAIRequester;
class cRGBABlock;

namespace nHierarchicalGUI {

class cGUIGroup;

// The layout state passed down while gadgets are created or removed: a stack of window frames (the requester that
// takes gadgets now, the next free row in it in interface units, and the level value the editors read when they
// place their gadgets), the column table shared by every line and the next gadget identifier. One context lives for
// one build or tear-down pass.
class cGUIContext {
public:
    struct cFrame {
        cAIRequester* requester = nullptr; // not owned
        int32_t y = 0;                     // the next free row
        int32_t level = 0;
        int32_t indent = 0; // pixels the indented columns move right
    };

    // One indent level: the width of the disclosure button and the gap after it, so that a group's children start
    // under its title.
    static constexpr int32_t kIndentStep = 20;

    // One frame {requester, row 0, level}; gadget identifiers start at firstId.
    cGUIContext(cAIRequester* requester, int32_t firstId, int32_t level);
    virtual ~cGUIContext();

    cGUIContext(const cGUIContext&) = delete;
    cGUIContext& operator=(const cGUIContext&) = delete;

    // A frame for a window opened inside the current one: its rows start at 0 and it keeps the current level and
    // indent.
    void Push(cAIRequester* requester);
    // Drops the top frame; the first frame always stays.
    void Pop();
    int32_t Depth() const { return int32_t(mFrames.size()); }

    cAIRequester* Requester() const { return mFrames.back().requester; }
    int32_t Y() const { return mFrames.back().y; }
    int32_t Level() const { return mFrames.back().level; }
    void AddY(int32_t n) { mFrames.back().y += n; }

    // The children of an open group go one level deeper: Indent before them, Unindent after (never below 0).
    void Indent() { mFrames.back().indent += kIndentStep; }
    void Unindent();
    int32_t Indentation() const { return mFrames.back().indent; }
    // How many leading columns the indent moves (all of them until set); the later ones (a right-hand key column)
    // stay where they are at every depth.
    void SetIndentedColumns(int32_t count) { mIndentedColumns = count; }

    int32_t GadgetId() const { return mNextGadgetId; }
    void AddGadgetIds(int32_t n) { mNextGadgetId += n; }

    // Copies the source's values into the column table (reusing its storage when it is large enough) and empties
    // the source, freeing its storage.
    void SetColumns(std::vector<int32_t>& source);
    const std::vector<int32_t>& Columns() const { return mColumns; }
    // The x of a column, moved right by the indent when it is one of the indented columns; 0 (plus the indent) for a
    // column the table does not hold.
    int32_t Column(int32_t index) const;

private:
    std::vector<cFrame> mFrames;
    std::vector<int32_t> mColumns;
    int32_t mIndentedColumns = INT32_MAX;
    int32_t mNextGadgetId;
};

// A line of the tree. Its parent is the group that holds (and owns) it; null for a root.
class cGUILine {
public:
    cGUILine() = default;
    virtual ~cGUILine();

    cGUILine(const cGUILine&) = delete;
    cGUILine& operator=(const cGUILine&) = delete;

    // Creates (removes) this line's gadgets at the context's row; a plain line has none.
    virtual void CreateGadgets(cGUIContext& context);
    virtual void RemoveGadgets(cGUIContext& context);
    // Asks for the panel to be built again; a line hands the request to its parent (a line below the root always
    // has one).
    virtual void Relayout();
    // Offered a toolkit event of the requester (code and data as the requester's callback receives them); nonzero
    // when the line took it.
    virtual int32_t HandleEvent(cAIRequester* requester, uint32_t code, void* data) = 0;

    cGUIGroup* Parent() const { return mParent; }

private:
    friend class cGUIGroup;
    cGUIGroup* mParent = nullptr;
};

// A line with child lines, which it owns.
class cGUIGroup : public cGUILine {
public:
    cGUIGroup() = default;
    ~cGUIGroup() override;

    // Every child in order.
    void CreateGadgets(cGUIContext& context) override;
    void RemoveGadgets(cGUIContext& context) override;
    // The children in order; 1 at the first that takes the event, else 0.
    int32_t HandleEvent(cAIRequester* requester, uint32_t code, void* data) override;

    // Appends a child (the group owns it from now on); relayout asks for a rebuild afterwards.
    virtual void AddLine(cGUILine* line, bool relayout);
    // Inserts a child at index (clamped to the array), the later children moving up by one.
    virtual void InsertLine(int32_t index, cGUILine* line, bool relayout);
    // Takes the first occurrence out of the children without deleting it: the caller owns it again.
    virtual void RemoveLine(cGUILine* line, bool relayout);
    // Deletes every child and frees the child array (count and capacity 0; a later add grows it again).
    virtual void DeleteAllLines(bool relayout);
    // With relayout, both tear the panel down before the lines leave, so their gadgets go with them. Without it,
    // the caller removes the panel's gadgets first when they are built.
    // A value of a line below changed: handed to the parent; the panel's root gives it its meaning.
    virtual void Modified();

    int32_t Count() const { return mChildren.Count(); }
    int32_t Capacity() const { return mChildren.Capacity(); }
    cGUILine* Line(int32_t index) const { return static_cast<cGUILine*>(mChildren[index]); }

private:
    template <class tChange> void ShrinkAndRelayout(bool relayout, const tChange& change);

    cPointerArray mChildren;
};

// A group with a header that is open or closed: its children have gadgets only while it is open. The header (and an
// optional footer after the children) belong to the subclass.
class cGUIDisclosable : public cGUIGroup {
public:
    // The header, then (when open) the children one indent level deeper, then the footer. The open state is remembered so that the removal
    // removes exactly what was created, even if the state changed in between.
    void CreateGadgets(cGUIContext& context) override;
    void RemoveGadgets(cGUIContext& context) override;
    // The header first, then the children.
    int32_t HandleEvent(cAIRequester* requester, uint32_t code, void* data) override;

    virtual void CreateHeaderGadgets(cGUIContext& context) = 0;
    virtual void RemoveHeaderGadgets(cGUIContext& context) = 0;
    virtual void CreateFooterGadgets(cGUIContext& context);
    virtual void RemoveFooterGadgets(cGUIContext& context);
    virtual int32_t HandleHeaderEvent(cAIRequester* requester, uint32_t code, void* data) = 0;

    // Whether the children sit one indent level deeper than the header (a line that gives them a window of their
    // own, laid out from its own columns, says no).
    virtual bool IndentsChildren() const { return true; }

    bool IsOpen() const { return mOpen != 0; }
    bool IsBuiltOpen() const { return mBuiltOpen != 0; }
    // Stores a changed state and, with relayout, asks the parent for a rebuild; the same state does nothing.
    void SetOpen(bool open, bool relayout);

private:
    uint8_t mOpen = 0;
    uint8_t mBuiltOpen = 0;
};

// The root of a panel: it lays its children out from the last to the first (the stack's first filter is shown at
// the bottom). Events still go to the children in order. A relayout tears the whole panel down and builds it again.
class cGUITopReverse : public cGUIGroup {
public:
    void CreateGadgets(cGUIContext& context) override;
    void RemoveGadgets(cGUIContext& context) override;
    void Relayout() override;

    virtual void CreateAllGadgets() = 0;
    virtual void RemoveAllGadgets() = 0;
};

// Private copies of the icons the rows and editors show; the caller owns each (it usually hands it to a gadget).
// Null when the icon is missing.
// The disclosure triangle: "Uncollapsed02.dip" open, "Collapsed02.dip" closed.
cRGBABlock* DisclosureIcon(bool open);
// "FX-KeyframeOn.dip" when the parameter has a key at the current time, else "FX-KeyframeOff.dip".
cRGBABlock* KeyIcon(bool on);
// "FX-KeyframeNext.dip" ("FX-KeyframePrevious.dip"); inverted (each colour channel replaced by alpha minus the
// channel) is the look used when no key lies after (before) the current time.
cRGBABlock* NextKeyIcon(bool inverted = false);
cRGBABlock* PreviousKeyIcon(bool inverted = false);

} // namespace nHierarchicalGUI
