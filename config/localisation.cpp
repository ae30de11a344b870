#include "config/localisation.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "config/config_manager.h"
#include "config/product.h"
#include "config/system_message.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/intrusive_list.h"
#include "foundation/registry.h"
#include "foundation/result_code.h"
#include "foundation/system_info.h"
#include "foundation/user_interaction.h"
#include "foundation/whole_file.h"
#include "network/byte_string.h"
#include "network/signature.h"

namespace {

constexpr int32_t kSlots = 256;

} // namespace

// The levels of a table's tree. Not file-local: the table, which the header declares, holds them.
struct cTextLeaf {
    char* narrow[kSlots];
    cWString* wide[kSlots];
};
struct cTextLevel3 {
    cTextLeaf* slots[kSlots];
};
struct cTextLevel2 {
    cTextLevel3* slots[kSlots];
};

// The links come first: the list of loaded tables holds the table through them.
struct cLocalizedTextTable {
    cIntrusiveNode links;
    cTextLevel2* slots[kSlots];
};

namespace {

// Line reading leaves room for 7,999 bytes and the terminator; a longer line goes on as the next one.
constexpr int32_t kLineCapacity = 8000;
// A text holds at most this many bytes after its escapes are resolved (two NULs follow it in the narrow form).
constexpr size_t kMaxTextBytes = 8190;
// Localisation files are far smaller; anything beyond is refused rather than read into memory.
constexpr int64_t kMaxLocalisationFileBytes = 64 * 1024 * 1024;

constexpr const char16_t* kEnglishFileName = u"english.corvana.loc";
constexpr const char16_t* kLocSuffix = u".corvana.loc";

cLocalizedTextTable* gMainTable = nullptr;
cIntrusiveList gLoadedTables;

// The narrow empty text ends in two NULs, like every stored narrow text.
constexpr char kEmptyNarrow[2] = {0, 0};

const cWString& SharedEmptyText() {
    // Never destroyed: lookups may still run while other statics are torn down.
    static const cWString* const empty = new cWString();
    return *empty;
}

cLocalizedTextTable* TableOf(cIntrusiveNode* node) {
    return reinterpret_cast<cLocalizedTextTable*>(node);
}

// The leaf holding the identifier's texts, or null.
const cTextLeaf* FindLeaf(const cLocalizedTextTable* table, uint32_t id) {
    if (!table) {
        return nullptr;
    }
    const cTextLevel2* level2 = table->slots[id >> 24];
    if (!level2) {
        return nullptr;
    }
    const cTextLevel3* level3 = level2->slots[(id >> 16) & 0xFF];
    if (!level3) {
        return nullptr;
    }
    return level3->slots[(id >> 8) & 0xFF];
}

template <class T> T* NewZeroed() {
    return new (std::nothrow) T();
}

cLocalizedTextTable* NewTable() {
    cLocalizedTextTable* table = NewZeroed<cLocalizedTextTable>();
    if (table) {
        ZeroPair(&table->links);
    }
    return table;
}

void LinkTable(cLocalizedTextTable* table) {
    gLoadedTables.PushFront(&table->links);
}

// --- settings ---

int32_t CurrentUserHive() {
    return FourCC("cuch");
}

cWString RegistryValue(const char* name, const cWString& defaultValue) {
    return GetRegistryString(CurrentUserHive(), GetProductName(), name, defaultValue);
}

// The system's language word in lower case: the shipped files are named in lower case and file names are
// case-sensitive here.
cWString SystemLanguageWord() {
    cWString lower;
    nOS::GetUserLanguageName().ToLower(lower);
    return lower;
}

// --- finding files ---

const cFilePath& InstallFolder() {
    return cConfigManager::Get()->GetInstallFolder();
}

const cFilePath& PluginsFolder() {
    return cConfigManager::Get()->GetPluginsFolder();
}

// A name as the system would open it: absolute as it stands, relative in the process's working folder.
cFilePath PathInWorkingFolder(const cWString& name) {
    if (!name.IsEmpty() && (name[0] == u'/' || name[0] == u'\\')) {
        return cFilePath(name);
    }
    std::error_code error;
    const std::string folder = std::filesystem::current_path(error).string();
    cFilePath path(MultiByteToWString(error ? "/" : folder.c_str(), 1));
    path.Append(name);
    return path;
}

// The folder joined with the name less one leading separator; false when the folder is not known.
bool JoinedPath(const cFilePath& folder, const cWString& name, cFilePath& result) {
    if (folder.GetComponentCount() == 0) {
        return false;
    }
    cWString relative = name;
    if (!relative.IsEmpty() && (relative[0] == u'/' || relative[0] == u'\\')) {
        relative.Remove(0, 1);
    }
    result = cFilePath::Combine(folder, relative);
    return true;
}

// The first existing file among the name itself, the installation's "data" folder and the plug-in folder.
bool FindLocalisationFile(const cWString& name, cFilePath& found) {
    found = PathInWorkingFolder(name);
    if (found.IsFile()) {
        return true;
    }
    cFilePath dataFolder = InstallFolder();
    if (dataFolder.GetComponentCount() > 0) {
        dataFolder.AppendComponent(cWString(u"data"));
    }
    if (JoinedPath(dataFolder, name, found) && found.IsFile()) {
        return true;
    }
    return JoinedPath(PluginsFolder(), name, found) && found.IsFile();
}

// --- reading and checking ---

// The last file that was there but refused by its signature check, and why (for the start's message).
struct cRefusal {
    cWString path;
    int32_t result = 0;
};
cRefusal gLastRefusal;

// Why a signature check refused a file, in the user's words.
cWString RefusalReason(int32_t result) {
    switch (result) {
    case FourCC("open"):
        return u"its signature file (the same name with \".sig\") cannot be read";
    case FourCC("mod4"):
    case FourCC("bs64"):
        return u"its signature file is damaged";
    case FourCC("!sig"):
        return u"its signature does not match its contents (the file was changed or damaged)";
    case FourCC("!rsa"):
        return u"the installation's key to check signatures cannot be read";
    default: {
        const char code[5] = {char(uint32_t(result) >> 24), char(uint32_t(result) >> 16), char(uint32_t(result) >> 8),
                              char(result), 0};
        return cWString(u"its signature check failed (") + MultiByteToWString(code, 0) + u")";
    }
    }
}

// Checks bytes read from the path against the signature file beside it.
int32_t VerifyBytes(const cFilePath& path, const std::vector<char>& bytes) {
    cSignedDataCheck check;
    if (const int32_t result = check.Begin(cFilePath(path.GetText() + u".sig", path.GetFileSystem()))) {
        return result;
    }
    if (const int32_t result = check.Update(bytes.data(), int64_t(bytes.size()))) {
        return result;
    }
    return check.Finish();
}

// --- parsing ---

// Lines of a file with their line feeds and carriage returns removed; false at the end of the file or at a line
// that starts with a NUL byte.
class cLineSource {
public:
    cLineSource(const char* data, size_t size) : mData(data), mSize(size) {}

