#pragma once
#include <cstdint>

class cFilePath;
class cMultiProject;

// The display saved while the current saver is the Photoshop one: the clip's layers as they show at the frame, as a
// layered document at the path as given (no extension is added). 0 written, -1 failed (after a warning).
int32_t SavePSDClipAtFrame(const cFilePath& path, cMultiProject& clip, int32_t frame);
