#include "tools/shapes/shape_point_list.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <type_traits>

#include "foundation/config_file.h"

namespace {

// Points read from one stored list at most: a damaged "PointCount" must not make loading append points until memory
// runs out (every missing key reads as a point).
constexpr int32_t kMostStoredPoints = 10000;

// Freed points kept for the next ones, per thread. Outlines of thousands of points are built and thrown away whole
// (an ellipse is a point per pixel of its radius, rebuilt while it is dragged); handing each one back to the
// allocator and taking it again costs more than filling it in. At most kPooledPoints are kept.
constexpr int32_t kPooledPoints = 8192;

struct cPointPool {
    cShapePoint* head = nullptr; // linked through links.next
    int32_t count = 0;

    cPointPool() = default;
    cPointPool(const cPointPool&) = delete;
    cPointPool& operator=(const cPointPool&) = delete;
    ~cPointPool() {
        while (head != nullptr) {
            cShapePoint* next = head->Next();
            delete head;
            head = next;
        }
        // Points freed later in the thread's (or the program's) end go straight back to the allocator.
        count = kPooledPoints;
    }
};

thread_local cPointPool gPointPool;

void ReleasePoint(cShapePoint* point) {
    cPointPool& pool = gPointPool;
    if (pool.count >= kPooledPoints) {
        delete point;
        return;
    }
    point->links.next = pool.head != nullptr ? &pool.head->links : nullptr;
    pool.head = point;
    ++pool.count;
}

// A zeroed point of the kind at (x, y) with a cleared event whose position pairs are at the point, built in place
// (the event is cleared once).
cShapePoint* NewPoint(int32_t kind, double x, double y) {
    cPointPool& pool = gPointPool;
    if (pool.head == nullptr) {
        return new (std::nothrow) cShapePoint{{nullptr, nullptr}, kind, x, y, 0.0, 0.0, 0.0, 0.0, cPenEvent(x, y)};
    }
    cShapePoint* point = pool.head;
    pool.head = point->Next();
    --pool.count;
    static_assert(std::is_trivially_destructible_v<cShapePoint>);
    return new (point) cShapePoint{{nullptr, nullptr}, kind, x, y, 0.0, 0.0, 0.0, 0.0, cPenEvent(x, y)};
}

void Append(cShapePointList* list, cShapePoint* point) {
    list->points.Append(&point->links);
    list->current = point;
}

void FreePoints(cShapePointList* list) {
    cShapePoint* point = list->First();
    while (point != nullptr) {
        cShapePoint* next = point->Next();
        ReleasePoint(point);
        point = next;
    }
    list->points.Init();
    // The current point was one of those freed.
    list->current = nullptr;
}

cWString Key(const cWString& prefix, const char16_t* suffix) {
    return prefix + suffix;
}

cWString IndexedKey(const cWString& prefix, const char16_t* format, int32_t index) {
    return prefix + cWString::Format(format, index);
}

} // namespace

cShapePointList* CreatePointList(const cWString& name) {
    cShapePointList* list = new (std::nothrow) cShapePointList;
    if (list != nullptr) {
        list->name = name;
    }
    return list;
}

void DestroyPointList(cShapePointList* list) {
    if (list == nullptr) {
        return;
    }
    FreePoints(list);
    list->name = cWString();
}

void DeletePointList(cShapePointList* list) {
    if (list == nullptr) {
        return;
    }
    DestroyPointList(list);
    delete list;
}

cShapePointList* DuplicatePointList(const cShapePointList* list) {
    if (list == nullptr) {
        return nullptr;
    }
    cShapePointList* copy = CreatePointList(list->name);
    if (copy == nullptr) {
        return nullptr;
    }
    for (const cShapePoint* point = list->First(); point != nullptr; point = point->Next()) {
        cShapePoint* duplicate = new (std::nothrow) cShapePoint(*point);
        if (duplicate == nullptr) {
            DeletePointList(copy);
            return nullptr;
        }
        copy->points.Append(&duplicate->links);
    }
    return copy;
}

void AddPlainPoint(cShapePointList* list, double x, double y) {
    if (list == nullptr) {
        return;
    }
    cShapePoint* point = NewPoint(kShapePointPlain, x, y);
    if (point != nullptr) {
        Append(list, point);
    }
}

void AddEventPoint(cShapePointList* list, const cPenEvent& event) {
    if (list == nullptr) {
        return;
    }
    cShapePoint* point = NewPoint(kShapePointEvent, event.x, event.y);
    if (point != nullptr) {
        point->event = event;
        Append(list, point);
    }
}

cShapePoint* AddSplinePoint(cShapePointList* list, double x, double y, double ax, double ay, double bx, double by) {
    if (list == nullptr) {
        return nullptr;
    }
    cShapePoint* point = NewPoint(kShapePointSpline, x, y);
    if (point == nullptr) {
        return nullptr;
    }
    point->handleAX = ax;
    point->handleAY = ay;
    point->handleBX = bx;
    point->handleBY = by;
    Append(list, point);
    return point;
}

