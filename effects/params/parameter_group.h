#pragma once
#include <cstdint>
#include <functional>

#include "effects/params/parameter.h"
#include "foundation/pointer_array.h"
#include "foundation/wide_string_list.h"

namespace nFilterStack {

// A collapsible section of a filter's parameters. A group owns its children, saves and loads them under its own key
// prefix (child i under the prefix followed by "i_") and forwards time, value and key operations to them; it has no
// key track of its own and answers the key queries from its children.
class cParameterGroup : public cParameter {
public:
    cParameterGroup(cFilter* filter, const cWString& name, int32_t editorStyle, const cWString& label);
    // Deletes the children.
    ~cParameterGroup() override;

    // The filter numbers the child's key tracks (creating them), then the child is appended; the group owns it.
    void Add(cParameter* child);
    // No bounds check: callers stay below the count.
    cParameter* Child(int32_t index) const { return static_cast<cParameter*>(mChildren[index]); }
    int32_t ChildCount() const { return mChildren.Count(); }
    bool Disclosed() const { return mDisclosed; }
    void SetDisclosed(bool disclosed) { mDisclosed = disclosed; }
    // Whether a choice group's editor offers this group as a choice; the owning filter may clear it.
    bool Listed() const { return mListed; }
    void SetListed(bool listed) { mListed = listed; }
    // A free integer for the owning filter (array elements keep their element type in it).
    int32_t Selection() const { return mSelection; }
    void SetSelection(int32_t selection) { mSelection = selection; }

    bool HasKeyAt(tPassThrough a = 0, tPassThrough b = 0) override;
    bool HasKeyBefore(tPassThrough a = 0, tPassThrough b = 0) override;
    bool HasKeyAfter(tPassThrough a = 0, tPassThrough b = 0) override;
    double PreviousKeyTime(tPassThrough a = 0, tPassThrough b = 0) override;
    double NextKeyTime(tPassThrough a = 0, tPassThrough b = 0) override;
    int32_t KeyCount(tPassThrough a = 0) override;
    void StoreKey(tPassThrough a = 0, tPassThrough b = 0) override;
    void DeleteKeysAt(tPassThrough a = 0, tPassThrough b = 0) override;
    bool IsContainer(tPassThrough a = 0, tPassThrough b = 0, tPassThrough c = 0) override;
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
    void Refresh() override;
    void NotifyValueChanged(tPassThrough a = 0, tPassThrough b = 0) override;
    void SnapshotValue(int32_t firstFrame, int32_t lastFrame) override;
    void EvaluateAt(double time, double unwrappedTime) override;
    void RestoreValue(int32_t firstFrame, int32_t lastFrame) override;

private:
    cPointerArray mChildren;
    bool mDisclosed = true;
    bool mListed = true;
    int32_t mSelection = 0;
};

// A section with an on/off check box. Its on value is a plain setting, never keyed.
class cParameterGroupBool : public cSimpleParameter<bool> {
public:
    cParameterGroupBool(cFilter* filter, const cWString& name, bool on, int32_t editorStyle, const cWString& label);
    ~cParameterGroupBool() override;

    void Add(cParameter* child);
    cParameter* Child(int32_t index) const { return static_cast<cParameter*>(mChildren[index]); }
    int32_t ChildCount() const { return mChildren.Count(); }
    bool Disclosed() const { return mDisclosed; }
    void SetDisclosed(bool disclosed) { mDisclosed = disclosed; }

    void StoreKey(tPassThrough a = 0, tPassThrough b = 0) override;
    bool IsContainer(tPassThrough a = 0, tPassThrough b = 0, tPassThrough c = 0) override;
    // "on" and "disclosed", then the children.
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
    void Refresh() override;
    // The children's, then the group's own change callback with 0 and the value hook.
    void NotifyValueChanged(tPassThrough a = 0, tPassThrough b = 0) override;
    // The children's, and the on value's own snapshot and restore.
    void SnapshotValue(int32_t firstFrame, int32_t lastFrame) override;
    void EvaluateAt(double time, double unwrappedTime) override;
    void RestoreValue(int32_t firstFrame, int32_t lastFrame) override;

private:
    cPointerArray mChildren;
    bool mDisclosed = true;
};

// The choice group and the element list: an integer value (the chosen child or the current element) over a list of
// members whose keys the group's key button and key stepping act on together.
class cKeyedChoiceGroup : public cSimpleParameter<int> {
public:
    using cSimpleParameter<int>::cSimpleParameter;

    int32_t ToggleKey(tPassThrough a = 0, tPassThrough b = 0, tPassThrough c = 0) override;
    int32_t CommitKey(tPassThrough a = 0, tPassThrough b = 0) override;
    bool HasKeyBefore(tPassThrough a = 0, tPassThrough b = 0) override;
    bool HasKeyAfter(tPassThrough a = 0, tPassThrough b = 0) override;
    double PreviousKeyTime(tPassThrough a = 0, tPassThrough b = 0) override;
    double NextKeyTime(tPassThrough a = 0, tPassThrough b = 0) override;
    int32_t KeyCount(tPassThrough a = 0) override;
    void StoreKey(tPassThrough a = 0, tPassThrough b = 0) override;
    void DeleteKeysAt(tPassThrough a = 0, tPassThrough b = 0) override;
    bool IsContainer(tPassThrough a = 0, tPassThrough b = 0, tPassThrough c = 0) override;

protected:
    // The members the keys are taken from: the choice group's children, the list's elements.
    virtual cPointerArray& KeyedMembers() = 0;
};

// Tabbed or menu-selected variants: the selection is the index of the chosen child.
class cParameterGroupEnum : public cKeyedChoiceGroup {
public:
    cParameterGroupEnum(cFilter* filter, const cWString& name, int32_t selection, int32_t editorStyle,
                        const cWString& label);
    ~cParameterGroupEnum() override;

