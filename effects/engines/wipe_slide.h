#pragma once
// The slide wipe: slides the image out of the frame in one of eight directions, or shrinks it to the centre.
#include <cstdint>

class cRGBABlock;

namespace nRender8 {

// A serial engine: built and run once per render by RenderWipeSlide.
class cWipeSlide {
public:
    // The offset of the source at progress p (dx = (int)(W p), dy = (int)(H p)): 0 (dx, 0) to the right, 1 (-dx, 0)
    // to the left, 2 (0, dy) down, 3 (0, -dy) up, 4 (-dx, -dy), 5 (-dx, dy), 6 (dx, -dy), 7 (dx, dy); 8 shrinks the
    // source into the centred rectangle (1 - p) times the frame's size.
    enum eDirection : int32_t {
        kRight = 0,
        kLeft = 1,
        kDown = 2,
        kUp = 3,
        kUpLeft = 4,
        kDownLeft = 5,
        kUpRight = 6,
        kDownRight = 7,
        kShrink = 8,
    };

    cWipeSlide(cRGBABlock* destination, const cRGBABlock* source, double progress, int32_t direction)
        : mDestination(destination), mSource(source), mProgress(progress), mDirection(direction) {}
    virtual ~cWipeSlide() = default;
    cWipeSlide(const cWipeSlide&) = delete;
    cWipeSlide& operator=(const cWipeSlide&) = delete;

    // Progress 0: the destination becomes a copy of the source. Otherwise the destination is cleared and, below
    // 0.999, the source is placed by the direction (other directions leave it clear).
    void Render();

private:
    cRGBABlock* mDestination;
    const cRGBABlock* mSource;
    double mProgress;
    int32_t mDirection;
};

// Destination and source are of the same size; nulls are ignored.
void RenderWipeSlide(cRGBABlock* destination, const cRGBABlock* source, double progress, int32_t direction);

} // namespace nRender8
