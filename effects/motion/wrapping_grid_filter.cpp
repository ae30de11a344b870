/*
 * Carries the picture from one mesh of nodes onto another and puts handles on the canvas for
 * shaping both meshes. The column and row counts decide how many nodes there are; a new count goes
 * through RebuildGrid, which replaces the nodes with a regular grid and then remakes the canvas
 * objects. Editing writes into the node parameters of the displayed grid, and Render and DrawHud
 * copy both grids into an engine when they run. Canvas handles keep bare pointers to node
 * parameters, so they are cleared before nodes are removed. The cached display and spline modes
 * steer handles, outlines and engine alike.
 */
#include "effects/motion/wrapping_grid_filter.h"

#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "effects/engines/wrapping_grid.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/manipulators/meta_bounding_box.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/motion/internal/motion_parameters.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_separator.h"
#include "image/pixel_source.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

// Shared by the constructor and Reset, so a new filter and a reset one have the same 4 x 4 = 16
// nodes.
constexpr int32_t kWarpDefaultCount = 4;
constexpr int32_t kWarpNodeStyle = 2;
constexpr int32_t kWarpIconEnumStyle = 42;
constexpr int32_t kWarpHandlePlacement = 5;
constexpr uint32_t kWarpOtherGridColour = 0x80404080u;
constexpr uint32_t kWarpShownGridColour = 0xFF80FF80u;

// Without a current clip both sizes stay 0, and a regular grid built from them has all its nodes
// at the origin.
void WarpClipSize(double& width, double& height) {
    width = height = 0.0;
    if (const cMultiProject* clip = GetCurrentProject()) {
        width = clip->mWidth;
        height = clip->mHeight;
    }
}

// The regular place of node (c, r) of a grid of the counts on the current clip.
cPointGrid3D WarpRegularNode(int32_t c, int32_t r, int32_t columns, int32_t rows) {
    double w = 0.0, h = 0.0;
    WarpClipSize(w, h);
    // Nodes sit on the frame's edges, so n nodes span n - 1 gaps: 4 columns on a width of 96 are
    // 32 apart. A count of 1 divides by 1 instead of 0.
    const double dx = w / (columns > 1 ? columns - 1 : 1), dy = h / (rows > 1 ? rows - 1 : 1);
    cPointGrid3D node;
    node.center = {c * dx, r * dy, 0};
    // Handles are offsets from the centre, not places on the frame, and reach a sixth of the gap:
    // 32 / 6 either way for a gap of 32. Code that moves a node relies on this.
    node.left = {-dx / 6, 0, 0};
    node.right = {dx / 6, 0, 0};
    node.top = {0, -dy / 6, 0};
    node.bottom = {0, dy / 6, 0};
    return node;
}

// The values are matched by position, so their order must stay in step with the engine node's.
nRender8::cWrappingGridNode WarpEngineNode(const cPointGrid3D& node) {
    return {node.center, node.left, node.right, node.top, node.bottom};
}

// A node's grid handle whose reset action puts that grid back at its regular place.
class cWarpGridHandle : public cMetaGridHandle {
public:
    cWarpGridHandle(cFSFWrappingGrid* filter, cParameterPointGrid3* grid, int32_t index, const cWString& label,
                    bool tangents, const tMetaCallable& begin)
        : cMetaGridHandle(grid, index, label, kWarpHandlePlacement, tangents, begin), mFilter(filter), mGrid(grid) {}
    // The filter finds the node by comparing this pointer with its own grids, so the handle need
    // not know whether it stands for a source or a destination.
    void FireAction() override { mFilter->ResetParameter(mGrid, 0, 0); }

private:
    // Both pointers are borrowed. The handle must be gone before the node holding the grid is
    // removed.
    cFSFWrappingGrid* mFilter;
    cParameterPointGrid3* mGrid;
};

} // namespace

