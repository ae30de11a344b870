#pragma once
// A small 3D transform: a 4 x 4 matrix stored row by row whose upper-left 3 x 3 block is the linear part and whose
// last column holds the translation, with the operations that turn heading, pitch and bank angles into a rotation
// and apply it to points. The key framer places its picture with it.
#include <cstdint>

// One point (or vector) in 3D.
struct cPoint3D {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// A growable list of points that owns its storage.
class cPoint3DList {
public:
    cPoint3DList() = default;
    cPoint3DList(const cPoint3DList&) = delete;
    cPoint3DList& operator=(const cPoint3DList&) = delete;
    ~cPoint3DList();

    int32_t Count() const { return mCount; }
    int32_t Capacity() const { return mCapacity; }
    const cPoint3D* Points() const { return mPoints; }
    cPoint3D& operator[](int32_t index) { return mPoints[index]; }
    const cPoint3D& operator[](int32_t index) const { return mPoints[index]; }
    // Appends one point, growing the capacity by 17 when the list is full; false when memory runs out.
    bool Append(const cPoint3D& point);
    // Count 0 and the given capacity (no storage for 0); false when memory runs out.
    bool Reset(int32_t capacity);

private:
    int32_t mCount = 0;
    int32_t mCapacity = 0;
    cPoint3D* mPoints = nullptr;
};

struct cMatrix3D {
    // m[row][column].
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // Kept for the owner; no operation here reads it.
    double mProjectionDistance = 1.0;

    // M = Ry(heading) · Rx(pitch) · Rz(bank) · S(sx, sy, sz), angles in radians: a point is scaled, then banked,
    // pitched and headed. The translation is 0 and the projection distance 1.
    cMatrix3D& SetRotationScale(double heading, double pitch, double bank, double sx, double sy, double sz);
    // destination[i] = M · source[i]; the two may be the same array.
    void TransformPoints(const cPoint3D* source, cPoint3D* destination, int32_t count) const;
    // The destination emptied, then M · p appended for every source point in order; the last point appended, null
    // for an empty source (or when memory runs out).
    cPoint3D* TransformPointList(const cPoint3DList& source, cPoint3DList& destination) const;
    // Adds the vector to the translation; the new z translation.
    double Translate(const cPoint3D& vector);
    void SetProjectionDistance(double distance) { mProjectionDistance = distance; }
    // M · p.
    cPoint3D Apply(const cPoint3D& p) const;
};
