/*
 * Implements parameters that contain other parameters: a plain group, one with an on/off value,
 * one with a selection, and an array whose elements come and go. Most calls are passed down to the
 * members through the shared helpers at the top, and key questions are answered by combining the
 * members' answers. The groups own their members and save them under numbered prefixes, so
 * position links a member to its stored keys. The array also keeps a tag for each element, and
 * announces a change of structure before it deletes what was removed.
 */
#include "effects/params/parameter_group.h"

#include "effects/filters/filter.h"
#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_keys.h"
#include "foundation/config_file.h"

namespace nFilterStack {

namespace {

// The array stores untyped pointers, so the cast relies on nothing but cParameter objects being
// put in. The index is not checked here; callers keep it in range.
cParameter* At(const cPointerArray& children, int32_t index) {
    return static_cast<cParameter*>(children[index]);
}

// Prefix "G", suffix "_type_" and index 2 give "G_type_2".
cWString IndexedKey(const cWString& prefix, const char16_t* suffix, int32_t index) {
    cWString key = prefix;
    key += suffix;
    key += cWString::Format(u"%d", index);
    return key;
}

// Child i is saved under the group's prefix followed by "i_".
cWString ChildPrefix(const cWString& prefix, int32_t index) {
    // Prefix "G" and index 1 give "G1_", and child 0 of that child gets "G1_0_". The closing
    // underscore separates the number from the key that follows it.
    cWString key = prefix;
    key += cWString::Format(u"%d_", index);
    return key;
}

// Flags are stored as the text 1 or 0 and read back with GetBool.
void SetFlag(cConfigFile& file, const cWString& section, const cWString& key, bool value) {
    file.SetString(section, key, value ? u"1" : u"0");
}

// A child whose keys the choice and array groups take into account: animated, or a group itself.
bool IsCounted(cParameter* child) {
    // The groups here are constructed as not animated, so testing IsAnimated alone would pass over
    // a nested group and the keys of its members.
    return child->IsAnimated() || child->IsContainer();
}

// The filter numbers the child's tracks (and the child creates them) before a group adopts it.
void AssignIds(cParameter* owner, cParameter* child) {
    // Without a filter there is nothing to number the tracks, and the child is adopted as it is.
    if (owner->Filter() != nullptr) {
        owner->Filter()->AssignKeyIds(child);
    }
}

// Takes the entries out without deleting the parameters, so whoever still holds the pointers
// remains responsible for them.
void Empty(cPointerArray& list) {
    if (list.Count() > 0) {
        list.RemoveAt(0, list.Count());
    }
}

// Deletes the parameters and then empties the list, so a second call finds nothing to delete.
void DeleteAll(cPointerArray& children) {
    for (int32_t i = 0; i < children.Count(); ++i) {
        delete At(children, i);
    }
    Empty(children);
}

// The search ends at the first hit. With countedOnly set, members that are neither animated nor
// containers are not asked.
bool AnyHasKeyBefore(const cPointerArray& children, bool countedOnly, tPassThrough a, tPassThrough b) {
    for (int32_t i = 0; i < children.Count(); ++i) {
        cParameter* child = At(children, i);
        if ((!countedOnly || IsCounted(child)) && child->HasKeyBefore(a, b)) {
            return true;
        }
    }
    return false;
}

bool AnyHasKeyAfter(const cPointerArray& children, bool countedOnly, tPassThrough a, tPassThrough b) {
    for (int32_t i = 0; i < children.Count(); ++i) {
        cParameter* child = At(children, i);
        if ((!countedOnly || IsCounted(child)) && child->HasKeyAfter(a, b)) {
            return true;
        }
    }
    return false;
}

double LatestPreviousKeyTime(const cPointerArray& children, tPassThrough a, tPassThrough b) {
    // The starting value doubles as the answer when no counted member has an earlier key. Members
    // answering 3.0 and 7.0 give 7.0, the key nearest before the current time.
    double latest = kNoPreviousKeyTime;
    for (int32_t i = 0; i < children.Count(); ++i) {
        cParameter* child = At(children, i);
        if (IsCounted(child)) {
            const double t = child->PreviousKeyTime(a, b);
            if (t > latest) {
                latest = t;
            }
        }
    }
    return latest;
}

double EarliestNextKeyTime(const cPointerArray& children, tPassThrough a, tPassThrough b) {
    // Mirror image of the search above: members answering 12.0 and 9.0 give 9.0, and the sentinel
    // comes back when none has a later key.
    double earliest = kNoNextKeyTime;
    for (int32_t i = 0; i < children.Count(); ++i) {
        cParameter* child = At(children, i);
        if (IsCounted(child)) {
            const double t = child->NextKeyTime(a, b);
            if (t < earliest) {
                earliest = t;
            }
        }
    }
    return earliest;
}

// Adds up the members' counts without merging equal times: members with 2 and 3 keys give 5 even
// when some keys share a frame.
int32_t SumKeyCounts(const cPointerArray& children, bool countedOnly, tPassThrough a) {
    int32_t sum = 0;
    for (int32_t i = 0; i < children.Count(); ++i) {
        cParameter* child = At(children, i);
        if (!countedOnly || IsCounted(child)) {
            sum += child->KeyCount(a);
        }
    }
    return sum;
}

void StoreKeys(const cPointerArray& children, bool countedOnly, tPassThrough a, tPassThrough b) {
    for (int32_t i = 0; i < children.Count(); ++i) {
        cParameter* child = At(children, i);
        if (!countedOnly || IsCounted(child)) {
            child->StoreKey(a, b);
        }
    }
}

void DeleteKeys(const cPointerArray& children, bool countedOnly, tPassThrough a, tPassThrough b) {
    for (int32_t i = 0; i < children.Count(); ++i) {
        cParameter* child = At(children, i);
        if (!countedOnly || IsCounted(child)) {
            child->DeleteKeysAt(a, b);
        }
    }
}

void RefreshAll(const cPointerArray& children) {
    for (int32_t i = 0; i < children.Count(); ++i) {
        At(children, i)->Refresh();
    }
}

void NotifyAll(const cPointerArray& children, tPassThrough a, tPassThrough b) {
    for (int32_t i = 0; i < children.Count(); ++i) {
        At(children, i)->NotifyValueChanged(a, b);
    }
}

void SnapshotAll(const cPointerArray& children, int32_t firstFrame, int32_t lastFrame) {
    for (int32_t i = 0; i < children.Count(); ++i) {
        At(children, i)->SnapshotValue(firstFrame, lastFrame);
    }
}

void RestoreAll(const cPointerArray& children, int32_t firstFrame, int32_t lastFrame) {
    for (int32_t i = 0; i < children.Count(); ++i) {
        At(children, i)->RestoreValue(firstFrame, lastFrame);
    }
}

void EvaluateAll(const cPointerArray& children, double time, double unwrappedTime) {
    for (int32_t i = 0; i < children.Count(); ++i) {
        At(children, i)->EvaluateAt(time, unwrappedTime);
    }
}

// A member finds its keys by its place in the list, so the members must be added in the same order
// as when the file was saved. Their return values are not looked at.
void LoadAll(const cPointerArray& children, cConfigFile& file, const cWString& section, const cWString& prefix) {
    for (int32_t i = 0; i < children.Count(); ++i) {
        At(children, i)->Load(file, section, ChildPrefix(prefix, i));
    }
}

void SaveAll(const cPointerArray& children, cConfigFile& file, const cWString& section, const cWString& prefix) {
    for (int32_t i = 0; i < children.Count(); ++i) {
        At(children, i)->Save(file, section, ChildPrefix(prefix, i));
    }
}

// The key button of the choice and array groups: a key on every counted child at the current time, or their keys
// there deleted. The key list reports its changes once all children are done.
int32_t ToggleGroupKey(cParameter* group, int32_t state, cKeyList* keys, tPassThrough a, tPassThrough b,
                       int32_t& newState) {
    // Set first, so that the early return below also leaves the caller with a valid state.
    newState = state;
    // A state below none means that the button does nothing: no key is touched and the state comes
    // back as it was.
    if (state < kKeyStateNone) {
        return state;
    }
    // The key list may be null; the keys then change without the bracket. StoreKey of a keyed
    // group opens its own bracket inside this one, so the pairs nest.
    if (keys != nullptr) {
        keys->BeginChange();
    }
    // Both none and animated lead here, since neither has a key at the current time. Only the
    // at-key state deletes.
    if (state < kKeyStateAtKey) {
        group->StoreKey(a, b);
        newState = kKeyStateAtKey;
    } else {
        group->DeleteKeysAt(a, b);
        // The count is taken after the deletion. With keys at 1 and 10, deleting the one at 10
        // leaves the group animated; deleting the one at 1 as well leaves it at none.
        newState = group->KeyCount(a) != 0 ? kKeyStateAnimated : kKeyStateNone;
    }
    if (keys != nullptr) {
        keys->EndChange();
    }
    return newState;
}

int32_t CountKeys(const cWString& section, const cWString& key, const cWString& value, void* userData) {
    (void)section;
    (void)key;
    (void)value;
    // The user data must point to an int32_t that the caller has set to its starting value.
    // Returning 0 keeps the enumeration going, so every key in the section is counted.
    ++*static_cast<int32_t*>(userData);
    return 0;
}

} // namespace

// ---- cParameterGroup --------------------------------------------------------------------------------------------

cParameterGroup::cParameterGroup(cFilter* filter, const cWString& name, int32_t editorStyle, const cWString& label)
    : cParameter(filter, name, kParameterTypeGroup, true, 0, editorStyle, label, cWString()) {
    // The single id 0 stands for no track of the group's own; the keys live in the members.
    AddKeyTrackId(0, kCounterKindPlain);
}

cParameterGroup::~cParameterGroup() {
    // The group owns its members, so a parameter handed to Add must not be deleted elsewhere.
    DeleteAll(mChildren);
}

void cParameterGroup::Add(cParameter* child) {
    // Numbering comes before the append, so the list never shows a member whose tracks the filter
    // has not numbered yet.
    AssignIds(this, child);
    mChildren.Append(child);
}

// Asks every member, counted or not, unlike the searches before and after the current time.
bool cParameterGroup::HasKeyAt(tPassThrough a, tPassThrough b) {
    for (int32_t i = 0; i < mChildren.Count(); ++i) {
        if (At(mChildren, i)->HasKeyAt(a, b)) {
            return true;
        }
    }
    return false;
}

bool cParameterGroup::HasKeyBefore(tPassThrough a, tPassThrough b) {
    return AnyHasKeyBefore(mChildren, true, a, b);
}

bool cParameterGroup::HasKeyAfter(tPassThrough a, tPassThrough b) {
    return AnyHasKeyAfter(mChildren, true, a, b);
}

double cParameterGroup::PreviousKeyTime(tPassThrough a, tPassThrough b) {
    return LatestPreviousKeyTime(mChildren, a, b);
}

double cParameterGroup::NextKeyTime(tPassThrough a, tPassThrough b) {
    return EarliestNextKeyTime(mChildren, a, b);
}

int32_t cParameterGroup::KeyCount(tPassThrough a) {
    // Takes in all members, while the choice and array groups sum the counted ones only.
    return SumKeyCounts(mChildren, false, a);
}

void cParameterGroup::StoreKey(tPassThrough a, tPassThrough b) {
    StoreKeys(mChildren, false, a, b);
    // The state is set before the listeners are called, so a key button redrawn from the callback
    // shows the new key. The argument 1 marks a change of keys; changes of value or structure pass
    // 0.
    SetKeyState(kKeyStateAtKey);
    NotifyChanged(1);
}

void cParameterGroup::DeleteKeysAt(tPassThrough a, tPassThrough b) {
    DeleteKeys(mChildren, false, a, b);
    Refresh();
    NotifyChanged(1);
}

bool cParameterGroup::IsContainer(tPassThrough a, tPassThrough b, tPassThrough c) {
    (void)a;
    (void)b;
    (void)c;
    return true;
}

bool cParameterGroup::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    // The members read their own keys first; the base class then reads what belongs to the group
    // itself from the same prefix.
    LoadAll(mChildren, file, section, prefix);
    return cParameter::Load(file, section, prefix);
}

