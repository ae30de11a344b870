/*
 * Turns a set of spline shapes into a mask and keeps their editing objects on the canvas in step
 * with the parameters. Two nested arrays hold the data: a list of shapes, and in each shape a list
 * of points that also serves as the curve for drawing, picking and rendering. A pick on the canvas
 * goes to OnObjectPicked, which selects shape and point and then evens out the edit modes through
 * SyncEditModes and ApplyEditMode. In the other direction, the arrays tell the filter to add, drop
 * or rebuild canvas objects when items change. Those objects point into the arrays, so they have
 * to go before the points they show are deleted.
 */
#include "effects/filters/spline_shapes_filter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "effects/engines/spline_mask.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/manipulators/meta_bounding_box.h"
#include "effects/manipulators/meta_bspline.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_copy.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_point.h"
#include "gui/interface_scale.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextShapesAdd = 42905;
constexpr uint32_t kTextShapesSubtract = 42906;
constexpr uint32_t kTextShapesMode = 42910;
constexpr uint32_t kTextShapesOpacity = 42911;
constexpr uint32_t kTextShapesShow = 42912;
constexpr uint32_t kTextShapesPosition = 42925;
constexpr uint32_t kTextShapesFeather = 42926;
constexpr uint32_t kTextShapesSharpness = 42927;
constexpr uint32_t kTextShapesShapes = 42930;
constexpr uint32_t kTextShapesPoint = 42931;
constexpr uint32_t kTextShapesPoints = 42932;
constexpr uint32_t kTextShapesShape = 42933;
constexpr uint32_t kTextShapesModeTip = 42955;
constexpr uint32_t kTextShapesOpacityTip = 42956;
constexpr uint32_t kTextShapesShowTip = 42957;
constexpr uint32_t kTextShapesPositionTip = 42960;
constexpr uint32_t kTextShapesFeatherTip = 42961;
constexpr uint32_t kTextShapesSharpnessTip = 42962;
constexpr uint32_t kTextShapesEditModeTip = 42970;
constexpr uint32_t kTextShapesPercent = 1050;

// The edit modes in the order the panel offers them, with their texts and icons.
struct cEditModeEntry {
    // Becomes the value of the cRSArray::eMode parameter, so it is independent of the position in
    // the table: 7 stands before 5.
    int32_t value;
    uint32_t text;
    const char16_t* icon;
};
constexpr cEditModeEntry kEditModeEntries[] = {
    {1, 42971, u"FX-Spline-CloseSpline.dip"}, {3, 42972, u"FX-Spline-MovePoint.dip"},
    {4, 42973, u"FX-Spline-AddPoint.dip"},    {7, 42976, u"FX-Spline-DeletePoint.dip"},
    {5, 42974, u"FX-Spline-ModifyEdge.dip"},  {6, 42975, u"FX-Spline-ModifySharp.dip"},
    {8, 42977, u"FX-Spline-MoveSpline.dip"},
};

// Editor styles of the shapes.
constexpr int32_t kShapeGroupStyle = 2;
// Applies to the edit mode parameter, while kShapeGroupStyle is used for the shape groups and the
// point groups alike.
constexpr int32_t kEditModeStyle = 42;
// The tag a shape is added with.
constexpr int32_t kShapeTag = 1;

// Set while the edit modes are being made equal (setting one calls the callback again).
bool gSyncingShapeEditModes = false;

using nSplineShapes::cBSplineArray;
using nSplineShapes::cRSArray;

// A parameter can own several key tracks, and each of them gets the same name. A missing key list
// or parameter is skipped quietly.
void RenameTracks(cKeyList* keys, cParameter* parameter, const cWString& name) {
    if (keys == nullptr || parameter == nullptr)
        return;
    const cNarrowText narrow(name, true);
    const cValueArray<int32_t> ids = parameter->KeyTrackIds();
    for (int32_t i = 0; i < ids.Count(); ++i)
        keys->RenameTrack(ids[i], narrow.Data());
}

// Gives the curve an object belongs to, or null for an object that is neither curve nor handle,
// such as a bounding box.
cBSpline* CurveOf(cMetaObject* object) {
    if (auto* curve = dynamic_cast<cMetaBSpline*>(object))
        return curve->Spline();
    if (auto* handle = dynamic_cast<cMetaBSplineHandle*>(object))
        return handle->Spline();
    return nullptr;
}

} // namespace

// ---- the filter -------------------------------------------------------------------------------------------------

cSplineShapesFilter::cSplineShapesFilter(cFilterStack* stack, const cWString& name, const cWString& localeName)
    : cFilter(stack, name, localeName, true) {
    // Values and names run in parallel: entry i of one list belongs to entry i of the other, so
    // append to both in the same order.
    mModeValues.Append(kAdd);
    mModeValues.Append(kSubtract);
    mModeNames.Append(GetLocalizedText(kTextShapesAdd));
    mModeNames.Append(GetLocalizedText(kTextShapesSubtract));
}

