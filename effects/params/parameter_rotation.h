#pragma once
#include <cstdint>

#include "effects/params/parameter_tracks.h"

// One angle of a 3D orientation, in degrees (neither wrapped nor limited), and the align flag that travels with it.
struct cRotationAlign {
    double angle = 0.0;
    bool align = false;

    bool operator==(const cRotationAlign& other) const { return angle == other.angle && align == other.align; }
    bool operator!=(const cRotationAlign& other) const { return !(*this == other); }
};

namespace nFilterStack {

// What the heading, pitch and bank parameters share: the angle animates in one real track whose id is the shared
// id of the kind for the number the filter gives, so that rotation keys paste between filters; the align flag has
// no track, is saved beside the angle and comes with every value ValueAt answers. The consumer turns the degrees
// into radians.
class cParameterRotationHPB : public cTrackedParameter<cRotationAlign> {
public:
    ~cParameterRotationHPB() override;

    // "_angle" (a real) and "_align" (a flag), each the current value's field when absent, applied with SetValue;
    // then the track. An angle that is not a finite number counts as absent.
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    // "_angle" with six significant digits and "_align" as "1" or "0".
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    // The program's setter (the 3D handle on the canvas): stores, pushes the angle into the track, stores the key
    // when the angle has keys, and tells the change callback and the value hook.
    void SetValue(const cRotationAlign& value, tPassThrough a = 0) override;
    // The editors' setter: as SetValue, and the filter hears that a parameter was edited.
    void SetValueNoKey(const cRotationAlign& value, tPassThrough a = 0) override;

    // The lock flag the rotation editor shows and inverts; it is not saved.
    bool Locked() const { return mLocked; }
    void SetLocked(bool locked) { mLocked = locked; }

protected:
    // The kinds give their type code and the counter kind their filter numbers the track from.
    cParameterRotationHPB(cFilter* filter, const cWString& name, int32_t typeCode, const cRotationAlign& defaultValue,
                          bool notAnimated, int32_t keyTrackId, int32_t counterKind, int32_t editorStyle,
                          const cWString& label);
    // The angle alone, in one real track.
    int32_t TrackCount() const override { return 1; }
    cKeyArgs TrackValue(const cRotationAlign& value, int32_t index) const override;
    bool ReadTracks(cRotationAlign& value, const double* time) const override;

private:
    bool mLocked = false;
};

// The heading: type code 19, counter kind 3, track id -65541 - 256 n.
class cParameterRotationH : public cParameterRotationHPB {
public:
    cParameterRotationH(cFilter* filter, const cWString& name, const cRotationAlign& defaultValue, bool notAnimated,
                        int32_t keyTrackId, int32_t editorStyle, const cWString& label);
    ~cParameterRotationH() override;
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
};

// The pitch: type code 20, counter kind 4, track id -65542 - 256 n.
class cParameterRotationP : public cParameterRotationHPB {
public:
    cParameterRotationP(cFilter* filter, const cWString& name, const cRotationAlign& defaultValue, bool notAnimated,
                        int32_t keyTrackId, int32_t editorStyle, const cWString& label);
    ~cParameterRotationP() override;
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
};

// The bank: type code 21, counter kind 5 (shared with the angles), track id -65543 - 256 n.
class cParameterRotationB : public cParameterRotationHPB {
public:
    cParameterRotationB(cFilter* filter, const cWString& name, const cRotationAlign& defaultValue, bool notAnimated,
                        int32_t keyTrackId, int32_t editorStyle, const cWString& label);
    ~cParameterRotationB() override;
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
};

} // namespace nFilterStack
