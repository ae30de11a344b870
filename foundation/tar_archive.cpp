/*
 * Builds and checks tar header blocks and writes whole archives through cTarWriter. AddPath hands
 * an existing path to AddTree, which walks folders and passes each entry to AddFile or
 * AddDirectory; both go through WriteHeader, and file contents are then copied and filled up to a
 * full block. Results are 0 or a four-character code, and a failure ends the walk with what was
 * written so far left in the output. Finish writes the end mark and clears mOutput, after which
 * the writing calls return 'clsd'.
 */
#include "foundation/tar_archive.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/result_code.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "platform/file_ops.h"

namespace nTarArchive {

// Reads up to the first zero byte or space, so "0000644" gives 6 * 64 + 4 * 8 + 4 = 420, and a
// field that starts with either of the two gives 0 and true. After a false result value may hold
// part of a number and must not be used.
bool ReadOctal(const uint8_t* field, int32_t width, int64_t maxValue, int64_t& value) {
    value = 0;
    for (int32_t i = 0; i < width && field[i] != 0 && field[i] != ' '; ++i) {
        if (field[i] < '0' || field[i] > '7') {
            return false;
        }
        value = value * 8 + (field[i] - '0');
        // Checked at every digit, so the value never grows past maxValue * 8 + 7 and cannot overflow.
        if (value > maxValue) {
            return false;
        }
    }
    return true;
}

// The checksum field itself counts as spaces, whatever it holds. The sum is thus the same before
// the field is filled in and when a finished header is checked.
int64_t HeaderChecksum(const uint8_t* block) {
    int64_t sum = 0;
    for (int32_t i = 0; i < kBlockSize; ++i) {
        sum += (i >= kChecksumOffset && i < kChecksumOffset + kChecksumWidth) ? ' ' : block[i];
    }
    return sum;
}

bool IsValidHeader(const uint8_t* block) {
    // Five letters are compared, so the byte after them may be a zero or a space; both forms of
    // the magic are in use.
    if (memcmp(block + kMagicOffset, "ustar", 5) != 0) {
        return false;
    }
    int64_t stored = 0;
    return ReadOctal(block + kChecksumOffset, kChecksumWidth, 07777777, stored) && stored == HeaderChecksum(block);
}

namespace {

// Writes value as width - 1 octal digits with leading zeros and a zero byte after them.
void WriteOctal(uint8_t* field, int32_t width, int64_t value) {
    // Fills digits from the right: 420 in a field of 8 becomes 0000644 and a zero byte. Digits
    // that don't fit on the left are lost, so the caller has to keep value within the width.
    field[width - 1] = 0;
    for (int32_t i = width - 2; i >= 0; --i) {
        field[i] = uint8_t('0' + (value & 7));
        value >>= 3;
    }
}

void PutText(uint8_t* field, const char* text) {
    // The ending zero is not copied. The field is ended by the zeros already in the block, so this
    // must come after the memset.
    memcpy(field, text, strlen(text));
}

} // namespace

bool BuildHeader(uint8_t* block, std::string_view name, int64_t size, uint8_t typeFlag) {
    // Checked before the block is touched, so a refused size leaves it as it was.
    if (size < 0 || size > kMaxEntrySize) {
        return false;
    }
    memset(block, 0, kBlockSize);
    // A longer name is cut at kNameWidth bytes, and one that fills the field has no zero after it.
    // WriteHeader puts the full name in a record of its own for such cases.
    memcpy(block + kNameOffset, name.data(), std::min<size_t>(name.size(), kNameWidth));
    PutText(block + kModeOffset, typeFlag == kTypeFolder ? "0000777" : "0000666");
    // Owner, mode and time are fixed values, not those of the source file, so equal names, sizes
    // and types give equal headers.
    PutText(block + kUidOffset, "0000001");
    PutText(block + kGidOffset, "0000001");
    WriteOctal(block + kSizeOffset, kSizeWidth, size);
    WriteOctal(block + kTimeOffset, kTimeWidth, kWrittenTime);
    block[kTypeOffset] = typeFlag;
    PutText(block + kMagicOffset, "ustar ");
    PutText(block + kVersionOffset, " ");
    PutText(block + kUserNameOffset, "user");
    PutText(block + kGroupNameOffset, "group");
    // Has to be the last field written, because the sum covers all the others.
    WriteOctal(block + kChecksumOffset, kChecksumWidth, HeaderChecksum(block));
    return true;
}

// Checks each part between slashes by itself. At most one trailing slash is taken off, and a name
// with nothing left, such as "" or an allowed "/", is refused.
bool IsSafeMemberName(const cWString& name, bool allowTrailingSlash) {
    int32_t end = name.Length();
    if (allowTrailingSlash && end > 0 && name[end - 1] == u'/') {
        --end;
    }
    if (end == 0) {
        return false;
    }
    int32_t start = 0;
    // Runs while start equals end too, so that the empty part behind a final slash is checked:
    // "a/" without the allowance gives the parts "a" and "".
    while (start <= end) {
        int32_t stop = start;
        while (stop < end && name[stop] != u'/') {
            ++stop;
        }
        if (!cFilePath::IsSafeComponent(cWString(name.Text() + start, stop - start))) {
            return false;
        }
        start = stop + 1;
    }
    return true;
}

} // namespace nTarArchive