    // One line as a file's ReadLine gives it: at most kLineCapacity - 1 bytes, carriage returns left out, ended
    // after its line feed or at a NUL (which is taken but not kept).
    bool Next() {
        int32_t n = 0;
        while (n < kLineCapacity - 1 && mAt < mSize) {
            const char c = mData[mAt++];
            if (c == '\r') {
                continue;
            }
            if (c == '\0') {
                break;
            }
            mLine[n++] = c;
            if (c == '\n') {
                break;
            }
        }
        if (n <= 0) {
            return false;
        }
        int32_t end = n;
        while (end > 0 && (mLine[end - 1] == '\n' || mLine[end - 1] == '\r')) {
            --end;
        }
        mLine[end] = 0;
        mLength = end;
        return true;
    }
    // The next line that holds anything.
    bool NextNonEmpty() {
        while (Next()) {
            if (mLength > 0) {
                return true;
            }
        }
        return false;
    }
    const char* Line() const { return mLine; }

private:
    const char* mData;
    size_t mSize;
    size_t mAt = 0;
    char mLine[kLineCapacity];
    int32_t mLength = 0;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A decimal number as the C library reads one: blanks, a sign, digits up to the first other character; clamped to
// the signed 32-bit range.
int32_t ReadIdentifier(const char* p) {
    while (IsBlank(*p)) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > int64_t(INT32_MAX) + 1) {
            value = int64_t(INT32_MAX) + 1; // far enough to clamp, and no overflow
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > INT32_MAX) {
        value = INT32_MAX;
    }
    return int32_t(value);
}

char Unescape(char c) {
    switch (c) {
    case '0':
        return 0;
    case 'n':
        return '\n';
    case 't':
        return '\t';
    default:
        return c; // '"', '\'', '\\' and every other character stand for themselves
    }
}

// The text that starts at p (just after its opening quote), with escapes resolved; a backslash at the end of the
// line continues on the next non-empty line of the source.
std::string ReadText(const char* p, cLineSource& lines) {
    std::string text;
    auto put = [&text](char c) {
        if (text.size() < kMaxTextBytes) {
            text.push_back(c);
        }
    };
    for (;;) {
        const char c = *p;
        if (c == 0 || c == '"') {
            break;
        }
        if (c != '\\') {
            put(c);
            ++p;
            continue;
        }
        if (p[1] == 0) {
            if (!lines.NextNonEmpty()) {
                break;
            }
            p = lines.Line();
            continue;
        }
        put(Unescape(p[1]));
        p += 2;
    }
    return text;
}

void ParseLines(const char* data, size_t size, cLocalizedTextTable* table, bool utf8) {
    std::unique_ptr<cLineSource> lines = std::make_unique<cLineSource>(data, size);
    while (lines->Next()) {
        const char* p = lines->Line();
        while (*p == ' ' || *p == '\t') {
            ++p;
        }
        if (*p != '$') {
            continue;
        }
        ++p;
        const uint32_t id = uint32_t(ReadIdentifier(p));
        const char* quote = std::strchr(p, '"');
        if (!quote) {
            continue;
        }
        std::string text = ReadText(quote + 1, *lines);
        if (utf8) {
            const cWString wide = MultiByteToWString(text.c_str(), 1);
            const cNarrowText narrow(wide, false);
            SetLocalizedText(table, id, narrow.Data(), narrow.Length(), wide);
        } else {
            // The narrow form keeps every NUL-separated part: the bytes and one NUL, the copy adds the second.
            text.push_back(0);
            SetLocalizedText(table, id, text.data(), int32_t(text.size()), MultiByteToWString(text.c_str(), 0));
        }
    }
}

void FreeTableContents(cLocalizedTextTable* table) {
    for (cTextLevel2*& level2 : table->slots) {
        if (!level2) {
            continue;
        }
        for (cTextLevel3*& level3 : level2->slots) {
            if (!level3) {
                continue;
            }
            for (cTextLeaf*& leaf : level3->slots) {
                if (!leaf) {
                    continue;
                }
                for (int32_t i = 0; i < kSlots; ++i) {
                    delete[] leaf->narrow[i];
                    delete leaf->wide[i];
                }
                delete leaf;
                leaf = nullptr;
            }
            delete level3;
            level3 = nullptr;
        }
        delete level2;
        level2 = nullptr;
    }
}

} // namespace

