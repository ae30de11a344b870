#include "effects/filters/multi_color_replacer_filter.h"

namespace nFilterStack {

void cFSFMultiColorReplacer::SetSlotImage(int32_t which, const cRGBABlock* image, const cFilePath& path) {
    (void)which;
    (void)image;
    (void)path;
}

void cFSFMultiColorReplacer::OnLearnAction() {}

void cFSFMultiColorReplacer::BuildLearnDialog() {}

int32_t cFSFMultiColorReplacer::CollectColorPairs(cValueArray<int32_t>& sources,
                                                  cValueArray<cValueArray<int32_t>>& destinations,
                                                  int32_t& extraCount) const {
    (void)sources;
    (void)destinations;
    extraCount = 0;
    return kColorPairsImageMissing;
}

void cFSFMultiColorReplacer::ApplyLearnedPairs() {}

int64_t cFSFMultiColorReplacer::OnLearnDialogEvent(cAIRequester* window, uint32_t code, void* data) {
    (void)window;
    (void)code;
    (void)data;
    return 1;
}

void cFSFMultiColorReplacer::ChooseLearnImage(int32_t which) {
    (void)which;
}

int64_t cFSFMultiColorReplacer::HandleLearnDialogEvent(cAIRequester* window, uint32_t code, void* data) {
    (void)window;
    (void)code;
    (void)data;
    return 1;
}

void cFSFMultiColorReplacer::CloseLearnDialog(bool apply) {
    (void)apply;
}

} // namespace nFilterStack