namespace {

constexpr int32_t kCopyChunk = 65536;

// Appends the '/'-separated parts of an archive name to a path, one component each (a backslash stays inside its
// component; the name check refuses it later).
void AppendMemberName(cFilePath& path, const cWString& name) {
    int32_t start = 0;
    while (start <= name.Length()) {
        int32_t stop = name.FindChar(u'/', start);
        if (stop < 0) {
            stop = name.Length();
        }
        path.AppendComponent(cWString(name.Text() + start, stop - start));
        start = stop + 1;
    }
}

// A folder being walked by AddTree: its path, its archive name, its listing and the next child to add.
struct cWalkLevel {
    cFilePath path;
    cWString name;
    cWStringList children;
    int32_t next = 0;
    // Stays false where no device and inode could be had, as for folders outside the operating
    // system's file system; such a level is left out of the loop check.
    bool hasIdentity = false;
    uint64_t device = 0;
    uint64_t inode = 0;
};

} // namespace

// The output is not deleted by the writer. closeOutput only decides whether Finish closes it, and
// the object must live at least until then.
cTarWriter::cTarWriter(cFileInterface* output, bool closeOutput) : mOutput(output), mCloseOutput(closeOutput) {}

// Ends an archive that Finish has not ended yet, but the result is lost here. A caller who needs
// to know of a failed write calls Finish itself.
cTarWriter::~cTarWriter() {
    if (mOutput != nullptr) {
        Finish();
    }
}

int32_t cTarWriter::WriteAll(const void* data, int32_t length) {
    return mOutput->Write(data, length) == length ? 0 : FourCC("writ");
}

int32_t cTarWriter::AddPath(const cFilePath& path) {
    if (mOutput == nullptr) {
        return FourCC("clsd");
    }
    if (!path.Exists()) {
        return FourCC("exis");
    }
    // Entry names start at the last component: for /a/b/c they are c and c/..., without the
    // folders above.
    return AddTree(path.GetParent(), path.GetFileName());
}

// A folder's header is written before its children. An entry that is neither a file nor a folder
// gets no record and is no error.
int32_t cTarWriter::AddTree(const cFilePath& base, const cWString& name) {
    if (mOutput == nullptr) {
        return FourCC("clsd");
    }
    // Walked with an explicit stack: a deep tree cannot exhaust the call stack.
    std::vector<std::unique_ptr<cWalkLevel>> stack;
    cFilePath path(base);
    AppendMemberName(path, name);
    cWString entryName = name;
    for (;;) {
        cFileSystemInterface* fileSystem = path.GetFileSystem();
        const int32_t type = fileSystem->Type(path);
        if (type == kFileTypeFile) {
            cFileInterface* file = fileSystem->Open(path, 1);
            if (file == nullptr) {
                return FourCC("open");
            }
            // The result is looked at only after the file is closed and deleted, so an error
            // doesn't leave it open.
            const int32_t result = AddFile(entryName, file);
            file->Close();
            delete file;
            if (result != 0) {
                return result;
            }
        } else if (type == kFileTypeFolder) {
            auto level = std::make_unique<cWalkLevel>();
            level->path = path;
            level->name = entryName;
            // On disk a link may lead back to a folder being walked; such a folder is not entered again.
            bool loop = false;
            nPlatform::cEntryStatus status;
            // An inode number is unique only within its device, so both are compared, and only
            // with the folders on the stack. A folder that links to one of its own ancestors is
            // left out silently, while one reached by two separate ways is stored twice.
            if (fileSystem == GetOSFileSystem() && nPlatform::GetEntryStatus(path.GetNarrowText(), status)) {
                level->hasIdentity = true;
                level->device = status.device;
                level->inode = status.inode;
                for (const auto& outer : stack) {
                    loop =
                        loop || (outer->hasIdentity && outer->device == status.device && outer->inode == status.inode);
                }
            }
            if (!loop) {
                const int32_t result = AddDirectory(entryName);
                if (result != 0) {
                    return result;
                }
                if (!fileSystem->List(path, level->children, kSortNone, kListSkipDotEntries)) {
                    return FourCC(" dir");
                }
                stack.push_back(std::move(level));
            }
        }
        // The next child of the innermost folder that has one left.
        while (!stack.empty() && stack.back()->next >= stack.back()->children.Count()) {
            stack.pop_back();
        }
        if (stack.empty()) {
            return 0;
        }
        // The index moves on before the child is handled, so the walk continues with the next
        // sibling once that child's own tree is done. The level is held by pointer and keeps its
        // place when the stack grows.
        cWalkLevel& level = *stack.back();
        const cWString& child = level.children[level.next++];
        path = level.path;
        path.AppendComponent(child);
        entryName = level.name + u"/" + child;
    }
}

