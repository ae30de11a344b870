#pragma once
// The colour panel's mode 5: a grid of 63 swatches derived from two base colours, seven rows of nine (darker,
// lighter, less and more saturated, a blend from the first base colour to the second, complementary and neighbouring
// hues). The base colours follow the A and B pens until the lock freezes them; a click on a swatch makes it the A pen
// colour, and the swatches' context menu turns the grid into a new custom panel. The spreading (0..100) sets how far
// the two hue rows reach. One object for the whole run. User-interface thread only.
#include <cstdint>

#include "image/rgba_block.h"
#include "panels/colour/color_sub_panel.h"

// Gadget ids of the sub-panel's content area.
inline constexpr int32_t kVariationFirstSwatch = 1;
inline constexpr int32_t kVariationLastSwatch = 63;
inline constexpr int32_t kVariationLockButton = 77;
inline constexpr int32_t kVariationSpreadingLabel = 78;
inline constexpr int32_t kVariationSpreadingField = 79;
inline constexpr int32_t kVariationSpreadingDrag = 80;
inline constexpr int32_t kVariationInfoLine = 81;

// The one item of the swatches' context menu.
inline constexpr int32_t kVariationMenuCustomPanel = 1;

inline constexpr int32_t kVariationRowCount = 7;
inline constexpr int32_t kVariationRowLength = 9;

// The rows in the order they are kept.
enum class eVariationRow : int32_t {
    kDarker = 0,
    kLighter,
    kLessSaturated,
    kMoreSaturated,
    kComplementary,
    kNeighbouring,
    kBlend,
};

namespace nColorVariation {

// What the sub-panel reaches outside its folder. The defaults show the real context menu and make no custom panel
// (the application installs the one that does); tests install a recorder.
class cVariationHooks {
public:
    virtual ~cVariationHooks() = default;
    // The swatches' context menu at the pointer: the chosen item id (kVariationMenuCustomPanel), or -1.
    virtual int32_t PopupSwatchMenu(cAIRequester* area);
    // A new custom panel with one colour button per colour (0xAARRGGBB), in order, opened.
    virtual void NewCustomPanelFromColors(const uint32_t* colors, int32_t count) {
        (void)colors;
        (void)count;
    }
};
cVariationHooks& Hooks();
// Null restores the defaults.
void InstallHooks(cVariationHooks* hooks);

} // namespace nColorVariation

class cColorPanelVariation : public cColorSubPanel {
public:
    // Base A and B start as the pens' colours, the spreading at 100, unlocked, all rows 0.
    cColorPanelVariation();

    void Build(cAIRequester* area) override;
    int64_t HandleEvent(cAIRequester* area, uint32_t code, void* data) override;
    void SyncToCurrentColor() override;
    void ShowInfo(const cWString& text) override;
    void LoadSettings() override;
    void SaveSettings() override;
    int32_t ContentWidth() const override;
    int32_t ContentHeight() const override;

    // Recomputes the 63 colours from the base colours and the spreading; without force nothing while locked.
    void ComputeRows(bool force);
    // Gives every swatch gadget its colour; nothing without an area.
    void ApplySwatches();

    bool IsLocked() const { return mLocked; }
    cRGBAPixel GetBaseA() const { return mBaseA; }
    cRGBAPixel GetBaseB() const { return mBaseB; }
    void SetBaseColors(cRGBAPixel a, cRGBAPixel b) {
        mBaseA = a;
        mBaseB = b;
    }
    int32_t GetSpreading() const { return mSpreading; }
    void SetSpreading(int32_t spreading) { mSpreading = spreading; }
    cRGBAPixel GetEntry(eVariationRow row, int32_t k) const { return mRows[int32_t(row)][k]; }
    // The colour of a swatch gadget (1..63); opaque black for anything else.
    cRGBAPixel GetSwatchColor(int32_t gadget) const;

private:
    void ToggleLock();
    void SpreadingTyped();
    void SpreadingStepped(int32_t step);
    void SwatchReleased(cAIRequester* area, int32_t gadget, int32_t buttons);

    bool mLocked = false;
    cRGBAPixel mBaseA{};
    cRGBAPixel mBaseB{};
    cRGBAPixel mRows[kVariationRowCount][kVariationRowLength] = {};
    int32_t mSpreading = 100;
};

cColorPanelVariation& GetColorPanelVariation();
