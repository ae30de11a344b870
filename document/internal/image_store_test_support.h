#pragma once
// Test support for the image store: the disk block store opened in a private temporary folder for one test, and
// images of random premultiplied pixels.
#include <cstdint>
#include <random>

#include "foundation/disk_block_store.h"
#include "foundation/wide_string.h"
#include "image/internal/pixel_test_support.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

// Opens the disk block store for the lifetime of the object and closes it again (with any injected faults reset).
// Every image list must be gone before the object is.
class cScopedDiskMap {
public:
    explicit cScopedDiskMap(int64_t budget = int64_t(64) << 20) {
        SetPreferredTempFolder(MultiByteToWString(mFolder.Path().c_str(), 1));
        mOpen = cDiskMap::Initialise(budget);
    }
    ~cScopedDiskMap() {
        cDiskMap::Shutdown();
        cDiskMap::SetFaultsForTesting(cDiskMap::cFaults());
        SetPreferredTempFolder(cWString());
    }
    cScopedDiskMap(const cScopedDiskMap&) = delete;
    cScopedDiskMap& operator=(const cScopedDiskMap&) = delete;

    bool IsOpen() const { return mOpen; }

private:
    cTempFolder mFolder;
    bool mOpen = false;
};

// An image of random premultiplied pixels.
inline void FillRandom(cRGBABlock& image, std::mt19937& random) {
    const int32_t count = image.Width() * image.Height();
    const std::vector<cRGBAPixel> pixels = RandomPremultiplied(random, count);
    CopyPixels32(image.Pixels(), pixels.data(), count);
}

// An image filled with one pixel value.
inline void FillPixel(cRGBABlock& image, cRGBAPixel pixel) {
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            image.At(x, y) = pixel;
        }
    }
}

// True when both images have the same size and pixels.
inline bool SamePixels(const cRGBABlock& a, const cRGBABlock& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        return false;
    }
    for (int32_t y = 0; y < a.Height(); ++y) {
        for (int32_t x = 0; x < a.Width(); ++x) {
            if (!(a.At(x, y) == b.At(x, y))) {
                return false;
            }
        }
    }
    return true;
}