bool cParameterGroup::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    SaveAll(mChildren, file, section, prefix);
    return cParameter::Save(file, section, prefix);
}

// Ids from outside are ignored, so the group keeps the id 0 it was built with.
void cParameterGroup::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    (void)ids;
}

void cParameterGroup::Refresh() {
    RefreshAll(mChildren);
}

void cParameterGroup::NotifyValueChanged(tPassThrough a, tPassThrough b) {
    NotifyAll(mChildren, a, b);
}

void cParameterGroup::SnapshotValue(int32_t firstFrame, int32_t lastFrame) {
    SnapshotAll(mChildren, firstFrame, lastFrame);
    // A plain group has no value to save, so only the flag is set for itself; RestoreValue clears
    // it again.
    SetSnapshotTaken(true);
}

void cParameterGroup::EvaluateAt(double time, double unwrappedTime) {
    EvaluateAll(mChildren, time, unwrappedTime);
}

void cParameterGroup::RestoreValue(int32_t firstFrame, int32_t lastFrame) {
    RestoreAll(mChildren, firstFrame, lastFrame);
    SetSnapshotTaken(false);
}

// ---- cParameterGroupBool ----------------------------------------------------------------------------------------

cParameterGroupBool::cParameterGroupBool(cFilter* filter, const cWString& name, bool on, int32_t editorStyle,
                                         const cWString& label)
    : cSimpleParameter<bool>(filter, name, kParameterTypeGroupBool, true, 0, editorStyle, label, cWString(), on, true) {
    AddKeyTrackId(0, kCounterKindPlain);
}

