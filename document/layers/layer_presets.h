#pragma once
#include <cstdint>

#include "foundation/guid.h"
#include "foundation/pointer_array.h"
#include "foundation/wide_string.h"

class cConfigFileInterface;
class cLayer;
class cNewLayerPreset;

// The program's list of extra actions (the main window's action table), as far as the presets need it: an action
// named by an identity text, with a label and the operation it runs. The action table installs its implementation;
// the default keeps nothing, so an action exists only as the preset's own record.
namespace nExtraActions {
struct cExtraAction {
    cWString mName;  // the 36-character identity text that key bindings and menus refer to
    cWString mLabel; // shown in menus and the keyboard configuration
    void (*mRun)(void* data) = nullptr;
    void* mData = nullptr;
};

class cExtraActionHooks {
public:
    virtual ~cExtraActionHooks() = default;
    // Adds the action unless the list holds it already; the list does not own it.
    virtual void AddExtraAction(cExtraAction* action) { (void)action; }
    virtual void RemoveExtraAction(cExtraAction* action) { (void)action; }
};
cExtraActionHooks& Hooks();
void InstallHooks(cExtraActionHooks* hooks);
} // namespace nExtraActions

// A named recipe for making a layer in the current clip: its type, where it goes, the frames and exposure structure
// it starts with, its colour group, blending mode, behaviours, a name pattern and four flags. A preset in the
// program-wide list has exactly one registered action, which makes a layer from it.
class cNewLayerPreset {
public:
    // Types.
    static constexpr int32_t kTypeAnimation = 0;
    static constexpr int32_t kTypeScribbles = 1;
    static constexpr int32_t kTypeXSheet = 2;
    // Positions: next to the current layer, next to the run of its colour group, at an end of the list.
    static constexpr int32_t kPositionAbove = 0;
    static constexpr int32_t kPositionBelow = 1;
    static constexpr int32_t kPositionAboveGroup = 2;
    static constexpr int32_t kPositionBelowGroup = 3;
    static constexpr int32_t kPositionTop = 4;
    static constexpr int32_t kPositionBottom = 5;
    // Frame choices of structure start and end.
    static constexpr int32_t kFrameLayerFirst = 0;
    static constexpr int32_t kFrameLayerLast = 1;
    static constexpr int32_t kFrameGroupFirst = 2;
    static constexpr int32_t kFrameGroupLast = 3;
    static constexpr int32_t kFrameSelectionFirst = 4;
    static constexpr int32_t kFrameSelectionLast = 5;
    static constexpr int32_t kFrameMarkIn = 6;
    static constexpr int32_t kFrameMarkOut = 7;
    static constexpr int32_t kFrameCurrent = 8;
    // Structure contents.
    static constexpr int32_t kContentHeld = 0;
    static constexpr int32_t kContentEveryFrame = 1;
    static constexpr int32_t kContentCurrentLayer = 2;
    // "The current layer's" value of colour group, blending mode and behaviours.
    static constexpr int32_t kCurrentGroup = 1013;
    static constexpr int32_t kCurrentBlendingMode = 1029;
    static constexpr int32_t kCurrentBehaviour = 1000;
    // Sources of a Scribbles layer.
    static constexpr int32_t kSourceNone = 0;
    static constexpr int32_t kSourceCurrentLayer = 1;
    static constexpr int32_t kSourceGroup = 2;

    // A fresh identity, the default values, and a registered action.
    cNewLayerPreset();
    // Unregisters and frees the action.
    ~cNewLayerPreset();
    cNewLayerPreset(const cNewLayerPreset&) = delete;
    cNewLayerPreset& operator=(const cNewLayerPreset&) = delete;

    // A new preset with the same identity and values and its own registered action.
    cNewLayerPreset* Clone() const;

    const cGUID& GetIdentity() const { return mIdentity; }
    void SetIdentity(const cGUID& identity) { mIdentity = identity; }
    const cWString& GetName() const { return mName; }
    // Re-registers the action, whose label follows the name.
    void SetName(const cWString& name);
    const cWString& GetPattern() const { return mPattern; }
    void SetPattern(const cWString& pattern) { mPattern = pattern; }

