/*
 * Supplies the conversions between a plain int, bool or double and the arguments of a key track,
 * and builds the one-track parameter on them. Overloads on the value's type select the key type
 * and the packing, so the templates below hold no branch for each type.
 */
#include "effects/params/parameter_tracks.h"

namespace nFilterStack {

namespace {

// How each plain value sits in its track.
int32_t TrackKeyType(const int*) {
    return kKeyTypeInteger0;
}
// The pointer is never read; it only selects the overload by the exact type.
int32_t TrackKeyType(const bool*) {
    return kKeyTypeInteger;
}
int32_t TrackKeyType(const double*) {
    return kKeyTypeReal;
}
cKeyArgs ToArgs(int value) {
    return cKeyArgs::Int(value);
}
cKeyArgs ToArgs(bool value) {
    return cKeyArgs::Int(value ? 1 : 0);
}
cKeyArgs ToArgs(double value) {
    return cKeyArgs::Real(value);
}
void FromArgs(const cKeyArgs& args, int& value) {
    value = args.integer;
}
void FromArgs(const cKeyArgs& args, bool& value) {
    value = args.integer != 0;
}
void FromArgs(const cKeyArgs& args, double& value) {
    value = args.d[0];
}

} // namespace

template <class T> void cValueTrackParameter<T>::CreateValueTrack(const cValueArray<int32_t>& ids) {
    this->TakeKeyTrackIds(ids);
    // Creating the track must not add a key at the current time.
    cAutoKeyOff autoKeyOff;
    this->CreateOwnTrack(0, TrackKeyType(&this->mValue), ToArgs(this->mValue));
}

template <class T> cKeyArgs cValueTrackParameter<T>::TrackValue(const T& value, int32_t index) const {
    (void)index;
    return ToArgs(value);
}

template <class T> bool cValueTrackParameter<T>::ReadTracks(T& value, const double* time) const {
    cKeyArgs args;
    // Returning before the conversion leaves the caller's value untouched.
    if (!this->ReadTrackAt(0, time, &args)) {
        return false;
    }
    FromArgs(args, value);
    return true;
}

// The template bodies are visible only here, so another value type needs its own line here besides
// its overloads.
template class cValueTrackParameter<int>;
template class cValueTrackParameter<double>;
template class cValueTrackParameter<bool>;

} // namespace nFilterStack
