#pragma once
// The MultiPlaneCamera filter: builds the frame from flat pictures (planes) placed in a 3D scene and seen through a
// perspective camera. Each plane shows a picture (the filter's input by default, a layer, another clip or any picture
// source), stands at a 3D position with a turn and a scale, may repeat in one or both directions, and is composed
// with a blend mode and an opacity; the camera has a position, a roll, a field of view and an optional depth of
// field. The output replaces the input: only the planes are drawn. On the canvas the camera or the planes are moved
// by their manipulators (by the selected tab); a separate 3D view window shows the scene from several sides, and an
// import dialog makes planes from the project's clips or the current clip's layers.
#include <cstdint>

#include "effects/filters/filter.h"
#include "effects/motion/multi_plane_camera_render.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "foundation/pointer_array.h"
#include "image/blending_modes.h"

namespace nFilterStack {

class cFSFMultiPlaneCamera3DView;
class cFSFMultiPlaneCamera;
class cMetaObject;
class cParameterAction;
class cParameterAngle;
class cParameterBoundedDouble;
class cParameterColor;
class cParameterImageSource;
class cParameterPoint2;
class cParameterPoint3;

namespace nFSFMPCLOCAL {

// The planes. Element: a group of picture, tile mode, anchor, position, rotation, scale, opacity, blur weight,
// blend mode and display colour.
class cPlaneArray : public cParameterGroupArray {
public:
    static constexpr int32_t kPictureChild = 0;
    static constexpr int32_t kTileModeChild = 1;
    static constexpr int32_t kAnchorChild = 2;
    static constexpr int32_t kPositionChild = 3;
    static constexpr int32_t kRotationChild = 4;
    static constexpr int32_t kScaleChild = 5;
    static constexpr int32_t kOpacityChild = 6;
    static constexpr int32_t kBlurWeightChild = 7;
    static constexpr int32_t kBlendModeChild = 8;
    static constexpr int32_t kColourChild = 9;

    explicit cPlaneArray(cFSFMultiPlaneCamera* filter);

    cWStringList ElementTypeNames() override;
    // Kind 0: a plane named by the counter, made current; its manipulator is added when a context is attached.
    void CreateItem(int32_t type) override;
    // Kind 0: the ten children with their keys.
    void CopyItem(cParameter* destination, cParameter* source, int32_t type) override;
    void RemoveCurrent() override;

    void ResetNameCounter() { mNameCounter = 1; }
    int32_t PlaneCount() const { return ChildCount(); }
    cParameterGroup* Plane(int32_t index) const;

    static cParameterImageSource* Picture(cParameterGroup* plane);
    static cParameterEnum<cRenderMultiPlaneCamera::eTileMode>* TileMode(cParameterGroup* plane);
    static cParameterPoint2* Anchor(cParameterGroup* plane);
    static cParameterPoint3* Position(cParameterGroup* plane);
    static cParameterAngle* Rotation(cParameterGroup* plane);
    static cParameterBoundedDouble* Scale(cParameterGroup* plane);
    static cParameterBoundedDouble* Opacity(cParameterGroup* plane);
    static cParameterBoundedDouble* BlurWeight(cParameterGroup* plane);
    static cParameterEnum<eBlendingModesRGBA>* BlendMode(cParameterGroup* plane);
    static cParameterColor* Colour(cParameterGroup* plane);

private:
    cFSFMultiPlaneCamera* mOwner;
    int32_t mNameCounter = 1;
};

} // namespace nFSFMPCLOCAL

class cFSFMultiPlaneCamera : public cFilter {
public:
    // The camera group's children.
    static constexpr int32_t kCameraPositionChild = 0;
    static constexpr int32_t kCameraTargetChild = 1;
    static constexpr int32_t kCameraRollChild = 2;
    static constexpr int32_t kCameraFieldOfViewChild = 4;
    static constexpr int32_t kCameraDepthOfFieldChild = 5;
    static constexpr int32_t kCameraFocusChild = 6;
    static constexpr int32_t kCameraQualityChild = 7;
    // The action's entries.
    static constexpr int32_t kActionView = 1;
    static constexpr int32_t kActionImport = 2;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "MultiPlaneCamera".
    static void Register();

    explicit cFSFMultiPlaneCamera(cFilterStack* stack);
    ~cFSFMultiPlaneCamera() override;

