#pragma once
// Constants of the tests that compare floating-point results.
#include <numbers>

constexpr double kPi = std::numbers::pi;
// Results that must agree up to rounding.
constexpr double kTolerance = 1e-12;
