// The flip objects, their settings and actions, the program-wide list and its stored form.
#include "mainwindow/flips/flip.h"

#include <algorithm>
#include <new>

#include "config/config_manager.h"
#include "config/localisation.h"
#include "foundation/config_file.h"
#include "foundation/config_key_count.h"
#include "foundation/file_path.h"
#include "foundation/pointer_array.h"
#include "foundation/wide_string_list.h"
#include "mainwindow/action_table.h"

namespace {

// Keeps the flips in gFlipList and ties each one to the action table and to the keys of section
// "Flips". Loading makes an object by its stored kind, drops the actions its constructor
// registered, reads the settings and registers the actions again under the stored identifiers.
// Saving writes the flips back under their index in the list. A registered action carries its flip
// as an untyped pointer, and the small run functions cast it back to the kind. Identifiers and
// name go into an action when it is made, so a change of either needs unregistering before it and
// registering after it.
constexpr uint32_t kFlipTextActionPrefix = 11074000;
constexpr uint32_t kFlipTextNewName = 11074001;
constexpr uint32_t kFlipTextUnknown = 11074005;
constexpr uint32_t kFlipTextForward = 11074038;
constexpr uint32_t kFlipTextBackward = 11074039;

const char16_t kFlipListSection[] = u"Flips";

// Holds untyped pointers, so readers cast the entries to cFlip. Objects leave the list through
// DeleteFlip, which takes out the entry and frees the flip.
cPointerArray gFlipList;
void (*gFlipListChanged)() = nullptr;

// The prefix is the flip's index as text: "0" and "_Name" give the key "0_Name".
cWString FlipKey(const cWString& prefix, const char16_t* name) {
    return prefix + cWString(name);
}

// The pointer started as the cFlip this of MakeAction. Casting it from void straight to the kind
// relies on cFlip being the first and only base, so a kind with another base in front would need a
// cast through cFlip.
void FlipRunBasicAction(void* flip) {
    static_cast<cFlipBasic*>(flip)->Run();
}
void FlipRunForwardAction(void* flip) {
    static_cast<cFlipForwardBackward*>(flip)->RunForward();
}
void FlipRunBackwardAction(void* flip) {
    static_cast<cFlipForwardBackward*>(flip)->RunBackward();
}
void FlipRunManualAction(void* flip) {
    static_cast<cFlipManually*>(flip)->Run();
}

// The table was given the bare pointer, so the action leaves the table before it is freed. A null
// action is accepted, which covers a failed MakeAction and a second call.
void DropFlipAction(std::unique_ptr<cRegisteredAction>& action) {
    if (action != nullptr) {
        UnregisterAction(action.get());
        action.reset();
    }
}

void ReadFlipListFrom(const cConfigFileInterface& config, bool fromDefaults);

} // namespace

// ---- cFlip -------------------------------------------------------------------------------------------------------

cFlip::cFlip(int32_t kind) : FlipType(kind) {
    // The base constructor runs before that of the kind, so identifier and name are ready when the
    // kind registers its actions.
    Auid.Create();
    Name = GetLocalizedText(kFlipTextNewName) + GetFlipKindText(kind);
    KeyImageMarkIds.reserve(16);
}

cFlip::~cFlip() = default;

// The caller owns the returned action while the table refers to it, so it has to be released
// through DropFlipAction and not by a plain reset. When memory runs out the result is null,
// nothing is registered and the flip exists without that action.
std::unique_ptr<cRegisteredAction> cFlip::MakeAction(const cGUID& id, const cWString& label, void (*run)(void*)) {
    std::unique_ptr<cRegisteredAction> action(new (std::nothrow) cRegisteredAction(id, label, run, this));
    if (action != nullptr)
        RegisterAction(action.get());
    return action;
}

// The label is built from Name at registration, so the name changes between the two calls. The
// identifiers stay the same, and bindings that refer to them are not affected.
void cFlip::SetName(const cWString& name) {
    UnregisterActions();
    Name = name;
    RegisterActions();
}

// The marks {0, 3, 12, 13} leave {3, 12}; order and duplicates are kept. The argument must not be
// this flip's own KeyImageMarkIds, because that list is emptied before the loop reads the
// argument.
void cFlip::SetKeyImageMarkIds(const std::vector<int32_t>& marks) {
    KeyImageMarkIds.clear();
    for (int32_t mark : marks)
        if (mark >= 1 && mark <= 12)
            KeyImageMarkIds.push_back(mark);
}