// The canvas objects carry callbacks that capture this filter, so they are removed while it still
// exists.
cSplineShapesFilter::~cSplineShapesFilter() {
    if (Hud() != nullptr)
        ClearHud(Hud());
}

// Loading creates shapes and sets values one by one, and their hooks fire on the way. mLoading
// holds back the canvas work of CreateItem and OnShowChanged, so that the objects are built once,
// at the end, from the finished shapes.
bool cSplineShapesFilter::Load(cConfigFile& file, const cFilePath& folder, const cWString& section) {
    mShapes->ResetNameCounter();
    // The old objects point at the current point lists, so they go before loading can replace
    // those lists.
    ClearHud(Hud());
    mLoading = 1;
    const bool loaded = cFilter::Load(file, folder, section);
    mLoading = 0;
    SyncEditModes();
    if (Hud() != nullptr) {
        // Also resets mHudBuilt, without which BuildHud would return at once.
        ClearHud(Hud());
        BuildHud(Hud());
    }
    return loaded;
}

// A shape counts by its points alone: opacity is not looked at, so a shape at 0 percent still
// makes this true.
bool cSplineShapesFilter::HasUsableShape() const {
    for (int32_t i = 0; i < mShapes->ShapeCount(); ++i) {
        const cBSplineArray* points = cRSArray::Points(mShapes->Shape(i));
        if (points != nullptr && !points->IsDegenerate())
            return true;
    }
    return false;
}

// Shapes go into the same mask in list order, so each one works on what the earlier ones left, and
// reordering a subtracting shape can change the result. The Show switch is not consulted: it
// governs the canvas objects, not the mask.
void cSplineShapesFilter::RenderShapesMask(cMask16Block* mask, int32_t field, bool preview) {
    for (int32_t i = 0; i < mShapes->ShapeCount(); ++i) {
        cParameterGroup* shape = mShapes->Shape(i);
        const cBSplineArray* points = cRSArray::Points(shape);
        if (shape->Selection() != 0 || points == nullptr || points->IsDegenerate())
            continue;
        // Opacity is kept in percent and passed as a fraction: 50 becomes 0.5.
        nRender8::RenderBSplineMask(points, mask, cRSArray::Opacity(shape)->Value() * 0.01,
                                    cRSArray::CombineMode(shape)->Value() == kSubtract, field, preview);
    }
}
cMetaHudContext* cSplineShapesFilter::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    // The pointers are dropped without deleting, since the objects belong to an earlier context.
    // mHudBuilt has to be 0 as well, or BuildHud would add nothing to the new context.
    mHudObjects.RemoveAt(0, mHudObjects.Count());
    mHudBuilt = 0;
    // The context is passed explicitly because it has not yet been returned to the caller, so
    // Hud() can't be relied on to give it.
    BuildHud(context);
    return context;
}

void cSplineShapesFilter::DetachHud() {
    // The leaving context deletes the objects; a list of another context's objects stays.
    if (mHudObjects.Count() == 0 || HudObject(0)->Context() == Hud()) {
        // The first object stands for the whole list here, and the count is tested before it is
        // read. The comparison uses Hud() as it is before the base class detaches.
        mHudObjects.RemoveAt(0, mHudObjects.Count());
        mHudBuilt = 0;
    }
    cFilter::DetachHud();
}

// Objects are matched to the current shape by the address of their curve. Without a current shape
// the address is null, and the curves and handles of existing shapes lose their mark. Bounding
// boxes have no such mark.
void cSplineShapesFilter::MarkCurrentShape() {
    cParameterGroup* shape = mShapes->CurrentShape();
    const cBSpline* current = shape != nullptr ? cRSArray::Points(shape) : nullptr;
    for (int32_t i = 0; i < mHudObjects.Count(); ++i) {
        cMetaObject* object = HudObject(i);
        const bool mine = CurveOf(object) == current;
        if (auto* curve = dynamic_cast<cMetaBSpline*>(object))
            curve->SetCurrent(mine);
        else if (auto* handle = dynamic_cast<cMetaBSplineHandle*>(object))
            handle->SetCurrent(mine);
    }
}

// Refreshes the marks rather than drawing, so a selection changed elsewhere is picked up at the
// next call.
void cSplineShapesFilter::DrawHud(cMetaHudContext* context) {
    if (context == nullptr || mShapes->ShapeCount() == 0)
        return;
    MarkCurrentShape();
}

// Does nothing while objects exist, so call ClearHud first to build afresh. mHudBuilt is set in
// BuildShapeHud, which means it stays 0 when no shape is switched to show.
void cSplineShapesFilter::BuildHud(cMetaHudContext* context) {
    if (mHudBuilt != 0 || context == nullptr)
        return;
    for (int32_t i = 0; i < mShapes->ShapeCount(); ++i) {
        cParameterGroup* shape = mShapes->Shape(i);
        if (cRSArray::Show(shape)->Value())
            BuildShapeHud(context, shape);
    }
}

