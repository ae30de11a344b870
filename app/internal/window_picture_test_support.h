#pragma once
// Pictures of the program's window on an X server, for the tests that run the built program under Xvfb: finding its
// main window, reading its pixels, and keeping a picture as a test artefact.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/internal/picture_scan_test_support.h"

// Xlib's hook called as a connection closes (declared in its internal header, whose macros would clash with ours).
extern "C" int (*XESetCloseDisplay(Display* display, int extension, int (*proc)(Display*, XExtCodes*)))(Display*,
                                                                                                      XExtCodes*);

namespace nWindowPicture {

// The pixel buffers of pictures that are gone, kept for the next pictures: the tests read the window many times as
// they wait for it, and each fresh buffer of a window's size is new memory that the system hands out page by page on
// first touch, which took a large share of the tests' own processor time. Never destroyed, so that a picture that
// outlives the others at exit still finds it.
struct cSparePixelBuffers {
    std::mutex lock;
    std::vector<std::vector<uint32_t>> buffers;

    static cSparePixelBuffers& Get() {
        static cSparePixelBuffers* spare = new cSparePixelBuffers;
        return *spare;
    }
    // A buffer of `count` pixels, their values left to the caller to set (a buffer kept at its size is not filled
    // again).
    std::vector<uint32_t> Take(size_t count) {
        std::vector<uint32_t> buffer;
        {
            std::lock_guard<std::mutex> hold(lock);
            // One of the same size first, then any large enough.
            size_t chosen = buffers.size();
            for (size_t i = 0; i < buffers.size(); ++i)
                if (buffers[i].size() == count || (chosen == buffers.size() && buffers[i].capacity() >= count))
                    chosen = i;
            if (chosen < buffers.size()) {
                buffer = std::move(buffers[chosen]);
                buffers.erase(buffers.begin() + std::ptrdiff_t(chosen));
            }
        }
        buffer.resize(count);
        return buffer;
    }
    void Give(std::vector<uint32_t>&& buffer) {
        constexpr size_t kWorthKeeping = size_t(1) << 16;
        constexpr size_t kKept = 8;
        if (buffer.capacity() < kWorthKeeping)
            return;
        std::lock_guard<std::mutex> hold(lock);
        if (buffers.size() < kKept)
            buffers.push_back(std::move(buffer));
    }
};

// A window's pixels as 0xRRGGBB, row by row, with the window's place on the screen.
struct cWindowPicture {
    cWindowPicture() = default;
    cWindowPicture(const cWindowPicture&) = default;
    cWindowPicture(cWindowPicture&&) = default;
    cWindowPicture& operator=(const cWindowPicture&) = default;
    cWindowPicture& operator=(cWindowPicture&& other) {
        if (this == &other)
            return *this;
        cSparePixelBuffers::Get().Give(std::move(pixels));
        window = other.window;
        x = other.x;
        y = other.y;
        width = other.width;
        height = other.height;
        pixels = std::move(other.pixels);
        return *this;
    }
    ~cWindowPicture() { cSparePixelBuffers::Get().Give(std::move(pixels)); }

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

// A segment of shared memory that the server copies a connection's window pictures into (the MIT-SHM extension),
// grown as the windows need: a picture then neither crosses the connection nor takes a fresh buffer of Xlib's. One
// a connection, let go when the connection closes; `failed` when the server cannot share memory with us.
struct cSharedPictureSegment {
    XShmSegmentInfo segment{};
    size_t size = 0;
    bool failed = false;
};

inline std::map<Display*, cSharedPictureSegment>& SharedPictureSegments() {
    static auto* segments = new std::map<Display*, cSharedPictureSegment>;
    return *segments;
}

// Called by XCloseDisplay: the server lets go of the segment with the connection, this process here.
inline int ForgetSharedPictureSegment(Display* peer, XExtCodes*) {
    auto& segments = SharedPictureSegments();
    const auto found = segments.find(peer);
    if (found != segments.end()) {
        if (found->second.segment.shmaddr != nullptr)
            shmdt(found->second.segment.shmaddr);
        segments.erase(found);
    }
    return 0;
}

inline bool& SharedPictureAttachFailed() {
    static bool failed = false;
    return failed;
}

// The connection's segment, at least `bytes` large and attached on the server's side; null when memory cannot be
// shared (no extension, no segment, or a server that refuses to attach it, as a server on another machine does).
inline cSharedPictureSegment* SharedPictureSegment(Display* peer, size_t bytes) {
    auto& segments = SharedPictureSegments();
    auto found = segments.find(peer);
    if (found == segments.end()) {
        found = segments.emplace(peer, cSharedPictureSegment{}).first;
        XExtCodes* codes = XAddExtension(peer);
        if (codes == nullptr)
            found->second.failed = true;
        else
            XESetCloseDisplay(peer, codes->extension, &ForgetSharedPictureSegment);
        if (!XShmQueryExtension(peer))
            found->second.failed = true;
    }
    cSharedPictureSegment& shared = found->second;
    if (shared.failed)
        return nullptr;
    if (shared.size >= bytes)
        return &shared;
    if (shared.segment.shmaddr != nullptr) {
        XShmDetach(peer, &shared.segment);
        XSync(peer, False);
        shmdt(shared.segment.shmaddr);
        shared.segment = XShmSegmentInfo{};
        shared.size = 0;
    }
    shared.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shared.segment.shmid < 0) {
        shared.failed = true;
        return nullptr;
    }
    void* address = shmat(shared.segment.shmid, nullptr, 0);
    bool attached = false;
    if (address != reinterpret_cast<void*>(-1)) {
        shared.segment.shmaddr = static_cast<char*>(address);
        shared.segment.readOnly = False;
        // A refusal comes as an X error: noted here instead of ending the test.
        SharedPictureAttachFailed() = false;
        XSync(peer, False);
        const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) {
            SharedPictureAttachFailed() = true;
            return 0;
        });
        attached = XShmAttach(peer, &shared.segment) != 0;
        XSync(peer, False);
        XSetErrorHandler(previous);
        attached = attached && !SharedPictureAttachFailed();
        if (!attached)
            shmdt(address);
    }
    // The segment goes once both sides have let go of it.
    shmctl(shared.segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        shared.segment = XShmSegmentInfo{};
        shared.failed = true;
        return nullptr;
    }
    shared.size = bytes;
    return &shared;
}

