#pragma once
// The window events, modifier bits and cursor shapes that several parts of the timeline handle.
#include <cstdint>

namespace nTimelineEvents {

constexpr uint32_t kEventPress = 160;
constexpr uint32_t kEventPointerMoved = 161;
constexpr uint32_t kEventRelease = 162;
constexpr int32_t kModifierAlt = 4;
constexpr int32_t kCursorRefused = 12;

} // namespace nTimelineEvents
