/*
 * Runs the camera tool, which edits the camera path stored in the current clip: it steps and
 * nudges the path's current key, loads and saves the path as a file, and drives an editor for the
 * path's timing profile. Key edits and loads work on a copy of the path and hand it to
 * RecordCameraPathChange, then ask for a redraw and refresh the panel. Profile edits go straight
 * into the clip's path, and the tool's workingProfile keeps the earlier profile until a commit
 * records the change. Context changes flow the other way, from the clip into workingProfile, the
 * panel and an open editor. The editor is reached through replaceable hooks, and gEditorTool
 * remembers which tool opened it.
 */
#include "tools/camera/camera_tool.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "config/config_access.h"
#include "config/localisation.h"
#include "document/camera/camera_path_file.h"
#include "document/clip_frame_rate.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "document/file/project_file.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/result_code.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"
#include "gui/file_browser.h"
#include "gui/requester.h"
#include "shell/desktop_services.h"
#include "tools/camera/internal/camera_panel.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool_registry.h"

// Named rather than anonymous: the tools' sources are compiled together in batches.
namespace nCameraToolRecord {

constexpr uint32_t kTextCameraTool = 9582050;
constexpr uint32_t kTextTimingProfile = 9582113;
constexpr uint32_t kTextCannotRead = 9582300;
constexpr uint32_t kTextDamaged = 9582301;
constexpr uint32_t kTextCannotWrite = 9582302;
// The path's default timing curve.
constexpr int32_t kDefaultProfilePreset = 10;
// The drawing-mode code of the tool.
constexpr uint32_t kCameraDrawingMode = 26;
// The context changes the tool follows: the frame moved, the path changed, another clip.
constexpr uint32_t kReasonFrame = 4;
// The same low 16 bits as kReasonFrame with bit 16 set; both are handled alike.
constexpr uint32_t kReasonFrameOther = 0x10004;
constexpr uint32_t kReasonPathChanged = 13;
constexpr uint32_t kReasonClip = 7;

// CameraPathProfile and SetCameraPathProfile must use the same prefix, or a stored profile would
// not be found again.
const cWString& StoredPrefix() {
    static const cWString prefix(u"mProfile_");
    return prefix;
}

cMultiProject* Clip() {
    return GetCurrentProject();
}

// The current key of the clip's path, or null.
cPlacement* CurrentKey(cCameraPath& path) {
    // An index outside the points, such as -1, or 0 on an empty path, gives null. The result
    // points into the path passed in, so it is valid only while that path lives and its points are
    // not resized.
    if (path.mEditedPoint < 0 || size_t(path.mEditedPoint) >= path.mPoints.size()) {
        return nullptr;
    }
    return &path.mPoints[size_t(path.mEditedPoint)];
}

// Null for a null context as well as for a context that holds another kind of tool.
cCameraTool* ContextCameraTool(cPaintContext* ctx) {
    return ctx != nullptr ? AsCameraTool(ctx->tool) : nullptr;
}

// One size-key edit of the current key; locked path: the warning sound and nothing else.
void EditCurrentKey(cPaintContext* ctx, void (*edit)(cCameraPath& path, cPlacement& key, int32_t value),
                    int32_t value) {
    cMultiProject* clip = Clip();
    if (clip == nullptr) {
        return;
    }
    if (clip->mCameraPath.mLockAll != 0) {
        PlayFeedbackSound(0);
        return;
    }
    // The edit is made on a copy, so a path without a current key is left without any record, and
    // the clip's own path is not touched before RecordCameraPathChange gets the new state.
    cCameraPath after = clip->mCameraPath;
    cPlacement* key = CurrentKey(after);
    if (key == nullptr) {
        return;
    }
    edit(after, *key, value);
    RecordCameraPathChange(after);
    clip->SetRedrawPending();
    RefreshCameraToolPanel(ctx);
}

// A nonzero flag turns the key by 1.0, zero adds 0.01 to its zoom. A locked channel leaves its
// value as it is without a sound; only mLockAll, checked in EditCurrentKey, plays one.
void CameraIncrease(cPaintContext* ctx, int32_t flag) {
    EditCurrentKey(
        ctx,
        [](cCameraPath& path, cPlacement& key, int32_t turn) {
            if (turn != 0) {
                key.rotation += path.mRotationLock == 0 ? 1.0 : 0.0;
            } else if (path.mZoomLock == 0) {
                key.zoom += 0.01;
            }
        },
        flag);
}

// The mirror of CameraIncrease, with the same steps and locks: a zoom of 1.00 becomes 0.99, a
// rotation of 0 becomes -1.
void CameraDecrease(cPaintContext* ctx, int32_t flag) {
    EditCurrentKey(
        ctx,
        [](cCameraPath& path, cPlacement& key, int32_t turn) {
            if (turn != 0) {
                key.rotation -= path.mRotationLock == 0 ? 1.0 : 0.0;
            } else if (path.mZoomLock == 0) {
                key.zoom -= 0.01;
            }
        },
        flag);
}

void CameraNudge(cPaintContext* ctx, uint32_t directions, int32_t amount) {
    // The per-channel locks do not hold the nudge back.
    cMultiProject* clip = Clip();
    if (clip == nullptr) {
        return;
    }
    if (clip->mCameraPath.mLockAll != 0) {
        PlayFeedbackSound(0);
        return;
    }
    cCameraPath after = clip->mCameraPath;
    cPlacement* key = CurrentKey(after);
    if (key == nullptr) {
        return;
    }
    // The directions are independent bits, so diagonals work: left and up together with an amount
    // of 10 take a key from (100, 50) to (90, 40). Opposite bits cancel out.
    if ((directions & kToolNudgeLeft) != 0) {
        key->x -= amount;
    }
    if ((directions & kToolNudgeRight) != 0) {
        key->x += amount;
    }
    if ((directions & kToolNudgeUp) != 0) {
        key->y -= amount;
    }
    if ((directions & kToolNudgeDown) != 0) {
        key->y += amount;
    }
    RecordCameraPathChange(after);
    clip->SetRedrawPending();
    RefreshCameraToolPanel(ctx);
}

void MoveEditorMarker(cCameraTool* tool) {
    cMultiProject* clip = Clip();
    if (tool->profileEditor == nullptr || clip == nullptr) {
        return;
    }
    const int32_t last = clip->GetLastFrame();
    // The marker runs from 0 to 1 over the clip: frame 50 with a last frame of 200 gives 0.25. The
    // cast keeps the division from being a whole-number one, and a clip whose last frame is 0 gets
    // 0 instead of a division by zero.
    const double position = last > 0 ? double(clip->mCurrentFrame) / last : 0.0;
    nCameraToolHooks::Hooks().SetProfileEditorMarker(
        tool->profileEditor, position,
        FormatFrame(clip->mCurrentFrame + clip->GetStartFrame(), GetClipFrameRate(clip)));
}

void CameraContextChanged(cPaintContext* ctx, uint32_t reason) {
    cCameraTool* tool = ContextCameraTool(ctx);
    cMultiProject* clip = Clip();
    if (tool == nullptr || clip == nullptr) {
        return;
    }
    // Refreshed before the switch, whatever the reason, because the cases below copy it into the
    // editor and CameraProfileCommitted takes it as the profile before the edit.
    tool->workingProfile = CameraPathProfile(clip->mCameraPath);
    switch (reason) {
    case kReasonFrame:
    case kReasonFrameOther:
        MoveEditorMarker(tool);
        RefreshCameraToolPanel(ctx);
        break;
    case kReasonPathChanged:
        RefreshCameraToolPanel(ctx);
        if (tool->profileEditor != nullptr) {
            tool->editedProfile = tool->workingProfile;
            nCameraToolHooks::Hooks().SetProfileEditorProfile(tool->profileEditor, tool->editedProfile);
        }
        break;
    // Unlike a path change, another clip also moves the marker, since its current and last frames
    // can differ.
    case kReasonClip:
        if (tool->profileEditor != nullptr) {
            tool->editedProfile = tool->workingProfile;
            nCameraToolHooks::Hooks().SetProfileEditorProfile(tool->profileEditor, tool->editedProfile);
            MoveEditorMarker(tool);
        }
        RefreshCameraToolPanel(ctx);
        break;
    default:
        break;
    }
}

// Fills both the save and the load slot: the tool keeps no preset, and 0 is returned with the file
// untouched.
int32_t CameraNoPreset(cTool* tool, tConfigFileHandle file, const cWString& section) {
    (void)tool;
    (void)file;
    (void)section;
    return 0;
}

// Nothing is copied from the original, as the path and its profile belong to the clip and not to
// the tool.
cTool* CameraClone(const cTool* tool) {
    (void)tool;
    return NewCameraTool();
}

void CameraFree(cTool* tool, int32_t flags) {
    (void)flags;
    auto* camera = static_cast<cCameraTool*>(tool);
    if (camera->profileEditor != nullptr) {
        void* editor = camera->profileEditor;
        // Cleared before the hook is called, so that code reached from closing the editor already
        // sees a tool without one.
        camera->profileEditor = nullptr;
        nCameraToolHooks::Hooks().CloseProfileEditor(editor);
    }
    // The panel may have gone before the tool, so the pointer is checked before it is used. Its
    // user data is cleared first, so the panel holds no link to the tool while it is being
    // deleted.
    if (camera->panel != nullptr && IsRequesterValid(camera->panel)) {
        cAIRequester* panel = camera->panel;
        camera->panel = nullptr;
        cAIRequester::SetUserData(panel, nullptr);
        delete panel;
    }
    ReleaseToolDisplayName(tool);
    delete camera;
}

cTool* MakeCameraTool() {
    return NewCameraTool();
}

nCameraToolHooks::cCameraToolHooks gDefaultHooks;
// Never null: InstallHooks puts the defaults back when it is given null.
nCameraToolHooks::cCameraToolHooks* gHooks = &gDefaultHooks;

// The tool whose timing editor is open (one editor at a time).
cCameraTool* gEditorTool = nullptr;

// The localised text serves as the format string and must take the path as its one text argument.
void NameProblem(uint32_t text, const cFilePath& path) {
    nBase::nUserInteraction::WarningDefaultButton(
        cWString::Format(GetLocalizedText(text).Text(), path.GetText().Text()));
}

} // namespace nCameraToolRecord

