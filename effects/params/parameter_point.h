#pragma once
#include <cmath>
#include <cstdint>

#include "effects/params/parameter_tracks.h"
#include "foundation/matrix.h"

namespace nFilterStack {

// A position on a motion path with the interpolation mode of its key (0 linear, 1 handles, 2 smooth).
struct cPathPoint2D {
    double x = 0.0;
    double y = 0.0;
    int32_t interpolation = 0;

    friend bool operator==(const cPathPoint2D&, const cPathPoint2D&) = default;
};

struct cPathPoint3D {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    int32_t interpolation = 0;

    friend bool operator==(const cPathPoint3D&, const cPathPoint3D&) = default;
};

inline bool FiniteValue(const cPathPoint2D& point) {
    return std::isfinite(point.x) && std::isfinite(point.y);
}
inline bool FiniteValue(const cPathPoint3D& point) {
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

} // namespace nFilterStack

// A grid point with its four handles.
struct cPointGrid3D {
    static constexpr int32_t kPointCount = 5;

    cVector3 center;
    cVector3 left;
    cVector3 right;
    cVector3 top;
    cVector3 bottom;

    // The points in the order centre, left, right, top, bottom.
    cVector3& Point(int32_t index);
    const cVector3& Point(int32_t index) const;
    bool operator==(const cPointGrid3D& other) const;
};

namespace nFilterStack {

// What the 2D and 3D point share: one point track (key type 5) whose id is the shared point id of the number the
// filter gives, holding the position and the interpolation mode; a lock per coordinate that keeps it when a value is
// set from outside (reading the track overwrites every coordinate).
template <class T> class cPathPointParameter : public cTrackedParameter<T> {
public:
    ~cPathPointParameter() override;

    // "_value" ("x y" or "x y z"; missing: zeros) and "_value_interpolation" (missing: 0), applied with SetValue under
    // the locks in force; then the locks "_lockx", "_locky" ("_lockz"); then the tracks.
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    // Keeps the shared id of the first number and creates the point track named after the parameter.
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
    // Without a key list the point stores nothing and tells no one.
    void StoreKey(tPassThrough a = 0, tPassThrough b = 0) override;
    // Locked coordinates keep their value; the mode is always taken. The listeners hear of it also when not animated.
    void SetValue(const T& value, tPassThrough a = 0) override;
    void SetValueNoKey(const T& value, tPassThrough a = 0) override;

    // Axis 0 x, 1 y, 2 z (3D only).
    bool Locked(int32_t axis) const { return axis >= 0 && axis < 3 && mLocks[axis]; }
    void SetLocked(int32_t axis, bool locked) {
        if (axis >= 0 && axis < 3) {
            mLocks[axis] = locked;
        }
    }

protected:
    cPathPointParameter(cFilter* filter, const cWString& name, int32_t typeCode, const T& defaultPoint,
                        bool notAnimated, int32_t keyTrackId, int32_t editorStyle, const cWString& label);

    int32_t TrackCount() const override { return 1; }
    cKeyArgs TrackValue(const T& value, int32_t index) const override;
    // The position; a refresh takes the interpolation mode of the track as well.
    bool ReadTracks(T& value, const double* time) const override;
    // The position, then the mode into the track's interpolation.
    void WriteTracks(bool addKeys) override;

private:
    // The incoming point with the locked coordinates of the current value.
    T WithLocks(const T& incoming) const;

    bool mLocks[3] = {false, false, false};
};

extern template class cPathPointParameter<cPathPoint2D>;
extern template class cPathPointParameter<cPathPoint3D>;

// A 2D point (centres, origins, light positions).
class cParameterPoint2 : public cPathPointParameter<cPathPoint2D> {
public:
    cParameterPoint2(cFilter* filter, const cWString& name, const cPathPoint2D& defaultPoint, bool notAnimated,
                     int32_t keyTrackId, int32_t editorStyle, const cWString& label);
    ~cParameterPoint2() override;

    bool LockX() const { return Locked(0); }
    bool LockY() const { return Locked(1); }
    void SetLockX(bool locked) { SetLocked(0, locked); }
    void SetLockY(bool locked) { SetLocked(1, locked); }
};

// A 3D point (the key framer, camera planes, particles).
class cParameterPoint3 : public cPathPointParameter<cPathPoint3D> {
public:
    cParameterPoint3(cFilter* filter, const cWString& name, const cPathPoint3D& defaultPoint, bool notAnimated,
                     int32_t keyTrackId, int32_t editorStyle, const cWString& label);
    ~cParameterPoint3() override;

    bool LockX() const { return Locked(0); }
    bool LockY() const { return Locked(1); }
    bool LockZ() const { return Locked(2); }
    void SetLockX(bool locked) { SetLocked(0, locked); }
    void SetLockY(bool locked) { SetLocked(1, locked); }
    void SetLockZ(bool locked) { SetLocked(2, locked); }
};

// A grid point with four handles (the wrapping grid's source and destination grids): five point tracks named
// "Center", "Handle 1" to "Handle 4", numbered by the filter. The tracks keep the interpolation they are made with.
class cParameterPointGrid3 : public cTrackedParameter<cPointGrid3D> {
public:
    cParameterPointGrid3(cFilter* filter, const cWString& name, const cPointGrid3D& defaultPoint, bool notAnimated,
                         int32_t editorStyle, const cWString& label);
    ~cParameterPointGrid3() override;

    // "_value_center", "_value_left", "_value_right", "_value_top", "_value_bottom" (each missing: zeros).
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;

    // Makes the destination grid an exact copy of the source grid, its value and every key of each of its tracks,
    // the keys going into the destination filter's own key list. Parameters of another kind are left alone.
    static void CopyFrom(cParameter* destination, cParameter* source);

protected:
    // The five points, in the order of the tracks.
    int32_t TrackCount() const override { return cPointGrid3D::kPointCount; }
    cKeyArgs TrackValue(const cPointGrid3D& grid, int32_t index) const override;
    // Tracks that cannot be read leave their points.
    bool ReadTracks(cPointGrid3D& grid, const double* time) const override;
};

} // namespace nFilterStack
