// fuzz-deps: corvana_tools
// Scribble palettes (".pal") are exchanged between users. The bytes are read as a palette merged into a list of one
// colour: a damaged file must leave the list as it was; an intact one may only add colours not listed before, with
// AUIDs of their own, and the list written out as a palette must read back into an empty list unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/file.h"
#include "foundation/tag_file.h"
#include "tools/scribbles/scribbles_colors.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tScribblesColorList list(1);
    list[0].mAUID.Create();
    list[0].mColor = 0xff0000ffu;
    list[0].mName = cWString(u"kept");
    eScribblesPaletteRead read = eScribblesPaletteRead::kDamaged;
    {
        cFileMemory input(data, int64_t(size));
        cTagFile tag(&input, true);
        read = ReadScribblesPalette(list, tag);
    }
    Check(!list.empty() && list[0].mColor == 0xff0000ffu && list[0].mName == cWString(u"kept"));
    if (read == eScribblesPaletteRead::kDamaged) {
        Check(list.size() == 1);
        return 0;
    }
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j)
            Check(list[i].mColor != list[j].mColor && list[i].mAUID != list[j].mAUID);

    cFileMemory output;
    {
        cTagFile tag(&output, true);
        Check(WriteScribblesPalette(list, tag));
    }
    output.Close();
    tScribblesColorList again;
    {
        cFileMemory input(output.GetData(), output.Size());
        cTagFile tag(&input, true);
        Check(ReadScribblesPalette(again, tag) == eScribblesPaletteRead::kRead);
    }
    Check(again.size() == list.size());
    for (size_t i = 0; i < list.size(); ++i)
        Check(again[i].mAUID == list[i].mAUID && again[i].mColor == list[i].mColor && again[i].mName == list[i].mName);
    return 0;
}
