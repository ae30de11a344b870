/*
 * Holds a picture sequence that effects can use as a parameter value: a built-in spot, a movie or
 * image file, or another open clip. Set, SelectType and Load choose the source; on a change of
 * source they drop the opened picture, open the new one, rebuild the label and refit the hot spot,
 * in that order, because the hot spot depends on the picture's size. Copies share one
 * reference-counted picture, including its single decoded frame. GetFrame fills that frame on
 * demand, and a source that cannot be read falls back to the spot, so there is a picture to return
 * either way.
 */
#include "effects/values/sequence_source.h"

#include <algorithm>
#include <cmath>

#include "config/localisation.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/file/project_file.h"
#include "formats/movie_source.h"
#include "formats/slate.h"
#include "formats/still_image_source.h"
#include "foundation/config_file.h"
#include "foundation/user_interaction.h"
#include "gui/menu.h"
#include "image/rgba_block.h"

namespace {

constexpr uint32_t kTextSpot = 25896;
constexpr uint32_t kTextFile = 25897;
constexpr uint32_t kTextClipPrefix = 25865;
constexpr uint32_t kTextLayerPrefix = 25864;
constexpr uint32_t kTextUnnamed = 25862;
constexpr uint32_t kTextUnsavedClip = 25804;

// No separator is added, so a prefix has to bring its own: "a_" gives "a_SrcType". Save and Load
// both build their keys here and so stay in step.
cWString SequenceKey(const cWString& prefix, const char16_t* name) {
    cWString key = prefix;
    key += name;
    return key;
}

// The built-in spot: a soft white disc on transparent ground, fully transparent from a radius of 32 pixels.
void DrawSpot(cRGBABlock& image) {
    const int32_t size = cSequenceSource::kSpotSize;
    for (int32_t i = 0; i < size && i < image.Height(); ++i) {
        cRGBAPixel* row = image.Row(i);
        for (int32_t j = 0; j < size && j < image.Width(); ++j) {
            const double distance = std::sqrt(double((j - 32) * (j - 32) + (i - 32) * (i - 32)));
            // The ramp falls by 510 / 64 = 7.97 per pixel: 255 at the centre, 255 - 127 = 128 at a
            // distance of 16, and 0 from 32 on, where the clamp holds it.
            const int32_t v = std::clamp(255 - static_cast<int32_t>(510.0 / 64.0 * distance), 0, 255);
            const auto b = static_cast<uint8_t>(v);
            // Colour is scaled along with alpha, so the white is stored premultiplied.
            row[j] = cRGBAPixel{b, b, b, b};
        }
    }
}

} // namespace

// The opened picture, shared by the copies of a value.
struct cSequenceSource::cPicture {
    // Starts at 1 for the value that opens the picture; each further copy adds one.
    int32_t references = 1;
    cMovieSource* reader = nullptr;
    // The one decoded frame. It is shared too, so a copy asking for another index replaces what
    // the others were given.
    cRGBABlock* cached = nullptr;
    // Index that cached holds, counted in fields for interlaced readers; -1 while nothing has been
    // decoded.
    int32_t cachedIndex = -1;
    int32_t width = kSpotSize;
    int32_t height = kSpotSize;
    double pixelAspect = 1.0;
    int32_t frameCount = 1;
    // 1 or 2 when the reader delivers interlaced frames: each frame then counts twice, once per field.
    int32_t fieldOrder = 0;

    ~cPicture() {
        ReleaseMovieSource(reader);
        delete cached;
    }
};

cSequenceSource::cSequenceSource() {
    mSearchFolders.reserve(16);
    OpenPicture();
    UpdateName();
}

// Shares the opened picture instead of reading the source again, so copying costs no file access.
cSequenceSource::cSequenceSource(const cSequenceSource& other)
    : mName(other.mName), mType(other.mType), mClipId(other.mClipId), mLayerId(other.mLayerId),
      mFileName(other.mFileName), mPicture(other.mPicture), mHotSpotMode(other.mHotSpotMode),
      mHotSpotX(other.mHotSpotX), mHotSpotY(other.mHotSpotY), mHotSpotThird(other.mHotSpotThird),
      mSearchFolders(other.mSearchFolders) {
    if (mPicture != nullptr) {
        ++mPicture->references;
    }
}

