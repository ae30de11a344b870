#pragma once
// The colour groups panel: a small window that lists some of the current clip's colour groups, one row per group, and
// acts on the layers of a group: folds or opens the group's rows in the timeline, puts the selected layers in the
// group, protects the group with a password, shows and hides the group's layers, selects, locks or unlocks them, and
// shows or hides the other layers. The password only guards the group's layers against edits made through the
// program: it is kept as plain text in the project file, as the format stores it, so it does not keep readers of the
// file out. The panel follows the current clip. One panel exists at most. User-interface thread only.
#include <cstdint>

class cAIRequester;
class cMultiProject;

namespace nColorGroupPanel {
inline constexpr int32_t kShowField = 40;
inline constexpr int32_t kVisibility = 1000; // + group
inline constexpr int32_t kGroupField = 2000; // + group
inline constexpr int32_t kApply = 3000;      // + group
inline constexpr int32_t kProtect = 6000;    // + group (1 to 12)
inline constexpr int32_t kDisplay = 7000;    // + group
inline constexpr int32_t kListField = 10100;
inline constexpr int32_t kUsedGroups = 10101;
// The menus' choices, for tests: given the menu's field, the chosen id (-1 none); null pops the menu up there.
void SetMenuChooser(int32_t (*choose)(int32_t field));
} // namespace nColorGroupPanel

class cPanelColorGroup {
public:
    explicit cPanelColorGroup(cMultiProject* clip);
    ~cPanelColorGroup();
    cPanelColorGroup(const cPanelColorGroup&) = delete;
    cPanelColorGroup& operator=(const cPanelColorGroup&) = delete;

    void Build();
    void UpdateRows();
    int64_t HandleEvent(cAIRequester* window, uint32_t code, void* data);
    // A release of a row's button or toggle, as the window's events give it.
    void Released(int32_t gadget);
    void GroupMenu(int32_t group);
    void ShowMenu();
    void ChooseListedGroups();

    cAIRequester* GetWindow() const { return mWindow; }
    cMultiProject* GetClip() const { return mClip; }
    int32_t CountListed() const;

private:
    cMultiProject* mClip = nullptr;
    cAIRequester* mWindow = nullptr;
    bool mRefreshPending = true;
};

cPanelColorGroup* GetColorGroupPanel();

// Start-up makes the panel for the current clip (window made, not shown) when there is none.
void CreateColorGroupPanelAtStartup();
// The actions OpenColorGroupPanel, CloseColorGroupPanel and ToggleColorGroupPanel.
void OpenColorGroupWindow();
void CloseColorGroupWindow();
void ToggleColorGroupWindow();
bool IsColorGroupWindowOpen();
// The colour groups window (names and colours) the menus open; the program installs it.
void SetColorGroupsEditorOpener(void (*open)(cMultiProject* clip));
