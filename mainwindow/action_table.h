#pragma once
#include <cstdint>
#include <vector>

#include "foundation/guid.h"
#include "foundation/wide_string.h"

class cAIMenu;
class cPointerArray;
class cWStringList;

// Where a row of the action table comes from.
enum eActionKind : int32_t {
    kActionBuiltIn = 0,           // a row of the built-in table, run by its handler
    kActionCustomPanelButton = 1, // a custom-panel button, named by its identifier text
    kActionRegistered = 2,        // an entry registered at run time, named by its identifier text
};

// One row of an action table. A table ends with an all-zero row.
struct cActionEntry {
    const char* name;  // compared without regard to ASCII case
    void (*handler)(); // null in rows of kind 1 and 2
    uint32_t textId;   // the label's localised text; 0 in rows of kind 1 and 2
    cWString* label;   // null until the table is built; owned by the row for kinds 1 and 2
    int32_t kind;      // eActionKind
    uint8_t expanded;  // the shortcut panel's group-expanded flag
};

constexpr int32_t kBuiltInActionCount = 779;
// The longest action list, NUL included, that RunActionList accepts.
constexpr int32_t kActionListBufferSize = 4096;

// The built-in rows in their stored order, then the end row.
extern cActionEntry BuiltInActionTable[kBuiltInActionCount + 1];

// The handler of every built-in row whose operation is not in the program yet: tells the user so in the info bar.
void ActionNotAvailable();

// The table in use: the built-in table until the first build, else the heap copy of the last build.
cActionEntry* GetActionTable();
// The number of rows of the table in use before its end row.
int32_t GetActionCount();

// Builds the table in use from the built-in rows, the custom-panel buttons and the registered entries; no sort.
void BuildActionTable();
// Frees a heap table in use (the names and labels of its rows of kind 1 and 2 with it) and puts the built-in table
// back in use.
void FreeActionTable();
// Free, build, then sort the rows by label.
void RebuildActionTable();
// Action names and key names are 8-bit texts compared without regard to ASCII case.
bool EqualsAsciiNoCase(const char* a, const char* b);
// Compares the labels of two rows (a row without label by its name) without regard to case.
int32_t CompareActionLabels(const cActionEntry& a, const cActionEntry& b);

// The group of a label is the text before its first ':' without trailing blanks, the item the text after it without
// leading blanks; a label without ':' has an empty group and is all item.
void SplitActionLabel(const cWString& label, cWString& group, cWString& item);

// The label of the first row named name (case ignored); the row's name when it has no label; name when none matches.
cWString GetActionLabel(const cWString& name);
// The first row of the table in use named name (ASCII case ignored), found through the table's name index; null
// when none matches or name is null.
const cActionEntry* FindActionRow(const char* name);
// The label of the first row named name (ASCII case ignored), or a shared empty text.
const cWString& FindActionLabel(const char* name);
// The name of the row at index of the table in use; the index must be below GetActionCount.
cWString GetActionNameAt(int32_t index);
// Adds one item per labelled row (kind 0 only when builtInOnly), id firstId + row index, the label's '/' turned into
// '\' and its ':' into '/', so a group and an item become a submenu path.
void AddActionsToMenu(cAIMenu& menu, int32_t firstId, bool builtInOnly);

// Runs a comma-separated list of action names, each to its end before the next is looked up. Blanks after a comma are
// skipped, empty names are skipped, names that match no row are skipped silently. A list that does not fit in
// kActionListBufferSize bytes is refused whole with a notice in the info bar.
void RunActionList(const char* list);

// An action that another object registers at run time (new-layer presets, flips).
class cRegisteredAction {
public:
    using tCallable = void (*)(void* owner);
    cRegisteredAction(const cGUID& id, const cWString& label, tCallable callable, void* owner);
    ~cRegisteredAction() = default;
    cRegisteredAction(const cRegisteredAction&) = delete;
    cRegisteredAction& operator=(const cRegisteredAction&) = delete;

    const cGUID& GetId() const { return mId; }
    const cWString& GetLabel() const { return mLabel; }
    void Run() const;

private:
    cGUID mId;
    cWString mLabel;
    tCallable mCallable;
    void* mOwner;
};

// Appends the entry unless it is registered already. Registration does not rebuild the table in use.
void RegisterAction(cRegisteredAction* entry);
// Removes the first occurrence of the entry.
void UnregisterAction(cRegisteredAction* entry);
// Runs the first registered entry with that identifier; nothing when none has it.
void RunRegisteredAction(const cGUID& id);
// The registry, in registration order; it does not own the entries.
cPointerArray& GetRegisteredActions();

// Empties both lists, then appends the label (its name when it has none) and the text id of every row of the table
// in use, in table order, whose group is empty and whose text id is not 0: built-in labels that lack a group.
void ListUngroupedActions(cWStringList& labels, std::vector<uint32_t>& textIds);
