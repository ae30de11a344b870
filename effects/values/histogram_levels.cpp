/*
 * Keeps an input row and an output row of four levels in order while single levels are edited, and
 * turns them into curve points on a 0 to 1 scale. Both public setters pass their own row to
 * SetLevel, so the rows obey the same limits but do not limit each other. The mode set by SetMode
 * decides which level may rise to 255 and how many points the curve gets.
 */
#include "effects/values/histogram_levels.h"

namespace {

bool ValidLevelIndex(int32_t index) {
    return index >= 0 && index < cHistogram::kLevelCount;
}

} // namespace

cHistogram::cHistogram() = default;

void cHistogram::SetMode(int32_t mode) {
    mMode = mode;
    static const int32_t kPresets[3][kLevelCount] = {{0, 255, 255, 255}, {0, 128, 255, 255}, {0, 85, 170, 255}};
    if (mode < 2 || mode > 4) {
        return;
    }
    for (int32_t i = 0; i < kLevelCount; ++i) {
        mInput[i] = kPresets[mode - 2][i];
        mOutput[i] = kPresets[mode - 2][i];
    }
    mModeCopy = mode;
}

int32_t cHistogram::SetLevel(int32_t* row, int32_t index, int32_t level) {
    if (!ValidLevelIndex(index)) {
        return 0;
    }
    int32_t v = level;
    if (index == 0) {
        if (v > row[1] - 1) {
            v = row[1] - 1;
        }
        if (v < 0) {
            v = 0;
        }
    } else {
        if (v < row[index - 1] + 1) {
            v = row[index - 1] + 1;
        }
        // In mode 3, level 1 is held below level 2, while level 2 may reach 255. The second test
        // keeps row[index + 1] inside the row when the mode is above 4.
        const bool lastOrBeyond = index >= mMode - 1 || index == kLevelCount - 1;
        const int32_t upper = lastOrBeyond ? kLevelMax : row[index + 1] - 1;
        if (v > upper) {
            v = upper;
        }
    }
    row[index] = v;
    return v;
}

int32_t cHistogram::SetInputLevel(int32_t index, int32_t level) {
    return SetLevel(mInput, index, level);
}

int32_t cHistogram::SetOutputLevel(int32_t index, int32_t level) {
    return SetLevel(mOutput, index, level);
}

int32_t cHistogram::InputLevel(int32_t index) const {
    return ValidLevelIndex(index) ? mInput[index] : 0;
}

int32_t cHistogram::OutputLevel(int32_t index) const {
    return ValidLevelIndex(index) ? mOutput[index] : 0;
}

void LevelCurvePoints(const cHistogram& levels, int32_t& count, double x[cHistogram::kLevelCount],
                      double y[cHistogram::kLevelCount]) {
    constexpr double kOneOver255 = 0.00392156862745098;
    // SetMode stores unknown modes unchanged, so the count is clamped here: mode 0 gives 2 points,
    // mode 7 gives 4.
    count = levels.Mode() < 2 ? 2 : levels.Mode() > cHistogram::kLevelCount ? cHistogram::kLevelCount : levels.Mode();
    for (int32_t i = 0; i < count; ++i) {
        x[i] = levels.InputLevel(i) * kOneOver255;
        y[i] = levels.OutputLevel(i) * kOneOver255;
    }
}
