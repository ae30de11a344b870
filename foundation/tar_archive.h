#pragma once
#include <cstdint>
#include <string_view>

class cFileInterface;
class cFilePath;
class cWString;

// Tar archives: the ustar header block shared by the reader (cFileSystemTarReadOnly, file_system_tar.h) and the
// writer below. An archive is a sequence of records, each a 512-byte header followed by the entry's data and zero
// bytes up to the next multiple of 512; a GNU long-name record (type 'L', the UTF-8 name as its data) precedes the
// header of a name over 100 bytes; the archive ends with two zero blocks.
namespace nTarArchive {

constexpr int32_t kBlockSize = 512;

// Field offsets and widths of a header block.
constexpr int32_t kNameOffset = 0;
constexpr int32_t kNameWidth = 100;
constexpr int32_t kModeOffset = 100;
constexpr int32_t kUidOffset = 108;
constexpr int32_t kGidOffset = 116;
constexpr int32_t kSizeOffset = 124;
constexpr int32_t kSizeWidth = 12;
constexpr int32_t kTimeOffset = 136;
constexpr int32_t kTimeWidth = 12;
constexpr int32_t kChecksumOffset = 148;
constexpr int32_t kChecksumWidth = 8;
constexpr int32_t kTypeOffset = 156;
constexpr int32_t kMagicOffset = 257;
constexpr int32_t kVersionOffset = 263;
constexpr int32_t kUserNameOffset = 265;
constexpr int32_t kGroupNameOffset = 297;
constexpr int32_t kPrefixOffset = 345;
constexpr int32_t kPrefixWidth = 155;

constexpr uint8_t kTypeFile = '0';
constexpr uint8_t kTypeFileOld = 0;
constexpr uint8_t kTypeFolder = '5';
constexpr uint8_t kTypeLongName = 'L';

// The largest entry the size field's 11 octal digits hold (8 GiB - 1). Bigger entries are neither written nor read.
constexpr int64_t kMaxEntrySize = 077777777777;
// The longest name, in UTF-8 bytes, that is written or read (through a long-name record).
constexpr int32_t kMaxNameBytes = 65536;
// The time stamp written into every header (seconds since 1970).
constexpr int64_t kWrittenTime = 011006102704;

// Reads an octal field from its first byte up to the first zero byte or space (or the field's end); a field that
// starts with either reads as 0. False when a byte of that run is not an octal digit or the value exceeds maxValue.
bool ReadOctal(const uint8_t* field, int32_t width, int64_t maxValue, int64_t& value);

// The checksum of a header block: its 512 bytes added as unsigned values, the eight checksum bytes counted as spaces.
int64_t HeaderChecksum(const uint8_t* block);

// True when the block carries the "ustar" magic and its checksum field holds HeaderChecksum.
bool IsValidHeader(const uint8_t* block);

// Fills a header block as the writer writes it: the first 100 bytes of the UTF-8 name, fixed mode, owner and time,
// the size in 11 octal digits, the type flag, the GNU magic ("ustar " and " "), the owner names and the checksum.
// False (block untouched) when the size is negative or more than kMaxEntrySize.
bool BuildHeader(uint8_t* block, std::string_view name, int64_t size, uint8_t typeFlag);

// True when a member name may be stored in or taken from an archive: it splits at '/' into parts that are each one
// safe file name (cFilePath::IsSafeComponent), so it is neither empty nor absolute and holds no "." or ".." part, no
// empty part, no backslash and no control character. With allowTrailingSlash a single '/' may end the name (folders
// as other archivers write them).
bool IsSafeMemberName(const cWString& name, bool allowTrailingSlash);

} // namespace nTarArchive

// Writes a tar archive onto an output file: files, generated content and whole folder trees, in call order. Names are
// relative ('/'-separated, no trailing '/'), and a name the reader would refuse is refused here, so every archive the
// writer finishes reads back whole. Results: 0, or 'writ' (a short write), 'read' (a source that fails or ends before
// its size), 'name' (an unsafe or over-long name), 'size' (an entry over kMaxEntrySize), 'exis', ' dir', 'open' (see
// the calls), 'clsd' (the writer is finished). A writer that fails leaves the archive incomplete; callers delete the
// partial file.
class cTarWriter {
public:
    // output: open for writing and positioned where the archive starts; it is never deleted by the writer, and
    // closed by Finish when closeOutput is set.
    cTarWriter(cFileInterface* output, bool closeOutput);
    // Finishes the archive when the writer still holds its output, discarding the result.
    ~cTarWriter();
    cTarWriter(const cTarWriter&) = delete;
    cTarWriter& operator=(const cTarWriter&) = delete;

    // Adds the file or folder tree at path, named relative to the path's parent. 'exis' when it does not exist.
    int32_t AddPath(const cFilePath& path);
    // Adds base + name (name may hold several '/'-separated components) under the archive name name: a file as one
    // entry ('open' when it cannot be opened), a folder as an entry followed by its content in listing order (' dir'
    // when a folder cannot be listed); anything else writes nothing. The first failure stops the walk. A folder that
    // is one of its own ancestors on disk (a link loop) is not entered again.
    int32_t AddTree(const cFilePath& base, const cWString& name);
    // Writes a file entry with the file's content, read from its current position: exactly Size bytes ('read' when
    // the file fails or ends before that).
    int32_t AddFile(const cWString& name, cFileInterface* file);
    // Writes a folder entry.
    int32_t AddDirectory(const cWString& name);
    // Writes the header of an entry (preceded by a long-name record for a name over 100 bytes).
    int32_t WriteHeader(const cWString& name, int64_t size, uint8_t typeFlag);
    // Writes zero bytes up to the next multiple of 512 after count data bytes.
    int32_t WriteFill(int64_t count);
    // Writes the two end blocks, then closes the output when asked to (its Close result is returned). When an end
    // block is written short the result is 'writ' and the writer keeps its output; otherwise it holds none afterwards.
    int32_t Finish();

private:
    int32_t WriteAll(const void* data, int32_t length);
    int32_t AddEntry(const cFilePath& path, const cWString& name);

    cFileInterface* mOutput;
    bool mCloseOutput;
};
