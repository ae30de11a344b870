/*
 * Exports a clip as a JSON description plus one image file for each distinct image of its exported
 * layers. SaveProject runs the whole export: BuildDescription makes the JSON text and fills a list
 * of layer entries, the text is written, and WriteLayerImages then renders the files that the
 * entries name. Those entries are the link between the two halves, so the paths in the JSON and
 * the files on disk come from the same strings. The patterns, excluded names, image saver and
 * output path must be set beforehand, because both halves read them from the object.
 */
#include "formats/savers/ae_saver.h"

#include <jansson.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "document/clip_frame_rate.h"
#include "document/color_groups.h"
#include "document/document.h"
#include "document/image_list.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "formats/internal/export_file_names.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"
#include "formats/savers/saver_support.h"
#include "foundation/file_path.h"
#include "foundation/result_code.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"

namespace {

cSaverMode gAfterEffectsOptions(4, 4, 0, false, 256, 2, 2, -1, 100, 0, 0);
const cSaverDescription kAfterEffectsDescription = {0, "ba63df1b-222a-4e8a-a8fa-2fd30fee4bde", u".json",
                                                    &gAfterEffectsOptions};

// The title of the images' progress gauge.
constexpr uint32_t kTextSavingLayerImages = 2930;
// The widest width form of a placeholder.
constexpr int32_t kWidestPlaceholder = 249;

// Stands in until a hook is installed; the text is fixed and the path is ignored.
cWString DefaultCameraProfileText(const cCameraPath&) {
    return cWString(u"2 0 1 0 0 1 1 ");
}

// Never null: SetCameraProfileTextHook puts the default back when it is given null, so
// GetCameraProfileText calls it without a test.
cWString (*gCameraProfileTextHook)(const cCameraPath& path) = DefaultCameraProfileText;

// Drops one reference. Held on the root object, this releases the whole tree on each way out of
// BuildDescription, because the children were handed over to their parents.
struct cJsonRelease {
    void operator()(json_t* value) const { json_decref(value); }
};
using tJsonValue = std::unique_ptr<json_t, cJsonRelease>;

// A JSON string of the text in UTF-8 (an empty one for text that UTF-8 cannot hold).
json_t* JsonText(const cWString& text) {
    // json_stringn answers null for invalid UTF-8, hence the fallback. The caller receives a new
    // reference and has to pass it on to a "_new" function, which takes it over.
    const cNarrowText narrow(text, true);
    json_t* value = json_stringn(narrow.Data(), size_t(narrow.Length()));
    return value != nullptr ? value : json_string("");
}

// Splits a colour packed as 0xRRGGBB: 0xff8000 gives red 255, green 128, blue 0. Bits above the
// lowest 24 are dropped.
json_t* JsonColour(uint32_t colour) {
    json_t* object = json_object();
    json_object_set_new(object, "red", json_integer((colour >> 16) & 0xff));
    json_object_set_new(object, "green", json_integer((colour >> 8) & 0xff));
    json_object_set_new(object, "blue", json_integer(colour & 0xff));
    return object;
}

// The keys differ from the field names: rotation is written as "angle" and zoom as "scale".
json_t* JsonPlacement(const cPlacement& placement) {
    json_t* object = json_object();
    json_object_set_new(object, "x", json_real(placement.x));
    json_object_set_new(object, "y", json_real(placement.y));
    json_object_set_new(object, "angle", json_real(placement.rotation));
    json_object_set_new(object, "scale", json_real(placement.zoom));
    return object;
}

// The value padded in front with the fill character to the width; a longer value stays whole.
cWString PadPlaceholderValue(const cWString& value, int32_t width, char16_t fill) {
    // This test also keeps the subtraction below positive before it is cast to size_t. "12" at
    // width 4 with fill "0" becomes "0012"; "12345" at width 4 is returned whole.
    if (value.Length() >= width)
        return value;
    std::u16string padded(size_t(width - value.Length()), fill);
    padded += value.View();
    return cWString(padded.c_str(), int32_t(padded.size()));
}

void ReplacePlaceholder(cWString& text, const cWString& placeholder, const cWString& value) {
    text.ReplaceAll(placeholder.Text(), placeholder.Length(), value.Text(), value.Length());
}

// One placeholder's value and its plain form's fill character.
struct cPlaceholderValue {
    // The letters that follow the percent sign and the optional width, without the sign itself:
    // "li" stands for "%li", "%3li", "%03li" and "% 3li".
    const char16_t* name;
    cWString value;
    char16_t fill;
};

// The placeholders replaced as they stand, then their width forms for every width: for each placeholder its plain
// form, then the blank and the "0" form (the first placeholder of the set) or the "0" and the blank form (the others).
void ExpandPlaceholders(cWString& text, const cPlaceholderValue* values, int32_t count) {
    if (text.FindChar(u'%') < 0)
        return;
    // The table's order matters: a value that was put in becomes part of the text, and the later
    // entries are searched for in it as well.
    for (int32_t i = 0; i < count; ++i)
        ReplacePlaceholder(text, cWString(u"%") + values[i].name, values[i].value);
    // Widths are tried one by one instead of being parsed from the text. A placeholder wider than
    // the limit therefore stays in the text as written. The percent test is repeated in each round
    // so that the loop ends once everything is replaced.
    for (int32_t width = 0; width <= kWidestPlaceholder; ++width) {
        if (text.FindChar(u'%') < 0)
            return;
        const cWString digits = cWString::Format(u"%d", width);
        // A cheap test that saves building three strings per placeholder for widths that do not
        // occur. It may let too much through: "%12li" also passes at width 1, but nothing is
        // replaced then, since "%1li" is not in the text.
        if (text.Find(u"%" + digits) < 0 && text.Find(u"%0" + digits) < 0 && text.Find(u"% " + digits) < 0)
            continue;
        for (int32_t i = 0; i < count; ++i) {
            const cPlaceholderValue& p = values[i];
            const cWString plain = u"%" + digits + p.name;
            const cWString zero = u"%0" + digits + p.name;
            const cWString blank = u"% " + digits + p.name;
            ReplacePlaceholder(text, plain, PadPlaceholderValue(p.value, width, p.fill));
            if (i == 0) {
                ReplacePlaceholder(text, blank, PadPlaceholderValue(p.value, width, u' '));
                ReplacePlaceholder(text, zero, PadPlaceholderValue(p.value, width, u'0'));
            } else {
                ReplacePlaceholder(text, zero, PadPlaceholderValue(p.value, width, u'0'));
                ReplacePlaceholder(text, blank, PadPlaceholderValue(p.value, width, u' '));
            }
        }
    }
}

// Whether the layer starts no new image at the frame, or the frame's image is one the export leaves out.
bool SkipsInstanceFrame(const cLayer& layer, int32_t frame, const cWStringList& excluded) {
    // Only a frame where an exposure starts can begin or join an instance. The name is fetched
    // after this test, so held frames cost no lookup.
    if (layer.IsExposure(frame))
        return true;
    const cWString name = layer.GetImageName(frame);
    for (int32_t i = 0; i < excluded.Count(); ++i)
        if (excluded[i] == name)
            return true;
    return false;
}

// Whether an earlier exposure start g shows the same image as f.
bool ShowsSameImage(const cLayer& layer, int32_t g, int32_t f) {
    // An image layer has a single picture, so each later start joins the first one. Sequences and
    // scribbles ask their image list, whose indexes count from the layer's first frame: with a
    // layer starting at 10, frames 12 and 15 are compared as 2 and 5. Without a list, or for
    // another layer type, nothing matches and each start becomes its own instance.
    switch (layer.mType) {
    case cLayer::kTypeImage:
        return true;
    case cLayer::kTypeSequence:
    case cLayer::kTypeScribbles: {
        cImageList* list = layer.GetEditList();
        return list != nullptr && list->SameImage(g - layer.mFirstFrame, f - layer.mFirstFrame);
    }
    default:
        return false;
    }
}

// The background mode of the program's current clip (the given clip's without one).
uint32_t CurrentBackgroundMode(const cMultiProject& clip) {
    // The current project wins over the clip being exported; only the mode comes from here, the
    // colour is taken from the exported clip in BuildDescription.
    const cMultiProject* current = GetCurrentProject();
    return (current != nullptr ? current : &clip)->mBackgroundFlags & cMultiProject::kBackgroundModeMask;
}

} // namespace

