#pragma once
#include <cstdint>

#include "effects/params/parameter.h"
#include "effects/values/gradient.h"

namespace nFilterStack {

// A colour gradient, edited as a whole and never keyed, whatever its flag says. Colour stops that follow the A or B
// pen take the pen's colour whenever a pen colour changes: every gradient parameter alive is in one program-wide list
// for that, in creation order.
class cParameterGradient : public cSimpleParameter<cGradient> {
public:
    cParameterGradient(cFilter* filter, const cWString& name, const cGradient& gradient, bool notAnimated,
                       int32_t unused, int32_t editorStyle, const cWString& label);
    ~cParameterGradient() override;

    // The gradient under the key prefix ("Default" when it has no name there), applied with SetValue.
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
    // Never gains a key, so the key state stays none.
    int32_t ToggleKey(tPassThrough a = 0, tPassThrough b = 0, tPassThrough c = 0) override;
    void StoreKey(tPassThrough a = 0, tPassThrough b = 0) override;
    // The listeners hear of the change when the flag says not animated; otherwise SetValue tells them.
    void NotifyValueChanged(tPassThrough a = 0, tPassThrough b = 0) override;
    // An editor's edit: with no key to store, an animated gradient announces the change itself, as SetValue does.
    void SetValueNoKey(const cGradient& value, tPassThrough a = 0) override;
    void EvaluateAt(double time, double unwrappedTime) override;

    // Every live gradient parameter, in list order: the stops that follow a pen take its current colour, then the
    // change callback (with 0) and the value hook run. The tool framework calls it after each pen colour change.
    static void RefreshPenColours();
    // The number of live gradient parameters.
    static int32_t LiveCount();
};

} // namespace nFilterStack
