/*
 * Holds the part of an enumeration parameter that does not depend on the enumeration type: the
 * current integer, the entry lists and the path of a change from an editor to the listeners and
 * the filter. SetValue depends on the Clamp override of the subclass template, whose Load and Save
 * go through the two free functions at the end. Storing keys and assigning tracks do nothing here,
 * because the value does not vary over time.
 */
#include "effects/params/parameter_enum.h"

#include "foundation/config_file.h"
#include "image/rgba_block.h"

namespace nFilterStack {

cParameterEnumA::cParameterEnumA(cFilter* filter, const cWString& name, int32_t defaultValue,
                                 const cValueArray<int32_t>& values, const cWStringList& names,
                                 const cPointerArray& icons, int32_t editorStyle, const cWString& label)
    : cParameterEnumA(filter, name, defaultValue, values, names, editorStyle, label) {
    mEntryIcons.AppendAll(icons);
}

cParameterEnumA::cParameterEnumA(cFilter* filter, const cWString& name, int32_t defaultValue,
                                 const cValueArray<int32_t>& values, const cWStringList& names, int32_t editorStyle,
                                 const cWString& label)
    : cParameter(filter, name, kParameterTypeEnum, true, 0, editorStyle, label, cWString()), mValue(defaultValue),
      mEntryValues(values), mEntryNames(names) {
    AddKeyTrackId(0, kCounterKindPlain);
}

cParameterEnumA::~cParameterEnumA() {
    // Without icons the list is empty and the loop does nothing. The cast restores the element
    // type so that the image's own destructor runs.
    for (int32_t i = 0; i < mEntryIcons.Count(); ++i) {
        delete static_cast<cRGBABlock*>(mEntryIcons[i]);
    }
}

void cParameterEnumA::SnapshotValue(int32_t firstFrame, int32_t lastFrame) {
    (void)firstFrame;
    (void)lastFrame;
    SetSnapshotTaken(true);
}

void cParameterEnumA::RestoreValue(int32_t firstFrame, int32_t lastFrame) {
    (void)firstFrame;
    (void)lastFrame;
    SetSnapshotTaken(false);
}

void cParameterEnumA::SetValue(int32_t value) {
    // Clamp takes the value by reference and may rewrite it, so it has to run before the store.
    Clamp(value);
    mValue = value;
    // Listeners may read Value() from inside the callback, so mValue must already hold the new
    // choice.
    NotifyValueChanged(0, 0);
    CommitKey(0, 0);
    TellFilterListChanged();
}

int32_t cParameterEnumA::Value() {
    return mValue;
}

void cParameterEnumA::NotifyValueChanged(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    NotifyChanged(0);
    CallValueHook();
}

void cParameterEnumA::Refresh() {
    RefreshKeyState();
}

void cParameterEnumA::StoreKey(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
}

void cParameterEnumA::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    (void)ids;
}

int32_t cParameterEnumA::EntryIndexOf(int32_t value) const {
    // With entry values 0, 2 and 5, looking up 5 gives 2 and looking up 3 gives -1. If two entries
    // share a value, the first one wins.
    for (int32_t i = 0; i < mEntryValues.Count(); ++i) {
        if (mEntryValues[i] == value) {
            return i;
        }
    }
    return -1;
}

int32_t LoadEnumValue(const cConfigFile& file, const cWString& section, const cWString& prefix, int32_t fallback) {
    cWString older = prefix;
    older += u"enum";
    // The presence of the older key decides, not its content. With prefix "E", an existing but
    // empty "Eenum" still keeps "E_value" from being read.
    if (file.HasKey(section, older)) {
        return file.GetInt(section, older, fallback);
    }
    cWString key = prefix;
    key += u"_value";
    return file.GetInt(section, key, fallback);
}

void SaveEnumValue(cConfigFile& file, const cWString& section, const cWString& prefix, int32_t value) {
    cWString key = prefix;
    key += u"_value";
    file.SetString(section, key, cWString::Format(u"%d", value));
}

} // namespace nFilterStack
