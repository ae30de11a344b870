#pragma once
// One line of the text effects: its text, font, placement and three fills (face, outline, shadow), each fill a plain
// colour, a gradient or a picture. The multi-line text effect keeps one group of these parameters per line; the
// single-line one has them at its top level. The helpers build the parameters in their saved order, find them again
// in a line group, copy one line's values into another and load a line's values into its text engine.
#include <cstdint>
#include <functional>
#include <memory>

#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_point.h"
#include "image/enhanced_text.h"
#include "image/rgba_block.h"

class cFilterRenderContext;

namespace nFilterStack {

class cFilter;
class cParameter;
class cParameterAngle;
class cParameterBool;
class cParameterBoundedDouble;
class cParameterColorAlpha;
class cParameterDouble;
class cParameterFont;
class cParameterGradient;
class cParameterGroup;
class cParameterGroupEnum;
class cParameterImageSource;
class cParameterWString;

using cParameterJustification = cParameterEnum<nRender8::cEnhancedText::eJustification>;

// The fill of a face, an outline or a shadow: the chosen kind (0 colour, 1 gradient, 2 picture) with the settings of
// each kind, and the blur.
struct cTextFillParameters {
    cParameterGroupEnum* kind = nullptr;
    cParameterColorAlpha* colour = nullptr;
    cParameterGradient* gradient = nullptr;
    cParameterAngle* gradientAngle = nullptr;
    cParameterImageSource* picture = nullptr;
    cParameterBoundedDouble* blurX = nullptr;
    cParameterBoundedDouble* blurY = nullptr;
};

// The value parameters of one line (the groups that hold them are not listed).
struct cTextLineParameters {
    cParameterWString* text = nullptr;
    cParameterFont* font = nullptr;
    cParameterPoint2* position = nullptr;
    cParameterBoundedDouble* size = nullptr;
    cParameterBoundedDouble* xScale = nullptr;
    cParameterBoundedDouble* spacing = nullptr;
    cParameterBoundedDouble* slant = nullptr;
    cParameterBoundedDouble* advanceScale = nullptr;
    cParameterAngle* angle = nullptr;
    cParameterJustification* justification = nullptr;
    cParameterGroupEnum* fillTabs = nullptr;
    cTextFillParameters face;
    cParameterBool* outlineOn = nullptr;
    cParameterBoundedDouble* outlineWidth = nullptr;
    cTextFillParameters outline;
    cParameterBool* shadowOn = nullptr;
    cParameterAngle* shadowAngle = nullptr;
    cParameterDouble* shadowDistance = nullptr;
    cTextFillParameters shadow;

    bool Complete() const;
};

// What differs between the lines of the two effects.
struct cTextLineDefaults {
    cPathPoint2D position;
    double size = 30;
    cRGBAPixel faceColour = {255, 255, 255, 255};
};

// The eleven parameters of a line in their saved order (text, font, position, size, horizontal scale, spacing, slant,
// advance scale, angle, justification, the fill tabs), each handed to `add` as it is made; the fill tabs are whole
// when they are handed on.
cTextLineParameters BuildTextLineParameters(cFilter* filter, const cTextLineDefaults& defaults,
                                            const std::function<void(cParameter*)>& add);
// The parameters of a line group made by BuildTextLineParameters (Complete() false for any other group).
cTextLineParameters TextLineOf(cParameterGroup* line);
// Every value of one line into another through the setters (keys at the current time for animated values), the
// position moved by the offset.
void CopyTextLine(const cTextLineParameters& to, const cTextLineParameters& from, double offsetX, double offsetY);

// The fills of a line at its current values, as the engine takes them: for drawing with gradient tables and
// pictures (which live as long as this object), for measuring without either and with every colour 0.
class cTextLineFills {
public:
    cTextLineFills() = default;
    ~cTextLineFills();
    cTextLineFills(const cTextLineFills&) = delete;
    cTextLineFills& operator=(const cTextLineFills&) = delete;

    // For drawing: false when a fill in use is a picture that yields none (what was taken is released).
    bool PrepareToDraw(const cTextLineParameters& line, const cRGBABlock* source, const cFilterRenderContext& context);
    void PrepareToMeasure(const cTextLineParameters& line);

    // Loads the line into the engine at the offset, pixel aspect and field selection (0 all rows, 1 odd, 2 even).
    void Configure(nRender8::cEnhancedText& engine, const cTextLineParameters& line, double offsetX, double offsetY,
                   double pixelAspect, int32_t field) const;
    // A new engine with those values.
    std::unique_ptr<nRender8::cEnhancedText> MakeEngine(const cTextLineParameters& line, double offsetX, double offsetY,
                                                        double pixelAspect, int32_t field) const;

private:
    void Release();
    void PrepareCommon(const cTextLineParameters& line);
    // Fills the gradient table or takes the picture of a fill of that kind; false for a picture that yields none.
    bool PrepareFill(const cTextFillParameters& fill, nRender8::cTextLayer& layer, int32_t slot,
                     const cRGBABlock* source, const cFilterRenderContext& context);

    nRender8::cTextLayer mLayers[3];
    bool mOutlineOn = false;
    double mOutlineWidth = 0;
    bool mShadowOn = false;
    double mShadowDistance = 0;
    double mShadowAngle = 0;
    std::unique_ptr<cRGBABlock> mTables[3];
    cRGBABlock* mPictures[3] = {nullptr, nullptr, nullptr};
};

} // namespace nFilterStack
