#pragma once
// Converted copies of a project: every shot and clip rebuilt at another frame size, pixel aspect, field order or
// frame rate (the time-stretch form of cv_framerate, the converting forms of cv_resizepage).
#include <cstdint>

class cMultiProject;
class cStoryboard;

// The options of a conversion.
constexpr uint32_t kConvertTimeStretch = 0x1; // frame numbers scaled by the ratio of the two frame rates
constexpr uint32_t kConvertBlend = 0x2;       // a re-timed run of images blends neighbouring images
constexpr uint32_t kConvertKeepAspect = 0x4;  // a resize keeps the displayed proportions of the pictures
constexpr uint32_t kConvertResize = 0x8;      // pictures are scaled to the new size; otherwise centred at their own

// The settings of one conversion: the new format and the options.
struct cConversionSettings {
    int32_t width = 0;
    int32_t height = 0;
    int32_t fieldOrder = 0;
    double frameRate = 24.0;
    double pixelAspect = 1.0;
    uint32_t options = 0;
    // Degrees the pictures are turned by: 0, a quarter turn (90 or -90, the pictures' width and height exchanged) or
    // a half turn (180 or -180).
    int32_t rotation = 0;
    // The source frames copied (the defaults take all of them); with rebase the copy starts at frame 0 where the
    // first of them was.
    int32_t first = -100000000;
    int32_t last = 100000000;
    bool rebase = false;
};

// A copy of the clip's content for the document (the new format's owner), converted as the settings say: layers of
// the same kinds, their images converted (turned, or moved to the new field order, through a packed source over
// them) (a Video layer is left out, and so is a Scribbles layer when the picture
// size changes), bookmarks and image marks moved with the time stretch, scribbles sources pointed at the copies of
// their layers, the clip's other state copied. Null when an image list cannot be converted (nothing is left over).
cMultiProject* ConvertClipContent(cMultiProject* clip, cStoryboard* document, const cConversionSettings& settings);

// ConvertClipContent of the frames first..last, moved to start at frame 0 with rebase; the other settings are the
// document's when it is given (frame rate 24 without one).
cMultiProject* CopyClipContentRange(cStoryboard* document, cMultiProject* clip, int32_t width, int32_t height,
                                    int32_t fieldOrder, double pixelAspect, uint32_t options, int32_t first,
                                    int32_t last, bool rebase);

// A new document of the settings' format holding a converted copy of every shot and clip of the source, the source's
// texts, sound and identity without its path (it gets a copy path of its own); the source's current clip is the
// copy's current clip. Null, with nothing left over, when a clip cannot be converted or the size is not positive.
cStoryboard* ConvertDocument(cStoryboard* source, const cConversionSettings& settings);

// ConvertDocument with the progress gauge of a converted copy, as the project commands ask for one; the pictures
// turned by the rotation.
cStoryboard* CreateConvertedCopy(cStoryboard* source, int32_t width, int32_t height, int32_t fieldOrder,
                                 double pixelAspect, double frameRate, uint32_t options, int32_t rotation = 0);
