/*
 * Stores exposure-sheet sources as prefixed configuration keys and turns them back into records.
 * Ids are not stored: a layer goes out as its position and a clip as shot and drawing index, so
 * reading yields a record that still has to be resolved. ResolveXSheetSource does this for a layer
 * once the clip has its layers, and ResolveXSheetProjectSources for clip sources once the whole
 * project document is there. FindClipByPath serves the clip sources that carry a path instead of
 * indices.
 */
#include "document/file/xsheet_source_keys.h"

#include "document/document.h"
#include "document/internal/edit_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/pointer_array.h"
#include "foundation/wide_string.h"

namespace {

using nEditSupport::PrefixedKey;

// The shot and drawing index of the project document's clip with the id; both -1 when no shot holds it.
void FindClipPlace(const cMultiProject& clip, uint32_t clipId, int32_t& shotIndex, int32_t& drawingIndex) {
    // Set before the first return, so every way out without a match reports -1 for both.
    shotIndex = -1;
    drawingIndex = -1;
    // The cast gives null both for a clip without a document and for a document that is no
    // storyboard; neither has shots to search.
    const auto* document = dynamic_cast<const cStoryboard*>(clip.mDocument);
    if (document == nullptr || clipId == 0) {
        return;
    }
    for (int32_t s = 0; s < document->CountShots(); ++s) {
        const cStoryboard::cShot* shot = document->GetShot(s);
        for (int32_t d = 0; shot != nullptr && d < shot->CountDrawings(); ++d) {
            const cStoryboard::cDrawing* drawing = shot->GetDrawing(d);
            if (drawing != nullptr && drawing->GetClipId() == clipId) {
                shotIndex = s;
                drawingIndex = d;
                return;
            }
        }
    }
}

} // namespace

// Which keys are written depends on mType; type and name go out for every source. The call stands
// left of `&& stored` each time, so one failed key does not keep the following ones from being
// written, yet the result stays false.
bool WriteXSheetSourceKeys(cConfigFileInterface& settings, const cWString& section, const cWString& prefix,
                           const cMultiProject& clip, const cXSheetSource& source) {
    bool stored = settings.SetInt(section, PrefixedKey(prefix, u"Type"), source.mType);
    stored = settings.SetString(section, PrefixedKey(prefix, u"Name"), source.mName) && stored;
    if (source.mType == cXSheetSource::kTypeLayer) {
        // Id 0 means no layer and skips the search. A layer that is not found is stored as
        // position -1 with an empty name.
        const cLayer* layer = source.mLayerId != 0 ? cMultiProject::FindLayerById(&clip, source.mLayerId) : nullptr;
        const int32_t position = layer != nullptr ? cMultiProject::GetLayerIndex(&clip, layer) : -1;
        stored = settings.SetInt(section, PrefixedKey(prefix, u"LayerPos"), position) && stored;
        stored = settings.SetString(section, PrefixedKey(prefix, u"LayerName"), layer != nullptr ? layer->mName : cWString()) &&
                 stored;
    } else if (source.mType == cXSheetSource::kTypeVideo) {
        stored = settings.SetString(section, PrefixedKey(prefix, u"VideoPath"), source.mVideoPath) && stored;
        stored = settings.SetInt(section, PrefixedKey(prefix, u"VideoField"), source.mVideoField) && stored;
        stored = settings.SetInt(section, PrefixedKey(prefix, u"VideoIn"), source.mVideoIn) && stored;
        stored = settings.SetInt(section, PrefixedKey(prefix, u"VideoOut"), source.mVideoOut) && stored;
        stored = settings.SetInt(section, PrefixedKey(prefix, u"VideoRotation"), source.mVideoRotation) && stored;
        stored = settings.SetInt(section, PrefixedKey(prefix, u"VideoAlpha"), source.mVideoAlpha) && stored;
        stored = settings.SetBool(section, PrefixedKey(prefix, u"VideoKeepSize"), source.mVideoKeepSize != 0) && stored;
    } else if (source.mType == cXSheetSource::kTypeClip) {
        int32_t shotIndex = -1;
        int32_t drawingIndex = -1;
        // When no shot holds the clip, both indices go out as -1, which ReadXSheetSourceKeys takes
        // as "no place named".
        FindClipPlace(clip, source.mClipId, shotIndex, drawingIndex);
        stored = settings.SetInt(section, PrefixedKey(prefix, u"ProjectShotIdx"), shotIndex) && stored;
        stored = settings.SetInt(section, PrefixedKey(prefix, u"ProjectDrawingIdx"), drawingIndex) && stored;
    }
    return stored;
}