// Has no check of mHudBuilt, so CreateItem can add one new shape to the objects already there. A
// shape with a nonzero Selection gets no objects, yet mHudBuilt is still set.
void cSplineShapesFilter::BuildShapeHud(cMetaHudContext* context, cParameterGroup* shape) {
    if (context == nullptr || shape == nullptr)
        return;
    if (shape->Selection() == 0) {
        cBSplineArray* points = cRSArray::Points(shape);
        const tMetaCallable picked = [this](cMetaObject& object) { OnObjectPicked(object); };
        auto add = [&](cMetaObject* object) {
            // The context and mHudObjects both keep the pointer. ClearHud and RemovePointHandle
            // use the list to find an object, take it out of the context and delete it.
            context->AddMetaObject(object);
            mHudObjects.Append(object);
        };
        auto* box = new cMetaBoundingBox(points);
        box->SetBeginCallback(picked);
        add(box);
        add(new cMetaBSpline(points, picked));
        AddOwnShapeObjects(shape, add);
        for (int32_t j = 0; j < points->PointCount(); ++j)
            add(new cMetaBSplineHandle(j, kSplineHandleMove, points, picked));
        // Replaces the start mode of the new handles with the one that mEditMode calls for, and
        // sets the new curve and box to match.
        ApplyEditMode();
    }
    mHudBuilt = 1;
    MarkCurrentShape();
}

// Expects the point to be in the list already. The handle starts inert and gets its working mode
// from ApplyEditMode, so it behaves like its neighbours at once.
void cSplineShapesFilter::AddPointHandle(int32_t index, cBSpline* curve) {
    cMetaHudContext* context = Hud();
    if (context == nullptr)
        return;
    auto* handle = new cMetaBSplineHandle(index, kSplineHandleInert, curve,
                                          [this](cMetaObject& object) { OnObjectPicked(object); });
    context->AddMetaObject(handle);
    handle->SetEnabled(1);
    mHudObjects.Append(handle);
    ApplyEditMode();
    MarkCurrentShape();
}

// Handles know their point by curve and index, not by the point itself, so both must match. The
// search ends at the first hit, because removing it shifts the list being walked.
void cSplineShapesFilter::RemovePointHandle(cBSpline* curve, int32_t index) {
    for (int32_t i = 0; i < mHudObjects.Count(); ++i) {
        auto* handle = dynamic_cast<cMetaBSplineHandle*>(HudObject(i));
        if (handle == nullptr || handle->Spline() != curve || handle->Index() != index)
            continue;
        // The context lets go of the handle before it is deleted, so it is not left with a
        // dangling pointer.
        if (cMetaHudContext* context = handle->HudContext())
            context->RemoveMetaObject(handle);
        mHudObjects.RemoveAt(i);
        delete handle;
        return;
    }
}

// Gives at most one kind of object something to do and makes the others inert. In kInsertPoints,
// for example, curves insert, handles are inert and boxes are inactive. An unlisted mode leaves
// them all inert.
void cSplineShapesFilter::ApplyEditMode() {
    int32_t curveMode = kSplineCurveInert;
    int32_t handleMode = kSplineHandleInert;
    bool box = false;
    switch (mEditMode) {
    case cRSArray::kDraw:
        curveMode = kSplineCurveDraw;
        break;
    case cRSArray::kMovePoints:
        handleMode = kSplineHandleMove;
        break;
    case cRSArray::kInsertPoints:
        curveMode = kSplineCurveInsert;
        break;
    case cRSArray::kFeather:
        handleMode = kSplineHandleFeather;
        break;
    case cRSArray::kSharpness:
        handleMode = kSplineHandleSharpness;
        break;
    // Deleting is done through the curve, not the handles, so the handles stay inert in this mode.
    case cRSArray::kDeletePoints:
        curveMode = kSplineCurveDelete;
        break;
    case cRSArray::kMoveShape:
        box = true;
        break;
    default:
        break;
    }
    for (int32_t i = 0; i < mHudObjects.Count(); ++i) {
        cMetaObject* object = HudObject(i);
        if (auto* curve = dynamic_cast<cMetaBSpline*>(object))
            curve->SetMode(curveMode);
        else if (auto* handle = dynamic_cast<cMetaBSplineHandle*>(object))
            handle->SetMode(handleMode);
        else if (auto* frame = dynamic_cast<cMetaBoundingBox*>(object))
            frame->SetActive(box);
    }
}

