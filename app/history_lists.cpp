#include "app/history_lists.h"

#include "config/config_access.h"
#include "foundation/wide_string_list.h"

namespace {

constexpr char16_t kFileSection[] = u"FileHisto";
constexpr char16_t kTypedTextSection[] = u"TextHisto";

cWStringList gRecentProjects;
cWStringList gTextHistory;

cWString ProjectKey(int32_t number) {
    return cWString::Format(u"Project %d", number);
}

cWString TextKey(int32_t number) {
    return cWString::Format(u"Text %d", number);
}

// Writes the first entries of the list under consecutive numbers and empties it. An entry the file refuses (a line
// break in a typed text) is left out without using up a number: a gap would end the reading there and lose every
// entry after it. The key after the last one written is removed, so that older keys beyond it are not read back as
// part of the list.
void SaveList(cWStringList& list, const char16_t* section, cWString (*key)(int32_t)) {
    int32_t number = 0;
    for (int32_t i = 0; i < list.Count() && number < kHistoryListSaveLimit; ++i)
        if (!list[i].IsEmpty() && SetConfigString(section, key(number), list[i]) == 1)
            ++number;
    if (number > 0)
        if (cConfigFile* config = GetConfigFile(nullptr))
            config->RemoveKey(section, key(number));
    list.Clear();
}

} // namespace

void AddRecentProject(const cWString& path) {
    for (int32_t i = 0; i < gRecentProjects.Count(); ++i) {
        if (gRecentProjects[i].EqualsNoCase(path)) {
            const cWString entry = gRecentProjects[i];
            gRecentProjects.RemoveRange(i, 1);
            gRecentProjects.InsertAt(0, entry, 1);
            return;
        }
    }
    gRecentProjects.InsertAt(0, path, 1);
}

cWString GetRecentProject(int32_t index) {
    if (index < 0 || index >= gRecentProjects.Count())
        return cWString();
    return gRecentProjects[index];
}

void LoadRecentProjects() {
    for (int32_t number = 0;; ++number) {
        const cWString path = GetConfigString(kFileSection, ProjectKey(number), cWString());
        if (path.IsEmpty())
            break;
        gRecentProjects.Append(path, 1);
    }
}

void SaveRecentProjects() {
    SaveList(gRecentProjects, kFileSection, ProjectKey);
}

void AddTextHistory(const cWString& text) {
    for (int32_t i = 0; i < gTextHistory.Count(); ++i) {
        if (gTextHistory[i] == text) {
            gTextHistory.RemoveRange(i, 1);
            break;
        }
    }
    gTextHistory.InsertAt(0, text, 1);
}

const cWString* GetTextHistoryEntry(int32_t index) {
    if (index < 0 || index >= gTextHistory.Count())
        return nullptr;
    return &gTextHistory[index];
}

void LoadTextHistory() {
    char buffer[kTypedTextReadBuffer];
    for (int32_t number = 0;; ++number) {
        if (GetConfigStringA(kTypedTextSection, TextKey(number), buffer, cWString(), kTypedTextReadBuffer) <= 0)
            break;
        const cWString text = MultiByteToWString(buffer, 0);
        bool listed = false;
        for (int32_t i = 0; i < gTextHistory.Count() && !listed; ++i)
            listed = gTextHistory[i] == text;
        if (!listed)
            gTextHistory.Append(text, 1);
    }
}

void SaveTextHistory() {
    // The texts are kept in the system's code page.
    for (int32_t i = 0; i < gTextHistory.Count(); ++i)
        gTextHistory[i] = MultiByteToWString(cNarrowText(gTextHistory[i]).Data(), 0);
    SaveList(gTextHistory, kTypedTextSection, TextKey);
}
