/*
 * Implements positions that a filter can animate: a 2D or 3D path point backed by one key track,
 * and a grid of five points backed by five tracks. TrackValue turns a value into what a track
 * stores, and ReadTracks turns a track's content back into a value, so the two must agree on the
 * order of points and coordinates. A path point set from outside passes Admit and the coordinate
 * locks before it reaches mValue and the listeners hear of it. Loading applies the stored value
 * first and has the base class load the rest afterwards.
 */
#include "effects/params/parameter_point.h"

#include <cmath>
#include <type_traits>

#include "effects/keys/key_list.h"
#include "effects/filters/filter.h"
#include "effects/params/internal/parameter_keys.h"
#include "effects/stack_panel/path_menu.h"
#include "foundation/config_file.h"

// An index outside 0 to 3 ends at bottom, negative ones included, so callers must stay within
// kPointCount themselves. The order here also ties points to track names and file keys: index 3 is
// top, "Handle 3" and "_value_top".
cVector3& cPointGrid3D::Point(int32_t index) {
    switch (index) {
    case 0:
        return center;
    case 1:
        return left;
    case 2:
        return right;
    case 3:
        return top;
    default:
        return bottom;
    }
}

// Casting const away is harmless here because the other overload merely picks a member and writes
// nothing; the result is const again.
const cVector3& cPointGrid3D::Point(int32_t index) const {
    return const_cast<cPointGrid3D*>(this)->Point(index);
}

// Compares exactly, without a tolerance. A grid holding a NaN is unequal even to itself.
bool cPointGrid3D::operator==(const cPointGrid3D& other) const {
    for (int32_t i = 0; i < kPointCount; ++i) {
        const cVector3& a = Point(i);
        const cVector3& b = other.Point(i);
        if (a.x != b.x || a.y != b.y || a.z != b.z) {
            return false;
        }
    }
    return true;
}