// The window's pixels through the connection's shared segment; null when they cannot be had so. The image's data is
// the segment's: it is given back with ReleaseSharedWindowImage.
inline XImage* ReadSharedWindowImage(Display* peer, ::Window window, const XWindowAttributes& attributes) {
    if (SharedPictureSegments().count(peer) != 0 && SharedPictureSegments()[peer].failed)
        return nullptr;
    // Made before the segment is known: its size depends on the image's line length.
    XShmSegmentInfo probe{};
    XImage* image = XShmCreateImage(peer, attributes.visual, unsigned(attributes.depth), ZPixmap, nullptr, &probe,
                                    unsigned(attributes.width), unsigned(attributes.height));
    if (image == nullptr)
        return nullptr;
    cSharedPictureSegment* shared =
        SharedPictureSegment(peer, size_t(image->bytes_per_line) * size_t(attributes.height));
    if (shared == nullptr) {
        XDestroyImage(image);
        return nullptr;
    }
    image->data = shared->segment.shmaddr;
    image->obdata = reinterpret_cast<char*>(&shared->segment);
    if (!XShmGetImage(peer, window, image, 0, 0, AllPlanes)) {
        image->data = nullptr;
        XDestroyImage(image);
        return nullptr;
    }
    return image;
}

inline void ReleaseSharedWindowImage(XImage* image) {
    image->data = nullptr;
    XDestroyImage(image);
}

// The pixels of one window; empty when it cannot be read.
inline cWindowPicture ReadWindowPicture(Display* peer, ::Window window) {
    cWindowPicture picture;
    XSync(peer, False);
    XWindowAttributes attributes{};
    if (window == 0 || XGetWindowAttributes(peer, window, &attributes) == 0)
        return picture;
    XImage* image = ReadSharedWindowImage(peer, window, attributes);
    const bool shared = image != nullptr;
    if (!shared)
        image = XGetImage(peer, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes,
                          ZPixmap);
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
    picture.pixels = cSparePixelBuffers::Get().Take(size_t(picture.width) * size_t(picture.height));
    if (direct) {
        nPictureScan::CopyRowsWithoutAlpha(picture.pixels.data(), image->data, picture.width, picture.height,
                                           size_t(image->bytes_per_line));
    } else {
        for (int32_t y = 0; y < picture.height; ++y) {
            uint32_t* out = picture.pixels.data() + size_t(y) * size_t(picture.width);
            for (int32_t x = 0; x < picture.width; ++x)
                out[x] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFFu;
        }
    }
    if (shared)
        ReleaseSharedWindowImage(image);
    else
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

// Writes the picture as a PNG file; false when it cannot be written whole.
inline bool WritePicture(const std::filesystem::path& path, const cWindowPicture& picture) {
    std::filesystem::create_directories(path.parent_path());
    return nPictureScan::WriteRgbPng(path.c_str(), picture.pixels.data(), picture.width, picture.height);
}

} // namespace nWindowPicture
