#pragma once
// The add-filter catalogue: every filter the artist can add, in nine submenus, as one flat program-wide list made on
// first use; and the add-filter menu built from it, which is also the main menu's Effects menu. A chosen menu id
// becomes a filter again through the catalogue and the filter registry.
#include <cstdint>
#include <vector>

#include "foundation/guid.h"
#include "foundation/wide_string.h"

class cAIMenu;
class cFilterStack;

namespace nFilterStack {

class cFilter;

// Catalogue entry kinds.
constexpr int32_t kCatalogueOpen = 1;      // opens a submenu
constexpr int32_t kCatalogueClose = 2;     // closes the submenu
constexpr int32_t kCatalogueSeparator = 3; // a separator
constexpr int32_t kCatalogueFilter = 4;    // a filter

// The menu ids of the stack's two modes; the filters' ids lie below them.
constexpr int32_t kMenuIdSimpleModeOn = 10000;
constexpr int32_t kMenuIdSimpleModeOff = 10001;

struct cCatalogueEntry {
    int32_t kind = 0;
    // The filter's menu id (1 to 90); -1 for the other kinds.
    int32_t id = -1;
    // The localised text of a submenu or a filter; empty for the other kinds.
    cWString name;
    // The identifier of that text; 0 for the other kinds.
    uint32_t textId = 0;
    // The class identifier a filter registered under; zero for the other kinds.
    cGUID classAUID;
};

// The catalogue, built on the first call (its texts in the language loaded then) and kept until the program ends.
const std::vector<cCatalogueEntry>& FilterCatalogue();
// The first filter entry with the menu id, or null.
const cCatalogueEntry* FindCatalogueEntry(int32_t id);

// The add-filter menu, built anew for the stack: the two mode items (the stack's current one marked), a separator,
// then the catalogue's submenus and filters. A filter whose class is not built into the program is shown disabled.
// The caller deletes the menu.
cAIMenu* BuildAddFilterMenu(const cFilterStack& stack);

// A new filter of the catalogue entry's class added at the end of the stack (in simple mode it replaces the stack's
// filters): the filter, or null when no entry has the id or its class is not registered (the stack is unchanged).
cFilter* AddFilterById(cFilterStack& stack, int32_t id);

// Carries out the chosen item of the add-filter menu: a filter id adds the filter; kMenuIdSimpleModeOn switches the
// simple mode on (when it is off) keeping only the selected filter, or the last one when none is selected;
// kMenuIdSimpleModeOff switches it off. A negative id (a cancelled menu) and any other id do nothing.
void RunAddFilterMenuItem(cFilterStack& stack, int32_t id, cFilter* selected);

} // namespace nFilterStack
