/*
 * Holds a Line Colorize Enhanced value as one parameter that time does not alter. Loading reads
 * the value under its own key prefix, sets it through SetValue and then lets cParameter read the
 * rest under the plain prefix; saving goes in the same order. The overrides for keys and
 * evaluation leave the value alone, so listeners hear of a change when a value is set and not when
 * the time moves.
 */
#include "effects/params/parameter_line_colorize.h"

#include "foundation/config_file.h"

namespace nFilterStack {

cParameterLineColorizeEnhanced::cParameterLineColorizeEnhanced(cFilter* filter, const cWString& name,
                                                               const cLineColorizeEnhancedValue& value,
                                                               int32_t editorStyle, const cWString& label)
    : cSimpleParameter<cLineColorizeEnhancedValue>(filter, name, kParameterTypeLineColorizeEnhanced, false, 0,
                                                   editorStyle, label, cWString(), value, value) {
    AddKeyTrackId(0, kCounterKindPlain);
}

cParameterLineColorizeEnhanced::~cParameterLineColorizeEnhanced() = default;

cWString cParameterLineColorizeEnhanced::ValuePrefix(const cWString& prefix) {
    cWString key = prefix;
    key += u"_LineColorizeEnhanced";
    return key;
}

bool cParameterLineColorizeEnhanced::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    cLineColorizeEnhancedValue loaded;
    loaded.Load(file, section, ValuePrefix(prefix));
    // The tones per set are not stored; every set holds that many, so the first set tells.
    if (loaded.ColorSetCount() > 0) {
        const int32_t tones = loaded.ColorSets()[0].ColorCount();
        // The destinations already name tones counted for the loaded sets, so the count is adopted
        // without moving them. With five stored tones and a count of 3, SetColorsPerSet(5) would
        // shift a destination of type 1 to 2. Counts outside 3 to 5 leave the value as read.
        if (tones >= 3 && tones <= 5 && tones != loaded.ColorsPerSet())
            loaded.AdoptColorsPerSet(tones);
    }
    SetValue(loaded);
    return cParameter::Load(file, section, prefix);
}

bool cParameterLineColorizeEnhanced::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    mValue.Save(file, section, ValuePrefix(prefix));
    return cParameter::Save(file, section, prefix);
}

void cParameterLineColorizeEnhanced::SetValue(const cLineColorizeEnhancedValue& value, tPassThrough a) {
    // Storing tells the listeners once (NotifyValueChanged); the base would tell them a second time.
    ApplyValue(value, a);
}

void cParameterLineColorizeEnhanced::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    (void)ids;
}

int32_t cParameterLineColorizeEnhanced::ToggleKey(tPassThrough a, tPassThrough b, tPassThrough c) {
    (void)a;
    (void)b;
    (void)c;
    // Nothing is toggled; the caller gets the key state as it stands.
    return KeyState();
}

void cParameterLineColorizeEnhanced::StoreKey(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
}

void cParameterLineColorizeEnhanced::Refresh() {
    RefreshKeyState();
}

void cParameterLineColorizeEnhanced::NotifyValueChanged(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    NotifyChanged(0);
    CallValueHook();
}

void cParameterLineColorizeEnhanced::EvaluateAt(double time, double unwrappedTime) {
    (void)time;
    (void)unwrappedTime;
}

} // namespace nFilterStack
