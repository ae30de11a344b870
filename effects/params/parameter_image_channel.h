#pragma once
#include "effects/params/parameter.h"
#include "effects/values/image_channel.h"

namespace nFilterStack {

// Which channel of an image a filter reads. Never animated: it keeps one id 0 and makes no track.
class cParameterImageChannel : public cSimpleParameter<cImageChannel> {
public:
    cParameterImageChannel(cFilter* filter, const cWString& name, const cImageChannel& defaultValue,
                           int32_t editorStyle, const cWString& label);
    ~cParameterImageChannel() override;

    // "_type" (0 when absent) becomes the kind, and the name follows the kind; the stored "_name" is never read.
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    // "_type" and, for readers of the file, "_name".
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
    void Refresh() override;
    void StoreKey(tPassThrough a = 0, tPassThrough b = 0) override;
    void NotifyValueChanged(tPassThrough a = 0, tPassThrough b = 0) override;
    void EvaluateAt(double time, double unwrappedTime) override;
};

} // namespace nFilterStack
