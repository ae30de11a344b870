// fuzz-deps: corvana_document corvana_formats corvana_image corvana_foundation
// Project files come from anywhere. The bytes are read as a project file three ways: the header, the icon and the
// whole document. A document that opens is written back into memory; when the writer takes it, reading what it
// wrote must give the same shots and clips. Questions the reader asks are answered here, yes and then no.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "document/document.h"
#include "document/file/project_file.h"
#include "document/shot.h"
#include "foundation/file.h"
#include "foundation/file_cache.h"
#include "foundation/tag_file.h"
#include "foundation/wide_string.h"
#include "fuzz/disk_store_setup.h"
#include "fuzz/fuzz_answers.h"
#include "image/rgba_block.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

int32_t CountClips(const cStoryboard* document) {
    int32_t count = 0;
    for (int32_t i = 0; i < document->CountShots(); ++i)
        count += document->GetShot(i)->CountDrawings();
    return count;
}

void ReadOnce(const uint8_t* data, size_t size) {
    const std::string& folder = cFuzzDiskStore::Folder();

    const std::string name = folder + "/input.crvp";
    FILE* out = fopen(name.c_str(), "wb");
    Check(out != nullptr);
    Check(size == 0 || fwrite(data, 1, size, out) == size);
    Check(fclose(out) == 0);
    const cFilePath path(MultiByteToWString(name.c_str(), 1));

    int32_t width = -1;
    int32_t height = -1;
    ReadProjectHeader(path, &width, &height);
    delete ReadProjectIcon(path);

    cStoryboard* document = OpenProject(path);
    unlink(name.c_str());
    if (document == nullptr)
        return;
    Check(document->CountShots() > 0);

    // A clip may hold an image that was read damaged; its writer then refuses the save, which is all it may do.
    cFileCache stream;
    stream.SetMode(2);
    int32_t written = 0;
    {
        cTagFile file(&stream, true);
        written = document->Write(file, cWString());
    }
    const int32_t shots = document->CountShots();
    const int32_t clips = CountClips(document);
    delete document;
    if (written != 0)
        return;

    cStoryboard* again = OpenProjectFromStream(stream);
    Check(again != nullptr);
    Check(again->CountShots() == shots);
    Check(CountClips(again) == clips);
    delete again;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Damaged tiles and other questions are answered yes and then no.
    cFuzzAnswers::BothAnswers([&] { ReadOnce(data, size); });
    return 0;
}