namespace nFSFWrappingGridLOCAL {

cWPArray::cWPArray(cFSFWrappingGrid* owner, const cWString& name, int32_t editorStyle, const cWString& label)
    : cParameterGroupArray(owner, name, editorStyle, label), mOwner(owner) {}

cWPArray::~cWPArray() = default;

cWStringList cWPArray::ElementTypeNames() {
    return cWStringList();
}

cParameter* cWPArray::MakeNode(int32_t index) {
    // Falls back to 1 when there is no column parameter yet or its value is below 1, which keeps
    // the modulo and division below from dividing by zero. With 4 columns, index 6 is labelled
    // column 02, row 01.
    const int32_t columns = std::max(1, mOwner->Columns() != nullptr ? int32_t(mOwner->Columns()->Value()) : 1);
    auto* node = new cParameterGroup(
        mOwner,
        GetLocalizedText(42424) + cWString::Format(u" : %02d - %02d", index % columns, index / columns),
        kWarpNodeStyle, cWString());
    // The source grid goes in first and the destination second. SourceOf, DestinationOf and
    // CopyItem find them by these positions, 0 and 1.
    node->Add(new cParameterPointGrid3(mOwner, GetLocalizedText(42420), cPointGrid3D{}, false, 0,
                                       GetLocalizedText(42455)));
    node->Add(new cParameterPointGrid3(mOwner, GetLocalizedText(42421), cPointGrid3D{}, false, 0,
                                       GetLocalizedText(42456)));
    return node;
}

// The present count is the next free index, so the label carries on from the last node.
void cWPArray::CreateItem(int32_t type) {
    AddItem(MakeNode(ChildCount()), type);
}

void cWPArray::CopyItem(cParameter* destination, cParameter* source, int32_t type) {
    (void)type;
    auto* to = dynamic_cast<cParameterGroup*>(destination);
    auto* from = dynamic_cast<cParameterGroup*>(source);
    // Anything that is not a group with both grids is left untouched, so a copy is done for the
    // pair or not at all.
    if (to == nullptr || from == nullptr || to->ChildCount() < 2 || from->ChildCount() < 2)
        return;
    cParameterPointGrid3::CopyFrom(to->Child(0), from->Child(0));
    cParameterPointGrid3::CopyFrom(to->Child(1), from->Child(1));
}

void cWPArray::AddItems(int32_t count) {
    cPointerArray elements;
    cValueArray<int32_t> tags;
    for (int32_t i = 0; i < count; ++i) {
        // ChildCount stays the same during the loop because the elements are handed over after it,
        // so adding i gives consecutive indices. On an emptied list they start at 0.
        elements.Append(MakeNode(ChildCount() + i));
        tags.Append(0);
    }
    // Named with the base class because this class's own AddItems hides the base version that
    // takes the two arrays.
    cParameterGroupArray::AddItems(elements, tags);
}

// Gives null for an index out of range and for an element that is not a group with a point grid in
// the expected position. Loops over the nodes can therefore skip such an element instead of
// stopping.
cParameterPointGrid3* cWPArray::SourceOf(int32_t index) const {
    auto* node = index >= 0 && index < ChildCount() ? dynamic_cast<cParameterGroup*>(Child(index)) : nullptr;
    return node != nullptr && node->ChildCount() >= 2 ? dynamic_cast<cParameterPointGrid3*>(node->Child(0)) : nullptr;
}

cParameterPointGrid3* cWPArray::DestinationOf(int32_t index) const {
    auto* node = index >= 0 && index < ChildCount() ? dynamic_cast<cParameterGroup*>(Child(index)) : nullptr;
    return node != nullptr && node->ChildCount() >= 2 ? dynamic_cast<cParameterPointGrid3*>(node->Child(1)) : nullptr;
}

} // namespace nFSFWrappingGridLOCAL

using nFSFWrappingGridLOCAL::cWPArray;

const cGUID& cFSFWrappingGrid::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("67416fea-c806-11d7-9a58-00105aafaaab");
    return id;
}

const cGUID& cFSFWrappingGrid::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("67424dde-c806-11d7-8230-00105aafaaab");
    return id;
}

void cFSFWrappingGrid::Register() {
    RegisterFilterClassAndBin<cFSFWrappingGrid>(cWString(u"WrappingGrid"));
}