cSequenceSource& cSequenceSource::operator=(const cSequenceSource& other) {
    if (this == &other) {
        return *this;
    }
    // If both values already share one picture, its count goes 2, 3, 2 and the picture stays open
    // throughout.
    if (other.mPicture != nullptr) {
        ++other.mPicture->references;
    }
    ReleasePicture();
    mPicture = other.mPicture;
    mName = other.mName;
    mType = other.mType;
    mClipId = other.mClipId;
    mLayerId = other.mLayerId;
    mFileName = other.mFileName;
    mHotSpotMode = other.mHotSpotMode;
    mHotSpotX = other.mHotSpotX;
    mHotSpotY = other.mHotSpotY;
    mHotSpotThird = other.mHotSpotThird;
    mSearchFolders = other.mSearchFolders;
    return *this;
}

cSequenceSource::~cSequenceSource() {
    ReleasePicture();
}

// Compares what defines the source and its hot spot. The label, the opened picture and the search
// folders are left out, so two values that opened the same source separately are still equal.
bool cSequenceSource::operator==(const cSequenceSource& other) const {
    return mType == other.mType && mClipId == other.mClipId && mLayerId == other.mLayerId &&
           mFileName.Compare(other.mFileName) == 0 && mHotSpotMode == other.mHotSpotMode &&
           mHotSpotX == other.mHotSpotX && mHotSpotY == other.mHotSpotY && mHotSpotThird == other.mHotSpotThird;
}

// Gives up this value's share only; other copies keep the old picture. The pointer is cleared in
// either case, which is what lets OpenPicture open a new one.
void cSequenceSource::ReleasePicture() {
    if (mPicture != nullptr && --mPicture->references == 0) {
        delete mPicture;
    }
    mPicture = nullptr;
}

// Does nothing while a picture is held, so a change of source must call ReleasePicture first. On
// return mPicture is set and has at least one frame.
void cSequenceSource::OpenPicture() {
    if (mPicture != nullptr) {
        return;
    }
    mPicture = new cPicture;
    cMovieSource* reader = nullptr;
    if (mType == kTypeFile) {
        cNarrowText narrow(mFileName);
        reader = narrow.Data() != nullptr && narrow.Data()[0] != '\0' ? LoadImageRecord(narrow.Data()) : nullptr;
    } else if (mType >= kTypeClip && mType <= kTypeClipEnd) {
        // The clip is found by its id, not by the list position contained in mType, so it stays
        // the right one when the clip list changes order.
        if (cMultiProject* clip = FindProjectById(static_cast<uint32_t>(mClipId))) {
            reader = CreateMovieProject(clip, 0, 0, false, false, cSlate());
        }
    }
    // A reader without any frames must be refused here: GetFrame clamps to frameCount - 1, which
    // would fall below the lower bound of 0.
    if (reader != nullptr && reader->mWidth > 0 && reader->mHeight > 0 && reader->mFrameCount > 0) {
        // The picture owns the reader from here on and releases it in its destructor.
        mPicture->reader = reader;
        mPicture->width = reader->mWidth;
        mPicture->height = reader->mHeight;
        mPicture->pixelAspect = reader->mPixelAspect;
        // Field orders other than 1 and 2 count as progressive. An interlaced reader of 25 frames
        // gives a frameCount of 50.
        mPicture->fieldOrder = reader->mFieldOrder == 1 || reader->mFieldOrder == 2 ? reader->mFieldOrder : 0;
        mPicture->frameCount = reader->mFrameCount * (mPicture->fieldOrder != 0 ? 2 : 1);
        return;
    }
    // Anything that cannot be read shows the built-in spot.
    ReleaseMovieSource(reader);
    // The size, the single frame and the null reader remain at their initial values, so GetFrame
    // hands out this block for every index.
    mPicture->cached = new cRGBABlock(kSpotSize, kSpotSize);
    DrawSpot(*mPicture->cached);
    mPicture->cachedIndex = 0;
}

// Folders are searched in the order they were added, and only when Set resolves a name, so they
// have to be added before that call.
void cSequenceSource::AddSearchFolder(const cFilePath& folder) {
    for (const cFilePath& known : mSearchFolders) {
        if (known == folder) {
            return;
        }
    }
    mSearchFolders.push_back(folder);
}

int32_t cSequenceSource::GetWidth() const {
    return mPicture != nullptr ? mPicture->width : kSpotSize;
}

int32_t cSequenceSource::GetHeight() const {
    return mPicture != nullptr ? mPicture->height : kSpotSize;
}

int32_t cSequenceSource::GetFrameCount() const {
    return mPicture != nullptr ? mPicture->frameCount : 1;
}

void cSequenceSource::GetHotSpot(double& x, double& y, double& third) const {
    x = mHotSpotX;
    y = mHotSpotY;
    third = mHotSpotThird;
}

