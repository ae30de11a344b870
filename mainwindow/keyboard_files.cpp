/*
 * Moves key bindings between the rows of a cKeyBinding table and text: entries of a configuration
 * section, ".cfg" keyboard files and a readable export. Loops over rows stop at the row whose key
 * name is null, so a table must have that row. A row owns its list as a malloc'ed copy; null means
 * unbound and is written as "none". Entries are named through KeyConfigName both in writing and in
 * reading, so the two directions agree. The functions that ask for a file go through one installed
 * callback and then use the path-taking ones.
 */
#include "mainwindow/keyboard_files.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "foundation/whole_file.h"
#include "mainwindow/action_table.h"
#include "mainwindow/key_table.h"
#include "mainwindow/key_texts.h"
#include "script/plugin_host.h"

namespace {

constexpr char16_t kKeyboardSection[] = u"Keyboard";
// The zero that ends the literal itself is the second zero that closes the filter list.
constexpr char16_t kCfgFilter[] = u"*.cfg\0*.cfg\0";
constexpr uint32_t kTextLoadKeysTitle = 19905;
constexpr uint32_t kTextSaveKeysTitle = 19906;
// Keyboard files larger than this are not keyboard files: they are not scanned for their lines.
constexpr int64_t kMaxKeyboardFileSize = 16 << 20;

tKeyboardFileQuestion gQuestion = nullptr;

// Uses malloc because rows release their lists with free. The length leaves out the closing zero:
// "Undo" has length 4 and takes 5 bytes. Null when there is no memory.
char* CopyTextPrefix(const char* text, size_t length) {
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text, length);
        copy[length] = '\0';
    }
    return copy;
}

char* CopyTextPrefix(const char* text) {
    return CopyTextPrefix(text, std::strlen(text));
}

// A configuration value as a row's list: null for "none" (any case), else a private copy.
char* ListFromValue(const cWString& value) {
    if (value.EqualsNoCase(u"none"))
        return nullptr;
    const cNarrowText narrow(value);
    return CopyTextPrefix(narrow.Data(), size_t(narrow.Length()));
}

// The counterpart of ListFromValue. A list that is empty but not null gives an empty value, not
// "none".
cWString ValueOfRow(const cKeyBinding& row) {
    return row.actionList != nullptr ? MultiByteToWString(row.actionList, 0) : cWString(u"none");
}

// The line of each entry of section "Keyboard", by lower-cased key, read as the configuration file reads its lines:
// blanks before a key skipped, the key up to '=', a header "[name]". A key given twice keeps its last line.
std::map<std::u16string, int32_t> KeyboardEntryLines(const cFilePath& path) {
    std::map<std::u16string, int32_t> lines;
    std::vector<char> bytes;
    if (ReadWholeFile(path, kMaxKeyboardFileSize, bytes) != 0)
        return lines;
    // A byte-order mark left in place would hide the '[' of a header on the first line.
    size_t start = bytes.size() >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    bool inKeyboard = false;
    // The number advances in the loop head, so blank lines and headers skipped by continue are
    // counted too.
    for (int32_t number = 1; start < bytes.size(); ++number) {
        size_t end = start;
        while (end < bytes.size() && bytes[end] != '\n')
            ++end;
        const std::string line(bytes.data() + start, end - start);
        // When the last line has no line feed, start becomes one more than the size, which also
        // ends the loop.
        start = end + 1;
        size_t first = 0;
        while (first < line.size() && (line[first] == ' ' || line[first] == '\t'))
            ++first;
        if (first >= line.size())
            continue;
        if (line[first] == '[') {
            // Without a ']' the position is npos: substr then runs to the line's end, and the npos
            // test below leaves the Keyboard section.
            const size_t close = line.find(']', first + 1);
            const cWString name = MultiByteToWString(line.substr(first + 1, close - first - 1).c_str(), 1);
            inKeyboard = close != std::string::npos && name.EqualsNoCase(kKeyboardSection);
            continue;
        }
        // Blanks before '=' belong to the key: "c =x" gives "c ". The "\r" of a blank CR LF line
        // has no '=' and is skipped here.
        const size_t equals = line.find('=', first);
        if (!inKeyboard || equals == std::string::npos)
            continue;
        cWString key;
        MultiByteToWString(line.substr(first, equals - first).c_str(), 1).ToLower(key);
        lines[std::u16string(key.View())] = number;
    }
    return lines;
}

} // namespace

