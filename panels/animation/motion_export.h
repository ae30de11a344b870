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


// The options dialog: a modal window of three pages (origin, scale and unit, channels) over the options; 1 when
// confirmed (OK, Return or Q), -1 when cancelled (Cancel, Escape or the window closed).
int32_t MotionExportDialog(cMotionExportOptions& options);
// The dialog's gadgets.
inline constexpr int32_t kMotionOk = 10;
inline constexpr int32_t kMotionCancel = 11;
inline constexpr int32_t kMotionPages = 20;
inline constexpr int32_t kMotionOriginX = 40;
inline constexpr int32_t kMotionOriginY = 42;
inline constexpr int32_t kMotionInvertX = 44;
inline constexpr int32_t kMotionInvertY = 45;
inline constexpr int32_t kMotionOriginPreset = 46;
inline constexpr int32_t kMotionScaleX = 60;
inline constexpr int32_t kMotionScaleY = 62;
inline constexpr int32_t kMotionUnit = 64;
inline constexpr int32_t kMotionKeepAspect = 66;
inline constexpr int32_t kMotionChannel = 80; // 80 to 86
