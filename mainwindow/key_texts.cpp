#include "mainwindow/key_texts.h"

#include <cctype>
#include <cstring>
#include <string>

#include "foundation/user_interaction.h"
#include "mainwindow/action_table.h"
#include "mainwindow/key_table.h"

namespace {

// The words of key names that have a localised display text, in the order they are tried at each position.
struct cKeyToken {
    const char16_t* token;
    uint32_t textId;
};
constexpr cKeyToken kKeyTokens[] = {
    {u"shift", 19950},  {u"ctrl", 19951},      {u"alt", 19952},    {u"cmd", 19972},           {u"up", 19953},
    {u"down", 19954},   {u"left", 19955},      {u"right", 19956},  {u"space", 19957},         {u"tab", 19958},
    {u"home", 19959},   {u"end", 19960},       {u"insert", 19961}, {u"Page Up", 19962},       {u"Page Down", 19963},
    {u"escape", 19964}, {u"Backspace", 19965}, {u"del", 19966},    {u"Middle Button", 19969},
};

char16_t LowerAscii16(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

// The length of the token when the text at that position begins with it (ASCII case ignored), else 0.
int32_t TokenAt(const cWString& text, int32_t at, const char16_t* token) {
    int32_t length = 0;
    for (; token[length] != 0; ++length) {
        if (at + length >= text.Length() || LowerAscii16(text[at + length]) != LowerAscii16(token[length]))
            return 0;
    }
    return length;
}

// Whether a row of the table in use has exactly that name.
bool NamesAction(const char* name) {
    return FindActionRow(name) != nullptr;
}

} // namespace

cWString KeyNameText(const char* keyName) {
    // Key names are Windows-1252 text whose characters beyond ASCII lie where Latin-1 has them.
    cWString name;
    for (const char* c = keyName; *c != '\0'; ++c)
        name += char16_t(static_cast<unsigned char>(*c));
    return name;
}

cWString FormatShortcutText(const cWString& keyName) {
    cWString text;
    for (int32_t at = 0; at < keyName.Length();) {
        int32_t length = 0;
        for (const cKeyToken& token : kKeyTokens) {
            length = TokenAt(keyName, at, token.token);
            if (length == 0)
                continue;
            const cWString& local = nBase::nUserInteraction::LocalizedText(token.textId);
            // Without a localised text the word stays as the key name has it.
            text += local.IsEmpty() ? cWString(keyName.Text() + at, length) : local;
            break;
        }
        if (length == 0) {
            text += keyName[at];
            length = 1;
        }
        at += length;
    }
    return text;
}

cWString FormatActionListText(const char* list) {
    cWString text;
    if (list == nullptr)
        return text;
    const size_t size = std::strlen(list);
    if (size + 1 > size_t(kActionListBufferSize))
        return text;
    char buffer[kActionListBufferSize];
    std::memcpy(buffer, list, size + 1);
    bool first = true;
    const auto add = [&](const char* item) {
        // An empty item (a trailing comma, two commas) or a name of no action runs nothing: it shows nothing.
        if (*item == '\0' || !NamesAction(item))
            return;
        if (!first)
            text += u" + ";
        text += FindActionLabel(item);
        first = false;
    };
    char* item = buffer;
    for (char* c = buffer; *c != '\0'; ++c) {
        if (*c != ',' || c[1] == '\0')
            continue;
        *c = '\0';
        add(item);
        while (std::isspace(static_cast<unsigned char>(c[1])))
            ++c;
        item = c + 1;
    }
    // A comma that ends the list closes the last item without starting another.
    const size_t last = std::strlen(item);
    if (last > 0 && item[last - 1] == ',')
        item[last - 1] = '\0';
    add(item);
    return text;
}

cWString GetActionShortcuts(const cWString& text) {
    for (const cKeyBinding* row = KeyTable; row->keyName != nullptr; ++row) {
        if (row->actionList != nullptr && MultiByteToWString(row->actionList, 0).EqualsNoCase(text))
            return KeyNameText(row->keyName);
    }
    return cWString();
}

const char* FindKeyOfActionList(const char* text) {
    if (text == nullptr)
        return nullptr;
    for (const cKeyBinding* row = KeyTable; row->keyName != nullptr; ++row) {
        if (row->actionList != nullptr && EqualsAsciiNoCase(row->actionList, text))
            return row->keyName;
    }
    return nullptr;
}

cWString DescribeKeyEvent(const cWString& keyText, int32_t code, uint32_t modifiers) {
    if ((code & kKeyCodeReleased) != 0)
        return cWString();
    const cWString name = MakeKeyName(code, keyText, modifiers);
    if (name.IsEmpty())
        return cWString();
    std::string narrow;
    for (int32_t i = 0; i < name.Length(); ++i)
        narrow += name[i] < 256 ? char(name[i]) : '?';
    const cKeyBinding* row = FindKeyBinding(narrow.c_str());
    if (row == nullptr || row->actionList == nullptr || row->actionList[0] == '\0')
        return cWString();
    return GetActionLabel(MultiByteToWString(row->actionList, 0));
}
