/*
 * Turns settings text into points and numbers and back, brings angles into range and tests the
 * pen's buttons, all in free functions that keep no state. The readers screen out stored values
 * that are not finite before the caller sees them.
 */
#include "guidelines/guideline_values.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "foundation/config_file.h"
#include "shell/input_queue.h"

namespace nGuidelineValues {

cPoint2D ReadPoint(const cConfigFileInterface& file, const cWString& section, const cWString& key,
                   const cPoint2D& missing) {
    const cWString& text = file.GetValue(section, key);
    if (text.IsEmpty())
        return missing;
    const std::string narrow(cNarrowText(text).View());
    double x = 0;
    double y = 0;
    // A text with only one number keeps it as x: "12 abc" gives (12, 0), and "abc" gives (0, 0).
    if (std::sscanf(narrow.c_str(), "%lf %lf", &x, &y) < 2)
        y = 0;
    return {std::isfinite(x) ? x : 0.0, std::isfinite(y) ? y : 0.0};
}

void WritePoint(cConfigFileInterface& file, const cWString& section, const cWString& key, const cPoint2D& point) {
    // %g keeps six significant digits, so 1234.567 comes back as 1234.57.
    file.SetString(section, key, cWString::Format(u"%g %g", point.x, point.y));
}

double ReadReal(const cConfigFileInterface& file, const cWString& section, const cWString& key, double missing) {
    const double value = file.GetDouble(section, key, missing);
    return std::isfinite(value) ? value : missing;
}

double ReduceAngle(double degrees) {
    if (!std::isfinite(degrees))
        return 0;
    // Whole turns first, so that a huge angle costs no loop of its size.
    if (std::fabs(degrees) > 720.0)
        degrees = std::fmod(degrees, 360.0);
    // 700 skips the fmod and becomes 340 here; 725 already arrives as 5.
    while (degrees > 359.99)
        degrees -= 360.0;
    while (degrees < -359.99)
        degrees += 360.0;
    return degrees;
}

bool ButtonDown(const cPenEvent& event) {
    return (event.buttons & 7u) != 0;
}

double ScreenPolarAngle(const cPoint2D& vector) {
    if (vector.x == 0 && vector.y == 0)
        return 0;
    double angle = std::atan2(-vector.y, vector.x);
    // atan2 gives -pi to pi, so straight down, (0, 1), comes out as -pi/2 and becomes 3 pi/2.
    if (angle < 0)
        angle += 2 * std::numbers::pi;
    return angle;
}

} // namespace nGuidelineValues
