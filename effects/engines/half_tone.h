#pragma once
// The Half-tone engine: a printed-screen look in place. A grid of cells, optionally rotated and jittered, in which a
// screen shape grows or shrinks with the tone of each pixel; five colour modes decide what tone drives the shape and
// what colours come out, and the result is mixed with the unchanged pixel by an amount. Alpha is never changed.
#include <cstdint>

class cRGBABlock;
struct cRGBAPixel;

namespace nRender8 {

// A serial engine: built, run once and destroyed by RenderHalfTone.
class cHalfTone {
public:
    enum eType : int32_t {
        kRoundSharp = 0, // circular dot, hard edge
        kRoundSoft = 1,  // circular dot, soft edge
        kSquare = 2,
        kDiagonals = 3, // diagonal cross
        kArc = 4,
        kLinesStaggered = 5, // vertical lines, odd cell rows shifted by half a cell
        kLines = 6,
        kCross = 7,
    };
    enum eMode : int32_t {
        kGrey = 0,
        kValue = 1,
        kColourOnBlack = 2,
        kColourOnWhite = 3,
        kSaturation = 4,
    };

    // The jitter table: 4113 values in [0, 1) from Knuth's subtractive generator started from seed 10400313.
    static constexpr int32_t kJitterCount = 4113;
    static constexpr int32_t kJitterSeed = 10400313;
    static constexpr int32_t kJitterStep = 2;

    // The angle in degrees; the type and mode as above (an unknown type draws nothing, an unknown mode keeps the
    // colour).
    cHalfTone(cRGBABlock* image, double frequencyX, double frequencyY, double jitterX, double jitterY, double angle,
              int32_t type, int32_t mode, double amount);
    virtual ~cHalfTone() = default;
    cHalfTone(const cHalfTone&) = delete;
    cHalfTone& operator=(const cHalfTone&) = delete;

    // Shades every pixel, rows top to bottom, each left to right.
    void Render();
    // One pixel at its normalised position (u = column / width, v = row / height); takes two jitter values.
    void ShadePixel(cRGBAPixel& pixel, float u, float v);

    // Fills the process-wide jitter table once (later calls do nothing) and returns it.
    static const float* FillJitterTable();
    // The process-wide read index into the jitter table: 2 at the start, advanced by two steps per pixel and kept
    // from one render to the next, so consecutive renders jitter differently.
    static int32_t JitterIndex();
    static void SetJitterIndex(int32_t index);

    // Hue, saturation and value of a colour in bytes (hue 0 .. 255 round the circle) and back.
    static void RGBToHSV(int32_t r, int32_t g, int32_t b, int32_t& h, int32_t& s, int32_t& v);
    static void HSVToRGB(int32_t h, int32_t s, int32_t v, int32_t& r, int32_t& g, int32_t& b);

    // The screen shapes: coverage 0 .. 1 at (fx, fy) inside the cell (both 0 .. 1) for the tone t.
    static double ShapeRoundSharp(double fx, double fy, double t);
    static double ShapeRoundSoft(double fx, double fy, double t);
    static double ShapeSquare(double fx, double fy, double t);
    static double ShapeDiagonals(double fx, double fy, double t);
    static double ShapeArc(double fx, double fy, double t);
    static double ShapeLines(double fx, double fy, double t);
    static double ShapeCross(double fx, double fy, double t);

private:
    using tShape = double (*)(double fx, double fy, double t);

    cRGBABlock* mImage;
    double mFrequencyX;
    double mFrequencyY;
    double mJitterX;
    double mJitterY;
    double mAngle; // radians
    double mCos;
    double mSin;
    double mAmount;
    int32_t mType;
    int32_t mMode;
    tShape mShape;
    double mStagger; // added to x on odd cell rows
    const float* mJitter;
    int32_t mIndex; // the read index while the render runs
};

// Renders the half-tone into the image in place (see cHalfTone). A null image or one without pixels is ignored.
void RenderHalfTone(cRGBABlock* image, double frequencyX, double frequencyY, double jitterX, double jitterY,
                    double angle, int32_t type, int32_t mode, double amount);

} // namespace nRender8