// Leaves the mode alone. Unless that is kHotSpotUser, the next SetHotSpotMode, for instance from
// Set, overwrites these coordinates.
void cSequenceSource::SetHotSpot(double x, double y) {
    mHotSpotX = x;
    mHotSpotY = y;
}

// Derives the hot spot from the picture's size, so it must run after OpenPicture. For a 200 x 100
// picture kHotSpotRight gives (200, 50). kHotSpotUser keeps all three stored values, while the
// other modes also reset the third to 0.
void cSequenceSource::SetHotSpotMode(int32_t mode) {
    mHotSpotMode = mode;
    const double w = GetWidth();
    const double h = GetHeight();
    switch (mode) {
    case kHotSpotUser:
        return;
    case kHotSpotTopLeft:
        mHotSpotX = 0.0, mHotSpotY = 0.0;
        break;
    case kHotSpotTopRight:
        mHotSpotX = w, mHotSpotY = 0.0;
        break;
    case kHotSpotBottomRight:
        mHotSpotX = w, mHotSpotY = h;
        break;
    case kHotSpotBottomLeft:
        mHotSpotX = 0.0, mHotSpotY = h;
        break;
    case kHotSpotLeft:
        mHotSpotX = 0.0, mHotSpotY = h / 2.0;
        break;
    case kHotSpotRight:
        mHotSpotX = w, mHotSpotY = h / 2.0;
        break;
    case kHotSpotTop:
        mHotSpotX = w / 2.0, mHotSpotY = 0.0;
        break;
    case kHotSpotBottom:
        mHotSpotX = w / 2.0, mHotSpotY = h;
        break;
    // Any other mode value means the centre.
    default:
        mHotSpotX = w / 2.0, mHotSpotY = h / 2.0;
        break;
    }
    mHotSpotThird = 0.0;
}

// The returned block belongs to the shared picture: callers must not delete it, and its content
// lasts only until another index is requested through this value or a copy. Indices out of range
// give the first or last frame.
cRGBABlock* cSequenceSource::GetFrame(int32_t index) {
    OpenPicture();
    cPicture& picture = *mPicture;
    index = std::clamp(index, 0, picture.frameCount - 1);
    // Reached only with a reader, since the spot comes with its block already drawn.
    if (picture.cached == nullptr) {
        picture.cached = new cRGBABlock(picture.width, picture.height);
        picture.cachedIndex = -1;
    }
    if (picture.reader == nullptr || index == picture.cachedIndex) {
        return picture.cached;
    }
    // Two indices share one interlaced frame: 6 and 7 both read frame 3. With field order 1, index
    // 6 keeps field 1 and index 7 field 2; with order 2 it is the reverse.
    const int32_t frame = picture.fieldOrder != 0 ? index / 2 : index;
    if (GetMovieSourceFrame(picture.reader, frame, picture.cached) == 0) {
        picture.cached->Clear();
    } else if (picture.fieldOrder != 0) {
        // Field 1 is the odd rows, field 2 the even ones; each row pair takes the kept field's row.
        const int32_t keptField = (index & 1) == 0 ? picture.fieldOrder : 3 - picture.fieldOrder;
        picture.cached->DuplicateField(keptField == 1 ? 1 : 0);
    }
    // Recorded even after a failed read, so the cleared block is returned for this index without
    // another attempt until a different index has been requested.
    picture.cachedIndex = index;
    return picture.cached;
}

// Returns the name unchanged when it is empty, already exists or is found nowhere, so the result
// alone does not tell whether the file exists.
cWString cSequenceSource::FindFile(const cWString& fileName, const std::vector<cFilePath>& folders) {
    const cFilePath name(fileName);
    if (fileName.IsEmpty() || name.Exists()) {
        return fileName;
    }
    const int32_t count = name.GetComponentCount();
    const auto tryIn = [&](const cFilePath& folder, cWString& found) {
        // The whole name, then the name without its first k components (the last component alone only when it is the
        // whole name).
        for (int32_t k = -1; k <= count - 2; ++k) {
            // Both k = -1 and k = 0 build the whole name; starting at -1 gives a name of one
            // component, where count - 2 is -1, its only pass. For components a, b, c the
            // candidates are a/b/c and then b/c.
            cFilePath candidate = folder;
            for (int32_t c = std::max(k, 0); c < count; ++c) {
                candidate.AppendComponent(name.GetComponent(c));
            }
            if (candidate.Exists()) {
                found = candidate.GetText();
                return true;
            }
        }
        return false;
    };
    cWString found;
    for (const cFilePath& folder : folders) {
        if (tryIn(folder, found)) {
            return found;
        }
    }
    // Parents come in a second pass, so a match in any listed folder wins over one in the parent
    // of an earlier folder.
    for (const cFilePath& folder : folders) {
        if (folder.GetComponentCount() > 0 && tryIn(folder.GetParent(), found)) {
            return found;
        }
    }
    return fileName;
}