void FlattenQuadraticToList(cShapePointList* list, const cPenEvent& a, const cPenEvent& c, const cPenEvent& b,
                            int32_t first) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double cross = (c.x - a.x) * dy - (c.y - a.y) * dx;
    // Twice the control point's distance from the chord, times the chord's length, against its larger extent: the
    // control point lies more than half a pixel off the chord.
    if (2.0 * std::fabs(cross) > std::fmax(std::fabs(dx), std::fabs(dy))) {
        cPenEvent q;
        cPenEvent r;
        cPenEvent m;
        cPenEvent::Interpolate(q, a, c, 0.5);
        cPenEvent::Interpolate(r, c, b, 0.5);
        cPenEvent::Interpolate(m, q, r, 0.5);
        FlattenQuadraticToList(list, a, q, m, first);
        FlattenQuadraticToList(list, m, r, b, 0);
        return;
    }
    if (first != 0) {
        AddEventPoint(list, a);
    }
    AddEventPoint(list, b);
}

void MovePoint(cShapePointList* list, cShapePoint* p, cShapePoint* q) {
    if (list == nullptr || p == nullptr || p == q) {
        return;
    }
    list->points.Unlink(&p->links);
    list->points.InsertAfter(q != nullptr ? &q->links : nullptr, &p->links);
}

void RemovePoint(cShapePointList* list, cShapePoint* p) {
    if (list == nullptr || p == nullptr) {
        return;
    }
    list->points.Unlink(&p->links);
    if (list->current == p) {
        list->current = nullptr;
    }
    ReleasePoint(p);
}

int32_t GetPointListBounds(const cShapePointList* list, double* minX, double* minY, double* maxX, double* maxY) {
    const cShapePoint* point = list != nullptr ? list->First() : nullptr;
    if (point == nullptr) {
        return 0;
    }
    double left = point->x;
    double top = point->y;
    double right = point->x;
    double bottom = point->y;
    // As fmin and fmax (a NaN gives way to any number) in plain comparisons, which the compiler keeps in registers
    // rather than calling the library for each point.
    for (point = point->Next(); point != nullptr; point = point->Next()) {
        const double x = point->x;
        const double y = point->y;
        if (x < left || left != left)
            left = x;
        if (x > right || right != right)
            right = x;
        if (y < top || top != top)
            top = y;
        if (y > bottom || bottom != bottom)
            bottom = y;
    }
    *minX = left;
    *minY = top;
    *maxX = right;
    *maxY = bottom;
    return 1;
}

bool GetClippedPointListBounds(const cShapePointList* list, int32_t imageWidth, int32_t imageHeight, int32_t& x,
                               int32_t& y, int32_t& width, int32_t& height) {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    if (list == nullptr || GetPointListBounds(list, &minX, &minY, &maxX, &maxY) == 0) {
        return false;
    }
    const int32_t left = std::max(int32_t(std::floor(minX)), 0);
    const int32_t top = std::max(int32_t(std::floor(minY)), 0);
    const int32_t right = std::min(int32_t(std::floor(maxX)), imageWidth - 1);
    const int32_t bottom = std::min(int32_t(std::floor(maxY)), imageHeight - 1);
    if (right < left || bottom < top) {
        return false;
    }
    x = left;
    y = top;
    width = right - left + 1;
    height = bottom - top + 1;
    return true;
}

bool LoadPointList(cShapePointList* list, const cConfigFileInterface& file, const cWString& section,
                   const cWString& prefix) {
    if (list == nullptr) {
        return true;
    }
    list->name = file.GetString(section, Key(prefix, u"Name"), u"Default");
    const int32_t count = std::min(file.GetInt(section, Key(prefix, u"PointCount"), 0), kMostStoredPoints);
    FreePoints(list);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t kind = file.GetInt(section, IndexedKey(prefix, u"Type%d", i), 0);
        const double x = file.GetDouble(section, IndexedKey(prefix, u"X%d", i), 0.0);
        const double y = file.GetDouble(section, IndexedKey(prefix, u"Y%d", i), 0.0);
        cShapePoint* point = NewPoint(kind, x, y);
        if (point == nullptr) {
            break;
        }
        point->handleAX = file.GetDouble(section, IndexedKey(prefix, u"TX1%d", i), 0.0);
        point->handleAY = file.GetDouble(section, IndexedKey(prefix, u"TY1%d", i), 0.0);
        point->handleBX = file.GetDouble(section, IndexedKey(prefix, u"TX2%d", i), 0.0);
        point->handleBY = file.GetDouble(section, IndexedKey(prefix, u"TY2%d", i), 0.0);
        list->points.Append(&point->links);
    }
    return true;
}

bool SavePointList(const cShapePointList* list, cConfigFileInterface& file, const cWString& section,
                   const cWString& prefix) {
    if (list == nullptr) {
        return true;
    }
    file.SetString(section, Key(prefix, u"Name"), list->name);
    file.SetInt(section, Key(prefix, u"PointCount"), list->points.Count());
    int32_t i = 0;
    for (const cShapePoint* point = list->First(); point != nullptr; point = point->Next(), ++i) {
        file.SetInt(section, IndexedKey(prefix, u"Type%d", i), point->kind);
        file.SetDouble(section, IndexedKey(prefix, u"X%d", i), point->x);
        file.SetDouble(section, IndexedKey(prefix, u"Y%d", i), point->y);
        file.SetDouble(section, IndexedKey(prefix, u"TX1%d", i), point->handleAX);
        file.SetDouble(section, IndexedKey(prefix, u"TY1%d", i), point->handleAY);
        file.SetDouble(section, IndexedKey(prefix, u"TX2%d", i), point->handleBX);
        file.SetDouble(section, IndexedKey(prefix, u"TY2%d", i), point->handleBY);
    }
    return true;
}
