#pragma once
// What the end-to-end tests of the storyboard panel share: clips painted in one colour each, the names of the clips in
// storyboard order as a script reads them, and whether a colour's box in the window's picture is a whole picture.
#include <cstdint>
#include <string>

#include "app/internal/project_window_xvfb_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "image/rgba_block.h"

namespace nStoryboardXvfbTest {

// Fills the first frame of the clip's current layer with the opaque colour (0xRRGGBB); false when it cannot.
inline bool FillClipPicture(cMultiProject* clip, uint32_t rgb) {
    cLayer* layer = clip != nullptr ? clip->mCurrentLayer : nullptr;
    if (layer == nullptr)
        return false;
    cRGBABlock image(layer->mWidth, layer->mHeight);
    if (!image.HasPixels())
        return false;
    const cRGBAPixel pixel = ArgbPixel(0xff000000u | rgb);
    image.FillRect(0, 0, image.Width() - 1, image.Height() - 1, &pixel);
    return layer->SetImage(image, 0, nullptr) == 1;
}

// The names of the first `count` clips in storyboard order, separated by blanks ("?" for a clip without one), read
// by scripts handed to the program through `ask` (script text -> its answer).
template <class tAsk>
std::string StoryboardClipNames(int32_t count, const tAsk& ask) {
    std::string names;
    for (int32_t i = 0; i < count; ++i) {
        const std::string info = ask("cv_clipenumid -1 " + std::to_string(i) + "\ncv_clipinfo result\nanswer=result\n");
        const size_t name = info.find("Name ");
        const size_t end = info.find(' ', name + 5);
        names += (i > 0 ? " " : "") +
                 (name == std::string::npos ? std::string("?") : info.substr(name + 5, end - name - 5));
    }
    return names;
}

// Whether the box of a colour is a whole picture: large, and filled to nine tenths at least.
inline bool IsWholePicture(const nProjectWindowXvfbTest::cBox& box) {
    return box.count >= 2000 && box.count * 10 >= int64_t(box.Width()) * box.Height() * 9;
}

} // namespace nStoryboardXvfbTest