cSaverAE::cSaverAE()
    : cSaverProjectFile(kAfterEffectsDescription), mFolderPattern(GetDefaultFolderPattern()),
      mFilePattern(GetDefaultFilePattern()) {}

// The image saver is owned by this object; SetImageSaver deletes the previous one in the same way.
cSaverAE::~cSaverAE() {
    delete mImageSaver;
}

// Whatever extension the caller gives, the description is written as ".json". The folder of this
// path is also where the layer folders are created.
void cSaverAE::SetOutputPath(const cWString& path) {
    mOutputPath = ReplaceExtension(path, u".json");
}

// A single frame cannot be exported in this format, so the answer is always false; SaveProject
// does the work.
bool cSaverAE::SaveClip(cMultiProject& clip, int32_t frame) {
    (void)clip;
    (void)frame;
    return false;
}

// Leaves the pixels as they are and reports success.
bool cSaverAE::ConvertImage(cRGBABlock& image) {
    (void)image;
    return true;
}

bool cSaverAE::IsMovie() {
    return true;
}

// The layer's position padded to three digits, then its name: position 2 and the name "Ink" give
// "[002] Ink".
cWString cSaverAE::GetDefaultFolderPattern() {
    return cWString(u"[%3li] %ln");
}

// Here "%4ii" is the frame where the instance starts, not its index: an instance starting at frame
// 12 of the layer "Ink" gives "[0012] Ink".
cWString cSaverAE::GetDefaultFilePattern() {
    return cWString(u"[%4ii] %ln");
}

