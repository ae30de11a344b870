/*
 * Edits lists of named colours, converts them to and from a chunked palette file, and recolours a
 * layer's images when its list changes. Lookup goes through FindScribblesColor: merging a palette
 * uses it to skip colours already held, and remapping uses it to turn an old pixel value into a
 * list index. Reading gathers entries in a temporary list, so the caller's list changes only after
 * the stored list has been read to its end. Remapping works on the clip's current image, so it
 * moves the selection from frame to frame and puts it back afterwards.
 */
#include "tools/scribbles/scribbles_colors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "document/image_change.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/string_map.h"
#include "foundation/tag_file.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "tools/framework/paint_context.h"

namespace {

constexpr int32_t kTextScribblesColorName = 11085184;
constexpr int32_t kTextRemapColors = 11085118;
// An entry chunk holds at least a chunk header (24 bytes) and the map's pair count.
constexpr uint64_t kSmallestEntry = 24 + 4;

cWString Decimal(uint32_t value) {
    return cWString::Format(u"%d", int32_t(value));
}

// A component as stored: decimal text, of which the low 8 bits count; absent or not a number reads as 0.
uint32_t Component(const cStringMap& map, const char16_t* key) {
    const cNarrowText text(map.Get(cWString(key)));
    return uint32_t(std::strtol(text.Data(), nullptr, 10)) & 0xffu;
}

bool SameAUID(const tScribblesColorList& list, const cGUID& id) {
    return std::any_of(list.begin(), list.end(), [&id](const cScribblesColor& entry) { return entry.mAUID == id; });
}

// Reads the entries of the colour list chunk that is open; false when the file does not hold what the count says.
bool ReadEntries(cTagFile& file, uint64_t listLength, tScribblesColorList& entries) {
    uint32_t stored = 0;
    if (listLength < 4 || file.ReadUInt32(stored) != 0) {
        return false;
    }
    const int32_t count = int32_t(stored);
    // The count is checked against the chunk's length before any entry is read. With a length of
    // 60, (60 - 4) / 28 allows at most 2 entries, so a count of 3 fails here. A stored value of
    // 2^31 or more turns negative and fails too.
    if (count < 0 || uint64_t(count) > (listLength - 4) / kSmallestEntry) {
        return false;
    }
    // The index advances only past an entry chunk, because the stored count leaves out chunks of
    // other kinds.
    for (int32_t i = 0; i < count;) {
        cGUID kind;
        uint64_t length = 0;
        if (!file.EnterChunk(kind, length)) {
            return false;
        }
        if (kind != kScribblesColorEntryChunk) {
            file.EndChunk();
            continue;
        }
        const cStringMap map(file);
        file.EndChunk();
        cScribblesColor entry;
        if (!entry.mAUID.FromString(map.Get(cWString(u"Auid")))) {
            return false;
        }
        entry.mName = map.Get(cWString(u"Name"));
        // Packs blue into the lowest byte and alpha into the highest: Red 17, Green 34, Blue 51
        // and Alpha 255 give 0xff112233.
        entry.mColor = Component(map, u"Blue") | Component(map, u"Green") << 8 | Component(map, u"Red") << 16 |
                       Component(map, u"Alpha") << 24;
        entries.push_back(entry);
        ++i;
    }
    return true;
}

} // namespace

void AddScribblesColor(tScribblesColorList& list, uint32_t color, const cWString& name) {
    cScribblesColor entry;
    entry.mAUID.Create();
    entry.mColor = color;
    entry.mName = name.IsEmpty() ? nBase::nUserInteraction::LocalizedText(kTextScribblesColorName) : name;
    list.push_back(entry);
}

void RemoveScribblesColors(tScribblesColorList& list, int32_t index, int32_t n) {
    const int32_t count = int32_t(list.size());
    if (index < 0 || index >= count || n <= 0) {
        return;
    }
    // Clamps the end to the list: with 4 entries, index 2 and n 5, the end is 4 and two entries
    // go.
    const int32_t end = std::min(count, index + n);
    list.erase(list.begin() + index, list.begin() + end);
}

bool ContainsScribblesColor(const tScribblesColorList& list, uint32_t color) {
    return FindScribblesColor(list, color) >= 0;
}

int32_t FindScribblesColor(const tScribblesColorList& list, uint32_t color) {
    for (size_t i = 0; i < list.size(); ++i) {
        // Compares all 32 bits, so two colours that differ only in alpha are different entries.
        if (list[i].mColor == color) {
            return int32_t(i);
        }
    }
    return -1;
}

bool WriteScribblesPalette(const tScribblesColorList& list, cTagFile& file) {
    bool whole = file.BeginChunk(kScribblesColorSetChunk) > 0;
    // The call stands left of && so that it runs even after an earlier failure; each chunk begun
    // is then also ended, while one failure keeps the result false.
    whole = file.BeginChunk(kScribblesColorListChunk) > 0 && whole;
    whole = file.WriteUInt32(uint32_t(list.size())) == 4 && whole;
    for (const cScribblesColor& entry : list) {
        whole = file.BeginChunk(kScribblesColorEntryChunk) > 0 && whole;
        cStringMap map;
        map.Set(cWString(u"Auid"), entry.mAUID.ToString());
        map.Set(cWString(u"Name"), entry.mName);
        map.Set(cWString(u"Red"), Decimal((entry.mColor >> 16) & 0xffu));
        map.Set(cWString(u"Green"), Decimal((entry.mColor >> 8) & 0xffu));
        map.Set(cWString(u"Blue"), Decimal(entry.mColor & 0xffu));
        map.Set(cWString(u"Alpha"), Decimal(entry.mColor >> 24));
        map.Write(file);
        whole = file.EndChunk() == 0 && whole;
    }
    whole = file.EndChunk() == 0 && whole;
    return file.EndChunk() == 0 && whole;
}

