/*
 * Builds a parameter tree for one camera and a list of planes, and renders a frame from the values
 * that tree holds at the current time. The constructor makes two tabs, camera and planes; the
 * selected one decides whether BuildHud makes a single camera manipulator or one per plane. Render
 * turns the planes into plain records through CollectPlanes and passes them to
 * RenderMultiPlaneCamera with the camera values. The manipulators are listed in mHandles, with
 * mBuilt and mBuiltTab telling what the list holds, so ClearHud has to run before BuildHud can
 * build anew. The action parameter opens or closes the 3D view and starts the import, which
 * creates planes through the same CreateItem as a plane added by hand.
 */
#include "effects/motion/multi_plane_camera_filter.h"

#include <cmath>
#include <new>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_multiplane.h"
#include "effects/motion/multi_plane_camera_3d_view.h"
#include "effects/params/parameter_action.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_copy.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_separator.h"
#include "foundation/config_file.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextMpcName = 44600;
constexpr uint32_t kTextMpcCameraTab = 44602;
constexpr uint32_t kTextMpcPlanesTab = 44603;
constexpr uint32_t kTextMpcOpenView = 44604;
constexpr uint32_t kTextMpcCloseView = 44627;
constexpr uint32_t kTextMpcImport = 44628;
constexpr uint32_t kTextMpcTabsLabel = 44652;
constexpr uint32_t kTextMpcPlanes = 44611;
constexpr uint32_t kTextMpcPlane = 44612;
// The first of four consecutive texts, 44623 to 44626, reached by adding the tile mode's number.
// The next number, 44627, is already the text that closes the view, so a fifth mode needs its text
// elsewhere.
constexpr uint32_t kTextMpcFirstTileMode = 44623;
constexpr uint32_t kTextMpcPercent = 1050;
constexpr uint32_t kTextMpcDegrees = 1051;
// The first of three consecutive texts, 23646 to 23648, one per quality value.
constexpr uint32_t kTextMpcFirstQuality = 23646;
constexpr uint32_t kTextMpcQuality = 23656;
constexpr uint32_t kTextMpcQualityTip = 23657;

// Editor styles.
constexpr int32_t kMpcActionStyle = 46;
constexpr int32_t kMpcTabsStyle = 8;
constexpr int32_t kMpcGroupStyle = 2;
constexpr int32_t kMpcTargetStyle = 1;

constexpr double kMpcDegree = 0.017453292519943295;
// Serves as the default height of the eye above z = 0, the default focus and the distance from the
// eye to its target. DefaultFieldOfView has the same distance built into its factor 0.0005, which
// is 0.5 / 1000, so the two must change together.
constexpr double kMpcDistance = 1000.0;

// The process-wide guard of the action: setting the value back to 0 calls it again.
bool gMpcInAction = false;

cWString MpcText(uint32_t id) {
    return GetLocalizedText(id);
}

// Returns 0 when there is no current project, so callers need no null check of their own.
int32_t CurrentClipHeight() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->mHeight : 0;
}

int32_t CurrentClipWidth() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->mWidth : 0;
}

cPathPoint3D CameraDefault() {
    // The fourth member is the point's interpolation. Position and target both start from this
    // point; the target gets its place 1000 units further down the z axis when manipulators are
    // built.
    return cPathPoint3D{0, 0, kMpcDistance, 0};
}

cMetaHudContext* MetaContextOf(cMetaHudContext* context) {
    return context;
}

} // namespace

// ---- the planes ---------------------------------------------------------------------------------------------------