namespace nFilterStack {

namespace {

// A stored coordinate that is not a finite number reads as 0: an infinity or a NaN from a damaged file would reach
// the filters' geometry and the path drawing.
double FiniteCoordinate(double value) {
    return std::isfinite(value) ? value : 0.0;
}

// How each point sits in its track: the 2D point with 0 as third component, which it ignores when read back.
constexpr int32_t PointDimensions(const cPathPoint2D*) {
    // The argument serves to pick the overload by type and is never read.
    return 2;
}
constexpr int32_t PointDimensions(const cPathPoint3D*) {
    return 3;
}
// Gives loops access to the members by axis number. The pointers lead into the caller's point, so
// writing through them changes it and they are valid only while it lives. The third is null for a
// 2D point, so loops have to stop at PointDimensions.
double* PointCoordinates(cPathPoint2D& point, double* out[3]) {
    out[0] = &point.x;
    out[1] = &point.y;
    out[2] = nullptr;
    return out[0];
}
double* PointCoordinates(cPathPoint3D& point, double* out[3]) {
    out[0] = &point.x;
    out[1] = &point.y;
    out[2] = &point.z;
    return out[0];
}
cKeyArgs PointTrackArgs(const cPathPoint2D& point) {
    return cKeyArgs::Point(point.x, point.y, 0.0);
}
cKeyArgs PointTrackArgs(const cPathPoint3D& point) {
    return cKeyArgs::Point(point.x, point.y, point.z);
}
// Leaves the interpolation mode of the point as it was, since the track arguments carry just the
// position; ReadTracks fetches the mode separately.
template <class T> void TakeTrackPosition(const cKeyArgs& args, T& point) {
    double* coordinates[3];
    PointCoordinates(point, coordinates);
    for (int32_t i = 0; i < PointDimensions(&point); ++i) {
        *coordinates[i] = args.d[i];
    }
}

// Indexed by axis like mLocks. A 2D point uses the first two.
const char16_t* const kPointLockKeys[3] = {u"_lockx", u"_locky", u"_lockz"};

} // namespace

template <class T>
cPathPointParameter<T>::cPathPointParameter(cFilter* filter, const cWString& name, int32_t typeCode,
                                            const T& defaultPoint, bool notAnimated, int32_t keyTrackId,
                                            int32_t editorStyle, const cWString& label)
    : cTrackedParameter<T>(filter, name, typeCode, notAnimated, 0, editorStyle, label, cWString(), defaultPoint, T{}) {
    // A keyTrackId of 0 has the filter hand out the next number of its point counter, which the
    // grid's tracks draw from as well.
    this->AddKeyTrackId(keyTrackId, kCounterKindPoint);
}

template <class T> cPathPointParameter<T>::~cPathPointParameter() = default;

// Starts from the incoming point, so the mode and the unlocked coordinates come from it, then puts
// the locked ones back from mValue. With 100 50 held, x locked and 5 7 mode 2 coming in, the
// result is 100 7 mode 2. It must run before mValue is overwritten.
template <class T> T cPathPointParameter<T>::WithLocks(const T& incoming) const {
    T point = incoming;
    double* to[3];
    PointCoordinates(point, to);
    // A copy, because PointCoordinates wants a point it may modify and mValue is const in this
    // method.
    T current = this->mValue;
    double* from[3];
    PointCoordinates(current, from);
    for (int32_t i = 0; i < PointDimensions(&point); ++i) {
        if (mLocks[i]) {
            *to[i] = *from[i];
        }
    }
    return point;
}

template <class T>
bool cPathPointParameter<T>::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    T point{};
    double* coordinates[3];
    PointCoordinates(point, coordinates);
    const cWString valueKey = ParameterKey(prefix, u"_value");
    // An ordinary if, so both branches are compiled for both point types. That is why the 3D
    // branch writes through the coordinate pointers: naming point.z would not compile for the 2D
    // point.
    if (PointDimensions(&point) == 2) {
        const double zeros[2] = {0.0, 0.0};
        double stored[2];
        file.GetVector2(section, valueKey, stored, zeros);
        point.x = FiniteCoordinate(stored[0]);
        point.y = FiniteCoordinate(stored[1]);
    } else {
        const double zeros[3] = {0.0, 0.0, 0.0};
        double stored[3];
        file.GetVector3(section, valueKey, stored, zeros);
        for (int32_t i = 0; i < 3; ++i) {
            *coordinates[i] = FiniteCoordinate(stored[i]);
        }
    }
    point.interpolation = file.GetInt(section, ParameterKey(prefix, u"_value_interpolation"), 0);
    // The locks in force before loading decide which coordinates the stored value may change.
    SetValue(point);
    // Each lock is replaced, not merged: a missing key unlocks its axis even if it was locked
    // before loading.
    for (int32_t i = 0; i < PointDimensions(&point); ++i) {
        mLocks[i] = file.GetBool(section, ParameterKey(prefix, kPointLockKeys[i]), false);
    }
    const bool loaded = cParameter::Load(file, section, prefix);
    // Loading leaves the track at its last key's time with that key as the current one, so the mode just read came
    // from the last key rather than from the list's time: the track goes back to the list's time (keeping the stored
    // value) and the point reads its mode there.
    cKeyList* keys = this->Keys();
    // Stays null for a point that is not animated. If the track already stands at the list's time,
    // the mode read during loading is the right one and nothing has to move.
    cKeyTrack* track = keys != nullptr && this->IsAnimated() ? keys->FindTrack(this->FirstKeyTrackId()) : nullptr;
    if (track != nullptr && track->currentTime != keys->currentTime) {
        track->SetTime(keys->currentTime, false);
        this->Refresh();
    }
    // The result is that of the base class alone. Missing value or lock keys fall back to their
    // defaults and do not count as a failure.
    return loaded;
}

template <class T>
bool cPathPointParameter<T>::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    const T& point = this->mValue;
    const int32_t dimensions = PointDimensions(&point);
    cWString text;
    // Has to be decided at compile time, because the 2D point has no z to name.
    if constexpr (std::is_same_v<T, cPathPoint3D>) {
        text = cWString::Format(u"%g %g %g", point.x, point.y, point.z);
    } else {
        text = cWString::Format(u"%g %g", point.x, point.y);
    }
    file.SetString(section, ParameterKey(prefix, u"_value"), text);
    file.SetString(section, ParameterKey(prefix, u"_value_interpolation"),
                   cWString::Format(u"%d", point.interpolation));
    for (int32_t i = 0; i < dimensions; ++i) {
        file.SetString(section, ParameterKey(prefix, kPointLockKeys[i]), mLocks[i] ? u"1" : u"0");
    }
    return cParameter::Save(file, section, prefix);
}

// The position handed to a track has no room for the mode, so it is set separately once the track
// exists. Without this, the next read at the current time would replace the value's mode with the
// one the track was made with.
template <class T> void cPathPointParameter<T>::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    this->CreateSharedTrack(ids, kSharedTrackPoint, kKeyTypePoint);
    if (cKeyList* keys = this->Keys()) {
        keys->SetInterpolation(this->FirstKeyTrackId(), uint32_t(this->mValue.interpolation));
    }
}

template <class T> cKeyArgs cPathPointParameter<T>::TrackValue(const T& value, int32_t index) const {
    (void)index;
    return PointTrackArgs(value);
}

