/*
 * Builds the stroke switch with its localised label and keeps the preserve-time option in the
 * configuration file. Load and Save handle that option first and then pass the same section and
 * prefix to the base.
 */
#include "effects/params/parameter_stroke.h"

#include "config/localisation.h"
#include "effects/params/internal/parameter_keys.h"
#include "foundation/config_file.h"

namespace nFilterStack {

namespace {

// The label: what the preserve-time option does.
constexpr uint32_t kTextStrokeLabel = 29478;

} // namespace

cParameterStroke::cParameterStroke(cFilter* filter, int32_t editorStyle)
    : cPanelSwitchParameter(filter, kParameterTypeStroke, editorStyle, GetLocalizedText(kTextStrokeLabel)) {}

cParameterStroke::~cParameterStroke() = default;

bool cParameterStroke::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    // An absent key gives true, not the current value, so such a load turns the option back on.
    mPreserveTime = file.GetBool(section, ParameterKey(prefix, u"_preservetime"), true);
    return cParameter::Load(file, section, prefix);
}

bool cParameterStroke::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    file.SetString(section, ParameterKey(prefix, u"_preservetime"), mPreserveTime ? u"1" : u"0");
    return cParameter::Save(file, section, prefix);
}

} // namespace nFilterStack
