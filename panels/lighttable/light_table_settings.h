#pragma once
// The light table (onion skin) settings: one record for the whole program holding which neighbouring images of a
// light-table layer are shown around the current frame (ten level slots before and ten after, each with its
// percentage), the master opacity, how neighbours are found and coloured, whether they lie in front of or behind the
// layer's own image, the colour ramps, the state of its panel and the light table's share of the out-of-peg state.
// The compositor reads it whenever it builds a clip's blending stack, playback switches its levels off around the
// frames it shows. Stored in section "LightTable". User-interface thread, except the out-of-peg values, which go
// through OutOfPegLock.
#include <cstdint>
#include <vector>

#include "foundation/process_lock.h"
#include "foundation/wide_string.h"
#include "tools/framework/out_of_pegs.h"
#include "tools/shapes/out_of_peg_shape.h"

class cAIRequester;
class cLayer;
class cMultiProject;

// How neighbours are found.
enum class eLightTableInterval : int32_t {
    Instance = 0,
    Image = 1,
    Bookmark = 2,
    Imagemark = 3,
};

// How one side's neighbours are coloured.
enum class eLightTableColorMode : int32_t {
    Image = 0, // their own colours
    Color = 1, // the side colour
    Range = 2, // a colour per level from the side's ramp
    Tint = 3,  // the side colour modulated by the neighbour's lightness
};

class cPanellighttable {
public:
    static constexpr int32_t kSlots = 20;
    static constexpr int32_t kRangeEntries = 10;

    cPanellighttable();
    virtual ~cPanellighttable();
    cPanellighttable(const cPanellighttable&) = delete;
    cPanellighttable& operator=(const cPanellighttable&) = delete;

    // Switches the light table on (off), selects the panel's active toggle and redraws the current image.
    void Activate();
    void Deactivate();
    // On, with at least one level on.
    bool IsEffective() const;
    // The opacity factor of the (k + 1)-th previous (next) level, k = 0..9: its percentage times the master opacity
    // times 0.0001, 0 for a level that is off or a k outside 0..9.
    float GetPrevLevelOpacity(int32_t k) const;
    float GetNextLevelOpacity(int32_t k) const;
    // The colour of level d (from 1): in Range mode the ramp entry min(d, 9), else the side colour (0xAARRGGBB).
    uint32_t GetPrevLevelColor(int32_t d) const;
    uint32_t GetNextLevelColor(int32_t d) const;
    bool IsPrevTint() const { return PrevMode == int32_t(eLightTableColorMode::Tint); }
    bool IsNextTint() const { return NextMode == int32_t(eLightTableColorMode::Tint); }
    // The slots that are on, ascending; switching a list off and on again (entries outside 0..19 are ignored).
    std::vector<int32_t> GetEnabledLevels() const;
    void DisableLevels(const std::vector<int32_t>& levels);
    void EnableLevels(const std::vector<int32_t>& levels);
    // After the percentage of a slot changed in the panel: with Link on, the levels that are on between the side's
    // first and last levels that are on follow a straight line through the edited one.
    void LinkLevels(int32_t slot);
    // Back to the initial values (the panel state, presets and the out-of-peg slot being edited stay).
    void Reset();
    // The out-of-peg offset: the neighbour (-9 to 9, 0 the image itself) whose out-of-peg placement is being worked
    // on. Set clamps it into that range and begins the edit of that value on the canvas; the reset ends the edit and
    // removes every value.
    int32_t GetOutOfPeg();
    void SetOutOfPeg(int32_t offset);
    void ResetOutOfPeg();

    cAIRequester* Window = nullptr;
    int32_t WindowHeight = 0;
    uint8_t LevelOn[kSlots] = {};
    int32_t LevelPercent[kSlots] = {};
    uint8_t Active = 1;
    int32_t Opacity = 100;
    uint8_t Link = 0;
    int32_t PrevMode = int32_t(eLightTableColorMode::Color);
    uint32_t PrevColor = 0;
    int32_t NextMode = int32_t(eLightTableColorMode::Color);
    uint32_t NextColor = 0;
    uint8_t Expanded = 1;
    uint8_t Front = 0;
    uint32_t PrevRange[kSlots] = {};
    uint32_t NextRange[kSlots] = {};
    int32_t Interval = int32_t(eLightTableInterval::Instance);
    int32_t MarkColor = 0;
    int32_t CurrentOutOfPeg = 0;
    uint8_t LinkAllOutOfPegs = 0;
    uint8_t OutOfPegAntiAliasing = 0;
    nOS::cProcessLock OutOfPegLock;

private:
    void SetInitialLevels();
    void SetInitialRamps();
};

cPanellighttable& GetLightTableSettings();