// Call this with the actions unregistered, since it replaces the identifier and the name they were
// made with.
void cFlip::ReadSettings(const cConfigFileInterface& config, const cWString& section, const cWString& prefix) {
    Auid = config.GetGUID(section, FlipKey(prefix, u"_Auid"), Auid);
    Name = config.GetString(section, FlipKey(prefix, u"_Name"), Name);
    StartFrame = config.GetInt(section, FlipKey(prefix, u"_StartFrame"), StartFrame);
    FlipType = config.GetInt(section, FlipKey(prefix, u"_FlipType"), FlipType);
    KeysType = config.GetInt(section, FlipKey(prefix, u"_KeysType"), KeysType);
    LimitType = config.GetInt(section, FlipKey(prefix, u"_LimitType"), LimitType);
    Loop = config.GetBool(section, FlipKey(prefix, u"_Loop"), Loop);
    OutOfPegs = config.GetBool(section, FlipKey(prefix, u"_OutOfPegs"), OutOfPegs);
    CustomLimitRight = config.GetInt(section, FlipKey(prefix, u"_CustomLimitRight"), CustomLimitRight);
    CustomLimitLeft = config.GetInt(section, FlipKey(prefix, u"_CustomLimitLeft"), CustomLimitLeft);
    LimitImageMarkId = config.GetInt(section, FlipKey(prefix, u"_LimitImageMarkId"), LimitImageMarkId);
    // Unlike the settings above, the marks do not fall back to the current ones: the list is
    // emptied before the key is read.
    KeyImageMarkIds.clear();
    cWStringList pieces;
    config.GetString(section, FlipKey(prefix, u"_KeyImageMarkId"), u"").Split(pieces, cWString(u" "));
    for (int32_t i = 0; i < pieces.Count(); ++i) {
        // The text "3 14 7" gives the marks 3 and 7. This is the same range that
        // SetKeyImageMarkIds keeps.
        const int32_t mark = pieces[i].ToInt();
        if (mark >= 1 && mark <= 12)
            KeyImageMarkIds.push_back(mark);
    }
}

// Key names and types mirror ReadSettings; a setting added to one has to be added to the other, or
// it is lost between two runs.
void cFlip::WriteSettings(cConfigFileInterface& config, const cWString& section, const cWString& prefix) const {
    config.SetGUID(section, FlipKey(prefix, u"_Auid"), Auid);
    config.SetString(section, FlipKey(prefix, u"_Name"), Name);
    config.SetInt(section, FlipKey(prefix, u"_StartFrame"), StartFrame);
    config.SetInt(section, FlipKey(prefix, u"_FlipType"), FlipType);
    config.SetInt(section, FlipKey(prefix, u"_KeysType"), KeysType);
    config.SetInt(section, FlipKey(prefix, u"_LimitType"), LimitType);
    config.SetBool(section, FlipKey(prefix, u"_Loop"), Loop);
    config.SetBool(section, FlipKey(prefix, u"_OutOfPegs"), OutOfPegs);
    config.SetInt(section, FlipKey(prefix, u"_CustomLimitRight"), CustomLimitRight);
    config.SetInt(section, FlipKey(prefix, u"_CustomLimitLeft"), CustomLimitLeft);
    config.SetInt(section, FlipKey(prefix, u"_LimitImageMarkId"), LimitImageMarkId);
    // The marks {3, 7} are stored as "3 7", with blanks only between numbers, as the split in
    // ReadSettings expects. An empty list is written as well, so that it replaces marks stored
    // earlier.
    cWString marks;
    for (size_t i = 0; i < KeyImageMarkIds.size(); ++i) {
        if (i > 0)
            marks += u" ";
        marks += cWString::Format(u"%d", KeyImageMarkIds[i]);
    }
    config.SetString(section, FlipKey(prefix, u"_KeyImageMarkId"), marks);
}

// ---- The kinds ---------------------------------------------------------------------------------------------------

cFlipBasic::cFlipBasic() : cFlip(kFlipKindBasic) {
    LimitType = kFlipLimitClip;
    Loop = false;
    // Registration belongs in the constructor of the kind: RegisterActions is pure virtual in
    // cFlip, and a virtual call from the base constructor would not reach this class.
    RegisterActions();
}