    void Add(cParameter* child);
    cParameter* Child(int32_t index) const { return static_cast<cParameter*>(mChildren[index]); }
    int32_t ChildCount() const { return mChildren.Count(); }
    // The child at the selection; null when the selection is outside the list.
    cParameter* SelectedChild() const;
    bool Disclosed() const { return mDisclosed; }
    void SetDisclosed(bool disclosed) { mDisclosed = disclosed; }

    // "enum" (0 when absent), "disclosed", the children, the tracks, then the value hook.
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
    void Refresh() override;
    void NotifyValueChanged(tPassThrough a = 0, tPassThrough b = 0) override;
    void SnapshotValue(int32_t firstFrame, int32_t lastFrame) override;
    void EvaluateAt(double time, double unwrappedTime) override;
    void RestoreValue(int32_t firstFrame, int32_t lastFrame) override;

protected:
    cPointerArray& KeyedMembers() override { return mChildren; }

private:
    cPointerArray mChildren;
    bool mDisclosed = true;
};

// Called by the array's editor after the array refreshed.
using tStructureCallback = std::function<void()>;

// A variable-length list of elements (normally plain groups), each with a tag telling its element type. The value is
// the index of the current element, -1 when the list is empty. Concrete arrays of the filters supply the element
// types.
class cParameterGroupArray : public cKeyedChoiceGroup {
public:
    cParameterGroupArray(cFilter* filter, const cWString& name, int32_t editorStyle, const cWString& label);
    ~cParameterGroupArray() override;

    // The filter numbers the element's tracks; the element becomes the last and current one.
    void AddItem(cParameter* element, int32_t tag);
    // Pairs of the two lists of the same length, appended in order; the last becomes current.
    void AddItems(const cPointerArray& elements, const cValueArray<int32_t>& tags);
    // Inserted at the index (0 to the count); the last element becomes current.
    void InsertItem(int32_t index, cParameter* element, int32_t tag);
    // Null when the list is empty.
    cParameter* CurrentItem() const;
    // -1 when the list is empty.
    int32_t CurrentTag() const;
    int32_t Tag(int32_t index) const { return mTags[index]; }
    cParameter* Child(int32_t index) const { return static_cast<cParameter*>(mElements[index]); }
    int32_t ChildCount() const { return mElements.Count(); }
    bool Disclosed() const { return mDisclosed; }
    void SetDisclosed(bool disclosed) { mDisclosed = disclosed; }
    // Set only while the change callback hears that the element list itself changed.
    bool StructureChanging() const { return mStructureChanging; }
    void SetStructureCallback(tStructureCallback callback);
    void ClearStructureCallback();

    // A new index only: nothing happens when it is the current one; the editor hears of it through the structure
    // callback that Refresh calls.
    void SetValue(const int& value, tPassThrough a = 0) override;

    // The display names of the element types (index = type).
    virtual cWStringList ElementTypeNames() = 0;
    // Builds an element of the type and adds it with AddItem and the type as tag.
    virtual void CreateItem(int32_t type) = 0;
    // Copies the source element's values into the destination.
    virtual void CopyItem(cParameter* destination, cParameter* source, int32_t type) = 0;
    // Concrete arrays that extend these call the base version. Removing from an empty list does nothing.
    virtual void RemoveCurrent();
    virtual void RemoveAll();

    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
    void Refresh() override;
    void NotifyValueChanged(tPassThrough a = 0, tPassThrough b = 0) override;
    void SnapshotValue(int32_t firstFrame, int32_t lastFrame) override;
    void EvaluateAt(double time, double unwrappedTime) override;
    void RestoreValue(int32_t firstFrame, int32_t lastFrame) override;

protected:
    cPointerArray& KeyedMembers() override { return mElements; }

private:
    // The change callback with 0 while the structure flag is set (not while loading replaces the elements).
    void TellStructureChanged();
    void TakeElement(cParameter* element);

    cPointerArray mElements;
    cValueArray<int32_t> mTags;
    bool mStructureChanging = false;
    bool mDisclosed = true;
    tStructureCallback mStructureCallback;
    bool mLoading = false;
};

// The members of a group of any of the four kinds: its children, or the elements of a list. A parameter that is
// not a group has none.
int32_t GroupMemberCount(cParameter* parameter);
// No bounds check: callers stay below the count.
cParameter* GroupMember(cParameter* parameter, int32_t index);

// The editor style of an array that only lists its elements to choose from; such an array keeps its own name when
// loading.
constexpr int32_t kGroupArrayStyleListOnly = 40;

} // namespace nFilterStack
