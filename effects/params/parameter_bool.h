#pragma once
#include "effects/params/parameter_tracks.h"

namespace nFilterStack {

// An on/off setting. Its track holds 0 or 1 with no blending between keys, so the value switches exactly at a key.
class cParameterBool : public cValueTrackParameter<bool> {
public:
    cParameterBool(cFilter* filter, const cWString& name, bool defaultValue, bool notAnimated, int32_t keyTrackId,
                   int32_t editorStyle, const cWString& label);
    ~cParameterBool() override;

    // "_value": on/yes/true, off/no/false in any case, else a number (non-zero is on); the current value when absent.
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    // "_value" as "1" or "0".
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
};

} // namespace nFilterStack