// A null time means the current state, which includes the mode. For a given time the position
// alone is read and value keeps the mode it came with. If the track cannot be read, value stays
// untouched and the result is false.
template <class T> bool cPathPointParameter<T>::ReadTracks(T& value, const double* time) const {
    cKeyArgs args;
    if (!this->ReadTrackAt(0, time, &args)) {
        return false;
    }
    TakeTrackPosition(args, value);
    if (time == nullptr) {
        value.interpolation = int32_t(this->Keys()->GetInterpolation(this->FirstKeyTrackId()));
    }
    return true;
}

// The mode follows the position so that a key added by the base call is already there to take it.
template <class T> void cPathPointParameter<T>::WriteTracks(bool addKeys) {
    cTrackedParameter<T>::WriteTracks(addKeys);
    if (cKeyList* keys = this->Keys()) {
        keys->SetInterpolation(this->FirstKeyTrackId(), uint32_t(this->mValue.interpolation));
    }
}

template <class T> void cPathPointParameter<T>::StoreKey(tPassThrough a, tPassThrough b) {
    if (this->Keys() != nullptr) {
        cTrackedParameter<T>::StoreKey(a, b);
    }
}

// Admit works on a copy and can refuse the value, in which case nothing changes and no one is
// told. The locks are applied to what it let through. Refresh reads the track back, so moving it
// ahead of NotifyValueChanged would let the track's older position replace the value just set.
template <class T> void cPathPointParameter<T>::SetValue(const T& value, tPassThrough a) {
    T point = value;
    if (!this->Admit(point, a)) {
        return;
    }
    this->mValue = WithLocks(point);
    this->BeginStackChange();
    this->NotifyValueChanged(a, 0);
    this->EndStackChange();
    this->Refresh();
    this->CommitKey(a, 0);
    this->NotifyChanged(0);
    this->CallValueHook();
}

// Differs from SetValue in what it reports: NotifyChanged is left out and the filter list is told
// instead. The value change, the refresh and the commit all lie inside one stack change here, so
// an early return must come before BeginStackChange, as it does.
template <class T> void cPathPointParameter<T>::SetValueNoKey(const T& value, tPassThrough a) {
    T point = value;
    if (!this->Admit(point, a)) {
        return;
    }
    this->BeginStackChange();
    this->mValue = WithLocks(point);
    this->NotifyValueChanged(a, 0);
    this->Refresh();
    this->CommitKey(a, 0);
    this->CallValueHook();
    this->TellFilterListChanged();
    this->EndStackChange();
}

// The template's bodies live here and the header declares both instances extern. Another point
// type would need its own line here and in the header, plus overloads of the helpers at the top.
template class cPathPointParameter<cPathPoint2D>;
template class cPathPointParameter<cPathPoint3D>;

cParameterPoint2::cParameterPoint2(cFilter* filter, const cWString& name, const cPathPoint2D& defaultPoint,
                                   bool notAnimated, int32_t keyTrackId, int32_t editorStyle, const cWString& label)
    : cPathPointParameter<cPathPoint2D>(filter, name, kParameterTypePoint2, defaultPoint, notAnimated, keyTrackId,
                                        editorStyle, label) {}

namespace {

// The path menu's windows bound to the point's track close with it.
void ForgetPointTrack(const cParameter& point) {
    // Needs a filter, a key list and at least one id; without them there is nothing to look up.
    // The first id is enough, as a path point has a single track.
    const cValueArray<int32_t> ids = point.KeyTrackIds();
    if (point.Filter() != nullptr && point.Filter()->KeyList() != nullptr && ids.Count() > 0)
        cPathMenu::ForgetTrack(point.Filter()->KeyList(), ids[0]);
}

} // namespace

// Done in this destructor's body because the base parts, with the filter and the track ids, still
// exist at that point.
cParameterPoint2::~cParameterPoint2() {
    ForgetPointTrack(*this);
}

cParameterPoint3::cParameterPoint3(cFilter* filter, const cWString& name, const cPathPoint3D& defaultPoint,
                                   bool notAnimated, int32_t keyTrackId, int32_t editorStyle, const cWString& label)
    : cPathPointParameter<cPathPoint3D>(filter, name, kParameterTypePoint3, defaultPoint, notAnimated, keyTrackId,
                                        editorStyle, label) {}

cParameterPoint3::~cParameterPoint3() {
    // A point that is not animated has no track of its own, its id being 0.
    if (IsAnimated())
        ForgetPointTrack(*this);
}

// ---- cParameterPointGrid3 -----------------------------------------------------------------------------------------

