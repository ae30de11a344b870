/*
 * Reads and edits the camera of the current clip and document on behalf of scripts. A handler
 * looks up its target, has its argument text parsed into the shared arrays CommandIntArgs and
 * CommandRealArgs, checks the numbers, and then changes the camera or appends an answer. The next
 * parse overwrites those arrays, so values needed later are copied out first. Key point edits go
 * straight into the clip's path and end in PathEdited, while path settings are changed on a copy
 * that is handed over for undo. Handlers that answer and change in one call report the state from
 * before the change.
 */
#include "mainwindow/camera_commands.h"

#include <algorithm>

#include "document/camera/camera_path_file.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "mainwindow/internal/command_words.h"
#include "script/command_dispatcher.h"
#include "script/command_shared.h"
#include "script/command_table.h"
#include "tools/camera/camera_tool.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/script_arguments.h"

namespace {

cWString PlacementAnswer(const cPlacement& p) {
    return cWString::Format(u"%f %f %f %f", p.x, p.y, p.rotation, p.zoom);
}

// The clip redrawn and, with the camera tool current, its panel refreshed.
void PathEdited(cMultiProject* clip) {
    clip->SetRedrawPending();
    cPaintContext& context = GetMainPaintContext();
    // AsCameraTool gives null while another tool is current, and then there is no camera panel to
    // refresh.
    if (AsCameraTool(context.tool) != nullptr) {
        RefreshCameraToolPanel(&context);
    }
}

// A script can list the keys by counting up from 0 until the answer is "none". The same word
// answers a negative index and a missing clip.
void CvCameraEnumPoints(cCommandContext& context, const cWString& arguments) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        AppendCommandResult(context, u"none");
        return;
    }
    ParseCommandNumbers(arguments, 1);
    const int32_t index = CommandIntArgs[0];
    const std::vector<cPlacement>& keys = clip->mCameraPath.mPoints;
    if (index < 0 || index >= int32_t(keys.size())) {
        AppendCommandResult(context, u"none");
        return;
    }
    AppendCommandResult(context, PlacementAnswer(keys[size_t(index)]));
}

// The key point of numbers 2 to 5; false when one of them is no number (NaN or infinite), which a path could not
// interpolate and its file could not keep: such a key is not stored. Far values are held as coordinates are.
bool PlacementFromArguments(cPlacement& placement) {
    // Relies on the caller having just parsed five numbers. Slot 0 is the key index, so the
    // placement starts at slot 1. The call also clamps the slot in place: 1e300 comes back as
    // 65536, and line by line the loop leaves the array ready to be copied.
    for (int32_t i = 1; i <= 4; ++i)
        if (!HoldCommandCoordinate(CommandRealArgs[i]))
            return false;
    placement = {CommandRealArgs[1], CommandRealArgs[2], CommandRealArgs[3], CommandRealArgs[4]};
    return true;
}

// The placement is checked before the path is touched, so a refused key leaves both the keys and
// the edited point as they were.
void CvCameraInsertPoint(cCommandContext& context, const cWString& arguments) {
    (void)context;
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    ParseCommandNumbers(arguments, 5);
    cPlacement placement;
    if (!PlacementFromArguments(placement)) {
        return;
    }
    cCameraPath& path = clip->mCameraPath;
    // The upper bound is the size itself, not the last index, because inserting at the end is
    // allowed. With three keys, 99 becomes 3 and appends, and -5 becomes 0 and inserts at the
    // front.
    const int32_t index = std::clamp(CommandIntArgs[0], 0, int32_t(path.mPoints.size()));
    path.mPoints.insert(path.mPoints.begin() + index, placement);
    // The new key becomes the edited one; its index is valid because the insert has already
    // happened.
    path.mEditedPoint = index;
    PathEdited(clip);
}

// Unlike an insert, a removal does not clamp: an index outside the keys removes nothing and keeps
// the edited point.
void CvCameraRemovePoint(cCommandContext& context, const cWString& arguments) {
    (void)context;
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    ParseCommandNumbers(arguments, 1);
    cCameraPath& path = clip->mCameraPath;
    const int32_t index = CommandIntArgs[0];
    if (index >= 0 && index < int32_t(path.mPoints.size())) {
        path.mPoints.erase(path.mPoints.begin() + index);
        // The size is read after the erase. A single remaining key becomes the edited one;
        // otherwise no key is, since the old index could now point at a different key or past the
        // end.
        path.mEditedPoint = path.mPoints.size() == 1 ? 0 : -1;
    }
    PathEdited(clip);
}

