#pragma once
// The Blender engine: shuffles an image in place by rotating strips of columns and of rows by random amounts, the
// strip sizes halving level by level. The result depends only on the image size and on the calling thread's
// run-time random sequence (RuntimeRand) when the engine starts.
#include <cstdint>

class cRGBABlock;

namespace nRender8 {

// A serial engine: built, run once and destroyed by RenderBlender.
class cBlender {
public:
    explicit cBlender(cRGBABlock* image) : mImage(image) {}
    virtual ~cBlender() = default;
    cBlender(const cBlender&) = delete;
    cBlender& operator=(const cBlender&) = delete;

    // The shuffle. An image one pixel wide or high (or without pixels) is left as it is and draws nothing; otherwise
    // every strip draws two numbers, its shift first and then the shift's sign, column strips before row strips in
    // each level.
    void Blend();

private:
    // One level's column strips, each of width `strip` (the last may be narrower) with its own shift.
    void RotateColumnStrips(cRGBABlock& buffer, int32_t strip, const int32_t* shifts);
    void RotateRowStrip(cRGBABlock& buffer, int32_t first, int32_t height, int32_t shift);

    cRGBABlock* mImage;
};

// Shuffles the image in place (see cBlender). A null image is ignored.
void RenderBlender(cRGBABlock* image);

} // namespace nRender8
