#pragma once
// The Print filter: printed halftone. A screen of cells covers the frame, each cell's dot grows from its centre as the
// intensity rises, and every second band of cells is offset by half a period so that the dots stagger; dot edges
// have two softer steps. The dots encode the grey mean, each colour channel, or the pixel's opacity in its own colour.
#include <cstdint>
#include <vector>

#include "effects/filters/filter.h"

struct cRGBAPixel;

namespace nFilterStack {

class cParameterBoundedInteger;
template <class E> class cParameterEnum;

class cFSFPrint : public cFilter {
public:
    enum eMode : int32_t { kGrey = 0, kColor = 1, kTinted = 2 };

    // The screen of a dot size: the cell size f, its two tiles (2f wide, f high, row by row) and the intensity step.
    struct cScreen {
        int32_t cell = 0;
        int32_t step = 1;
        // The dot order of one cell, f x f, row by row; the level L its growth ended at.
        std::vector<int32_t> order;
        int32_t level = 0;
        std::vector<int32_t> tileQ;
        std::vector<int32_t> tileR;
    };

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Print".
    static void Register();

    explicit cFSFPrint(cFilterStack* stack);
    ~cFSFPrint() override;

    cFilter* NewInstance() override;
    // The base reset, then grey dots of size 5 (a new filter has colour dots of size 0, which change nothing).
    void Reset() override;
    bool IsInPlace() override { return false; }
    // Size 0 copies; progressive output screens the whole frame; interlaced output screens each field's own
    // deinterlaced picture and writes its rows, the second half a frame later; without a work image nothing is
    // written.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // The screen grown for the dot size.
    static cScreen BuildScreen(int32_t dotSize);
    // Screens the rectangle of the image in place.
    static void Halftone(cRGBABlock* image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t dotSize,
                         int32_t mode);

    cParameterEnum<eMode>* Mode() const { return mMode; }
    cParameterBoundedInteger* DotSize() const { return mDotSize; }

private:
    cParameterEnum<eMode>* mMode = nullptr;
    cParameterBoundedInteger* mDotSize = nullptr;
};

} // namespace nFilterStack