namespace nCameraToolHooks {
cCameraToolHooks& Hooks() {
    return *nCameraToolRecord::gHooks;
}
// The hooks are not owned here; the caller must keep them alive until others, or null, are
// installed.
void InstallHooks(cCameraToolHooks* hooks) {
    nCameraToolRecord::gHooks = hooks != nullptr ? hooks : &nCameraToolRecord::gDefaultHooks;
}
} // namespace nCameraToolHooks

cTool* NewCameraTool() {
    auto* tool = new (std::nothrow) cCameraTool();
    if (tool == nullptr) {
        return nullptr;
    }
    // Must come before the slots below are set, since it gives the base its default slots and
    // would overwrite them.
    InitToolBase(tool);
    tool->drawingMode = nCameraToolRecord::kCameraDrawingMode;
    tool->Free = nCameraToolRecord::CameraFree;
    tool->BuildPanel = BuildCameraPanel;
    tool->SavePreset = nCameraToolRecord::CameraNoPreset;
    tool->LoadPreset = nCameraToolRecord::CameraNoPreset;
    tool->Clone = nCameraToolRecord::CameraClone;
    tool->IncreaseParameter = nCameraToolRecord::CameraIncrease;
    tool->DecreaseParameter = nCameraToolRecord::CameraDecrease;
    tool->Nudge = nCameraToolRecord::CameraNudge;
    tool->ContextChanged = nCameraToolRecord::CameraContextChanged;
    tool->panel = nullptr;
    tool->profileEditor = nullptr;
    SetToolDisplayName(tool, GetLocalizedText(nCameraToolRecord::kTextCameraTool));
    return tool;
}