namespace nFSFMPCLOCAL {

cPlaneArray::cPlaneArray(cFSFMultiPlaneCamera* filter)
    : cParameterGroupArray(filter, MpcText(kTextMpcPlanes), 0, cWString()), mOwner(filter) {}

cWStringList cPlaneArray::ElementTypeNames() {
    cWStringList names;
    names.Append(MpcText(kTextMpcPlane));
    return names;
}

void cPlaneArray::CreateItem(int32_t type) {
    if (type != 0)
        return;
    cFSFMultiPlaneCamera* filter = mOwner;
    // The counter rises with each plane created and does not fall when one is removed. After
    // planes 1, 2 and 3, removing 2 and adding another gives number 4, so a number is not used
    // twice until the counter is reset.
    auto* plane = new cParameterGroup(filter, MpcText(kTextMpcPlane) + cWString::Format(u" %d", mNameCounter++),
                                      kMpcGroupStyle, cWString());
    plane->SetSelection(0);
    plane->Add(new cParameterImageSource(filter, MpcText(44613), cImageSource(cImageSource::kTypeFilterInput), false, 0,
                                         0, MpcText(44663)));
    cValueArray<int32_t> tileValues;
    cWStringList tileNames;
    // The loop number is both the stored enum value and the offset of its text, so the values must
    // stay 0 to 3 in the order of the texts.
    for (int32_t i = 0; i < 4; ++i) {
        tileValues.Append(i);
        tileNames.Append(MpcText(kTextMpcFirstTileMode + uint32_t(i)));
    }
    plane->Add(new cParameterEnum<cRenderMultiPlaneCamera::eTileMode>(
        filter, MpcText(44622), cRenderMultiPlaneCamera::eTileModeNone, tileValues, tileNames, 0, MpcText(44672)));
    plane->Add(new cParameterPoint2(filter, MpcText(44614), cPathPoint2D{0, 0, 0}, false, 0, 0, MpcText(44664)));
    plane->Add(new cParameterPoint3(filter, MpcText(44615), cPathPoint3D{}, false, 0, 0, MpcText(44665)));
    plane->Add(new cParameterAngle(filter, MpcText(44616), 0.0, false, 0, 0, MpcText(44666)));
    // Scale, opacity and blur weight are held in percent. CollectPlanes divides them by 100, so
    // the default 100 reaches the renderer as 1.0 and the largest scale, 10000, as 100.0.
    plane->Add(new cParameterBoundedDouble(filter, MpcText(44617), 100.0, 0.0, 10000.0, false, 0, 0, MpcText(44667),
                                           MpcText(kTextMpcPercent), 1.0));
    plane->Add(new cParameterBoundedDouble(filter, MpcText(44618), 100.0, 0.0, 100.0, false, 0, 0, MpcText(44668),
                                           MpcText(kTextMpcPercent), 1.0));
    plane->Add(new cParameterBoundedDouble(filter, MpcText(44619), 100.0, 0.0, 1000.0, false, 0, 0, MpcText(44669),
                                           MpcText(kTextMpcPercent), 1.0));
    // The registration comes before the list of modes is read, because the list supplies both the
    // choices and the default: its first entry, or 0 when it is empty.
    RegisterBlendingModes();
    const cValueArray<int32_t>& modes = GetBlendingModeNumbers();
    plane->Add(new cParameterEnum<eBlendingModesRGBA>(filter, MpcText(44620),
                                                      static_cast<eBlendingModesRGBA>(modes.Count() > 0 ? modes[0] : 0),
                                                      modes, GetBlendingModeDisplayNames(), 0, MpcText(44670)));
    const cRGBAPixel blue{255, 0, 0, 255};
    plane->Add(new cParameterColor(filter, MpcText(44621), &blue, true, 0, 0, MpcText(44671)));
    AddItem(plane, 0);
    // With a context attached, the new plane gets its manipulator at once, appended last just as
    // the plane is, so the two lists keep the same order.
    if (filter->Hud() != nullptr)
        filter->AddPlaneHandle(filter->Hud(), plane);
}

void cPlaneArray::CopyItem(cParameter* destination, cParameter* source, int32_t type) {
    auto* to = dynamic_cast<cParameterGroup*>(destination);
    auto* from = dynamic_cast<cParameterGroup*>(source);
    // The highest index used below is kColourChild, 9, so both groups need at least ten children.
    // A null pointer or a parameter of another type fails the cast and nothing is copied; the
    // check comes before the first copy, so a plane is not left half copied.
    if (type != 0 || to == nullptr || from == nullptr || to->ChildCount() < 10 || from->ChildCount() < 10)
        return;
    CopyParameterWithKeys<cParameterImageSource>(to->Child(kPictureChild), from->Child(kPictureChild));
    CopyParameterWithKeys<cParameterEnum<cRenderMultiPlaneCamera::eTileMode>>(to->Child(kTileModeChild),
                                                                              from->Child(kTileModeChild));
    CopyParameterWithKeys<cParameterPoint2>(to->Child(kAnchorChild), from->Child(kAnchorChild));
    CopyParameterWithKeys<cParameterPoint3>(to->Child(kPositionChild), from->Child(kPositionChild));
    CopyParameterWithKeys<cParameterAngle>(to->Child(kRotationChild), from->Child(kRotationChild));
    for (int32_t child : {kScaleChild, kOpacityChild, kBlurWeightChild})
        CopyParameterWithKeys<cParameterBoundedDouble>(to->Child(child), from->Child(child));
    CopyParameterWithKeys<cParameterEnum<eBlendingModesRGBA>>(to->Child(kBlendModeChild), from->Child(kBlendModeChild));
    CopyParameterWithKeys<cParameterColor>(to->Child(kColourChild), from->Child(kColourChild));
}

// The manipulators were built on the parameters of the existing planes, so they go before the
// plane does. Building them again afterwards also restores the match by index: when plane 1 of
// three is removed, the old plane 2 becomes plane 1 and its manipulator must move with it.
void cPlaneArray::RemoveCurrent() {
    cMetaHudContext* context = mOwner->Hud();
    if (context == nullptr) {
        cParameterGroupArray::RemoveCurrent();
        return;
    }
    mOwner->ClearHud(context);
    cParameterGroupArray::RemoveCurrent();
    mOwner->BuildHud(context);
}

// The cast is unchecked and relies on CreateItem adding nothing but groups. The index is not
// tested here either; callers keep it between 0 and PlaneCount() - 1.
cParameterGroup* cPlaneArray::Plane(int32_t index) const {
    return static_cast<cParameterGroup*>(Child(index));
}

// Like the accessors after it, this one trusts the child order set up in CreateItem. It must be
// given a group made there, since neither the child count nor the type is checked.
cParameterImageSource* cPlaneArray::Picture(cParameterGroup* plane) {
    return static_cast<cParameterImageSource*>(plane->Child(kPictureChild));
}
cParameterEnum<cRenderMultiPlaneCamera::eTileMode>* cPlaneArray::TileMode(cParameterGroup* plane) {
    return static_cast<cParameterEnum<cRenderMultiPlaneCamera::eTileMode>*>(plane->Child(kTileModeChild));
}
cParameterPoint2* cPlaneArray::Anchor(cParameterGroup* plane) {
    return static_cast<cParameterPoint2*>(plane->Child(kAnchorChild));
}
cParameterPoint3* cPlaneArray::Position(cParameterGroup* plane) {
    return static_cast<cParameterPoint3*>(plane->Child(kPositionChild));
}
cParameterAngle* cPlaneArray::Rotation(cParameterGroup* plane) {
    return static_cast<cParameterAngle*>(plane->Child(kRotationChild));
}
cParameterBoundedDouble* cPlaneArray::Scale(cParameterGroup* plane) {
    return static_cast<cParameterBoundedDouble*>(plane->Child(kScaleChild));
}
cParameterBoundedDouble* cPlaneArray::Opacity(cParameterGroup* plane) {
    return static_cast<cParameterBoundedDouble*>(plane->Child(kOpacityChild));
}
cParameterBoundedDouble* cPlaneArray::BlurWeight(cParameterGroup* plane) {
    return static_cast<cParameterBoundedDouble*>(plane->Child(kBlurWeightChild));
}
cParameterEnum<eBlendingModesRGBA>* cPlaneArray::BlendMode(cParameterGroup* plane) {
    return static_cast<cParameterEnum<eBlendingModesRGBA>*>(plane->Child(kBlendModeChild));
}
cParameterColor* cPlaneArray::Colour(cParameterGroup* plane) {
    return static_cast<cParameterColor*>(plane->Child(kColourChild));
}

} // namespace nFSFMPCLOCAL

