// The layer's extension settings: what the clip's own layer chunks do not hold (image names and identity AUIDs, the
// settings of a Scribbles layer), kept as sections of a configuration file that travels beside the layer.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include "document/image_list.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/guid.h"
#include "foundation/value_array.h"
#include "foundation/wide_string.h"

namespace {

const cWString kImagesName(u"Images Name");
const cWString kImagesAuid(u"Images Auid");
const cWString kResultImagesAuid(u"Result Images Auid");
const cWString kScribblesColorsSection(u"Scribbles Colors");
const cWString kScribblesExtract(u"ScribblesExtract");
const cWString kScribblesSource(u"Scribbles Source");
const cWString kScribblesSourcePos(u"Scribbles Source Pos");
const cWString kScribblesColorList(u"ScribblesColors");
const cWString kScribblesBackground(u"ScribblesBackground");
const cWString kScribblesTextures(u"ScribblesTextures");
// A texture list read from a file holds at most this many textures.
constexpr int32_t kMaxTextures = 1000;
// A texture's colour list holds at most this many colours.
constexpr int32_t kMaxTextureColors = 1000;

cWString Number(int32_t value) {
    return cWString::Format(u"%d", value);
}

// Names (of entries that are not links and have one) and identity AUIDs of every entry.
bool SaveImageRows(cConfigFileInterface& settings, cImageList* list, const cWString& nameSection,
                   const cWString& auidSection) {
    bool stored = true;
    for (int32_t i = 0; i < list->Count(); ++i) {
        const cWString name = list->GetImageName(i);
        if (!list->IsLink(i) && !name.IsEmpty()) {
            stored = settings.SetString(nameSection, Number(i), name) && stored;
        }
        stored = settings.SetGUID(auidSection, Number(i), list->GetImageAUID(i)) && stored;
    }
    return stored;
}

// The reverse of SaveImageRows; nameSection empty: AUIDs only. An AUID text that does not parse keeps the entry's.
void LoadImageRows(const cConfigFileInterface& settings, cImageList* list, const cWString& nameSection,
                   const cWString& auidSection) {
    for (int32_t i = 0; i < list->Count(); ++i) {
        const cWString key = Number(i);
        if (!nameSection.IsEmpty() && !list->IsLink(i)) {
            const cWString& name = settings.GetValue(nameSection, key);
            if (!name.IsEmpty()) {
                list->SetImageName(i, name);
            }
        }
        if (!settings.GetValue(auidSection, key).IsEmpty()) {
            list->SetImageAUID(i, settings.GetGUID(auidSection, key, list->GetImageAUID(i)));
        }
    }
}

// Seam: the colour list's own settings form belongs to the scribbles colour list of the paint tools, which is not
// built yet. Until it is, the list is written and read here in that form: "Count", then "Color_i_Auid",
// "Color_i_Name" and "Color_i_Color" for each entry; reading appends to the list.
cWString ColorKey(int32_t index, const char16_t* what) {
    return u"Color_" + Number(index) + u"_" + what;
}

bool WriteColorList(cConfigFileInterface& settings, const cWString& section, const tScribblesColorList& colors) {
    bool stored = settings.SetInt(section, cWString(u"Count"), int32_t(colors.size()));
    for (size_t i = 0; i < colors.size(); ++i) {
        const cScribblesColor& color = colors[i];
        stored = settings.SetGUID(section, ColorKey(int32_t(i), u"Auid"), color.mAUID) && stored;
        stored = settings.SetString(section, ColorKey(int32_t(i), u"Name"), color.mName) && stored;
        stored = settings.SetColor(section, ColorKey(int32_t(i), u"Color"), color.mColor) && stored;
    }
    return stored;
}

int32_t CountKey(const cWString&, const cWString&, const cWString&, void* data) {
    ++*static_cast<int32_t*>(data);
    return 0;
}

void ReadColorList(cConfigFileInterface& settings, const cWString& section, tScribblesColorList& colors) {
    int32_t count = settings.GetInt(section, cWString(u"Count"), int32_t(colors.size()));
    // A count from the file sizes the list only as far as the section's keys or the list already go.
    int32_t keys = 0;
    if (settings.HasSection(section)) {
        settings.EnumerateKeys(section, &CountKey, &keys);
    }
    count = std::min(count, std::max(keys, int32_t(colors.size())));
    for (int32_t i = 0; i < count; ++i) {
        cScribblesColor color;
        color.mAUID.Create();
        color.mAUID = settings.GetGUID(section, ColorKey(i, u"Auid"), color.mAUID);
        color.mName = settings.GetString(section, ColorKey(i, u"Name"), u"");
        color.mColor = settings.GetColor(section, ColorKey(i, u"Color"), 0);
        colors.push_back(color);
    }
}

// The textures: "Count" in the list's section, each texture in the section named by the list's section and its
// index. A texture without a picture file that exists is dropped on reading.
bool WriteColorValues(cConfigFileInterface& settings, const cWString& section, const char16_t* key,
                      const std::vector<uint32_t>& colors) {
    bool stored = settings.SetInt(section, cWString(key) + u"Count", int32_t(colors.size()));
    for (size_t j = 0; j < colors.size(); ++j) {
        stored = settings.SetColor(section, cWString(key) + Number(int32_t(j)), colors[j]) && stored;
    }
    return stored;
}

// keepZero: the value 0 (the empty pixels) is kept; every other value needs an alpha.
std::vector<uint32_t> ReadColorValues(const cConfigFileInterface& settings, const cWString& section,
                                      const char16_t* key, bool keepZero) {
    std::vector<uint32_t> colors;
    const int32_t count = std::clamp(settings.GetInt(section, cWString(key) + u"Count", 0), 0, kMaxTextureColors);
    for (int32_t j = 0; j < count; ++j) {
        const uint32_t color = settings.GetColor(section, cWString(key) + Number(j), 0);
        if ((color >> 24) != 0 || (keepZero && color == 0)) {
            colors.push_back(color);
        }
    }
    return colors;
}

bool WriteTextureList(cConfigFileInterface& settings, const cMultiProject* clip, const tScribblesTextureList& list) {
    bool stored = settings.SetInt(kScribblesTextures, cWString(u"Count"), int32_t(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        const cScribblesTexture& texture = list[i];
        const cWString section = kScribblesTextures + Number(int32_t(i));
        stored = settings.SetGUID(section, cWString(u"ID"), texture.mAUID) && stored;
        stored = settings.SetString(section, cWString(u"Path"), texture.mPath) && stored;
        stored = settings.SetString(section, cWString(u"Name"), texture.mName) && stored;
        stored = settings.SetInt(section, cWString(u"AlphaMode"), texture.mAlphaMode) && stored;
        const cLayer* target = clip != nullptr ? cMultiProject::FindLayerById(clip, texture.mLayerId) : nullptr;
        if (target != nullptr) {
            stored =
                settings.SetInt(section, cWString(u"LayerPos"), cMultiProject::GetLayerIndex(clip, target)) && stored;
        }
        stored = WriteColorValues(settings, section, u"ColorsForDeformation", texture.mDeformationColors) && stored;
        stored = WriteColorValues(settings, section, u"ColorsForApplication", texture.mApplicationColors) && stored;
    }
    return stored;
}

void ReadTextureList(const cConfigFileInterface& settings, tScribblesTextureList& list) {
    const int32_t count = std::clamp(settings.GetInt(kScribblesTextures, cWString(u"Count"), 0), 0, kMaxTextures);
    for (int32_t i = 0; i < count; ++i) {
        const cWString section = kScribblesTextures + Number(i);
        cScribblesTexture texture;
        texture.mAUID = settings.GetGUID(section, cWString(u"ID"), cGUID{});
        texture.mPath = settings.GetString(section, cWString(u"Path"), u"");
        texture.mName = settings.GetString(section, cWString(u"Name"), u"");
        texture.mAlphaMode = settings.GetInt(section, cWString(u"AlphaMode"), 2);
        // Still a position: the clip's reader makes it the layer's id once every layer is read.
        texture.mLayerId = settings.GetInt(section, cWString(u"LayerPos"), -1);
        if (texture.mPath.IsEmpty() || !cFilePath(texture.mPath).Exists()) {
            continue;
        }
        texture.mDeformationColors = ReadColorValues(settings, section, u"ColorsForDeformation", false);
        texture.mApplicationColors = ReadColorValues(settings, section, u"ColorsForApplication", true);
        list.push_back(texture);
    }
}

// Collects the "Scribbles Source Pos" keys k with 0 <= k < count and their values.
struct cSourcePositions {
    int32_t count = 0;
    std::vector<std::pair<int32_t, int32_t>> found; // (k, position)
};

int32_t CollectSourcePosition(const cWString&, const cWString& key, const cWString& value, void* data) {
    auto* positions = static_cast<cSourcePositions*>(data);
    const cNarrowText keyText(key);
    const cNarrowText valueText(value);
    char* stop = nullptr;
    const long k = std::strtol(keyText.Data(), &stop, 10);
    if (stop == keyText.Data() || *stop != '\0' || k < 0 || k >= positions->count) {
        return 0;
    }
    const long position = std::strtol(valueText.Data(), &stop, 10);
    if (stop != valueText.Data() && position >= INT32_MIN && position <= INT32_MAX) {
        positions->found.emplace_back(int32_t(k), int32_t(position));
    }
    return 0;
}

} // namespace

bool cLayer::SaveExtension(cConfigFileInterface& settings) const {
    bool stored = true;
    if (mSequenceImages != nullptr) {
        stored = SaveImageRows(settings, mSequenceImages, kImagesName, kImagesAuid) && stored;
    }
    if (mScribblesSource != nullptr) {
        stored = settings.SetBool(kScribblesColorsSection, cWString(u"Locked"), mScribblesColorsLocked != 0) && stored;
        stored = settings.SetBool(kScribblesExtract, cWString(u"WithAA"), mScribblesAntiAliasing != 0) && stored;
        stored = SaveImageRows(settings, mScribblesSource, kImagesName, kImagesAuid) && stored;
        cValueArray<int32_t> ids;
        GetScribblesSources(ids);
        stored = settings.SetInt(kScribblesSource, cWString(u"Count"), ids.Count()) && stored;
        for (int32_t k = 0; k < ids.Count(); ++k) {
            // A source layer deleted since stays counted but has no position.
            const cLayer* source = cMultiProject::FindLayerById(mClip, ids[k]);
            if (mClip != nullptr && source != nullptr) {
                stored = settings.SetInt(kScribblesSourcePos, Number(k), cMultiProject::GetLayerIndex(mClip, source)) &&
                         stored;
            }
        }
        if (const tScribblesColorList* colors = GetScribblesColors()) {
            stored = WriteColorList(settings, kScribblesColorList, *colors) && stored;
        }
        if (const cScribblesColor* background = GetScribblesBackground()) {
            stored = settings.SetColor(kScribblesBackground, cWString(u"Color"), background->mColor) && stored;
            stored = settings.SetString(kScribblesBackground, cWString(u"Name"), background->mName) && stored;
        }
        if (const tScribblesTextureList* textures = GetScribblesTextures()) {
            stored = WriteTextureList(settings, mClip, *textures) && stored;
        }
    }
    if (mScribblesResult != nullptr) {
        for (int32_t i = 0; i < mScribblesResult->Count(); ++i) {
            stored = settings.SetGUID(kResultImagesAuid, Number(i), mScribblesResult->GetImageAUID(i)) && stored;
        }
    }
    return stored;
}

void cLayer::LoadExtension(cConfigFileInterface& settings) {
    if (mSequenceImages != nullptr) {
        LoadImageRows(settings, mSequenceImages, kImagesName, kImagesAuid);
    }
    if (mScribblesSource != nullptr) {
        mScribblesColorsLocked = settings.GetBool(kScribblesColorsSection, cWString(u"Locked"), false) ? 1 : 0;
        mScribblesAntiAliasing =
            settings.GetBool(kScribblesExtract, cWString(u"WithAA"), mScribblesAntiAliasing != 0) ? 1 : 0;
        LoadImageRows(settings, mScribblesSource, kImagesName, kImagesAuid);
        cSourcePositions positions;
        positions.count = settings.GetInt(kScribblesSource, cWString(u"Count"), 0);
        // The keys present are walked rather than every k below a count that comes from the file.
        if (positions.count > 0 && settings.HasSection(kScribblesSourcePos)) {
            settings.EnumerateKeys(kScribblesSourcePos, &CollectSourcePosition, &positions);
        }
        std::sort(positions.found.begin(), positions.found.end());
        for (const auto& [k, position] : positions.found) {
            if (position != -1) {
                AddScribblesSource(position);
            }
        }
        if (const tScribblesColorList* current = GetScribblesColors()) {
            tScribblesColorList colors = *current;
            ReadColorList(settings, kScribblesColorList, colors);
            SetScribblesColors(colors);
        }
        if (const cScribblesColor* current = GetScribblesBackground()) {
            cScribblesColor background = *current;
            background.mColor = settings.GetColor(kScribblesBackground, cWString(u"Color"), background.mColor);
            background.mName = settings.GetString(kScribblesBackground, cWString(u"Name"), background.mName);
            SetScribblesBackground(background);
        }
        if (const tScribblesTextureList* current = GetScribblesTextures()) {
            tScribblesTextureList textures = *current;
            ReadTextureList(settings, textures);
            SetScribblesTextures(textures);
        }
    }
    if (mScribblesResult != nullptr) {
        LoadImageRows(settings, mScribblesResult, cWString(), kResultImagesAuid);
    }
}
