/*
 * Font families and their styles and scripts are listed once from the windowing system, kept for
 * the run of the program and served by index. The first call of any public function here fills the
 * family table; the first question about a family's styles or scripts fills both of its lists. The
 * getters go through shared lookup helpers that turn a bad index into null, and then return an
 * empty name, a zero or a default description. Names are returned by reference into the table,
 * which works because entries stay in place once made.
 */
#include "image/vector_font_list.h"

#include <mutex>
#include <vector>

namespace {

// A style or a script of a family: its name and its value (style flags or character set).
struct cFontOption {
    cWString name;
    int32_t value = 0;
};

struct cFontFamily {
    // Comes from the first report of the family, so its character set and style flags are those of
    // that report alone.
    nWindowingSystem::cVectorialFontInfo info;
    // Filled on the first question about them: most callers only look families up by name.
    bool stylesMade = false;
    std::vector<cFontOption> styles;
    std::vector<cFontOption> scripts;
};

struct cVectorFontTable {
    // Guards the building of families, while stylesLock guards the style and script lists of all
    // families.
    std::once_flag made;
    std::vector<cFontFamily> families; // never resized once made
    std::mutex stylesLock;
};

// Adds the entry unless one of that value is there, keeping the list in value order.
void AddVectorFontEntry(std::vector<cFontOption>& list, const cWString& name, int32_t value) {
    // Stops at the first value not below the new one, which is either the duplicate or the place
    // to insert. Adding 700, 400 and 700 again leaves 400, 700, with the first name given for 700.
    auto at = list.begin();
    while (at != list.end() && at->value < value) {
        ++at;
    }
    if (at == list.end() || at->value != value) {
        list.insert(at, cFontOption{name, value});
    }
}

cVectorFontTable& VectorFontTable() {
    static cVectorFontTable table;
    // Threads that arrive during the first call wait here until the list is complete, so none sees
    // a partial table.
    std::call_once(table.made, [] {
        // Families come once per character set, in name order: the first report of a family gives its description.
        nWindowingSystem::EnumerateFontFamilies(
            [](void* data, const cFilePath&, const cWString& name, int32_t, int32_t charset, int32_t styleFlags) {
                auto* families = static_cast<std::vector<cFontFamily>*>(data);
                // Compares with the last family alone, so it relies on the reports of one family
                // following each other. Case is ignored.
                if (families->empty() || families->back().info.mFaceName.CompareNoCase(name) != 0) {
                    families->push_back(cFontFamily{{name, charset, styleFlags}, false, {}, {}});
                }
            },
            &table.families);
    });
    return table;
}

const cFontFamily* VectorFontFamily(int32_t index) {
    const std::vector<cFontFamily>& families = VectorFontTable().families;
    return index >= 0 && size_t(index) < families.size() ? &families[size_t(index)] : nullptr;
}

// The family with its styles and scripts listed.
const cFontFamily* VectorFontFamilyWithStyles(int32_t index) {
    cVectorFontTable& table = VectorFontTable();
    if (index < 0 || size_t(index) >= table.families.size())
        return nullptr;
    cFontFamily& family = table.families[size_t(index)];
    // Taken before stylesMade is read, so a second thread waits for the lists rather than filling
    // them twice.
    std::lock_guard<std::mutex> hold(table.stylesLock);
    if (!family.stylesMade) {
        // Each report pairs a script with a style, so the same values come repeatedly, and
        // AddVectorFontEntry keeps one entry of each.
        nWindowingSystem::EnumerateFontStyles(
            family.info.mFaceName,
            [](void* data, const cWString&, const cWString& scriptName, int32_t charset, const cWString& styleName,
               int32_t styleFlags) {
                auto* entry = static_cast<cFontFamily*>(data);
                AddVectorFontEntry(entry->styles, styleName, styleFlags);
                AddVectorFontEntry(entry->scripts, scriptName, charset);
            },
            &family);
        // From here on the lists do not change, which is why callers may read them after the lock
        // is released.
        family.stylesMade = true;
    }
    return &family;
}

// n is a position in value order, not a style flag or character set. A null list is accepted, so
// callers can pass on a failed family lookup directly.
const cFontOption* VectorFontEntry(const std::vector<cFontOption>* list, int32_t n) {
    return list != nullptr && n >= 0 && size_t(n) < list->size() ? &(*list)[size_t(n)] : nullptr;
}

const cWString& VectorFontEntryName(const std::vector<cFontOption>* list, int32_t value) {
    // Static, because the function returns a reference that has to outlive the call.
    static const cWString empty;
    if (list != nullptr) {
        for (const cFontOption& entry : *list) {
            if (entry.value == value) {
                return entry.name;
            }
        }
    }
    return empty;
}

const std::vector<cFontOption>* VectorFontStyles(int32_t font) {
    const cFontFamily* family = VectorFontFamilyWithStyles(font);
    return family != nullptr ? &family->styles : nullptr;
}

const std::vector<cFontOption>* VectorFontScripts(int32_t font) {
    const cFontFamily* family = VectorFontFamilyWithStyles(font);
    return family != nullptr ? &family->scripts : nullptr;
}

// Gives the getters that return a reference something lasting to refer to when an index is out of
// range.
const cWString gVectorFontNoName;

} // namespace