cFSFWrappingGrid::cFSFWrappingGrid(cFilterStack* stack)
    : cFilter(stack, cWString(u"WrappingGrid"), GetLocalizedText(42400), true) {
    mColumns = new cParameterBoundedInteger(this, GetLocalizedText(42410), kWarpDefaultCount, 2, 50, true, 0, 0,
                                            GetLocalizedText(42450), cWString());
    AddParameter(mColumns);
    mRows = new cParameterBoundedInteger(this, GetLocalizedText(42411), kWarpDefaultCount, 2, 50, true, 0, 0,
                                         GetLocalizedText(42451), cWString());
    AddParameter(mRows);
    mSplineMode = MakeMotionEnum(this, 42415, 42452, kSplineSmooth,
                           {{kSplineStraight, 25890}, {kSplineSmooth, 25892}, {kSplineHandles, 25891}}, 0);
    AddParameter(mSplineMode);
    // Holds two lasting modes and three one-shot actions in the same switch. OnEditModeChanged
    // tells them apart and sets the switch back after an action.
    mEditMode = MakeMotionEnum(this, 0, 0, kEditPoints,
                               {{kEditPoints, 42460, u"FX-WrappingGrid-EditPoint.dip"},
                                {kEditBox, 42461, u"FX-WrappingGrid-EditBox.dip"},
                                {kSourceToDestination, 42462, u"FX-WrappingGrid-SrcToDst.dip"},
                                {kDestinationToSource, 42463, u"FX-WrappingGrid-DstToSrc.dip"},
                                {kSwap, 42464, u"FX-WrappingGrid-SwapSrcDst.dip"}},
                               kWarpIconEnumStyle);
    AddParameter(mEditMode);
    AddParameter(new cParameterSeparator(this, 0));
    mDisplayMode = MakeMotionEnum(this, 42422, 42453, kDisplayDestination,
                            {{kDisplaySource, 42420}, {kDisplayDestination, 42421}}, 0);
    AddParameter(mDisplayMode);
    mNodes = new cWPArray(this, GetLocalizedText(42423), kGroupArrayStyleListOnly, GetLocalizedText(42454));
    AddParameter(mNodes);
    AddParameter(new cParameterSeparator(this, 0));
    mAntiAliasing = MakeMotionAntiAliasing(this, 1);
    AddParameter(mAntiAliasing);

    // The callbacks are attached once the parameters exist, since RebuildGrid uses the node list
    // as well as both counts.
    mColumns->SetChangeCallback([this](int32_t) { RebuildGrid(); });
    mRows->SetChangeCallback([this](int32_t) { RebuildGrid(); });
    // The cache is written first because RebuildMetaObjects picks the grid to put handles on from
    // the cache, not from the parameter.
    mDisplayMode->SetChangeCallback([this](int32_t) {
        mCachedDisplay = mDisplayMode->Value();
        RebuildMetaObjects();
    });
    mSplineMode->SetChangeCallback([this](int32_t) {
        mCachedSpline = mSplineMode->Value();
        RebuildMetaObjects();
    });
    mEditMode->SetChangeCallback([this](int32_t) { OnEditModeChanged(); });
    mCachedDisplay = mDisplayMode->Value();
    mCachedSpline = mSplineMode->Value();
    // Makes the first set of nodes; until here the list is empty.
    RebuildGrid();
}

// The callbacks capture this filter, and the base class is destroyed after this body has run.
// Clearing them keeps a late change of a parameter from calling into a filter whose own part is
// already gone. A parameter that gets a callback in the constructor belongs in this list too.
cFSFWrappingGrid::~cFSFWrappingGrid() {
    for (cParameter* parameter : {static_cast<cParameter*>(mColumns), static_cast<cParameter*>(mRows),
                                  static_cast<cParameter*>(mDisplayMode), static_cast<cParameter*>(mSplineMode),
                                  static_cast<cParameter*>(mEditMode)})
        parameter->ClearChangeCallback();
}

// Gives null when the memory for the filter cannot be had. The new filter starts with default
// settings on the same stack; nothing is copied from this one.
cFilter* cFSFWrappingGrid::NewInstance() {
    return new (std::nothrow) cFSFWrappingGrid(Stack());
}

// The result is above zero even without a clip or with an aspect of 0 or less, because Rotate
// divides by it.
double cFSFWrappingGrid::Aspect() const {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && clip->mPixelAspect > 0 ? clip->mPixelAspect : 1.0;
}

