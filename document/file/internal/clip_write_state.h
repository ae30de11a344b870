#pragma once
#include <cstdint>

#include "document/file/clip_body_write.h"

class cFileInterface;
class cMultiProject;
class cRGBABlock;

// What one call of WriteClipContent shares with the layer writer.
struct cClipWriteState {
    cMultiProject* clip = nullptr;
    cFileInterface* stream = nullptr;
    cRGBABlock* workImage = nullptr; // of the clip size
    uint8_t* workBuffer = nullptr;   // kClipWorkBufferSize bytes
    cClipWriteProgress progress;
    // A chunk outside the image bodies could not be written (or a value did not fit its field): the save goes on,
    // but its result is false.
    bool failed = false;
};

// Writes the chunks of every layer in list order. A body that fails or a stop of the user sets the error state and
// ends the loop; the layer being written then gets no "LEXT" and "UDAT".
void WriteClipLayers(cClipWriteState& state);