    cFilter* NewInstance() override;
    // The base's, then whether the 3D view is open ("3DViewOpened").
    bool Save(cConfigFile& file, const cFilePath& folder, const cWString& section) override;
    // The plane counter back to 1, the manipulators removed, the base's load; a saved open 3D view opens again.
    bool Load(cConfigFile& file, const cFilePath& folder, const cWString& section) override;
    // The camera parameters to their defaults (the field of view from the current clip's height).
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    // No keys, no planes, the camera at its defaults.
    void Reset() override;
    // Performs a chosen action; an open 3D view is asked to redraw.
    void ParameterListChanged(cParameter* parameter) override;
    bool IsInPlace() override { return false; }
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    cMetaHudContext* CreateHudContext() override;
    void DetachHud() override;
    // Keeps the manipulators in step with the selected tab and marks the current plane.
    void DrawHud(cMetaHudContext* context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // The 3D view, the import dialog or nothing, by the action's value; the value goes back to 0.
    void OnAction();
    void OnTabChanged();
    // An open 3D view is asked to redraw.
    void RefreshView();
    // Called by the 3D view: shows the planes tab with the plane current, or the camera tab.
    void ShowPlane(int32_t index);
    void ShowCamera();
    // Called when the 3D view is closed by the artist: the view is deleted and the action offers to open it again.
    void ResetViewActions();
    cParameterGroup* CameraGroup() const { return mCameraGroup; }

    // The manipulators of the selected tab, unless built.
    void BuildHud(cMetaHudContext* context);
    // A plane's manipulator.
    void AddPlaneHandle(cMetaHudContext* context, cParameterGroup* plane);
    void ClearHud(cMetaHudContext* context);
    // The begin callback of the manipulators: the plane of the manipulator becomes current.
    void SelectPlaneOfHandle(cMetaObject& object);

    // The import of planes: every ticked row makes a plane of the clip (or layer) at the row's depth.
    struct cImportRow {
        cWString name;
        bool ticked = true;
        uint32_t colour = 0xFFFF0000u;
        double depth = 0;
    };
    void RunImportDialog();
    void ImportClips(const std::vector<cImportRow>& rows);
    void ImportLayers(const std::vector<cImportRow>& rows);

    cParameterAction* Action() const { return mAction; }
    cParameterGroupEnum* Tabs() const { return mTabs; }
    cParameterPoint3* CameraPosition() const { return mPosition; }
    cParameterPoint3* CameraTarget() const { return mTarget; }
    cParameterAngle* Roll() const { return mRoll; }
    cParameterBoundedDouble* FieldOfView() const { return mFieldOfView; }
    cParameterBoundedDouble* DepthOfField() const { return mDepthOfField; }
    cParameterBoundedDouble* FocusDistance() const { return mFocus; }
    cParameterEnum<nImage8::eAAType>* Quality() const { return mQuality; }
    nFSFMPCLOCAL::cPlaneArray* Planes() const { return mPlanes; }
    cFSFMultiPlaneCamera3DView* View() const { return mView; }
    int32_t HandleCount() const { return mHandles.Count(); }
    cMetaObject* Handle(int32_t index) const { return static_cast<cMetaObject*>(mHandles[index]); }
    bool HudBuilt() const { return mBuilt != 0; }
    int32_t BuiltTab() const { return mBuiltTab; }

    // The default field of view for a clip height: the angle at which a plane of that height 1000 units in front of
    // the camera fills the frame.
    static double DefaultFieldOfView(int32_t clipHeight);

private:
    // The render's records of the planes in front of the camera, at the current values.
    cRenderMultiPlaneCamera::cPlaneList CollectPlanes() const;
    void SetViewEntries(bool open);
    // The tab selected and its change told (the manipulators follow it).
    void SelectTab(int32_t tab);
    void ResetCamera();
    void Import(const std::vector<cImportRow>& rows, int32_t firstSourceType);

    cParameterAction* mAction = nullptr;
    cParameterGroupEnum* mTabs = nullptr;
    cParameterGroup* mCameraGroup = nullptr;
    cParameterGroup* mPlanesGroup = nullptr;
    cParameterPoint3* mPosition = nullptr;
    cParameterPoint3* mTarget = nullptr;
    cParameterAngle* mRoll = nullptr;
    cParameterBoundedDouble* mFieldOfView = nullptr;
    cParameterBoundedDouble* mDepthOfField = nullptr;
    cParameterBoundedDouble* mFocus = nullptr;
    cParameterEnum<nImage8::eAAType>* mQuality = nullptr;
    nFSFMPCLOCAL::cPlaneArray* mPlanes = nullptr;
    cPointerArray mHandles;
    uint8_t mBuilt = 0;
    int32_t mBuiltTab = -1;
    cFSFMultiPlaneCamera3DView* mView = nullptr;
};

} // namespace nFilterStack