using nFSFMPCLOCAL::cPlaneArray;

// ---- the filter ---------------------------------------------------------------------------------------------------

const cGUID& cFSFMultiPlaneCamera::StaticClassAUID() {
    // Parsed on the first call only; later calls return a reference to the same object, so callers
    // may keep the reference.
    static const cGUID id = cGUID::Parse("044A63BC-2B9D-11D6-956A-00105AAFAAAB");
    return id;
}

const cGUID& cFSFMultiPlaneCamera::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("044B4B10-2B9D-11D6-9413-00105AAFAAAB");
    return id;
}

void cFSFMultiPlaneCamera::Register() {
    RegisterFilterClassAndBin<cFSFMultiPlaneCamera>(cWString(u"MultiPlaneCamera"));
}

double cFSFMultiPlaneCamera::DefaultFieldOfView(int32_t clipHeight) {
    // Half the clip height over a distance of 1000 is the tangent of half the angle, hence 0.0005
    // per line; the last factor turns radians into degrees. A height of 2000 gives atan(1) = 45
    // degrees, doubled to 90; a height of 1080 gives about 56.7.
    return 2.0 * std::atan(0.0005 * clipHeight) * 57.29577951308232;
}

cFSFMultiPlaneCamera::cFSFMultiPlaneCamera(cFilterStack* stack)
    : cFilter(stack, cWString(u"MultiPlaneCamera"), MpcText(kTextMpcName), true) {
    cValueArray<int32_t> actionValues;
    actionValues.Append(kActionView);
    actionValues.Append(kActionImport);
    cWStringList actionNames;
    actionNames.Append(MpcText(kTextMpcOpenView));
    actionNames.Append(MpcText(kTextMpcImport));
    mAction = new cParameterAction(this, cWString(), 0, actionValues, actionNames, kMpcActionStyle, cWString());
    AddParameter(mAction);

    mTabs = new cParameterGroupEnum(this, cWString(u"TABS"), 0, kMpcTabsStyle, MpcText(kTextMpcTabsLabel));
    // The hook captures this filter and rebuilds the manipulators on a change of tab. OnTabChanged
    // does nothing without an attached context, so a change while the tree is still being built
    // has no effect.
    mTabs->SetValueHook([this] { OnTabChanged(); });
    mCameraGroup = new cParameterGroup(this, MpcText(kTextMpcCameraTab), kMpcGroupStyle, cWString());
    // The order of adding gives the tab numbers: the camera group is tab 0 and the planes group
    // tab 1. BuildHud, DrawHud, ShowPlane, ShowCamera and Import rely on these numbers.
    mTabs->Add(mCameraGroup);
    mPosition = new cParameterPoint3(this, MpcText(44605), CameraDefault(), false, 0, 0, MpcText(44655));
    mCameraGroup->Add(mPosition);
    mTarget = new cParameterPoint3(this, MpcText(44606), CameraDefault(), false, 0, kMpcTargetStyle, MpcText(44656));
    mCameraGroup->Add(mTarget);
    mRoll = new cParameterAngle(this, MpcText(44607), 0.0, false, 0, 0, MpcText(44657));
    mCameraGroup->Add(mRoll);
    // The separator takes index 3 in the camera group, which is why the child constants jump from
    // 2 for the roll to 4 for the field of view.
    mCameraGroup->Add(new cParameterSeparator(this, 0));
    // The default depends on the height of the clip that is current when the filter is created.
    // The upper bound stays under 180 degrees, where the tangent of half the angle has no finite
    // value.
    mFieldOfView = new cParameterBoundedDouble(this, MpcText(44608), DefaultFieldOfView(CurrentClipHeight()), 1.0,
                                               179.0, false, 0, 0, MpcText(44658), MpcText(kTextMpcDegrees), 1.0);
    mCameraGroup->Add(mFieldOfView);
    mDepthOfField = new cParameterBoundedDouble(this, MpcText(44609), 0.0, 0.0, 1000.0, false, 0, 0, MpcText(44659),
                                                cWString(), 0.1);
    mCameraGroup->Add(mDepthOfField);
    mFocus = new cParameterBoundedDouble(this, MpcText(44610), kMpcDistance, 1.0, 1000000.0, false, 0, 0,
                                         MpcText(44660), cWString(), 1.0);
    mCameraGroup->Add(mFocus);
    cValueArray<int32_t> qualityValues;
    cWStringList qualityNames;
    for (int32_t i = 0; i < 3; ++i) {
        qualityValues.Append(i);
        qualityNames.Append(MpcText(kTextMpcFirstQuality + uint32_t(i)));
    }
    mQuality = new cParameterEnum<nImage8::eAAType>(this, MpcText(kTextMpcQuality), nImage8::eAATypeMipMap,
                                                    qualityValues, qualityNames, 0, MpcText(kTextMpcQualityTip));
    mCameraGroup->Add(mQuality);

    mPlanesGroup = new cParameterGroup(this, MpcText(kTextMpcPlanesTab), kMpcGroupStyle, cWString());
    mTabs->Add(mPlanesGroup);
    mPlanes = new cPlaneArray(this);
    mPlanesGroup->Add(mPlanes);
    AddParameter(mTabs);
}