    int32_t GetType() const { return mType; }
    void SetType(int32_t value) { mType = value; }
    int32_t GetPosition() const { return mPosition; }
    void SetPosition(int32_t value) { mPosition = value; }
    int32_t GetStructureStart() const { return mStructureStart; }
    void SetStructureStart(int32_t value) { mStructureStart = value; }
    int32_t GetStructureEnd() const { return mStructureEnd; }
    void SetStructureEnd(int32_t value) { mStructureEnd = value; }
    int32_t GetStructureContent() const { return mStructureContent; }
    void SetStructureContent(int32_t value) { mStructureContent = value; }
    int32_t GetColorGroup() const { return mColorGroup; }
    void SetColorGroup(int32_t value) { mColorGroup = value; }
    int32_t GetBlendingMode() const { return mBlendingMode; }
    void SetBlendingMode(int32_t value) { mBlendingMode = value; }
    int32_t GetPreBehaviour() const { return mPreBehaviour; }
    void SetPreBehaviour(int32_t value) { mPreBehaviour = value; }
    int32_t GetPostBehaviour() const { return mPostBehaviour; }
    void SetPostBehaviour(int32_t value) { mPostBehaviour = value; }
    bool GetLockPosition() const { return mLockPosition; }
    void SetLockPosition(bool on) { mLockPosition = on; }
    bool GetCollapse() const { return mCollapse; }
    void SetCollapse(bool on) { mCollapse = on; }
    bool GetAutoStretchLayer() const { return mAutoStretchLayer; }
    void SetAutoStretchLayer(bool on) { mAutoStretchLayer = on; }
    bool GetAutoBreakInstance() const { return mAutoBreakInstance; }
    void SetAutoBreakInstance(bool on) { mAutoBreakInstance = on; }
    int32_t GetSource() const { return mSource; }
    void SetSource(int32_t value) { mSource = value; }

    // The keys "<prefix>_id", "<prefix>_name", ... of the section. Read leaves a field whose key is missing as it is,
    // except the identity, which becomes all zero when "_id" is missing or not identity text; it re-registers the
    // action. Read takes the values as stored; ReadChecked (files from outside) also brings every number into its
    // range (see ValidatePreset).
    void Read(const cConfigFileInterface& file, const cWString& section, const cWString& prefix);
    void Write(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const;

    // The pattern with its tokens replaced: "%pt" type name, "%Y" "%m" "%d" "%H" "%M" "%S" the local date and time,
    // "%cln" the current layer's name, "%i" the next free number of the layers whose names follow the pattern.
    cWString BuildLayerName() const;
    // Makes the layer in the current clip as one undo step; null without a current clip or layer.
    cLayer* CreateLayer();

    // The registered action, null while unregistered.
    const nExtraActions::cExtraAction* GetAction() const { return mAction; }
    void RegisterAction();
    void UnregisterAction();

private:
    cGUID mIdentity;
    cWString mName;
    int32_t mType = kTypeAnimation;
    int32_t mPosition = kPositionAbove;
    int32_t mStructureStart = kFrameCurrent;
    int32_t mStructureEnd = kFrameCurrent;
    int32_t mStructureContent = kContentHeld;
    int32_t mColorGroup = 0;
    int32_t mBlendingMode = 0;
    int32_t mPreBehaviour = 0;
    int32_t mPostBehaviour = 3;
    cWString mPattern;
    bool mLockPosition = false;
    bool mCollapse = false;
    bool mAutoStretchLayer = true;
    bool mAutoBreakInstance = true;
    int32_t mSource = kSourceNone;
    nExtraActions::cExtraAction* mAction = nullptr; // owned
};

// Display names of field values, as the preset panel shows them.
cWString GetPresetTypeName(int32_t value);
cWString GetPresetPositionName(int32_t value);
cWString GetPresetStructureStartName(int32_t value);
cWString GetPresetStructureEndName(int32_t value);
cWString GetPresetStructureContentName(int32_t value);
// The group's name in the current clip's colour-group table.
cWString GetPresetColorGroupName(int32_t value);
cWString GetPresetBlendingModeName(int32_t value);
cWString GetPresetBehaviourName(int32_t value);
cWString GetPresetSourceName(int32_t value);

// Brings every number of a preset read from a file into the values the program knows: unknown types, positions,
// frame choices, contents and sources become their defaults, a colour group outside 0-12 (and not 1013) none, an
// unknown blending mode (and not 1029) the first, an unknown behaviour (and not 1000) its default.
void ValidatePreset(cNewLayerPreset& preset);

// The program-wide list of presets, sorted by name (case-insensitive), no two with one identity, and the backup
// clones an edit in the preset panel returns to.
class cNewLayerPresetList {
public:
    cNewLayerPresetList() = default;
    ~cNewLayerPresetList();
    cNewLayerPresetList(const cNewLayerPresetList&) = delete;
    cNewLayerPresetList& operator=(const cNewLayerPresetList&) = delete;

