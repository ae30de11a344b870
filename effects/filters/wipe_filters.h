#pragma once
// The transition wipes: each makes its layer vanish step by step as its keyed progress grows, so that what lies
// below the layer shows through. They read no second image: at progress 0 the output is the input, at 100 % the
// whole frame is transparent. Slide moves the picture out of the frame (or shrinks it to the centre), Rotary sweeps
// it away with a turning ray, Block clears the cells of a grid one after another, Classic moves an edge over the
// frame with a coloured and a soft band behind it, and Page turn curls the page away from a corner.
#include <cstdint>
#include <memory>

#include "effects/filters/filter.h"

namespace nRender8 {
class cWipeBlock;
}

namespace nFilterStack {

class cParameterBool;
class cParameterBoundedDouble;
class cParameterBoundedInteger;
class cParameterColor;
class cParameterEnumA;
class cParameterGradient;
class cParameterGroupEnum;
class cParameterPoint2;

// What every wipe shares: the direction (never animated) and the progress in percent, made first in that order.
class cWipeFilter : public cFilter {
public:
    cParameterEnumA* Direction() const { return mDirection; }
    cParameterBoundedDouble* Progress() const { return mProgress; }

protected:
    // The direction's entries are the given values with the label text ids, in the order the panel lists them.
    // The progress follows at once unless the wipe has a setting between them and adds it with AddProgress.
    cWipeFilter(cFilterStack* stack, const char16_t* registeredName, uint32_t displayNameId, int32_t defaultDirection,
                const int32_t* values, const uint32_t* labelIds, int32_t entryCount, bool progressNow = true);
    void AddProgress();
    // The progress as the engines take it: 0 to 1.
    double Fraction() const;
    int32_t DirectionValue() const;
    // The base reset, then the direction and progress 0.
    void ResetWipe(int32_t direction);

private:
    cParameterEnumA* mDirection = nullptr;
    cParameterBoundedDouble* mProgress = nullptr;
};

class cFSFWipeBlind : public cWipeFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    static void Register();

    explicit cFSFWipeBlind(cFilterStack* stack);
    ~cFSFWipeBlind() override;

    cFilter* NewInstance() override;
    void Reset() override;
    bool IsInPlace() override { return false; }
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterEnumA* Type() const { return mType; }
    cParameterBoundedInteger* Blinds() const { return mBlinds; }

private:
    // The destination prepared for the type (the picture, or nothing for the squeeze), then the blinds rendered.
    void RenderBlinds(const cRGBABlock* picture, cRGBABlock* destination);

    cParameterEnumA* mType = nullptr;
    cParameterBoundedInteger* mBlinds = nullptr;
};

class cFSFWipeSlide : public cWipeFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    static void Register();

    explicit cFSFWipeSlide(cFilterStack* stack);
    ~cFSFWipeSlide() override;

    cFilter* NewInstance() override;
    void Reset() override;
    bool IsInPlace() override { return false; }
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }
};

class cFSFWipeRotary : public cWipeFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    static void Register();

    explicit cFSFWipeRotary(cFilterStack* stack);
    ~cFSFWipeRotary() override;

    cFilter* NewInstance() override;
    void Reset() override;
    bool IsInPlace() override { return false; }
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterBool* Reverse() const { return mReverse; }

private:
    cParameterBool* mReverse = nullptr;
};

class cFSFWipeBlock : public cWipeFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    static void Register();

    explicit cFSFWipeBlock(cFilterStack* stack);
    ~cFSFWipeBlock() override;

    cFilter* NewInstance() override;
    void Reset() override;
    bool IsInPlace() override { return false; }
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // Hands the current direction and grid to the engine; the change callback of the grid and the direction.
    void OnGridChanged();

    cParameterBoundedInteger* Columns() const { return mColumns; }
    cParameterBoundedInteger* Rows() const { return mRows; }
    // The engine keeps the shuffled order of the cells from frame to frame.
    nRender8::cWipeBlock* Engine() const { return mEngine.get(); }

private:
    cParameterBoundedInteger* mColumns = nullptr;
    cParameterBoundedInteger* mRows = nullptr;
    std::unique_ptr<nRender8::cWipeBlock> mEngine;
};

class cFSFWipeClassic : public cWipeFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    static void Register();

    explicit cFSFWipeClassic(cFilterStack* stack);
    ~cFSFWipeClassic() override;

    cFilter* NewInstance() override;
    // The centre goes back to the middle of the current clip; the other parameters are left alone.
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    void Reset() override;
    bool IsInPlace() override { return false; }
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterBoundedInteger* BorderWidth() const { return mBorderWidth; }
    cParameterBoundedInteger* Softness() const { return mSoftness; }
    cParameterColor* BorderColour() const { return mColour; }
    cParameterPoint2* Centre() const { return mCentre; }

private:
    void Cut(cRGBABlock* image, cRGBABlock* source, double pixelAspect);

    cParameterBoundedInteger* mBorderWidth = nullptr;
    cParameterBoundedInteger* mSoftness = nullptr;
    cParameterColor* mColour = nullptr;
    cParameterPoint2* mCentre = nullptr;
};

class cFSFWipePageTurn : public cWipeFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    static void Register();

    explicit cFSFWipePageTurn(cFilterStack* stack);
    ~cFSFWipePageTurn() override;

    cFilter* NewInstance() override;
    void Reset() override;
    bool IsInPlace() override { return false; }
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // One frame or field: the back-colour table from the chosen back, the source copied, the page turned.
    void RenderFrame(const cRGBABlock* source, cRGBABlock* destination);

    cParameterGroupEnum* Back() const { return mBack; }
    cParameterColor* BackColour() const { return mColour; }
    cParameterGradient* BackGradient() const { return mGradient; }

private:
    cParameterGroupEnum* mBack = nullptr;
    cParameterColor* mColour = nullptr;
    cParameterGradient* mGradient = nullptr;
};

} // namespace nFilterStack