// The formats that layer images may be written in; SetImageSaver turns any other id into PNG.
const std::vector<int32_t>& cSaverAE::GetImageSaverIds() {
    static const std::vector<int32_t> ids = {kSaverIdBMP, kSaverIdPNG, kSaverIdTGA, kSaverIdJPEG, kSaverIdTIFF};
    return ids;
}

// An empty pattern means the default, so there is always a pattern to expand; SetFilePattern
// follows the same rule.
void cSaverAE::SetFolderPattern(const cWString& pattern) {
    mFolderPattern = pattern.IsEmpty() ? GetDefaultFolderPattern() : pattern;
}

void cSaverAE::SetFilePattern(const cWString& pattern) {
    mFilePattern = pattern.IsEmpty() ? GetDefaultFilePattern() : pattern;
}

// Images with these names are left out of both the JSON and the folders, because
// SkipsInstanceFrame drops their frames before instances are formed.
void cSaverAE::SetExcludedNames(const cWStringList& names) {
    mExcludedNames = names;
}

void cSaverAE::SetImageSaver(int32_t saverId) {
    // The pointer is cleared right after the delete, so it does not dangle if no new saver can be
    // made below.
    delete mImageSaver;
    mImageSaver = nullptr;
    const std::vector<int32_t>& allowed = GetImageSaverIds();
    if (std::find(allowed.begin(), allowed.end(), saverId) == allowed.end())
        saverId = kSaverIdPNG;
    cFileFormatSaver* saver = CreateSaver(saverId);
    // Only a still-image saver can be used. Another kind is deleted here, and the member stays
    // null, which makes BuildDescription return an empty text.
    mImageSaver = dynamic_cast<cFileFormatSaverStill*>(saver);
    if (mImageSaver == nullptr)
        delete saver;
}

// The position counts all layers of the clip, the export index only the exported ones. If the
// first layer is hidden and left out, the second has position 1 ("%li") but export index 0
// ("%di").
cWString cSaverAE::ExpandFolderPattern(const cWString& pattern, int32_t exportIndex, int32_t position,
                                       const cWString& layerName) {
    cWString text(pattern);
    const cPlaceholderValue values[] = {
        {u"ln", layerName, u' '},
        {u"li", cWString::Format(u"%d", position), u'0'},
        {u"di", cWString::Format(u"%d", exportIndex), u'0'},
    };
    ExpandPlaceholders(text, values, 3);
    return text;
}

cWString cSaverAE::ExpandFilePattern(const cWString& pattern, int32_t exportIndex, int32_t position,
                                     const cWString& layerName, int32_t instanceIndex, int32_t firstFrame,
                                     const cWString& instanceName) {
    // The folder placeholders are valid in file patterns too and are expanded first; the
    // instance's own placeholders follow in a second pass.
    cWString text = ExpandFolderPattern(pattern, exportIndex, position, layerName);
    const cPlaceholderValue values[] = {
        {u"in", instanceName, u' '},
        {u"ii", cWString::Format(u"%d", firstFrame), u'0'},
        {u"fi", cWString::Format(u"%d", instanceIndex), u'0'},
    };
    ExpandPlaceholders(text, values, 3);
    return text;
}

