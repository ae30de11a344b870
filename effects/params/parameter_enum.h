#pragma once
#include <cstdint>

#include "effects/params/parameter.h"
#include "foundation/pointer_array.h"
#include "foundation/wide_string_list.h"

class cRGBABlock;

namespace nFilterStack {

// One of a filter's named options. The value is an entry value, never a position in the list: entries may carry any
// values in any order. Never animated; it keeps no backup value.
class cParameterEnumA : public cParameter {
public:
    // Values and names are copied; the icon pointers are copied and the parameter owns the images from then on.
    cParameterEnumA(cFilter* filter, const cWString& name, int32_t defaultValue, const cValueArray<int32_t>& values,
                    const cWStringList& names, const cPointerArray& icons, int32_t editorStyle, const cWString& label);
    cParameterEnumA(cFilter* filter, const cWString& name, int32_t defaultValue, const cValueArray<int32_t>& values,
                    const cWStringList& names, int32_t editorStyle, const cWString& label);
    // Deletes the icons.
    ~cParameterEnumA() override;

    // Only the snapshot flag: the value is neither copied nor restored.
    void SnapshotValue(int32_t firstFrame, int32_t lastFrame) override;
    void EvaluateAt(double time, double unwrappedTime) override = 0;
    void RestoreValue(int32_t firstFrame, int32_t lastFrame) override;
    // The editors' setter: clamps, stores, tells the listeners, and tells the filter a parameter was edited.
    virtual void SetValue(int32_t value);
    virtual int32_t Value();
    virtual bool Clamp(int32_t& value) = 0;

    // The change callback with 0 and the value hook.
    void NotifyValueChanged(tPassThrough a = 0, tPassThrough b = 0) override;
    void Refresh() override;
    void StoreKey(tPassThrough a = 0, tPassThrough b = 0) override;
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;

    const cValueArray<int32_t>& EntryValues() const { return mEntryValues; }
    const cWStringList& EntryNames() const { return mEntryNames; }
    // cRGBABlock pointers parallel to the entries; empty when the entries have no icons.
    const cPointerArray& EntryIcons() const { return mEntryIcons; }
    // The list position of the entry with the value, -1 when none has it.
    int32_t EntryIndexOf(int32_t value) const;

protected:
    int32_t mValue;

private:
    cValueArray<int32_t> mEntryValues;
    cWStringList mEntryNames;
    cPointerArray mEntryIcons;
};

// The stored choice of an enumeration under the prefix ("enum", else "_value"), or the fallback.
int32_t LoadEnumValue(const cConfigFile& file, const cWString& section, const cWString& prefix, int32_t fallback);
void SaveEnumValue(cConfigFile& file, const cWString& section, const cWString& prefix, int32_t value);

// The enumeration parameter of one enumeration type E of a filter; the integer stored is the enumerator's value.
template <class E> class cParameterEnum : public cParameterEnumA {
public:
    cParameterEnum(cFilter* filter, const cWString& name, E defaultValue, const cValueArray<int32_t>& values,
                   const cWStringList& names, const cPointerArray& icons, int32_t editorStyle, const cWString& label)
        : cParameterEnumA(filter, name, static_cast<int32_t>(defaultValue), values, names, icons, editorStyle, label) {}
    cParameterEnum(cFilter* filter, const cWString& name, E defaultValue, const cValueArray<int32_t>& values,
                   const cWStringList& names, int32_t editorStyle, const cWString& label)
        : cParameterEnumA(filter, name, static_cast<int32_t>(defaultValue), values, names, editorStyle, label) {}

    void EvaluateAt(double time, double unwrappedTime) override {
        (void)time;
        (void)unwrappedTime;
    }
    bool Clamp(int32_t& value) override {
        E typed = static_cast<E>(value);
        CheckTyped(typed);
        value = static_cast<int32_t>(typed);
        return true;
    }
    // The loading setter: clamps, stores, tells the change callback and the value hook; the filter does not hear of
    // it.
    virtual void AssignValue(int32_t value) {
        Clamp(value);
        mValue = value;
        NotifyChanged(0);
        CallValueHook();
    }
    virtual E TypedValue() { return static_cast<E>(mValue); }
    virtual bool IsValid(int32_t value) {
        (void)value;
        return true;
    }
    // Every value of E is accepted: a saved value that is no longer among the entries loads unchanged.
    virtual void CheckTyped(E& value) { (void)value; }

    // The older "enum" key when present, else "_value"; the current value when both are absent.
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override {
        AssignValue(LoadEnumValue(file, section, prefix, mValue));
        return cParameter::Load(file, section, prefix);
    }
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override {
        SaveEnumValue(file, section, prefix, mValue);
        return cParameter::Save(file, section, prefix);
    }
};

} // namespace nFilterStack
