#pragma once
#include "effects/params/parameter.h"
#include "effects/values/image_source.h"

namespace nFilterStack {

// Where a second picture of a filter comes from. The value follows the filter's time: every evaluation stamps the
// time into it, so that the filter asks the source for the right frame. When animated it carries one track of key
// type 0 that holds 0 whatever the source: the track takes keys of other parameters' moves and pastes but the value
// itself is never keyed.
class cParameterImageSource : public cSimpleParameter<cImageSource> {
public:
    cParameterImageSource(cFilter* filter, const cWString& name, const cImageSource& defaultValue, bool notAnimated,
                          int32_t keyTrackId, int32_t editorStyle, const cWString& label);
    ~cParameterImageSource() override;

    // The source's own keys under the prefix (see cImageSource::Load), then the tracks.
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
    void Refresh() override;
    // Makes no key: the source is not a value that blends between keys.
    void StoreKey(tPassThrough a = 0, tPassThrough b = 0) override;
    void NotifyValueChanged(tPassThrough a = 0, tPassThrough b = 0) override;
    // Stamps the time into the value, animated or not.
    void EvaluateAt(double time, double unwrappedTime) override;
    // A copy of the value stamped with the time (the value itself keeps its time).
    cImageSource ValueAt(double time) override;
};

} // namespace nFilterStack