// As in the plain group, the members belong to this object and go with it.
cParameterGroupBool::~cParameterGroupBool() {
    DeleteAll(mChildren);
}

void cParameterGroupBool::Add(cParameter* child) {
    AssignIds(this, child);
    mChildren.Append(child);
}

void cParameterGroupBool::StoreKey(tPassThrough a, tPassThrough b) {
    // The on value itself is never keyed.
    StoreKeys(mChildren, false, a, b);
}

bool cParameterGroupBool::IsContainer(tPassThrough a, tPassThrough b, tPassThrough c) {
    (void)a;
    (void)b;
    (void)c;
    return true;
}

bool cParameterGroupBool::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    // A missing key reads as off, whatever the constructor was given. The members are loaded after
    // this, so a listener called by this SetValue still sees their former values.
    SetValue(file.GetBool(section, ParameterKey(prefix, u"on"), false));
    mDisclosed = file.GetBool(section, ParameterKey(prefix, u"disclosed"), false);
    LoadAll(mChildren, file, section, prefix);
    return cParameter::Load(file, section, prefix);
}

bool cParameterGroupBool::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    // Switch and disclosure are stored under the group's own prefix, apart from the members'
    // numbered ones.
    SetFlag(file, section, ParameterKey(prefix, u"on"), mValue);
    SetFlag(file, section, ParameterKey(prefix, u"disclosed"), mDisclosed);
    SaveAll(mChildren, file, section, prefix);
    return cParameter::Save(file, section, prefix);
}

