#pragma once
// The Deinterlace filter: keeps one field of the frame (the even or the odd rows, counted from 0) and rebuilds the
// other from it, by repeating each kept row or by averaging the kept rows around it, or softens every row with a
// vertical blend of the row and its two neighbours. It ignores the render context's fields.
#include "effects/filters/filter.h"
#include "effects/params/parameter_enum.h"

namespace nFilterStack {

class cFSFDeinterlace : public cFilter {
public:
    enum eMode : int32_t {
        kKeepEvenDuplicate = 1,
        kKeepOddDuplicate = 2,
        kKeepOddInterpolate = 3,
        kKeepEvenInterpolate = 4,
        kBlend = 5,
    };

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Deinterlace".
    static void Register();

    explicit cFSFDeinterlace(cFilterStack* stack);
    ~cFSFDeinterlace() override;

    cFilter* NewInstance() override;
    // The base reset, then the blend.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // Writes every row of the destination by the mode (a stored mode outside 1 to 5 writes nothing). The source and
    // destination have the same size; otherwise nothing is written.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterEnum<eMode>* Mode() const { return mMode; }

private:
    cParameterEnum<eMode>* mMode = nullptr;
};

} // namespace nFilterStack
