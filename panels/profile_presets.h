#pragma once
// What outlives one profile editor window: the profile presets that every editor's preset menu offers, the curve
// files (".prf": one profile in the section "Curve"), and the shared editor's settings in the section
// "ProfileEditor" (its place and height, the presets, the chooser's folder). User-interface thread only.
#include <cstdint>
#include <memory>

class cConfigFileInterface;
class cRGBABlock;
class cProfile;
class cWString;

// The presets, in menu order; the list owns them.
int32_t GetProfilePresetCount();
cProfile* GetProfilePreset(int32_t index);
// Appends a copy of the profile under the name.
void AddProfilePreset(const cProfile& profile, const cWString& name);
void DeleteProfilePreset(int32_t index);
void FreeProfilePresets();
// "Preset Count" and each preset under "Preset_%02d_"; without a count the ten built-in presets.
void LoadProfilePresets(const cConfigFileInterface& file, const cWString& section);
void SaveProfilePresets(cConfigFileInterface& file, const cWString& section);

// A preset's picture for the preset menu, in the proportions of a curve area of the given size with 41 pixels on its
// shorter side: opaque white under the curve and black above it (one sample per column); null without room.
std::unique_ptr<cRGBABlock> MakeProfileThumbnail(const cProfile& profile, int32_t areaWidth, int32_t areaHeight);

// A curve file into the profile: false, the profile as it was, when the file cannot be read or holds fewer than two
// points.
bool LoadProfileCurveFile(cProfile& profile, const char* path);
// The profile into the file's section "Curve", keeping the file's other sections; false when it cannot be written.
bool SaveProfileCurveFile(const cProfile& profile, const char* path);

// Start-up: the shared editor made when there is none, its place and height, the presets and the chooser's folder.
void LoadProfileEditorSettings();
// Finish: the same written back, then the shared editor and the chooser deleted.
void SaveProfileEditorSettings();

// The plug-in host's evaluation: count values from x = 0 to x = 1 in 0 to 1.
void EvaluateProfileForPlugin(cProfile& profile, float* values, int32_t count);
