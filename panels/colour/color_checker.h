#pragma once
// The colour checker: it shows the current frame as a two-tone picture in which every pixel close to an allowed
// colour, and every nearly transparent pixel, is white and every other pixel black with its own coverage, so stray
// colours stand out; small transparent regions (holes) are listed and outlined in red on the canvas overlay. This
// file holds the settings record, the one current settings object, the named presets with their persistence, the
// check itself and the temporary shape ("Color Checker") that switches the check view on and off. User-interface
// thread only (the grow-or-shrink step of the check runs on the worker pool).
#include <cstdint>
#include <vector>

#include "foundation/wide_string.h"

class cConfigFileInterface;
class cHudContext;
class cMultiProject;
class cShape;

// One hole: a bounding box in image pixels.
struct cColorCheckerHole {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const cColorCheckerHole&) const = default;
};

class cColorCheckerSettings {
public:
    // Loads the keys under the prefix from the section; the colours read are added to those held (a set), the other
    // values are taken as read, without clamping.
    void Load(const cConfigFileInterface& file, const cWString& section, const cWString& prefix);
    // Writes every key; keys of colours beyond the count stay in the section.
    void Save(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const;
    // The check over the clip's current frame: refills the hole list and shows the result in the clip's views.
    void Run(cMultiProject* clip);
    // Copies everything but the hole list, which is emptied, and sets Changed.
    void ApplyPreset(const cColorCheckerSettings& preset);

    // Appends the colour (bytes B, G, R, A as a 32-bit word) unless an equal word is held.
    void AddExcludeColor(uint32_t color);
    void RemoveExcludeColor(int32_t index);
    // Clamping setters: range 0..255, expand -10..10, alpha 0..255, size at least 0.
    void SetRange(int32_t value);
    void SetExpand(int32_t value);
    void SetHoleMaxAlpha(int32_t value);
    void SetHoleMaxSize(int32_t value);

    const std::vector<uint32_t>& GetExcludeColors() const { return ExcludeColors; }
    const std::vector<cColorCheckerHole>& GetHoles() const { return Holes; }
    int32_t GetRange() const { return ExcludeRange; }
    int32_t GetExpand() const { return ExcludeExpand; }
    int32_t GetHoleMaxSize() const { return HoleMaxSize; }
    int32_t GetHoleMaxAlpha() const { return HoleMaxAlpha; }
    bool GetShowHoles() const { return ShowHoles; }
    void SetShowHoles(bool show) { ShowHoles = show; }
    bool GetChanged() const { return Changed; }
    void SetChanged(bool changed) { Changed = changed; }
    const cWString& GetName() const { return Name; }
    void SetName(const cWString& name) { Name = name; }

    cWString Name;
    bool Changed = false;
    std::vector<uint32_t> ExcludeColors;
    int32_t ExcludeRange = 0;
    int32_t ExcludeExpand = 0;
    bool ShowHoles = false;
    std::vector<cColorCheckerHole> Holes; // result of the last check; never stored
    int32_t HoleMaxSize = 16;
    int32_t HoleMaxAlpha = 30;
};

// Named presets, kept sorted by name without regard to case.
class cColorCheckerPresetList {
public:
    // Empties the list, then reads "Count" presets, preset i under the prefix of its decimal index.
    void Load(const cConfigFileInterface& file, const cWString& section);
    // Reads the presets and adds them without emptying the list (a name already present is added again).
    void Merge(const cConfigFileInterface& file, const cWString& section);
    void Save(cConfigFileInterface& file, const cWString& section) const;
    // Appends a copy and sorts the list.
    void Insert(const cColorCheckerSettings& settings);
    void Remove(int32_t index);
    void RemoveRange(int32_t first, int32_t count);
    const cColorCheckerSettings& Get(int32_t index) const { return mItems[size_t(index)]; }
    int32_t Count() const { return int32_t(mItems.size()); }
    void Clear() { mItems.clear(); }

private:
    void Sort();
    std::vector<cColorCheckerSettings> mItems;
};

cColorCheckerSettings& GetColorCheckerSettings();
cColorCheckerPresetList& GetColorCheckerPresets();

// Start-up and shut-down: the current settings in section "ColorChecker" of the configuration file, the presets in
// "ColorCheckerPresets"; without stored presets the installation's "data/colorchecker.conf" offers its own.
void LoadColorCheckerSettings();
void SaveColorCheckerSettings();
void LoadColorCheckerPresets();
void SaveColorCheckerPresets();

// The check view as a temporary shape over the user's shape: while it is current every full redraw of the current
// clip runs the check instead of the ordinary composition, and the overlay outlines the holes.
cShape* SelectColorCheckerTool();
bool IsColorCheckerActive();
// Leaves the check view: the shape set aside comes back. Nothing while it is not current.
void EndColorCheckerTool();
// The actions ActivateColorChecker, InactivateColorChecker and ToggleColorChecker.
void ActivateColorChecker();
void InactivateColorChecker();
void ToggleColorChecker();
// Outlines every listed hole, 2 pixels outside its box, in opaque red, while the holes are shown.
void DrawColorCheckerRegions(cHudContext* overlay);
// After a change of the settings while the check view is on: the check runs again at the next redraw.
void RefreshColorCheckerView();
