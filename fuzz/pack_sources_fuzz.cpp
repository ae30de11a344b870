// fuzz-deps: corvana_document
// The "PRTL" reader takes whatever a clip file holds: records of packed animation sources whose files are looked for
// in a search folder that holds one regular file, "f.png". Every source the records make is then rendered at its
// first and last slot into a small clip image, over a fake frame source of the record's own shape, and its preview
// is fetched; at the end every source goes again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/layers/pack_anim_parent.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "fuzz/disk_store_setup.h"
#include "image/rgba_block.h"

namespace {

class cStripes : public cPackFrameSource {
public:
    int32_t Width() const override { return 16; }
    int32_t Height() const override { return 8; }
    bool GetFrame(int32_t frame, cRGBABlock* image) override {
        if (frame < 0 || frame > 1000 || image->Width() != 16 || image->Height() != 8)
            return false;
        for (int32_t y = 0; y < 8; ++y) {
            const cRGBAPixel colour{uint8_t(frame), uint8_t(y * 30), 0, 255};
            image->FillRect(0, y, 15, y, &colour);
        }
        return true;
    }
};

class cOpener : public nPackSources::cPackSourceHooks {
public:
    cPackFrameSource* OpenFile(const char*) override { return new cStripes; }
    int32_t AskAlternativePath(const cWString&, const cFilePathList&, cWString&) override { return 4; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static cOpener opener;
    static const std::string folder = [] {
        const std::string path = cFuzzDiskStore::Folder();
        std::FILE* file = std::fopen((path + "/f.png").c_str(), "wb");
        if (file == nullptr)
            std::abort();
        std::fclose(file);
        nPackSources::InstallHooks(&opener);
        return path;
    }();
    // A few records are enough to reach every path; each source may hold many slots.
    const size_t limit = size_t(8) * cPackAnimParent::kRecordSize;
    const size_t used = size < limit ? size : limit;
    cFilePathList folders;
    folders.AddUnique(cFilePath(MultiByteToWString(folder.c_str(), 1)));
    cFileMemory input(data, int64_t(used));
    ReadPackSources(input, nullptr, int64_t(used), &folders);

    cRGBABlock image(32, 24);
    cRGBABlock preview(40, 30);
    const cPointerArray& sources = GetPackSourceList();
    for (int32_t i = 0; i < sources.Count(); ++i) {
        auto* parent = static_cast<cPackAnimParent*>(sources[i]);
        for (int32_t slot : {0, parent->SlotCount() - 1}) {
            parent->RenderSlot(slot, &image, -1, 0);
            parent->RenderSlot(slot, &image, 128, 0);
            parent->GetPreview(slot, &preview);
        }
    }
    FreeAllPackSources();
    return 0;
}
