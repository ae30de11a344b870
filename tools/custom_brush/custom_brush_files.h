#pragma once
// Custom brush files. The brush picture is a DEEP file (".dip"): one image for a still brush, an animation of every
// frame for an animated one. A custom brush preset is a pair of files of one base name: the settings (".ini", one
// section "CRV Tool" with "ToolType", "ImageFileName" and the tool's own settings) and the picture (".dip") beside
// them. Presets written to no chosen place go to the configuration set's "Brushes" folder under a fresh identifier.
//
// A file that cannot be read or written is named to the user in one warning (with what the file readers said about
// it); what is intact of a damaged animation still opens. User-interface thread only.
#include <cstdint>

#include "foundation/file_path.h"
#include "foundation/wide_string.h"

class cCustomBrushImage;
class cTool;

// Localised texts of the brush files.
inline constexpr uint32_t kTextBrushFileRefused = 9525160;
inline constexpr uint32_t kTextBrushFileFramesDropped = 9525161;
inline constexpr uint32_t kTextBrushPresetNotWritten = 9525162;
inline constexpr uint32_t kTextBrushFileNameRefused = 9525163;

// The keys a preset's settings file holds beside the tool's own (in the section kCustomBrushPresetSection).
inline constexpr const char16_t* kCustomBrushPresetToolType = u"ToolType";
inline constexpr const char16_t* kCustomBrushPresetImageFileName = u"ImageFileName";

// The configuration set's folder of brush presets.
cFilePath CustomBrushPresetFolder();

// Writes the brush as a DEEP picture at the path (as given: no extension is added): a brush of fewer than two frames
// as one image (its current frame), an animation as every frame from the first. False, after a warning naming the
// file, when the brush holds no picture or the file could not be written completely (a file already there is then
// left as it was).
bool WriteCustomBrushPicture(cCustomBrushImage* brush, const cFilePath& path);

// The size, frame count and pixel aspect of a brush picture file; false when it is no picture the brush can take.
struct cCustomBrushPictureInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t frames = 0;
    double pixelAspect = 1.0;
};
bool ProbeCustomBrushPicture(const cFilePath& path, cCustomBrushPictureInfo* info);

// Reads a brush picture file (DEEP or any picture format the program reads) as a new brush with one reference. Every
// frame is read once so that a damaged file is found now: a file that gives no frame at all is refused (null, after a
// warning naming it); an animation damaged after some frames keeps the frames read before the damage (after a warning
// naming the file and the count kept), and those stay in memory. An intact animation keeps its file as the source of
// its frames, so that they can be unloaded and read again on their next use.
cCustomBrushImage* ReadCustomBrushPicture(const cFilePath& path);

// Writes a preset's settings file: "ToolType" (the tool's kind number) and "ImageFileName" in section "CRV Tool", then
// the tool's own settings (its SavePreset slot) into the same section. False, after a warning naming the file, when
// the file could not be written.
bool WriteCustomBrushPresetSettings(cTool* tool, const cFilePath& path, const cWString& imageFileName);

// A path in the presets folder whose base name is a fresh identifier, without extension.
cFilePath NewCustomBrushPresetBase();

// The preset's picture named by the settings' "ImageFileName": the file of that name in the presets folder. The
// name comes from a file, so it must be one plain file name (no folder, no "..", no control character); any other is
// refused with a warning naming it, and the result is false.
bool CustomBrushPresetPicturePath(const cWString& imageFileName, cFilePath* path);
