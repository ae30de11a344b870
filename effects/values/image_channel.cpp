/*
 * Maps a channel kind to its label and to the byte it reads from a pixel, and owns an optional
 * cached image. Copies take the kind and the name but no cache, so two values never delete the
 * same block.
 */
#include "effects/values/image_channel.h"

#include "config/localisation.h"

namespace {

constexpr uint32_t kChannelLabels[cImageChannel::kKindCount] = {25835, 25836, 25837, 25838, 25839, 25840};

} // namespace

uint32_t cImageChannel::LabelText(int32_t kind) {
    return kind >= 0 && kind < kKindCount ? kChannelLabels[kind] : 0;
}

cImageChannel::cImageChannel(int32_t kind) : mKind(kind) {
    UpdateName();
}

cImageChannel::cImageChannel(const cImageChannel& other) : mKind(other.mKind), mName(other.mName) {}

cImageChannel& cImageChannel::operator=(const cImageChannel& other) {
    if (this != &other) {
        mKind = other.mKind;
        mName = other.mName;
        // The cache was made for this value's old kind.
        SetCachedImage(nullptr);
    }
    return *this;
}

cImageChannel::~cImageChannel() {
    delete mImage;
}

void cImageChannel::UpdateName() {
    // An unknown kind must not index the label table.
    if (mKind >= 0 && mKind < kKindCount) {
        mName = GetLocalizedText(kChannelLabels[mKind]);
    }
}

void cImageChannel::SetKind(int32_t kind) {
    mKind = kind;
    UpdateName();
}

int32_t cImageChannel::Read(const cRGBAPixel& pixel) const {
    switch (mKind) {
    case kAlpha:
        return pixel.a;
    case kLuminance:
        // The weights add up to 255, so white gives 255 and the result fits a byte; pure red gives
        // 76.
        return (76 * pixel.r + 150 * pixel.g + 29 * pixel.b) / 255;
    case kRed:
        return pixel.r;
    case kGreen:
        return pixel.g;
    case kBlue:
        return pixel.b;
    // Kind 0 and unknown kinds both read the inverted alpha.
    default:
        return 255 - pixel.a;
    }
}

void cImageChannel::SetCachedImage(cRGBABlock* image) {
    // Storing the image already held must not delete it.
    if (image != mImage) {
        delete mImage;
        mImage = image;
    }
}

bool cImageChannel::operator==(const cImageChannel& other) const {
    return mKind == other.mKind && mName.Compare(other.mName) == 0;
}