// The Free slot serves as the type mark, so a camera tool whose Free is replaced would no longer
// be recognised.
cCameraTool* AsCameraTool(cTool* tool) {
    return tool != nullptr && tool->Free == nCameraToolRecord::CameraFree ? static_cast<cCameraTool*>(tool) : nullptr;
}

void RegisterCameraTool() {
    RegisterToolFactory(kToolKindCamera, nCameraToolRecord::MakeCameraTool);
}

// The path keeps its profile as stored keys, so they are carried into a cProfile through a config
// file in memory. A path without keys gives the default preset.
cProfile CameraPathProfile(const cCameraPath& path) {
    cProfile profile(nCameraToolRecord::kDefaultProfilePreset);
    if (!path.mProfile.mKeys.empty()) {
        cConfigFile keys;
        const cWString section(u"Camera");
        path.mProfile.Save(keys, section, nCameraToolRecord::StoredPrefix());
        profile.Load(keys, section, nCameraToolRecord::StoredPrefix());
    }
    return profile;
}

double CameraPathProfileValue(const cCameraPath& path, double x) {
    if (path.mProfile.mKeys.empty()) {
        // The default profile is the straight rising one.
        return x;
    }
    static std::vector<std::pair<cWString, cWString>> cachedKeys;
    static cProfile cached;
    // One profile is cached for all callers and rebuilt when the keys differ. The first call
    // always builds it, because cachedKeys starts empty and empty keys have already returned
    // above. Calls that alternate between paths with different keys rebuild it each time.
    if (cachedKeys != path.mProfile.mKeys) {
        cached = CameraPathProfile(path);
        cachedKeys = path.mProfile.mKeys;
    }
    return cached.GetValue(1.0 - x);
}

