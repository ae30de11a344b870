#pragma once
// The Fade engine: fades an image towards transparency in place, every byte of every admitted row (colour and alpha
// alike) scaled by the same factor.
#include <cstdint>

class cRGBABlock;

namespace nRender8 {

// A serial engine: built, run once and destroyed by RenderFade.
class cFade {
public:
    cFade(cRGBABlock* image, double amount, int32_t field) : mImage(image), mAmount(amount), mField(field) {}
    virtual ~cFade() = default;
    cFade(const cFade&) = delete;
    cFade& operator=(const cFade&) = delete;

    // Amount 0.001 or less changes nothing; 0.999 or more clears the admitted rows; otherwise each byte becomes
    // byte x factor / 256, truncated, with factor the integer part of (1 - amount) x 256.
    void Fade();

private:
    cRGBABlock* mImage;
    double mAmount;
    int32_t mField;
};

// Fades the rows of the field (0 all, 1 odd, 2 even) by the amount (0 unchanged, 1 transparent). A null image is
// ignored.
void RenderFade(cRGBABlock* image, double amount, int32_t field);

} // namespace nRender8
