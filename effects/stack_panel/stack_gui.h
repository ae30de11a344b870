#pragma once
// The effect-stack panel's state: the one edited stack of the program, whether the panel is shown and whether the
// stack is previewed, and the operations the script commands, the actions and the clip reach it by: files, clearing,
// resetting, applying to layer images and the clip's storage. The panel's window and its rows are drawn elsewhere;
// this is the part of the panel that works without them.
#include <cstdint>
#include <memory>

#include "effects/bins/bin_gui.h"

class cAIMenu;
class cBin;
class cBinable;
class cConfigFile;
class cFilePath;
class cFilterStack;
class cWString;

namespace nFilterStack {

class cFilter;

// The panel's window as the running program shows it: installed by the program, absent in runs without windows
// (the model then keeps its flags only). Each entry may be null.
struct cStackPanelView {
    void (*show)() = nullptr;             // the window opened or raised
    void (*close)() = nullptr;            // the window closed
    void (*preview)(bool on) = nullptr;   // the canvas preview switched on or off
    void (*stackChanged)() = nullptr;     // filters added, removed, reordered, reloaded or edited
    void (*stackReplacing)() = nullptr;   // filters are about to be deleted: nothing may refer to them after it
};

class cStackGUI {
public:
    // The window side of the panel; null removes it.
    static void SetView(const cStackPanelView* view);
    // The program-wide copy of the preview's state, told each time it changes (playback renders every frame itself
    // while the preview is on).
    static void SetPreviewMirror(void (*mirror)(bool on));
    static const cStackPanelView* View();

    // Apply targets and frame choices.
    static constexpr int32_t kApplyCurrentLayer = 0;
    static constexpr int32_t kApplyCurrentGroup = 1;
    static constexpr int32_t kApplyAllLayers = 2;
    static constexpr int32_t kApplyCurrentFrame = 0;
    static constexpr int32_t kApplyAllFrames = 1;
    // How Apply walks a layer's frames: every frame (0), each image once (1), or as the layer's own mode says (2:
    // each image once unless the layer breaks instances on its own).
    static constexpr int32_t kInstanceEveryFrame = 0;
    static constexpr int32_t kInstanceEachImage = 1;
    static constexpr int32_t kInstanceLayerMode = 2;
    // Split modes of the preview: the whole result, the original left of (right of, below, above) the split line,
    // bypass (the original only, nothing rendered).
    static constexpr int32_t kSplitNone = 0;
    static constexpr int32_t kSplitOriginalLeft = 1;
    static constexpr int32_t kSplitOriginalRight = 2;
    static constexpr int32_t kSplitOriginalBelow = 3;
    static constexpr int32_t kSplitOriginalAbove = 4;
    static constexpr int32_t kSplitBypass = 5;
    // The settings section of the panel and its keys.
    static constexpr const char16_t* kSettingsSection = u"EffectStackGUI";

    // The panel, made on the first call and kept until Destroy.
    static cStackGUI* Create();
    // The panel, or null before Create and after Destroy.
    static cStackGUI* Current();
    static void Destroy();

    cStackGUI(const cStackGUI&) = delete;
    cStackGUI& operator=(const cStackGUI&) = delete;

    cFilterStack* Stack() const { return mStack; }

    // Shows the panel: the stack goes to the current clip's current frame, and with preview set the preview is
    // switched on.
    void ShowPanel(bool preview);
    // Closes the panel; the preview goes off.
    void ClosePanel();
    bool IsShown() const { return mShown != 0; }

    bool IsPreviewOn() const { return mPreviewOn != 0; }
    void SetPreview(bool on);

    // Replaces the stack by the one stored in the file's "Stack" section; false when the file cannot be read.
    bool LoadStackFromFile(const cFilePath& path);
    // Writes the stack into the file's "Stack" section (the file's other sections are dropped); false when it cannot
    // be written.
    bool SaveStackToFile(const cFilePath& path);
    // Removes and deletes every filter.
    void ClearAll();
    // Every filter back to its defaults.
    void ResetAll();

