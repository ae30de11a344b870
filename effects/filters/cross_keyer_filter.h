#pragma once
// The Cross keyer filter: a keyer that learns from examples. Foreground and background areas encircled with lasso
// strokes are kept as two sample masks (of the clip's size when the filter was made); the filter fits the cross
// keyer's colour model to them at the first render after they change, then keys every frame with the model and takes
// background spill out of the semi-transparent edges. The learned model is saved with the filter, the samples are
// not.
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/engines/cross_keyer.h"
#include "effects/filters/filter.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace nFilterStack {

class cMetaObject;
class cParameterAction;
class cParameterBoundedDouble;

class cFSFCrossKeyer : public cFilter {
public:
    // The painting modes (the first parameter): which sample set a lasso paints; kPaintNone keys.
    static constexpr int32_t kPaintForeground = 0;
    static constexpr int32_t kPaintBackground = 1;
    static constexpr int32_t kPaintNone = -1;
    // Stroke stages and the flag bits of the pen event that ends a lasso: add to the samples, or take away.
    static constexpr int32_t kStrokePress = 1;
    static constexpr int32_t kStrokeDrag = 2;
    static constexpr int32_t kStrokeRelease = 3;
    static constexpr uint32_t kLassoAdd = 1u;
    static constexpr uint32_t kLassoRemove = 2u;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "CrossKeyer".
    static void Register();

    explicit cFSFCrossKeyer(cFilterStack* stack);
    ~cFSFCrossKeyer() override;

    cFilter* NewInstance() override;
    // The base reset; painting mode none, balance, hardness and spill 0.5; no points, lassos, overlays or samples.
    // The learned model stays.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // Learns when the model is not learned; shows the source while samples are painted or nothing is learned;
    // otherwise keys the source (field by field in field rendering).
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    // The model's keys ("FSFCrossKeyer_..."), then the base save.
    bool Save(cConfigFile& file, const cFilePath& folder, const cWString& section) override;
    // The base load, then the saved model; painting mode none, no samples.
    bool Load(cConfigFile& file, const cFilePath& folder, const cWString& section) override;
    // The lasso brush on the canvas while a sample set is painted.
    cMetaHudContext* CreateHudContext() override;
    void AttachHud(cMetaHudContext* context) override;
    void DetachHud() override;
    // While a sample set is painted: its overlay over the canvas at 0.4 and the lasso's points in black.
    void DrawHud(cMetaHudContext* context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // One stage of a lasso stroke at the canvas point (x, y) in the painting mode's sample set; the flags of the
    // pen event ending the stroke decide what the release does (kLassoAdd, else kLassoRemove, else nothing).
    void LassoStroke(int32_t stage, double x, double y, uint32_t flags);
    // Exchanges the foreground and background samples (what the swap button does).
    void SwapSamples();

    cParameterAction* PaintingMode() const { return mPaintingMode; }
    cParameterAction* SwapButton() const { return mSwap; }
    cParameterBoundedDouble* Balance() const { return mBalance; }
    cParameterBoundedDouble* Hardness() const { return mHardness; }
    cParameterBoundedDouble* Spill() const { return mSpill; }
    nRender8::cCrossKeyer& Model() { return mModel; }
    cMask8Block& ForegroundSamples() { return *mSamples[0]; }
    cMask8Block& BackgroundSamples() { return *mSamples[1]; }
    const cRGBABlock& Overlay(int32_t set) const { return *mOverlays[set]; }

private:
    // Clears every point list, lasso, overlay and sample mask.
    void ClearSamples();
    // Each overlay pixel white (foreground) or black (background) where its sample is set, else transparent.
    void RebuildOverlay(int32_t set);
    bool AnySample() const;
    // The canvas objects of the painting mode: the lasso brush in modes 0 and 1, nothing otherwise.
    void RebuildHudObjects();

    cParameterAction* mPaintingMode = nullptr;
    cParameterAction* mSwap = nullptr;
    cParameterBoundedDouble* mBalance = nullptr;
    cParameterBoundedDouble* mHardness = nullptr;
    cParameterBoundedDouble* mSpill = nullptr;

    nRender8::cCrossKeyer mModel;
    // Index 0 foreground, 1 background.
    std::vector<std::pair<double, double>> mPoints[2];
    std::unique_ptr<cMask8Block> mLassos[2];
    std::unique_ptr<cRGBABlock> mOverlays[2];
    std::unique_ptr<cMask8Block> mSamples[2];
    uint32_t mStrokeFlags = 0;
    uint8_t mLoading = 0;
    // The lasso brush in the context (owned by it), or null.
    cMetaObject* mBrush = nullptr;
};

} // namespace nFilterStack