void ReadKeyBindings(const cConfigFileInterface& file, const cWString& section, const cWString& prefix) {
    for (cKeyBinding* row = KeyTable; row->keyName != nullptr; ++row) {
        const cWString& value = file.GetValue(section, prefix + KeyConfigName(row->keyName));
        if (value.IsEmpty())
            continue;
        std::free(row->actionList);
        row->actionList = ListFromValue(value);
    }
}

void WriteKeyBindings(cConfigFileInterface& file, const cWString& section, const cWString& prefix) {
    for (const cKeyBinding* row = KeyTable; row->keyName != nullptr; ++row)
        file.SetString(section, prefix + KeyConfigName(row->keyName), ValueOfRow(*row));
}

int32_t CountKeyRows(const cKeyBinding* table) {
    int32_t count = 0;
    while (table[count].keyName != nullptr)
        ++count;
    return count;
}

cKeyBinding* CopyKeyTable() {
    const int32_t count = CountKeyRows(KeyTable);
    // The zeroed extra row is the end row. Rows not yet filled look like end rows too, so a
    // half-made copy can be passed to FreeKeyTableCopy.
    auto* table = static_cast<cKeyBinding*>(std::calloc(size_t(count) + 1, sizeof(cKeyBinding)));
    if (table == nullptr)
        return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        table[i].keyName = CopyTextPrefix(KeyTable[i].keyName);
        table[i].actionList = KeyTable[i].actionList != nullptr ? CopyTextPrefix(KeyTable[i].actionList) : nullptr;
        if (table[i].keyName == nullptr || (KeyTable[i].actionList != nullptr && table[i].actionList == nullptr)) {
            // If the name failed but the list was copied, FreeKeyTableCopy stops at this row and
            // would not reach the list. Null afterwards, so that a row whose name did succeed does
            // not have its list freed twice.
            std::free(table[i].actionList);
            table[i].actionList = nullptr;
            FreeKeyTableCopy(table);
            return nullptr;
        }
    }
    return table;
}

// For tables from CopyKeyTable only: it frees the key names and the array as well as the lists.
void FreeKeyTableCopy(cKeyBinding* table) {
    if (table == nullptr)
        return;
    for (cKeyBinding* row = table; row->keyName != nullptr; ++row) {
        std::free(const_cast<char*>(row->keyName));
        std::free(row->actionList);
    }
    std::free(table);
}

// The old list is freed before the new one is copied, so list must not point into the row's own
// list.
void SetKeyRowList(cKeyBinding& row, const char* list) {
    std::free(row.actionList);
    row.actionList = list != nullptr ? CopyTextPrefix(list) : nullptr;
}

void ClearKeyTable(cKeyBinding* table) {
    for (cKeyBinding* row = table; row->keyName != nullptr; ++row)
        SetKeyRowList(*row, nullptr);
}

const char* FindDefaultKeyBinding(const char* keyName) {
    for (const cDefaultKeyBinding* pair = DefaultKeyBindings; pair->keyName != nullptr; ++pair)
        if (EqualsAsciiNoCase(pair->keyName, keyName))
            return pair->actionList;
    return nullptr;
}

void ResetKeyTableToDefaults(cKeyBinding* table) {
    for (cKeyBinding* row = table; row->keyName != nullptr; ++row)
        SetKeyRowList(*row, FindDefaultKeyBinding(row->keyName));
}

int32_t SaveKeyboardFileTo(const cKeyBinding* table, const cFilePath& path) {
    cFilePath target(path);
    target.SetExtensionName(u"cfg");
    std::string text = "[Keyboard]\n";
    for (const cKeyBinding* row = table; row->keyName != nullptr; ++row) {
        // The escaped name keeps the line readable: a raw "=" would end the key at once, and a raw
        // "[" would start a header.
        text += cNarrowText(KeyConfigName(row->keyName)).View();
        text += '=';
        text += row->actionList != nullptr ? row->actionList : "none";
        text += '\n';
    }
    return WriteWholeFile(target, text.data(), text.size());
}

