#pragma once
// The search engine: finds projects, clips, layers and images by a part of their name and goes to the one chosen.
// Each kind of thing searched is a module registered by priority (highest first); each result is a match that knows
// its line, its kind's heading and how to go to what it found. "SearchEngine" opens the modal search window: a text
// field, whose every change runs a new search, over the list of results under their headings; a click on a result
// closes the window and goes there.
#include <cstdint>
#include <vector>

#include "foundation/guid.h"
#include "foundation/wide_string.h"

class cPointerArray;

namespace nSearchEngine {

class cSearchMatch {
public:
    virtual ~cSearchMatch() = default;
    virtual void Go() = 0;

    cWString mText;
    cWString mKindLabel;
    cGUID mKind;
};

class cSearchModule {
public:
    // Registers the module before the first one of a lower or equal priority.
    explicit cSearchModule(int32_t priority);
    virtual ~cSearchModule();
    cSearchModule(const cSearchModule&) = delete;
    cSearchModule& operator=(const cSearchModule&) = delete;
    // Appends the matches of the query (owned by the caller).
    virtual void Search(const cWString& query, std::vector<cSearchMatch*>& matches) = 0;

    int32_t mPriority;
};

// The registered modules in search order.
std::vector<cSearchModule*>& GetSearchModules();
// Deletes the matches there were and fills the list with every module's matches, in registry order.
void RunSearch(std::vector<cSearchMatch*>& matches, const cWString& query);
// True when the lower-cased query occurs in the lower-cased name; never for an empty query or name.
bool NameMatches(const cWString& name, const cWString& query);

} // namespace nSearchEngine

// The action's window.
void OpenSearchWindow();
