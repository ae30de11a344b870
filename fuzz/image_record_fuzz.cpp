// fuzz-deps: corvana_document
// The image record readers take whatever a clip file holds. The first byte picks the list's size and the channel
// order; the rest is a run of length-prefixed records, read as the clip reader reads them (the plain reader first,
// the reordering reader for what it leaves, on at each record's end, stop at a failure). Every entry read is then
// written back, the writer must take it, and reading those records into a second list must give the same images.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "document/image_list.h"
#include "foundation/file.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "fuzz/disk_store_setup.h"
#include "image/rgba_block.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

int32_t gQuestions = 0;

// Damaged tiles are continued past and stopped at in turn.
bool AlternateAnswer(const cWString&, const cWString&, const cWString&) {
    return (gQuestions++ % 2) == 0;
}

int32_t BigEndian(const uint8_t* at) {
    return int32_t(uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]));
}

// Reads the records of the file into the list until a reader fails or the records run out.
void ReadRecords(cImageList& list, cFileInterface& file, const int32_t* channels, bool mustSucceed) {
    const int64_t size = file.Size();
    while (file.Tell() + 4 <= size) {
        uint8_t field[4];
        Check(file.Read(field, 4) == 4);
        const int32_t length = BigEndian(field);
        const int64_t start = file.Tell();
        int32_t result = list.ReadImageRecord(list.Count(), file, length);
        if (result == 0 && !mustSucceed) {
            file.Seek(start, 0);
            result = list.ReadImageRecordReordered(list.Count(), file, length, channels[0], channels[1], channels[2],
                                                   channels[3]);
        }
        Check(!mustSucceed || result > 0);
        if (result < 0)
            return;
        file.Seek(start + ((int64_t(length) + 1) & ~int64_t(1)), 0);
    }
}

bool SameImages(cImageList& a, cImageList& b, int32_t position) {
    cRGBABlock imageA(a.Width(), a.Height());
    cRGBABlock imageB(b.Width(), b.Height());
    const int32_t readA = a.GetImage(&imageA, position);
    const int32_t readB = b.GetImage(&imageB, position);
    if (readA != readB)
        return false;
    return readA == 0 || std::memcmp(imageA.Pixels(), imageB.Pixels(), size_t(a.Width()) * size_t(a.Height()) * 4) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        cFuzzDiskStore::Folder();
        nBase::nUserInteraction::SetYesNoHook(&AlternateAnswer);
        return true;
    }();
    (void)ready;
    if (size < 1)
        return 0;
    struct cShape {
        int32_t width;
        int32_t height;
    };
    static const cShape shapes[] = {{128, 64}, {100, 70}, {64, 64}, {1, 1}, {200, 130}};
    static const int32_t orders[][4] = {{2, 1, 0, 3}, {0, 1, 2, 3}, {1, 2, 3, 0}};
    const cShape& shape = shapes[data[0] % 5];
    const int32_t* channels = orders[(data[0] / 5) % 3];

    cImageList list("fuzz", shape.width, shape.height, 1.0);
    cFileMemory input(data + 1, int64_t(size - 1));
    ReadRecords(list, input, channels, false);

    cFileMemory output;
    for (int32_t i = 0; i < list.Count(); ++i)
        Check(list.WriteImageRecord(i, output) == 1);
    Check(output.Close() == 0);
    cFileMemory written(output.GetData(), output.Size());
    cImageList again("fuzz", shape.width, shape.height, 1.0);
    ReadRecords(again, written, channels, true);
    Check(again.Count() == list.Count());
    for (int32_t i = 0; i < list.Count(); ++i) {
        Check(again.IsLink(i) == list.IsLink(i));
        Check(SameImages(list, again, i));
    }
    return 0;
}