int32_t LoadKeyboardFileFrom(cKeyBinding* table, const cFilePath& path) {
    cConfigFile file(path);
    // Checked before ClearKeyTable, so a failed load leaves the table as it was.
    if (!file.HasSection(kKeyboardSection))
        return FourCC("open");
    const std::map<std::u16string, int32_t> lines = KeyboardEntryLines(path);
    std::vector<int32_t> refused;
    ClearKeyTable(table);
    for (cKeyBinding* row = table; row->keyName != nullptr; ++row) {
        const cWString key = KeyConfigName(row->keyName);
        const cWString& value = file.GetValue(kKeyboardSection, key);
        // ReadKeyBindings keeps the key on an empty value; here the row was just cleared, so
        // skipping it leaves it unbound.
        if (value.IsEmpty() || value.EqualsNoCase(u"none"))
            continue;
        const cNarrowText narrow(value);
        // Counted in bytes: 254 pass, 255 are refused.
        if (narrow.Length() > kKeyboardFileListMax) {
            // A list cut at the buffer's end could end in half a name: the entry is left out whole.
            cWString lower;
            key.ToLower(lower);
            // The map's keys are lower-cased, so the name must be too.
            const auto line = lines.find(std::u16string(lower.View()));
            refused.push_back(line != lines.end() ? line->second : 0);
            continue;
        }
        // Nothing to free first: ClearKeyTable left each list null.
        row->actionList = CopyTextPrefix(narrow.Data(), size_t(narrow.Length()));
    }
    if (!refused.empty()) {
        cWString message = cWString::Format(u"The keyboard file \"%s\" has lists longer than %d characters, which "
                                            u"were not read; their keys stay unbound:",
                                            path.GetNarrowText(), int32_t(kKeyboardFileListMax));
        for (size_t i = 0; i < refused.size(); ++i)
            message += cWString::Format(i == 0 ? u" line %d" : u", line %d", refused[i]);
        message += u".";
        nBase::nUserInteraction::WarningDefaultButton(message);
    }
    // Refused entries still count as a successful load, so LoadKeyboardFile goes on to tell the
    // plug-ins.
    return 0;
}

void SetKeyboardFileQuestion(tKeyboardFileQuestion question) {
    gQuestion = question;
}

bool AskKeyboardFile(bool save, const cWString& title, const char16_t* filters, cWString& path) {
    return gQuestion != nullptr && gQuestion(save, title, filters, path);
}

bool SaveKeyboardFile(const cKeyBinding* table) {
    cWString path;
    if (!AskKeyboardFile(true, nBase::nUserInteraction::LocalizedText(kTextSaveKeysTitle), kCfgFilter, path))
        return false;
    SaveKeyboardFileTo(table, cFilePath(path));
    return true;
}

bool LoadKeyboardFile(cKeyBinding* table) {
    cWString path;
    if (!AskKeyboardFile(false, nBase::nUserInteraction::LocalizedText(kTextLoadKeysTitle), kCfgFilter, path))
        return false;
    cFilePath file(path);
    if (LoadKeyboardFileFrom(table, file) != 0)
        return false;
    // Plug-ins hear of the set loaded, by its name: the file's name without its extension.
    file.RemoveExtension();
    BroadcastKeyboardSet(file.GetFileName());
    return true;
}

int32_t ExportShortcutList(const cFilePath& path) {
    const std::string dashes(38, '-');
    std::string text = "\r\n" + dashes + "\r\nAll Available commands\r\n" + dashes + "\r\n";
    for (const cActionEntry* row = BuiltInActionTable; row->name != nullptr; ++row) {
        // A row without a label still gives its empty line, so line positions follow the table.
        if (row->label != nullptr)
            text += cNarrowText(*row->label, true).View();
        text += "\r\n";
    }
    text += "\r\n\r\n" + dashes + "\r\nShortcuts\r\n" + dashes + "\r\n\r\n";
    for (const cKeyBinding* row = KeyTable; row->keyName != nullptr; ++row) {
        // "none" stands only for a null list; a bound list that names no action shows an empty
        // text.
        const cWString list = row->actionList != nullptr ? FormatActionListText(row->actionList) : cWString(u"none");
        const cWString line = u"\"" + FormatShortcutText(KeyNameText(row->keyName)) + u"\" = " + list;
        text += cNarrowText(line, true).View();
        text += "\r\n";
    }
    return WriteWholeFile(path, text.data(), text.size());
}
