// The screen reader of the X11 back end: a connection of its own, so that a capture thread reads the root window
// while the user-interface thread keeps the back end's connection.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/display_x11.h"

namespace nPlatform {

namespace {

// One channel of a pixel under its visual's mask, as 8 bits.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const unsigned long value = (pixel & mask) >> shift;
    // Wider channels lose their low bits: 10 bits of 1023 become 255.
    if (bits >= 8)
        return uint8_t(value >> (bits - 8));
    // Narrow channels are scaled so that the largest value reaches 255: with 5 bits, 31 gives 255
    // and 16 gives 131.
    return uint8_t(value * 255 / ((1ul << bits) - 1));
}

class cX11ScreenGrabber final : public cScreenGrabber {
public:
    // Takes over the connection, which the destructor closes. The version query shows only that
    // the server has the shared memory extension; whether it can attach a segment is found out at
    // the first grab.
    explicit cX11ScreenGrabber(Display* display) : mDisplay(display) {
        mScreen = DefaultScreen(mDisplay);
        mRoot = RootWindow(mDisplay, mScreen);
        mVisual = DefaultVisual(mDisplay, mScreen);
        mDepth = DefaultDepth(mDisplay, mScreen);
        int major = 0, minor = 0;
        Bool pixmaps = False;
        mShm = XShmQueryVersion(mDisplay, &major, &minor, &pixmaps) != 0;
    }
    ~cX11ScreenGrabber() override {
        // Detaching needs the connection, so this comes before it is closed.
        DropSharedImage();
        XCloseDisplay(mDisplay);
    }

    int32_t Width() const override { return DisplayWidth(mDisplay, mScreen); }
    int32_t Height() const override { return DisplayHeight(mDisplay, mScreen); }