const cWString& GetLocalizedText(uint32_t id) {
    const cTextLeaf* leaf = FindLeaf(gMainTable, id);
    const cWString* text = leaf ? leaf->wide[id & 0xFF] : nullptr;
    return text ? *text : SharedEmptyText();
}

const char* GetLocalizedTextA(uint32_t id) {
    return GetLocalizedTextFromTable(nullptr, id);
}

const char* GetLocalizedTextFromTable(const cLocalizedTextTable* table, uint32_t id) {
    const cTextLeaf* leaf = FindLeaf(table ? table : gMainTable, id);
    const char* text = leaf ? leaf->narrow[id & 0xFF] : nullptr;
    return text ? text : kEmptyNarrow;
}

cWString GetLanguageName() {
    const cWString language = RegistryValue("language", SystemLanguageWord());
    return language.IsEmpty() ? cWString(u"english") : language;
}

cWString GetLocFileName() {
    const cWString name = RegistryValue("locfile", SystemLanguageWord() + kLocSuffix);
    if (name.IsEmpty() || name.EqualsNoCase(u"corvana.loc")) {
        return cWString(kEnglishFileName);
    }
    return name;
}

void SetLanguage(const cWString& locFileName) {
    const int32_t dot = locFileName.FindChar(u'.');
    const cWString language = dot < 0 ? locFileName : cWString(locFileName.Text(), dot);
    SetRegistryString(CurrentUserHive(), GetProductName(), "language", language);
    SetRegistryString(CurrentUserHive(), GetProductName(), "locfile", locFileName);
}