cFSFMultiPlaneCamera::~cFSFMultiPlaneCamera() {
    // The view was given this filter and its plane array, so it is deleted first, while both still
    // exist.
    delete mView;
    mView = nullptr;
    // The manipulators hold callbacks that capture this filter, so those in the attached context
    // must not outlive it.
    if (Hud() != nullptr)
        ClearHud(Hud());
}

cFilter* cFSFMultiPlaneCamera::NewInstance() {
    // Returns null when the memory for the filter object itself cannot be had. Allocations made
    // inside the constructor use plain new and can still throw.
    return new (std::nothrow) cFSFMultiPlaneCamera(Stack());
}

bool cFSFMultiPlaneCamera::Save(cConfigFile& file, const cFilePath& folder, const cWString& section) {
    // The result reports the base's save only; writing the view's state does not change it.
    const bool saved = cFilter::Save(file, folder, section);
    file.SetBool(section, cWString(u"3DViewOpened"), mView != nullptr);
    return saved;
}

bool cFSFMultiPlaneCamera::Load(cConfigFile& file, const cFilePath& folder, const cWString& section) {
    // The counter goes back and the manipulators go away before the base loads, so that planes are
    // numbered from 1 again and no manipulator stays on parameters the load may replace.
    mPlanes->ResetNameCounter();
    ClearHud(Hud());
    const bool loaded = cFilter::Load(file, folder, section);
    if (file.GetBool(section, cWString(u"3DViewOpened"), false)) {
        // Going through the action also switches its entry to the closing text. OnAction leaves
        // the value at 0, so if SetValue has already run it through ParameterListChanged, the
        // direct call finds 0 and does nothing more.
        mAction->SetValue(kActionView);
        OnAction();
    }
    return loaded;
}