void CvCameraSetPoint(cCommandContext& context, const cWString& arguments) {
    (void)context;
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    ParseCommandNumbers(arguments, 5);
    cCameraPath& path = clip->mCameraPath;
    const int32_t index = CommandIntArgs[0];
    cPlacement placement;
    // The range test comes first, so the arguments are only examined for a key that exists. If
    // either test fails, the key and the edited point stay unchanged.
    if (index >= 0 && index < int32_t(path.mPoints.size()) && PlacementFromArguments(placement)) {
        path.mPoints[size_t(index)] = placement;
        path.mEditedPoint = index;
    }
    PathEdited(clip);
}

// Answers a placement without changing the path. Only the first word counts as the position, so "7
// more" is read as 7; no word at all answers "error".
void CvCameraInterpolation(cCommandContext& context, const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    if (words.Count() == 0) {
        AppendCommandResult(context, u"error");
        return;
    }
    ParseCommandNumbers(words[0], 1);
    const cMultiProject* clip = GetCurrentProject();
    // Keeps its default values when there is no clip, and that placement is then the answer. With
    // a clip but no keys, only x and y are replaced: a 640 x 480 clip gives 320 and 240, with
    // rotation 0 and zoom 1.
    cPlacement placement;
    if (clip != nullptr) {
        if (clip->mCameraPath.mPoints.empty()) {
            // No key: the camera centred in the clip.
            placement.x = clip->mWidth * 0.5;
            placement.y = clip->mHeight * 0.5;
        } else {
            clip->mCameraPath.Evaluate(CommandRealArgs[0], &placement);
        }
    }
    AppendCommandResult(context, PlacementAnswer(placement));
}

// The index of the first word equal to the keyword (case counts) that has a word after it, else -1.
int32_t ValueIndex(const cWStringList& words, const char16_t* keyword) {
    const cWString key(keyword);
    for (int32_t i = 0; i < words.Count(); ++i) {
        if (words[i] == key) {
            // The first match settles the search: in "mode 1 mode 2" the value is 1. A keyword
            // standing last has no value and counts as absent.
            return i + 1 < words.Count() ? i + 1 : -1;
        }
    }
    return -1;
}

void CvCameraPath(cCommandContext& context, const cWString& arguments) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    // Edits are made on this copy, so the clip still holds the old settings when the change is
    // recorded.
    cCameraPath copy = clip->mCameraPath;
    cWStringList words;
    SplitArguments(words, arguments);
    // Built before any edit, so it describes the old settings. It has the same keyword and value
    // form as the arguments, with the profile quoted because its text contains spaces, so a script
    // can keep the answer and pass it back to restore them.
    cWString answer = cWString::Format(u" mode %d profile \"", copy.mMode);
    answer += CameraPathProfile(copy).ToString();
    answer += cWString::Format(u"\" motionblur %f lockall %d lockx %d locky %d lockangle %d lockscale %d",
                               copy.mMotionBlur, int32_t(copy.mLockAll), int32_t(copy.mXLock), int32_t(copy.mYLock),
                               int32_t(copy.mRotationLock), int32_t(copy.mZoomLock));
    AppendCommandResult(context, answer);
    // A lone word such as "mode" has no value, so it counts as a query. Two or more words go on to
    // record a step, even if no keyword matches.
    if (words.Count() <= 1) {
        return;
    }
    auto flag = [&](const char16_t* keyword, uint8_t& field) {
        const int32_t i = ValueIndex(words, keyword);
        if (i >= 0) {
            // Normalised to 0 or 1, so "lockx 5" stores 1. An absent keyword leaves the field
            // alone.
            field = WordNumber(words[i]) != 0 ? 1 : 0;
        }
    };
    if (const int32_t i = ValueIndex(words, u"mode"); i >= 0) {
        copy.mMode = WordNumber(words[i]);
    }
    if (const int32_t i = ValueIndex(words, u"profile"); i >= 0) {
        cProfile profile = CameraPathProfile(copy);
        profile.FromString(words[i]);
        SetCameraPathProfile(copy, profile);
    }
    if (const int32_t i = ValueIndex(words, u"motionblur"); i >= 0) {
        ParseCommandNumbers(words[i], 1);
        // Held to the share of a frame the camera panel gives it; no number leaves it.
        if (double blur = CommandRealArgs[0]; HoldCommandNumber(blur, 0.0, 1.0)) {
            copy.mMotionBlur = blur;
        }
    }
    flag(u"lockall", copy.mLockAll);
    flag(u"lockx", copy.mXLock);
    flag(u"locky", copy.mYLock);
    flag(u"lockangle", copy.mRotationLock);
    flag(u"lockscale", copy.mZoomLock);
    // Nothing above has written to the clip; this call puts the copy into effect and makes all the
    // edits one undo step.
    RecordCameraPathChange(copy);
    PathEdited(clip);
}