// Smooth shares the default branch, so an unknown spline value also gives automatic handles.
int32_t cFSFWrappingGrid::EngineMode() const {
    switch (mCachedSpline) {
    case kSplineStraight:
        return nRender8::cWrappingGrid::kNoHandles;
    case kSplineHandles:
        return nRender8::cWrappingGrid::kStoredHandles;
    default:
        return nRender8::cWrappingGrid::kAutomaticHandles;
    }
}

// Any cached value other than kDisplaySource means the destination. The result can be null, as
// with SourceOf and DestinationOf.
cParameterPointGrid3* cFSFWrappingGrid::Displayed(int32_t index) const {
    return mCachedDisplay == kDisplaySource ? mNodes->SourceOf(index) : mNodes->DestinationOf(index);
}

bool cFSFWrappingGrid::Load(cConfigFile& file, const cFilePath& folder, const cWString& section) {
    // The canvas handles point into the nodes that loading may replace, so they go first.
    ClearMetaObjects();
    // Loading restores the nodes from the file: the counts' callbacks must not make them anew.
    mResetting = 1;
    const bool loaded = cFilter::Load(file, folder, section);
    mResetting = 0;
    // Read again whether or not loading succeeded, so that the caches match the parameters before
    // new handles are made from them.
    mCachedDisplay = mDisplayMode->Value();
    mCachedSpline = mSplineMode->Value();
    RebuildMetaObjects();
    return loaded;
}

void cFSFWrappingGrid::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)a;
    (void)b;
    const int32_t columns = mColumns->Value(), rows = mRows->Value();
    // Node i stands at column i % columns and row i / columns: with 4 columns, node 6 is column 2,
    // row 1. A parameter that belongs to no node falls through the loop and nothing changes.
    for (int32_t i = 0; i < mNodes->ChildCount(); ++i)
        if (parameter == mNodes->SourceOf(i) || parameter == mNodes->DestinationOf(i)) {
            static_cast<cParameterPointGrid3*>(parameter)->SetValue(
                WarpRegularNode(i % columns, i / columns, columns, rows));
            mNodes->Refresh();
            return;
        }
}

void cFSFWrappingGrid::Reset() {
    cFilter::Reset();
    // As in RebuildGrid, the handles must go before the nodes they point to.
    ClearMetaObjects();
    mNodes->RemoveAll();
    if (Hud() != nullptr)
        Hud()->Redraw();
    // Holds RebuildGrid back while the two counts are set one after the other. Otherwise the first
    // would build a grid of 4 columns with the old number of rows, only for the second to replace
    // it.
    mResetting = 1;
    mSplineMode->SetValue(kSplineSmooth);
    mDisplayMode->SetValue(kDisplayDestination);
    mColumns->SetValue(kWarpDefaultCount);
    mRows->SetValue(kWarpDefaultCount);
    mResetting = 0;
    mCachedDisplay = mDisplayMode->Value();
    mCachedSpline = mSplineMode->Value();
    // Can run only now that the flag is down again, and makes the nodes once with both counts in
    // place.
    RebuildGrid();
}

void cFSFWrappingGrid::RebuildGrid() {
    if (mResetting != 0)
        return;
    cKeyList* keys = KeyList();
    // Brackets the removal and the new values as one change of the key list. The two null checks
    // must stay paired so that a begin has its end.
    if (keys != nullptr)
        keys->BeginChange();
    ClearMetaObjects();
    mNodes->RemoveAll();
    const int32_t columns = mColumns->Value(), rows = mRows->Value();
    mNodes->AddItems(columns * rows);
    for (int32_t i = 0; i < mNodes->ChildCount(); ++i) {
        const cPointGrid3D node = WarpRegularNode(i % columns, i / columns, columns, rows);
        // Both grids get the same node, so the rebuilt warp leaves the picture where it is until
        // one of them is edited.
        mNodes->SourceOf(i)->SetValue(node);
        mNodes->DestinationOf(i)->SetValue(node);
    }
    if (keys != nullptr)
        keys->EndChange();
    RebuildMetaObjects();
}

cMetaHudContext* cFSFWrappingGrid::CreateHudContext() {
    // Only forgets the pointers, without deleting through them; the list then describes the new
    // context alone.
    mMetaObjects.clear();
    auto* context = new cMetaHudContext(this);
    // Has to come before RebuildMetaObjects, which asks Hud() for the context and makes nothing
    // when there is none.
    AttachHud(context);
    RebuildMetaObjects();
    context->mFlag = 1;
    return context;
}

