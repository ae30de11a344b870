#pragma once
// The chromatic wheel, the colour panel's sub-panel of mode 4: two concentric hue rings around a hue/white/black
// triangle. The angle on the rings chooses the hue (0 at the top, growing counter-clockwise), the position in the
// triangle chooses saturation and value, and the markers of the complementary colour model show the harmonising hues.
// Choosing on the wheel writes the edited pen's colour; every change of a pen colour elsewhere redraws the wheel.
// One object for the whole run (GetChromaticWheelPanel). User-interface thread only.
#include <cstdint>
#include <vector>

#include "foundation/geometry.h"
#include "image/rgba_block.h"
#include "panels/colour/color_sub_panel.h"
#include "panels/colour/complement_color_model.h"

// Gadgets of the wheel's content area.
inline constexpr int32_t kChromaticWheelInfoLabel = 1;
inline constexpr int32_t kChromaticWheelArea = 2;

class cColorPanelChromaticWheel : public cColorSubPanel {
public:
    // What a drag moves: nothing, the hue on the rings, saturation and value in the triangle, or (from
    // kDragMarker on) complementary marker kDragMarker + i.
    static constexpr int32_t kDragNone = 0;
    static constexpr int32_t kDragHueRing = 1;
    static constexpr int32_t kDragTriangle = 2;
    static constexpr int32_t kDragMarker = 3;

    // How BlendCoverageSpan colours the pixels it covers.
    enum class ePaintMode : int32_t { kBlack, kColor, kHueAtSaturationValue, kPureHue };
    // What a coverage span is blended with: the target image, the colour mode, the given colour (kColor) and an
    // optional 8-bit mask of the image's size whose bytes hold pixels out (255 holds a pixel out entirely).
    struct cDrawContext {
        cRGBABlock* image = nullptr;
        ePaintMode mode = ePaintMode::kBlack;
        cRGBAPixel color = {0, 0, 0, 255};
        const uint8_t* mask = nullptr;
    };

    cColorPanelChromaticWheel() = default;
    ~cColorPanelChromaticWheel() override;
    cColorPanelChromaticWheel(const cColorPanelChromaticWheel&) = delete;
    cColorPanelChromaticWheel& operator=(const cColorPanelChromaticWheel&) = delete;

    // The sub-panel operations the colour panel calls. Build makes the info label (1) and the wheel area (2) in the
    // content area, the area's picture and the wheel, and draws it for the edited pen; SyncToCurrentColor takes the
    // edited pen's colour (the hue from the HSL copy, in whole degrees) and redraws; the settings are the
    // complementary model's.
    void Build(cAIRequester* area) override;
    void Clear() override;
    void ShowInfo(const cWString& text) override;
    void SyncToCurrentColor() override;
    int64_t HandleEvent(cAIRequester* area, uint32_t code, void* data) override;
    void LoadSettings() override;
    void SaveSettings() override;

    // Makes the area image of width x height pixels (attached to nothing) and the square wheel image, and places the
    // wheel: its offset in the area, its centre and its three radii.
    void MakeImages(int32_t areaWidth, int32_t areaHeight);
    // Clears both images and draws the rings, the triangle and the markers for the current hue, saturation and value,
    // then copies the wheel into the area image. Nothing without images.
    void DrawWheelPicture();
    // The vertices of the triangle for the current hue, on the inner radius.
    void UpdateTriangleVertices();

    // The hue (0 <= hue < 1) of a point of the wheel image.
    double HueFromPoint(const cPoint2D& p) const;
    // The point at hue h and radius r.
    cPoint2D PointAtHue(double h, double r) const;
    // Saturation and value of a point in or around the triangle (taken onto its border when outside); s and v hold
    // the current values and keep them where the point says nothing about them.
    void SatValFromPoint(const cPoint2D& p, double* s, double* v) const;
    // The point of the triangle for saturation s and value v.
    cPoint2D PointFromSatVal(double s, double v) const;
    // A press at a point of the wheel image: on the rings it grabs a complementary marker or sets the hue, in the
    // triangle it sets saturation and value.
    void PressWheel(const cPoint2D& p);
    // Stores hue, saturation and value, makes the edited pen that colour (the HSL copy keeping this hue) and
    // announces it.
    void SetWheelHSV(double hue, double saturation, double value);

    // The drawing steps.
    void DrawWheelRings();
    void DrawWheelMarkers();
    // The anti-aliased disc of radius rho about (cx, cy): its coverage blended into the context's image, or written
    // into an 8-bit mask of width x height bytes.
    void FillDiscCoverage(const cDrawContext& context, double cx, double cy, double rho) const;
    static void FillDiscMask(uint8_t* mask, int32_t width, int32_t height, double cx, double cy, double rho);
    // Blends length coverage bytes onto row `row` from column x on.
    void BlendCoverageSpan(int32_t x, int32_t row, int32_t length, const uint8_t* coverage,
                           const cDrawContext& context) const;

    double mHue = 0;
    double mSaturation = 0;
    double mValue = 0;
    cRGBABlock* mAreaImage = nullptr;  // owned by gadget 2 once attached
    cRGBABlock* mWheelImage = nullptr; // owned
    int32_t mOffsetX = 0;
    int32_t mOffsetY = 0;
    int32_t mCentreX = 0;
    int32_t mCentreY = 0;
    int32_t mOuterRadius = 0;                                // r0
    int32_t mMiddleRadius = 0;                               // r1
    int32_t mInnerRadius = 0;                                // r2
    static constexpr double kZeroAngle = 1.5707963267948966; // hue 0 straight up
    cPoint2D mHueVertex;
    cPoint2D mWhiteVertex;
    cPoint2D mBlackVertex;
    cComplementColorModel mModel;
    int32_t mDragMode = kDragNone;

private:
    // The hue of every pixel of the wheel image, worked out when first needed (not a number until then).
    mutable std::vector<double> mPixelHues;
    // True when the area image is ours (not yet attached to a gadget, which would own it).
    bool mOwnsAreaImage = false;
};

cColorPanelChromaticWheel& GetChromaticWheelPanel();