int32_t cTarWriter::AddFile(const cWString& name, cFileInterface* file) {
    if (mOutput == nullptr) {
        return FourCC("clsd");
    }
    // A null file and a failed size query end in the same error, before any header has gone out.
    const int64_t size = file != nullptr ? file->Size() : -1;
    if (size < 0) {
        return FourCC("read");
    }
    int32_t result = WriteHeader(name, size, nTarArchive::kTypeFile);
    if (result != 0) {
        return result;
    }
    // Exactly the size in the header is copied: a file that fails or ends early is an error, and one that grew
    // meanwhile does not overrun its record.
    std::vector<uint8_t> buffer(size_t(std::min<int64_t>(size, kCopyChunk)));
    for (int64_t remaining = size; remaining > 0;) {
        const int32_t chunk = int32_t(std::min<int64_t>(remaining, kCopyChunk));
        const int32_t got = file->Read(buffer.data(), chunk);
        // Zero means the file ended before its promised size. A count above the request is refused
        // as well, since it would run past the buffer and make remaining wrong.
        if (got <= 0 || got > chunk) {
            return FourCC("read");
        }
        result = WriteAll(buffer.data(), got);
        if (result != 0) {
            return result;
        }
        remaining -= got;
    }
    return WriteFill(size);
}

int32_t cTarWriter::AddDirectory(const cWString& name) {
    return WriteHeader(name, 0, nTarArchive::kTypeFolder);
}

int32_t cTarWriter::WriteHeader(const cWString& name, int64_t size, uint8_t typeFlag) {
    if (mOutput == nullptr) {
        return FourCC("clsd");
    }
    if (!nTarArchive::IsSafeMemberName(name, false)) {
        return FourCC("name");
    }
    if (size < 0 || size > nTarArchive::kMaxEntrySize) {
        return FourCC("size");
    }
    // The limits below count UTF-8 bytes, not characters: a name of 60 two-byte letters takes 120.
    cNarrowText utf8(name, true);
    const int32_t n = utf8.Length();
    if (n > nTarArchive::kMaxNameBytes) {
        return FourCC("name");
    }
    uint8_t block[nTarArchive::kBlockSize];
    if (n > nTarArchive::kNameWidth) {
        // A long name goes ahead as a record of its own: a header with the name's byte count as
        // its size, the name as content, and the fill. The entry's real header follows with the
        // name cut.
        nTarArchive::BuildHeader(block, utf8.View(), n, nTarArchive::kTypeLongName);
        int32_t result = WriteAll(block, nTarArchive::kBlockSize);
        if (result == 0) {
            result = WriteAll(utf8.Data(), n);
        }
        if (result == 0) {
            result = WriteFill(n);
        }
        if (result != 0) {
            return result;
        }
    }
    nTarArchive::BuildHeader(block, utf8.View(), size, typeFlag);
    return WriteAll(block, nTarArchive::kBlockSize);
}

int32_t cTarWriter::WriteFill(int64_t count) {
    if (mOutput == nullptr) {
        return FourCC("clsd");
    }
    // Fills up the last block: with tar's 512-byte blocks, 1300 bytes leave 276 in the third one
    // and need 236 zeros. A count that ends on a block boundary needs none.
    const int32_t rest = int32_t(count % nTarArchive::kBlockSize);
    if (rest == 0) {
        return 0;
    }
    static const uint8_t zeros[nTarArchive::kBlockSize] = {};
    return WriteAll(zeros, nTarArchive::kBlockSize - rest);
}

int32_t cTarWriter::Finish() {
    if (mOutput == nullptr) {
        return FourCC("clsd");
    }
    static const uint8_t zeros[nTarArchive::kBlockSize] = {};
    // Two blocks of zeros mark the end of a tar archive.
    for (int32_t i = 0; i < 2; ++i) {
        if (WriteAll(zeros, nTarArchive::kBlockSize) != 0) {
            return FourCC("writ");
        }
    }
    cFileInterface* output = mOutput;
    // Cleared before Close, so even if closing fails, neither a later call nor the destructor
    // writes to this output again.
    mOutput = nullptr;
    return mCloseOutput ? output->Close() : 0;
}