// Returns true even when the source cannot be read and the spot takes its place.
bool cSequenceSource::Set(int32_t type, int32_t clipId, int32_t layerId, const cWString& fileName, bool force) {
    // The same file again only updates the ids and keeps the opened picture; force makes it
    // reopen.
    if (!force && mType == kTypeFile && type == kTypeFile && mFileName.Compare(fileName) == 0) {
        mClipId = clipId;
        mLayerId = layerId;
        return true;
    }
    mType = type;
    mClipId = clipId;
    mLayerId = layerId;
    mFileName = fileName;
    ReleasePicture();
    // The resolved path replaces the given name, so it is what Save writes and later comparisons
    // see. Calling Set again with the unresolved name therefore opens the file anew.
    mFileName = FindFile(mFileName, mSearchFolders);
    OpenPicture();
    UpdateName();
    SetHotSpotMode(mHotSpotMode);
    return true;
}

bool cSequenceSource::SelectType(int32_t index, bool force) {
    if (!force && index == mType) {
        return true;
    }
    if (index >= kTypeClip && index <= kTypeClipEnd) {
        const cPointerArray& clips = GetClipList();
        const int32_t position = index - kTypeClip;
        // The list may have become shorter since the index was chosen.
        if (position >= clips.Count()) {
            return false;
        }
        auto* clip = static_cast<cMultiProject*>(clips[position]);
        // A clip whose name is no existing file has not been saved under it, and Load finds clips
        // by name, so the user is asked first. Declining leaves the value untouched, as no member
        // has been changed yet.
        if (!cFilePath(clip->mName).Exists() &&
            !nBase::nUserInteraction::AskYesNoDefault(GetLocalizedText(kTextUnsavedClip))) {
            return false;
        }
        mType = index;
        mClipId = static_cast<int32_t>(clip->mId);
        mLayerId = 0;
        mFileName = clip->mName;
    }
    ReleasePicture();
    OpenPicture();
    UpdateName();
    SetHotSpotMode(mHotSpotMode);
    return true;
}

// Rebuilds the label from mType and mFileName, so it has to follow any change to them. A type that
// matches no case or range keeps the previous label.
void cSequenceSource::UpdateName() {
    const auto prefixed = [](uint32_t prefix, const cWString& text) {
        cWString label = GetLocalizedText(prefix);
        label += u" ";
        label += text.IsEmpty() ? GetLocalizedText(kTextUnnamed) : text;
        return label;
    };
    switch (mType) {
    case kTypeSpot:
        mName = GetLocalizedText(kTextSpot);
        return;
    case kTypeFile:
        mName = GetLocalizedText(kTextFile);
        return;
    case 1:
        mName = GetLocalizedText(25860);
        return;
    case 2:
        mName = GetLocalizedText(25856);
        return;
    case 3:
        mName = GetLocalizedText(25858);
        return;
    case 8:
        mName = GetLocalizedText(25855);
        return;
    case 9:
        mName = GetLocalizedText(25857);
        return;
    case 10:
        mName = GetLocalizedText(25859);
        return;
    default:
        break;
    }
    if (mType >= kTypeClip && mType <= kTypeClipEnd) {
        mName = prefixed(kTextClipPrefix, mFileName);
    } else if (mType >= 1000 && mType < kTypeClip) {
        // The layer index is the type less 1000, counted in the current project; without a project
        // or layer the label says unnamed.
        cMultiProject* current = GetCurrentProject();
        const cLayer* layer = current != nullptr ? cMultiProject::GetLayerAt(current, mType - 1000) : nullptr;
        mName = prefixed(kTextLayerPrefix, layer != nullptr ? layer->mName : cWString());
    }
}

