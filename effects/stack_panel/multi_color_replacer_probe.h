#pragma once
// The Multi Color Replacer's colour probe: the only object of the filter's canvas overlay. It follows the pointer and
// shows, in a row of boxes above it, the colour of the image entering the filter there (its red, green and blue
// values on a swatch of it) and, when a replacer has exactly that source colour, the replacer's id and its
// destination. It reads the filter's captured input, which exists only while the filter's editor is open; it changes
// nothing.
#include <cstdint>
#include <vector>

#include "effects/manipulators/meta_context.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"

class cRGBABlock;

namespace nFilterStack {

class cMultiColorReplacerValue;
class cParameterMultiColorReplacer;

// Localised texts of the probe.
constexpr uint32_t kTextProbeRed = 11063150;
constexpr uint32_t kTextProbeGreen = 11063151;
constexpr uint32_t kTextProbeBlue = 11063152;
constexpr uint32_t kTextProbeSeveralDestinations = 11063155;

// The boxes' height in screen pixels and the rows their texts are centred on (three texts; one text takes the middle).
constexpr int32_t kProbeBoxHeight = 55;
constexpr int32_t kProbeTextRows[3] = {8, 27, 46};

// One box of the probe's row: its texts top to bottom (one or three), its background and text colours (0xAARRGGBB).
struct cProbeBox {
    std::vector<cWString> texts;
    uint32_t background = 0;
    uint32_t textColor = 0;
};

// What the probe shows at a canvas point: the boxes left to right (none when it shows nothing) and how far above the
// point, in canvas units, the row's anchor lies.
struct cProbeLabel {
    std::vector<cProbeBox> boxes;
    double lift = 0.0;

    // The texts, a box's texts joined by "/" and boxes by "|", each text without its padding blanks (for tests and
    // logs).
    cWString Summary() const;
};

// The probe's label over the input image at canvas point (x, y) for the replacer list: nothing without an image,
// outside it, or over a pixel whose 32 bits are all 0. With a replacer whose source is the straight opaque colour
// there (the first in the list, active or not): id, labels, colour, arrow and destination boxes (its colour, a text
// for several destinations, "?" for none), 20 above the point; otherwise the labels and the colour box, 10 above it.
cProbeLabel ComposeColorProbe(const cRGBABlock* source, double x, double y, const cMultiColorReplacerValue& value);

// Black text on a colour whose brightness (3 green + 2 red + blue) / 6 is at least 128, white text on the others.
uint32_t ProbeTextColor(uint32_t color);

class cFilterStackMetaMultiColorReplacer : public cMetaObject {
public:
    // The parameter is the filter's replacer list; not owned.
    explicit cFilterStackMetaMultiColorReplacer(cParameterMultiColorReplacer* parameter);
    // The filter forgets the probe when it still refers to it.
    ~cFilterStackMetaMultiColorReplacer() override;

    void Draw(cMetaHudContext& overlay) override;
    // Hit wherever the pointer is while not hovered, so the hover follows every second move; never while hovered.
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void Hover(const cPoint2D& anchor) override;
    void Unhover() override;
    void BeginDrag(const cPenEvent& event) override;
    void EndDrag(const cPenEvent& event) override;
    void Drag(const cPenEvent& event) override;

    // The label at the current position.
    cProbeLabel Label() const;
    const cPoint2D& Position() const { return mPosition; }
    bool IsHovered() const { return mHovered != 0; }

private:
    cParameterMultiColorReplacer* mParameter;
    cPoint2D mPosition{0.0, 0.0};
    uint8_t mHovered = 0;
};

} // namespace nFilterStack
