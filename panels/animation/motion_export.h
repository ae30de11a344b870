#pragma once
// The motion export: the animation of a key list with the key-framer path tracks written as LightWave motion text
// files ("LWMO", envelope channels), one file per chosen channel group, next to a chosen name. User-interface thread
// only.
#include <cstdint>

class cKeyList;
class cWString;

// The program-wide export options; most are reset at the start of every export.
struct cMotionExportOptions {
    double originX = 0, originY = 0;
    bool invertX = false, invertY = true;
    double scaleX = 1.0, scaleY = 1.0;
    int32_t unit = 4;      // 0 to 7: nano to giga, 4 is 1
    bool keepAspect = false;
    uint32_t channels = 1; // bit 0 motion, 1 updown, 2 pressure, 3 altitude, 4 azimuth, 5 fingerwheel, 6 speed
};
cMotionExportOptions& GetMotionExportOptions();

// The base name of a motion file: every motion suffix and ".mot" taken out.
cWString StripMotionSuffix(const cWString& name);
// Resets the options, asks for them and writes the files; false when the question is declined or a file cannot be
// written.
bool ExportMotion(cKeyList* keys, const cWString& target);
// Writes the files of the chosen channels with the options as they stand; false when a file cannot be written.
bool WriteMotionFiles(cKeyList* keys, const cWString& target, const cMotionExportOptions& options);

// The options question; the default answers yes with the options as they stand. The panels install the dialog.
void SetMotionExportDialog(int32_t (*dialog)(cMotionExportOptions& options));