// Undoes WriteXSheetSourceKeys without looking at any clip, so it can run before layers or shots
// exist. The ids are left for the resolve functions to fill in.
cXSheetSource ReadXSheetSourceKeys(const cConfigFileInterface& settings, const cWString& section,
                                   const cWString& prefix) {
    cXSheetSource source;
    source.mType = settings.GetInt(section, PrefixedKey(prefix, u"Type"), 0);
    source.mName = settings.GetString(section, PrefixedKey(prefix, u"Name"), u"<NONE>");
    if (source.mType == cXSheetSource::kTypeLayer) {
        // A missing key means position 0, the value ResolveXSheetSource then looks up. A stored -1
        // stays negative, and that function passes the source over.
        source.mLayerPosition = settings.GetInt(section, PrefixedKey(prefix, u"LayerPos"), 0);
    } else if (source.mType == cXSheetSource::kTypeVideo) {
        // Each fallback is the value a fresh record already has, so a missing key changes nothing.
        source.mVideoPath = settings.GetString(section, PrefixedKey(prefix, u"VideoPath"), source.mVideoPath);
        source.mVideoField = settings.GetInt(section, PrefixedKey(prefix, u"VideoField"), source.mVideoField);
        source.mVideoIn = settings.GetInt(section, PrefixedKey(prefix, u"VideoIn"), source.mVideoIn);
        source.mVideoOut = settings.GetInt(section, PrefixedKey(prefix, u"VideoOut"), source.mVideoOut);
        source.mVideoRotation = settings.GetInt(section, PrefixedKey(prefix, u"VideoRotation"), source.mVideoRotation);
        source.mVideoAlpha = settings.GetInt(section, PrefixedKey(prefix, u"VideoAlpha"), source.mVideoAlpha);
        source.mVideoKeepSize =
            settings.GetBool(section, PrefixedKey(prefix, u"VideoKeepSize"), source.mVideoKeepSize != 0) ? 1 : 0;
    } else if (source.mType == cXSheetSource::kTypeClip) {
        source.mProjectShotIdx =
            settings.GetInt(section, PrefixedKey(prefix, u"ProjectShotIdx"), cXSheetSource::kNoProjectIndex);
        source.mProjectDrawingIdx =
            settings.GetInt(section, PrefixedKey(prefix, u"ProjectDrawingIdx"), cXSheetSource::kNoProjectIndex);
        // The indices count only as a pair: shot 2 with drawing -1 names no drawing, so both are
        // dropped and the path is read instead. With a valid pair the path is not read;
        // ResolveXSheetProjectSources fills it in from the clip it finds.
        if (source.mProjectShotIdx < 0 || source.mProjectDrawingIdx < 0) {
            source.mProjectShotIdx = cXSheetSource::kNoProjectIndex;
            source.mProjectDrawingIdx = cXSheetSource::kNoProjectIndex;
            source.mProjectPath = settings.GetString(section, PrefixedKey(prefix, u"ProjectPath"), u"");
        }
    }
    return source;
}

bool ResolveXSheetSource(cMultiProject& clip, cXSheetSource& source) {
    if (source.mType == cXSheetSource::kTypeLayer && source.mLayerPosition >= 0) {
        const cLayer* layer = cMultiProject::GetLayerAt(&clip, source.mLayerPosition);
        source.mLayerId = layer != nullptr ? layer->mId : 0;
        // Marks the position as used up, so a second call leaves the id alone even if the layers
        // have been reordered since.
        source.mLayerPosition = -1;
    }
    return true;
}

namespace {

// Gives empty text for a null clip or one without a document, so callers can compare without
// testing first.
cWString ClipPath(const cMultiProject* clip) {
    return clip != nullptr && clip->mDocument != nullptr ? clip->mDocument->GetPath().GetText() : cWString();
}

} // namespace

cMultiProject* FindClipByPath(const cWString& path) {
    // Must come before the comparisons: ClipPath is empty for clips without a document, and an
    // empty search path would match the first of them.
    if (path.IsEmpty()) {
        return nullptr;
    }
    cMultiProject* current = GetCurrentProject();
    // Several clips may belong to one document and share its path; asking the current clip first
    // settles which of them is returned.
    if (current != nullptr && ClipPath(current).CompareNoCase(path) == 0) {
        return current;
    }
    const cPointerArray& clips = GetClipList();
    for (int32_t i = 0; i < clips.Count(); ++i) {
        auto* clip = static_cast<cMultiProject*>(clips[i]);
        if (ClipPath(clip).CompareNoCase(path) == 0) {
            return clip;
        }
    }
    return nullptr;
}

// Needs all shots and drawings in place, since a source in the first shot may name a clip in the
// last. Both ways of resolving set mClipId only on success.
void ResolveXSheetProjectSources(cStoryboard& document) {
    for (int32_t s = 0; s < document.CountShots(); ++s) {
        const cStoryboard::cShot* shot = document.GetShot(s);
        for (int32_t d = 0; shot != nullptr && d < shot->CountDrawings(); ++d) {
            const cStoryboard::cDrawing* drawing = shot->GetDrawing(d);
            cMultiProject* clip = drawing != nullptr ? drawing->GetContent() : nullptr;
            if (clip == nullptr) {
                continue;
            }
            for (cXSheetSource& source : clip->mXSheetSources) {
                if (source.mType != cXSheetSource::kTypeClip) {
                    continue;
                }
                // Without a usable index pair the clip is looked for by path, first the current
                // clip and then the clip list, so it may lie outside this document.
                if (source.mProjectShotIdx < 0 || source.mProjectDrawingIdx < 0) {
                    if (const cMultiProject* found = FindClipByPath(source.mProjectPath)) {
                        source.mClipId = found->mId;
                    }
                    continue;
                }
                // Either step can come back empty when the stored indices no longer match the
                // document; the source then keeps its id and path.
                const cStoryboard::cShot* named = document.GetShot(source.mProjectShotIdx);
                const cStoryboard::cDrawing* at =
                    named != nullptr ? named->GetDrawing(source.mProjectDrawingIdx) : nullptr;
                const cMultiProject* target = at != nullptr ? at->GetContent() : nullptr;
                if (target != nullptr) {
                    source.mClipId = target->mId;
                    source.mProjectPath = ClipPath(target);
                }
            }
        }
    }
}