// Deletes the objects that belong to the given context and forgets the rest. With a null context,
// or when nothing was built, the list is emptied without deleting, and the objects stay with
// whichever context holds them.
void cSplineShapesFilter::ClearHud(cMetaHudContext* context) {
    if (mHudBuilt != 0 && context != nullptr) {
        for (int32_t i = 0; i < mHudObjects.Count(); ++i) {
            cMetaObject* object = HudObject(i);
            if (object->Context() == context) {
                context->RemoveMetaObject(object);
                delete object;
            }
        }
    }
    mHudObjects.RemoveAt(0, mHudObjects.Count());
    mHudBuilt = 0;
}

void cSplineShapesFilter::RebuildHud() {
    ClearHud(Hud());
    BuildHud(Hud());
}

// The current shape's mode wins and is copied to the other shapes whose Selection is 0. With the
// current shape at 3 and two others at 1, both are set to 3. Each SetValue fires the hook that
// leads back here, where the flag ends the call, and ApplyEditMode then runs once. The flag is
// shared by all instances of the filter.
void cSplineShapesFilter::SyncEditModes() {
    if (gSyncingShapeEditModes)
        return;
    gSyncingShapeEditModes = true;
    if (cParameterGroup* current = mShapes->CurrentShape()) {
        mEditMode = cRSArray::EditMode(current)->Value();
        for (int32_t i = 0; i < mShapes->ShapeCount(); ++i) {
            cParameterGroup* shape = mShapes->Shape(i);
            if (shape->Selection() == 0 && cRSArray::EditMode(shape)->Value() != mEditMode)
                cRSArray::EditMode(shape)->SetValue(mEditMode);
        }
    }
    // Runs without a current shape too, and then applies the last mode kept in mEditMode.
    ApplyEditMode();
    gSyncingShapeEditModes = false;
}

// Writes to the current shape alone. The others follow through the value hook, which calls
// SyncEditModes.
void cSplineShapesFilter::SetCurrentEditMode(int32_t mode) {
    if (cParameterGroup* current = mShapes->CurrentShape())
        cRSArray::EditMode(current)->SetValue(mode);
}

// Finds the shape the object belongs to by comparing addresses, then makes that shape current. An
// object that matches no shape changes nothing and sends no notification.
void cSplineShapesFilter::OnObjectPicked(cMetaObject& object) {
    bool found = false;
    for (int32_t i = 0; i < mShapes->ShapeCount() && !found; ++i) {
        cParameterGroup* shape = mShapes->Shape(i);
        if (shape->Selection() != 0)
            continue;
        cBSplineArray* points = cRSArray::Points(shape);
        const cBSpline* curve = points;
        if (auto* handle = dynamic_cast<cMetaBSplineHandle*>(&object); handle != nullptr && handle->Spline() == curve) {
            // The shape becomes current before its mode is touched below. The mode's hook runs
            // SyncEditModes, which would otherwise copy the mode of the previously current shape
            // over the new one.
            if (mShapes->Value() != i)
                mShapes->SetValue(i);
            const int32_t j = handle->Index();
            // The index is checked against the point count, as a handle may name a point that is
            // no longer in the list.
            if (j < points->PointCount() && points->Value() != j)
                points->SetValue(j);
            // A shape with fewer than three points goes back to drawing, since it can't enclose an
            // area yet. With 5 points, kDraw changes to kMovePoints, while a mode such as kFeather
            // is kept.
            cParameterEnum<cRSArray::eMode>* mode = cRSArray::EditMode(shape);
            if (points->PointCount() < 3)
                mode->SetValue(cRSArray::kDraw);
            else if (mode->Value() == cRSArray::kDraw)
                mode->SetValue(cRSArray::kMovePoints);
            found = true;
        } else if (auto* spline = dynamic_cast<cMetaBSpline*>(&object);
                   spline != nullptr && spline->Spline() == curve) {
            if (mShapes->Value() != i)
                mShapes->SetValue(i);
            found = true;
        } else if (auto* box = dynamic_cast<cMetaBoundingBox*>(&object);
                   box != nullptr && box->Proxy() == static_cast<cMetaBoundingBoxProxy*>(points)) {
            if (mShapes->Value() != i)
                mShapes->SetValue(i);
            found = true;
        }
    }
    if (!found)
        return;
    mShapes->NotifyChanged(0);
    // Needed even when no mode was set above, because the newly current shape decides the mode for
    // the rest.
    SyncEditModes();
    MarkCurrentShape();
}

// Stays idle during loading, because Load rebuilds the objects itself when it is done.
void cSplineShapesFilter::OnShowChanged() {
    if (Hud() == nullptr || mLoading != 0)
        return;
    // The hook also hears every refresh: the objects are built again only when a shape's switch no longer matches.
    bool matches = true;
    for (int32_t i = 0; i < mShapes->ShapeCount() && matches; ++i) {
        cParameterGroup* shape = mShapes->Shape(i);
        // Boxes know their shape by this base class, so the list is converted to it before the
        // addresses are compared.
        const cMetaBoundingBoxProxy* proxy = cRSArray::Points(shape);
        bool shown = false;
        for (int32_t j = 0; j < mHudObjects.Count() && !shown; ++j)
            if (auto* box = dynamic_cast<cMetaBoundingBox*>(HudObject(j)))
                shown = box->Proxy() == proxy;
        // A shape's box stands for its whole set of objects. If the box exists but Show has just
        // gone off, the two differ and everything is rebuilt.
        matches = shown == cRSArray::Show(shape)->Value();
    }
    if (matches)
        return;
    ClearHud(Hud());
    BuildHud(Hud());
}

