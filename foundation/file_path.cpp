#include "foundation/file_path.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/file_system.h"
#include "foundation/result_code.h"
#include "foundation/system_folders.h"
#include "platform/system_info.h"

namespace {

bool IsSeparator(char16_t c) {
    return c == u'/' || c == u'\\';
}

// Appends the parts of a text split at every separator: an empty part between two separators is kept, a final
// empty part is not; with dropLeadingEmpty a text that begins with a separator gives no first empty part. The list
// grows by doubling: a text may hold any number of separators.
void SplitInto(const cWString& text, cWStringList& parts, bool dropLeadingEmpty) {
    const int32_t length = text.Length();
    const char16_t* chars = text.Text();
    int32_t start = 0;
    for (int32_t i = 0; i <= length; ++i) {
        if (i < length && !IsSeparator(chars[i])) {
            continue;
        }
        const bool last = (i == length);
        if (!(last && i == start) && !(dropLeadingEmpty && i == 0)) {
            parts.AppendDoubling(cWString(chars + start, i - start));
        }
        start = i + 1;
    }
}

int32_t LastDot(const cWString& name) {
    const size_t at = name.View().rfind(u'.');
    return at == std::u16string_view::npos ? -1 : int32_t(at);
}

bool gGlobalNoPrompt = false;

} // namespace

cFilePath::cFilePath(cFileSystemInterface* fileSystem)
    : mFileSystem(fileSystem != nullptr ? fileSystem : GetOSFileSystem()), mText(nullptr), mNarrowText(nullptr) {}

cFilePath::cFilePath(const cWString& text, cFileSystemInterface* fileSystem) : cFilePath(fileSystem) {
    Set(text);
}

cFilePath::cFilePath(const char16_t* text, cFileSystemInterface* fileSystem) : cFilePath(fileSystem) {
    Set(cWString(text != nullptr ? text : u""));
}

cFilePath::cFilePath(eSpecialFolder kind, cFileSystemInterface* fileSystem) : cFilePath(fileSystem) {
    switch (kind) {
    case kSpecialFolderDocuments:
        Set(GetDocumentsFolder());
        break;
    case kSpecialFolderTemp: {
        // The folder the environment names for temporary files; /tmp when it names none.
        std::string folder;
        if (!nPlatform::GetEnvironmentValue("TMPDIR", folder) || folder.empty() || folder[0] != '/') {
            folder = "/tmp";
        }
        while (!folder.empty() && folder.back() == '/') {
            folder.pop_back();
        }
        folder += '/';
        Set(MultiByteToWString(folder.c_str(), 0));
        break;
    }
    case kSpecialFolderAppData:
        Set(GetAppDataFolder());
        break;
    default:
        break;
    }
}

cFilePath::cFilePath(const cFilePath& other)
    : mComponents(other.mComponents), mFileSystem(other.mFileSystem), mText(nullptr), mNarrowText(nullptr) {}

cFilePath& cFilePath::operator=(const cFilePath& other) {
    if (this != &other) {
        mComponents = other.mComponents;
        mFileSystem = other.mFileSystem;
        DropCaches();
    }
    return *this;
}

cFilePath::~cFilePath() {
    DropCaches();
}

void cFilePath::DropCaches() {
    delete mText;
    mText = nullptr;
    if (mNarrowText != nullptr) {
        delete[] (mNarrowText - kNarrowTextStart);
    }
    mNarrowText = nullptr;
}

int32_t cFilePath::Assign(const cWString& text, cFileSystemInterface* fileSystem) {
    mFileSystem = fileSystem != nullptr ? fileSystem : GetOSFileSystem();
    Set(text);
    return 0;
}

cFilePath cFilePath::Combine(const cFilePath& base, const cWString& relative) {
    cFilePath result(base);
    result.Append(relative);
    return result;
}

cFilePath cFilePath::CombineText(const cFilePath& base, const char16_t* relative) {
    cFilePath result(base);
    result.AppendText(relative);
    return result;
}

void cFilePath::Set(const cWString& text) {
    // Parse first: the text may be this path's own cached text.
    cWStringList parts;
    SplitInto(text, parts, true);
    mComponents = parts;
    DropCaches();
}

void cFilePath::Append(const cWString& text) {
    // The text may be one of this path's own components, which the appending may move.
    const cWString copy(text);
    SplitInto(copy, mComponents, false);
    DropCaches();
}

void cFilePath::AppendText(const char16_t* text) {
    if (text != nullptr) {
        Append(cWString(text));
    }
}

void cFilePath::AppendComponent(const cWString& name) {
    mComponents.AppendDoubling(name);
    DropCaches();
}

