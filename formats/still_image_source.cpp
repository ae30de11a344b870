#include "formats/still_image_source.h"

#include <sys/stat.h>

#include <memory>
#include <new>

#include "document/document.h"
#include "document/multi_project.h"
#include "formats/image_files.h"
#include "formats/movie_files.h"
#include "formats/movie_source.h"
#include "formats/numbered_file_sequence.h"
#include "formats/probe/image_file_cache.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"

namespace {

// The source of a still or a sequence: the record first, so the callbacks find the block from the record.
struct cImageRecord {
    cMovieSource source;
    cNumberedFileSequence* sequence = nullptr;
};

double CurrentClipRate() {
    const cMultiProject* clip = GetCurrentProject();
    const cStoryboard* document = clip != nullptr ? clip->GetStoryboard() : nullptr;
    return document != nullptr && document->GetFrameRate() > 0.0 ? document->GetFrameRate() : 24.0;
}

cFilePath PathOf(const char* narrow) {
    return cFilePath(MultiByteToWString(narrow, 0));
}

} // namespace

cMovieSource* LoadImageRecordEx(const char* path, bool singleFile) {
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    const cFilePath filePath = PathOf(path);
    cImageFileInfo info;
    if (!GetImageFileInfo(filePath, &info))
        return nullptr;
    if (info.frameCount >= 2)
        return OpenMovieFileSource(filePath);

    auto* record = new (std::nothrow) cImageRecord();
    if (record == nullptr)
        return nullptr;
    record->sequence = ParseNumberedFileName(path, false);
    if (record->sequence == nullptr) {
        delete record;
        return nullptr;
    }
    cNumberedFileSequence& sequence = *record->sequence;
    record->source.mAlphaLoadMode = GetAlphaLoadMode();
    if (singleFile) {
        sequence.mCount = 1;
        sequence.mEnd = sequence.mFirst;
        sequence.mIndex = 0;
    } else if (sequence.ScanAcrossGaps() <= 0) {
        ReleaseImageRecord(&record->source);
        return OpenMovieFileSource(filePath);
    }
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = -1;
    // A picture of no size, or of a size no frame could hold, is refused before anything is made for it.
    if (!ProbeImageFile(filePath, &width, &height, &format) || format == kImageFormatClip ||
        format == kImageFormatProject || width <= 0 || height <= 0 || width > kMovieMaxSide ||
        height > kMovieMaxSide || int64_t(width) * height > kMovieMaxPixels) {
        ReleaseImageRecord(&record->source);
        return nullptr;
    }
    cMovieSource& source = record->source;
    source.mFormatCode = format;
    source.mWidth = width;
    source.mHeight = height;
    // Every number from the first to the last existing file is a frame: a missing file keeps its place. (A lone
    // file's scan ends with its end less than a step past it: still one frame.)
    source.mFrameCount =
        singleFile || sequence.mStep <= 0
            ? sequence.mCount
            : int32_t((int64_t(sequence.mEnd) - sequence.mFirst + sequence.mStep - 1) / sequence.mStep);
    source.mFieldOrder = info.fieldOrder;
    source.mFrameRate = CurrentClipRate();
    source.mPixelAspect = info.pixelAspect > 0.0 ? info.pixelAspect : 1.0;
    source.mCurrentFrame = sequence.mIndex;
    source.mOwner = record;
    source.ReleaseSource = &ReleaseImageRecord;
    source.GetFrame = &GetImageRecordFrame;
    return &source;
}

cMovieSource* LoadImageRecord(const char* path) {
    return LoadImageRecordEx(path, false);
}

namespace {

// The file of frame `index` of a still or sequence source into the buffer; false for a frame outside the sequence.
bool FrameFileName(const cMovieSource* source, int32_t index, char (&name)[kNumberedFileNameCapacity]) {
    const cNumberedFileSequence* sequence = reinterpret_cast<const cImageRecord*>(source)->sequence;
    const int64_t number = int64_t(sequence->mFirst) + int64_t(index) * sequence->mStep;
    if (index < 0 || number < sequence->mFirst || number > sequence->mEnd)
        return false;
    sequence->FormatName(static_cast<int32_t>(number), name);
    return true;
}

} // namespace

int32_t GetImageRecordFrame(cMovieSource* source, int32_t index, cRGBABlock* image) {
    if (source == nullptr || image == nullptr)
        return 0;
    char name[kNumberedFileNameCapacity];
    if (!FrameFileName(source, index, name))
        return 0;
    // Frames may be read on several threads at once: the source's mode holds for this thread's reader only.
    const cThreadAlphaLoadMode mode(source->mAlphaLoadMode);
    return LoadIntoImage(PathOf(name), image) >= 0 ? 1 : 0;
}