void cFSFMultiPlaneCamera::ResetCamera() {
    mPosition->SetValue(CameraDefault());
    mTarget->SetValue(CameraDefault());
    mRoll->SetValue(0.0);
    mFieldOfView->SetValue(DefaultFieldOfView(CurrentClipHeight()));
    mDepthOfField->SetValue(0.0);
    mFocus->SetValue(kMpcDistance);
    mQuality->SetValue(nImage8::eAATypeMipMap);
}

void cFSFMultiPlaneCamera::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)a;
    (void)b;
    // Position and target are both 3D points, so one cast serves them. A parameter that matches
    // none of the cases is left as it is.
    if (parameter == mPosition || parameter == mTarget)
        static_cast<cParameterPoint3*>(parameter)->SetValue(CameraDefault());
    else if (parameter == mRoll)
        mRoll->SetValue(0.0);
    else if (parameter == mFieldOfView)
        mFieldOfView->SetValue(DefaultFieldOfView(CurrentClipHeight()));
    else if (parameter == mDepthOfField)
        mDepthOfField->SetValue(0.0);
    else if (parameter == mFocus)
        mFocus->SetValue(kMpcDistance);
    else if (parameter == mQuality)
        mQuality->SetValue(nImage8::eAATypeMipMap);
}

void cFSFMultiPlaneCamera::Reset() {
    cFilter::Reset();
    mPlanes->RemoveAll();
    mPlanes->ResetNameCounter();
    ResetCamera();
    ClearHud(Hud());
    if (Hud() != nullptr)
        Hud()->Redraw();
}

void cFSFMultiPlaneCamera::ParameterListChanged(cParameter* parameter) {
    cFilter::ParameterListChanged(parameter);
    if (parameter == mAction)
        OnAction();
    // Runs for every change reported, not just for the action, since a change to a plane or to the
    // camera can alter what an open view shows.
    RefreshView();
}

void cFSFMultiPlaneCamera::RefreshView() {
    if (mView != nullptr)
        mView->RequestRedraw();
}

// Collects the planes in array order, without sorting them by depth. Values are read at the
// filter's current time, so a caller that changes the time must call this again.
cRenderMultiPlaneCamera::cPlaneList cFSFMultiPlaneCamera::CollectPlanes() const {
    cRenderMultiPlaneCamera::cPlaneList list;
    const double eyeZ = mPosition->Value().z;
    for (int32_t i = 0; i < mPlanes->PlaneCount(); ++i) {
        // A plane with a tag other than 0 is left out of the render.
        if (mPlanes->Tag(i) != 0)
            continue;
        cParameterGroup* plane = mPlanes->Plane(i);
        const cPathPoint3D position = cPlaneArray::Position(plane)->Value();
        // The camera looks towards lower z, so a plane with a greater z than the eye is behind it.
        // With the eye at 1000, a plane at 1001 is skipped and one at exactly 1000 is kept.
        if (position.z > eyeZ)
            continue;
        cRenderMultiPlaneCamera::cPlane record;
        record.picture = cPlaneArray::Picture(plane)->Value();
        record.tileMode = cPlaneArray::TileMode(plane)->Value();
        const cPathPoint2D anchor = cPlaneArray::Anchor(plane)->Value();
        record.anchorX = anchor.x;
        record.anchorY = anchor.y;
        record.x = position.x;
        record.y = position.y;
        record.z = position.z;
        // The renderer's record takes radians, while the parameter holds degrees: 90 becomes about
        // 1.571.
        record.angle = cPlaneArray::Rotation(plane)->Value() * kMpcDegree;
        record.scale = cPlaneArray::Scale(plane)->Value() / 100;
        record.opacity = cPlaneArray::Opacity(plane)->Value() / 100;
        record.blurWeight = cPlaneArray::BlurWeight(plane)->Value() / 100;
        record.blendMode = cPlaneArray::BlendMode(plane)->Value();
        list.push_back(record);
    }
    return list;
}