    // The panel's apply fields, its manipulators switch and the preview's split, program-wide. The apply fields and
    // the switch live for the run; the split and the simple mode are kept in the settings. Out-of-range values are
    // refused (the value stays).
    int32_t ApplyTarget() const { return mApplyTarget; }
    void SetApplyTarget(int32_t target);
    int32_t ApplyFrames() const { return mApplyFrames; }
    void SetApplyFrames(int32_t frames);
    int32_t InstanceMode() const { return mInstanceMode; }
    void SetInstanceMode(int32_t mode);
    bool AreManipulatorsHidden() const { return mHideManipulators != 0; }
    void SetManipulatorsHidden(bool hidden);
    int32_t SplitMode() const { return mSplitMode; }
    void SetSplitMode(int32_t mode);
    // Split positions: 0..1 of the image's width (height); values outside are clamped.
    double SplitX() const { return mSplitX; }
    double SplitY() const { return mSplitY; }
    void SetSplitX(double x);
    void SetSplitY(double y);
    // Section "EffectStackGUI" of the program settings: "SimpleEffect", "PreviewSplitMode", "PreviewSplitX" and
    // "PreviewSplitY". A missing or unreadable value keeps the current one.
    void LoadSettings();
    void SaveSettings();

    // Renders the stack into the images of the target's layers (the current layer, those of its colour group, or
    // every layer) at the current frame or at every frame of each layer, as one undoable step; each image is
    // rendered once, however many frames expose it. The current layer and frame are current again afterwards.
    // With the preview on, the preview goes off first. Each layer's frames are walked as InstanceMode says.
    // Returns 1.
    int32_t Apply(int32_t target, int32_t frames);

    // The shared "FilterStack" bin of saved stacks, held from its first use until the panel is destroyed; null when
    // it cannot be made.
    cBin* StackBin();
    // Adds a stack item made of the stack, under the name, to the shared bin: false when the bin's file could not be
    // written (the item stays listed for this run).
    bool SaveToBin(const cWString& name);
    // The first item of the shared bin whose name matches, ignoring case; null when there is none.
    cBinable* FindBinItem(const cWString& name);
    // Shows the panel, replaces the stack by the item's saved stack (an item of another kind leaves the stack as it
    // is) and switches the preview on.
    void LoadBinable(cBinable& item);

    // The presets menu of the whole stack: the shared bin, new items are stack items, applying replaces the stack.
    // Null when the shared bin cannot be made.
    std::unique_ptr<cBinPopupGUI> StackBinMenu();
    // Pops the stack's presets menu up at the pointer and carries out the choice.
    void ShowStackBinMenu();
    // The presets menu of a filter's row: the filter's own bin, new items are made of the filter, applying loads the
    // preset into it, and the filter's browse action (when it has one) is the extra entry. Null when the filter's
    // class has no bin.
    static std::unique_ptr<cBinPopupGUI> FilterBinMenu(cFilter& filter);
    // Pops the filter's presets menu up at the pointer and carries out the choice.
    static void ShowFilterBinMenu(cFilter& filter);

    // The clip's storage: the stack in (out of) the "Stack" section of the clip's settings. Storing into the current
    // clip's own settings records a change not yet recorded in its history first.
    void StoreInClip(cConfigFile& settings);
    void LoadFromClip(const cConfigFile& settings);

    // The panel's add-filter menu (also the main menu's Effects menu): the two mode items and the catalogue's
    // filters. The caller deletes it.
    cAIMenu* BuildMenu();
    // Carries out its chosen item: a filter is added at the end of the stack, a mode item sets the mode.
    // Switching the simple mode on keeps the selected filter (the last one when none is given).
    void RunMenuItem(int32_t id, cFilter* selected = nullptr);
    // The stack's own history, kept by the current clip apart from its image undo. Every change of the stack calls
    // Modified, which marks the stack changed unless it is busy (reloading a recorded state); the panel's idle turn
    // calls Snapshot, which records a changed stack as a new entry (dropping the entries undone before).
    void Modified();
    // True when an entry was recorded.
    bool Snapshot();
    // Step back to the state before the current one (forward to the one after it), reloading the stack from it; a
    // change not yet recorded is recorded first. False, changing nothing, at the start (end) of the history or
    // without a current clip. Neither records an entry.
    bool Undo();
    bool Redo();

private:
    cStackGUI();
    // Replaces the stack by a stack item's saved stack; an item of another kind leaves it as it is.
    void LoadStackItem(cBinable& item);
    bool StepHistory(bool forward);
    // The keyed filters of a stack just loaded at the current clip's frame.
    void FollowCurrentFrame();
    ~cStackGUI();

    cFilterStack* mStack;
    cBin* mStackBin = nullptr; // held through AcquireFilterStackBin
    uint8_t mShown = 0;
    uint8_t mPreviewOn = 0;
    uint8_t mHideManipulators = 0;
    int32_t mApplyTarget = kApplyCurrentLayer;
    int32_t mApplyFrames = kApplyCurrentFrame;
    int32_t mInstanceMode = kInstanceLayerMode;
    int32_t mSplitMode = kSplitNone;
    double mSplitX = 0.5;
    double mSplitY = 0.5;
};

} // namespace nFilterStack
