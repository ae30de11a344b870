#include "foundation/line_walk.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace {

using tPoints = std::vector<std::pair<int32_t, int32_t>>;

tPoints Walk(int32_t x0, int32_t y0, int32_t x1, int32_t y1, eLineEnd end) {
    tPoints points;
    ForEachLinePoint(x0, y0, x1, y1, end, [&](int32_t x, int32_t y) { points.emplace_back(x, y); });
    return points;
}

// The points of lines in every direction, the end point with and without; a line walked backwards takes its own
// points (callers draw exactly these pixels, so the direction matters).
TEST(LineWalk, VisitsThePointsOfTheLineInOrder) {
    struct cCase {
        const char* name;
        int32_t x0, y0, x1, y1;
        eLineEnd end;
        tPoints points;
    };
    const cCase cases[] = {
        {"a point", 3, 4, 3, 4, kLineWithEnd, {{3, 4}}},
        {"a point without its end", 3, 4, 3, 4, kLineWithoutEnd, {}},
        {"horizontal", 0, 0, 3, 0, kLineWithEnd, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"horizontal without its end", 0, 0, 3, 0, kLineWithoutEnd, {{0, 0}, {1, 0}, {2, 0}}},
        {"vertical upwards", 7, 2, 7, -1, kLineWithEnd, {{7, 2}, {7, 1}, {7, 0}, {7, -1}}},
        {"shallow", 0, 0, 4, 2, kLineWithEnd, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {"shallow backwards", 4, 2, 0, 0, kLineWithEnd, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {"shallow negative", 0, 0, -4, -2, kLineWithEnd, {{0, 0}, {-1, -1}, {-2, -1}, {-3, -2}, {-4, -2}}},
        {"steep", 0, 0, 2, 4, kLineWithEnd, {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},
        {"steep negative without its end", 5, 5, 4, 1, kLineWithoutEnd, {{5, 5}, {5, 4}, {4, 3}, {4, 2}}},
        {"diagonal", 0, 0, 3, -3, kLineWithEnd, {{0, 0}, {1, -1}, {2, -2}, {3, -3}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Walk(c.x0, c.y0, c.x1, c.y1, c.end), c.points);
    }
}

// A visitor that answers false stops the walk; lines across the whole 32-bit range are walked without overflow.
TEST(LineWalk, AVisitorStopsTheWalkAndExtremePointsDoNotOverflow) {
    tPoints points;
    ForEachLinePoint(INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, kLineWithEnd, [&](int32_t x, int32_t y) {
        points.emplace_back(x, y);
        return points.size() < 3;
    });
    EXPECT_EQ(points,
              (tPoints{{INT32_MIN, INT32_MAX}, {INT32_MIN + 1, INT32_MAX - 1}, {INT32_MIN + 2, INT32_MAX - 2}}));

    EXPECT_EQ(Walk(INT32_MAX - 2, INT32_MIN, INT32_MAX, INT32_MIN, kLineWithEnd),
              (tPoints{{INT32_MAX - 2, INT32_MIN}, {INT32_MAX - 1, INT32_MIN}, {INT32_MAX, INT32_MIN}}));
}

} // namespace