void cFSFMultiPlaneCamera::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (destination == nullptr || !destination->HasPixels())
        return;
    // Cleared once, before the passes, because the second pass draws into the same block and must
    // keep what the first one drew.
    destination->Clear();
    // Field mode 0 draws one whole frame. Modes 1 and 2 draw two fields, beginning with the field
    // of that number: mode 2 draws field 2 and then field 1.
    const int32_t passes = context.FieldMode == 0 ? 1 : 2;
    int32_t field = context.FieldMode == 1 ? 1 : context.FieldMode == 2 ? 2 : 0;
    for (int32_t pass = 0; pass < passes; ++pass) {
        if (pass == 1) {
            // The second field is half a frame later, so frame 10 is evaluated at 10.5. The camera
            // and the planes are read below this line, inside the loop, so that each field gets
            // its own positions; read before the loop, both fields would show the same moment.
            SetTime(double(context.Frame) + 0.5);
            field = field == 1 ? 2 : field == 2 ? 1 : 0;
        }
        const cPathPoint3D eye = mPosition->Value();
        const cVector3 eyeVector{eye.x, eye.y, eye.z};
        // The view direction comes from the eye alone, straight down the z axis, and not from
        // mTarget. Turning the picture is left to the roll.
        const cVector3 target{eye.x, eye.y, eye.z - kMpcDistance};
        RenderMultiPlaneCamera(source, destination, eyeVector, target, mRoll->Value() * kMpcDegree,
                               mFieldOfView->Value() * kMpcDegree, mDepthOfField->Value(), mFocus->Value(),
                               CollectPlanes(), context, field, mQuality->Value());
    }
}

// ---- the manipulators ---------------------------------------------------------------------------------------------

cMetaHudContext* cFSFMultiPlaneCamera::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    // The list is emptied without deleting its objects, since they belong to the context they were
    // added to. mBuilt must be 0 as well, or BuildHud would return at once and leave the new
    // context empty.
    mHandles.RemoveAt(0, mHandles.Count());
    mBuilt = 0;
    BuildHud(context);
    return context;
}

void cFSFMultiPlaneCamera::DetachHud() {
    // The leaving context deletes the manipulators; a list of another context's stays.
    if (mHandles.Count() == 0 || Handle(0)->Context() == Hud()) {
        mHandles.RemoveAt(0, mHandles.Count());
        mBuilt = 0;
    }
    cFilter::DetachHud();
}

void cFSFMultiPlaneCamera::BuildHud(cMetaHudContext* context) {
    // Does nothing if manipulators already exist; whoever wants them rebuilt calls ClearHud first.
    if (mBuilt != 0 || MetaContextOf(context) == nullptr)
        return;
    if (mTabs->Value() == 0) {
        // Puts the target 1000 units in front of the eye, the same point Render works out, before
        // the manipulator receives it. The position's interpolation is carried over.
        mTarget->SetValue(cPathPoint3D{mPosition->Value().x, mPosition->Value().y, mPosition->Value().z - kMpcDistance,
                                       mPosition->Value().interpolation});
        std::vector<cMPCPlaneRecord> outlines;
        // The outlines are plain values read at build time, while the camera is passed as live
        // parameters. Planes are not left out by tag or depth here, and the angle stays in
        // degrees, unlike in CollectPlanes.
        for (int32_t i = 0; i < mPlanes->PlaneCount(); ++i) {
            cParameterGroup* plane = mPlanes->Plane(i);
            cMPCPlaneRecord record;
            const cRGBAPixel colour = cPlaneArray::Colour(plane)->Value();
            // Packs the colour with alpha in the top byte and blue in the lowest: opaque blue
            // becomes 0xFF0000FF.
            record.colour = uint32_t(colour.a) << 24 | uint32_t(colour.r) << 16 | uint32_t(colour.g) << 8 | colour.b;
            record.tileMode = cPlaneArray::TileMode(plane)->Value();
            cImageSource picture = cPlaneArray::Picture(plane)->Value();
            record.width = picture.GetSourceWidth();
            record.height = picture.GetCorrectedHeight();
            const cPathPoint2D anchor = cPlaneArray::Anchor(plane)->Value();
            const cPathPoint3D position = cPlaneArray::Position(plane)->Value();
            record.anchorX = anchor.x;
            record.anchorY = anchor.y;
            record.x = position.x;
            record.y = position.y;
            record.z = position.z;
            record.angle = cPlaneArray::Rotation(plane)->Value();
            record.scale = cPlaneArray::Scale(plane)->Value() / 100;
            outlines.push_back(record);
        }
        cMPCCameraParameters camera{mPosition, mTarget, mRoll, mFieldOfView};
        auto* manipulator = new cFilterStackMetaMPCCamera([this](cMetaObject& object) { SelectPlaneOfHandle(object); },
                                                          CurrentClipWidth(), CurrentClipHeight(), camera, outlines);
        context->AddMetaObject(manipulator);
        manipulator->SetEnabled(1);
        mHandles.Append(manipulator);
        mBuiltTab = 0;
    } else {
        // Goes through the planes in array order, because DrawHud and SelectPlaneOfHandle pair a
        // manipulator with a plane by index.
        for (int32_t i = 0; i < mPlanes->PlaneCount(); ++i)
            AddPlaneHandle(context, mPlanes->Plane(i));
        mBuiltTab = 1;
    }
    mBuilt = 1;
}

