#include "app/system_dialogs.h"

#include "foundation/file_path.h"
#include "foundation/user_interaction.h"

namespace {

// The filter list as one line: its entries (pairs of a description and a pattern) from the chosen pair on, then
// those before it. A list that is not ended by a second zero is read up to its first empty entry all the same.
cWString DescribeFilters(const char16_t* filters, int32_t filterIndex) {
    if (filters == nullptr)
        return cWString();
    cWString entries[64];
    int32_t count = 0;
    for (const char16_t* entry = filters; *entry != 0 && count < 64; ++count) {
        entries[count] = cWString(entry);
        while (*entry != 0)
            ++entry;
        ++entry;
    }
    const int32_t pairs = count / 2;
    if (pairs == 0)
        return cWString();
    const int32_t first = filterIndex >= 0 && filterIndex < pairs ? filterIndex : 0;
    cWString text;
    for (int32_t i = 0; i < pairs; ++i) {
        const int32_t pair = (first + i) % pairs;
        if (!text.IsEmpty())
            text += u"; ";
        text += entries[2 * pair] + u" (" + entries[2 * pair + 1] + u")";
    }
    return text;
}

cWString JoinLines(const cWString& first, const cWString& second) {
    if (first.IsEmpty())
        return second;
    if (second.IsEmpty())
        return first;
    return first + u"\n" + second;
}

// The answer as a full path: an absolute text stands, a relative one is taken within the base folder.
cFilePath ResolveAnswer(const cWString& answer, const cFilePath& base) {
    if (!answer.IsEmpty() && answer[0] == u'/')
        return cFilePath(answer);
    return cFilePath::Combine(base, answer);
}

} // namespace

int32_t RunSystemFileDialog(bool save, cWString& folder, cWString& file, const cWString& title, const cWString& unused,
                            const char16_t* filters, int32_t filterIndex) {
    (void)unused;
    // Where the question starts, and the name it proposes.
    cFilePath start;
    cWString proposed;
    if (folder.IsEmpty()) {
        const cFilePath named(file);
        start = named.IsDirectory() ? named : named.GetParent();
    } else {
        const cFilePath named(folder);
        if (named.IsDirectory()) {
            start = named;
        } else {
            start = named.GetParent();
            proposed = named.GetFileName();
        }
    }
    cWString answer = start.GetComponentCount() > 0 ? cFilePath::Combine(start, proposed).GetText() : proposed;
    const cWString message = JoinLines(title, DescribeFilters(filters, filterIndex));
    if (!nBase::nUserInteraction::AskText(message, answer))
        return 0;
    answer.TrimLeft();
    if (answer.IsEmpty())
        return 0;
    const cFilePath chosen = ResolveAnswer(answer, start);
    // The folder of the answer must exist, and the answer must name a file, not a folder.
    if (chosen.GetComponentCount() == 0 || chosen.IsDirectory() || !chosen.GetParent().IsDirectory())
        return 0;
    (void)save;
    file = chosen.GetText();
    folder = cWString();
    return 1;
}

int32_t RunSystemOpenDialog(cWString& folder, cWString& file, const cWString& title, const char16_t* filters,
                            int32_t filterIndex) {
    return RunSystemFileDialog(false, folder, file, title, cWString(), filters, filterIndex);
}

int32_t RunSystemSaveDialog(cWString& folder, cWString& file, const cWString& title, const char16_t* filters,
                            int32_t filterIndex) {
    return RunSystemFileDialog(true, folder, file, title, cWString(), filters, filterIndex);
}

bool BrowseForFolder(cWString& path, const cWString& title, const cWString& text) {
    cWString answer = path;
    if (!nBase::nUserInteraction::AskText(JoinLines(JoinLines(title, text), path), answer))
        return false;
    answer.TrimLeft();
    if (answer.IsEmpty())
        return false;
    const cFilePath chosen = ResolveAnswer(answer, cFilePath(path));
    if (chosen.GetComponentCount() == 0 || !chosen.IsDirectory())
        return false;
    path = chosen.GetText();
    return true;
}