// The reverse of CameraPathProfile, through the same section and prefix. Nothing is recorded here;
// that is left to the caller.
void SetCameraPathProfile(cCameraPath& path, const cProfile& profile) {
    cConfigFile keys;
    const cWString section(u"Camera");
    profile.Save(keys, section, nCameraToolRecord::StoredPrefix());
    path.mProfile.Load(keys, section, nCameraToolRecord::StoredPrefix());
}

bool LoadCameraPathFrom(cCameraTool* tool, const cFilePath& chosen) {
    cMultiProject* clip = nCameraToolRecord::Clip();
    if (clip == nullptr) {
        return false;
    }
    const cFilePath path = WithCameraPathExtension(chosen);
    // Starts as a copy of the clip's path, so whatever the reader does not set keeps its present
    // value, and a failed read leaves the clip unchanged.
    cCameraPath loaded = clip->mCameraPath;
    const int32_t result = ReadCameraPathFile(path, loaded);
    if (result != 0) {
        // The reader's code "frmt" is reported as a damaged file, any other nonzero code as one
        // that cannot be read.
        nCameraToolRecord::NameProblem(
            result == FourCC("frmt") ? nCameraToolRecord::kTextDamaged : nCameraToolRecord::kTextCannotRead, path);
        return false;
    }
    RecordCameraPathChange(loaded);
    clip->SetRedrawPending();
    // The tool may be null; the path is then loaded all the same.
    if (tool != nullptr) {
        tool->workingProfile = CameraPathProfile(clip->mCameraPath);
    }
    RefreshCameraToolPanel(&GetMainPaintContext());
    return true;
}