void cParameterGroupBool::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    (void)ids;
}

void cParameterGroupBool::Refresh() {
    RefreshAll(mChildren);
}

void cParameterGroupBool::NotifyValueChanged(tPassThrough a, tPassThrough b) {
    // The members are told first, so by the time the group's own callback and hook run they have
    // handled the change.
    NotifyAll(mChildren, a, b);
    NotifyChanged(0);
    CallValueHook();
}

void cParameterGroupBool::SnapshotValue(int32_t firstFrame, int32_t lastFrame) {
    SnapshotAll(mChildren, firstFrame, lastFrame);
    // Here the group has a value of its own, so the base class snapshots the switch as well;
    // RestoreValue below follows the same order.
    cSimpleParameter<bool>::SnapshotValue(firstFrame, lastFrame);
}

void cParameterGroupBool::EvaluateAt(double time, double unwrappedTime) {
    EvaluateAll(mChildren, time, unwrappedTime);
}

void cParameterGroupBool::RestoreValue(int32_t firstFrame, int32_t lastFrame) {
    RestoreAll(mChildren, firstFrame, lastFrame);
    cSimpleParameter<bool>::RestoreValue(firstFrame, lastFrame);
}

// ---- cParameterGroupEnum ----------------------------------------------------------------------------------------

cParameterGroupEnum::cParameterGroupEnum(cFilter* filter, const cWString& name, int32_t selection, int32_t editorStyle,
                                         const cWString& label)
    : cKeyedChoiceGroup(filter, name, kParameterTypeGroupEnum, true, 0, editorStyle, label, cWString(), selection, 1) {
    AddKeyTrackId(0, kCounterKindPlain);
}

