#pragma once

class cRGBABlock;

// Built-in pictures used where a logo or banner file is missing (the start-up window, the About window, the file
// browser, the storyboard page render) and as the benchmarks' test image. Each returns a new image owned by the
// caller (delete it), decoded whole from a run-length stream kept in the program, or null when it cannot be
// allocated.

// The 190 x 71 logo.
cRGBABlock* CreateStockImage();
// The 490 x 106 banner.
cRGBABlock* CreateStockBanner();

namespace nStockImages {
// Sizes of the stored pictures.
constexpr int kLogoWidth = 190;
constexpr int kLogoHeight = 71;
constexpr int kBannerWidth = 490;
constexpr int kBannerHeight = 106;
} // namespace nStockImages