cFlipBasic::~cFlipBasic() {
    // It has to happen here for the same reason: by the time the base destructor runs, Action is
    // gone and the override can no longer be reached.
    UnregisterActions();
}

void cFlipBasic::ReadSettings(const cConfigFileInterface& config, const cWString& section, const cWString& prefix) {
    cFlip::ReadSettings(config, section, prefix);
    FPS = config.GetDouble(section, FlipKey(prefix, u"_FPS"), FPS);
    // A basic flip never loops and always has a limit.
    Loop = false;
    // A stored 0 becomes 1. Other values pass as they are, even those outside the enumeration.
    if (LimitType == kFlipLimitNone)
        LimitType = kFlipLimitClip;
}

void cFlipBasic::WriteSettings(cConfigFileInterface& config, const cWString& section, const cWString& prefix) const {
    cFlip::WriteSettings(config, section, prefix);
    config.SetDouble(section, FlipKey(prefix, u"_FPS"), FPS);
}

void cFlipBasic::UnregisterActions() {
    DropFlipAction(Action);
}

void cFlipBasic::RegisterActions() {
    // Action has to be empty at this point. The assignment would free an older action without
    // taking it out of the table.
    Action = MakeAction(Auid, GetFlipActionPrefix() + Name, FlipRunBasicAction);
}

cFlipForwardBackward::cFlipForwardBackward() : cFlip(kFlipKindForwardBackward) {
    // The two actions have identifiers of their own. The base Auid still names the flip but is not
    // registered as an action for this kind.
    ForwardAuid.Create();
    BackwardAuid.Create();
    // The values set in a constructor are also the defaults for loading, because ReadSettings
    // falls back to the current value when a key is missing.
    KeysType = kFlipKeysAll;
    LimitType = kFlipLimitNone;
    RegisterActions();
}

cFlipForwardBackward::~cFlipForwardBackward() {
    UnregisterActions();
}

void cFlipForwardBackward::ReadSettings(const cConfigFileInterface& config, const cWString& section,
                                        const cWString& prefix) {
    cFlip::ReadSettings(config, section, prefix);
    ForwardAuid = config.GetGUID(section, FlipKey(prefix, u"_ForwardAuid"), ForwardAuid);
    BackwardAuid = config.GetGUID(section, FlipKey(prefix, u"_BackwardAuid"), BackwardAuid);
    FPS = config.GetDouble(section, FlipKey(prefix, u"_FPS"), FPS);
    ComeBackToOrigin = config.GetBool(section, FlipKey(prefix, u"_ComeBackToOrigin"), ComeBackToOrigin);
}

void cFlipForwardBackward::WriteSettings(cConfigFileInterface& config, const cWString& section,
                                         const cWString& prefix) const {
    cFlip::WriteSettings(config, section, prefix);
    config.SetGUID(section, FlipKey(prefix, u"_ForwardAuid"), ForwardAuid);
    config.SetGUID(section, FlipKey(prefix, u"_BackwardAuid"), BackwardAuid);
    config.SetDouble(section, FlipKey(prefix, u"_FPS"), FPS);
    config.SetBool(section, FlipKey(prefix, u"_ComeBackToOrigin"), ComeBackToOrigin);
}

void cFlipForwardBackward::UnregisterActions() {
    DropFlipAction(ForwardAction);
    DropFlipAction(BackwardAction);
}

void cFlipForwardBackward::RegisterActions() {
    // Both labels share prefix and name; the word at the end tells the two directions apart.
    ForwardAction = MakeAction(ForwardAuid, GetFlipActionPrefix() + Name + u" " + GetLocalizedText(kFlipTextForward),
                               FlipRunForwardAction);
    BackwardAction = MakeAction(BackwardAuid, GetFlipActionPrefix() + Name + u" " + GetLocalizedText(kFlipTextBackward),
                                FlipRunBackwardAction);
}

cFlipManually::cFlipManually() : cFlip(kFlipKindManually) {
    KeysType = kFlipKeysInstances;
    LimitType = kFlipLimitLayer;
    RegisterActions();
}

cFlipManually::~cFlipManually() {
    UnregisterActions();
}

