#pragma once
#include "effects/params/parameter.h"

namespace nFilterStack {

// A text that filters read (the text of a title, one line of a multi-line text). Never animated through tracks,
// whatever the flag given: it creates no track, so it never has a key.
class cParameterWString : public cSimpleParameter<cWString> {
public:
    cParameterWString(cFilter* filter, const cWString& name, const cWString& defaultText, bool notAnimated,
                      int32_t unused, int32_t editorStyle, const cWString& label);
    ~cParameterWString() override;

    // "_value" (the current text when absent) through SetValue; then the base. The configuration file does not write
    // empty values, so an empty text that was saved comes back as the text held before loading.
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    // "_value" = the text; false when the configuration refused it (a text with a line break cannot be stored on one
    // line). The base keys are written either way.
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    // Creates no track.
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
    // There is no key to add or delete: the key state stays 0.
    int32_t ToggleKey(tPassThrough a = 0, tPassThrough b = 0, tPassThrough c = 0) override;
    // The base, then the change callback with 0.
    void Refresh() override;
    void StoreKey(tPassThrough a = 0, tPassThrough b = 0) override;
    // Not animated: the change callback with 0 and the value hook; otherwise nothing.
    void NotifyValueChanged(tPassThrough a = 0, tPassThrough b = 0) override;
    void EvaluateAt(double time, double unwrappedTime) override;
    cWString ValueAt(double time) override;
};

} // namespace nFilterStack