cParameterGroupEnum::~cParameterGroupEnum() {
    DeleteAll(mChildren);
}

void cParameterGroupEnum::Add(cParameter* child) {
    AssignIds(this, child);
    mChildren.Append(child);
}

cParameter* cParameterGroupEnum::SelectedChild() const {
    // The selection may come from a file: one outside the list selects nothing.
    if (mValue < 0 || mValue >= mChildren.Count()) {
        return nullptr;
    }
    return At(mChildren, mValue);
}

int32_t cKeyedChoiceGroup::ToggleKey(tPassThrough a, tPassThrough b, tPassThrough c) {
    (void)c;
    int32_t state = KeyState();
    // The state is passed by value and also receives the result through the last argument, so one
    // variable can serve for both.
    ToggleGroupKey(this, state, Keys(), a, b, state);
    SetKeyState(state);
    return state;
}

int32_t cKeyedChoiceGroup::CommitKey(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    // Setting a value ends in CommitKey, and this one stores nothing: choosing another member is
    // never keyed, only the members' own values are.
    return KeyState();
}

bool cKeyedChoiceGroup::HasKeyBefore(tPassThrough a, tPassThrough b) {
    // KeyedMembers supplies the list, so one set of key methods serves both the choice group and
    // the array.
    return AnyHasKeyBefore(KeyedMembers(), true, a, b);
}

bool cKeyedChoiceGroup::HasKeyAfter(tPassThrough a, tPassThrough b) {
    return AnyHasKeyAfter(KeyedMembers(), true, a, b);
}

double cKeyedChoiceGroup::PreviousKeyTime(tPassThrough a, tPassThrough b) {
    return LatestPreviousKeyTime(KeyedMembers(), a, b);
}

double cKeyedChoiceGroup::NextKeyTime(tPassThrough a, tPassThrough b) {
    return EarliestNextKeyTime(KeyedMembers(), a, b);
}

int32_t cKeyedChoiceGroup::KeyCount(tPassThrough a) {
    return SumKeyCounts(KeyedMembers(), true, a);
}

void cKeyedChoiceGroup::StoreKey(tPassThrough a, tPassThrough b) {
    cKeyList* keys = Keys();
    if (keys != nullptr) {
        // The bracket holds back the key list's reports until all members have stored their keys
        // and this group's state is up to date.
        keys->BeginChange();
    }
    StoreKeys(KeyedMembers(), true, a, b);
    SetKeyState(kKeyStateAtKey);
    NotifyChanged(1);
    if (keys != nullptr) {
        keys->EndChange();
    }
}

void cKeyedChoiceGroup::DeleteKeysAt(tPassThrough a, tPassThrough b) {
    // The group's own key state is not set here. ToggleKey works it out from the keys that remain,
    // and Refresh does so for other callers.
    DeleteKeys(KeyedMembers(), true, a, b);
    NotifyChanged(1);
}

bool cKeyedChoiceGroup::IsContainer(tPassThrough a, tPassThrough b, tPassThrough c) {
    (void)a;
    (void)b;
    (void)c;
    return true;
}

bool cParameterGroupEnum::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    // A missing key selects member 0.
    SetValue(file.GetInt(section, ParameterKey(prefix, u"enum"), 0));
    mDisclosed = file.GetBool(section, ParameterKey(prefix, u"disclosed"), false);
    LoadAll(mChildren, file, section, prefix);
    const bool result = cParameter::Load(file, section, prefix);
    // SetValue ran before the members were loaded, so the hook is called once more here, when it
    // can see their loaded values.
    CallValueHook();
    return result;
}

bool cParameterGroupEnum::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    // The selection is stored by position, like the members themselves, so both shift together if
    // the order of the members changes.
    file.SetString(section, ParameterKey(prefix, u"enum"), cWString::Format(u"%d", mValue));
    SetFlag(file, section, ParameterKey(prefix, u"disclosed"), mDisclosed);
    SaveAll(mChildren, file, section, prefix);
    return cParameter::Save(file, section, prefix);
}