    // Copies a screen rectangle into the caller's buffer, through shared memory when it works and
    // a plain XGetImage otherwise. Parts of the rectangle off the screen are left untouched in the
    // buffer; a rectangle wholly outside returns false.
    bool Grab(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* pixels, int64_t stride) override {
        // The part of the rectangle on the screen.
        const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
        const int32_t x1 = std::min(x + width, Width()), y1 = std::min(y + height, Height());
        if (pixels == nullptr || x1 <= x0 || y1 <= y0)
            return false;
        const int32_t w = x1 - x0, h = y1 - y0;
        XImage* image = nullptr;
        bool shared = false;
        if (mShm && MakeSharedImage(w, h)) {
            if (XShmGetImage(mDisplay, mRoot, mShared, x0, y0, AllPlanes)) {
                image = mShared;
                shared = true;
            } else {
                // From here on every grab takes the plain path, and this one still goes on to
                // XGetImage below.
                DropSharedImage();
                mShm = false;
            }
        }
        if (image == nullptr)
            image = XGetImage(mDisplay, mRoot, x0, y0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        // The target is moved by the clipped amount: with x = -10 the first screen column lands 40
        // bytes into each row.
        Convert(image, w, h, pixels + (y0 - y) * stride + int64_t(x0 - x) * 4, stride);
        // XGetImage allocates a new image each time, while the shared one is kept for the next
        // grab.
        if (!shared)
            XDestroyImage(image);
        return true;
    }

    bool QueryPointer(int32_t& x, int32_t& y, uint32_t& buttons) override {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(mDisplay, mRoot, &root, &child, &rootX, &rootY, &windowX, &windowY, &mask))
            return false;
        x = rootX;
        y = rootY;
        // Bit 0 is X button 1 and bit 1 is button 3, so both held give 3; other buttons are not
        // reported.
        buttons = ((mask & Button1Mask) != 0 ? 1u : 0u) | ((mask & Button3Mask) != 0 ? 2u : 0u);
        return true;
    }

private:
    // The shared image of the size, made once and kept while the size stays; false when shared memory does not
    // work with this server (it is then not tried again).
    bool MakeSharedImage(int32_t width, int32_t height) {
        // Grabs of a constant size reuse the segment; a change of size costs a detach and a new
        // attach.
        if (mShared != nullptr && mShared->width == width && mShared->height == height)
            return true;
        DropSharedImage();
        mShared = XShmCreateImage(mDisplay, mVisual, unsigned(mDepth), ZPixmap, nullptr, &mSegment, unsigned(width),
                                  unsigned(height));
        if (mShared == nullptr) {
            mShm = false;
            return false;
        }
        mSegment.shmid = shmget(IPC_PRIVATE, size_t(mShared->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
        bool attached = false;
        if (mSegment.shmid >= 0) {
            void* address = shmat(mSegment.shmid, nullptr, 0);
            // shmat reports failure as the address -1, not as null.
            if (address != reinterpret_cast<void*>(-1)) {
                mSegment.shmaddr = static_cast<char*>(address);
                mShared->data = mSegment.shmaddr;
                mSegment.readOnly = False;
                // A server that cannot attach (another machine) reports an error to the back end's handler, and the
                // first shared grab then fails: the plain grab takes over.
                attached = XShmAttach(mDisplay, &mSegment) != 0;
                // Waits until the server has handled the attach, so that the segment is not marked
                // for removal before the server has it.
                XSync(mDisplay, False);
                if (!attached) {
                    shmdt(address);
                    mShared->data = nullptr;
                }
            }
            // Marked for removal at once: the memory stays while it is attached and goes with the
            // last detach, even if the process ends abruptly.
            shmctl(mSegment.shmid, IPC_RMID, nullptr);
        }
        if (!attached) {
            XDestroyImage(mShared);
            mShared = nullptr;
            mShm = false;
            return false;
        }
        return true;
    }

    void DropSharedImage() {
        if (mShared == nullptr)
            return;
        XShmDetach(mDisplay, &mSegment);
        // The server should have let go of the segment before it is unmapped here.
        XSync(mDisplay, False);
        shmdt(mSegment.shmaddr);
        // Cleared so that the image no longer points at unmapped memory when it is destroyed.
        mShared->data = nullptr;
        XDestroyImage(mShared);
        mShared = nullptr;
    }

    // The image's pixels as blue, green, red, 255.
    void Convert(XImage* image, int32_t width, int32_t height, uint8_t* target, int64_t stride) const {
        // With this layout a pixel already lies in memory as blue, green, red and a spare byte, so
        // bytes are copied without XGetPixel. The spare byte carries no alpha, hence the fixed
        // 255.
        const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                            image->red_mask == 0xff0000 && image->green_mask == 0xff00 && image->blue_mask == 0xff;
        for (int32_t row = 0; row < height; ++row) {
            uint8_t* out = target + row * stride;
            if (direct) {
                const auto* in = reinterpret_cast<const uint8_t*>(image->data + int64_t(row) * image->bytes_per_line);
                for (int32_t column = 0; column < width; ++column, in += 4, out += 4) {
                    out[0] = in[0];
                    out[1] = in[1];
                    out[2] = in[2];
                    out[3] = 255;
                }
                continue;
            }
            for (int32_t column = 0; column < width; ++column, out += 4) {
                // XGetPixel deals with the image's byte order and pixel size, which makes this
                // path slower but independent of the layout.
                const unsigned long pixel = XGetPixel(image, column, row);
                out[0] = Channel(pixel, image->blue_mask);
                out[1] = Channel(pixel, image->green_mask);
                out[2] = Channel(pixel, image->red_mask);
                out[3] = 255;
            }
        }
    }

    Display* mDisplay;
    int mScreen = 0;
    Window mRoot = 0;
    Visual* mVisual = nullptr;
    int mDepth = 24;
    // Once cleared it stays false for the life of the grabber.
    bool mShm = false;
    // Outside MakeSharedImage, non-null means that the segment is attached and mapped.
    XImage* mShared = nullptr;
    // The shared image keeps a pointer to this record, so it has to live as long as mShared.
    XShmSegmentInfo mSegment{};
};

} // namespace

// A null name makes Xlib use the DISPLAY environment variable. The result is null when no
// connection can be made; otherwise the grabber owns the connection.
std::unique_ptr<cScreenGrabber> OpenX11ScreenGrabber(const char* displayName) {
    Display* display = XOpenDisplay(displayName);
    if (display == nullptr)
        return nullptr;
    return std::make_unique<cX11ScreenGrabber>(display);
}

} // namespace nPlatform