// The out-of-peg values of the levels (index -k for the k-th previous level, k for the k-th next one), each read or
// written under the record's OutOfPegLock, held for that one access only. A missing value reads as the identity.
cOutOfPegPlacement GetOutOfPegValue(cPanellighttable& record, int32_t index, bool* found);
void StoreOutOfPegValue(cPanellighttable& record, int32_t index, const cOutOfPegPlacement& value);
void RemoveOutOfPegValue(cPanellighttable& record, int32_t index);
// The index of the value being edited (0 none); setting it refreshes the panel's out-of-peg buttons.
int32_t GetCurrentOutOfPeg(cPanellighttable& record);
void SetCurrentOutOfPeg(cPanellighttable& record, int32_t index);
// Changes of one value (a missing one starts from the identity): moved by (dx, dy), turned by radians, scaled by a
// factor (never below 0.01). With LinkAllOutOfPegs the values of the other enabled levels follow: moved alike, turned
// and scaled alike about the edited value's position.
void TranslateOutOfPeg(cPanellighttable& record, int32_t index, double dx, double dy);
void RotateOutOfPeg(cPanellighttable& record, int32_t index, double radians);
void ScaleOutOfPeg(cPanellighttable& record, int32_t index, double factor);
// The edit on the canvas: begins the edit of an index (the out-of-peg shape takes over the canvas), ends the edit in
// progress (the previous shape comes back), and shows a value changed outside the shape (start: recompose in the
// background; else wait for the recomposition).
void BeginOutOfPegEdit(int32_t index);
void RestorePreviousTool();
void RefreshOutOfPegShape(bool start);
// The edit of the next (previous) index, through -9..9 with 0, wrapping at both ends.
void SelectNextOutOfPeg(cPanellighttable& record);
void SelectPrevOutOfPeg(cPanellighttable& record);
// Ends the edit in progress, removes every value, refreshes the panel and redraws the current image.
void ResetOutOfPegs(cPanellighttable& record);
// The panel's out-of-peg buttons and editor show the values again; nothing without a window.
void RefreshOutOfPegButtons(cPanellighttable& record);
// The placement that applies when the frame is shown in place of the base frame on the layer: the value of the
// level that shows the frame around the base frame (the neighbours walked as the compositor walks them, a level
// counting when it is on, visible and its frame lies on the layer; the base frame itself is index 0). False when no
// level counts or none shows the frame.
bool FindOutOfPegForFrame(cPanellighttable& record, const cMultiProject* clip, const cLayer* layer, int32_t base,
                          int32_t frame, cOutOfPegPlacement& out);

// One light-table preset: a name and the settings in their text form.
struct cLightTablePreset {
    cWString name;
    cWString text;
};
std::vector<cLightTablePreset>& LightTablePresets();

// Start-up: reads the record from section "LightTable" and appends the stored presets. Shut-down: deletes the
// panel's window and writes the record and the presets.
void LoadLightTableSettings();
void SaveLightTableSettings();

// The panel shows the record again (after a change made outside it).
void RefreshLightTablePanel();
// The named actions: switch Active on, off, or to the other state.
void LighttableActivate();
void LighttableInactivate();
void LighttableToggle();
// The named actions of the out-of-peg offset: back to 0, one up (after 9 comes -9), one down (before -9 comes 9).
void OutOfPegReset();
void OutOfPegNext();
void OutOfPegPrev();

// What the record asks of its panel: refreshing it, and creating its window (closed) at start-up. The panel installs
// them; a null member does nothing.
struct cLightTablePanelSeams {
    void (*refresh)() = nullptr;
    void (*createWindow)() = nullptr;
    void (*refreshOutOfPegButtons)() = nullptr;
};
void SetLightTablePanelSeams(const cLightTablePanelSeams& seams);

// The out-of-peg shape works on the light table's values: its placements go through the record's lock and its moves
// through the linked edits above, the key it edits is the record's CurrentOutOfPeg and its key gadgets are the panel's
// out-of-peg buttons. The application installs it (with the status bar added).
class cLightTableOutOfPegLink : public nOutOfPegShape::cOutOfPegHooks {
public:
    cOutOfPegs::cValue GetOutOfPeg(int32_t key, bool* found) override;
    void SetOutOfPeg(int32_t key, const cOutOfPegs::cValue& placement) override;
    void MoveOutOfPeg(int32_t key, double dx, double dy) override;
    void RotateOutOfPeg(int32_t key, double radians) override;
    void ZoomOutOfPeg(int32_t key, double factor) override;
    int32_t GetCurrentOutOfPegKey() override;
    void SetCurrentOutOfPegKey(int32_t key) override;
    void RefreshOutOfPegGadgets() override;
};