void cFSFMultiPlaneCamera::AddPlaneHandle(cMetaHudContext* context, cParameterGroup* plane) {
    if (context == nullptr || plane == nullptr)
        return;
    const cPathPoint3D eye = mPosition->Value();
    mTarget->SetValue(cPathPoint3D{eye.x, eye.y, eye.z - kMpcDistance, eye.interpolation});
    // The manipulator is made only for a group whose selection is 0, the state CreateItem sets. It
    // receives the plane's parameters themselves, not copies of their values.
    if (plane->Selection() == 0) {
        cMPCCameraParameters camera{mPosition, mTarget, mRoll, mFieldOfView};
        auto* manipulator = new cFilterStackMetaMPCPlane(
            [this](cMetaObject& object) { SelectPlaneOfHandle(object); }, cPlaneArray::Colour(plane),
            cPlaneArray::TileMode(plane), CurrentClipWidth(), CurrentClipHeight(), camera, cPlaneArray::Picture(plane),
            cPlaneArray::Anchor(plane), cPlaneArray::Position(plane), cPlaneArray::Rotation(plane),
            cPlaneArray::Scale(plane));
        context->AddMetaObject(manipulator);
        manipulator->SetEnabled(1);
        mHandles.Append(manipulator);
    }
    // Set here too, because CreateItem calls this method directly; ClearHud deletes manipulators
    // only while mBuilt is set.
    mBuilt = 1;
}

void cFSFMultiPlaneCamera::ClearHud(cMetaHudContext* context) {
    if (mBuilt != 0 && context != nullptr) {
        for (int32_t i = 0; i < mHandles.Count(); ++i) {
            cMetaObject* object = Handle(i);
            // Only objects of the given context are deleted, each taken out of the context first
            // so that no pointer to it remains there. Objects of another context are just dropped
            // from the list, and with a null context all of them are.
            if (object->Context() == context) {
                context->RemoveMetaObject(object);
                delete object;
            }
        }
    }
    mHandles.RemoveAt(0, mHandles.Count());
    mBuilt = 0;
    mBuiltTab = 0;
}

void cFSFMultiPlaneCamera::DrawHud(cMetaHudContext* context) {
    if (context == nullptr)
        return;
    if (mTabs->Value() == 1) {
        // Compares the tab the manipulators were built for with the selected one, so they are
        // corrected on the next draw however the tab's value came to change.
        if (mBuiltTab != 1) {
            ClearHud(context);
            BuildHud(context);
        }
        // Stops at the shorter of the two lists, and the cast passes over a manipulator that does
        // not belong to a plane.
        for (int32_t i = 0; i < mPlanes->PlaneCount() && i < mHandles.Count(); ++i)
            if (auto* plane = dynamic_cast<cFilterStackMetaMPCPlane*>(Handle(i)))
                plane->SetCurrent(i == mPlanes->Value());
    } else if (mBuiltTab != 0) {
        ClearHud(context);
        BuildHud(context);
    }
}

void cFSFMultiPlaneCamera::OnTabChanged() {
    if (Hud() == nullptr)
        return;
    ClearHud(Hud());
    BuildHud(Hud());
}

