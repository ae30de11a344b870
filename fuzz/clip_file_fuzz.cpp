// fuzz-deps: corvana_formats corvana_document corvana_image corvana_foundation
// Clip files (".crv" and the older ".ulm" and ".zep") come from anywhere. The bytes are written as a clip file into a
// private folder and loaded as the program opens one: a clip that comes back must belong to a new document with one
// shot that holds it under the file's name, and must have a current layer. The question a damaged tile asks is
// answered here, yes and then no. Files whose clip would be larger than a million pixels are not read (the work
// images alone would exceed the fuzzer's memory limit).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "document/document.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "formats/clip_file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "fuzz/disk_store_setup.h"
#include "fuzz/fuzz_answers.h"
#include "fuzz/huge_clip.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void LoadOnce(const cFilePath& path) {
    cMultiProject* clip = LoadClipFile(path);
    if (clip == nullptr)
        return;
    auto* document = static_cast<cStoryboard*>(clip->mDocument);
    Check(document != nullptr);
    Check(document->CountShots() == 1);
    Check(document->GetShot(0)->CountDrawings() == 1);
    Check(clip->mCurrentLayer != nullptr);
    delete document;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = cFuzzDiskStore::Folder();
    if (NamesHugeClip(data, size))
        return 0;
    // The last byte picks the extension, so that each name the clip reader accepts is tried.
    static const char* const kNames[] = {"input.crv", "input.ulm", "input.zep"};
    const std::string name = folder + "/" + kNames[size > 0 ? data[size - 1] % 3 : 0];
    {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        Check(bool(out));
    }
    const cFilePath path(MultiByteToWString(name.c_str(), 1));
    cFuzzAnswers::BothAnswers([&] { LoadOnce(path); });
    std::remove(name.c_str());
    return 0;
}
