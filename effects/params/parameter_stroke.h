#pragma once
#include "effects/params/parameter_preview.h"

namespace nFilterStack {

// The stroke recorder of the auto-paint filter: on while a stroke is being recorded, with the option of keeping the
// stroke's timing (preserve time, on at construction), which the recording hands to the recorded shape. Only the
// option is saved; the on/off state belongs to the recording in progress.
class cParameterStroke : public cPanelSwitchParameter {
public:
    cParameterStroke(cFilter* filter, int32_t editorStyle);
    ~cParameterStroke() override;

    // "_preservetime" (on when absent); then the base. The on/off value is not loaded.
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    // "_preservetime" as "1" or "0"; then the base.
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;

    bool PreserveTime() const { return mPreserveTime; }
    void SetPreserveTime(bool preserve) { mPreserveTime = preserve; }

private:
    bool mPreserveTime = true;
};

} // namespace nFilterStack