void cFSFWrappingGrid::DetachHud() {
    // The filter drops its pointers while letting go of the context and leaves the objects
    // themselves alone, unlike ClearMetaObjects.
    mMetaObjects.clear();
    cFilter::DetachHud();
}

// With a context attached, the objects are deleted through it. Without one the list is just
// emptied. Callers may use it in either state and more than once.
void cFSFWrappingGrid::ClearMetaObjects() {
    if (cMetaHudContext* context = Hud(); context != nullptr)
        context->DeleteMetaObjects(mMetaObjects);
    mMetaObjects.clear();
}

void cFSFWrappingGrid::RebuildMetaObjects() {
    ClearMetaObjects();
    cMetaHudContext* context = Hud();
    if (context == nullptr)
        return;
    // One box serves the whole grid. It works on the filter itself through GetBounds, Translate,
    // Scale and Rotate.
    if (mEditMode->Value() != kEditPoints) {
        auto* box = new cMetaBoundingBox(this);
        context->AddMetaObject(box);
        mMetaObjects.push_back(box);
        return;
    }
    const int32_t columns = mColumns->Value();
    // Tangent handles are asked for only when their stored offsets shape the edges; the other two
    // spline modes do not use them.
    const bool tangents = mCachedSpline == kSplineHandles;
    for (int32_t i = 0; i < mNodes->ChildCount(); ++i) {
        cParameterPointGrid3* grid = Displayed(i);
        if (grid == nullptr)
            continue;
        const cWString label = cWString::Format(mCachedDisplay == kDisplaySource ? u"S %d - %d" : u"D %d - %d",
                                                i % columns, i / columns);
        // The index is captured by value, since the callback runs long after the loop. Beginning a
        // drag makes this node the list's current one; the comparison avoids a needless
        // notification when it already is.
        auto* handle = new cWarpGridHandle(this, grid, i, label, tangents, [this, i](cMetaObject&) {
            if (mNodes->Value() != i) {
                mNodes->SetValue(i);
                mNodes->NotifyValueChanged();
            }
        });
        handle->SetEnabled(1);
        context->AddMetaObject(handle);
        mMetaObjects.push_back(handle);
    }
}

// Points and box are states that last, while the other values act once on the grids and then give
// way to the last lasting mode.
void cFSFWrappingGrid::OnEditModeChanged() {
    const int32_t mode = mEditMode->Value();
    if (mode == kEditPoints || mode == kEditBox) {
        mCurrentEditMode = mode;
        RebuildMetaObjects();
        return;
    }
    for (int32_t i = 0; i < mNodes->ChildCount(); ++i) {
        cParameterPointGrid3* source = mNodes->SourceOf(i);
        cParameterPointGrid3* destination = mNodes->DestinationOf(i);
        if (source == nullptr || destination == nullptr)
            continue;
        // Both values are read before either is written. A swap would otherwise copy the new
        // destination back and leave the two grids equal.
        const cPointGrid3D s = source->Value(), d = destination->Value();
        if (mode == kSourceToDestination || mode == kSwap)
            destination->SetValue(s);
        if (mode == kDestinationToSource || mode == kSwap)
            source->SetValue(d);
    }
    // Puts the switch back, so that the same action can be chosen again as a fresh change.
    mEditMode->SetValue(mCurrentEditMode);
}

bool cFSFWrappingGrid::GetBounds(cPoint2D& min, cPoint2D& max) {
    if (mNodes->ChildCount() == 0)
        return false;
    // The limits start reversed, so the first node sets all four of them. Only centres count:
    // tangent handles may reach outside the box.
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (int32_t i = 0; i < mNodes->ChildCount(); ++i) {
        cParameterPointGrid3* grid = Displayed(i);
        if (grid == nullptr)
            continue;
        const cPointGrid3D node = grid->Value();
        x0 = std::min(x0, float(node.center.x));
        y0 = std::min(y0, float(node.center.y));
        x1 = std::max(x1, float(node.center.x));
        y1 = std::max(y1, float(node.center.y));
    }
    min = cPoint2D(x0, y0);
    max = cPoint2D(x1, y1);
    return true;
}

