#pragma once
// Menus: a flat list of items whose labels are '/'-separated paths, turned on demand into a nested tree and shown
// as a popup window that runs its own pointer loop; and the menu-bar gadget, a row of titles that opens one popup
// per title.
#include <cstdint>

#include "foundation/value_array.h"
#include "foundation/wide_string.h"

class cAIButton;
class cAIRequester;
class cRGBABlock;
class cWStringList;

// One item; the same record serves the flat list and the tree. A null label ends an item array.
struct cAIMenuItem {
    cWString* label = nullptr;       // owned; flat list: the full path; tree: the text shown at its level
    uint32_t labelColor = 0;         // 0xFFFF0000 with flag 0x10 (flat list only)
    int32_t id = 0;                  // -2 separator; kSubmenuId for a submenu entry of the tree
    const char* shortcut = nullptr;  // not owned; the key name bound to the action, set while a popup is measured
    char* actionName = nullptr;      // owned copy, or null
    cAIMenuItem* children = nullptr; // owned; tree only: the submenu's items
    uint32_t flags = 0;
    cRGBABlock* icon = nullptr; // not owned
    int32_t checkColor = 0;     // ARGB of a check-box item's toggle; 0 keeps the default
};

// Item flags.
inline constexpr uint32_t kMenuItemMarked = 0x01;
inline constexpr uint32_t kMenuItemCheckBox = 0x02;
inline constexpr uint32_t kMenuItemRadio = 0x04;
inline constexpr uint32_t kMenuItemDisabled = 0x08;
inline constexpr uint32_t kMenuItemRed = 0x10;
inline constexpr uint32_t kMenuItemNoSplit = 0x20;
inline constexpr uint32_t kMenuItemEscapeSlash = 0x40;

inline constexpr int32_t kMenuSeparatorId = -2;
inline constexpr int32_t kMenuSubmenuId = 99999989;
// The character a '/' of a flag-0x40 label is stored as.
inline constexpr char16_t kMenuEscapedSlash = 0x1F;

// Placements of a popup (low 16 bits) and the bit that makes a click outside the window close it at once.
inline constexpr int32_t kMenuAtPointer = 0;
inline constexpr int32_t kMenuBelow = 1;
inline constexpr int32_t kMenuRight = 2;
inline constexpr int32_t kMenuAbove = 3;
inline constexpr int32_t kMenuLeft = 4;
inline constexpr int32_t kMenuAtPointerRelease = 5;
inline constexpr int32_t kMenuCloseOnClick = 0x10000;

class cAIMenu {
public:
    cAIMenu() { Init(); }
    ~cAIMenu() { Destroy(); }
    cAIMenu(const cAIMenu&) = delete;
    cAIMenu& operator=(const cAIMenu&) = delete;

    void Init();
    void Destroy();
    int32_t AddItem(const cWString& label, int32_t id, uint32_t flags, const char* actionName, cRGBABlock* icon);
    int32_t AddItemEx(const cWString& label, int32_t id, uint32_t flags, const char* actionName, cRGBABlock* icon,
                      int32_t checkColor);
    void AddSeparator();
    void PushPath(const cWString& name);
    void PopPath();
    // Adds the items of another flat menu at the current path, separators kept, each label taken whole: a '/' in it
    // divides nothing (in a submenu it is escaped).
    void AddItemsWhole(const cAIMenu& items);
    void AddTree(const cAIMenuItem* tree, int32_t idOffset);
    void Sort();
    cAIMenuItem* BuildTree();
    void CollectItems(cValueArray<int32_t>* ids, cValueArray<uint8_t>* states);
    // The chosen id; -1 for no choice or a disabled item.
    int32_t Popup(int32_t currentIndex);
    int32_t PopupAtRect(int32_t currentIndex, int32_t placement, int32_t x, int32_t y, int32_t width, int32_t height);
    static int32_t PopupAtGadget(cAIMenu* menu, int32_t currentIndex, int32_t placement, cAIRequester* requester,
                                 int32_t id);

    cAIMenuItem* mItems = nullptr; // count + 1 slots at least; the one past the count is all zero
    int32_t mCount = 0;
    int32_t mLast = -1;
    cWString mPathPrefix;
    cAIMenuItem* mTree = nullptr;
};

// The popup engine: the chosen tree item or null.
cAIMenuItem* PopupMenuTree(cAIMenuItem* tree, int32_t currentIndex, int32_t placement, int32_t x, int32_t y,
                           int32_t width, int32_t height);
// Placement 0; null also for a submenu entry.
cAIMenuItem* PopupMenuTreeAtPointer(cAIMenuItem* tree, int32_t currentIndex);
void FreeMenuTree(cAIMenuItem* tree);

// The menu-bar record of a kind-5 gadget.
struct cAIMenuBarTitle {
    cWString label;
    int32_t value = 0;
};
class cAIMenuBar {
public:
    int32_t mCurrent = -1;
    // The pressed title's rectangle, in screen pixels.
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    bool mUnderline = false;
    cValueArray<cAIMenuBarTitle> mTitles;
};

// A menu-bar gadget at inner-area pixels; null when the id is in use.
cAIButton* NewMenuBarGadget(cAIRequester* requester, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                            const cWStringList& titles, int32_t (*callback)(cAIRequester*, cAIButton*), bool underline);
void DrawMenuBar(cAIRequester* requester, cAIButton* gadget);
// The press handler of a menu bar.
int32_t TrackMenuBar(cAIRequester* requester, cAIButton* gadget);

// The text-field context menu shown as a popup at the pointer: the chosen identifier, 0 when none.
struct cStringMenuItem;
int32_t PopupStringGadgetMenu(cAIRequester* requester, const cStringMenuItem* items, int32_t count);
// A list of names (each a single item, '/' included) with optional icons, the checked one marked, at the pointer:
// the chosen position, -1 for none.
class cPointerArray;
int32_t PopupNameList(const cWStringList& names, const cPointerArray& icons, int32_t checked);

// The data of event 220 a menu bar sends to its requester.
struct cAIMenuBarEvent {
    int32_t gadget = 0;
    int32_t title = 0;
};
inline constexpr uint32_t kMenuBarEvent = 220;