// Item ids are the type values themselves, and a clip's id is kTypeClip plus its list position,
// the same sum SelectType undoes. The caller receives a newly allocated menu.
cAIMenu* cSequenceSource::BuildMenu(int32_t selected) {
    auto* menu = new cAIMenu;
    const auto mark = [selected](int32_t id) { return id == selected ? kMenuItemMarked : 0u; };
    menu->AddItem(GetLocalizedText(kTextSpot), kTypeSpot, mark(kTypeSpot) | kMenuItemNoSplit, nullptr, nullptr);
    menu->AddItem(GetLocalizedText(kTextFile), kTypeFile, mark(kTypeFile) | kMenuItemNoSplit, nullptr, nullptr);
    const cPointerArray& clips = GetClipList();
    menu->PushPath(GetLocalizedText(9525863));
    for (int32_t i = 0; i < clips.Count() && kTypeClip + i <= kTypeClipEnd; ++i) {
        const cWString& path = static_cast<const cMultiProject*>(clips[i])->mName;
        // Names starting with a slash or backslash are taken as paths and shortened to the file
        // name; others are shown whole.
        const bool rooted = !path.IsEmpty() && (path[0] == u'/' || path[0] == u'\\');
        menu->AddItem(rooted ? cFilePath(path).GetFileName() : path, kTypeClip + i,
                      mark(kTypeClip + i) | kMenuItemEscapeSlash, nullptr, nullptr);
    }
    menu->PopPath();
    return menu;
}

bool cSequenceSource::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    file.SetInt(section, SequenceKey(prefix, u"SrcType"), mType);
    file.SetInt(section, SequenceKey(prefix, u"ProjectID"), mClipId);
    file.SetInt(section, SequenceKey(prefix, u"LayerID"), mLayerId);
    file.SetString(section, SequenceKey(prefix, u"FileName"), mFileName);
    file.SetInt(section, SequenceKey(prefix, u"HandleType"), mHotSpotMode);
    // %g keeps six significant digits, so 1234.5678 is stored as 1234.57 and reads back rounded.
    file.SetString(section, SequenceKey(prefix, u"Handle"),
                   cWString::Format(u"%g %g %g", mHotSpotX, mHotSpotY, mHotSpotThird));
    return true;
}

// Missing keys keep the current values. Problems with a clip are reported to the user by a
// warning, not through the result, which is true in every case.
bool cSequenceSource::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    using nBase::nUserInteraction::WarningDefaultButton;
    const int32_t type = file.GetInt(section, SequenceKey(prefix, u"SrcType"), mType);
    const int32_t clipId = file.GetInt(section, SequenceKey(prefix, u"ProjectID"), mClipId);
    const int32_t layerId = file.GetInt(section, SequenceKey(prefix, u"LayerID"), mLayerId);
    const cWString fileName = file.GetString(section, SequenceKey(prefix, u"FileName"), mFileName);
    // Must be stored before the source is set, because Set applies this mode to the new picture.
    mHotSpotMode = file.GetInt(section, SequenceKey(prefix, u"HandleType"), mHotSpotMode);
    if (type == kTypeFile) {
        Set(kTypeFile, clipId, layerId, fileName, false);
    } else if (type >= kTypeClip && type <= kTypeClipEnd) {
        // The saved name identifies the clip; the saved ProjectID is not used here, and the id is
        // taken from the clip that is found.
        cMultiProject* clip = FindProjectByName(fileName, true);
        cWString usedName = clip != nullptr ? clip->mName : fileName;
        if (clip == nullptr) {
            const cFilePath path(fileName);
            if (!fileName.IsEmpty() && path.Exists()) {
                // Opening makes the project current, which is how it is fetched next; loading a
                // value can thus change the active project.
                if (OpenProjectAndActivate(path) != nullptr) {
                    clip = GetCurrentProject();
                }
                if (clip == nullptr) {
                    cWString message(u"Loading Project :\n");
                    message += fileName;
                    message += u"\nFailed !";
                    WarningDefaultButton(message);
                }
            } else {
                cWString message(u"Project :\n");
                message += fileName;
                message += u"\nNot Found !";
                WarningDefaultButton(message);
            }
        }
        // Without a clip the previous source stays, though the handle mode and position below are
        // still read.
        if (clip != nullptr) {
            // A negative index becomes the first clip type; the picture is still right, since it
            // is opened by id.
            const int32_t position = GetClipList().IndexOf(clip);
            Set(kTypeClip + std::max(position, 0), static_cast<int32_t>(clip->mId), 0, usedName, false);
        }
    } else if (mType != kTypeSpot) {
        ReleasePicture();
        OpenPicture();
        UpdateName();
        SetHotSpotMode(mHotSpotMode);
    }
    // Read last so that stored coordinates win over those the mode derived. If the key is missing,
    // the derived ones remain.
    const double current[3] = {mHotSpotX, mHotSpotY, mHotSpotThird};
    double handle[3] = {mHotSpotX, mHotSpotY, mHotSpotThird};
    file.GetVector3(section, SequenceKey(prefix, u"Handle"), handle, current);
    mHotSpotX = handle[0];
    mHotSpotY = handle[1];
    mHotSpotThird = handle[2];
    return true;
}
