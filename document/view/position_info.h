#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

class cLayer;
class cMultiProject;

// The texts of the main window's information bar that say where things are while the artist points at or drags
// them in the timeline, the exposure sheet, the storyboard's clip timeline and the key-framing panels: the project,
// the clip, the layer, the keys and the frame, each with its frame range. Every range reads
// "label: name [ first , last  (count) ]"; frame numbers follow the program's time display (FormatClipFrame).

// The frame as a time code at the current clip's frame rate (24 without a document) when the time display is set to
// time codes, else as a plain number.
cWString FormatClipFrame(int32_t frame);

// The project's range: its title, from its start frame over its total duration. Ends with twelve blanks.
cWString ProjectInfoText();
// The current clip's range within the project (empty without a clip). Ends with twelve blanks.
cWString ClipInfoText();
// Shows the clip's text for its frames a..b at once (the storyboard's clip timeline).
void ClipRangeInfo(const cMultiProject* clip, int32_t a, int32_t b);
// The layer's position and name with the range first..max(first, last).
cWString LayerInfoText(const cLayer* layer, int32_t first, int32_t last);
cWString KeysInfoText(int32_t first, int32_t last, int32_t count, const cWString& name);
// The name, or the default layer name when it is empty; a nonzero width shortens it to that many pixels with "...".
cWString NameOrDefault(const cWString& name, int32_t width);

// Shows project, clip and layer ranges and the current frame; a null layer means the current layer.
void ShowLayerRangeInfo(const cLayer* layer, int32_t first, int32_t last);
// ShowLayerRangeInfo over the layer's own frames (shifted by the clip's start frame).
void ShowLayerInfo(const cLayer* layer);
// Shows the project and clip ranges and the frame of the time; a fractional part follows as " (0.50)".
void ShowTimeInfo(double time);

// What ShowKeysInfo reads of a key-framing panel (the panel implements it).
class cKeyTrackInfo {
public:
    virtual ~cKeyTrackInfo() = default;
    virtual cWString GetName() const = 0;
    virtual int32_t CountTracks() const = 0;
    // Track numbers run from 1; track 0 stands for all of them.
    virtual double GetFirstKeyTime(int32_t track) const = 0;
    virtual double GetLastKeyTime(int32_t track) const = 0;
    virtual int32_t CountKeys(int32_t track) const = 0;
    // The panel's track flag query: a nonzero answer ends the walk over all tracks.
    virtual int32_t GetTrackFlag(int32_t track) const = 0;
};
// Shows the project and clip ranges and the key range of a track (track 0: all tracks).
void ShowKeysInfo(const cKeyTrackInfo& panel, int32_t track);

// The toolkit's text shortening, installed by the toolkit's owner: the text cut to fit the width in pixels with
// "..." (default: the text unchanged).
using tShortenTextHook = cWString (*)(const cWString& text, int32_t width);
void SetShortenTextHook(tShortenTextHook hook);