void cFSFMultiPlaneCamera::SelectPlaneOfHandle(cMetaObject& object) {
    // Finds the manipulator by its address and uses its index as the plane's index. If it is not
    // in the list, the current plane stays as it was.
    for (int32_t i = 0; i < mPlanes->PlaneCount() && i < mHandles.Count(); ++i) {
        if (Handle(i) != &object)
            continue;
        mPlanes->SetValue(i);
        mPlanes->NotifyChanged(0);
        return;
    }
}

// ---- the 3D view and the import -----------------------------------------------------------------------------------

void cFSFMultiPlaneCamera::SetViewEntries(bool open) {
    // The values stay the same whether the view is open or closed; only the text of the first
    // entry changes, so OnAction needs no separate value for closing.
    cValueArray<int32_t> values;
    values.Append(kActionView);
    values.Append(kActionImport);
    cWStringList names;
    names.Append(MpcText(open ? kTextMpcCloseView : kTextMpcOpenView));
    names.Append(MpcText(kTextMpcImport));
    mAction->SetEntries(values, names);
}

void cFSFMultiPlaneCamera::OnAction() {
    // A call made while an action is running returns here. The guard is shared by all instances of
    // the filter, and it also covers the time the import dialog runs.
    if (gMpcInAction)
        return;
    gMpcInAction = true;
    const int32_t value = mAction->Value();
    if (value == kActionView) {
        // One entry both opens and closes, and mView alone tells which: null means there is no
        // view, so one is made.
        if (mView != nullptr) {
            delete mView;
            mView = nullptr;
            SetViewEntries(false);
        } else {
            mView = new cFSFMultiPlaneCamera3DView(this, mPlanes);
            mView->Open();
            SetViewEntries(true);
        }
    } else if (value == kActionImport) {
        RunImportDialog();
    }
    // Back to 0 so that the same entry can be chosen again. The guard is released only after this,
    // because SetValue leads back into this method.
    mAction->SetValue(0);
    gMpcInAction = false;
}

void cFSFMultiPlaneCamera::ResetViewActions() {
    delete mView;
    mView = nullptr;
    SetViewEntries(false);
}

void cFSFMultiPlaneCamera::SelectTab(int32_t tab) {
    // Compared before SetValue, since afterwards the two would be equal and a change could no
    // longer be seen.
    const bool changed = mTabs->Value() != tab;
    mTabs->SetValue(tab);
    mTabs->NotifyChanged(0);
    if (changed && !mTabs->IsAnimated())
        OnTabChanged();
}

void cFSFMultiPlaneCamera::ShowPlane(int32_t index) {
    // The tab comes first, so that the plane is made current when the planes' manipulators are
    // already in place.
    SelectTab(1);
    mPlanes->SetValue(index);
    mPlanes->NotifyChanged(0);
}

void cFSFMultiPlaneCamera::ShowCamera() {
    SelectTab(0);
}

void cFSFMultiPlaneCamera::Import(const std::vector<cImportRow>& rows, int32_t firstSourceType) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const cImportRow& row = rows[i];
        if (!row.ticked)
            continue;
        mPlanes->CreateItem(0);
        // CreateItem appends, so the last plane is the one just made. It has also used up a
        // number, although the name is replaced next: after two imports into a fresh filter, a
        // plane added by hand gets number 3.
        cParameterGroup* plane = mPlanes->Plane(mPlanes->PlaneCount() - 1);
        plane->SetName(row.name);
        cImageSource picture;
        // The source number counts every row, ticked or not, so the rows must keep the order of
        // the sources. If only the third row is ticked, its plane gets firstSourceType + 2.
        picture.SelectType(firstSourceType + int32_t(i));
        cPlaneArray::Picture(plane)->SetValue(picture);
        cPlaneArray::Position(plane)->SetValue(cPathPoint3D{0, 0, row.depth, 0});
        // The lowest byte goes into the first member and the highest into the last, so the row
        // default 0xFFFF0000 is split into 0, 0, 255, 255.
        const cRGBAPixel colour{uint8_t(row.colour), uint8_t(row.colour >> 8), uint8_t(row.colour >> 16),
                                uint8_t(row.colour >> 24)};
        cPlaneArray::Colour(plane)->SetValue(colour);
    }
    // The planes tab is shown even when no row was ticked. If it was already selected, nothing
    // needs rebuilding, as CreateItem has added each plane's manipulator.
    SelectTab(1);
}

void cFSFMultiPlaneCamera::ImportClips(const std::vector<cImportRow>& rows) {
    Import(rows, cImageSource::kMenuClip);
}

void cFSFMultiPlaneCamera::ImportLayers(const std::vector<cImportRow>& rows) {
    Import(rows, cImageSource::kMenuLayer);
}

} // namespace nFilterStack
