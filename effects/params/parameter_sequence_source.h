#pragma once
#include "effects/params/parameter.h"
#include "effects/values/sequence_source.h"

namespace nFilterStack {

// A sprite picture with a hot spot for the particle and flare filters: an image file, a clip or the built-in spot.
// Never animated; it has no key-track id at all.
class cParameterSequenceSource : public cSimpleParameter<cSequenceSource> {
public:
    cParameterSequenceSource(cFilter* filter, const cWString& name, const cSequenceSource& defaultValue,
                             int32_t editorStyle, const cWString& label);
    ~cParameterSequenceSource() override;

    // The value loads itself in place (it may open the clip it names, or warn that it cannot), then a copy is set.
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
    void StoreKey(tPassThrough a = 0, tPassThrough b = 0) override;
    void NotifyValueChanged(tPassThrough a = 0, tPassThrough b = 0) override;
    void EvaluateAt(double time, double unwrappedTime) override;
};

} // namespace nFilterStack
