/*
 * Keeps a font choice as face name, character set and style flags, and moves it to and from three
 * configuration keys under the parameter's prefix. Loading goes through the inherited setter, and
 * both directions finish with the base class's own data. The value is the same at any time, so
 * evaluation and key storage are empty.
 */
#include "effects/params/parameter_font.h"

#include "effects/params/internal/parameter_keys.h"
#include "foundation/config_file.h"

namespace nFilterStack {

cParameterFont::cParameterFont(cFilter* filter, const cWString& name, const nWindowingSystem::cVectorialFontInfo& font,
                               int32_t editorStyle, const cWString& label)
    : cSimpleParameter<nWindowingSystem::cVectorialFontInfo>(filter, name, kParameterTypeFont, true, 0, editorStyle,
                                                             label, cWString(), font,
                                                             nWindowingSystem::cVectorialFontInfo()) {
    AddKeyTrackId(0, kCounterKindPlain);
}

cParameterFont::~cParameterFont() = default;

bool cParameterFont::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    // Each key falls back to its own field of the current font, so a section holding only "_name"
    // changes the face and keeps character set and style.
    const nWindowingSystem::cVectorialFontInfo font(
        file.GetString(section, ParameterKey(prefix, u"_name"), mValue.mFaceName),
        file.GetInt(section, ParameterKey(prefix, u"_charset"), mValue.mCharset),
        file.GetInt(section, ParameterKey(prefix, u"_stylet"), mValue.mStyleFlags));
    SetValue(font);
    return cParameter::Load(file, section, prefix);
}

bool cParameterFont::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    // The three suffixes must match those in Load exactly, "_stylet" included, or saved fonts
    // would no longer be found.
    file.SetString(section, ParameterKey(prefix, u"_name"), mValue.mFaceName);
    file.SetString(section, ParameterKey(prefix, u"_charset"), cWString::Format(u"%d", mValue.mCharset));
    file.SetString(section, ParameterKey(prefix, u"_stylet"), cWString::Format(u"%d", mValue.mStyleFlags));
    return cParameter::Save(file, section, prefix);
}

void cParameterFont::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    (void)ids;
}

void cParameterFont::Refresh() {
    RefreshKeyState();
    // Reports a change without calling the value hook, unlike NotifyValueChanged.
    NotifyChanged(0);
}

void cParameterFont::StoreKey(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
}

void cParameterFont::NotifyValueChanged(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    // Both callbacks depend on this check, and the arguments passed in have no influence.
    if (NotAnimated()) {
        NotifyChanged(0);
        CallValueHook();
    }
}

void cParameterFont::EvaluateAt(double time, double unwrappedTime) {
    (void)time;
    (void)unwrappedTime;
}

} // namespace nFilterStack
