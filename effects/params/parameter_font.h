#pragma once
#include <cstdint>

#include "effects/params/parameter.h"
#include "image/outline_font.h"

namespace nFilterStack {

// A font description (family name, character set, style flags) for the text filters: edited as a whole, never
// animated. The meaning of the character set and the style flags is the font list's; the parameter stores them.
class cParameterFont : public cSimpleParameter<nWindowingSystem::cVectorialFontInfo> {
public:
    cParameterFont(cFilter* filter, const cWString& name, const nWindowingSystem::cVectorialFontInfo& font,
                   int32_t editorStyle, const cWString& label);
    ~cParameterFont() override;

    // "_name", "_charset" and "_stylet"; each absent key keeps the current font's part.
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
    // The key state (always none), then the change callback.
    void Refresh() override;
    void StoreKey(tPassThrough a = 0, tPassThrough b = 0) override;
    void NotifyValueChanged(tPassThrough a = 0, tPassThrough b = 0) override;
    void EvaluateAt(double time, double unwrappedTime) override;
};

} // namespace nFilterStack