namespace {

// In the order of cPointGrid3D::Point, so Handle 1 is left, 2 right, 3 top and 4 bottom.
const char* const kPointGridTrackNames[cPointGrid3D::kPointCount] = {"Center", "Handle 1", "Handle 2", "Handle 3",
                                                                     "Handle 4"};
const char16_t* const kPointGridKeys[cPointGrid3D::kPointCount] = {u"_value_center", u"_value_left", u"_value_right",
                                                                   u"_value_top", u"_value_bottom"};

cKeyArgs PointGridArgs(const cVector3& point) {
    return cKeyArgs::Point(point.x, point.y, point.z);
}

} // namespace

// Asks for five numbers in a row, one per point, which makes the position in the id list the
// point's index. The default points are written from this body because virtual calls reach this
// class's TrackCount and TrackValue from here, but would not from the base constructor.
cParameterPointGrid3::cParameterPointGrid3(cFilter* filter, const cWString& name, const cPointGrid3D& defaultPoint,
                                           bool notAnimated, int32_t editorStyle, const cWString& label)
    : cTrackedParameter<cPointGrid3D>(filter, name, kParameterTypePointGrid3, notAnimated, 0, editorStyle, label,
                                      cWString(), defaultPoint, cPointGrid3D{}) {
    for (int32_t i = 0; i < cPointGrid3D::kPointCount; ++i) {
        AddKeyTrackId(0, kCounterKindPoint);
    }
    WriteTracksInOneChange();
}

cParameterPointGrid3::~cParameterPointGrid3() = default;

bool cParameterPointGrid3::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    cPointGrid3D grid;
    const double zeros[3] = {0.0, 0.0, 0.0};
    for (int32_t i = 0; i < cPointGrid3D::kPointCount; ++i) {
        double stored[3];
        file.GetVector3(section, ParameterKey(prefix, kPointGridKeys[i]), stored, zeros);
        // Each component is judged alone: "3 nan -inf" gives 3 0 0.
        grid.Point(i) = cVector3{FiniteCoordinate(stored[0]), FiniteCoordinate(stored[1]), FiniteCoordinate(stored[2])};
    }
    SetValue(grid);
    return cParameter::Load(file, section, prefix);
}

bool cParameterPointGrid3::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    for (int32_t i = 0; i < cPointGrid3D::kPointCount; ++i) {
        const cVector3& point = mValue.Point(i);
        file.SetString(section, ParameterKey(prefix, kPointGridKeys[i]),
                       cWString::Format(u"%g %g %g", point.x, point.y, point.z));
    }
    return cParameter::Save(file, section, prefix);
}

void cParameterPointGrid3::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    CreateNamedTracks(ids, kPointGridTrackNames, kKeyTypePoint);
}

// The index is that of the track, 0 to 4, and selects the same point that ReadTracks fills from
// it.
cKeyArgs cParameterPointGrid3::TrackValue(const cPointGrid3D& grid, int32_t index) const {
    return PointGridArgs(grid.Point(index));
}

// The tracks are independent, so one that fails does not stop the others. The result is true even
// if none could be read, and the grid then keeps the points it came with.
bool cParameterPointGrid3::ReadTracks(cPointGrid3D& grid, const double* time) const {
    for (int32_t i = 0; i < cPointGrid3D::kPointCount; ++i) {
        cKeyArgs args;
        if (ReadTrackAt(i, time, &args)) {
            grid.Point(i) = cVector3{args.d[0], args.d[1], args.d[2]};
        }
    }
    return true;
}

void cParameterPointGrid3::CopyFrom(cParameter* destination, cParameter* source) {
    // The casts give null for a null pointer as well as for a parameter of another kind, so both
    // end here without a change.
    auto* to = dynamic_cast<cParameterPointGrid3*>(destination);
    auto* from = dynamic_cast<cParameterPointGrid3*>(source);
    if (to == nullptr || from == nullptr)
        return;
    // The value goes first: on a destination with keys, setting it can store one at the current
    // time, and copying the tracks afterwards replaces that key with the source's.
    to->SetValue(from->Value());
    const cValueArray<int32_t> targetIds = to->KeyTrackIds();
    const cValueArray<int32_t> sourceIds = from->KeyTrackIds();
    // The two parameters may belong to different filters, each with its own key list. If either
    // list is missing, the value has been copied but no keys are.
    cKeyList* targetKeys = to->Filter() != nullptr ? to->Filter()->KeyList() : nullptr;
    cKeyList* sourceKeys = from->Filter() != nullptr ? from->Filter()->KeyList() : nullptr;
    if (targetKeys == nullptr || sourceKeys == nullptr)
        return;
    // A source with fewer tracks than the destination copies the tracks both have.
    for (int32_t i = 0; i < targetIds.Count() && i < sourceIds.Count(); ++i)
        targetKeys->CopyTrackKeys(sourceKeys, sourceIds[i], targetIds[i]);
}

} // namespace nFilterStack