// The antialiasing value is reported last, but the command takes no argument for it.
cWString CameraInfoAnswer(const cStoryboardCamera& camera) {
    return cWString::Format(u"%d %d %d %f %f %d", camera.width, camera.height, camera.fieldOrder, camera.frameRate,
                            camera.pixelAspectRatio, camera.antialiasing);
}

void CvCameraInfo(cCommandContext& context, const cWString& arguments) {
    cStoryboard* document = GetCurrentStoryboard();
    if (document == nullptr) {
        AppendCommandResult(context, u"");
        return;
    }
    cStoryboardCamera& camera = document->GetCamera();
    // Taken now because camera is a reference and its fields are overwritten further down.
    const cWString answer = CameraInfoAnswer(camera);
    cWString rest = arguments;
    cWString words[5];
    bool any = false;
    for (cWString& word : words) {
        rest = ExtractQuotedWord(rest, word);
        any = any || !word.IsEmpty();
    }
    // Without any word the call is a pure query. Once one is given, width and height are both
    // needed, since a missing number reads as 0 and is refused below.
    if (!any) {
        AppendCommandResult(context, answer);
        return;
    }
    auto number = [](const cWString& word) {
        ParseCommandNumbers(word, 1);
        return CommandRealArgs[0];
    };
    ParseCommandNumbers(words[0], 1);
    const int32_t width = CommandIntArgs[0];
    ParseCommandNumbers(words[1], 1);
    const int32_t height = CommandIntArgs[0];
    int32_t fieldOrder = 0;
    if (words[2].EqualsNoCase(cWString(u"lower"))) {
        fieldOrder = 1;
    } else if (words[2].EqualsNoCase(cWString(u"upper"))) {
        fieldOrder = 2;
    } else {
        ParseCommandNumbers(words[2], 1);
        // Numbers other than 1 and 2, and unknown words, fall back to 0.
        fieldOrder = CommandIntArgs[0] == 1 || CommandIntArgs[0] == 2 ? CommandIntArgs[0] : 0;
    }
    double frameRate = number(words[3]);
    double aspect = number(words[4]);
    // Catches zero, negative and NaN values, as NaN compares false. An infinite rate passes here
    // and is refused below, while 0.002 passes and is then raised to the minimum of 0.01.
    frameRate = frameRate > 0.001 ? frameRate : 25.0;
    aspect = aspect > 0.001 ? aspect : 1.0;
    // A format a project could not have is refused: a side beyond what the project file reads, a rate or an aspect
    // that is no number; far rates and aspects are held as the new-project panel holds them.
    const bool numbers = HoldCommandNumber(frameRate, kCommandMinFrameRate, kCommandMaxFrameRate) &&
                         HoldCommandNumber(aspect, kCommandMinPixelAspect, kCommandMaxPixelAspect);
    if (!numbers || width <= 0 || height <= 0 || width > kCommandMaxProjectSide || height > kCommandMaxProjectSide) {
        AppendCommandResult(context, u"");
        return;
    }
    // The fields are written only after all the checks, so a refused call leaves the whole format
    // unchanged.
    camera.width = width;
    camera.height = height;
    camera.fieldOrder = fieldOrder;
    camera.frameRate = frameRate;
    camera.pixelAspectRatio = aspect;
    if (cMultiProject* clip = GetCurrentProject()) {
        clip->SetRedrawPending();
    }
    AppendCommandResult(context, answer);
}

} // namespace

// The handlers have internal linkage, so scripts reach them through these table rows. A new
// handler needs a row here.
void InstallCameraCommands() {
    SetCommandHandler("cv_cameraenumpoints", CvCameraEnumPoints);
    SetCommandHandler("cv_camerainsertpoint", CvCameraInsertPoint);
    SetCommandHandler("cv_cameraremovepoint", CvCameraRemovePoint);
    SetCommandHandler("cv_camerasetpoint", CvCameraSetPoint);
    SetCommandHandler("cv_camerainterpolation", CvCameraInterpolation);
    SetCommandHandler("cv_camerapath", CvCameraPath);
    SetCommandHandler("cv_camerainfo", CvCameraInfo);
}
