#pragma once
#include <cstdint>

// A monotonic tone mapping on one channel: two, three or four control points, each with an input level and an
// output level on the 8-bit scale 0 to 255. The histogram parameter holds one; the levels editor moves the handles
// through the level setters, which keep each row strictly increasing over the points in use, and the filters build
// their transfer curve from the point count and the two rows divided by 255.
class cHistogram {
public:
    static constexpr int32_t kLevelCount = 4;
    static constexpr int32_t kLevelMax = 255;

    // Three points; both rows 0, 128, 255, 255.
    cHistogram();

    // Stores the mode; 2, 3 and 4 also set both rows to that mode's preset (2: 0, 255, 255, 255; 3: 0, 128, 255,
    // 255; 4: 0, 85, 170, 255) and the mode copy. Any other mode changes nothing else.
    void SetMode(int32_t mode);
    // Store and limit one level of a row, against the level before it and the one after it:
    //  - level 0: at most level 1 - 1, then at least 0;
    //  - the last point in use: at least the level before + 1, then at most 255;
    //  - a level below the last point in use: at least the level before + 1, then at most the level after - 1.
    // The second limit wins when the two conflict. A level beyond the points in use (an index at or above the mode)
    // follows the rule of the last point in use, so it never leaves 0 to 255 nor depends on data outside its row.
    // An index outside 0 to 3 changes nothing. Each returns the level it stored (0 for a refused index).
    int32_t SetInputLevel(int32_t index, int32_t level);
    int32_t SetOutputLevel(int32_t index, int32_t level);

    int32_t Mode() const { return mMode; }
    int32_t ModeCopy() const { return mModeCopy; }
    int32_t InputLevel(int32_t index) const;
    int32_t OutputLevel(int32_t index) const;

    bool operator==(const cHistogram&) const = default;

private:
    int32_t SetLevel(int32_t* row, int32_t index, int32_t level);

    int32_t mMode = 3;
    int32_t mInput[kLevelCount] = {0, 128, 255, 255};
    int32_t mOutput[kLevelCount] = {0, 128, 255, 255};
    // Set with the mode by SetMode for the modes it knows; the last field of the value.
    int32_t mModeCopy = 3;
};

// The points of the tone curve a levels setting describes: count = its point count (held to 2 .. 4), and for each
// point (input level, output level) times 1/255, in order.
void LevelCurvePoints(const cHistogram& levels, int32_t& count, double x[cHistogram::kLevelCount],
                      double y[cHistogram::kLevelCount]);