    int32_t Count() const { return mPresets.Count(); }
    cNewLayerPreset* At(int32_t index) const { return static_cast<cNewLayerPreset*>(mPresets[index]); }
    // -1 when the preset is not in the list.
    int32_t IndexOf(const cNewLayerPreset* preset) const;
    cNewLayerPreset* FindByIdentity(const cGUID& identity) const;
    // Deletes every preset.
    void Clear();

    int32_t BackupCount() const { return mBackup.Count(); }

private:
    friend int32_t AddPreset(cNewLayerPresetList& list, cNewLayerPreset* preset);
    friend void RemovePresetAt(cNewLayerPresetList& list, int32_t index);
    friend void SortPresets(cNewLayerPresetList& list);
    friend void BackupPresets(cNewLayerPresetList& list);
    friend void EndPresetEdit(cNewLayerPresetList& list, bool restore);

    cPointerArray mPresets; // cNewLayerPreset*, owned
    cPointerArray mBackup;  // cNewLayerPreset*, owned, without actions
};

// The program-wide list, made empty on first use.
cNewLayerPresetList& GetNewLayerPresets();

// 0, or 'name' when the identity is all zero (the caller keeps and deletes the preset). The list takes the preset,
// deleting one with the same identity first, and sorts itself.
int32_t AddPreset(cNewLayerPresetList& list, cNewLayerPreset* preset);
void RemovePresetAt(cNewLayerPresetList& list, int32_t index);
void SortPresets(cNewLayerPresetList& list);
// The preset when it is in the list, else the first animation preset, else the first; null for an empty list.
cNewLayerPreset* FindPresetOrDefault(const cNewLayerPresetList& list, const cNewLayerPreset* preset);

// Reading ("Count", then each entry; a later entry with an earlier identity replaces it). LoadPresets empties the
// list first; ImportPresets adds to it and checks every value (the file comes from outside). Either loads the
// defaults when the list ends up empty.
void LoadPresets(cNewLayerPresetList& list, const cConfigFileInterface& file, const cWString& section);
void ImportPresets(cNewLayerPresetList& list, const cConfigFileInterface& file, const cWString& section);
// Empties the list and reads "newlayerpreset.conf" of the installation's data folder.
void LoadDefaultPresets(cNewLayerPresetList& list);
void SavePresets(const cNewLayerPresetList& list, cConfigFileInterface& file, const cWString& section);

// The section "NewLayerPreset" of the current configuration set's file.
void LoadPresetsFromConfig(cNewLayerPresetList& list);
void SavePresetsToConfig(const cNewLayerPresetList& list);

// The panel's edit: clones of every preset (without actions) kept aside; ending it with restore puts clones of them
// back in place of the list, and in both cases drops the backup.
void BackupPresets(cNewLayerPresetList& list);
void EndPresetEdit(cNewLayerPresetList& list, bool restore);

// Where the defaults file and the current configuration file are found. The program installs these at start-up;
// the defaults are the file "newlayerpreset.conf" of the installation's "data" folder.
namespace nLayerPresetFiles {
class cLayerPresetFileHooks {
public:
    virtual ~cLayerPresetFileHooks() = default;
    // The defaults file's full path; empty when there is none.
    virtual cWString GetDefaultsPath() { return cWString(); }
    // The current configuration set's file, or null.
    virtual cConfigFileInterface* GetConfigFile() { return nullptr; }
};
cLayerPresetFileHooks& Hooks();
void InstallHooks(cLayerPresetFileHooks* hooks);
} // namespace nLayerPresetFiles