void cFSFWrappingGrid::Translate(const cPoint2D& delta) {
    for (int32_t i = 0; i < mNodes->ChildCount(); ++i)
        if (cParameterPointGrid3* grid = Displayed(i)) {
            cPointGrid3D node = grid->Value();
            // The tangent handles are relative to the centre and travel with it unchanged. The sum
            // is rounded to float precision before it is stored.
            node.center.x = float(float(node.center.x) + delta.x);
            node.center.y = float(float(node.center.y) + delta.y);
            grid->SetValue(node);
        }
}

void cFSFWrappingGrid::Scale(const cPoint2D& anchor, const cPoint2D& factors) {
    for (int32_t i = 0; i < mNodes->ChildCount(); ++i)
        if (cParameterPointGrid3* grid = Displayed(i)) {
            cPointGrid3D node = grid->Value();
            // The anchor stays where it is. From anchor 0 with factor 2, a centre at 32 goes to
            // 64.
            node.center.x = anchor.x + (node.center.x - anchor.x) * factors.x;
            node.center.y = anchor.y + (node.center.y - anchor.y) * factors.y;
            // Offsets have no anchor to take away, so the factor alone applies.
            for (cVector3* handle : {&node.left, &node.right, &node.top, &node.bottom}) {
                handle->x *= factors.x;
                handle->y *= factors.y;
            }
            grid->SetValue(node);
        }
}

void cFSFWrappingGrid::Rotate(const cPoint2D& centre, double angle) {
    // Returns before any SetValue, so a turn by nothing leaves the parameters unwritten.
    if (angle == 0.0)
        return;
    const double p = Aspect(), c = std::cos(angle), s = std::sin(angle);
    for (int32_t i = 0; i < mNodes->ChildCount(); ++i)
        if (cParameterPointGrid3* grid = Displayed(i)) {
            cPointGrid3D node = grid->Value();
            const double x = node.center.x - centre.x, y = node.center.y - centre.y;
            // Multiplying y by the pixel aspect p gives square pixels, where the turn keeps
            // lengths; dividing by p goes back. With p = 2 and a quarter turn, an offset of (0, 3)
            // becomes (6, 0).
            node.center.x = centre.x + x * c + p * y * s;
            node.center.y = centre.y + (p * y * c - x * s) / p;
            for (cVector3* handle : {&node.left, &node.right, &node.top, &node.bottom}) {
                const double hx = handle->x, hy = handle->y;
                handle->x = hx * c + p * hy * s;
                handle->y = (p * hy * c - hx * s) / p;
            }
            grid->SetValue(node);
        }
}

void cFSFWrappingGrid::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (!MotionImagesFit(source, destination))
        return;
    // Cleared once, before any pass, because what the warped grid does not cover is left as it is
    // here.
    destination->Clear();
    const int32_t columns = mColumns->Value(), rows = mRows->Value();
    nRender8::cWrappingGrid engine(float(source->Width()), float(source->Height()), columns, rows);
    engine.mHandleMode = EngineMode();
    // A preview takes quality 0 whatever the anti-aliasing parameter says.
    const int32_t quality = context.Preview != 0 ? 0 : mAntiAliasing->Value();
    // The nodes are read inside the pass, not once in front of it, so a field's pass uses the
    // values the parameters hold at that moment.
    auto pass = [&](const cRGBABlock* from, int32_t field) {
        // Nodes beyond columns x rows (edited or foreign data) are not read; missing ones keep the regular grid.
        const int32_t count = std::min(mNodes->ChildCount(), columns * rows);
        for (int32_t i = 0; i < count; ++i) {
            cParameterPointGrid3* s = mNodes->SourceOf(i);
            cParameterPointGrid3* d = mNodes->DestinationOf(i);
            if (s == nullptr || d == nullptr)
                continue;
            engine.SourceGrid(i % columns, i / columns) = WarpEngineNode(s->Value());
            engine.DestinationGrid(i % columns, i / columns) = WarpEngineNode(d->Value());
        }
        std::unique_ptr<nImage8::cPixelSourceRGBA> pixels(nImage8::CreatePixelSource(from, quality, 0));
        if (!pixels)
            return;
        nRender8::RenderWrappingGrid(&engine, pixels.get(), destination, context.Preview != 0 ? 1 : 0, field);
    };
    // Modes 1 and 2 render field by field; any other value is one pass over the whole frame with
    // field 0.
    if (context.FieldMode != 1 && context.FieldMode != 2)
        pass(source, 0);
    else
        RenderEachField(*this, source, destination, context, [&](cRGBABlock* work, int32_t field) { pass(work, field); });
}

