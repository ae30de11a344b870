/*
 * Builds, removes and rebuilds the gadgets of a tree of lines inside a requester. A build passes
 * one context down the tree; it carries the next free row, the indent, the columns and the next
 * gadget identifier from line to line. Shape changes climb the parent pointers to the root, which
 * removes the gadgets and creates them again, while events travel downwards until a line takes
 * them. Removal has to visit the lines as they were built, so open groups remember that state, and
 * lines leaving the tree stay in it until their gadgets are gone.
 */
#include "gui/hierarchical_gui.h"

#include "foundation/wide_string.h"
#include "gui/interface_scale.h"
#include "image/rgba_block.h"

namespace nHierarchicalGUI {

// ---- cGUIContext ----

cGUIContext::cGUIContext(cAIRequester* requester, int32_t firstId, int32_t level) : mNextGadgetId(firstId) {
    mFrames.push_back(cFrame{requester, 0, level, 0});
    mColumns.reserve(16);
}

cGUIContext::~cGUIContext() = default;

void cGUIContext::Push(cAIRequester* requester) {
    const cFrame& outer = mFrames.back();
    // The new frame is complete before the vector can grow, so reading through the outer reference
    // is sound here; it must not be used after this line.
    mFrames.push_back(cFrame{requester, 0, outer.level, outer.indent});
}

void cGUIContext::Pop() {
    // The accessors read the last frame without a test, so the stack may never become empty.
    if (mFrames.size() > 1)
        mFrames.pop_back();
}

void cGUIContext::SetColumns(std::vector<int32_t>& source) {
    mColumns.assign(source.begin(), source.end());
    // Swapping with a temporary releases the storage, which clear() would keep.
    std::vector<int32_t>().swap(source);
}

void cGUIContext::Unindent() {
    cFrame& frame = mFrames.back();
    frame.indent = frame.indent > kIndentStep ? frame.indent - kIndentStep : 0;
}

int32_t cGUIContext::Column(int32_t index) const {
    const int32_t x = index >= 0 && index < int32_t(mColumns.size()) ? mColumns[size_t(index)] : 0;
    // With two indented columns, the table {4, 60, 200} and an indent of 20, the columns are at
    // 24, 80 and 200.
    return index < mIndentedColumns ? x + mFrames.back().indent : x;
}

// ---- cGUILine ----

cGUILine::~cGUILine() = default;

void cGUILine::CreateGadgets(cGUIContext&) {}

void cGUILine::RemoveGadgets(cGUIContext&) {}

void cGUILine::Relayout() {
    if (mParent != nullptr)
        mParent->Relayout();
}

// ---- cGUIGroup ----

cGUIGroup::~cGUIGroup() {
    for (int32_t i = 0; i < mChildren.Count(); ++i)
        delete Line(i);
    mChildren.SetCapacity(0);
}

void cGUIGroup::CreateGadgets(cGUIContext& context) {
    for (int32_t i = 0; i < mChildren.Count(); ++i)
        Line(i)->CreateGadgets(context);
}

void cGUIGroup::RemoveGadgets(cGUIContext& context) {
    for (int32_t i = 0; i < mChildren.Count(); ++i)
        Line(i)->RemoveGadgets(context);
}

int32_t cGUIGroup::HandleEvent(cAIRequester* requester, uint32_t code, void* data) {
    // The array is not read again once a child has taken the event, which matters when handling it
    // changed the children.
    for (int32_t i = 0; i < mChildren.Count(); ++i)
        if (Line(i)->HandleEvent(requester, code, data) != 0)
            return 1;
    return 0;
}

void cGUIGroup::AddLine(cGUILine* line, bool relayout) {
    if (line == nullptr)
        return;
    // Set before the relayout, which climbs through this pointer. The line is then already in the
    // tree during the tear-down, so its removal can be asked for before it was ever created.
    line->mParent = this;
    mChildren.Append(line);
    if (relayout)
        Relayout();
}

void cGUIGroup::InsertLine(int32_t index, cGUILine* line, bool relayout) {
    if (line == nullptr)
        return;
    // With three children, -1 becomes 0 and 9 becomes 3, which appends.
    index = index < 0 ? 0 : index > mChildren.Count() ? mChildren.Count() : index;
    line->mParent = this;
    mChildren.InsertAt(index, line);
    if (relayout)
        Relayout();
}

namespace {

// The panel's root above the group, or null when the group hangs in no panel.
cGUITopReverse* PanelTop(cGUIGroup* group) {
    while (group->Parent() != nullptr)
        group = group->Parent();
    return dynamic_cast<cGUITopReverse*>(group);
}

} // namespace

// Lines that leave the tree take their gadgets with them: with a relayout asked for, the panel is torn down while
// they are still in it, so that no gadget of theirs stays behind in the window (where a gadget of the next build
// would take the same id), and built again afterwards.
template <class tChange> void cGUIGroup::ShrinkAndRelayout(bool relayout, const tChange& change) {
    cGUITopReverse* top = relayout ? PanelTop(this) : nullptr;
    if (top != nullptr)
        top->RemoveAllGadgets();
    change();
    // The gadgets are already gone, so only the creating half of a relayout is needed. A root of
    // another kind gets an ordinary relayout after the change.
    if (top != nullptr)
        top->CreateAllGadgets();
    else if (relayout)
        Relayout();
}

void cGUIGroup::RemoveLine(cGUILine* line, bool relayout) {
    ShrinkAndRelayout(relayout, [&] {
        const int32_t index = mChildren.IndexOf(line);
        // A line that is not a child is left alone, but a requested rebuild still takes place.
        if (index >= 0) {
            mChildren.RemoveAt(index);
            line->mParent = nullptr;
        }
    });
}

void cGUIGroup::DeleteAllLines(bool relayout) {
    ShrinkAndRelayout(relayout, [&] {
        // Taken out of the array first, so that a child's destructor never sees a half-deleted group.
        cPointerArray lines = mChildren;
        mChildren.SetCapacity(0);
        for (int32_t i = 0; i < lines.Count(); ++i)
            delete static_cast<cGUILine*>(lines[i]);
    });
}

void cGUIGroup::Modified() {
    if (Parent() != nullptr)
        Parent()->Modified();
}

// ---- cGUIDisclosable ----

void cGUIDisclosable::CreateGadgets(cGUIContext& context) {
    CreateHeaderGadgets(context);
    mBuiltOpen = mOpen;
    if (mBuiltOpen != 0) {
        // Asked once, so that Indent and Unindent stay paired even if the answer changes while the
        // children are built.
        const bool indent = IndentsChildren();
        if (indent)
            context.Indent();
        cGUIGroup::CreateGadgets(context);
        if (indent)
            context.Unindent();
    }
    CreateFooterGadgets(context);
}

void cGUIDisclosable::RemoveGadgets(cGUIContext& context) {
    RemoveHeaderGadgets(context);
    // After an open build, SetOpen(false) leaves mOpen at 0 and mBuiltOpen at 1, so the children's
    // gadgets are still removed here.
    if (mBuiltOpen != 0) {
        const bool indent = IndentsChildren();
        if (indent)
            context.Indent();
        cGUIGroup::RemoveGadgets(context);
        if (indent)
            context.Unindent();
    }
    // A second removal without a build in between then skips the children.
    mBuiltOpen = 0;
    RemoveFooterGadgets(context);
}

int32_t cGUIDisclosable::HandleEvent(cAIRequester* requester, uint32_t code, void* data) {
    if (HandleHeaderEvent(requester, code, data) != 0)
        return 1;
    // The open state is not tested: children of a closed group are offered events too.
    return cGUIGroup::HandleEvent(requester, code, data);
}

void cGUIDisclosable::CreateFooterGadgets(cGUIContext&) {}

void cGUIDisclosable::RemoveFooterGadgets(cGUIContext&) {}

void cGUIDisclosable::SetOpen(bool open, bool relayout) {
    const uint8_t value = open ? 1 : 0;
    if (value == mOpen)
        return;
    mOpen = value;
    if (relayout && Parent() != nullptr)
        Parent()->Relayout();
}

// ---- cGUITopReverse ----

void cGUITopReverse::CreateGadgets(cGUIContext& context) {
    for (int32_t i = Count() - 1; i >= 0; --i)
        Line(i)->CreateGadgets(context);
}

void cGUITopReverse::RemoveGadgets(cGUIContext& context) {
    // The same order as creation, so the lines meet the context in the same sequence both times.
    for (int32_t i = Count() - 1; i >= 0; --i)
        Line(i)->RemoveGadgets(context);
}

void cGUITopReverse::Relayout() {
    RemoveAllGadgets();
    CreateAllGadgets();
}

// ---- icons ----

namespace {

cRGBABlock* IconCopy(const char16_t* name) {
    return LoadIconCopy(cWString(name));
}

// Each colour channel becomes alpha minus the channel (the images are premultiplied, so the result stays valid).
cRGBABlock* InvertedIcon(cRGBABlock* icon) {
    if (icon == nullptr || !icon->HasPixels())
        return icon;
    // Widened before multiplying, so the product does not overflow 32 bits.
    const int64_t count = int64_t(icon->Width()) * icon->Height();
    cRGBAPixel* pixel = icon->Pixels();
    for (int64_t i = 0; i < count; ++i, ++pixel) {
        // With alpha 128, a channel of 100 becomes 28 and one of 0 becomes 128, never more than
        // alpha.
        pixel->r = uint8_t(pixel->a - pixel->r);
        pixel->g = uint8_t(pixel->a - pixel->g);
        pixel->b = uint8_t(pixel->a - pixel->b);
    }
    return icon;
}

} // namespace

cRGBABlock* DisclosureIcon(bool open) {
    return IconCopy(open ? u"Uncollapsed02.dip" : u"Collapsed02.dip");
}

cRGBABlock* KeyIcon(bool on) {
    return IconCopy(on ? u"FX-KeyframeOn.dip" : u"FX-KeyframeOff.dip");
}

cRGBABlock* NextKeyIcon(bool inverted) {
    cRGBABlock* icon = IconCopy(u"FX-KeyframeNext.dip");
    return inverted ? InvertedIcon(icon) : icon;
}

cRGBABlock* PreviousKeyIcon(bool inverted) {
    cRGBABlock* icon = IconCopy(u"FX-KeyframePrevious.dip");
    return inverted ? InvertedIcon(icon) : icon;
}

} // namespace nHierarchicalGUI
