#pragma once
// What the playback tests share: the rate of their clips, the clock the transport is paced by (a sleep moves it on;
// each fixture sets its start) and the record of the frames presented with the clock's time.
#include <cstdint>
#include <utility>
#include <vector>

namespace nPlaybackTest {

inline constexpr double kRate = 24.0;

inline double gNow = 0.0;
inline double TestClock() {
    return gNow;
}
inline void TestSleep(double seconds) {
    gNow += seconds;
}

inline std::vector<std::pair<int32_t, double>> gPresented;
inline void RecordPresented(int32_t frame, double time) {
    gPresented.emplace_back(frame, time);
}

} // namespace nPlaybackTest