cWString ImageRecordFrameName(const cMovieSource* source, int32_t index) {
    char name[kNumberedFileNameCapacity];
    if (source == nullptr || source->ReleaseSource != &ReleaseImageRecord || !FrameFileName(source, index, name))
        return cWString();
    return MultiByteToWString(name, 0);
}

void TellMissingFrameFiles(const cMovieSource* source) {
    if (source == nullptr || source->ReleaseSource != &ReleaseImageRecord)
        return;
    cWString names;
    for (int32_t i = 0; i < source->mFrameCount; ++i) {
        const cWString name = ImageRecordFrameName(source, i);
        if (!name.IsEmpty() && !cFilePath(name).Exists())
            names += u"\n" + name;
    }
    constexpr uint32_t kTextMissingFiles = 9580069;
    if (!names.IsEmpty())
        nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kTextMissingFiles) +
                                                      names);
}

void TellUnreadableFrameFiles(const cWString& names) {
    if (!names.IsEmpty())
        nBase::nUserInteraction::WarningDefaultButton(
            cWString(u"These files of the sequence cannot be read; their frames stay empty:") + names);
}

void TellFramesLeftOut(const cWString& path, int32_t leftOut, int32_t frameCount) {
    if (leftOut > 0)
        nBase::nUserInteraction::WarningDefaultButton(
            path + u"\n" +
            cWString::Format(u"%d of its %d frames could not be read and are left out.", leftOut, frameCount));
}

int32_t ReleaseImageRecord(cMovieSource* source) {
    if (source == nullptr)
        return 1;
    auto* record = reinterpret_cast<cImageRecord*>(source);
    FreeNumberedFileSequence(record->sequence);
    delete record;
    return 1;
}

void ListMissingSequenceFiles(const char* path, int32_t last, std::vector<cWString>& missing) {
    // Beyond this many frames the check would cost more stat calls than an opening should.
    constexpr int64_t kMostCheckedFrames = 100000;
    if (path == nullptr || path[0] == '\0' || last < 0 || last >= kMostCheckedFrames) {
        return;
    }
    cImageFileInfo info;
    if (!GetImageFileInfo(PathOf(path), &info) || info.frameCount >= 2) {
        return;
    }
    std::unique_ptr<cNumberedFileSequence, void (*)(cNumberedFileSequence*)> sequence(
        ParseNumberedFileName(path, false), &FreeNumberedFileSequence);
    if (!sequence || sequence->mSingleFile != 0) {
        return;
    }
    const int64_t given = sequence->mFirst;
    const int64_t needed = int64_t(last) + 1;
    if (sequence->Scan() <= 0 || sequence->mCount >= needed) {
        return;
    }
    const int64_t step = sequence->mStep > 0 ? sequence->mStep : 1;
    // Which numbers exist from needed - 1 steps below the file to as many above it.
    char name[kNumberedFileNameCapacity];
    const auto numberAt = [&](int64_t k) { return given + (k - (needed - 1)) * step; };
    const auto nameOf = [&](int64_t number) {
        sequence->FormatName(int32_t(number), name);
        return name;
    };
    std::vector<uint8_t> exists(size_t(2 * needed - 1), 0);
    for (int64_t k = 0; k < 2 * needed - 1; ++k) {
        const int64_t number = numberAt(k);
        struct stat status {};
        exists[size_t(k)] =
            number >= 0 && number <= INT32_MAX && stat(nameOf(number), &status) == 0 && !S_ISDIR(status.st_mode);
    }
    // The run of `needed` numbers around the file (from window k on) that holds the most files.
    int64_t best = -1;
    int64_t bestCount = -1;
    int64_t count = 0;
    for (int64_t k = 0; k < 2 * needed - 1; ++k) {
        count += exists[size_t(k)];
        if (k >= needed) {
            count -= exists[size_t(k - needed)];
        }
        const int64_t start = k - needed + 1;
        if (start < 0 || numberAt(start) < 0) {
            continue;
        }
        if (count > bestCount || (count == bestCount && numberAt(start) == sequence->mFirst)) {
            best = start;
            bestCount = count;
        }
    }
    for (int64_t k = best; best >= 0 && k < best + needed; ++k) {
        if (!exists[size_t(k)] && numberAt(k) <= INT32_MAX) {
            missing.push_back(MultiByteToWString(nameOf(numberAt(k)), 0));
        }
    }
}