void cFlipManually::ReadSettings(const cConfigFileInterface& config, const cWString& section, const cWString& prefix) {
    cFlip::ReadSettings(config, section, prefix);
    Step = config.GetDouble(section, FlipKey(prefix, u"_Step"), Step);
    ComeBackToOrigin = config.GetBool(section, FlipKey(prefix, u"_ComeBackToOrigin"), ComeBackToOrigin);
    Direction = config.GetInt(section, FlipKey(prefix, u"_Direction"), Direction);
}

void cFlipManually::WriteSettings(cConfigFileInterface& config, const cWString& section,
                                  const cWString& prefix) const {
    cFlip::WriteSettings(config, section, prefix);
    config.SetDouble(section, FlipKey(prefix, u"_Step"), Step);
    config.SetBool(section, FlipKey(prefix, u"_ComeBackToOrigin"), ComeBackToOrigin);
    config.SetInt(section, FlipKey(prefix, u"_Direction"), Direction);
}

void cFlipManually::UnregisterActions() {
    DropFlipAction(Action);
}

void cFlipManually::RegisterActions() {
    Action = MakeAction(Auid, GetFlipActionPrefix() + Name, FlipRunManualAction);
}

// ---- The list ----------------------------------------------------------------------------------------------------

cPointerArray& GetFlipList() {
    return gFlipList;
}

cFlip* GetFlipAt(int32_t index) {
    // A negative index, one past the end and an empty list all give null, so callers can pass a
    // remembered index without checking it first.
    return index >= 0 && index < gFlipList.Count() ? static_cast<cFlip*>(gFlipList[index]) : nullptr;
}

int32_t CountFlips() {
    return gFlipList.Count();
}

// The list takes over the flip. Null is ignored, so the result of MakeFlip can be passed on
// directly.
void AddFlip(cFlip* flip) {
    if (flip != nullptr)
        gFlipList.Append(flip);
}

// The pointer is looked up by address before it is used, so a flip outside the list is left alone
// and stays with its owner. The entry goes first, so the list holds no freed pointer while the
// destructor unregisters the actions.
void DeleteFlip(cFlip* flip) {
    if (flip == nullptr || gFlipList.IndexOf(flip) < 0)
        return;
    gFlipList.Remove(flip);
    delete flip;
}

void ClearFlips() {
    // The count is read again in each round because DeleteFlip shortens the list.
    while (gFlipList.Count() > 0)
        DeleteFlip(static_cast<cFlip*>(gFlipList[gFlipList.Count() - 1]));
}

// The constructors register the actions, so a flip from here can be started at once. Null can also
// mean that memory ran out.
cFlip* MakeFlip(int32_t kind) {
    switch (kind) {
    case kFlipKindBasic:
        return new (std::nothrow) cFlipBasic();
    case kFlipKindForwardBackward:
        return new (std::nothrow) cFlipForwardBackward();
    case kFlipKindManually:
        return new (std::nothrow) cFlipManually();
    default:
        return nullptr;
    }
}

namespace {

// Calls itself at most once, for the defaults file. The number of keys bounds the loop: a Count of
// 500 in a section of 33 keys gives 33 rounds at most.
void ReadFlipListFrom(const cConfigFileInterface& config, bool fromDefaults) {
    const cWString section(kFlipListSection);
    // Each flip a writer stored takes keys of the section: a count beyond them names flips that are not there.
    const int32_t count = std::min(config.GetInt(section, cWString(u"Count"), 0), CountSectionKeys(config, section));
    // SaveFlips writes a Count of 0 for an empty list, so the defaults come back on the next load
    // after the last flip was deleted.
    if (count == 0) {
        // The installed defaults; they are read once, so a defaults file without flips leaves the list empty.
        if (fromDefaults)
            return;
        cFilePath path = cConfigManager::Get() != nullptr ? cConfigManager::Get()->GetInstallFolder() : cFilePath();
        path.AppendComponent(cWString(u"data"));
        path.AppendComponent(cWString(u"flips.conf"));
        const cConfigFile defaults{path};
        ReadFlipListFrom(defaults, true);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const cWString prefix = cWString::Format(u"%d", i);
        // The kind is read ahead of the other settings because it selects the class; without the
        // key it is a basic flip. An entry of an unknown kind is passed over and the later ones
        // still load, so they are saved under a lower index next time.
        cFlip* flip = MakeFlip(config.GetInt(section, FlipKey(prefix, u"_FlipType"), kFlipKindBasic));
        if (flip == nullptr)
            continue;
        // The stored identifiers replace the fresh ones, so key bindings made earlier still find the actions.
        flip->UnregisterActions();
        flip->ReadSettings(config, section, prefix);
        flip->RegisterActions();
        AddFlip(flip);
    }
}

} // namespace