void cParameterGroupEnum::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    (void)ids;
}

void cParameterGroupEnum::Refresh() {
    // The key button follows the time as the array's does, so that it never shows a key that is not there.
    RefreshKeyState();
    RefreshAll(mChildren);
}

void cParameterGroupEnum::NotifyValueChanged(tPassThrough a, tPassThrough b) {
    NotifyAll(mChildren, a, b);
}

void cParameterGroupEnum::SnapshotValue(int32_t firstFrame, int32_t lastFrame) {
    // The selection itself is not snapshotted.
    SnapshotAll(mChildren, firstFrame, lastFrame);
    SetSnapshotTaken(true);
}

void cParameterGroupEnum::EvaluateAt(double time, double unwrappedTime) {
    EvaluateAll(mChildren, time, unwrappedTime);
}

void cParameterGroupEnum::RestoreValue(int32_t firstFrame, int32_t lastFrame) {
    RestoreAll(mChildren, firstFrame, lastFrame);
    SetSnapshotTaken(false);
}

// ---- cParameterGroupArray ---------------------------------------------------------------------------------------

cParameterGroupArray::cParameterGroupArray(cFilter* filter, const cWString& name, int32_t editorStyle,
                                           const cWString& label)
    : cKeyedChoiceGroup(filter, name, kParameterTypeGroupArray, true, 0, editorStyle, label, cWString(), -1, 1) {
    // The array starts with -1 as its selection, which stands for no current element. Its one id
    // is 0, as in the other groups.
    AddKeyTrackId(0, kCounterKindPlain);
}

cParameterGroupArray::~cParameterGroupArray() {
    // The callback goes first, so that nothing set off by deleting the elements can call into an
    // editor that shows them.
    mStructureCallback = nullptr;
    DeleteAll(mElements);
}

void cParameterGroupArray::TellStructureChanged() {
    // While Load builds elements the array keeps quiet, and Load announces the finished list once:
    // five loaded elements give one notice, not five.
    if (mLoading) {
        return;
    }
    // The flag is up only for the length of the callback, which lets a listener tell a change of
    // structure from other changes that also pass 0.
    mStructureChanging = true;
    NotifyChanged(0);
    mStructureChanging = false;
}

void cParameterGroupArray::TakeElement(cParameter* element) {
    AssignIds(this, element);
}

void cParameterGroupArray::AddItem(cParameter* element, int32_t tag) {
    TakeElement(element);
    mElements.Append(element);
    // Elements and tags run in parallel, so each insertion or removal must touch both at the same
    // index.
    mTags.Append(tag);
    mDisclosed = true;
    // The new element becomes the current one: added to a list of two, it gets index 2.
    mValue = mElements.Count() - 1;
    TellStructureChanged();
    TellFilterListChanged();
}

void cParameterGroupArray::AddItems(const cPointerArray& elements, const cValueArray<int32_t>& tags) {
    // Only complete pairs are adopted. Three elements with two tags add the first two, and the
    // third stays with the caller.
    const int32_t count = elements.Count() < tags.Count() ? elements.Count() : tags.Count();
    for (int32_t i = 0; i < count; ++i) {
        cParameter* element = At(elements, i);
        TakeElement(element);
        mElements.Append(element);
        mTags.Append(tags[i]);
    }
    mValue = mElements.Count() - 1;
    TellStructureChanged();
    TellFilterListChanged();
}

void cParameterGroupArray::InsertItem(int32_t index, cParameter* element, int32_t tag) {
    // Out-of-range positions are moved to the nearest end: in a list of three, -2 inserts at the
    // front and 9 appends.
    if (index < 0) {
        index = 0;
    }
    if (index > mElements.Count()) {
        index = mElements.Count();
    }
    TakeElement(element);
    mElements.InsertAt(index, element);
    mTags.InsertAt(index, tag);
    mDisclosed = true;
    mValue = mElements.Count() - 1;
    TellStructureChanged();
    TellFilterListChanged();
}