bool LoadLocalisation() {
    cWString fileName = RegistryValue("locfile", GetLanguageName() + kLocSuffix);
    if (fileName.EqualsNoCase(u"corvana.loc")) {
        fileName = kEnglishFileName;
    }
    const cNarrowText narrowName(fileName);

    const cNarrowText englishName(kEnglishFileName);
    gLastRefusal = cRefusal();
    gMainTable = LoadLocalizedTextTable(englishName.Data(), true);
    if (gMainTable) {
        // The user's language over the English base; a missing or refused file leaves the English texts. English
        // itself is not read a second time over its own texts.
        cFilePath path;
        if (!fileName.EqualsNoCase(kEnglishFileName) && FindLocalisationFile(fileName, path)) {
            ParseLocalizedTextFile(path, gMainTable, true);
        }
    } else {
        gMainTable = LoadLocalizedTextTable(narrowName.Data(), true);
        if (!gMainTable) {
            // A file that is there but refused is not called missing: the user is told which file and why.
            if (!gLastRefusal.path.IsEmpty()) {
                ShowSystemWarning(gLastRefusal.path + u" : the file is refused because " +
                                  RefusalReason(gLastRefusal.result) + u".");
            } else {
                ShowSystemWarning(cWString(u"*.corvana.loc : file not found (123)"));
            }
            return false;
        }
    }
    // The labels and messages of the user-interaction hooks come from here from now on.
    nBase::nUserInteraction::SetLocalizedTextHook(&GetLocalizedText);
    return true;
}

cLocalizedTextTable* LoadLocalizedTextTable(const char* name, bool verify) {
    cFilePath path;
    if (!name || !FindLocalisationFile(MultiByteToWString(name, 0), path)) {
        return nullptr;
    }
    cLocalizedTextTable* table = ParseLocalizedTextFile(path, nullptr, verify);
    if (table) {
        LinkTable(table);
    }
    return table;
}

cLocalizedTextTable* ParseLocalizedTextFile(const cFilePath& path, cLocalizedTextTable* table, bool verify) {
    // The file is read once and the very bytes that were checked are parsed.
    std::vector<char> bytes;
    if (ReadWholeFile(path, kMaxLocalisationFileBytes, bytes) != 0) {
        return nullptr;
    }
    if (verify) {
        if (const int32_t result = VerifyBytes(path, bytes)) {
            gLastRefusal = {path.GetText(), result};
            return nullptr;
        }
    }
    const bool utf8 = bytes.size() >= 3 && uint8_t(bytes[0]) == 0xEF && uint8_t(bytes[1]) == 0xBB &&
                      uint8_t(bytes[2]) == 0xBF;
    const size_t start = utf8 ? 3 : 0;
    if (!table) {
        table = NewTable();
        if (!table) {
            return nullptr;
        }
    }
    ParseLines(bytes.data() + start, bytes.size() - start, table, utf8);
    return table;
}