// Returns the JSON text, or an empty string when there is no image saver or the dump fails. The
// entries are filled along the way for WriteLayerImages.
std::string cSaverAE::BuildDescription(cMultiProject& clip, std::vector<cLayerEntry>& entries) {
    entries.clear();
    if (mImageSaver == nullptr)
        return {};
    // The image saver is given the JSON path and asked for its own output path, whose extension
    // then serves "format" and all image file names.
    mImageSaver->SetOutputPath(mOutputPath);
    const cFilePath imagePath(mImageSaver->GetOutputPath());
    const cWString extension = imagePath.GetExtensionName();

    int32_t imageCount = 0;
    if (mOnlyVisibleLayers != 0) {
        imageCount = clip.GetLastDisplayedFrame() + 1;
    } else {
        // The longest layer decides, hidden ones included: layers ending at 9 and 24 give 25
        // images. Starting from 0 makes a clip without layers count one image.
        int32_t last = 0;
        for (cLayer* layer = clip.FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next))
            last = std::max(last, layer->mLastFrame);
        imageCount = last + 1;
    }

    // Each "_new" call hands its value over to the parent, so only the root needs releasing. The
    // raw pointers below are borrowed and stay valid as long as the root lives.
    tJsonValue root(json_object());
    json_t* version = json_object();
    json_object_set_new(version, "major", json_integer(5));
    json_object_set_new(version, "minor", json_integer(0));
    json_object_set_new(root.get(), "version", version);

    json_t* project = json_object();
    json_object_set_new(root.get(), "project", project);
    json_t* format = json_object();
    json_object_set_new(format, "extension", JsonText(extension));
    json_object_set_new(project, "format", format);

    // Without a storyboard the camera keeps its default values, so the "camera" object is written
    // either way.
    cStoryboardCamera settings;
    if (cStoryboard* document = clip.GetStoryboard())
        settings = document->GetCamera();
    json_t* camera = json_object();
    json_object_set_new(camera, "width", json_integer(settings.width));
    json_object_set_new(camera, "height", json_integer(settings.height));
    json_object_set_new(camera, "field", json_integer(settings.fieldOrder));
    json_object_set_new(camera, "framerate", json_real(settings.frameRate));
    json_object_set_new(camera, "pixelaspectratio", json_real(settings.pixelAspectRatio));
    json_object_set_new(camera, "antialiasing", json_integer(settings.antialiasing));
    json_object_set_new(project, "camera", camera);

    json_t* clipObject = json_object();
    json_object_set_new(project, "clip", clipObject);
    json_object_set_new(clipObject, "name", JsonText(clip.mName));
    json_object_set_new(clipObject, "width", json_integer(clip.mWidth));
    json_object_set_new(clipObject, "height", json_integer(clip.mHeight));
    json_object_set_new(clipObject, "framerate", json_real(GetClipFrameRate(&clip)));
    // The clip's ratio is written inverted, 2.0 as 0.5, while the camera's ratio above goes out
    // unchanged.
    json_object_set_new(clipObject, "pixelaspectratio", json_real(1.0 / clip.mPixelAspect));
    json_object_set_new(clipObject, "image-count", json_integer(imageCount));
    const uint32_t backgroundMode = CurrentBackgroundMode(clip);
    const bool hasBackground =
        backgroundMode == cMultiProject::kBackgroundPlain || backgroundMode == cMultiProject::kBackgroundChecker;
    // Modes other than plain and checker have no colour to report and are written as white.
    json_object_set_new(clipObject, "bg", JsonColour(hasBackground ? clip.mBackgroundColor1 : 0xffffff));

    const cCameraPath& path = clip.mCameraPath;
    json_t* cameraPath = json_object();
    json_object_set_new(cameraPath, "mode", json_integer(path.mMode));
    json_object_set_new(cameraPath, "profile", JsonText(GetCameraProfileText(path)));
    json_object_set_new(cameraPath, "motion-blur", json_real(path.mMotionBlur));
    json_object_set_new(cameraPath, "lock-all", json_boolean(path.mLockAll != 0));
    json_object_set_new(cameraPath, "lock-x", json_boolean(path.mXLock != 0));
    json_object_set_new(cameraPath, "lock-y", json_boolean(path.mYLock != 0));
    json_object_set_new(cameraPath, "lock-angle", json_boolean(path.mRotationLock != 0));
    json_object_set_new(cameraPath, "lock-scale", json_boolean(path.mZoomLock != 0));
    json_t* points = json_array();
    for (const cPlacement& point : path.mPoints)
        json_array_append_new(points, JsonPlacement(point));
    json_object_set_new(cameraPath, "points", points);
    json_t* positions = json_array();
    // Samples the path at i / imageCount: four images give 0, 0.25, 0.5 and 0.75, so the end point
    // 1.0 itself is not sampled. With no images the loop does not run, and nothing is divided by
    // zero.
    for (int32_t i = 0; i < imageCount; ++i) {
        cPlacement placement;
        path.Evaluate(i * (1.0 / imageCount), &placement);
        json_array_append_new(positions, JsonPlacement(placement));
    }
    json_object_set_new(cameraPath, "positions", positions);
    json_object_set_new(clipObject, "camera", cameraPath);

    const cMultiProject* current = GetCurrentProject();
    const cLayerColorGroups* groups = (current != nullptr ? current : &clip)->mColorGroups;
    json_t* layersArray = json_array();
    int32_t position = -1;
    for (cLayer* layer = clip.FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next)) {
        // Counted before the visibility test, so that a skipped layer still takes up its position.
        ++position;
        const bool hidden = (layer->mFlags & cLayer::kFlagHidden) != 0;
        if (mOnlyVisibleLayers != 0 && hidden)
            continue;
        cLayerEntry entry;
        entry.layer = layer;
        // Equals the index this entry will have in the list, since it is read before the entry is
        // appended.
        const int32_t exportIndex = int32_t(entries.size());
        entry.folderName = MakeExportFileName(ExpandFolderPattern(mFolderPattern, exportIndex, position, layer->mName));

        // The distinct images: each exposure start either begins an instance or joins the one of an earlier start
        // that shows the same image. Every start of an instance shows its first start's image, so the earliest
        // earlier start that matches is the first start of the one instance that matches.
        for (int32_t f = layer->mFirstFrame; f <= layer->mLastFrame; ++f) {
            if (SkipsInstanceFrame(*layer, f, mExcludedNames))
                continue;
            cInstance* match = nullptr;
            // The same types that ShowsSameImage can match; for the others the search would find
            // nothing, so it is skipped.
            if (layer->mType == cLayer::kTypeImage || layer->mType == cLayer::kTypeSequence ||
                layer->mType == cLayer::kTypeScribbles) {
                for (cInstance& instance : entry.instances) {
                    if (ShowsSameImage(*layer, instance.firstFrame, f)) {
                        match = &instance;
                        break;
                    }
                }
            }
            // A repeated image adds only its frame number and no new file. If the starts are 0, 4
            // and 8 and the image at 8 equals that at 0, the result is one instance with frames 0
            // and 8 and one with frame 4.
            if (match != nullptr) {
                match->frames.push_back(f);
                continue;
            }
            const int32_t made = int32_t(entry.instances.size());
            cInstance instance;
            instance.name = layer->GetImageName(f);
            // An unnamed image is called by its number counted from 1, while "%fi" counts from 0.
            // This must come before the file name is made, since "%in" uses the name.
            if (instance.name.IsEmpty())
                instance.name = cWString::Format(u"%d", made + 1);
            instance.fileName = MakeExportFileName(ExpandFilePattern(mFilePattern, exportIndex, position, layer->mName,
                                                                     made, f, instance.name)) +
                                u"." + extension;
            instance.frames.push_back(f);
            instance.firstFrame = f;
            entry.instances.push_back(instance);
        }

        json_t* layerObject = json_object();
        json_object_set_new(layerObject, "name", JsonText(layer->mName));
        json_object_set_new(layerObject, "visible", json_boolean(!hidden));
        json_object_set_new(layerObject, "position", json_integer(position));
        json_object_set_new(layerObject, "opacity", json_integer(layer->mDensity));
        json_object_set_new(layerObject, "start", json_integer(layer->mFirstFrame));
        json_object_set_new(layerObject, "end", json_integer(layer->mLastFrame));
        json_object_set_new(layerObject, "pre-behavior", json_integer(layer->mPreBehaviour));
        json_object_set_new(layerObject, "post-behavior", json_integer(layer->mPostBehaviour));
        json_object_set_new(layerObject, "blending-mode", JsonText(GetBlendingModeName(layer->mBlendingMode)));
        const int32_t group = layer->mColorGroup;
        // Group numbers outside 1 to 12, or a project without a group table, give black.
        json_object_set_new(layerObject, "group",
                            JsonColour(group >= 1 && group <= 12 && groups != nullptr ? groups->GetColor(group) : 0));
        json_t* links = json_array();
        for (const cInstance& instance : entry.instances) {
            json_t* link = json_object();
            // Despite its key, this is the instance's first frame and not its place in the "link"
            // array.
            json_object_set_new(link, "instance-index", json_integer(instance.firstFrame));
            json_object_set_new(link, "instance-name", JsonText(instance.name));
            // Relative to the JSON file's folder. WriteLayerImages joins the same two names, so a
            // change to either has to reach both places.
            json_object_set_new(link, "file", JsonText(entry.folderName + u"/" + instance.fileName));
            json_t* images = json_array();
            for (int32_t frame : instance.frames)
                json_array_append_new(images, json_integer(frame));
            json_object_set_new(link, "images", images);
            json_array_append_new(links, link);
        }
        json_object_set_new(layerObject, "link", links);
        json_array_append_new(layersArray, layerObject);
        // Must stay last in the loop: the move empties the entry, which the JSON above still
        // reads.
        entries.push_back(std::move(entry));
    }
    json_object_set_new(clipObject, "layers", layersArray);

    char* dumped = json_dumps(root.get(), JSON_INDENT(4));
    if (dumped == nullptr)
        return {};
    std::string text(dumped);
    // The dump is a malloc'ed buffer that belongs to the caller, so it is copied into the string
    // and then freed.
    free(dumped);
    return text;
}

