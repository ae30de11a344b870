#pragma once
#include "effects/params/parameter.h"
#include "effects/values/profile.h"

namespace nFilterStack {

// A response curve. Never animated through tracks, whatever the flag given: it creates no track, so it never has a
// key. Its editor hands ValueAddress to the curve editor, which changes the profile in place. Every copy the
// parameter makes of a profile (value, backup, step value) is a whole copy: points, name, mode and table.
class cParameterProfile : public cSimpleParameter<cProfile> {
public:
    cParameterProfile(cFilter* filter, const cWString& name, const cProfile& defaultProfile, bool notAnimated,
                      int32_t unused, int32_t editorStyle, const cWString& label);
    ~cParameterProfile() override;

    // The profile's own keys under the prefix (a section with fewer than two stored points keeps the profile as it
    // is), applied with SetValue; then the base.
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    // Creates no track.
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
    // There is no key to add or delete: the key state stays 0.
    int32_t ToggleKey(tPassThrough a = 0, tPassThrough b = 0, tPassThrough c = 0) override;
    void StoreKey(tPassThrough a = 0, tPassThrough b = 0) override;
    // Not animated: the change callback with 0 and the value hook; otherwise nothing.
    void NotifyValueChanged(tPassThrough a = 0, tPassThrough b = 0) override;
    void EvaluateAt(double time, double unwrappedTime) override;
    cProfile ValueAt(double time) override;
    // Stores a copy, then the change callback with 0 and the value hook, animated or not.
    void SetValue(const cProfile& value, tPassThrough a = 0) override;
};

} // namespace nFilterStack