void LoadFlips(const cConfigFileInterface& config) {
    ReadFlipListFrom(config, false);
}

void SaveFlips(cConfigFileInterface& config) {
    const cWString section(kFlipListSection);
    // Keys of a longer list stored earlier are not removed here. Count is what stops loading from
    // reading them.
    config.SetInt(section, cWString(u"Count"), gFlipList.Count());
    for (int32_t i = 0; i < gFlipList.Count(); ++i) {
        const cFlip* flip = static_cast<const cFlip*>(gFlipList[i]);
        const cWString prefix = cWString::Format(u"%d", i);
        config.SetInt(section, FlipKey(prefix, u"_FlipType"), flip->FlipType);
        flip->WriteSettings(config, section, prefix);
    }
}

void LoadFlipsFromConfiguration() {
    // Without a manager or its file nothing is loaded, not even the installed defaults.
    if (cConfigManager::Get() != nullptr && cConfigManager::Get()->ConfigFile() != nullptr)
        LoadFlips(*cConfigManager::Get()->ConfigFile());
}

void SaveFlipsToConfiguration() {
    if (cConfigManager::Get() != nullptr && cConfigManager::Get()->ConfigFile() != nullptr)
        SaveFlips(*cConfigManager::Get()->ConfigFile());
}

// ---- Texts -------------------------------------------------------------------------------------------------------

const cWString& GetFlipKindText(int32_t kind) {
    // Kinds 1 to 3 map to the texts 11074002 to 11074004, for example kind 2 to 11074003. The
    // range test matters at the low end, since 0 would give 11074001, the text for a new flip's
    // name.
    return GetLocalizedText(kind >= 1 && kind <= 3 ? 11074001u + uint32_t(kind) : kFlipTextUnknown);
}

const cWString& GetFlipKeysText(int32_t keys) {
    // The text numbers do not follow the order of the enumeration (1 has 11074009, 3 has
    // 11074007), so they cannot be computed from the value.
    switch (keys) {
    case kFlipKeysAll:
        return GetLocalizedText(11074006);
    case kFlipKeysInstances:
        return GetLocalizedText(11074009);
    case kFlipKeysImageMarks:
        return GetLocalizedText(11074008);
    case kFlipKeysBookmarks:
        return GetLocalizedText(11074007);
    default:
        return GetLocalizedText(kFlipTextUnknown);
    }
}

const cWString& GetFlipLimitText(int32_t limit) {
    switch (limit) {
    case kFlipLimitNone:
        return GetLocalizedText(11074010);
    case kFlipLimitClip:
        return GetLocalizedText(11074011);
    case kFlipLimitMarkInOut:
        return GetLocalizedText(11074012);
    case kFlipLimitLayer:
        return GetLocalizedText(11074013);
    case kFlipLimitBookmarks:
        // Bookmarks and image marks share their texts with GetFlipKeysText, so a new wording shows
        // in both places.
        return GetLocalizedText(11074007);
    case kFlipLimitImageMarks:
        return GetLocalizedText(11074008);
    case kFlipLimitCustom:
        return GetLocalizedText(11074014);
    default:
        return GetLocalizedText(kFlipTextUnknown);
    }
}

const cWString& GetFlipDirectionText(int32_t direction) {
    // Values other than 1 and 2 get the third text; ReadSettings lets such a stored value through.
    return GetLocalizedText(direction == kFlipDirectionHorizontal ? 11074035u
                            : direction == kFlipDirectionVertical ? 11074036u
                                                                  : 11074037u);
}

const cWString& GetFlipActionPrefix() {
    return GetLocalizedText(kFlipTextActionPrefix);
}

// There is one hook only; a second call replaces the first.
void SetFlipListChangedHook(void (*hook)()) {
    gFlipListChanged = hook;
}

// The list and name functions above do not call this, so telling the panel is up to the code that
// makes the change.
void NotifyFlipListChanged() {
    if (gFlipListChanged != nullptr)
        gFlipListChanged();
}
