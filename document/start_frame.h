#pragma once
// The number a document shows for its first frame, held where it enters the document (a new document, a project
// file, a clip content, a script, a dialog): within a day of frames at a new project's highest rate (200 a second)
// either side of 0, the most a time code names. Frame numbers shown as a frame of the clip plus the start frame then
// stay within the integers.
#include <algorithm>
#include <cstdint>

inline constexpr int32_t kMostStartFrame = 200 * 86400;

inline int32_t HoldStartFrame(int32_t startFrame) {
    return std::clamp(startFrame, -kMostStartFrame, kMostStartFrame);
}
