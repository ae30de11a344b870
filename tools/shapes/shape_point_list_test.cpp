/*
 * Exercises the shape point list through its public functions: adding, moving, removing,
 * duplicating, measuring, flattening a curve into it, and saving and loading it. Several tests run
 * a table of cases, each on a new list that its holder frees when the case ends. Describe turns a
 * list into words and walks its links both ways, so one comparison covers order, kinds, rough
 * positions and links. Those words leave out fractions, handles and pen channels, so tests that
 * care about them read the fields of a point directly, often found through PointAt.
 */
#include "tools/shapes/shape_point_list.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/config_file.h"

namespace {

// Lets the holder free the list through DeletePointList, so an ASSERT that fails and returns early
// from a test still releases the list.
struct cListDeleter {
    void operator()(cShapePointList* list) const { DeletePointList(list); }
};
using tListHolder = std::unique_ptr<cShapePointList, cListDeleter>;

// The casts cut towards zero, so a point at 2.5,3.5 reads "2,3". Coordinates whose fractions
// matter need a check of their own.
std::string Word(const cShapePoint* p) {
    return std::to_string(p->kind) + ":" + std::to_string(int(p->x)) + "," + std::to_string(int(p->y));
}

// The points in list order as "kind:x,y" words; the backward walk must give the same order.
std::vector<std::string> Describe(const cShapePointList& list) {
    std::vector<std::string> forward;
    for (const cShapePoint* p = list.First(); p != nullptr; p = p->Next()) {
        forward.push_back(Word(p));
    }
    std::vector<std::string> backward;
    for (const cShapePoint* p = list.Last(); p != nullptr; p = p->Previous()) {
        // Inserting at the front turns the walk round again: from the tail it meets C, B, A and
        // ends up with A, B, C. A Previous link that disagrees with the Next links therefore shows
        // as a difference.
        backward.insert(backward.begin(), Word(p));
    }
    EXPECT_EQ(forward, backward);
    return forward;
}

// The point at a position in list order.
cShapePoint* PointAt(const cShapePointList& list, int index) {
    // The walk stops at the null link, so an index past the end gives null, and so does any index
    // on an empty list.
    cShapePoint* p = list.First();
    for (int i = 0; i < index && p != nullptr; ++i) {
        p = p->Next();
    }
    return p;
}

// The result is -1 for null as well as for a pointer that is not in the list, since the loop ends
// before null could be compared.
int IndexOf(const cShapePointList& list, const cShapePoint* point) {
    int i = 0;
    for (const cShapePoint* p = list.First(); p != nullptr; p = p->Next(), ++i) {
        if (p == point) {
            return i;
        }
    }
    return -1;
}

// Each case replays its steps on an empty list, then compares the order, the links and the place
// of the current point. A position in a step counts in the order the list has when that step runs,
// not in the order of adding.
TEST(ShapePointList, OperationTable) {
    enum eOp { kPlain, kSpline, kEvent, kMove, kRemove, kRemoveNull };
    struct cStep {
        eOp op;
        int a; // add: x (y is x + 1); move and remove: position of p
        int b; // move: position of q, -1 for null
    };
    struct cCase {
        const char* name;
        std::vector<cStep> steps;
        std::vector<std::string> expected;
        int current; // position of the current point, -1 for none
    };
    // In the later-point case the adds give x = 1, 2, 3 with 3 current, and moving position 0
    // behind position 2 gives 2, 3, 1. The current point is still the one with x = 3, now at
    // position 1: a move changes places, not which point is current. In the null case the moved
    // point is itself the current one, so the expected position is 0.
    const std::vector<cCase> cases = {
        {"adds append and make the point current",
         {{kPlain, 1, 0}, {kSpline, 2, 0}, {kEvent, 3, 0}},
         {"0:1,2", "4:2,3", "1:3,4"},
         2},
        {"move after a later point",
         {{kPlain, 1, 0}, {kPlain, 2, 0}, {kPlain, 3, 0}, {kMove, 0, 2}},
         {"0:2,3", "0:3,4", "0:1,2"},
         1},
        {"move after null goes to the head",
         {{kPlain, 1, 0}, {kPlain, 2, 0}, {kPlain, 3, 0}, {kMove, 2, -1}},
         {"0:3,4", "0:1,2", "0:2,3"},
         0},
        {"move onto itself changes nothing", {{kPlain, 1, 0}, {kPlain, 2, 0}, {kMove, 1, 1}}, {"0:1,2", "0:2,3"}, 1},
        {"removing another point keeps the current one",
         {{kPlain, 1, 0}, {kPlain, 2, 0}, {kRemove, 0, 0}},
         {"0:2,3"},
         0},
        {"removing the current point leaves none", {{kPlain, 1, 0}, {kPlain, 2, 0}, {kRemove, 1, 0}}, {"0:1,2"}, -1},
        {"removing the only point", {{kSpline, 5, 0}, {kRemove, 0, 0}}, {}, -1},
        {"removing a null point changes nothing", {{kPlain, 1, 0}, {kRemoveNull, 0, 0}}, {"0:1,2"}, 0},
        {"an add after removing the current point is current",
         {{kPlain, 1, 0}, {kRemove, 0, 0}, {kPlain, 7, 0}},
         {"0:7,8"},
         0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        tListHolder list(CreatePointList(u"outline"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->current, nullptr);
        for (const cStep& step : c.steps) {
            switch (step.op) {
            case kPlain:
                AddPlainPoint(list.get(), step.a, step.a + 1);
                break;
            case kSpline:
                // gtest takes both operands by reference, so current is read after the call has
                // returned. The check ties the returned point to the one the list made current.
                EXPECT_EQ(AddSplinePoint(list.get(), step.a, step.a + 1, 1, 2, 3, 4), list->current);
                break;
            case kEvent:
                AddEventPoint(list.get(), cPenEvent(step.a, step.a + 1));
                break;
            case kMove:
                MovePoint(list.get(), PointAt(*list, step.a), step.b < 0 ? nullptr : PointAt(*list, step.b));
                break;
            case kRemove:
                RemovePoint(list.get(), PointAt(*list, step.a));
                break;
            case kRemoveNull:
                RemovePoint(list.get(), nullptr);
                break;
            }
        }
        EXPECT_EQ(Describe(*list), c.expected);
        EXPECT_EQ(IndexOf(*list, list->current), c.current);
        // IndexOf also gives -1 for a pointer that is no longer in the list. This line tells the
        // two apart: after the current point is removed, current must be null and not merely
        // absent from the walk.
        EXPECT_EQ(list->current == nullptr, c.current < 0);
    }
}

// The values used here, such as 4.5, 6.25 and 0.75, are exact in binary, so EXPECT_EQ can compare
// the doubles without a tolerance.
TEST(ShapePointList, PointsKeepTheirHandlesAndEvents) {
    tListHolder list(CreatePointList(u"points"));
    cPenEvent pen(4.5, 6.25);
    pen.pressureValid = 1;
    pen.pressure = 0.75;
    AddEventPoint(list.get(), pen);
    AddPlainPoint(list.get(), 1.5, 2.5);
    AddSplinePoint(list.get(), 3, 4, 0.5, -0.5, -1, 1);

    const cShapePoint* event = PointAt(*list, 0);
    EXPECT_EQ(event->kind, kShapePointEvent);
    EXPECT_EQ(event->x, 4.5);
    EXPECT_EQ(event->y, 6.25);
    EXPECT_EQ(event->event.pressureValid, 1);
    EXPECT_EQ(event->event.pressure, 0.75);

    // Points that come from no pen event carry a cleared one placed at the point.
    const cShapePoint* plain = PointAt(*list, 1);
    EXPECT_EQ(plain->event.pressureValid, 0);
    // The event holds its position in three pairs of fields. Reading one field from each pair
    // shows that the point's place reached all three.
    EXPECT_EQ(plain->event.x, 1.5);
    EXPECT_EQ(plain->event.secondX, 1.5);
    EXPECT_EQ(plain->event.thirdY, 2.5);
    EXPECT_EQ(plain->handleAX, 0.0);

    const cShapePoint* spline = PointAt(*list, 2);
    EXPECT_EQ(spline->handleAX, 0.5);
    EXPECT_EQ(spline->handleAY, -0.5);
    EXPECT_EQ(spline->handleBX, -1.0);
    EXPECT_EQ(spline->handleBY, 1.0);
    EXPECT_EQ(spline->event.thirdX, 3.0);
}

// Freed points are used again for new ones: a new point never carries anything of the one whose memory it took
// (kind, links, handles, event channels), whether that one went with its list or on its own.
TEST(ShapePointList, NewPointsCarryNothingOfFreedOnes) {
    // The old points carry a pressure, a fade and buttons, so that anything left behind in reused
    // memory has a value that can show.
    cPenEvent pen(9, 9);
    pen.pressureValid = 1;
    pen.pressure = 0.5;
    pen.fade = {1, 0.75};
    pen.buttons = 3;
    const cPenEvent cleared(2.5, 3.5);
    for (bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "list deleted" : "points removed");
        tListHolder old(CreatePointList(u"old"));
        // Two points a pass make 100 freed points, as many as are added below, so there are enough
        // new points to use up all the old memory. One kind fills the event channels and the other
        // the handles.
        for (int i = 0; i < 50; ++i) {
            AddEventPoint(old.get(), pen);
            AddSplinePoint(old.get(), i, i, 1, 2, 3, 4);
        }
        if (whole) {
            old.reset();
        } else {
            // Takes points from the tail until the head is null as well. The emptied list stays
            // alive while the new one is filled, so in this round the points are freed by single
            // removals and not by deleting their list.
            while (old->First() != nullptr) {
                RemovePoint(old.get(), old->Last());
            }
        }
        tListHolder list(CreatePointList(u"new"));
        for (int i = 0; i < 100; ++i) {
            AddPlainPoint(list.get(), 2.5, 3.5);
        }
        int count = 0;
        for (const cShapePoint* p = list->First(); p != nullptr; p = p->Next(), ++count) {
            ASSERT_EQ(p->kind, kShapePointPlain);
            EXPECT_EQ(p->handleAX, 0.0);
            EXPECT_EQ(p->handleBY, 0.0);
            // Compares byte by byte, so it also covers event fields that the test does not name,
            // and any padding between them. An event cleared field by field with gaps left over
            // would fail here.
            EXPECT_EQ(std::memcmp(&p->event, &cleared, sizeof(cPenEvent)), 0) << count;
        }
        EXPECT_EQ(count, 100);
        // A link left over from a freed point would show at the two ends, where the new list has
        // no neighbour to write over it.
        EXPECT_EQ(list->Last()->Next(), nullptr);
        EXPECT_EQ(list->First()->Previous(), nullptr);
    }
}

// The calls without a result pass simply by returning. The others must report nothing done: null
// for a point or a list, 0 for the bounds.
TEST(ShapePointList, NullListsAreIgnored) {
    AddPlainPoint(nullptr, 1, 2);
    AddEventPoint(nullptr, cPenEvent(1, 2));
    EXPECT_EQ(AddSplinePoint(nullptr, 1, 2, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(DuplicatePointList(nullptr), nullptr);
    MovePoint(nullptr, nullptr, nullptr);
    RemovePoint(nullptr, nullptr);
    DeletePointList(nullptr);
    double box[4] = {-1, -1, -1, -1};
    EXPECT_EQ(GetPointListBounds(nullptr, &box[0], &box[1], &box[2], &box[3]), 0);
}

// The event point added last is current in the source, so a null current in the copy shows that
// the pointer was not carried over. A copied pointer would refer to a point owned by the other
// list.
TEST(ShapePointList, DuplicateCopiesEveryPointButNotTheCurrentOne) {
    tListHolder list(CreatePointList(u"spline"));
    AddSplinePoint(list.get(), 1, 2, 3, 4, 5, 6);
    cPenEvent pen(7, 8);
    pen.fade = {1, 0.25};
    AddEventPoint(list.get(), pen);

    tListHolder copy(DuplicatePointList(list.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, u"spline");
    EXPECT_EQ(copy->current, nullptr);
    EXPECT_EQ(Describe(*copy), Describe(*list));
    EXPECT_EQ(PointAt(*copy, 0)->handleBY, 6.0);
    EXPECT_EQ(PointAt(*copy, 1)->event.fade.value, 0.25);

    // The copy owns its own points.
    RemovePoint(list.get(), PointAt(*list, 0));
    EXPECT_EQ(Describe(*copy).size(), 2u);
}

TEST(ShapePointList, DestroyFreesThePointsAndKeepsTheRecord) {
    cShapePointList* list = CreatePointList(u"gone");
    AddPlainPoint(list, 1, 1);
    AddPlainPoint(list, 2, 2);
    // Frees the points and empties the name but leaves the record allocated and usable. That is
    // why the list can take a new point afterwards and still needs DeletePointList at the end.
    DestroyPointList(list);
    EXPECT_EQ(list->First(), nullptr);
    EXPECT_EQ(list->current, nullptr);
    EXPECT_TRUE(list->name.IsEmpty());
    AddPlainPoint(list, 3, 3);
    EXPECT_EQ(Describe(*list), std::vector<std::string>{"0:3,3"});
    DeletePointList(list);
}

TEST(ShapePointList, Bounds) {
    struct cCase {
        const char* name;
        std::vector<std::pair<double, double>> points;
        int32_t result;
        double box[4];
    };
    // The box is least x, least y, greatest x, greatest y, each found on its own: for (3,4),
    // (-1,10), (7,-5) the x values run from -1 to 7 and the y values from -5 to 10, though no
    // point lies at (-1,-5).
    const std::vector<cCase> cases = {
        {"empty", {}, 0, {-1, -1, -1, -1}},
        {"one point gives a zero-size box", {{3.5, -2}}, 1, {3.5, -2, 3.5, -2}},
        {"several", {{3, 4}, {-1, 10}, {7, -5}}, 1, {-1, -5, 7, 10}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        tListHolder list(CreatePointList(u"b"));
        for (const auto& [x, y] : c.points) {
            AddPlainPoint(list.get(), x, y);
        }
        // The presets show that an empty list leaves the four outputs untouched, besides returning
        // 0.
        double box[4] = {-1, -1, -1, -1};
        EXPECT_EQ(GetPointListBounds(list.get(), &box[0], &box[1], &box[2], &box[3]), c.result);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(box[i], c.box[i]) << i;
        }
    }
}

// The bounds as whole pixels clipped to a 100 x 50 image: the floors of the extremes, kept on the image; nothing when
// the list is empty or lies wholly off the image.
TEST(ShapePointList, ClippedBoundsKeepToTheImage) {
    struct cCase {
        const char* name;
        std::vector<std::pair<double, double>> points;
        bool result;
        int32_t box[4]; // x, y, width, height
    };
    // Both end pixels count. In the inside case the floors are 10 and 20 across, 5 and 30 down, so
    // the width is 20 - 10 + 1 = 11 and the height 30 - 5 + 1 = 26. Over the edges, the extremes
    // are held to 0..99 and 0..49, which gives 100 by 50. A top of 50 is already off the image, as
    // its last row is 49, and the outputs then keep their presets.
    const std::vector<cCase> cases = {
        {"empty", {}, false, {-1, -1, -1, -1}},
        {"inside", {{10.5, 5.5}, {20.2, 30.9}}, true, {10, 5, 11, 26}},
        {"over the edges", {{-5, -5}, {150, 70}}, true, {0, 0, 100, 50}},
        {"left of the image", {{-20, 10}, {-1.5, 20}}, false, {-1, -1, -1, -1}},
        {"below the image", {{10, 50}, {20, 60}}, false, {-1, -1, -1, -1}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        tListHolder list(CreatePointList(u"box"));
        for (const auto& [x, y] : c.points) {
            AddPlainPoint(list.get(), x, y);
        }
        int32_t box[4] = {-1, -1, -1, -1};
        EXPECT_EQ(GetClippedPointListBounds(list.get(), 100, 50, box[0], box[1], box[2], box[3]), c.result);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(box[i], c.box[i]) << i;
        }
    }
    int32_t box[4] = {-1, -1, -1, -1};
    EXPECT_FALSE(GetClippedPointListBounds(nullptr, 100, 50, box[0], box[1], box[2], box[3]));
}

// A pen event with its pressure marked valid and the other channels as the constructor leaves
// them.
cPenEvent PenAt(double x, double y, double pressure) {
    cPenEvent pen(x, y);
    pen.pressureValid = 1;
    pen.pressure = pressure;
    return pen;
}

TEST(ShapePointList, FlattenOnTheChordAppendsOnlyTheEnds) {
    struct cCase {
        const char* name;
        // In the order of the call: start, control point, end. A first of 1 appends the start as
        // well as the end; with 0 only the end is added, so that a curve can go on from a point
        // already in the list.
        cPenEvent a, c, b;
        int32_t first;
        std::vector<std::string> expected;
    };
    // A control point at height 0.04 lifts the curve by half of that, 0.02, so the chord is close
    // enough. With the control point at x = 20 and the end at 10, the curve runs out to about 13.3
    // and back, yet it lies on the line and only the ends are expected. Three equal points still
    // give both ends: duplicates are not merged.
    const std::vector<cCase> cases = {
        {"straight", PenAt(0, 0, 0), PenAt(5, 5, 0), PenAt(10, 10, 0), 0, {"1:10,10"}},
        {"straight, first", PenAt(0, 0, 0), PenAt(5, 5, 0), PenAt(10, 10, 0), 1, {"1:0,0", "1:10,10"}},
        {"control point beyond the end, on the line",
         PenAt(0, 0, 0),
         PenAt(20, 0, 0),
         PenAt(10, 0, 0),
         1,
         {"1:0,0", "1:10,0"}},
        {"within half a pixel of the chord", PenAt(0, 0, 0), PenAt(5, 0.04, 0), PenAt(10, 0, 0), 0, {"1:10,0"}},
        {"all three at one place", PenAt(3, 3, 0), PenAt(3, 3, 0), PenAt(3, 3, 0), 1, {"1:3,3", "1:3,3"}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        tListHolder list(CreatePointList(u"f"));
        FlattenQuadraticToList(list.get(), c.a, c.c, c.b, c.first);
        EXPECT_EQ(Describe(*list), c.expected);
    }
}

TEST(ShapePointList, FlattenFollowsTheCurveWithEveryChannel) {
    // x(t) = 100 t, y(t) = 200 t (1 - t), pressure(t) = t: every point can be checked against its x.
    tListHolder list(CreatePointList(u"curve"));
    // The control point at height 100 pulls the middle of the curve up to 50. Pressures 0, 0.5 and
    // 1 blend to 2t(1 - t) * 0.5 + t * t = t, so the right pressure at a point is simply its x
    // over 100.
    FlattenQuadraticToList(list.get(), PenAt(0, 0, 0), PenAt(50, 100, 0.5), PenAt(100, 0, 1), 1);
    ASSERT_NE(list->First(), nullptr);
    EXPECT_EQ(list->First()->x, 0.0);
    EXPECT_EQ(list->Last()->x, 100.0);
    EXPECT_EQ(list->current, list->Last());
    int count = 0;
    double previousX = -1;
    for (const cShapePoint* p = list->First(); p != nullptr; p = p->Next(), ++count) {
        const double t = p->x / 100.0;
        // Strictly greater, so no point may come twice. The starting value of -1 lets the first
        // point at x = 0 pass.
        EXPECT_GT(p->x, previousX);
        EXPECT_NEAR(p->y, 200.0 * t * (1.0 - t), 1e-9);
        EXPECT_EQ(p->kind, kShapePointEvent);
        EXPECT_EQ(p->event.pressureValid, 1);
        EXPECT_NEAR(p->event.pressure, t, 1e-12);
        if (p->Next() != nullptr) {
            // Each chord stays within about half a pixel of the curve at its middle.
            const double mx = (p->x + p->Next()->x) / 2;
            const double tm = mx / 100.0;
            // For a chord that spans dt the gap at its middle is 50 * dt * dt, so 0.5 allows steps
            // of at most 0.1. That takes ten chords or more, which agrees with the count checked
            // after the loop.
            EXPECT_LE(std::fabs(200.0 * tm * (1 - tm) - (p->y + p->Next()->y) / 2), 0.5);
        }
        previousX = p->x;
    }
    EXPECT_GT(count, 8);
}

TEST(ShapePointList, SaveWritesTheKeysUnderThePrefix) {
    tListHolder list(CreatePointList(u"Stored"));
    // The first coordinate has more digits than are kept: it is expected in the file as 1.23457,
    // six significant digits.
    AddPlainPoint(list.get(), 1.23456789, -2);
    AddSplinePoint(list.get(), 3, 4, 0.5, 0.25, -0.5, -0.25);
    cConfigFile file;
    EXPECT_TRUE(SavePointList(list.get(), file, u"Splines", u"FreeSpline16 3"));
    struct cKey {
        const char16_t* key;
        const char16_t* value;
    };
    // A key is the prefix, the field and the point's index from 0, joined without separators. TX10
    // is thus TX1 of point 0, and TX21 is TX2 of point 1. The plain point has its handle keys
    // written too, as 0.
    const cKey keys[] = {
        {u"FreeSpline16 3Name", u"Stored"}, {u"FreeSpline16 3PointCount", u"2"}, {u"FreeSpline16 3Type0", u"0"},
        {u"FreeSpline16 3X0", u"1.23457"},  {u"FreeSpline16 3Y0", u"-2"},        {u"FreeSpline16 3TX10", u"0"},
        {u"FreeSpline16 3Type1", u"4"},     {u"FreeSpline16 3TX11", u"0.5"},     {u"FreeSpline16 3TY11", u"0.25"},
        {u"FreeSpline16 3TX21", u"-0.5"},   {u"FreeSpline16 3TY21", u"-0.25"},
    };
    for (const cKey& k : keys) {
        EXPECT_EQ(file.GetValue(u"Splines", k.key), k.value) << std::u16string(k.key).size();
    }
    EXPECT_FALSE(file.HasKey(u"Splines", u"FreeSpline16 3Type2"));
}

TEST(ShapePointList, LoadReadsBackWhatWasSaved) {
    struct cCase {
        const char* name;
        std::vector<std::pair<double, double>> points; // kind 4 when x is negative
        std::vector<std::string> expected;
    };
    const std::vector<cCase> cases = {
        {"empty", {}, {}},
        {"plain and spline points", {{1, 2}, {-3, 4}, {5, 6}}, {"0:1,2", "4:-3,4", "0:5,6"}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        tListHolder list(CreatePointList(u"Kept"));
        for (const auto& [x, y] : c.points) {
            if (x < 0) {
                AddSplinePoint(list.get(), x, y, 1, 2, 3, 4);
            } else {
                AddPlainPoint(list.get(), x, y);
            }
        }
        cConfigFile file;
        SavePointList(list.get(), file, u"S", u"p");
        // The count is written for an empty list as well, as 0, so that loading it can tell the
        // list's length.
        EXPECT_EQ(file.GetValue(u"S", u"pPointCount"), cWString::Format(u"%d", int(c.points.size())));

        // Loading into a list that has points replaces them; the list keeps no current point.
        tListHolder loaded(CreatePointList(u"other"));
        // This point is a marker: it must be gone after the load. Adding it also made it current,
        // so the null current checked below shows that the load cleared the pointer.
        AddPlainPoint(loaded.get(), 99, 99);
        EXPECT_TRUE(LoadPointList(loaded.get(), file, u"S", u"p"));
        EXPECT_EQ(loaded->name, u"Kept");
        EXPECT_EQ(Describe(*loaded), c.expected);
        EXPECT_EQ(loaded->current, nullptr);
        for (const cShapePoint* p = loaded->First(); p != nullptr; p = p->Next()) {
            EXPECT_EQ(p->handleBY, p->kind == kShapePointSpline ? 4.0 : 0.0);
        }
    }
}

TEST(ShapePointList, LoadDefaultsAndDropsPenChannels) {
    cConfigFile file;
    file.SetInt(u"S", u"pPointCount", 2);
    file.SetInt(u"S", u"pType0", 1);
    file.SetDouble(u"S", u"pX0", 8);
    // Point 1 has no keys at all; the name key is missing.
    tListHolder list(CreatePointList(u"before"));
    // Missing keys fall back one by one: point 0 has a type and an x but no y, and reads "1:8,0";
    // point 1 has none and becomes a plain point at 0,0. The stored count alone decides how many
    // points there are.
    LoadPointList(list.get(), file, u"S", u"p");
    EXPECT_EQ(list->name, u"Default");
    EXPECT_EQ(Describe(*list), (std::vector<std::string>{"1:8,0", "0:0,0"}));
    // A pen-event point comes back at its stored position without its channels.
    EXPECT_EQ(list->First()->event.x, 8.0);
    EXPECT_EQ(list->First()->event.pressureValid, 0);

    // A count of 0 or less empties the list.
    file.SetInt(u"S", u"pPointCount", -3);
    LoadPointList(list.get(), file, u"S", u"p");
    EXPECT_EQ(list->First(), nullptr);
}

TEST(ShapePointList, LoadStopsAtTenThousandPoints) {
    struct cCase {
        int32_t stored;
        int32_t loaded;
    };
    // The counts lie on both sides of the limit. A larger count is cut to 10000 and the load still
    // reports success; INT32_MAX shows that an extreme count is cut in the same way.
    const std::vector<cCase> cases = {{9999, 9999}, {10000, 10000}, {10001, 10000}, {INT32_MAX, 10000}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.stored);
        cConfigFile file;
        file.SetInt(u"S", u"pPointCount", c.stored);
        // Marks the last point by index: 9999 points end at index 9998 with x = 5, and 10000
        // points end at index 9999 with x = 7. The 9 at index 10000 lies past the limit and must
        // never turn up.
        file.SetDouble(u"S", u"pX9998", 5);
        file.SetDouble(u"S", u"pX9999", 7);
        file.SetDouble(u"S", u"pX10000", 9);
        tListHolder list(CreatePointList(u"before"));
        EXPECT_TRUE(LoadPointList(list.get(), file, u"S", u"p"));
        ASSERT_EQ(list->points.Count(), c.loaded);
        // The points up to the limit are still read from their keys.
        EXPECT_EQ(list->Last()->x, c.loaded == 9999 ? 5.0 : 7.0);
    }
}

} // namespace
