#pragma once

#include "formats/savers/builtin_savers.h"

// Movies for the DPS video boards, written through the board library (formats/dps_library.h): offered and able to
// write only while a bound library answers that a board can be used.
class cSaverDPS : public cSaverMovieFile {
public:
    cSaverDPS();
    // Frame 0 first, then the library's writer with the sequence's frame count, size, frame rate, pixel aspect,
    // field order and, with sound, its channel count, sample rate and bits per sample; each frame converted for
    // saving and handed over until the library refuses one or the user stops. The writer is always closed. True when
    // every frame was stored.
    bool SaveAnimation(cMovieSource* source) override;
    // One frame at 30 frames a second with the pixel aspect given.
    bool SaveImage(cRGBABlock& image, double pixelAspect) override;
    bool HasWriter() override;
};