eScribblesPaletteRead ReadScribblesPalette(tScribblesColorList& list, cTagFile& file) {
    cGUID kind;
    uint64_t length = 0;
    if (!file.EnterChunk(kind, length) || kind != kScribblesColorSetChunk) {
        return eScribblesPaletteRead::kDamaged;
    }
    tScribblesColorList entries;
    bool listed = false;
    while (!listed && file.EnterChunk(kind, length)) {
        if (kind == kScribblesColorListChunk) {
            if (!ReadEntries(file, length, entries)) {
                return eScribblesPaletteRead::kDamaged;
            }
            listed = true;
        }
        file.EndChunk();
    }
    file.EndChunk();
    if (!listed) {
        return eScribblesPaletteRead::kDamaged;
    }
    // Entries appended here count as listed for those that follow, so a colour that occurs twice
    // in the file is added once. The colour is tested first; an entry skipped for it needs no new
    // AUID.
    for (cScribblesColor& entry : entries) {
        if (ContainsScribblesColor(list, entry.mColor)) {
            continue;
        }
        if (SameAUID(list, entry.mAUID)) {
            entry.mAUID.Create();
        }
        list.push_back(entry);
    }
    return eScribblesPaletteRead::kRead;
}

void RemapScribblesColors(cLayer* layer, const tScribblesColorList& oldList, const tScribblesColorList& newList,
                          const cScribblesColor& newBackground) {
    if (layer == nullptr || layer->mType != cLayer::kTypeScribbles || layer->mClip == nullptr ||
        layer->GetScribblesColors() == nullptr) {
        return;
    }
    cMultiProject* clip = layer->mClip;
    const int32_t currentFrame = clip->mCurrentFrame;
    cLayer* currentLayer = clip->mCurrentLayer;
    const cScribblesColor* background = layer->GetScribblesBackground();
    const uint32_t oldBackground = background != nullptr ? background->mColor : 0;
    // Copied by value, because the undo record below needs the old entry after the frames have
    // been walked.
    const cScribblesColor oldBackgroundEntry = background != nullptr ? *background : cScribblesColor{};
    const uint32_t newBackgroundColor = newBackground.mColor;
    BeginUndoGroup();
    for (int32_t frame = layer->mFirstFrame; frame <= layer->mLastFrame; ++frame) {
        // The same pixels must not pass through the mapping twice: a new colour that is absent
        // from oldList would be erased on the second pass.
        if (layer->IsExposure(frame)) {
            continue;
        }
        SelectLayerAndFrame(layer, frame);
        cRGBABlock* image = GetCurrentImage();
        if (image == nullptr) {
            continue;
        }
        bool anyPixel = false;
        const int64_t count = int64_t(image->Width()) * image->Height();
        cRGBAPixel* pixels = image->Pixels();
        for (int64_t k = 0; k < count; ++k) {
            uint32_t value = 0;
            std::memcpy(&value, &pixels[k], sizeof(value));
            // Empty pixels stay empty and don't count as painted. This also keeps an oldBackground
            // of 0, used when the layer has no background entry, from matching anything.
            if (value == 0) {
                continue;
            }
            anyPixel = true;
            // The background is tested before the list, so a colour that is both is treated as
            // background.
            if (value == oldBackground) {
                value = newBackgroundColor;
            } else {
                const int32_t at = FindScribblesColor(oldList, value);
                // An index past the end of newList erases the pixel as well: with three old and
                // two new entries, the colour at index 2 becomes 0.
                value = at >= 0 && size_t(at) < newList.size() ? newList[size_t(at)].mColor : 0;
            }
            std::memcpy(&pixels[k], &value, sizeof(value));
        }
        if (anyPixel) {
            MarkDirtyTiles(0, 0, image->Width() - 1, image->Height() - 1);
            SaveCurrentImageForUndo();
        }
    }
    PushScribblesBackgroundUndo(layer, oldBackgroundEntry, newBackground);
    layer->SetScribblesBackground(newBackground);
    // The undo record takes the layer's present list, so it has to be pushed before
    // SetScribblesColors replaces that list.
    PushScribblesColorsUndo(layer, *layer->GetScribblesColors(), newList);
    layer->SetScribblesColors(newList);
    // Undoes the selection changes of the loop; if no layer was current before, the remapped layer
    // stays selected.
    SelectLayerAndFrame(currentLayer != nullptr ? currentLayer : layer, currentFrame);
    layer->NotifyScribblesListeners();
    ToolContextChanged(0);
    EndUndoGroup(nBase::nUserInteraction::LocalizedText(kTextRemapColors));
}