bool cFilePath::IsSafeComponent(const cWString& name) {
    if (name.IsEmpty() || name == u"." || name == u"..") {
        return false;
    }
    for (int32_t i = 0; i < name.Length(); ++i) {
        const char16_t c = name[i];
        if (IsSeparator(c) || c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

void cFilePath::RemoveLast() {
    if (mComponents.Count() > 0) {
        mComponents.RemoveRange(mComponents.Count() - 1, 1);
        DropCaches();
    }
}

cFilePath cFilePath::GetParent() const {
    cFilePath parent(*this);
    parent.RemoveLast();
    return parent;
}

cWString cFilePath::GetFileName() const {
    return mComponents.Count() > 0 ? mComponents[mComponents.Count() - 1] : cWString();
}

void cFilePath::SetExtension(const cWString& ext) {
    if (mComponents.Count() == 0) {
        return;
    }
    cWString& name = mComponents[mComponents.Count() - 1];
    const int32_t dot = LastDot(name);
    if (dot >= 0) {
        cWString kept(name.Text(), dot);
        kept += ext;
        name = kept;
    } else {
        name += ext;
    }
    DropCaches();
}

void cFilePath::RemoveExtension() {
    SetExtension(cWString());
}

cWString cFilePath::GetExtension() const {
    const char16_t* const extension = ExtensionInLastComponent();
    if (extension[0] == u'\0') {
        return cWString();
    }
    const cWString& name = mComponents[mComponents.Count() - 1];
    return cWString(extension, name.Length() - int32_t(extension - name.Text()));
}

const char16_t* cFilePath::ExtensionInLastComponent() const {
    if (mComponents.Count() == 0) {
        return u"";
    }
    const cWString& name = mComponents[mComponents.Count() - 1];
    const int32_t dot = LastDot(name);
    if (dot < 0 || dot == name.Length() - 1) {
        return u"";
    }
    return name.Text() + dot;
}

const char16_t* cFilePath::GetExtensionText() const {
    // Where the narrow text is made, its block holds a copy of the extension after the text (see GetNarrowText), so
    // that a caller asking for both (the image detector, before it opens the file) reads one block rather than the
    // component list and the last component as well.
    if (mNarrowText != nullptr) {
        return reinterpret_cast<const char16_t*>(mNarrowText + NarrowExtensionOffset(std::strlen(mNarrowText)));
    }
    return ExtensionInLastComponent();
}

void cFilePath::SetExtensionName(const cWString& extensionName) {
    SetExtension(u"." + extensionName);
}

cWString cFilePath::GetExtensionName() const {
    const cWString extension = GetExtension();
    return extension.IsEmpty() ? extension : cWString(extension.Text() + 1, extension.Length() - 1);
}

const cWString& cFilePath::GetText() const {
    if (mText == nullptr) {
        // Native rendering: "/" and each component after a '/'; no components give the root "/".
        cWString* text = new cWString();
        if (mComponents.Count() == 0) {
            *text += u'/';
        }
        for (int32_t i = 0; i < mComponents.Count(); ++i) {
            *text += u'/';
            *text += mComponents[i];
        }
        mText = text;
    }
    return *mText;
}

bool cFilePath::TextNamesPath() const {
    return GetNarrowText()[-1] != 0;
}

const char* cFilePath::GetNarrowText() const {
    if (mNarrowText == nullptr) {
        const cNarrowText narrow(GetText(), true);
        // The block: a zero byte and TextNamesPath's answer in a byte, the narrow text and its terminator, then, at an
        // even place, the extension's units as ExtensionInLastComponent gives them (to the end of the component,
        // embedded terminators included) and a terminator. The narrow text holds no zero byte before its terminator
        // (the conversion stops at the first zero unit), so GetExtensionText finds the copy from the text's length.
        const cWString& text = GetText();
        const int32_t count = mComponents.Count();
        // The text parses back into the components when its only separators are the ones put before each component
        // (the root's one without components) and the last component, which a trailing separator would lose, is not
        // empty.
        bool names = count == 0 || !mComponents[count - 1].IsEmpty();
        int32_t separators = 0;
        const char16_t* const units = text.Text();
        for (int32_t i = 0; i < text.Length(); ++i) {
            separators += IsSeparator(units[i]) ? 1 : 0;
            names &= units[i] != u'\0';
        }
        names &= separators == std::max(count, 1);
        const char16_t* const extension = ExtensionInLastComponent();
        const size_t extensionUnits =
            extension[0] == u'\0'
                ? 0
                : size_t(mComponents[mComponents.Count() - 1].Length() -
                         int32_t(extension - mComponents[mComponents.Count() - 1].Text()));
        const size_t offset = NarrowExtensionOffset(size_t(narrow.Length()));
        char* const block = new char[kNarrowTextStart + offset + (extensionUnits + 1) * sizeof(char16_t)];
        block[0] = '\0';
        block[1] = names ? 1 : 0;
        char* const copy = block + kNarrowTextStart;
        std::memcpy(copy, narrow.Data(), size_t(narrow.Length()));
        copy[narrow.Length()] = '\0';
        if (offset > size_t(narrow.Length()) + 1) {
            copy[offset - 1] = '\0';
        }
        std::memcpy(copy + offset, extension, extensionUnits * sizeof(char16_t));
        std::memset(copy + offset + extensionUnits * sizeof(char16_t), 0, sizeof(char16_t));
        mNarrowText = copy;
    }
    return mNarrowText;
}

bool cFilePath::operator==(const cFilePath& other) const {
    if (mFileSystem != other.mFileSystem || mComponents.Count() != other.mComponents.Count()) {
        return false;
    }
    for (int32_t i = 0; i < mComponents.Count(); ++i) {
        if (mComponents[i].Compare(other.mComponents[i]) != 0) {
            return false;
        }
    }
    return true;
}

bool cFilePath::Exists() const {
    return mFileSystem->Exists(*this);
}

int32_t cFilePath::Type() const {
    return mFileSystem->Type(*this);
}

int64_t cFilePath::Size() const {
    return mFileSystem->Size(*this);
}

double cFilePath::ModificationTime() const {
    return mFileSystem->ModTime(*this);
}

bool cFilePath::Delete() const {
    return mFileSystem->Delete(*this);
}

int32_t cFilePath::LocateIn(const cFilePathList& searchList, cFilePath& result, bool searchSpecialFolders) const {
    const int32_t count = mComponents.Count();
    if (count == 0 && mFileSystem == GetOSFileSystem()) {
        return FourCC("vide");
    }
    if (mFileSystem->Exists(*this) && mFileSystem->Type(*this) == kFileTypeFile) {
        result = *this;
        return 0;
    }
    // A direct hit on the file name in any folder wins over a deeper match in an earlier one. Only files are taken:
    // a folder that happens to carry the file's name is not what the caller looks for.
    for (int32_t i = 0; i < searchList.Count(); ++i) {
        cFilePath candidate(searchList.Get(i));
        if (count > 0) {
            candidate.AppendComponent(mComponents[count - 1]);
        }
        if (candidate.TypeOnDisk() == kFileTypeFile) {
            result = candidate;
            return 0;
        }
    }
    for (int32_t i = 0; i < searchList.Count(); ++i) {
        for (int32_t k = 2; k <= count; ++k) {
            cFilePath candidate(searchList.Get(i));
            for (int32_t j = count - k; j < count; ++j) {
                candidate.AppendComponent(mComponents[j]);
            }
            if (candidate.TypeOnDisk() == kFileTypeFile) {
                result = candidate;
                return 0;
            }
        }
    }
    if (searchSpecialFolders) {
        cFilePathList special;
        special.AddUnique(cFilePath(kSpecialFolderDocuments));
        special.AddUnique(cFilePath(kSpecialFolderTemp));
        special.AddUnique(cFilePath(kSpecialFolderAppData));
        return LocateIn(special, result, false);
    }
    return FourCC("dnfn");
}

cFilePathList::cFilePathList() : mCount(0), mCapacity(16), mItems(new cFilePath*[16]()), mNoPrompt(false) {}

cFilePathList::cFilePathList(const cFilePathList& other) : cFilePathList() {
    *this = other;
}

cFilePathList& cFilePathList::operator=(const cFilePathList& other) {
    if (this == &other) {
        return *this;
    }
    Clear();
    if (mCapacity < other.mCount) {
        delete[] mItems;
        mItems = new cFilePath*[size_t(other.mCount)]();
        mCapacity = other.mCount;
    }
    for (int32_t i = 0; i < other.mCount; ++i) {
        mItems[i] = new cFilePath(*other.mItems[i]);
    }
    mCount = other.mCount;
    mNoPrompt = other.mNoPrompt;
    return *this;
}

cFilePathList::~cFilePathList() {
    Clear();
    delete[] mItems;
}

void cFilePathList::Clear() {
    for (int32_t i = 0; i < mCount; ++i) {
        delete mItems[i];
        mItems[i] = nullptr;
    }
    mCount = 0;
}

void cFilePathList::AddUnique(const cFilePath& path) {
    for (int32_t i = 0; i < mCount; ++i) {
        if (*mItems[i] == path) {
            return;
        }
    }
    if (mCount == mCapacity) {
        const int32_t capacity = mCount + 17;
        cFilePath** items = new cFilePath*[size_t(capacity)]();
        for (int32_t i = 0; i < mCount; ++i) {
            items[i] = mItems[i];
        }
        delete[] mItems;
        mItems = items;
        mCapacity = capacity;
    }
    mItems[mCount++] = new cFilePath(path);
}

bool cFilePathList::IsNoPrompt() const {
    return mNoPrompt || gGlobalNoPrompt;
}

void SetGlobalNoPrompt(bool noPrompt) {
    gGlobalNoPrompt = noPrompt;
}

bool IsGlobalNoPrompt() {
    return gGlobalNoPrompt;
}