// Returns 0 when all images were written and the same non-zero code for any other ending, whether
// a failure or a stop through the gauge. Files written up to then stay on disk.
int32_t cSaverAE::WriteLayerImages(cMultiProject& clip, const std::vector<cLayerEntry>& entries) {
    if (mImageSaver == nullptr)
        return FourCC("gaug");
    const cFilePath jsonFolder = cFilePath(mOutputPath).GetParent();
    // One buffer of the clip's size is reused for all images, so memory use does not grow with
    // their number.
    cRGBABlock image(clip.mWidth, clip.mHeight);
    if (!image.HasPixels()) {
        WarnExportOutOfMemory();
        return FourCC("gaug");
    }
    cSaverGauge gauge(kTextSavingLayerImages, int32_t(entries.size()));
    int32_t index = 0;
    for (const cLayerEntry& entry : entries) {
        ++index;
        for (const cInstance& instance : entry.instances) {
            cFilePath folder(jsonFolder);
            folder.AppendComponent(entry.folderName);
            // Created with the layer's first image, so a layer without instances gets no folder.
            if (!folder.Exists())
                folder.MakeDirectory(false, 0777);
            cFilePath file(folder);
            file.AppendComponent(instance.fileName);
            mImageSaver->SetOutputPath(file.GetText());
            if (!mImageSaver->BeginSave())
                return FourCC("gaug");
            // The first frame stands for all frames of the instance, which show the same image.
            // The background is applied afterwards, to the finished layer image.
            entry.layer->GetImage(image, instance.firstFrame);
            if (mBackground != 0)
                clip.ApplyBackground(image, false);
            if (!mImageSaver->SaveImage(image, clip.mPixelAspect))
                return FourCC("gaug");
            mImageSaver->EndSave();
        }
        // The gauge moves once per layer, counted from 1 so that it ends at the full number. A
        // true answer stops the export, so a stop takes effect only between layers.
        if (gauge.Set(index))
            return FourCC("gaug");
    }
    return 0;
}

bool cSaverAE::SaveProject(cMultiProject& clip) {
    // PNG is used when no image saver was chosen, or when the chosen one could not be used.
    if (mImageSaver == nullptr)
        SetImageSaver(kSaverIdPNG);
    std::vector<cLayerEntry> entries;
    const std::string text = BuildDescription(clip, entries);
    if (text.empty())
        return false;
    // The description goes out before the images. If an image fails afterwards, the answer is
    // false although the JSON file already exists.
    if (!WriteExportText(mOutputPath, text))
        return false;
    return WriteLayerImages(clip, entries) == 0;
}

// Null brings back the default text, which keeps the hook callable at all times.
void SetCameraProfileTextHook(cWString (*hook)(const cCameraPath& path)) {
    gCameraProfileTextHook = hook != nullptr ? hook : DefaultCameraProfileText;
}

cWString GetCameraProfileText(const cCameraPath& path) {
    return gCameraProfileTextHook(path);
}