int32_t GetVectorFontCount() {
    return int32_t(VectorFontTable().families.size());
}

const cWString& GetFontFamilyName(int32_t index) {
    const cFontFamily* family = VectorFontFamily(index);
    return family != nullptr ? family->info.mFaceName : gVectorFontNoName;
}

nWindowingSystem::cVectorialFontInfo GetVectorFontInfo(int32_t index) {
    const cFontFamily* family = VectorFontFamily(index);
    return family != nullptr ? family->info : nWindowingSystem::cVectorialFontInfo();
}

// Matches on the face name alone, ignoring case; the character set and style flags of info play no
// part. The -1 for an unknown name can be passed to the other functions, which treat it as out of
// range.
int32_t FindVectorFontIndex(const nWindowingSystem::cVectorialFontInfo& info) {
    const std::vector<cFontFamily>& families = VectorFontTable().families;
    for (size_t i = 0; i < families.size(); ++i) {
        if (families[i].info.mFaceName.CompareNoCase(info.mFaceName) == 0) {
            return int32_t(i);
        }
    }
    return -1;
}

int32_t GetVectorFontStyleCount(int32_t font) {
    const std::vector<cFontOption>* styles = VectorFontStyles(font);
    return styles != nullptr ? int32_t(styles->size()) : 0;
}

const cWString& GetVectorFontStyle(int32_t font, int32_t n) {
    const cFontOption* entry = VectorFontEntry(VectorFontStyles(font), n);
    return entry != nullptr ? entry->name : gVectorFontNoName;
}

// An entry whose value is 0 gives the same answer as a missing one; compare n with
// GetVectorFontStyleCount to tell them apart.
int32_t GetVectorFontStyleFlags(int32_t font, int32_t n) {
    const cFontOption* entry = VectorFontEntry(VectorFontStyles(font), n);
    return entry != nullptr ? entry->value : 0;
}

int32_t GetVectorFontScriptCount(int32_t font) {
    const std::vector<cFontOption>* scripts = VectorFontScripts(font);
    return scripts != nullptr ? int32_t(scripts->size()) : 0;
}

const cWString& GetVectorFontScript(int32_t font, int32_t n) {
    const cFontOption* entry = VectorFontEntry(VectorFontScripts(font), n);
    return entry != nullptr ? entry->name : gVectorFontNoName;
}

int32_t GetVectorFontScriptCharset(int32_t font, int32_t n) {
    const cFontOption* entry = VectorFontEntry(VectorFontScripts(font), n);
    return entry != nullptr ? entry->value : 0;
}

// Looks up by the exact flag value rather than by position, and gives an empty name if the family
// has no such style.
const cWString& GetFontStyleName(int32_t font, int32_t styleFlags) {
    return VectorFontEntryName(VectorFontStyles(font), styleFlags);
}

const cWString& GetFontScriptName(int32_t font, int32_t charset) {
    return VectorFontEntryName(VectorFontScripts(font), charset);
}
