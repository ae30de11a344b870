/*
 * Moves a clip's settings between the clip and its configuration text, and writes and reads
 * project templates. Clip settings go through mInformation: SaveClipInformation fills it and
 * LoadClipInformation reads it back, with the camera path handled by its own pair. Templates are
 * separate files: SaveProjectTemplate writes one from the current clip, CreateProjectFromTemplate
 * uses its format alone, and ApplyProjectTemplate adds its layers, colours and marks to an
 * existing clip. User texts, time, version and prompts come from replaceable hooks. Section and
 * key names form the file format, so each writer and its reader must change together.
 */
#include "document/clip_settings.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "config/project_templates.h"
#include "document/clip_frame_rate.h"
#include "document/color_groups.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/file_path.h"
#include "foundation/system_info.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"

namespace nClipInfo {

namespace {

cClipInfoHooks gDefaultHooks;
// Never null: it starts on the defaults and InstallHooks puts them back when given null, so
// Hooks() can dereference it unchecked.
cClipInfoHooks* gHooks = &gDefaultHooks;

const char16_t* const kInfo = u"Info";
const char16_t* const kCameraData = u"CameraData";
constexpr uint32_t kTextTemplatePrompt = 23003;
// A damaged file may claim any number of camera points; more than this are not read.
constexpr int32_t kMaxCameraPoints = 65536;

} // namespace

// The pointer is kept and not deleted here, so the hooks must live until others are installed.
void InstallHooks(cClipInfoHooks* hooks) {
    gHooks = hooks ? hooks : &gDefaultHooks;
}

cClipInfoHooks& Hooks() {
    return *gHooks;
}

// Gives local time. tm_year counts from 1900 and tm_mon from 0, so 100 and 0 print as 2000 and 01.
cWString FormatStampTime(time_t when) {
    struct tm parts {};
    localtime_r(&when, &parts);
    return cWString::Format(u"%04d:%02d:%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                            parts.tm_hour, parts.tm_min, parts.tm_sec);
}

cWString MakeAuthorText(const cWString& first, const cWString& second) {
    cWString text(first);
    // The blank is added only with a second text: "A" and "B" give "A B", while "A" and an empty
    // text give "A".
    if (!second.IsEmpty()) {
        text += u' ';
        text += second;
    }
    return text;
}

void WriteCreationInfo(cConfigFileInterface& information) {
    cClipInfoHooks& hooks = Hooks();
    const cWString first = hooks.GetUserText(1);
    const cWString second = hooks.GetUserText(2);
    // Read once, so that UserInfo3 and CreationDate hold the same time even when a second passes
    // in between.
    const cWString now = FormatStampTime(hooks.Now());
    const cWString version = hooks.GetVersionText();
    information.SetString(kInfo, u"UserInfo1", first);
    information.SetString(kInfo, u"UserInfo2", second);
    information.SetString(kInfo, u"UserInfo3", now);
    information.SetString(kInfo, u"CreateBy", MakeAuthorText(first, second));
    information.SetString(kInfo, u"CreationVersion", version);
    information.SetString(kInfo, u"CreationDate", now);
    information.SetString(kInfo, u"CreationOS", nOS::GetPlatformName());
    information.SetString(kInfo, u"CreationBuild", u"Nov  2 2017");
    cWString host(u"CRV Studio 11 (");
    host += version;
    host += u')';
    information.SetString(kInfo, u"CreationHost", host);
}

// The old keys must go before the first value is set, or clearing would take the new values with
// them. Point keys carry their index from 0, such as mPoints-2-X for the third point, and
// PathCount tells LoadCameraPath how many to read.
void SaveCameraPath(cConfigFileInterface& information, const cCameraPath& path) {
    // Written anew, so that a path that lost points leaves none of their keys behind. The keys go rather than the
    // section, which keeps the section in its place: a clip saved again gives the same text.
    information.EnumerateKeys(
        kCameraData, [](const cWString&, const cWString&, const cWString&, void*) -> int32_t { return -1; }, nullptr);
    information.SetBool(kCameraData, u"mLockAll", path.mLockAll != 0);
    const int32_t count = int32_t(path.mPoints.size());
    information.SetInt(kCameraData, u"PathCount", count);
    for (int32_t i = 0; i < count; ++i) {
        const cPlacement& point = path.mPoints[size_t(i)];
        information.SetDouble(kCameraData, cWString::Format(u"mPoints-%d-X", i), point.x);
        information.SetDouble(kCameraData, cWString::Format(u"mPoints-%d-Y", i), point.y);
        information.SetDouble(kCameraData, cWString::Format(u"mPoints-%d-Rotation", i), point.rotation);
        information.SetDouble(kCameraData, cWString::Format(u"mPoints-%d-ZoomFactor", i), point.zoom);
    }
    path.mProfile.Save(information, kCameraData, cWString(u"mProfile_"));
    information.SetInt(kCameraData, u"mMode", path.mMode);
    information.SetDouble(kCameraData, u"mMotionBlur", path.mMotionBlur);
    information.SetInt(kCameraData, u"mEditedPoint", path.mEditedPoint);
}

// Replaces the points of the path entirely, while mLockAll keeps its present value when the file
// has none. Every number read is brought into its valid range before it is stored.
void LoadCameraPath(cConfigFileInterface& information, cCameraPath& path) {
    path.mLockAll = information.GetBool(kCameraData, u"mLockAll", path.mLockAll != 0) ? 1 : 0;
    int32_t count = information.GetInt(kCameraData, u"PathCount", 0);
    // -5 becomes 0 and 100000 becomes 65536. Without the lower limit, a negative count would turn
    // into a huge size_t in the reserve below.
    count = count < 0 ? 0 : (count > kMaxCameraPoints ? kMaxCameraPoints : count);
    path.mPoints.clear();
    path.mPoints.reserve(size_t(count));
    // Points missing from the file read as 0 in every value, and so do values that are not finite numbers.
    const auto finite = [&information](const cWString& key) {
        const double value = information.GetDouble(kCameraData, key, 0.0);
        return std::isfinite(value) ? value : 0.0;
    };
    for (int32_t i = 0; i < count; ++i) {
        cPlacement point;
        point.x = finite(cWString::Format(u"mPoints-%d-X", i));
        point.y = finite(cWString::Format(u"mPoints-%d-Y", i));
        point.rotation = finite(cWString::Format(u"mPoints-%d-Rotation", i));
        point.zoom = finite(cWString::Format(u"mPoints-%d-ZoomFactor", i));
        path.mPoints.push_back(point);
    }
    path.mProfile.Load(information, kCameraData, cWString(u"mProfile_"));
    // A missing or unknown mode reads as kModeLocalSpline; the range check relies on kModeLinear
    // being the lowest value and kModeLocalSpline the highest.
    const int32_t mode = information.GetInt(kCameraData, u"mMode", cCameraPath::kModeLocalSpline);
    path.mMode = mode >= cCameraPath::kModeLinear && mode <= cCameraPath::kModeLocalSpline
                     ? mode
                     : cCameraPath::kModeLocalSpline;
    path.mMotionBlur = finite(cWString(u"mMotionBlur"));
    // A point being edited that the path does not hold is none.
    const int32_t edited = information.GetInt(kCameraData, u"mEditedPoint", -1);
    // Checked against the limited count: with 3 points, 2 is kept and 3 becomes -1.
    path.mEditedPoint = edited >= 0 && edited < count ? edited : -1;
}

// Fills mInformation only; nothing here writes it to disk. Members that are null are skipped, and
// what mInformation already holds for them stays as it was.
void SaveClipInformation(cMultiProject& clip) {
    cClipInfoHooks& hooks = Hooks();
    cConfigFile& information = clip.mInformation;
    information.SetString(kInfo, u"LastChangeBy", MakeAuthorText(hooks.GetUserText(1), hooks.GetUserText(2)));
    information.SetString(kInfo, u"LastChangeVersion", hooks.GetVersionText());
    information.SetString(kInfo, u"LastChangeDate", FormatStampTime(hooks.Now()));
    if (clip.mColorGroups != nullptr) {
        clip.mColorGroups->SaveWithDisplayFlags(information, cWString(u"GUIObjectColors"));
    }
    information.SetBool(u"XSheet", u"ShowXSheetOnly", clip.mXSheetViewState.mShowXSheetOnly != 0);
    // Saving the mixer needs the document as well, because the folder of its path is handed over
    // with the tracks.
    if (cStoryboard* document = clip.GetStoryboard(); document != nullptr && clip.mAudioMixer != nullptr) {
        nPlayback::Hooks().SaveMixerTracks(clip.mAudioMixer, nullptr, information, cWString(u"AUDIO"),
                                           document->GetPath().GetParent());
    }
    SaveCameraPath(information, clip.mCameraPath);
    if (clip.mGuidelines != nullptr) {
        nGuidelines::Hooks().SaveList(*clip.mGuidelines, information, cWString(u"Guideline"));
    }
    information.SetDouble(u"Layers", u"Attenuation", clip.mAttenuation);
    information.SetBool(u"Layers", u"AttenuationActivate", clip.mAttenuationActive != 0);
    information.SetDouble(u"LayersScribbles", u"CheckBoardValue1", clip.mCheckboardValue1);
    information.SetDouble(u"LayersScribbles", u"CheckBoardValue2", clip.mCheckboardValue2);
}

// Reads back what SaveClipInformation stored. The X-sheet flag falls back to the clip's present
// value, whereas attenuation and checkerboard values fall back to fixed numbers, so a missing key
// resets those.
void LoadClipInformation(cMultiProject& clip, bool skipAudio, nSound::cSoundSource* audioSource) {
    cConfigFile& information = clip.mInformation;
    if (clip.mColorGroups != nullptr) {
        clip.mColorGroups->LoadWithDisplayFlags(information, cWString(u"GUIObjectColors"));
    }
    clip.mXSheetViewState.mShowXSheetOnly =
        information.GetBool(u"XSheet", u"ShowXSheetOnly", clip.mXSheetViewState.mShowXSheetOnly != 0) ? 1 : 0;
    if (!skipAudio && clip.mAudioMixer != nullptr) {
        cStoryboard* document = clip.GetStoryboard();
        // A given source takes precedence. Without a document there is no search list to use, so
        // that case also goes through the source call, even with a null source.
        if (audioSource != nullptr || document == nullptr) {
            nPlayback::Hooks().LoadMixerTracksFromSource(clip.mAudioMixer, information, cWString(u"AUDIO"),
                                                         audioSource);
        } else {
            // The project's own folder joins the search lists before list 1 is fetched for the
            // mixer.
            document->AddProjectFolderToSearchLists();
            nPlayback::Hooks().LoadMixerTracks(clip.mAudioMixer, nullptr, information, cWString(u"AUDIO"),
                                               document->GetSearchList(1));
        }
    }
    LoadCameraPath(information, clip.mCameraPath);
    // The old list goes before the new one is made: loading must not see guidelines of the old one.
    nGuidelines::cGuidelineHooks& guidelines = nGuidelines::Hooks();
    if (clip.mGuidelines != nullptr) {
        guidelines.DeleteList(clip.mGuidelines);
        // CreateList receives the clip itself, so the member must not point at the deleted list
        // during that call, and it stays null if no list is made.
        clip.mGuidelines = nullptr;
    }
    clip.mGuidelines = guidelines.CreateList(&clip);
    if (clip.mGuidelines != nullptr) {
        guidelines.LoadList(*clip.mGuidelines, information, cWString(u"Guideline"));
        // A picture relinked while loading stays relinked when the clip's settings are read again (each time the
        // clip becomes current), and nobody is asked about it twice.
        guidelines.SaveList(*clip.mGuidelines, information, cWString(u"Guideline"));
    }
    clip.mAttenuation = information.GetDouble(u"Layers", u"Attenuation", 0.2);
    clip.mAttenuationActive = information.GetBool(u"Layers", u"AttenuationActivate", false) ? 1 : 0;
    clip.mCheckboardValue1 = information.GetDouble(u"LayersScribbles", u"CheckBoardValue1", 0.1);
    clip.mCheckboardValue2 = information.GetDouble(u"LayersScribbles", u"CheckBoardValue2", -0.1);
}

cWString FormatMarks(const cValueArray<int32_t>& marks) {
    cWString text;
    for (int32_t i = 0; i < marks.Count(); ++i) {
        // Each mark is followed by a blank, also the last: 3 and 12 give "3 12 ".
        // AppendTemplateMarks reads this form back without an extra mark for the end.
        text += cWString::Format(u"%d ", marks[i]);
    }
    return text;
}

// Replaces characters one for one, so "a/b:c" becomes "a_b_c" and the length stays the same.
// Letters outside a-z and A-Z become underscores too, and an empty name stays empty, which the
// caller has to check.
cWString MakeTemplateFileName(const cWString& typed) {
    cWString name;
    for (int32_t i = 0; i < typed.Length(); ++i) {
        const char16_t c = typed[i];
        const bool kept = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                          c == u' ' || c == u'-' || c == u'_' || c == u'.';
        name += kept ? c : u'_';
    }
    return name;
}

// Writes the clip's format, background, marks and one section per layer. Drawings are not
// included: a layer is stored by its settings and frame range alone.
void WriteProjectTemplate(cConfigFileInterface& file, cMultiProject& clip, const cWString& templateName) {
    const char16_t* const project = u"project";
    cFilePath clipPath(clip.mName);
    clipPath.RemoveExtension();
    file.SetString(project, u"projectname", clipPath.GetFileName());
    file.SetString(project, u"name", templateName);
    file.SetInt(project, u"width", clip.mWidth);
    file.SetInt(project, u"height", clip.mHeight);
    // Stored as the inverse of the clip's pixel aspect: 2 is written as 0.5, and
    // ReadTemplateFormat turns it back into 2. An aspect of 0 or less is written as 1, which also
    // avoids the division.
    file.SetDouble(project, u"aspectratio", clip.mPixelAspect > 0.0 ? 1.0 / clip.mPixelAspect : 1.0);
    const double rate = GetClipFrameRate(&clip);
    file.SetDouble(project, u"framerate", rate);
    file.SetInt(project, u"fieldorder", clip.mFieldOrder);
    file.SetInt(project, u"startframe", clip.GetStartFrame());
    file.SetColor(project, u"bgcolor1", clip.mBackgroundColor1);
    file.SetColor(project, u"bgcolor2", clip.mBackgroundColor2);
    // Only the mode bits are stored; the other background flags belong to the clip and not to the
    // template.
    file.SetInt(project, u"bgmode", int32_t(clip.mBackgroundFlags & cMultiProject::kBackgroundModeMask));
    file.SetString(project, u"marks", FormatMarks(clip.mMarks));
    // A clip without a current layer, or with one that is not found in its list, stores 0, so the
    // first layer becomes current when the template is applied.
    const int32_t current = clip.mCurrentLayer ? cMultiProject::GetLayerIndex(&clip, clip.mCurrentLayer) : -1;
    file.SetInt(project, u"currentlayer", current < 0 ? 0 : current);
    file.SetInt(project, u"layercount", clip.mLayerCount);
    for (int32_t n = 0; n < clip.mLayerCount; ++n) {
        const cLayer* layer = cMultiProject::GetLayerAt(&clip, n);
        // Stopping early leaves fewer sections than layercount says; ApplyProjectTemplate copes by
        // counting the sections that are there.
        if (!layer) {
            break;
        }
        const cWString section = cWString::Format(u"layer%d", n);
        file.SetString(section, u"name", layer->mName);
        file.SetInt(section, u"type", layer->mType);
        file.SetInt(section, u"density", layer->mDensity);
        // Written as a signed number, so flags with the top bit set appear negative;
        // AddTemplateLayer casts them back to the same bits.
        file.SetInt(section, u"flags", int32_t(layer->mFlags));
        file.SetInt(section, u"uicolor", layer->mColorGroup);
        file.SetInt(section, u"prebehavior", layer->mPreBehaviour);
        file.SetInt(section, u"postbehavior", layer->mPostBehaviour);
        file.SetInt(section, u"firstimage", layer->mFirstFrame);
        file.SetInt(section, u"lastimage", layer->mLastFrame);
        file.SetBool(section, u"small", layer->mSmall != 0);
        file.SetBool(section, u"allicons", layer->mAllIcons != 0);
    }
}

// Saves the current clip as a template under a name the user confirms. The clip's file name
// without extension is the suggestion, and a refused prompt or an unusable name ends the call
// before any folder or file is touched.
void SaveProjectTemplate() {
    cMultiProject* clip = GetCurrentProject();
    if (!clip) {
        return;
    }
    cFilePath clipPath(clip->mName);
    clipPath.RemoveExtension();
    cWString typed = clipPath.GetFileName();
    cClipInfoHooks& hooks = Hooks();
    // The text is passed in as the suggestion and holds the user's answer afterwards.
    if (!hooks.RequestString(nBase::nUserInteraction::LocalizedText(kTextTemplatePrompt), typed)) {
        return;
    }
    const cWString fileName = MakeTemplateFileName(typed);
    // "." and ".." survive the character filter but would name a folder, not a file in "templates".
    if (fileName.IsEmpty() || fileName.View() == u"." || fileName.View() == u"..") {
        return;
    }
    cFilePath folder = hooks.GetConfigFolder();
    folder.AppendComponent(cWString(u"templates"));
    // The templates folder is made on first use, since the file below is placed inside it.
    if (!folder.ExistsOnDisk()) {
        folder.MakeDirectory(true, 0777);
    }
    cFilePath path(folder);
    path.AppendComponent(fileName);
    cConfigFile file(path);
    file.Clear(); // a template saved again under the same name keeps nothing of the old one
    // The template keeps the name as typed, while the file name has the filtered form: "a/b" is
    // stored as the name in a file called "a_b".
    WriteProjectTemplate(file, *clip, typed);
    file.Save(); // a folder or file that cannot be written is not reported
}

// Reads the part of a template that a new document needs. The format is reset first, so old values
// never survive, but on false it may already hold the refused size: callers must go by the result.
bool ReadTemplateFormat(const cConfigFileInterface& file, cTemplateFormat& format) {
    const char16_t* const project = u"project";
    format = cTemplateFormat();
    // A missing width reads as 0 and refuses the template, while a missing height alone is taken
    // as 1080.
    format.width = file.GetInt(project, u"width", 0);
    format.height = file.GetInt(project, u"height", 1080);
    // A template without a size is not used; neither is one whose size no clip can have (the new-project panel
    // holds each side to 32000).
    constexpr int32_t kMostSide = 32000;
    if (format.width <= 0 || format.height <= 0 || format.width > kMostSide || format.height > kMostSide) {
        return false;
    }
    // A rate that is not a positive number gives the default; others are held where the new-project panel holds
    // typed ones.
    const double rate = file.GetDouble(project, u"framerate", 24.0);
    // Finite numbers above 0 are clamped, so 500 becomes 200 and 0.001 becomes 0.01; 0, negative
    // values and NaN give 24.
    format.frameRate = std::isfinite(rate) && rate > 0.0 ? std::clamp(rate, 0.01, 200.0) : 24.0;
    // The file holds the inverse of the pixel aspect: 0.5 gives 2, and 8 is first held to 4 and
    // gives 0.25.
    const double aspect = file.GetDouble(project, u"aspectratio", 1.0);
    // A ratio of 0 (or below, or no number) would give no pixel aspect at all: such a template keeps square pixels.
    // Others are held between 0.25 and 4, as typed ones are.
    format.pixelAspect = std::isfinite(aspect) && aspect > 0.0 ? 1.0 / std::clamp(aspect, 0.25, 4.0) : 1.0;
    format.startFrame = file.GetInt(project, u"startframe", 1);
    const int32_t fieldOrder = file.GetInt(project, u"fieldorder", 0);
    // Values other than 0, 1 and 2 fall back to 0.
    format.fieldOrder = fieldOrder >= 0 && fieldOrder <= 2 ? fieldOrder : 0;
    return true;
}

namespace {

// One "layer%d" section read into a new Image layer at the head of the clip's list; each key defaults to the new
// layer's own value. Null when the layer cannot be made.
cLayer* AddTemplateLayer(cMultiProject& clip, const cConfigFile& file, const cWString& section) {
    // A null third argument is not used here: the clip comes first, then null for the position,
    // then the type. The layer is made before its section is read, because its own values serve as
    // defaults.
    cLayer* layer = CreateLayer(&clip, nullptr, cLayer::kTypeImage);
    if (layer == nullptr) {
        return nullptr;
    }
    layer->mPostBehaviour = file.GetInt(section, u"postbehavior", layer->mPostBehaviour);
    layer->mPreBehaviour = file.GetInt(section, u"prebehavior", layer->mPreBehaviour);
    layer->mSmall = file.GetBool(section, u"small", layer->mSmall != 0) ? 1 : 0;
    layer->mDensity = file.GetInt(section, u"density", layer->mDensity);
    layer->mFlags = uint32_t(file.GetInt(section, u"flags", int32_t(layer->mFlags)));
    layer->mAllIcons = file.GetBool(section, u"allicons", layer->mAllIcons != 0) ? 1 : 0;
    layer->mFirstFrame = file.GetInt(section, u"firstimage", layer->mFirstFrame);
    layer->mLastFrame = file.GetInt(section, u"lastimage", layer->mLastFrame);
    layer->mName = file.GetString(section, u"name", layer->mName);
    layer->mColorGroup = file.GetInt(section, u"uicolor", layer->mColorGroup);
    // Only Sequence and Scribbles layers are made as such; every other type stays an Image layer.
    const int32_t type = file.GetInt(section, u"type", layer->mType);
    // Conversion comes last, after the layer has received its name, range and flags.
    if (type == cLayer::kTypeSequence) {
        layer->ConvertToSequence();
    } else if (type == cLayer::kTypeScribbles) {
        layer->ConvertToScribbles();
    }
    return layer;
}

// The marks text: a mark per blank-separated piece, an empty piece being mark 0; the piece after a last blank counts
// only when it holds something.
void AppendTemplateMarks(cValueArray<int32_t>& marks, const cWString& text) {
    int32_t start = 0;
    // The loop runs one step past the text so that a last piece without a blank behind it is
    // handled as well. "3 12 " gives 3 and 12, while "3  5" with two blanks gives 3, 0 and 5.
    for (int32_t i = 0; i <= text.Length(); ++i) {
        if (i < text.Length() && text[i] != u' ') {
            continue;
        }
        if (i < text.Length() || i > start) {
            marks.Append(cWString(text.Text() + start, i - start).ToInt());
        }
        start = i + 1;
    }
}

} // namespace

// Adds a template to an existing clip: start frame and background are replaced, layers and marks
// are added. The clip's former current layer is removed only when the template supplies a new
// current one. Missing keys mostly keep the clip's present values.
void ApplyProjectTemplate(cMultiProject& clip, const cFilePath& path) {
    const char16_t* const project = u"project";
    const cConfigFile file(path);
    clip.SetStartFrame(file.GetInt(project, u"startframe", clip.GetStartFrame()));
    clip.mBackgroundColor1 = file.GetColor(project, u"bgcolor1", clip.mBackgroundColor1);
    clip.mBackgroundColor2 = file.GetColor(project, u"bgcolor2", clip.mBackgroundColor2);
    const uint32_t mode = uint32_t(file.GetInt(project, u"bgmode", int32_t(clip.mBackgroundFlags)));
    // Clears the mode bits and puts in those of the template, so every other flag of the clip
    // survives, whatever number the file holds.
    clip.mBackgroundFlags = (clip.mBackgroundFlags & ~cMultiProject::kBackgroundModeMask) |
                            (mode & cMultiProject::kBackgroundModeMask);
    // WriteProjectTemplate does not write this key, so a template made there keeps the present
    // display mode.
    SetFrameDisplayMode(file.GetInt(project, u"modetimecode", GetFrameDisplayMode()));
    const int32_t current = file.GetInt(project, u"currentlayer", 0);
    // Without the key, as many layers are made as the clip has now, each with default settings.
    int32_t count = file.GetInt(project, u"layercount", clip.mLayerCount);
    // A stored count names layer sections: it is clipped to the sections the file holds, from the first on.
    if (file.HasKey(project, u"layercount")) {
        int32_t held = 0;
        // The count ends at the first gap: with 5 stored and sections 0, 1 and 3 in the file, held
        // is 2 and layer3 is not read.
        while (held < count && file.HasSection(cWString::Format(u"layer%d", held))) {
            ++held;
        }
        count = held;
    }
    // Remembered before the new layers are made, because it is the one they replace.
    cLayer* const oldCurrent = clip.mCurrentLayer;
    // Made from the last section to the first, each at the head: the finished stack is in the written order.
    cLayer* newCurrent = nullptr;
    for (int32_t i = count - 1; i >= 0; --i) {
        cLayer* layer = AddTemplateLayer(clip, file, cWString::Format(u"layer%d", i));
        // An index outside the sections read matches no layer; newCurrent then stays null and the
        // old current layer is kept.
        if (layer != nullptr && i == current) {
            newCurrent = layer;
        }
    }
    // Appended to the marks the clip already has, so applying a template twice adds them twice.
    AppendTemplateMarks(clip.mMarks, file.GetString(project, u"marks", u""));
    if (newCurrent != nullptr) {
        // The current clip changes its selection through SelectLayerAndFrame; for another clip
        // only the field is set, leaving the selection on screen alone.
        if (clip.mIsCurrent != 0) {
            SelectLayerAndFrame(newCurrent, 0);
        } else {
            clip.mCurrentLayer = newCurrent;
        }
        // Done after the new layer is current, so mCurrentLayer does not point at a deleted layer.
        // The old one is deleted only if unlinking hands it back; other existing layers stay.
        if (oldCurrent != nullptr && cMultiProject::UnlinkLayer(&clip, oldCurrent) == oldCurrent) {
            DeleteLayer(oldCurrent);
        }
    }
    // Adding and deleting layers here is not recorded for undo, so steps from before the change
    // are dropped rather than applied to a different layer stack.
    if (cUndoHistory* history = clip.GetUndoHistory()) {
        history->Clear();
    }
}

// Uses only size, rate, pixel aspect, field order and start frame; layers, colours and marks need
// ApplyProjectTemplate afterwards. Returns null when the template's size is refused.
cMultiProject* CreateProjectFromTemplate(const cFilePath& path, const cWString& name) {
    const cConfigFile file(path);
    cTemplateFormat format;
    if (!ReadTemplateFormat(file, format)) {
        return nullptr;
    }
    return CreateProjectDocument(format.width, format.height, name, format.frameRate, format.pixelAspect,
                                 format.fieldOrder, format.startFrame);
}

} // namespace nClipInfo

void cMultiProject::LoadTemplate(cMultiProject* clip, const cWString& fileName) {
    if (clip == nullptr) {
        return;
    }
    // A name that is not one plain file name names no template: every value reads as its default.
    const cFilePath folder = ProjectTemplatesFolder();
    // Both conditions matter: an empty folder would leave a relative path, and the name check
    // keeps the file directly inside the templates folder.
    const bool named = !folder.GetText().IsEmpty() && cFilePath::IsSafeComponent(fileName);
    nClipInfo::ApplyProjectTemplate(*clip, named ? cFilePath::Combine(folder, fileName) : cFilePath());
}

void cMultiProject::ResetSettings() {
    // Cleared first, because clearing after StoreStack would remove the stack just stored.
    mSettings.Clear();
    nEffectStackPanel::Hooks().StoreStack(mSettings);
}

void cMultiProject::LoadEffectStack() {
    nEffectStackPanel::Hooks().LoadStack(mSettings);
}

namespace {

const char16_t* const kLayerDefault = u"LayerDefault";

int32_t ReadDefault(const char16_t* key, int32_t present) {
    // The present value goes along as the default text, so a missing key returns it unchanged: 3
    // becomes "3" and then 3 again.
    return nClipInfo::Hooks().GetConfigString(kLayerDefault, key, cWString::Format(u"%d", present)).ToInt();
}

void WriteDefault(const char16_t* key, int32_t value) {
    nClipInfo::Hooks().SetConfigString(kLayerDefault, key, cWString::Format(u"%d", value));
}

} // namespace

// Takes the stored defaults for new layers into the shared LayerDefaults object. A key that is
// missing keeps the present value, and any nonzero number counts as true for the switches.
void LoadLayerDefaults() {
    cLayerDefaults& defaults = LayerDefaults();
    defaults.autoBreakInstance = ReadDefault(u"AutoBreakInstance", defaults.autoBreakInstance) != 0;
    // The key name differs from the field name; SaveLayerDefaults uses the same pair, and changing
    // one side alone would lose the setting.
    defaults.autoCreateInstance = ReadDefault(u"AutoStretchLayer", defaults.autoCreateInstance) != 0;
    defaults.colorGroup = ReadDefault(u"Group", defaults.colorGroup);
    defaults.preBehaviour = ReadDefault(u"PreBehavior", defaults.preBehaviour);
    defaults.postBehaviour = ReadDefault(u"PostBehavior", defaults.postBehaviour);
    defaults.lockPosition = ReadDefault(u"LockPosition", defaults.lockPosition) != 0;
}

// Writes the six values that LoadLayerDefaults reads, with switches stored as 0 or 1.
void SaveLayerDefaults() {
    const cLayerDefaults& defaults = LayerDefaults();
    WriteDefault(u"AutoBreakInstance", defaults.autoBreakInstance);
    WriteDefault(u"AutoStretchLayer", defaults.autoCreateInstance);
    WriteDefault(u"Group", defaults.colorGroup);
    WriteDefault(u"PreBehavior", defaults.preBehaviour);
    WriteDefault(u"PostBehavior", defaults.postBehaviour);
    WriteDefault(u"LockPosition", defaults.lockPosition);
}
