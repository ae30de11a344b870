#pragma once
// MirrorClassic mirrors the frame left to right, top to bottom or both; Mosaic turns it into blocks of a given width
// and height, hard blocks of averaged colour or soft ones made by shrinking and enlarging the picture.
#include <cstdint>

#include "effects/filters/filter.h"

namespace nFilterStack {

class cParameterBool;
class cParameterBoundedDouble;
template <class E> class cParameterEnum;

class cFSFMirrorClassic : public cFilter {
public:
    // Read as bits, the same numbers are the flip modes of the page flips.
    enum eMode : int32_t { kLeftToRight = 1, kTopToBottom = 2, kBoth = 3 };

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "MirrorClassic".
    static void Register();

    explicit cFSFMirrorClassic(cFilterStack* stack);
    ~cFSFMirrorClassic() override;

    cFilter* NewInstance() override;
    // The base reset, then left to right.
    void Reset() override;
    bool IsInPlace() override { return true; }
    // Progressive: the frame mirrored in place. Interlaced: each field deinterlaced into the work image, mirrored
    // there and only its own rows written back, the second field with the mode half a frame later; without a work
    // image the frame stays as it was.
    void RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterEnum<eMode>* Mode() const { return mMode; }

private:
    cParameterEnum<eMode>* mMode = nullptr;
};

class cFSFMosaic : public cFilter {
public:
    static constexpr double kDefaultBlockSize = 5.0;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Mosaic".
    static void Register();

    explicit cFSFMosaic(cFilterStack* stack);
    ~cFSFMosaic() override;

    cFilter* NewInstance() override;
    // The base reset, then hard blocks of 5 x 5.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // Progressive: the mosaic of the frame. Interlaced: the first field's mosaic in every row, then the second
    // field's rows from the mosaic of its own deinterlaced picture at half a frame later; without a work image
    // nothing is written.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterBool* Soft() const { return mSoft; }
    cParameterBoundedDouble* BlockWidth() const { return mWidth; }
    cParameterBoundedDouble* BlockHeight() const { return mHeight; }

private:
    // The mosaic of picture into target (the same size): hard blocks read picture, soft blocks work on a copy.
    void RenderBlocks(const cRGBABlock* picture, cRGBABlock* target);

    cParameterBool* mSoft = nullptr;
    cParameterBoundedDouble* mWidth = nullptr;
    cParameterBoundedDouble* mHeight = nullptr;
};

} // namespace nFilterStack
