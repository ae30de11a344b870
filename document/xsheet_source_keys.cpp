/*
 * Saves an exposure-sheet source as keys and restores it in two steps. A layer id is written as
 * the layer's position in the clip. Reading gives that position back, and ResolveXSheetSource must
 * then run, once the clip holds its layers, to turn the position into an id.
 */
#include "document/xsheet_source_keys.h"

#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/config_file.h"
#include "foundation/wide_string.h"

namespace {

cWString Key(const cWString& prefix, const char16_t* name) {
    cWString key = prefix;
    key += name;
    return key;
}

} // namespace

bool WriteXSheetSourceKeys(cConfigFileInterface& settings, const cWString& section, const cWString& prefix,
                           const cMultiProject& clip, const cXSheetSource& source) {
    bool stored = settings.SetInt(section, Key(prefix, u"Type"), source.mType);
    // The store call stands before "&& stored", so an earlier key that failed never keeps the
    // later ones from being written.
    stored = settings.SetString(section, Key(prefix, u"Name"), source.mName) && stored;
    if (source.mType == cXSheetSource::kTypeLayer) {
        // Id 0, or an id the clip does not hold, is written as position -1 with an empty layer
        // name.
        const cLayer* layer = source.mLayerId != 0 ? cMultiProject::FindLayerById(&clip, source.mLayerId) : nullptr;
        const int32_t position = layer != nullptr ? cMultiProject::GetLayerIndex(&clip, layer) : -1;
        stored = settings.SetInt(section, Key(prefix, u"LayerPos"), position) && stored;
        stored = settings.SetString(section, Key(prefix, u"LayerName"), layer != nullptr ? layer->mName : cWString()) &&
                 stored;
    }
    return stored;
}

cXSheetSource ReadXSheetSourceKeys(const cConfigFileInterface& settings, const cWString& section,
                                   const cWString& prefix) {
    cXSheetSource source;
    source.mType = settings.GetInt(section, Key(prefix, u"Type"), 0);
    source.mName = settings.GetString(section, Key(prefix, u"Name"), u"<NONE>");
    if (source.mType == cXSheetSource::kTypeLayer) {
        source.mLayerPosition = settings.GetInt(section, Key(prefix, u"LayerPos"), -1);
    }
    return source;
}

bool ResolveXSheetSource(cMultiProject& clip, cXSheetSource& source) {
    if (source.mType == cXSheetSource::kTypeLayer && source.mLayerPosition >= 0) {
        const cLayer* layer = cMultiProject::GetLayerAt(&clip, source.mLayerPosition);
        source.mLayerId = layer != nullptr ? layer->mId : 0;
        // Clearing the position makes a second call leave the id alone; a stored -1 skips this
        // block in the same way.
        source.mLayerPosition = -1;
    }
    return true;
}
