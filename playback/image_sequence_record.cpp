/*
 * Probes a picture file and wraps it in a record whose getFrame and release callbacks know what
 * its data pointer holds. A GIF with several frames keeps its open movie there; other readable
 * pictures keep the scanned numbered sequence. The callbacks cast data back without a check, so
 * data and the two callbacks must be set as a matching trio. When no record can be made, whatever
 * was opened is closed again and the caller gets null.
 */
#include "playback/image_sequence_record.h"

#include <new>

#include "formats/codecs/gif_movie.h"
#include "formats/image_files.h"
#include "formats/numbered_file_sequence.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"
#include "playback/loaded_image_record.h"

namespace {

bool GetGifFrame(cLoadedImageRecord* record, int32_t index, cRGBABlock* image) {
    if (index < 0 || index >= record->frameCount)
        return false;
    return static_cast<cGifMovie*>(record->data)->GetFrame(index, image) == 1;
}

void ReleaseGif(cLoadedImageRecord* record) {
    CloseGifMovie(static_cast<cGifMovie*>(record->data));
    delete record;
}

bool GetNumberedFrame(cLoadedImageRecord* record, int32_t index, cRGBABlock* image) {
    const auto* sequence = static_cast<const cNumberedFileSequence*>(record->data);
    if (index < 0 || index >= record->frameCount || image == nullptr)
        return false;
    char name[kNumberedFileNameCapacity];
    // The index counts from 0: with mFirst 5 and mStep 1, index 3 asks for the file numbered 8.
    sequence->FormatName(sequence->mFirst + index * sequence->mStep, name);
    return LoadIntoImage(cFilePath(MultiByteToWString(name, 0)), image) >= 0;
}

void ReleaseNumbered(cLoadedImageRecord* record) {
    FreeNumberedFileSequence(static_cast<cNumberedFileSequence*>(record->data));
    delete record;
}

cLoadedImageRecord* NewRecord(const cImageFileInfo& info) {
    auto* record = new (std::nothrow) cLoadedImageRecord();
    if (record == nullptr)
        return nullptr;
    record->width = info.width;
    record->height = info.height;
    // An aspect of zero or less becomes 1.0, so users of the record can divide by it.
    record->pixelAspect = info.pixelAspect > 0.0 ? info.pixelAspect : 1.0;
    record->alphaMode = GetAlphaLoadMode();
    return record;
}

} // namespace

cLoadedImageRecord* LoadImageSequenceRecord(const char* path) {
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    cImageFileInfo info;
    const int32_t format = DetectImageFileFormat(cFilePath(MultiByteToWString(path, 0)), &info, false);
    if (format < 0 || format == kImageFormatClip || format == kImageFormatProject || info.width <= 0 ||
        info.height <= 0)
        return nullptr;

    if (format == kImageFormatGif && info.frameCount > 1) {
        cGifMovie* movie = OpenGifMovie(path);
        if (movie == nullptr)
            return nullptr;
        cLoadedImageRecord* record = NewRecord(info);
        if (record == nullptr) {
            // No record exists yet to release the movie, so it is closed by hand.
            CloseGifMovie(movie);
            return nullptr;
        }
        record->frameCount = info.frameCount;
        record->frameRate = info.frameRate;
        record->getFrame = GetGifFrame;
        record->release = ReleaseGif;
        record->data = movie;
        return record;
    }

    // Movies and animations other than GIF are read by the movie library, which is not part of the program yet.
    const cImageFormatReader* reader = FindImageFormatReader(format);
    if (info.frameCount > 1 || reader == nullptr || reader->load == nullptr)
        return nullptr;
    cNumberedFileSequence* sequence = ParseNumberedFileName(path, false);
    if (sequence == nullptr)
        return nullptr;
    // mCount and mFirst are read further down only after the scan has found at least one file.
    if (sequence->Scan() <= 0) {
        FreeNumberedFileSequence(sequence);
        return nullptr;
    }
    cLoadedImageRecord* record = NewRecord(info);
    if (record == nullptr) {
        FreeNumberedFileSequence(sequence);
        return nullptr;
    }
    record->frameCount = sequence->mCount;
    // A single file starts at 0 whatever number its name carries; a sequence whose first file is
    // 12 starts at 12. The index given to getFrame begins at 0 either way.
    record->startIndex = sequence->mSingleFile != 0 ? 0 : sequence->mFirst;
    record->getFrame = GetNumberedFrame;
    record->release = ReleaseNumbered;
    record->data = sequence;
    return record;
}