// ---- the shapes -------------------------------------------------------------------------------------------------

namespace nSplineShapes {

cRSArray::cRSArray(cSplineShapesFilter* filter)
    : cParameterGroupArray(filter, GetLocalizedText(kTextShapesShapes), 0, cWString()), mOwner(filter) {}

cWStringList cRSArray::ElementTypeNames() {
    cWStringList names;
    names.Append(GetLocalizedText(kTextShapesShape));
    return names;
}

// Types 0 and 1 build the same shape, and both are added under kShapeTag. The order of the Add
// calls is a contract: edit mode, points, combine mode, opacity, show. The accessors below fetch
// children by fixed position and cast without a check, so a new parameter must not shift these.
void cRSArray::CreateItem(int32_t type) {
    if (type != 0 && type != 1)
        return;
    cSplineShapesFilter* filter = mOwner;
    auto* shape =
        new cParameterGroup(filter, GetLocalizedText(kTextShapesShape) + cWString::Format(u" %d", mNameCounter++),
                            kShapeGroupStyle, cWString());
    shape->SetSelection(0);

    cValueArray<int32_t> modeValues;
    cWStringList modeNames;
    cPointerArray icons;
    for (const cEditModeEntry& entry : kEditModeEntries) {
        modeValues.Append(entry.value);
        modeNames.Append(GetLocalizedText(entry.text));
        icons.Append(LoadIconCopy(cWString(entry.icon)));
    }
    auto* editMode = new cParameterEnum<eMode>(filter, cWString(), kDraw, modeValues, modeNames, icons, kEditModeStyle,
                                               GetLocalizedText(kTextShapesEditModeTip));
    // The value hooks, not the change callbacks: the panel's editors take those.
    editMode->SetValueHook([filter] { filter->SyncEditModes(); });
    shape->Add(editMode);

    auto* points = new cBSplineArray(filter);
    shape->Add(points);

    shape->Add(new cParameterEnum<cSplineShapesFilter::eMode>(
        filter, GetLocalizedText(kTextShapesMode), cSplineShapesFilter::kAdd, filter->CombineModeValues(),
        filter->CombineModeNames(), 0, GetLocalizedText(kTextShapesModeTip)));
    shape->Add(new cParameterBoundedDouble(filter, GetLocalizedText(kTextShapesOpacity), 100.0, 0.0, 100.0, false, 0, 0,
                                           GetLocalizedText(kTextShapesOpacityTip),
                                           GetLocalizedText(kTextShapesPercent), 1.0));
    auto* show = new cParameterBool(filter, GetLocalizedText(kTextShapesShow), true, true, 0, 0,
                                    GetLocalizedText(kTextShapesShowTip));
    show->SetValueHook([filter] { filter->OnShowChanged(); });
    shape->Add(show);

    AddItem(shape, kShapeTag);
    // The shape has to be in the list by now, because the sync walks that list to bring every
    // shape to one mode.
    filter->SyncEditModes();
    // Adds the objects of this shape alone and leaves the existing ones in place. While loading,
    // this is left to Load.
    if (filter->Hud() != nullptr && !filter->IsLoading())
        filter->BuildShapeHud(filter->Hud(), shape);
}

// Values are copied together with their keys. Type 1 is the tag shapes are added with; for other
// types just the Selection is taken over.
void cRSArray::CopyItem(cParameter* destination, cParameter* source, int32_t type) {
    auto* to = dynamic_cast<cParameterGroup*>(destination);
    auto* from = dynamic_cast<cParameterGroup*>(source);
    if (to == nullptr || from == nullptr)
        return;
    to->SetSelection(from->Selection());
    if (type != 1)
        return;
    CopyParameterWithKeys<cParameterEnum<eMode>>(EditMode(to), EditMode(from));
    cBSplineArray* toPoints = Points(to);
    cBSplineArray* fromPoints = Points(from);
    if (toPoints != nullptr && fromPoints != nullptr) {
        toPoints->SetValue(fromPoints->Value());
        // CopyPoints appends, so points already in the target would stay in front of the copied
        // ones.
        toPoints->CopyPoints(fromPoints);
    }
    CopyParameterWithKeys<cParameterEnum<cSplineShapesFilter::eMode>>(CombineMode(to), CombineMode(from));
    CopyParameterWithKeys<cParameterBoundedDouble>(Opacity(to), Opacity(from));
}

// The canvas objects point at the points of the shape being removed, so they are cleared first and
// built again from the shapes that remain.
void cRSArray::RemoveCurrent() {
    mOwner->ClearHud(mOwner->Hud());
    cParameterGroupArray::RemoveCurrent();
    mOwner->BuildHud(mOwner->Hud());
}

void cRSArray::RemoveAll() {
    cParameterGroupArray::RemoveAll();
    // Numbering starts over, so the next shape created is number 1 again.
    mNameCounter = 1;
}

// The index is not checked here, so keep it within ShapeCount().
cParameterGroup* cRSArray::Shape(int32_t index) const {
    return static_cast<cParameterGroup*>(Child(index));
}

// Null when nothing is current, so callers test the result before using it.
cParameterGroup* cRSArray::CurrentShape() const {
    return dynamic_cast<cParameterGroup*>(CurrentItem());
}

cParameterEnum<cRSArray::eMode>* cRSArray::EditMode(cParameterGroup* shape) {
    return static_cast<cParameterEnum<eMode>*>(shape->Child(kEditModeChild));
}

// Accepts a null shape and returns null for it. The other accessors of this group dereference the
// shape directly.
cBSplineArray* cRSArray::Points(cParameterGroup* shape) {
    return shape != nullptr ? static_cast<cBSplineArray*>(shape->Child(kPointsChild)) : nullptr;
}

cParameterEnum<cSplineShapesFilter::eMode>* cRSArray::CombineMode(cParameterGroup* shape) {
    return static_cast<cParameterEnum<cSplineShapesFilter::eMode>*>(shape->Child(kCombineModeChild));
}

cParameterBoundedDouble* cRSArray::Opacity(cParameterGroup* shape) {
    return static_cast<cParameterBoundedDouble*>(shape->Child(kOpacityChild));
}

cParameterBool* cRSArray::Show(cParameterGroup* shape) {
    return static_cast<cParameterBool*>(shape->Child(kShowChild));
}

// ---- the points of a shape --------------------------------------------------------------------------------------

cBSplineArray::cBSplineArray(cSplineShapesFilter* filter)
    : cParameterGroupArray(filter, GetLocalizedText(kTextShapesPoints), kGroupArrayStyleListOnly, cWString()),
      mOwner(filter) {}

cWStringList cBSplineArray::ElementTypeNames() {
    cWStringList names;
    names.Append(GetLocalizedText(kTextShapesPoint));
    return names;
}

// Returns a point that is in no list yet, so the caller must hand it to AddItem or InsertItem.
// Children go in the order position, feather, sharpness, which Position, Feather and Sharpness
// rely on. Feather is unbounded, while sharpness is limited to 0 to 100.
cParameterGroup* cBSplineArray::MakePoint(const cPoint2D& position, double feather, double sharpness) {
    cSplineShapesFilter* filter = mOwner;
    // The number comes from a running counter, not from the place in the list: at 3 the name ends
    // in " 03". After inserts and removals it can differ from the number in the key track names.
    auto* point =
        new cParameterGroup(filter, GetLocalizedText(kTextShapesPoint) + cWString::Format(u" %02d", mNameCounter++),
                            kShapeGroupStyle, cWString());
    point->SetSelection(0);
    point->Add(new cParameterPoint2(filter, GetLocalizedText(kTextShapesPosition),
                                    cPathPoint2D{position.x, position.y, 0}, false, 0, 0,
                                    GetLocalizedText(kTextShapesPositionTip)));
    point->Add(new cParameterDouble(filter, GetLocalizedText(kTextShapesFeather), feather, false, 0, 0,
                                    GetLocalizedText(kTextShapesFeatherTip), cWString(), 1.0));
    point->Add(new cParameterBoundedDouble(filter, GetLocalizedText(kTextShapesSharpness), sharpness, 0.0, 100.0, false,
                                           0, 0, GetLocalizedText(kTextShapesSharpnessTip), cWString(), 1.0));
    return point;
}

// A point made this way starts at 0, 0 and leads to a full rebuild of the canvas objects, unlike
// AddPoint, which adds a single handle.
void cBSplineArray::CreateItem(int32_t type) {
    AppendPoint(type, {0, 0});
    mOwner->SyncEditModes();
    if (mOwner->HudBuilt() && !mOwner->IsLoading())
        mOwner->RebuildHud();
}

void cBSplineArray::CopyItem(cParameter* destination, cParameter* source, int32_t type) {
    auto* to = dynamic_cast<cParameterGroup*>(destination);
    auto* from = dynamic_cast<cParameterGroup*>(source);
    // Both groups need their three children before the fixed positions below may be read.
    if (to == nullptr || from == nullptr || type != 0 || to->ChildCount() < 3 || from->ChildCount() < 3)
        return;
    CopyParameterWithKeys<cParameterPoint2>(to->Child(kPositionChild), from->Child(kPositionChild));
    CopyParameterWithKeys<cParameterDouble>(to->Child(kFeatherChild), from->Child(kFeatherChild));
    CopyParameterWithKeys<cParameterBoundedDouble>(to->Child(kSharpnessChild), from->Child(kSharpnessChild));
}

// Handles refer to points by index, and removing a point shifts the later ones, so the objects are
// rebuilt and the tracks renamed.
void cBSplineArray::RemoveCurrent() {
    mOwner->ClearHud(mOwner->Hud());
    cParameterGroupArray::RemoveCurrent();
    NameKeyTracks();
    mOwner->BuildHud(mOwner->Hud());
}

void cBSplineArray::RemoveAll() {
    cParameterGroupArray::RemoveAll();
    mNameCounter = 1;
}

// Leaves the canvas alone, as does InsertPointAt. The callers decide between adding one handle and
// rebuilding.
void cBSplineArray::AppendPoint(int32_t type, const cPoint2D& position) {
    if (type != 0)
        return;
    AddItem(MakePoint(position, 0.0, 0.0), 0);
    NameKeyTracks();
}

void cBSplineArray::InsertPointAt(int32_t index, int32_t type, const cPoint2D& position, double feather,
                                  double sharpness) {
    if (type != 0)
        return;
    InsertItem(index, MakePoint(position, feather, sharpness), 0);
    NameKeyTracks();
}

// Each point is first made from the source's present values and then given the source's keys. The
// index of the new point is taken after AddItem, when it is the last in the list. Tracks are named
// once, after the loop.
void cBSplineArray::CopyPoints(cBSplineArray* source) {
    if (source == nullptr)
        return;
    for (int32_t i = 0; i < source->PointCount(); ++i) {
        AddItem(MakePoint(source->GetPoint(i), source->PointOffset(i), source->PointSharpness(i)), 0);
        const int32_t last = PointCount() - 1;
        CopyParameterWithKeys<cParameterPoint2>(Position(last), source->Position(i));
        CopyParameterWithKeys<cParameterDouble>(Feather(last), source->Feather(i));
        CopyParameterWithKeys<cParameterBoundedDouble>(Sharpness(last), source->Sharpness(i));
    }
    NameKeyTracks();
}

// Track names follow the place in the list, so this has to run after each change of order or
// count. With a first track number of 1, the point at index 0 is named with " 01". The key list is
// notified once, after the last rename.
void cBSplineArray::NameKeyTracks() {
    cKeyList* keys = mOwner->KeyList();
    if (keys == nullptr)
        return;
    const cWString point = GetLocalizedText(kTextShapesPoint);
    const cWString feather = GetLocalizedText(kTextShapesFeather);
    const cWString sharpness = GetLocalizedText(kTextShapesSharpness);
    for (int32_t i = 0; i < PointCount(); ++i) {
        const cWString name = point + cWString::Format(u" %02d", i + mOwner->FirstTrackNumber());
        RenameTracks(keys, Position(i), name);
        RenameTracks(keys, Feather(i), name + u" " + feather);
        RenameTracks(keys, Sharpness(i), name + u" " + sharpness);
    }
    keys->NotifyChange(0);
}

// Neither this accessor nor the two after it checks the index, so callers keep it within
// PointCount().
cParameterPoint2* cBSplineArray::Position(int32_t index) const {
    return static_cast<cParameterPoint2*>(static_cast<cParameterGroup*>(Child(index))->Child(kPositionChild));
}

cParameterDouble* cBSplineArray::Feather(int32_t index) const {
    return static_cast<cParameterDouble*>(static_cast<cParameterGroup*>(Child(index))->Child(kFeatherChild));
}

cParameterBoundedDouble* cBSplineArray::Sharpness(int32_t index) const {
    return static_cast<cParameterBoundedDouble*>(static_cast<cParameterGroup*>(Child(index))->Child(kSharpnessChild));
}

// The parameter holds three components, and only x and y are passed on.
cPoint2D cBSplineArray::GetPoint(int32_t index) const {
    const cPathPoint2D p = Position(index)->Value();
    return {p.x, p.y};
}

double cBSplineArray::PointSharpness(int32_t index) const {
    return Sharpness(index)->Value();
}

double cBSplineArray::PointOffset(int32_t index) const {
    return Feather(index)->Value();
}

void cBSplineArray::AddPoint(const cPoint2D& position) {
    AppendPoint(0, position);
    // The point is already appended, so PointCount() - 1 is its index.
    if (mOwner->HudBuilt())
        mOwner->AddPointHandle(PointCount() - 1, this);
}

// The new point goes before the one at index, on a closed curve. It can take the mean of its
// neighbours' feather and sharpness: 10 and 20 give 15.
void cBSplineArray::InsertPoint(int32_t index, const cPoint2D& position) {
    const int32_t n = PointCount();
    double feather = 0.0;
    double sharpness = 0.0;
    if (n > 0 && mOwner->InsertedPointsTakeNeighbours()) {
        // Neighbours wrap around the ends. With 4 points, index 2 lies between points 1 and 2,
        // while index 0 and index 4 both lie between points 3 and 0.
        const int32_t before = index == 0 ? n - 1 : std::min(index, n) - 1;
        const int32_t at = index >= n ? 0 : index;
        feather = (PointOffset(before) + PointOffset(at)) * 0.5;
        sharpness = (PointSharpness(before) + PointSharpness(at)) * 0.5;
    }
    // Before point 0 is the same stretch of the closed curve as after the last point, so index 0
    // appends and the numbering of the existing points stays as it is.
    InsertPointAt(index == 0 ? n : index, 0, position, feather, sharpness);
    // The handle gets the new last index even after an insert in the middle. The existing handles
    // keep their indices and now show the shifted points, so just the highest index lacks a
    // handle.
    if (mOwner->HudBuilt())
        mOwner->AddPointHandle(PointCount() - 1, this);
}

// Out-of-range indices are ignored. The point is made current because the base class removes the
// current item; its version is called directly, since the override here would rebuild every canvas
// object.
void cBSplineArray::RemovePoint(int32_t index) {
    const int32_t n = PointCount();
    if (index < 0 || index >= n)
        return;
    SetValue(index);
    // The last handle goes, whichever point is removed. With 5 points and index 1, handle 4 is
    // deleted and handles 1 to 3 then show the former points 2 to 4. Doing this first means no
    // handle is left with an index past the end.
    mOwner->RemovePointHandle(this, n - 1);
    cParameterGroupArray::RemoveCurrent();
    Refresh();
    NameKeyTracks();
}

void cBSplineArray::SetPoint(int32_t index, const cPoint2D& position) {
    SetMetaPoint(Position(index), position);
}

void cBSplineArray::SetPointSharpness(int32_t index, double sharpness) {
    Sharpness(index)->SetValue(sharpness);
}

void cBSplineArray::SetPointOffset(int32_t index, double offset) {
    // NaN and infinity are dropped, and the previous feather value stays.
    if (std::isfinite(offset))
        Feather(index)->SetValue(offset);
}

// Two points or fewer can't enclose an area, so the curve stays open. After closing, the mode
// change goes to the filter's current shape and spreads from there.
void cBSplineArray::Close() {
    if (PointCount() <= 2)
        return;
    mOpen = 0;
    mOwner->SetCurrentEditMode(cRSArray::kMovePoints);
}

// Below three points it returns false and leaves min and max untouched, so test the result before
// using them. The bounds cover the point positions and take no account of feather.
bool cBSplineArray::GetBounds(cPoint2D& min, cPoint2D& max) {
    if (PointCount() < 3)
        return false;
    min = max = GetPoint(0);
    for (int32_t i = 1; i < PointCount(); ++i) {
        const cPoint2D p = GetPoint(i);
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
    return true;
}

// Moves each point's distance from the anchor by the factor: with the anchor at 10, a point at 30
// and a factor of 1.5, it lands at 40. The result is written back, so repeated calls multiply.
void cBSplineArray::Scale(const cPoint2D& anchor, const cPoint2D& factors) {
    for (int32_t i = 0; i < PointCount(); ++i) {
        const cPoint2D p = GetPoint(i);
        SetPoint(i, {anchor.x + (p.x - anchor.x) * factors.x, anchor.y + (p.y - anchor.y) * factors.y});
    }
}

void cBSplineArray::Translate(const cPoint2D& delta) {
    for (int32_t i = 0; i < PointCount(); ++i)
        SetPoint(i, GetPoint(i) + delta);
}

// The angle is in radians, and an angle of 0 returns without writing any point.
void cBSplineArray::Rotate(const cPoint2D& centre, double angle) {
    if (angle == 0)
        return;
    const cMultiProject* clip = GetCurrentProject();
    // Falls back to 1 without a project or a positive aspect, which also keeps the division by r
    // below from dividing by zero.
    const double r = clip != nullptr && clip->mPixelAspect > 0 ? clip->mPixelAspect : 1.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (int32_t i = 0; i < PointCount(); ++i) {
        const cPoint2D p = GetPoint(i);
        const double dx = p.x - centre.x;
        // Height is stretched by the pixel aspect before turning and shrunk again afterwards, so
        // the shape is not skewed when pixels aren't square. With r of 2, a quarter turn takes a
        // point 10 below the centre to 20 beside it: dy is 20, x gains 20 and y gains 0.
        const double dy = (p.y - centre.y) * r;
        SetPoint(i, {centre.x + dx * c + dy * s, centre.y + (dy * c - dx * s) / r});
    }
}

} // namespace nSplineShapes

} // namespace nFilterStack
