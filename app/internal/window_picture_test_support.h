#pragma once
// Pictures of the program's window on an X server, for the tests that run the built program under Xvfb: finding its
// main window, reading its pixels, and keeping a picture as a test artefact.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace nWindowPicture {

// A window's pixels as 0xRRGGBB, row by row, with the window's place on the screen.
struct cWindowPicture {
    ::Window window = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    bool Empty() const { return pixels.empty(); }
    uint32_t At(int32_t px, int32_t py) const { return pixels[size_t(py) * size_t(width) + size_t(px)]; }
    // The pixels of a rectangle, row by row.
    std::vector<uint32_t> Pixels(int32_t left, int32_t top, int32_t columns, int32_t rows) const {
        std::vector<uint32_t> area;
        for (int32_t py = top; py < top + rows; ++py)
            for (int32_t px = left; px < left + columns; ++px)
                area.push_back(At(px, py));
        return area;
    }
};

// The program's mapped top-level window: the largest one, when it is at least 100 x 100 pixels; else 0.
inline ::Window FindProgramWindow(Display* peer) {
    ::Window root = DefaultRootWindow(peer), parent = 0, *children = nullptr;
    unsigned count = 0;
    XSync(peer, False);
    if (XQueryTree(peer, root, &root, &parent, &children, &count) == 0)
        return 0;
    ::Window best = 0;
    int bestWidth = 0, bestHeight = 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(peer, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
            attributes.width * attributes.height > bestWidth * bestHeight) {
            best = children[i];
            bestWidth = attributes.width;
            bestHeight = attributes.height;
        }
    }
    if (children != nullptr)
        XFree(children);
    return bestWidth >= 100 && bestHeight >= 100 ? best : 0;
}

// The pixels of one window; empty when it cannot be read.
inline cWindowPicture ReadWindowPicture(Display* peer, ::Window window) {
    cWindowPicture picture;
    XSync(peer, False);
    XWindowAttributes attributes{};
    if (window == 0 || XGetWindowAttributes(peer, window, &attributes) == 0)
        return picture;
    XImage* image =
        XGetImage(peer, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return picture;
    ::Window child = 0;
    XTranslateCoordinates(peer, window, DefaultRootWindow(peer), 0, 0, &picture.x, &picture.y, &child);
    picture.window = window;
    picture.width = attributes.width;
    picture.height = attributes.height;
    // The usual layout (32 bits a pixel, 0xRRGGBB in the host's byte order) is copied row by row: pixel by pixel, a
    // whole window takes a tenth of a second or more, and the tests read the window many times as they wait for it.
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000u && image->green_mask == 0xFF00u &&
                        image->blue_mask == 0xFFu &&
                        image->byte_order == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst);
    // The rows go in with memcpy: the sanitizer's own memmove, which a vector's range insert reaches, copies byte by
    // byte and took a third of the tests' own processor time in their waits.
    picture.pixels.resize(size_t(picture.width) * size_t(picture.height));
    for (int32_t y = 0; y < picture.height; ++y) {
        uint32_t* out = picture.pixels.data() + size_t(y) * size_t(picture.width);
        if (direct) {
            std::memcpy(out, image->data + size_t(y) * size_t(image->bytes_per_line),
                        size_t(picture.width) * sizeof(uint32_t));
        } else {
            for (int32_t x = 0; x < picture.width; ++x)
                out[x] = uint32_t(XGetPixel(image, x, y));
        }
    }
    for (uint32_t *pixel = picture.pixels.data(), *end = pixel + picture.pixels.size(); pixel != end; ++pixel)
        *pixel &= 0xFFFFFFu;
    XDestroyImage(image);
    return picture;
}

inline cWindowPicture ReadProgramWindow(Display* peer) {
    return ReadWindowPicture(peer, FindProgramWindow(peer));
}

// Where a test keeps a picture for a person to look at: the build tree's "test-artefacts" folder.
inline std::filesystem::path ArtefactPath(const std::string& name) {
    return std::filesystem::path(CORVANA_RUNTIME_DIR).parent_path() / "test-artefacts" / name;
}

// Writes the picture as a binary PPM file; false when it cannot be written whole.
inline bool WritePicture(const std::filesystem::path& path, const cWindowPicture& picture) {
    std::filesystem::create_directories(path.parent_path());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", picture.width, picture.height);
    // Converted whole and written at once: a write per pixel takes a sizeable share of an unoptimised test's time.
    std::vector<unsigned char> rgb(picture.pixels.size() * 3);
    unsigned char* out = rgb.data();
    for (const uint32_t pixel : picture.pixels) {
        *out++ = uint8_t(pixel >> 16);
        *out++ = uint8_t(pixel >> 8);
        *out++ = uint8_t(pixel);
    }
    const bool written = rgb.empty() || std::fwrite(rgb.data(), 1, rgb.size(), file) == rgb.size();
    return std::fclose(file) == 0 && written;
}

} // namespace nWindowPicture