void SetLocalizedText(cLocalizedTextTable* table, uint32_t id, const char* narrow, int32_t length,
                      const cWString& wide) {
    if (!table) {
        if (!gMainTable) {
            gMainTable = NewTable();
            if (!gMainTable) {
                return;
            }
            LinkTable(gMainTable);
        }
        table = gMainTable;
    }
    cTextLevel2*& level2 = table->slots[id >> 24];
    if (!level2 && !(level2 = NewZeroed<cTextLevel2>())) {
        return;
    }
    cTextLevel3*& level3 = level2->slots[(id >> 16) & 0xFF];
    if (!level3 && !(level3 = NewZeroed<cTextLevel3>())) {
        return;
    }
    cTextLeaf*& leaf = level3->slots[(id >> 8) & 0xFF];
    if (!leaf && !(leaf = NewZeroed<cTextLeaf>())) {
        return;
    }
    const int32_t slot = int32_t(id & 0xFF);
    delete[] leaf->narrow[slot];
    leaf->narrow[slot] = nullptr;
    delete leaf->wide[slot];
    leaf->wide[slot] = nullptr;

    if (!narrow) {
        narrow = kEmptyNarrow;
        length = 0;
    }
    const size_t size = length > 0 ? size_t(length) : std::strlen(narrow);
    char* copy = new (std::nothrow) char[size + 1];
    cWString* wideCopy = new (std::nothrow) cWString(wide);
    if (!copy || !wideCopy) {
        delete[] copy;
        delete wideCopy;
        return;
    }
    std::memcpy(copy, narrow, size);
    copy[size] = 0;
    leaf->narrow[slot] = copy;
    leaf->wide[slot] = wideCopy;
}

cLocalizedTextTable* LoadPluginLocalizedTextTable(const cWString& filePath) {
    const cFilePath path = PathInWorkingFolder(filePath);
    cFilePath translated = path.GetParent();
    translated.AppendComponent(GetLanguageName() + u"." + path.GetFileName());
    if (cLocalizedTextTable* table = LoadLocalizedTextTable(translated.GetNarrowText(), false)) {
        return table;
    }
    return LoadLocalizedTextTable(path.GetNarrowText(), false);
}

int32_t VerifySignature(const cFilePath& path) {
    if (!path.Exists()) {
        return FourCC("!fds");
    }
    std::vector<char> bytes;
    if (const int32_t result = ReadWholeFile(path, kMaxLocalisationFileBytes, bytes)) {
        return result;
    }
    return VerifyBytes(path, bytes);
}

void FreeLocalizedTextTable(cLocalizedTextTable* table) {
    if (!table) {
        return;
    }
    if (gLoadedTables.Contains(&table->links)) {
        gLoadedTables.Unlink(&table->links);
    }
    if (table == gMainTable) {
        gMainTable = nullptr;
    }
    FreeTableContents(table);
    delete table;
}

void FreeAllLocalizedTextTables() {
    if (gMainTable) {
        FreeLocalizedTextTable(gMainTable);
    }
    while (cIntrusiveNode* head = gLoadedTables.Head()) {
        FreeLocalizedTextTable(TableOf(head));
    }
}

cSignedDataCheck::cSignedDataCheck() : mVerifier(new cSignatureVerifier) {}

cSignedDataCheck::~cSignedDataCheck() {
    delete mVerifier;
}

int32_t cSignedDataCheck::Begin(const cFilePath& signatureFile) {
    cByteString signature;
    if (const int32_t result = ReadSignatureFile(signature, signatureFile)) {
        return result;
    }
    cByteString key; // left empty when the key cannot be read, which the verification answers with '!rsa'
    ReadSignatureKey(key, InstallFolder());
    return mVerifier->Begin(key, signature);
}

int32_t cSignedDataCheck::Update(const void* data, int64_t length) {
    return mVerifier->Update(data, length);
}

int32_t cSignedDataCheck::Finish() {
    bool verified = false;
    if (const int32_t result = mVerifier->Finish(verified)) {
        return result;
    }
    return verified ? 0 : FourCC("!sig");
}

cWString SignatureRefusalReason(int32_t result) {
    return RefusalReason(result);
}
