/*
 * Turns a constant table of rows into one program-wide list, builds the add-filter menu from that
 * list and carries out the menu id that was chosen. The list is filled on the first call of
 * FilterCatalogue, and both the lookup and the menu read it from then on. An id travels from table
 * row to list entry to menu item and comes back through RunAddFilterMenuItem, which either
 * switches the stack's mode or has AddFilterById create a filter from the entry's class
 * identifier. Filters have to be registered before a menu is built, because an item's enabled
 * state is settled at that moment.
 */
#include "effects/stack_panel/filter_catalogue.h"

#include <memory>

#include "config/localisation.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "gui/menu.h"

namespace nFilterStack {
namespace {

// The mode items' texts.
constexpr uint32_t kTextModeNormal = 25784;
constexpr uint32_t kTextModeSimple = 25785;

// One row of the catalogue's table: kind, menu id, text id and class identifier text.
struct cCatalogueRow {
    // One of the kCatalogue constants; it decides which of the other columns are read.
    int32_t kind;
    // Unique among the filter rows and below kMenuIdSimpleModeOn, because RunAddFilterMenuItem
    // tells filters from mode items by that limit. The other rows carry -1.
    int32_t id;
    // Read for submenu and filter rows only; closing rows and separators carry 0.
    uint32_t text;
    // Null except in filter rows, the only ones whose identifier is parsed.
    const char* classAUID;
};

// The catalogue in menu order. The menu ids are not in order in every submenu: the id, not the position, names the
// filter.
constexpr cCatalogueRow kCatalogueRows[] = {
    {kCatalogueOpen, -1, 25941, nullptr},
    {kCatalogueFilter, 1, 26100, "329360f4-bc40-11d7-85d3-00105aafaaab"}, // CubicBlur
    {kCatalogueFilter, 2, 26600, "32960854-bc40-11d7-95d8-00105aafaaab"}, // GaussianBlur
    {kCatalogueSeparator, -1, 0, nullptr},
    {kCatalogueFilter, 3, 40300, "32944550-bc40-11d7-885b-00105aafaaab"}, // DirectionalBlur
    {kCatalogueFilter, 4, 40100, "3290a71a-bc40-11d7-9764-00105aafaaab"}, // CenterBlur
    {kCatalogueFilter, 5, 40400, "32a0a200-bc40-11d7-9d4b-00105aafaaab"}, // RadialBlur
    {kCatalogueFilter, 6, 27199, "3373e32c-bc40-11d7-9ebd-00105aafaaab"}, // MotionBlur
    {kCatalogueSeparator, -1, 0, nullptr},
    {kCatalogueFilter, 7, 40200, "32919102-bc40-11d7-879f-00105aafaaab"}, // ChromaBlur
    {kCatalogueFilter, 8, 26400, "32927ec8-bc40-11d7-9894-00105aafaaab"}, // CrazyBlur
    {kCatalogueSeparator, -1, 0, nullptr},
    {kCatalogueFilter, 9, 51100, "33703574-bc40-11d7-9d57-00105aafaaab"}, // Deinterlace
    {kCatalogueClose, -1, 0, nullptr},
    {kCatalogueOpen, -1, 25945, nullptr},
    {kCatalogueFilter, 10, 40700, "67097e78-c806-11d7-8270-00105aafaaab"}, // BlackAndWhite
    {kCatalogueFilter, 11, 60910, "8d2acbdc-c621-4c9c-b86e-d6d26ed4466b"}, // ColorReplacer
    {kCatalogueFilter, 12, 11063100, "f047ac61-7f91-46fd-b778-ff56f08c5b47"}, // MultiColorReplacer
    {kCatalogueFilter, 13, 40800, "670bf91e-c806-11d7-9202-00105aafaaab"}, // ColorAdjust
    {kCatalogueFilter, 14, 41100, "6713defe-c806-11d7-81cb-00105aafaaab"}, // Curves
    {kCatalogueSeparator, -1, 0, nullptr},
    {kCatalogueFilter, 15, 42300, "6737d9ee-c806-11d7-8c0e-00105aafaaab"}, // ChromaEraser
    {kCatalogueFilter, 16, 10544100, "675f5aa0-c806-11d7-9613-00105aafaaab"}, // TintReplacer
    {kCatalogueFilter, 17, 42100, "67317ec8-c806-11d7-9df7-00105aafaaab"}, // CCorrect
    {kCatalogueFilter, 18, 42000, "672ece26-c806-11d7-8167-00105aafaaab"}, // Histogram
    {kCatalogueSeparator, -1, 0, nullptr},
    {kCatalogueFilter, 19, 28000, "04523b64-2b9d-11d6-9fe7-00105aafaaab"}, // ImageSource
    {kCatalogueSeparator, -1, 0, nullptr},
    {kCatalogueFilter, 20, 11044850, "55239327-e7f1-4a64-92af-14624264831a"}, // ScanCleanupRGB
    {kCatalogueFilter, 21, 44800, "044c3750-2b9d-11d6-9c40-00105aafaaab"}, // ScanCleanup
    {kCatalogueFilter, 22, 11063300, "4717830f-431c-4b39-82df-718422cb9424"}, // DustCleaner
    {kCatalogueFilter, 23, 61000, "2038422c-15c3-47ce-abd3-6b6f6abf8802"}, // Expand
    {kCatalogueFilter, 24, 61100, "33ff1014-bc40-11d7-9ce1-00105aafaaab"}, // LineColorize
    {kCatalogueFilter, 25, 11063200, "bcff7386-3018-42af-9210-e305adcfb377"}, // LineColorizeEnhanced
    {kCatalogueClose, -1, 0, nullptr},
    {kCatalogueOpen, -1, 25940, nullptr},
    {kCatalogueFilter, 26, 26050, "32a7b90a-bc40-11d7-9751-00105aafaaab"}, // Wrapper
    {kCatalogueFilter, 27, 42400, "67416fea-c806-11d7-9a58-00105aafaaab"}, // WrappingGrid
    {kCatalogueFilter, 28, 27200, "33677f38-bc40-11d7-9c65-00105aafaaab"}, // OpticFlow
    {kCatalogueSeparator, -1, 0, nullptr},
    {kCatalogueFilter, 29, 27800, "32a51696-bc40-11d7-92e5-00105aafaaab"}, // Tornado
    {kCatalogueFilter, 30, 27805, "32a6d954-bc40-11d7-9040-00105aafaaab"}, // Wave
    {kCatalogueSeparator, -1, 0, nullptr},
    {kCatalogueFilter, 31, 26200, "328fc2be-bc40-11d7-88a6-00105aafaaab"}, // Bump
    {kCatalogueFilter, 32, 26205, "32952826-bc40-11d7-91f8-00105aafaaab"}, // Displacment
    {kCatalogueSeparator, -1, 0, nullptr},
    {kCatalogueFilter, 33, 26800, "3298aca8-bc40-11d7-8900-00105aafaaab"}, // MirrorClassic
    {kCatalogueFilter, 34, 41500, "671fb94a-c806-11d7-864d-00105aafaaab"}, // Clone
    {kCatalogueFilter, 35, 44200, "67639ba6-c806-11d7-9868-00105aafaaab"}, // Kaleidoscop
    {kCatalogueClose, -1, 0, nullptr},
    {kCatalogueOpen, -1, 25946, nullptr},
    {kCatalogueFilter, 36, 42203, "673f8e64-c806-11d7-8353-00105aafaaab"}, // ColorKeyer
    {kCatalogueFilter, 37, 60700, "e5ac7354-124d-11db-9bf2-000f1f02191b"}, // CrossKeyer
    {kCatalogueSeparator, -1, 0, nullptr},
    {kCatalogueFilter, 38, 42201, "673b11e0-c806-11d7-9267-00105aafaaab"}, // EasyChromaKeyer
    {kCatalogueFilter, 39, 42200, "6734821c-c806-11d7-97d9-00105aafaaab"}, // ChromaKeyer
    {kCatalogueFilter, 40, 42202, "673dc07a-c806-11d7-8286-00105aafaaab"}, // EasyLumaKeyer
    {kCatalogueFilter, 41, 42204, "6752c3e4-c806-11d7-91e2-00105aafaaab"}, // MatteControl
    {kCatalogueClose, -1, 0, nullptr},
    {kCatalogueOpen, -1, 25943, nullptr},
    {kCatalogueFilter, 42, 29200, "3296ea12-bc40-11d7-97d1-00105aafaaab"}, // KeyFramer
    {kCatalogueSeparator, -1, 0, nullptr},
    {kCatalogueFilter, 43, 44650, "044a63bc-2b9d-11d6-956a-00105aafaaab"}, // MultiPlaneCamera
    {kCatalogueSeparator, -1, 0, nullptr},
    {kCatalogueFilter, 44, 28040, "33e3555e-bc40-11d7-8423-00105aafaaab"}, // Shaker
    {kCatalogueFilter, 45, 27900, "329a6df4-bc40-11d7-813a-00105aafaaab"}, // MotionStab1Pts
    {kCatalogueFilter, 46, 27905, "329b4d82-bc40-11d7-948d-00105aafaaab"}, // MotionStab2Pts
    {kCatalogueClose, -1, 0, nullptr},
    {kCatalogueOpen, -1, 25948, nullptr},
    {kCatalogueFilter, 47, 29210, "32b6e8a8-bc40-11d7-9d7c-00105aafaaab"}, // AutoPaint
    {kCatalogueClose, -1, 0, nullptr},
    {kCatalogueOpen, -1, 25944, nullptr},
    {kCatalogueFilter, 48, 11062000, "5cbc7873-836d-4aab-9703-446af1418df4"}, // Bomber
    {kCatalogueFilter, 49, 11063000, "93186d28-a5c5-4dfb-8596-e346fc7382be"}, // TextureBomber
    {kCatalogueSeparator, -1, 0, nullptr},
    {kCatalogueFilter, 50, 42700, "674f2770-c806-11d7-9f98-00105aafaaab"}, // Particles
    {kCatalogueSeparator, -1, 0, nullptr},
    {kCatalogueFilter, 51, 40000, "328d5326-bc40-11d7-9ea9-00105aafaaab"}, // BackgroundGenerator
    {kCatalogueFilter, 52, 41800, "6728794a-c806-11d7-9614-00105aafaaab"}, // PerlinNoise
    {kCatalogueFilter, 53, 41700, "672601b0-c806-11d7-81f1-00105aafaaab"}, // Plasma
    {kCatalogueFilter, 54, 60600, "336bd902-bc40-11d7-956d-00105aafaaab"}, // PatternGenerator
    {kCatalogueSeparator, -1, 0, nullptr},
    {kCatalogueFilter, 55, 44299, "675617b0-c806-11d7-9c6e-00105aafaaab"}, // LensFlare
    {kCatalogueFilter, 56, 41400, "671caf16-c806-11d7-896b-00105aafaaab"}, // Lighting
    {kCatalogueFilter, 57, 40500, "32a5f75a-bc40-11d7-831c-00105aafaaab"}, // VolumetricLight
    {kCatalogueSeparator, -1, 0, nullptr},
    {kCatalogueFilter, 58, 28020, "3365c1a2-bc40-11d7-9ead-00105aafaaab"}, // HealingSpline
    {kCatalogueFilter, 59, 42900, "67546adc-c806-11d7-9c4e-00105aafaaab"}, // RotoSpline
    {kCatalogueSeparator, -1, 0, nullptr},
    {kCatalogueFilter, 60, 43000, "6757c56a-c806-11d7-874d-00105aafaaab"}, // SimpleText
    {kCatalogueFilter, 61, 44000, "04327068-2b9d-11d6-8378-00105aafaaab"}, // MultiLineSimpleText
    {kCatalogueFilter, 62, 41900, "672b0336-c806-11d7-9047-00105aafaaab"}, // TimeCodeGenerator
    {kCatalogueClose, -1, 0, nullptr},
    {kCatalogueOpen, -1, 25942, nullptr},
    {kCatalogueFilter, 63, 27500, "32a185da-bc40-11d7-8c2b-00105aafaaab"}, // Shadow
    {kCatalogueFilter, 64, 44750, "83565124-03f9-11da-9913-000f1f02191b"}, // ToonShading
    {kCatalogueFilter, 65, 60800, "8358d6ba-03f9-11da-99e8-000f1f02191b"}, // Highlight
    {kCatalogueSeparator, -1, 0, nullptr},
    {kCatalogueFilter, 66, 26900, "32998c90-bc40-11d7-83f3-00105aafaaab"}, // Mosaic
    {kCatalogueFilter, 67, 27100, "329d1310-bc40-11d7-9da0-00105aafaaab"}, // Noise
    {kCatalogueFilter, 68, 26000, "328ed55c-bc40-11d7-9980-00105aafaaab"}, // Blender
    {kCatalogueSeparator, -1, 0, nullptr},
    {kCatalogueFilter, 69, 11044900, "11312a74-c50e-11e5-89c7-14dae9ca54ed"}, // AntiAliasing
    {kCatalogueFilter, 70, 40600, "67065108-c806-11d7-941d-00105aafaaab"}, // Bevel
    {kCatalogueFilter, 71, 44700, "336406c8-bc40-11d7-8099-00105aafaaab"}, // AddBorder
    {kCatalogueFilter, 72, 41000, "67116020-c806-11d7-82e2-00105aafaaab"}, // Glow
    {kCatalogueFilter, 73, 40900, "670e6d8e-c806-11d7-8136-00105aafaaab"}, // Erode
    {kCatalogueSeparator, -1, 0, nullptr},
    {kCatalogueFilter, 74, 41200, "6716ca4c-c806-11d7-8bf7-00105aafaaab"}, // Grain
    {kCatalogueFilter, 75, 41300, "67196c66-c806-11d7-9c40-00105aafaaab"}, // HalfTone
    {kCatalogueFilter, 76, 27400, "329fbe08-bc40-11d7-9155-00105aafaaab"}, // Print
    {kCatalogueSeparator, -1, 0, nullptr},
    {kCatalogueFilter, 77, 41600, "67230f0a-c806-11d7-8133-00105aafaaab"}, // Bloom
    {kCatalogueFilter, 78, 42600, "675112c4-c806-11d7-944e-00105aafaaab"}, // LumaRange
    {kCatalogueFilter, 79, 26700, "3297ca4a-bc40-11d7-902f-00105aafaaab"}, // Lumix
    {kCatalogueFilter, 80, 27000, "329c2edc-bc40-11d7-8638-00105aafaaab"}, // Negative
    {kCatalogueFilter, 81, 27300, "329df780-bc40-11d7-9cbd-00105aafaaab"}, // Posterize
    {kCatalogueFilter, 82, 27050, "32a35496-bc40-11d7-8a32-00105aafaaab"}, // Solarize
    {kCatalogueSeparator, -1, 0, nullptr},
    {kCatalogueFilter, 83, 44900, "83594d2a-03f9-11da-87c4-000f1f02191b"}, // Convolution
    {kCatalogueClose, -1, 0, nullptr},
    {kCatalogueOpen, -1, 25947, nullptr},
    {kCatalogueFilter, 84, 42500, "6744ecf6-c806-11d7-88ce-00105aafaaab"}, // WipeBlind
    {kCatalogueFilter, 85, 42501, "7050067c-2355-4eb1-96ff-6ebaea6cd94c"}, // WipeBlock
    {kCatalogueFilter, 86, 42502, "674696c8-c806-11d7-9e3c-00105aafaaab"}, // WipeClassic
    {kCatalogueFilter, 87, 42503, "67486f0c-c806-11d7-927f-00105aafaaab"}, // Fade
    {kCatalogueFilter, 88, 42506, "674d8000-c806-11d7-9507-00105aafaaab"}, // WipePageTurn
    {kCatalogueFilter, 89, 42504, "674a22a2-c806-11d7-80d2-00105aafaaab"}, // WipeRotary
    {kCatalogueFilter, 90, 42505, "674bd444-c806-11d7-98b3-00105aafaaab"}, // WipeSlide
    {kCatalogueClose, -1, 0, nullptr},
};

// The array starts with room for 16 entries and grows by the needed count plus 16 whenever it is full.
void AppendEntry(std::vector<cCatalogueEntry>& entries, const cCatalogueRow& row) {
    // Growth happens before the entry is made: a full list of 16 asks for room for 16 + 1 + 16 =
    // 33, a full one of 33 for 50. Growing moves the entries, so pointers into the list may be
    // kept only once the whole table has been appended.
    if (entries.size() == entries.capacity())
        entries.reserve(entries.capacity() + 1 + 16);
    cCatalogueEntry entry;
    entry.kind = row.kind;
    // Only filters keep the table's id, so a lookup can never confuse a submenu or a separator
    // with a filter, whatever its row says.
    entry.id = row.kind == kCatalogueFilter ? row.id : -1;
    // Closing rows and separators show no text: their name stays empty and their text id 0, which
    // also keeps CatalogueName from looking up a text for them.
    if (row.kind == kCatalogueOpen || row.kind == kCatalogueFilter) {
        entry.textId = row.text;
        entry.name = GetLocalizedText(row.text);
    }
    // The other kinds have a null identifier text, which must not reach the parser; their class
    // identifier keeps its default value.
    if (row.kind == kCatalogueFilter)
        entry.classAUID = cGUID::Parse(row.classAUID);
    entries.push_back(std::move(entry));
}

} // namespace

// Returns the same list on every call, and as a const reference, so callers can hold on to it or
// to its entries. Adding a filter to the catalogue means adding a table row; nothing else in this
// function changes.
const std::vector<cCatalogueEntry>& FilterCatalogue() {
    static std::vector<cCatalogueEntry> entries;
    static bool built = false;
    // The flag, not the list's size, tells whether the table has been read, so the rows are
    // appended once and later calls go straight to the return.
    if (!built) {
        built = true;
        entries.reserve(16);
        for (const cCatalogueRow& row : kCatalogueRows)
            AppendEntry(entries, row);
    }
    return entries;
}

// Searches the list from the front, which is quick enough for one menu choice. The result points
// into the program-wide list: it stays valid because nothing is appended after the first build,
// and the caller must not delete it.
const cCatalogueEntry* FindCatalogueEntry(int32_t id) {
    for (const cCatalogueEntry& entry : FilterCatalogue())
        if (entry.kind == kCatalogueFilter && entry.id == id)
            return &entry;
    // Reached for ids without a filter, such as 0 or 91, and for -1: entries of other kinds do
    // carry -1, but the kind test skips them.
    return nullptr;
}

namespace {

// An entry's name; one read before the texts were loaded is read again (else every group would merge into one
// unnamed submenu).
cWString CatalogueName(const cCatalogueEntry& entry) {
    // The text read again is returned but not stored, since the entry is const; an entry with an
    // empty name is therefore looked up each time a menu is built. A text id of 0 marks an entry
    // without text and is not looked up.
    return entry.name.IsEmpty() && entry.textId != 0 ? GetLocalizedText(entry.textId) : entry.name;
}

} // namespace

// Walks the flat list once. An opening entry makes the items after it land in its submenu until
// the matching closing entry, so the table must keep the two in pairs; a missing close would nest
// the next group inside the current one.
cAIMenu* BuildAddFilterMenu(const cFilterStack& stack) {
    const std::vector<cCatalogueEntry>& catalogue = FilterCatalogue();
    auto menu = std::make_unique<cAIMenu>();
    // Read once so that both mode items agree: exactly one of them gets the mark.
    const bool simple = stack.GetSingleFilterMode() != 0;
    // The normal mode comes first in the menu although its id, 10001, is the higher one. The order
    // of the items and the order of the ids are independent.
    menu->AddItem(GetLocalizedText(kTextModeNormal), kMenuIdSimpleModeOff,
                  kMenuItemRadio | kMenuItemNoSplit | (simple ? 0u : kMenuItemMarked), nullptr, nullptr);
    menu->AddItem(GetLocalizedText(kTextModeSimple), kMenuIdSimpleModeOn,
                  kMenuItemRadio | kMenuItemNoSplit | (simple ? kMenuItemMarked : 0u), nullptr, nullptr);
    menu->AddSeparator();
    for (const cCatalogueEntry& entry : catalogue) {
        switch (entry.kind) {
        case kCatalogueOpen:
            menu->PushPath(CatalogueName(entry));
            break;
        case kCatalogueClose:
            menu->PopPath();
            break;
        case kCatalogueSeparator:
            menu->AddSeparator();
            break;
        case kCatalogueFilter: {
            // A class that is not built into the program cannot be added: its item says so by being disabled.
            const bool built = !RegisteredFilterName(entry.classAUID).IsEmpty();
            // The item carries the entry's own id rather than its position, so rows can be moved
            // in the table without changing what a chosen id means.
            menu->AddItem(CatalogueName(entry), entry.id, kMenuItemEscapeSlash | (built ? 0u : kMenuItemDisabled), nullptr,
                          nullptr);
            break;
        }
        // A kind without a case adds nothing to the menu.
        default:
            break;
        }
    }
    // Until here the menu is held by the unique pointer; releasing it hands ownership to the
    // caller.
    return menu.release();
}

// Creates the filter first and touches the stack only afterwards, so every failing path returns
// null with the stack as it was. The stack holds the new filter; the returned pointer is for the
// caller's use, not for deletion.
cFilter* AddFilterById(cFilterStack& stack, int32_t id) {
    // Keeps the two mode ids, 10000 and 10001, and negative ids away from the lookup. Ids such as
    // 0, 91 or 9999 pass this test and are turned down by the lookup instead.
    if (id < 0 || id >= kMenuIdSimpleModeOn)
        return nullptr;
    const cCatalogueEntry* entry = FindCatalogueEntry(id);
    if (entry == nullptr)
        return nullptr;
    // This can fail even for an id found in the catalogue: the table lists classes by identifier,
    // and one that is not registered gives null. It must come before the deletion below, or a
    // failure in simple mode would leave an empty stack.
    cFilter* filter = CreateFilter(entry->classAUID, cGUID(), &stack, nullptr);
    if (filter == nullptr)
        return nullptr;
    // In simple mode the stack holds one filter: the new one replaces those before it.
    if (stack.GetSingleFilterMode() != 0)
        stack.DeleteAllFilters();
    // The filter goes behind those already there. In simple mode the stack has just been emptied,
    // so it ends up as the only one.
    stack.AddFilter(filter);
    stack.SetModified(true);
    return filter;
}

// Sorts the id into ranges: negative does nothing, below 10000 adds a filter, 10001 and 10000 set
// the mode. The selected filter matters only when the simple mode is switched on, and it may be
// null.
void RunAddFilterMenuItem(cFilterStack& stack, int32_t id, cFilter* selected) {
    if (id < 0)
        return;
    if (id < kMenuIdSimpleModeOn) {
        AddFilterById(stack, id);
        return;
    }
    // Leaving the simple mode removes nothing: the one filter stays, and filters added later line
    // up behind it.
    if (id == kMenuIdSimpleModeOff) {
        stack.SetSingleFilterMode(0);
        return;
    }
    // Stops unknown ids above the mode ids, and also a second choice of the active simple mode,
    // which must not trim the stack again.
    if (id != kMenuIdSimpleModeOn || stack.GetSingleFilterMode() != 0)
        return;
    stack.SetSingleFilterMode(1);
    // Only the selected filter stays (the last one when none is selected).
    cFilter* kept = selected;
    // The selected filter counts only if it is in this stack. The pointer is merely compared here,
    // so null or a filter from elsewhere simply is not found.
    bool found = false;
    for (int32_t i = 0; i < stack.FilterCount() && !found; ++i)
        found = stack.FilterAt(i) == kept;
    if (!found)
        kept = stack.FilterAt(stack.FilterCount() - 1);
    // Runs from the end because a removal shifts the filters behind it, while the indices still to
    // be visited stay right. With filters a, b, c and b selected, index 2 removes c, index 1 keeps
    // b and index 0 removes a.
    for (int32_t i = stack.FilterCount() - 1; i >= 0; --i) {
        cFilter* filter = stack.FilterAt(i);
        // The stack lets go of the filter before it is deleted; one for which RemoveFilter returns
        // 0 is not deleted.
        if (filter != kept && stack.RemoveFilter(filter) != 0)
            delete filter;
    }
    stack.SetModified(true);
}

} // namespace nFilterStack
