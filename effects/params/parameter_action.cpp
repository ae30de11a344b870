/*
 * Implements a parameter that holds an integer choice and stays out of animation: its overrides
 * for numbering tracks, storing keys and evaluating a time do nothing. Both setters store the
 * value, then tell the change callback and the value hook; SetValueNoKey goes on to report to the
 * filter, inside a stack change. Load goes through SetValue, so reading a file reaches the
 * listeners without making the filter act.
 */
#include "effects/params/parameter_action.h"

namespace nFilterStack {

// The icons are appended in the body because a delegating constructor cannot initialise members
// itself.
cParameterAction::cParameterAction(cFilter* filter, const cWString& name, int32_t initialValue,
                                   const cValueArray<int32_t>& values, const cWStringList& names,
                                   const cPointerArray& icons, int32_t editorStyle, const cWString& label)
    : cParameterAction(filter, name, initialValue, values, names, editorStyle, label) {
    mEntryIcons.AppendAll(icons);
}

cParameterAction::cParameterAction(cFilter* filter, const cWString& name, int32_t initialValue,
                                   const cValueArray<int32_t>& values, const cWStringList& names, int32_t editorStyle,
                                   const cWString& label)
    : cSimpleParameter<int>(filter, name, kParameterTypeAction, true, 0, editorStyle, label, cWString(), initialValue,
                            1),
      mEntryValues(values), mEntryNames(names) {
    // A placeholder: the filter never numbers it and no track is made for it.
    AddKeyTrackId(0, kCounterKindPlain);
}

cParameterAction::~cParameterAction() = default;

// The current value is left alone and may match none of the new entries: with 5 chosen and new
// values 10 and 20, it stays 5.
void cParameterAction::SetEntries(const cValueArray<int32_t>& values, const cWStringList& names) {
    mEntryValues = values;
    mEntryNames = names;
    NotifyChanged(0);
    CallValueHook();
}

bool cParameterAction::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    SetValue(0);
    return cParameter::Load(file, section, prefix);
}

bool cParameterAction::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    return cParameter::Save(file, section, prefix);
}

void cParameterAction::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    (void)ids;
}

void cParameterAction::NotifyValueChanged(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
}

void cParameterAction::EvaluateAt(double time, double unwrappedTime) {
    (void)time;
    (void)unwrappedTime;
}

void cParameterAction::StoreKey(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
}

void cParameterAction::SetValue(const int& value, tPassThrough a) {
    int v = value;
    Clamp(v, a);
    mValue = v;
    NotifyChanged(0);
    CallValueHook();
}

void cParameterAction::SetValueNoKey(const int& value, tPassThrough a) {
    BeginStackChange();
    int v = value;
    Clamp(v, a);
    // The value has to be in place before TellFilterListChanged, or the filter would act on the
    // previous choice.
    mValue = v;
    NotifyChanged(0);
    CallValueHook();
    CommitKey(a, 0);
    TellFilterListChanged();
    EndStackChange();
}

bool cParameterAction::IsValid(int value) {
    (void)value;
    return true;
}

bool cParameterAction::Clamp(int& value, tPassThrough a) {
    (void)value;
    (void)a;
    return false;
}

int cParameterAction::StepValue() {
    return 1;
}

} // namespace nFilterStack
