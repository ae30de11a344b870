#pragma once
#include <cstdint>

#include "effects/params/parameter.h"
#include "foundation/pointer_array.h"
#include "foundation/wide_string_list.h"

namespace nFilterStack {

// Editor styles of an action: a menu, a row of buttons, a row of exclusive toggle buttons, rows of icons. Any other
// style shows the menu.
constexpr int32_t kActionStyleMenu = 45;
constexpr int32_t kActionStyleButtons = 46;
constexpr int32_t kActionStyleToggleButtons = 47;
constexpr int32_t kActionStyleIcons = 48;

// A choice among named entries that makes the filter do something: choosing an entry sets the value to the entry's
// value and the filter, told through ParameterListChanged, performs the action. Never animated, and the value is not
// kept: loading sets it to 0 and saving does not write it.
//
// The entry names "-" and "/" are layout marks, not entries: both give a separator in the menu; in the icon rows "-"
// gives a small gap and "/" starts a new row. The exclusive toggle buttons set -1 when the pressed button is
// released.
class cParameterAction : public cSimpleParameter<int> {
public:
    // The three lists are copied. The icons (cRGBABlock pointers, null where an entry has none) are not owned: they
    // belong to the filter.
    cParameterAction(cFilter* filter, const cWString& name, int32_t initialValue, const cValueArray<int32_t>& values,
                     const cWStringList& names, const cPointerArray& icons, int32_t editorStyle, const cWString& label);
    // Without icons: the icon list starts empty.
    cParameterAction(cFilter* filter, const cWString& name, int32_t initialValue, const cValueArray<int32_t>& values,
                     const cWStringList& names, int32_t editorStyle, const cWString& label);
    ~cParameterAction() override;

    // Replaces the values and the names (the icons stay), then tells the change callback and the value hook.
    void SetEntries(const cValueArray<int32_t>& values, const cWStringList& names);
    // The names, values and icons of the entries, index i of each belonging to one entry (read by the editors).
    const cWStringList& Entries() const { return mEntryNames; }
    const cValueArray<int32_t>& EntryValues() const { return mEntryValues; }
    const cPointerArray& EntryIcons() const { return mEntryIcons; }

    // Sets the value to 0, then reads the tracks (there are none): a loaded action has chosen nothing.
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    // Only what every parameter saves: the value is not written.
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    // Never animated: no track is created.
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
    void NotifyValueChanged(tPassThrough a = 0, tPassThrough b = 0) override;
    void EvaluateAt(double time, double unwrappedTime) override;
    void StoreKey(tPassThrough a = 0, tPassThrough b = 0) override;
    // Stores the value and tells the change callback and the value hook; the filter does not hear of it.
    void SetValue(const int& value, tPassThrough a = 0) override;
    // The editors' setter: stores the value, tells the listeners, then the filter, which performs the action.
    void SetValueNoKey(const int& value, tPassThrough a = 0) override;
    bool IsValid(int value) override;
    // Any value is taken as it is; the answer is false all the same.
    bool Clamp(int& value, tPassThrough a = 0) override;
    int StepValue() override;

private:
    cValueArray<int32_t> mEntryValues;
    cWStringList mEntryNames;
    cPointerArray mEntryIcons;
};

} // namespace nFilterStack
