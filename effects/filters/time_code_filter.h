#pragma once
// The Time code generator: burns a frame counter into the picture, one line of text in a chosen font, size and colour
// over a filled box. The number is the clip's own frame, a counter from a start time code counting up or down from
// the layer's first frame, or a time code keyed by the user.
#include <cstdint>

#include "effects/filters/filter.h"
#include "foundation/wide_string.h"

namespace nFilterStack {

class cParameterBool;
class cParameterBoundedDouble;
class cParameterColorAlpha;
class cParameterFont;
class cParameterGroupEnum;
class cParameterPoint2;
class cParameterTimeCode;
template <class E> class cParameterEnum;

// How the number is written: a plain frame number or a time code.
enum eTimeCodeMode : int32_t {
    kTimeCodeFrameNumber = 0,
    kTimeCodeTimeCode = 1,
};

class cFSFTimeCodeGenerator : public cFilter {
public:
    // The sources of the number (the choices of the source group).
    static constexpr int32_t kSourceClipFrame = 0;
    static constexpr int32_t kSourceCounter = 1;
    static constexpr int32_t kSourceKeyed = 2;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "TimeCodeGenerator".
    static void Register();

    explicit cFSFTimeCodeGenerator(cFilterStack* stack);
    ~cFSFTimeCodeGenerator() override;

    cFilter* NewInstance() override;
    // The position alone goes to the middle of the clip (a full reset puts it three quarters of the way down).
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    // The base reset, then every setting to its default, those of the clip and document read again.
    void Reset() override;
    bool IsInPlace() override { return true; }
    // The text of the number drawn over its box at the frame's time (the fields are not told apart).
    void RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) override;
    // The height handle of the text size at the position.
    cMetaHudContext* CreateHudContext() override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // The text the render draws for the context (empty for an unknown source).
    cWString NumberText(const cFilterRenderContext& context);

    cParameterGroupEnum* Source() const { return mSource; }
    // Source 1 (counter) or 2 (keyed): how the number is written and its frame rate.
    cParameterEnum<eTimeCodeMode>* Mode(int32_t source) const { return mMode[source == kSourceKeyed ? 1 : 0]; }
    cParameterBoundedDouble* Rate(int32_t source) const { return mRate[source == kSourceKeyed ? 1 : 0]; }
    cParameterTimeCode* Start() const { return mStart; }
    cParameterBool* CountDown() const { return mCountDown; }
    cParameterTimeCode* Keyed() const { return mKeyed; }
    cParameterFont* Font() const { return mFont; }
    cParameterBoundedDouble* Size() const { return mSize; }
    cParameterPoint2* Position() const { return mPosition; }
    cParameterColorAlpha* TextColour() const { return mTextColour; }
    cParameterColorAlpha* BoxColour() const { return mBoxColour; }

private:
    cParameterGroupEnum* mSource = nullptr;
    cParameterEnum<eTimeCodeMode>* mMode[2] = {};
    cParameterTimeCode* mStart = nullptr;
    cParameterBoundedDouble* mRate[2] = {};
    cParameterBool* mCountDown = nullptr;
    cParameterTimeCode* mKeyed = nullptr;
    cParameterFont* mFont = nullptr;
    cParameterBoundedDouble* mSize = nullptr;
    cParameterPoint2* mPosition = nullptr;
    cParameterColorAlpha* mTextColour = nullptr;
    cParameterColorAlpha* mBoxColour = nullptr;
};

} // namespace nFilterStack
