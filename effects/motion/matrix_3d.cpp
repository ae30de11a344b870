/*
 * Composes a rotation and scale matrix by multiplying one factor after another onto the right of
 * an identity, and sends points through its upper three rows. Translation is added to the last
 * column afterwards, so it acts after rotation and scale. The point list manages raw storage that
 * the list transform refills.
 */
#include "effects/motion/matrix_3d.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

cPoint3DList::~cPoint3DList() {
    std::free(mPoints);
}

bool cPoint3DList::Reset(int32_t capacity) {
    // The old storage goes first and the counters are zeroed, so a failed allocation leaves a
    // valid empty list.
    std::free(mPoints);
    mPoints = nullptr;
    mCount = 0;
    mCapacity = 0;
    if (capacity <= 0)
        return true;
    mPoints = static_cast<cPoint3D*>(std::malloc(sizeof(cPoint3D) * size_t(capacity)));
    if (mPoints == nullptr)
        return false;
    mCapacity = capacity;
    return true;
}

bool cPoint3DList::Append(const cPoint3D& point) {
    if (mCount == mCapacity) {
        const int32_t capacity = mCapacity + 17;
        // The result is held apart from mPoints: when realloc fails, the old block and its points
        // stay in place.
        auto* grown = static_cast<cPoint3D*>(std::realloc(mPoints, sizeof(cPoint3D) * size_t(capacity)));
        if (grown == nullptr)
            return false;
        mPoints = grown;
        mCapacity = capacity;
    }
    mPoints[mCount++] = point;
    return true;
}

cMatrix3D& cMatrix3D::SetRotationScale(double heading, double pitch, double bank, double sx, double sy, double sz) {
    std::memset(m, 0, sizeof(m));
    for (int32_t i = 0; i < 4; ++i)
        m[i][i] = 1.0;
    mProjectionDistance = 1.0;
    double c = std::cos(heading), s = std::sin(heading);
    // Mixing two columns of every row multiplies a rotation on the right. Both are read before
    // either is written. A quarter turn makes the first row (0, 0, -1), so a point on z lands on
    // -x.
    for (auto& row : m) {
        const double a = row[0], b = row[2];
        row[0] = a * c + b * s;
        row[2] = b * c - a * s;
    }
    c = std::cos(pitch);
    s = std::sin(pitch);
    for (auto& row : m) {
        const double a = row[1], b = row[2];
        row[1] = a * c - b * s;
        row[2] = b * c + a * s;
    }
    c = std::cos(bank);
    s = std::sin(bank);
    for (auto& row : m) {
        const double a = row[0], b = row[1];
        row[0] = a * c - b * s;
        row[1] = b * c + a * s;
    }
    for (auto& row : m) {
        row[0] *= sx;
        row[1] *= sy;
        row[2] *= sz;
    }
    return *this;
}

cPoint3D cMatrix3D::Apply(const cPoint3D& p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

void cMatrix3D::TransformPoints(const cPoint3D* source, cPoint3D* destination, int32_t count) const {
    for (int32_t i = 0; i < count; ++i)
        destination[i] = Apply(source[i]);
}

cPoint3D* cMatrix3D::TransformPointList(const cPoint3DList& source, cPoint3DList& destination) const {
    // Resetting the destination would free the points still to be read, so a list transformed into
    // itself is overwritten in place.
    if (&source == &destination) {
        for (int32_t i = 0; i < destination.Count(); ++i)
            destination[i] = Apply(destination[i]);
        return destination.Count() > 0 ? &destination[destination.Count() - 1] : nullptr;
    }
    if (!destination.Reset(source.Count()))
        return nullptr;
    for (int32_t i = 0; i < source.Count(); ++i)
        if (!destination.Append(Apply(source[i])))
            return nullptr;
    return destination.Count() > 0 ? &destination[destination.Count() - 1] : nullptr;
}

double cMatrix3D::Translate(const cPoint3D& vector) {
    m[0][3] += vector.x;
    m[1][3] += vector.y;
    m[2][3] += vector.z;
    return m[2][3];
}
