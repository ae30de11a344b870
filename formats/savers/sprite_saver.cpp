#include "formats/savers/sprite_saver.h"

#include "formats/savers/saver_mode.h"

namespace {

cSaverMode gSpriteSheetOptions(4, 4, 0, false, 256, 2, 2, -1, 100, 0, 0);
const cSaverDescription kSpriteSheetDescription = {0, "155c1321-f8d5-4f45-ade1-137bb89a16b2", u".png",
                                                   &gSpriteSheetOptions};

} // namespace

cSaverSpriteGenerator::cSaverSpriteGenerator() : cSaverProjectFile(kSpriteSheetDescription) {}

cSaverSpriteGenerator::~cSaverSpriteGenerator() = default;

void cSaverSpriteGenerator::SetOutputPath(const cWString& path) {
    mOutputPath = ReplaceExtension(path, u".png");
}

bool cSaverSpriteGenerator::SaveClip(cMultiProject& clip, int32_t frame) {
    (void)clip;
    (void)frame;
    return false;
}

bool cSaverSpriteGenerator::ConvertImage(cRGBABlock& image) {
    (void)image;
    return true;
}

bool cSaverSpriteGenerator::IsMovie() {
    return true;
}

void cSaverSpriteGenerator::SetLayout(uint32_t layout) {
    if (layout <= kLayoutAntiDiagonal)
        mLayout = layout;
}

void cSaverSpriteGenerator::SetSpacing(int32_t spacing) {
    mSpacing = spacing < 0 ? 0 : spacing;
}

void cSaverSpriteGenerator::GetGrid(int32_t n, int32_t& columns, int32_t& rows) const {
    (void)n;
    columns = rows = 1;
}

void cSaverSpriteGenerator::GetCell(int32_t n, int32_t i, int32_t& column, int32_t& row) const {
    (void)n;
    (void)i;
    column = row = 0;
}

bool cSaverSpriteGenerator::SaveProject(cMultiProject& clip) {
    (void)clip;
    return false;
}
