#pragma once
// The key framer: a picture placed in 3D in front of a pinhole camera and animated by its keys: position, pivot,
// heading, pitch and bank, size, opacity, a random jitter and motion blur. The picture (the filter's input or any
// other image source) is projected onto the frame through a perspective mapping; on the canvas the artist drags the
// position along its path, the pivot and a 3D rotation handle. Key frames also come from ".akf" key-frame files.
#include <cstdint>

#include "effects/filters/filter.h"
#include "foundation/geometry.h"

class cConfigFile;
class cFilePath;

namespace nFilterStack {

class cParameterBool;
class cParameterBoundedDouble;
class cParameterBoundedInteger;
class cParameterDouble;
class cParameterEnumA;
class cParameterGroupBool;
class cParameterGroupEnum;
class cParameterImageSource;
class cParameterPoint3;
class cParameterRotationHPB;

// One corner of the projected picture: canvas x, y and depth.
struct cKeyFramerCorner {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// The process-wide jitter generator of the key framer: (z mod 65536) / 65535 of two combined 32-bit generators,
// never reseeded.
double NextNoiseRandom();

class cFSFKeyFramer : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "KeyFramer".
    static void Register();

    explicit cFSFKeyFramer(cFilterStack* stack);
    ~cFSFKeyFramer() override;

    cFilter* NewInstance() override;
    // The position back to the clip's centre (depth 0), the pivot to (0, 0, 0).
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    void Reset() override;
    bool IsInPlace() override { return false; }
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    // The pivot, the position's path and the 3D rotation handle, each seen through the focal distance.
    cMetaHudContext* CreateHudContext() override;
    // The motion path of the corners between the first and last position key, and the current outline.
    void DrawHud(cMetaHudContext* context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // The four projected corners of a picture of the size (and pixel aspect) at the time on a canvas of W x H with
    // the pixel aspect a; noise adds the jitter.
    void ComputeCorners(double time, double pictureWidth, double pictureHeight, double pictureAspect, double canvasWidth,
                        double canvasHeight, double aspect, bool noise, cKeyFramerCorner (&corners)[4]);
    // Reads the tracks of an ".akf" key-frame file (its section "KeyFrames") into the filter's tracks: position,
    // heading, pitch, bank, width, height, noise, motion blur and opacity; the fractions of the file become percent.
    // False when the file cannot be read; a track the file lacks leaves the parameter's keys alone.
    bool ImportKeyFrames(const cFilePath& path);
    // The same from a key-frame file already read.
    bool ImportKeyFrames(cConfigFile& file);

    cParameterPoint3* Position() const { return mPosition; }
    cParameterPoint3* Pivot() const { return mPivot; }
    cParameterRotationHPB* Heading() const { return mHeading; }
    cParameterRotationHPB* Pitch() const { return mPitch; }
    cParameterRotationHPB* Bank() const { return mBank; }
    cParameterGroupEnum* SizeMode() const { return mSizeMode; }
    cParameterDouble* Width() const { return mWidth; }
    cParameterDouble* Height() const { return mHeight; }
    cParameterDouble* Size() const { return mSize; }
    cParameterDouble* Ratio() const { return mRatio; }
    cParameterBoundedDouble* Noise() const { return mNoise; }
    cParameterImageSource* Picture() const { return mPicture; }
    cParameterEnumA* BlendingMode() const { return mBlending; }
    cParameterBoundedDouble* Opacity() const { return mOpacity; }
    cParameterBool* Tile() const { return mTile; }
    cParameterGroupBool* MotionBlur() const { return mMotionBlur; }
    cParameterDouble* BlurAmount() const { return mBlurAmount; }
    cParameterBoundedInteger* Samples() const { return mSamples; }
    cParameterEnumA* AntiAliasing() const { return mAntiAliasing; }
    cParameterBoundedDouble* Focal() const { return mFocal; }

private:
    void DrawOutline(cMetaHudContext& context, const cKeyFramerCorner (&corners)[4], uint32_t colour);

    cParameterGroupEnum* mPages = nullptr;
    cParameterPoint3* mPosition = nullptr;
    cParameterPoint3* mPivot = nullptr;
    cParameterRotationHPB* mHeading = nullptr;
    cParameterRotationHPB* mPitch = nullptr;
    cParameterRotationHPB* mBank = nullptr;
    cParameterGroupEnum* mSizeMode = nullptr;
    cParameterDouble* mWidth = nullptr;
    cParameterDouble* mHeight = nullptr;
    cParameterDouble* mSize = nullptr;
    cParameterDouble* mRatio = nullptr;
    cParameterBoundedDouble* mNoise = nullptr;
    cParameterImageSource* mPicture = nullptr;
    cParameterEnumA* mBlending = nullptr;
    cParameterBoundedDouble* mOpacity = nullptr;
    cParameterBool* mTile = nullptr;
    cParameterGroupBool* mMotionBlur = nullptr;
    cParameterDouble* mBlurAmount = nullptr;
    cParameterBoundedInteger* mSamples = nullptr;
    cParameterEnumA* mAntiAliasing = nullptr;
    cParameterBoundedDouble* mFocal = nullptr;
};

} // namespace nFilterStack