bool SaveCameraPathTo(const cFilePath& chosen) {
    const cMultiProject* clip = nCameraToolRecord::Clip();
    if (clip == nullptr) {
        return false;
    }
    const cFilePath path = WithCameraPathExtension(chosen);
    // Asked after the extension is settled, so that the question concerns the very file that will
    // be written. A refusal returns false without a warning.
    if (path.Exists() && !nProjectFile::Hooks().ConfirmOverwrite(path)) {
        return false;
    }
    // The profile is written every time, the default one too.
    cCameraPath written = clip->mCameraPath;
    // Set on the copy, so that saving does not give the clip's path keys it did not have.
    SetCameraPathProfile(written, CameraPathProfile(clip->mCameraPath));
    if (WriteCameraPathFile(path, written) != 0) {
        nCameraToolRecord::NameProblem(nCameraToolRecord::kTextCannotWrite, path);
        return false;
    }
    return true;
}

// Applies an edit to the clip without recording it. The tool's workingProfile is left alone, so
// that CameraProfileCommitted can still find the profile from before the edit.
void CameraProfileChanged(const cProfile& profile) {
    cMultiProject* clip = nCameraToolRecord::Clip();
    if (clip == nullptr) {
        return;
    }
    SetCameraPathProfile(clip->mCameraPath, profile);
    clip->SetRedrawPending();
    RefreshCameraToolPanel(&GetMainPaintContext());
}

void CameraProfileCommitted(const cProfile& profile) {
    cMultiProject* clip = nCameraToolRecord::Clip();
    if (clip == nullptr) {
        return;
    }
    SetCameraPathProfile(clip->mCameraPath, profile);
    // The clip already holds the new profile, so the earlier state is rebuilt: a copy of the path
    // with workingProfile put back. The two then differ in the profile alone.
    cCameraPath before = clip->mCameraPath;
    cCameraTool* tool = nCameraToolRecord::gEditorTool != nullptr ? nCameraToolRecord::gEditorTool
                                                                  : AsCameraTool(GetMainPaintContext().tool);
    if (tool != nullptr) {
        SetCameraPathProfile(before, tool->workingProfile);
        // Moved on only after the old value has been used; the next commit measures from here.
        tool->workingProfile = profile;
    }
    RecordCameraPathChange(before, clip->mCameraPath);
    clip->SetRedrawPending();
    RefreshCameraToolPanel(&GetMainPaintContext());
}

// Only forgets the editor and does not close it. Does nothing when no tool is noted as its owner.
void CameraProfileEditorClosed() {
    if (nCameraToolRecord::gEditorTool != nullptr) {
        nCameraToolRecord::gEditorTool->profileEditor = nullptr;
        nCameraToolRecord::gEditorTool = nullptr;
    }
}

// The timing editor on the clip's profile, named text 9582113.
void OpenCameraProfileEditor(cCameraTool* tool) {
    cMultiProject* clip = nCameraToolRecord::Clip();
    if (tool == nullptr || clip == nullptr) {
        return;
    }
    const cWString& name = GetLocalizedText(nCameraToolRecord::kTextTimingProfile);
    cProfile named(name);
    // Passing the curve as text gives the clip's profile to an object constructed with the
    // localised name.
    named.FromString(CameraPathProfile(clip->mCameraPath).ToString());
    tool->editedProfile = named;
    SetCameraPathProfile(clip->mCameraPath, named);
    tool->workingProfile = tool->editedProfile;
    const bool wasOpen = tool->profileEditor != nullptr;
    // The present handle is passed in and replaced by the one returned. If that is null, no tool
    // is noted as the editor's owner.
    tool->profileEditor = nCameraToolHooks::Hooks().OpenProfileEditor(tool->profileEditor, tool->editedProfile, name);
    nCameraToolRecord::gEditorTool = tool->profileEditor != nullptr ? tool : nullptr;
    // An editor that was already open keeps its marker; a new one needs it placed.
    // MoveEditorMarker returns at once if opening failed.
    if (!wasOpen) {
        nCameraToolRecord::MoveEditorMarker(tool);
    }
}
