#include "formats/probe/image_format_registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <vector>

#include "formats/codecs/builtin_formats.h"
#include "formats/image_files.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

std::vector<cImageFormatReader>& Readers() {
    static std::vector<cImageFormatReader> readers;
    return readers;
}

struct cSignature {
    int32_t format = kImageFormatUnknown;
    tImageSignatureTest test = nullptr;
};

std::vector<cSignature>& Signatures() {
    static std::vector<cSignature> signatures;
    return signatures;
}

tImageSignatureTest SignatureOf(int32_t format) {
    for (const cSignature& signature : Signatures())
        if (signature.format == format)
            return signature.test;
    return nullptr;
}

void SetSignature(int32_t format, tImageSignatureTest test) {
    for (cSignature& signature : Signatures())
        if (signature.format == format) {
            signature.test = test;
            return;
        }
    if (test != nullptr)
        Signatures().push_back({format, test});
}

// The file's first bytes and its size, with one open, one size query and (for a regular file) one read; false when
// the file cannot be opened or read or is not a regular file, and the readers then probe it as they would without a
// head.
bool ReadHead(const cFilePath& path, uint8_t* buffer, cImageFileHead& head) {
    // Paths of other file systems (archives, memory) are read only through their own file system by the probes.
    if (path.GetFileSystem() != GetOSFileSystem())
        return false;
    const int fd = open(path.GetNarrowText(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    bool read = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    size_t length = 0;
    while (read && length < kImageFileHeadSize) {
        const ssize_t got = ::read(fd, buffer + length, kImageFileHeadSize - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            read = false;
        if (got <= 0)
            break;
        length += size_t(got);
    }
    close(fd);
    if (!read)
        return false;
    head.bytes = buffer;
    head.length = length;
    head.fileSize = uint64_t(status.st_size);
    return true;
}

bool HasExtension(const cImageFormatReader& reader, const cWString& extension) {
    for (const char16_t* const* e = reader.extensions; *e != nullptr; ++e)
        if (extension.EqualsNoCase(*e))
            return true;
    return false;
}

// The file's head, read on the first request of a signature test: a file that the first readers recognise without
// one (by their extensions) is not opened a second time for it.
class cLazyHead {
public:
    explicit cLazyHead(const cFilePath& path) : mPath(path) {}
    // The head, or null when the file could not be read for one.
    const cImageFileHead* Get() {
        if (!mTried) {
            mTried = true;
            mRead = ReadHead(mPath, mBuffer, mHead);
        }
        return mRead ? &mHead : nullptr;
    }

private:
    const cFilePath& mPath;
    bool mTried = false;
    bool mRead = false;
    cImageFileHead mHead;
    uint8_t mBuffer[kImageFileHeadSize];
};

// True when the reader's extension list (if any) admits the path, its signature test (if any) accepts the file's
// head (when there is one) and its probe recognises the file.
bool Recognises(const cImageFormatReader& reader, const cFilePath& path, const cWString& extension, cLazyHead& head,
                cImageFileInfo& info) {
    if (reader.probe == nullptr || (reader.extensions != nullptr && !HasExtension(reader, extension)))
        return false;
    if (const tImageSignatureTest test = SignatureOf(reader.format); test != nullptr)
        if (const cImageFileHead* known = head.Get(); known != nullptr && !test(*known))
            return false;
    return reader.probe(path, info);
}

// True on the thread that runs the built-in registrations, whose own registrations must not wait for themselves.
thread_local bool tRegisteringBuiltIns = false;

// The built-in formats are registered on the first use of the table, so that no caller depends on a start-up call.
void EnsureBuiltIns() {
    static std::once_flag once;
    std::call_once(once, [] {
        tRegisteringBuiltIns = true;
        RegisterBuiltInImageFormats();
        tRegisteringBuiltIns = false;
    });
}

const std::vector<cImageFormatReader>& KnownReaders() {
    EnsureBuiltIns();
    return Readers();
}

} // namespace

void cImageFileInfo::Reset() {
    format = 0;
    width = 0;
    height = 0;
    frameCount = 0;
    fieldOrder = 0;
    frameRate = 0.0;
    fileSize = 0;
    pixelAspect = 0.0;
    texts.Clear();
}

void RegisterImageFormatReader(const cImageFormatReader& reader) {
    if (!tRegisteringBuiltIns)
        EnsureBuiltIns();
    for (cImageFormatReader& known : Readers())
        if (known.format == reader.format) {
            known = reader;
            SetSignature(reader.format, nullptr);
            return;
        }
    Readers().push_back(reader);
}

void RegisterImageFormatSignature(int32_t format, tImageSignatureTest test) {
    if (!tRegisteringBuiltIns)
        EnsureBuiltIns();
    SetSignature(format, test);
}

const cImageFormatReader* FindImageFormatReader(int32_t format) {
    for (const cImageFormatReader& known : KnownReaders())
        if (known.format == format)
            return &known;
    return nullptr;
}

void RegisterImageFormats() {
    EnsureBuiltIns();
}

int32_t DetectImageFileFormat(const cFilePath& path, cImageFileInfo* info, bool noMovies) {
    cImageFileInfo own;
    cImageFileInfo& record = info != nullptr ? *info : own;
    record.Reset();
    const cWString extension = path.GetExtension();
    // Files named as documents, archives, programs or sounds are not opened at all.
    if (IsNonImageExtension(extension)) {
        record.format = kImageFormatUnknown;
        return kImageFormatUnknown;
    }
    // The head is read once for every reader's signature test, so that only the readers it could belong to open it.
    cLazyHead head(path);
    for (const bool movies : {false, true}) {
        if (movies && noMovies)
            break;
        for (const cImageFormatReader& reader : KnownReaders()) {
            if (reader.movie != movies)
                continue;
            cImageFileInfo found;
            if (!Recognises(reader, path, extension, head, found))
                continue;
            record.format = reader.format;
            record.width = found.width;
            record.height = found.height;
            if (movies) {
                record.frameCount = found.frameCount;
                record.fieldOrder = found.fieldOrder;
                record.frameRate = found.frameRate;
                record.pixelAspect = found.pixelAspect;
            } else {
                record.frameCount = 1;
                record.fieldOrder = 0;
                record.frameRate = 0.0;
                record.pixelAspect = 1.0;
            }
            return record.format;
        }
    }
    record.format = kImageFormatUnknown;
    return kImageFormatUnknown;
}

int32_t ClassifyImageFileExtension(const cFilePath& path) {
    const cWString extension = path.GetExtension();
    if (extension.Length() == 0)
        return 0;
    for (const cImageFormatReader& reader : KnownReaders()) {
        if (reader.extensions == nullptr || !HasExtension(reader, extension))
            continue;
        if (!reader.movie)
            return 1;
        cImageFileInfo found;
        if (reader.probe != nullptr && reader.probe(path, found))
            return 2;
    }
    return 0;
}

cRGBABlock* LoadPreviewImage(const cFilePath& path) {
    cImageFileInfo info;
    const int32_t format = DetectImageFileFormat(path, &info, false);
    const cImageFormatReader* reader = format >= 0 ? FindImageFormatReader(format) : nullptr;
    if (reader == nullptr || reader->load == nullptr || info.width <= 0 || info.height <= 0)
        return nullptr;
    std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(info.width, info.height));
    if (!image || !image->HasPixels() || reader->load(path, image.get()) != 0)
        return nullptr;
    return image.release();
}