void cParameterGroupArray::RemoveCurrent() {
    const int32_t index = mValue;
    if (index < 0 || index >= mElements.Count()) {
        return;
    }
    cParameter* removed = At(mElements, index);
    mElements.RemoveAt(index);
    mTags.RemoveRange(index, 1);
    // The element before the removed one becomes current: removing index 2 selects 1. Removing
    // index 0 selects the new first element, or -1 when the list is now empty.
    mValue = index - 1;
    if (mValue < 0) {
        mValue = mElements.Count() > 0 ? 0 : -1;
    }
    // The element is already out of both lists but still exists, so listeners can let go of it
    // before the delete below.
    TellStructureChanged();
    delete removed;
    TellFilterListChanged();
}

void cParameterGroupArray::RemoveAll() {
    // The pointers are set aside first, so the listeners see an empty array while the former
    // elements are still alive; the deletion follows.
    cPointerArray former = mElements;
    Empty(mElements);
    mTags.Clear();
    mValue = -1;
    TellStructureChanged();
    DeleteAll(former);
    TellFilterListChanged();
}

cParameter* cParameterGroupArray::CurrentItem() const {
    if (mValue < 0 || mValue >= mElements.Count()) {
        return nullptr;
    }
    return At(mElements, mValue);
}

int32_t cParameterGroupArray::CurrentTag() const {
    if (mValue < 0 || mValue >= mElements.Count()) {
        // Returned when there is no current element, matching the null from CurrentItem.
        return -1;
    }
    return mTags[mValue];
}

void cParameterGroupArray::SetStructureCallback(tStructureCallback callback) {
    mStructureCallback = std::move(callback);
}

void cParameterGroupArray::ClearStructureCallback() {
    mStructureCallback = nullptr;
}

void cParameterGroupArray::SetValue(const int& value, tPassThrough a) {
    // Choosing the current index again does nothing, so neither a refresh nor a structure callback
    // follows.
    if (value == mValue) {
        return;
    }
    int v = value;
    Clamp(v, a);
    mValue = v;
    NotifyValueChanged(a, 0);
    // This is how the editor learns of the new selection: the array's NotifyValueChanged is empty,
    // and Refresh ends in the structure callback.
    Refresh();
    CommitKey(a, 0);
}

bool cParameterGroupArray::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    file.SetString(section, ParameterKey(prefix, u"array"), cWString::Format(u"%d", mValue));
    SetFlag(file, section, ParameterKey(prefix, u"disclosed"), mDisclosed);
    file.SetString(section, ParameterKey(prefix, u"_parametercount"), cWString::Format(u"%d", mElements.Count()));
    for (int32_t i = 0; i < mElements.Count(); ++i) {
        cParameter* element = At(mElements, i);
        // The tag is written as the type, and Load hands it to CreateItem to rebuild the element.
        // With prefix "G", element 0 writes "G_type_0" and "G_name_0" and keeps its own keys under
        // "G0_".
        file.SetString(section, IndexedKey(prefix, u"_type_", i), cWString::Format(u"%d", mTags[i]));
        file.SetString(section, IndexedKey(prefix, u"_name_", i), element->Name());
        element->Save(file, section, ChildPrefix(prefix, i));
    }
    return cParameter::Save(file, section, prefix);
}