void cFSFWrappingGrid::DrawHud(cMetaHudContext* context) {
    if (context == nullptr)
        return;
    const int32_t columns = mColumns->Value(), rows = mRows->Value();
    // No picture goes through this engine. It holds the nodes so that SourceNode and
    // DestinationNode can give them back under the current handle mode, which is why a size of 1 x
    // 1 will do.
    nRender8::cWrappingGrid engine(1.0f, 1.0f, columns, rows);
    engine.mHandleMode = EngineMode();
    const int32_t count = std::min(mNodes->ChildCount(), columns * rows);
    for (int32_t i = 0; i < count; ++i) {
        cParameterPointGrid3* s = mNodes->SourceOf(i);
        cParameterPointGrid3* d = mNodes->DestinationOf(i);
        if (s == nullptr || d == nullptr)
            continue;
        engine.SourceGrid(i % columns, i / columns) = WarpEngineNode(s->Value());
        engine.DestinationGrid(i % columns, i / columns) = WarpEngineNode(d->Value());
    }
    const bool straight = engine.mHandleMode == nRender8::cWrappingGrid::kNoHandles;
    // The displayed grid is drawn second, so its lines lie on top where the two grids coincide.
    for (const bool shown : {false, true}) {
        // True when this round is to draw the source grid. With the destination displayed, the
        // first round gives false == false, so the source is drawn dimmed, and the second gives
        // the destination.
        const bool source = shown == (mCachedDisplay == kDisplaySource);
        const uint32_t colour = shown ? kWarpShownGridColour : kWarpOtherGridColour;
        auto node = [&](int32_t c, int32_t r) {
            return source ? engine.SourceNode(c, r) : engine.DestinationNode(c, r);
        };
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < columns; ++c) {
                const nRender8::cWrappingGridNode self = node(c, r);
                const cPoint2D centre(self.position.x, self.position.y);
                const struct {
                    int32_t dc, dr;
                    cVector3 toward, back;
                } sides[4] = {{0, -1, self.up, {}}, {0, 1, self.down, {}}, {-1, 0, self.left, {}}, {1, 0, self.right, {}}};
                // A node draws its own half of the edge to each neighbour, and the neighbour draws
                // the other half on its turn. A 4 x 4 grid has 24 edges, hence 48 halves.
                for (const auto& side : sides) {
                    const int32_t nc = c + side.dc, nr = r + side.dr;
                    // Nodes on the border have no neighbour on the outer side.
                    if (nc < 0 || nr < 0 || nc >= columns || nr >= rows)
                        continue;
                    const nRender8::cWrappingGridNode other = node(nc, nr);
                    const cPoint2D far(other.position.x, other.position.y);
                    if (straight) {
                        context->DrawLine(centre, cPoint2D((centre.x + far.x) / 2, (centre.y + far.y) / 2), colour);
                        continue;
                    }
                    // The neighbour's handle that points back at this node: its down handle when
                    // it lies above, its right handle when it lies to the left.
                    const cVector3 opposite = side.dr < 0 ? other.down : side.dr > 0 ? other.up
                                              : side.dc < 0                ? other.right
                                                                           : other.left;
                    const cPoint2D tip(centre.x + side.toward.x, centre.y + side.toward.y);
                    const cPoint2D otherTip(far.x + opposite.x, far.y + opposite.y);
                    // The half edge ends midway between the two handle tips, where the neighbour's
                    // half arrives along the same line, so the join has no corner. With centres at
                    // 0 and 36 and handles of 6, the tips are 6 and 30 and the halves meet at 18.
                    context->DrawQuadraticCurve(centre, tip,
                                                cPoint2D((tip.x + otherTip.x) / 2, (tip.y + otherTip.y) / 2), colour);
                }
            }
    }
}

} // namespace nFilterStack