bool cParameterGroupArray::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    const bool disclosed = file.GetBool(section, ParameterKey(prefix, u"disclosed"), false);

    // The present elements give way to the loaded ones; they are deleted once those exist.
    cPointerArray former = mElements;
    Empty(mElements);
    mTags.Clear();

    // Each saved element wrote at least its type and name, so a count beyond the number of keys in the section
    // comes from a damaged file: it is cut there rather than building elements without end.
    int32_t count = file.GetInt(section, ParameterKey(prefix, u"_parametercount"), 0);
    if (count > 0) {
        // The limit counts all keys in the section, not just this array's, so it is generous: a
        // count of 2000000000 in a section of 12 keys becomes 12.
        int32_t keysInSection = 0;
        file.EnumerateKeys(section, &CountKeys, &keysInSection);
        if (count > keysInSection) {
            count = keysInSection;
        }
    }

    mLoading = true;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t type = file.GetInt(section, IndexedKey(prefix, u"_type_", i), 0);
        // CreateItem appends the element itself, so comparing the count before and after shows
        // whether there is one to load.
        const int32_t before = mElements.Count();
        CreateItem(type);
        // A type the concrete array does not know may add nothing; the saved entry is then skipped.
        if (mElements.Count() != before + 1) {
            continue;
        }
        cParameter* element = At(mElements, before);
        // The prefix uses the saved index, not the position in the new list. If entry 1 is
        // skipped, entry 2 lands at position 1 but still reads its keys under "2_".
        element->Load(file, section, ChildPrefix(prefix, i));
        const cWString name = file.GetString(section, IndexedKey(prefix, u"_name_", i), u"");
        if (!name.IsEmpty()) {
            element->SetName(name);
        }
    }
    mLoading = false;
    // Adding the elements opened the list; the saved state is applied after them so that it is not lost.
    mDisclosed = disclosed;
    TellStructureChanged();

    // The selection is applied after the elements exist, because an index means nothing without
    // them.
    SetValue(file.GetInt(section, ParameterKey(prefix, u"array"), 0));
    if (mValue < 0 || mValue >= mElements.Count()) {
        // An index that is still outside the list falls back to the last element, or to -1 when
        // nothing was loaded.
        SetValue(mElements.Count() - 1);
    }

    // By now the listeners have been told of the new structure, so the former elements can go.
    DeleteAll(former);

    // An array of the list-only style does not take a name from the file at this point.
    if (EditorStyle() != kGroupArrayStyleListOnly) {
        const cWString name = file.GetString(section, ParameterKey(prefix, u"_MyName"), u"");
        if (!name.IsEmpty()) {
            SetName(name);
        }
    }
    return cParameter::Load(file, section, prefix);
}

void cParameterGroupArray::SetKeyTrackIds(const cValueArray<int32_t>& ids) {
    (void)ids;
}

void cParameterGroupArray::Refresh() {
    RefreshKeyState();
    RefreshAll(mElements);
    // Called last, so the editor reads elements and a key state that are already up to date.
    if (mStructureCallback) {
        mStructureCallback();
    }
}

void cParameterGroupArray::NotifyValueChanged(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
}

void cParameterGroupArray::SnapshotValue(int32_t firstFrame, int32_t lastFrame) {
    SnapshotAll(mElements, firstFrame, lastFrame);
    // The elements carry the snapshot; which one is current is neither saved nor restored.
    SetSnapshotTaken(true);
}

void cParameterGroupArray::EvaluateAt(double time, double unwrappedTime) {
    EvaluateAll(mElements, time, unwrappedTime);
}

void cParameterGroupArray::RestoreValue(int32_t firstFrame, int32_t lastFrame) {
    RestoreAll(mElements, firstFrame, lastFrame);
    SetSnapshotTaken(false);
}

// Tries the group types one after another; a parameter that is no group gives 0, and so does null,
// since dynamic_cast passes null through. A new kind of group has to be added here and in
// GroupMember alike.
int32_t GroupMemberCount(cParameter* parameter) {
    if (auto* group = dynamic_cast<cParameterGroup*>(parameter)) {
        return group->ChildCount();
    }
    if (auto* group = dynamic_cast<cParameterGroupBool*>(parameter)) {
        return group->ChildCount();
    }
    if (auto* group = dynamic_cast<cParameterGroupEnum*>(parameter)) {
        return group->ChildCount();
    }
    if (auto* group = dynamic_cast<cParameterGroupArray*>(parameter)) {
        return group->ChildCount();
    }
    return 0;
}

// Gives null for a parameter that is no group. The index goes on to Child as it is, so callers
// take it from 0 up to GroupMemberCount.
cParameter* GroupMember(cParameter* parameter, int32_t index) {
    if (auto* group = dynamic_cast<cParameterGroup*>(parameter)) {
        return group->Child(index);
    }
    if (auto* group = dynamic_cast<cParameterGroupBool*>(parameter)) {
        return group->Child(index);
    }
    if (auto* group = dynamic_cast<cParameterGroupEnum*>(parameter)) {
        return group->Child(index);
    }
    if (auto* group = dynamic_cast<cParameterGroupArray*>(parameter)) {
        return group->Child(index);
    }
    return nullptr;
}

} // namespace nFilterStack
