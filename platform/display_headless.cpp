/*
 * Plays a window system in memory: `Present` turns framebuffer pixels into the values a screen of
 * the chosen depth would hold, and scripted input shares one event queue with the window's own
 * changes. Events enter through `QueueLocked`, which also writes to an eventfd so that `Wait`
 * leaves poll, and `NextEvent` takes them out in order. `mMutex` guards the queue, window
 * placement, input state, clipboard and clock; it is not recursive, so a method holding it must
 * not call one that locks it. Beeps, cursor changes, warps and opened addresses are recorded
 * instead of carried out.
 */
#include "platform/display_headless.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/system_info.h"

namespace nPlatform {

namespace {

constexpr int32_t kDefaultMonitorWidth = 1920;
constexpr int32_t kDefaultMonitorHeight = 1080;
constexpr int32_t kDefaultPanelHeight = 40;
// The largest framebuffer side accepted; keeps width * height * 4 far inside the address space.
constexpr int32_t kMaxFrameBufferSide = 32768;

// Reduces a requested depth to one that `Present` has a conversion for: 16 and 8 stay, anything
// else, such as 32, becomes 24.
int32_t ValidDepth(int32_t depth) {
    return depth == 16 || depth == 8 ? depth : 24;
}

// Reading an eventfd returns its counter and sets it to zero, so one read clears any number of
// earlier writes. The descriptor is non-blocking: at zero the read fails with EAGAIN, which ends
// the loop, and only an interrupted read is repeated.
void DrainDescriptor(int descriptor) {
    uint64_t count = 0;
    while (read(descriptor, &count, sizeof count) < 0 && errno == EINTR) {
    }
}

} // namespace

// The pixel blocks come from calloc, so they must go back through free and not through delete.
void cHeadlessDisplay::cFreeBlock::operator()(void* block) const {
    std::free(block);
}

cHeadlessDisplay::cHeadlessDisplay(const cHeadlessOptions& options)
    : mMonitors(options.monitors), mDepth(ValidDepth(options.depth)),
      mReservedColors(std::clamp(options.reservedColors, 0, 254)) {
    if (mMonitors.empty()) {
        cMonitorInfo monitor;
        monitor.area = {0, 0, kDefaultMonitorWidth, kDefaultMonitorHeight};
        // The work area stops above a pretended panel at the bottom, 1080 - 40 = 1040 rows, so
        // maximised and full screen give different sizes.
        monitor.workArea = {0, 0, kDefaultMonitorWidth, kDefaultMonitorHeight - kDefaultPanelHeight};
        monitor.primary = true;
        monitor.name = "virtual-0";
        mMonitors.push_back(monitor);
    }
    // Stays negative when it cannot be made; the writes and the destructor check for that, and
    // poll passes over negative descriptors.
    mWakeDescriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Always 256 entries, so an index cut to 8 bits needs no further check in `GetScreenColor`.
    mPalette.resize(256);
}

cHeadlessDisplay::~cHeadlessDisplay() {
    if (mWakeDescriptor >= 0)
        close(mWakeDescriptor);
}

// --- desktop ---

std::vector<cMonitorInfo> cHeadlessDisplay::GetMonitors() {
    std::lock_guard lock(mMutex);
    return mMonitors;
}

int32_t cHeadlessDisplay::GetDepth() {
    std::lock_guard lock(mMutex);
    return mDepth;
}

int32_t cHeadlessDisplay::GetReservedColorCount() {
    std::lock_guard lock(mMutex);
    return mDepth == 8 ? mReservedColors : 0;
}

// --- window ---

bool cHeadlessDisplay::OpenWindow(const cWindowOptions& options) {
    if (mWindowOpen || options.client.width < 1 || options.client.height < 1)
        return false;
    {
        // Held for this block only, because `Show` below takes the same mutex again.
        std::lock_guard lock(mMutex);
        mClient = options.client;
        mRestored = options.client;
        mState = kWindowNormal;
    }
    mTitle = options.title;
    mResizable = options.resizable;
    // With the size at zero, `ResizeFrameBuffer` can neither take its same-size shortcut nor copy
    // old rows, so a new window starts black.
    mWidth = 0;
    mHeight = 0;
    mPixels.reset();
    mScreen.reset();
    if (!ResizeFrameBuffer(options.client.width, options.client.height))
        return false;
    // Must be set before `Show`, which does nothing while no window is open.
    mWindowOpen = true;
    mShown = false;
    if (options.visible)
        Show();
    return true;
}

void cHeadlessDisplay::CloseWindow() {
    if (!mWindowOpen)
        return;
    mWindowOpen = false;
    mShown = false;
    mPixels.reset();
    mScreen.reset();
    // A zero size keeps `Present` and `GetScreenValue` away from the released blocks: the first
    // clips to nothing, the second answers 0.
    mWidth = 0;
    mHeight = 0;
    std::lock_guard lock(mMutex);
    mFocus = false;
    mState = kWindowNormal;
}

bool cHeadlessDisplay::IsWindowOpen() const {
    return mWindowOpen;
}

// Asks for a full redraw on each call, but reports the focus only if the window did not have it
// yet.
void cHeadlessDisplay::Show() {
    if (!mWindowOpen)
        return;
    mShown = true;
    std::lock_guard lock(mMutex);
    cPlatformEvent expose;
    expose.kind = kEventExpose;
    expose.rect = {0, 0, mClient.width, mClient.height};
    QueueLocked(expose);
    if (!mFocus) {
        mFocus = true;
        cPlatformEvent focus;
        focus.kind = kEventFocusIn;
        QueueLocked(focus);
    }
}

void cHeadlessDisplay::SetTitle(const std::string& title) {
    mTitle = title;
}

void cHeadlessDisplay::SetResizable(bool resizable) {
    mResizable = resizable;
}

cWindowGeometry cHeadlessDisplay::GetGeometry() {
    std::lock_guard lock(mMutex);
    cWindowGeometry geometry;
    geometry.client = mClient;
    return geometry;
}

// Moves the window at once and queues the configure event. The framebuffer keeps its size until
// the program answers that event with `ResizeFrameBuffer`. Outside the normal state the restored
// rectangle is left alone.
void cHeadlessDisplay::SetClientRect(const cDisplayRect& client) {
    if (!mWindowOpen || client.width < 1 || client.height < 1)
        return;
    std::lock_guard lock(mMutex);
    if (mState == kWindowNormal)
        mRestored = client;
    QueueWindowChange(client, mState);
}

int32_t cHeadlessDisplay::GetWindowState() {
    std::lock_guard lock(mMutex);
    return mState;
}

// The caller holds `mMutex`. A window at left 1800 and 400 wide has its centre at 2000, so it
// belongs to a monitor starting at 1920 although its left edge is on the one before.
cDisplayRect cHeadlessDisplay::MonitorAreaForWindow(bool workArea) {
    // The monitor under the window's centre, else the primary one.
    const int32_t x = mClient.left + mClient.width / 2;
    const int32_t y = mClient.top + mClient.height / 2;
    for (const cMonitorInfo& monitor : mMonitors)
        if (monitor.area.Contains(x, y))
            return workArea ? monitor.workArea : monitor.area;
    const cMonitorInfo primary = PrimaryMonitor(mMonitors);
    return workArea ? primary.workArea : primary.area;
}

void cHeadlessDisplay::SetWindowState(int32_t state) {
    if (!mWindowOpen || state < kWindowNormal || state > kWindowFullScreen)
        return;
    std::lock_guard lock(mMutex);
    if (state == mState)
        return;
    // Saved only when leaving the normal state. Going from normal to maximised to full screen and
    // back to normal therefore returns to the first rectangle, not to the maximised one.
    if (mState == kWindowNormal)
        mRestored = mClient;
    switch (state) {
    case kWindowNormal:
        QueueWindowChange(mRestored, state);
        break;
    case kWindowMinimised:
        // Minimising keeps the client area, so only a state event follows.
        QueueWindowChange(mClient, state);
        break;
    case kWindowMaximised:
        QueueWindowChange(MonitorAreaForWindow(true), state);
        break;
    case kWindowFullScreen:
        QueueWindowChange(MonitorAreaForWindow(false), state);
        break;
    }
}

// The caller holds `mMutex`. Stores the new placement and queues an event for just the parts that
// differ. The configure event goes first, so a program handling the state event has already been
// told the new client area.
void cHeadlessDisplay::QueueWindowChange(const cDisplayRect& client, int32_t state) {
    if (!(client == mClient)) {
        mClient = client;
        cPlatformEvent configure;
        configure.kind = kEventConfigure;
        configure.rect = client;
        QueueLocked(configure);
    }
    if (state != mState) {
        mState = state;
        cPlatformEvent change;
        change.kind = kEventState;
        change.state = state;
        QueueLocked(change);
    }
}

cDisplayRect cHeadlessDisplay::GetRestoredRect() {
    std::lock_guard lock(mMutex);
    return mState == kWindowNormal ? mClient : mRestored;
}

bool cHeadlessDisplay::HasFocus() {
    std::lock_guard lock(mMutex);
    return mFocus;
}

// --- framebuffer ---

cFrameBuffer cHeadlessDisplay::GetFrameBuffer() {
    if (!mPixels)
        return {};
    // Rows follow each other without padding, so the stride is exactly four bytes per pixel.
    return {mPixels.get(), mWidth, mHeight, mWidth * 4};
}

// Builds both new blocks, the program's pixels and the screen values, before touching the old
// ones, so a failed allocation leaves the old framebuffer and its pointer valid. An unchanged size
// also keeps the pointer.
bool cHeadlessDisplay::ResizeFrameBuffer(int32_t width, int32_t height) {
    if (mFailResizes || width < 1 || height < 1 || width > kMaxFrameBufferSide || height > kMaxFrameBufferSide)
        return false;
    if (width == mWidth && height == mHeight)
        return true;
    // Multiplied as size_t: the largest size, 32768 x 32768, is 2^30 pixels and 4 GiB, which a
    // 32-bit byte count could not hold.
    const size_t count = size_t(width) * size_t(height);
    std::unique_ptr<uint8_t, cFreeBlock> pixels(static_cast<uint8_t*>(std::calloc(count, 4)));
    std::unique_ptr<uint32_t, cFreeBlock> screen(static_cast<uint32_t*>(std::calloc(count, 4)));
    if (!pixels || !screen)
        return false;
    // Going from 800 x 600 to 1000 x 500 keeps 800 x 500 pixels; the rest stays black from calloc.
    // Source and target rows lie at different distances, so they are copied one by one.
    const int32_t keepWidth = std::min(width, mWidth), keepHeight = std::min(height, mHeight);
    for (int32_t y = 0; y < keepHeight; ++y) {
        std::memcpy(pixels.get() + size_t(y) * size_t(width) * 4, mPixels.get() + size_t(y) * size_t(mWidth) * 4,
                    size_t(keepWidth) * 4);
        std::memcpy(screen.get() + size_t(y) * size_t(width), mScreen.get() + size_t(y) * size_t(mWidth),
                    size_t(keepWidth) * 4);
    }
    mPixels = std::move(pixels);
    mScreen = std::move(screen);
    mWidth = width;
    mHeight = height;
    return true;
}

// Clips to the framebuffer, records the clipped rectangle and converts its pixels into `mScreen`.
// Drawing that was not presented thus stays invisible to `GetScreenValue`, as it would be on a
// real window.
void cHeadlessDisplay::Present(const cDisplayRect& rect) {
    const cDisplayRect area = IntersectRects(rect, {0, 0, mWidth, mHeight});
    if (area.IsEmpty())
        return;
    mPresentedRects.push_back(area);
    const int32_t depth = GetDepth();
    for (int32_t y = area.top; y < area.Bottom(); ++y) {
        const uint8_t* source = mPixels.get() + (size_t(y) * size_t(mWidth) + size_t(area.left)) * 4;
        uint32_t* target = mScreen.get() + size_t(y) * size_t(mWidth) + size_t(area.left);
        if (depth == 16) {
            for (int32_t x = 0; x < area.width; ++x, source += 4) {
                const uint32_t blue = source[0], green = source[1], red = source[2];
                // Red 255, green 128, blue 8 become 31, 32 and 1, packed as 0xFC01.
                target[x] = ((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3);
            }
        } else if (depth == 8) {
            for (int32_t x = 0; x < area.width; ++x, source += 4)
                target[x] = source[3];
        } else if constexpr (std::endian::native == std::endian::little) {
            // Blue, green, red, index bytes read as one little-endian word are 0xIIRRGGBB: the value without the
            // index. The whole screen is presented often, so this is the one loop worth the shortcut.
            std::memcpy(target, source, size_t(area.width) * 4);
            for (int32_t x = 0; x < area.width; ++x)
                target[x] &= 0xFFFFFFu;
        } else {
            for (int32_t x = 0; x < area.width; ++x, source += 4)
                target[x] = (uint32_t(source[2]) << 16) | (uint32_t(source[1]) << 8) | source[0];
        }
    }
}

bool cHeadlessDisplay::SetPalette(int32_t first, const std::vector<cPaletteColor>& colors) {
    // The range of `first` is checked before the subtraction, so 256 - first cannot be negative.
    // From 250 on, six colours fit; at 256 only an empty list does.
    if (mDepth != 8 || first < 0 || first > 256 || colors.size() > size_t(256 - first))
        return false;
    std::copy(colors.begin(), colors.end(), mPalette.begin() + first);
    return true;
}

uint32_t cHeadlessDisplay::GetScreenValue(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return 0;
    return mScreen.get()[size_t(y) * size_t(mWidth) + size_t(x)];
}

// Turns a stored screen value back into a colour. On 8-bit screens the palette is looked up now,
// so a palette change recolours what is already shown without another `Present`.
cPaletteColor cHeadlessDisplay::GetScreenColor(int32_t x, int32_t y) {
    const uint32_t value = GetScreenValue(x, y);
    if (mDepth == 8)
        return mPalette[value & 0xFF];
    if (mDepth == 16) {
        const uint32_t red = value >> 11, green = (value >> 5) & 0x3F, blue = value & 0x1F;
        // Repeating the top bits in the low ones makes full intensity come back as 255: 31 gives
        // 248 | 7. The value 0xFC01 gives red 255, green 130, blue 8.
        return {uint8_t((red << 3) | (red >> 2)), uint8_t((green << 2) | (green >> 4)),
                uint8_t((blue << 3) | (blue >> 2))};
    }
    return {uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

// --- input ---

void cHeadlessDisplay::QueueLocked(cPlatformEvent event) {
    // Zero means not stamped yet, so a scripted event may bring a time of its own. The caller
    // holds `mMutex`, which also guards the clock.
    if (event.time == 0)
        event.time = mManualClock ? mClockNow : GetMonotonicMilliseconds();
    mEvents.push_back(std::move(event));
    // Makes the descriptor readable, which ends a poll that another thread is sleeping in.
    if (mWakeDescriptor >= 0) {
        const uint64_t one = 1;
        while (write(mWakeDescriptor, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }
}

// Leaves the eventfd counter as it is, so the descriptor can stay readable after its events are
// taken. `Wait` allows for that.
bool cHeadlessDisplay::NextEvent(cPlatformEvent& event) {
    std::lock_guard lock(mMutex);
    if (mEvents.empty())
        return false;
    event = std::move(mEvents.front());
    mEvents.pop_front();
    return true;
}

// Sleeps in poll on the wake descriptor and the caller's own, then works out the result from the
// wake flag and the queue rather than from the wake descriptor, whose count may be stale. A round
// that finds nothing sleeps again for the time left.
uint32_t cHeadlessDisplay::Wait(int32_t timeoutMilliseconds, const std::vector<int>& extraDescriptors,
                                std::vector<int>* readyDescriptors) {
    if (readyDescriptors)
        readyDescriptors->clear();
    std::vector<pollfd> descriptors;
    // Entry 0 is the wake descriptor, so the caller's descriptors are read from index 1 on.
    descriptors.push_back({mWakeDescriptor, POLLIN, 0});
    for (int descriptor : extraDescriptors)
        descriptors.push_back({descriptor, POLLIN, 0});
    // Measured on the real clock even when the clock is set by hand. A negative time-out never
    // consults it.
    const int64_t deadline = GetMonotonicMilliseconds() + std::max(timeoutMilliseconds, 0);
    for (;;) {
        bool manual = false;
        bool queued = false;
        {
            // Released before poll, or no other thread could queue the event this one is waiting
            // for.
            std::lock_guard lock(mMutex);
            manual = mManualClock;
            queued = !mEvents.empty();
        }
        // Something already waiting, or a clock set by hand: only look. Otherwise sleep in poll.
        int timeout = -1;
        if (queued || timeoutMilliseconds == 0 || (manual && timeoutMilliseconds > 0))
            timeout = 0;
        else if (timeoutMilliseconds > 0)
            timeout = int(std::max<int64_t>(deadline - GetMonotonicMilliseconds(), 0));
        int ready = poll(descriptors.data(), descriptors.size(), timeout);
        // An interrupted poll is no error: it counts as a round with nothing ready.
        if (ready < 0 && errno != EINTR)
            return kWaitError;
        uint32_t result = kWaitTimeOut;
        if (ready > 0) {
            // Drained before the queue is looked at. An event queued after the drain is either
            // seen below or leaves the descriptor readable for the next poll; the other order
            // could swallow its signal.
            if (descriptors[0].revents & POLLIN)
                DrainDescriptor(mWakeDescriptor);
            for (size_t i = 1; i < descriptors.size(); ++i) {
                // poll reports hang-ups and errors without being asked, and they count as ready so
                // that the caller gets to see a closed descriptor.
                if (descriptors[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
                    result |= kWaitDescriptor;
                    if (readyDescriptors)
                        readyDescriptors->push_back(descriptors[i].fd);
                }
            }
        }
        // Reads and clears the flag in one step, so a `Wake` arriving in between is not lost.
        // Several calls before this point count as one.
        if (mWakeRequested.exchange(false))
            result |= kWaitWoken;
        std::lock_guard lock(mMutex);
        if (!mEvents.empty())
            result |= kWaitEvents;
        if (result != kWaitTimeOut)
            return result;
        // Nothing for the caller: the wake descriptor only counted events already taken, or a signal came.
        if (timeout == 0) {
            // With a manual clock the whole time-out passes at once: a clock at 1000 and a wait of
            // 250 give 1250 without sleeping. Waiting 0 or without a limit does not move it.
            if (manual && timeoutMilliseconds > 0)
                mClockNow += timeoutMilliseconds;
            return kWaitTimeOut;
        }
        if (timeoutMilliseconds > 0 && GetMonotonicMilliseconds() >= deadline)
            return kWaitTimeOut;
    }
}

void cHeadlessDisplay::Wake() {
    // Only an atomic and write(): safe from a signal handler.
    mWakeRequested.store(true);
    // Written after the flag is set, so a `Wait` ended by this write finds the flag. With nobody
    // waiting, flag and counter remain and the next `Wait` returns at once.
    if (mWakeDescriptor >= 0) {
        const uint64_t one = 1;
        ssize_t written = write(mWakeDescriptor, &one, sizeof one);
        (void)written;
    }
}

uint32_t cHeadlessDisplay::GetModifierState() {
    std::lock_guard lock(mMutex);
    return mModifiers;
}

bool cHeadlessDisplay::IsKeyDown(uint32_t keySym) {
    std::lock_guard lock(mMutex);
    return std::find(mKeysDown.begin(), mKeysDown.end(), keySym) != mKeysDown.end();
}

void cHeadlessDisplay::SetTextInput(bool active, const cDisplayRect& field, int32_t caretX, int32_t caretY) {
    mTextInput = {active, field, caretX, caretY};
}

void cHeadlessDisplay::FinishComposition() {
    std::lock_guard lock(mMutex);
    if (mComposition.empty())
        return;
    cPlatformEvent text;
    text.kind = kEventText;
    text.text = std::move(mComposition);
    // A moved-from string may hold anything, so it is cleared; otherwise a second call could send
    // text again.
    mComposition.clear();
    QueueLocked(std::move(text));
}

// --- pointer, cursor, sound ---

bool cHeadlessDisplay::GetPointerPosition(int32_t& x, int32_t& y) {
    std::lock_guard lock(mMutex);
    // Unknown until a button, a motion or a warp has placed the pointer; `x` and `y` are then left
    // untouched.
    if (!mPointerKnown)
        return false;
    x = mPointerX;
    y = mPointerY;
    return true;
}

// Places the pointer and records the warp, but queues no motion event.
void cHeadlessDisplay::WarpPointer(int32_t x, int32_t y) {
    mWarps.push_back({x, y});
    std::lock_guard lock(mMutex);
    mPointerX = x;
    mPointerY = y;
    mPointerKnown = true;
}

void cHeadlessDisplay::SetCursorShape(int32_t shape) {
    // `kCursorImage` is refused here too and becomes the arrow, as a picture has to come through
    // `SetCursorImage`.
    if (shape < kCursorArrow || shape >= kCursorImage)
        shape = kCursorArrow;
    cHeadlessCursor cursor;
    cursor.shape = shape;
    mCursorChanges.push_back(cursor);
}

bool cHeadlessDisplay::SetCursorImage(const cCursorImage& image) {
    // The sides are checked before they are multiplied, so a negative one never turns into a huge
    // size_t. The hot spot runs from 0 to side - 1.
    if (image.width < 1 || image.height < 1 || image.width > 256 || image.height > 256 ||
        image.pixels.size() < size_t(image.width) * size_t(image.height) * 4 || image.hotX < 0 || image.hotY < 0 ||
        image.hotX >= image.width || image.hotY >= image.height)
        return false;
    mCursorChanges.push_back({kCursorImage, image.width, image.height, image.hotX, image.hotY});
    return true;
}

void cHeadlessDisplay::Beep(int32_t kind) {
    mBeeps.push_back(kind);
}

// --- clipboard ---

bool cHeadlessDisplay::SetClipboard(const std::vector<cClipboardItem>& items) {
    std::lock_guard lock(mMutex);
    mClipboard = items;
    return true;
}

std::vector<std::string> cHeadlessDisplay::GetClipboardTypes() {
    std::lock_guard lock(mMutex);
    std::vector<std::string> types;
    for (const cClipboardItem& item : mClipboard)
        types.push_back(item.type);
    return types;
}

// The first item of a type wins when there are duplicates. An item without data still answers
// true; an absent type answers false and empties `data`.
bool cHeadlessDisplay::GetClipboard(const std::string& type, std::vector<uint8_t>& data) {
    std::lock_guard lock(mMutex);
    for (const cClipboardItem& item : mClipboard) {
        if (item.type == type) {
            data = item.data;
            return true;
        }
    }
    data.clear();
    return false;
}

// --- desktop services ---

bool cHeadlessDisplay::OpenAddress(const std::string& address) {
    // The same tests the launching functions use, so an address refused there is refused here.
    if (!IsWebAddress(address) && !IsLocalDocument(address))
        return false;
    mOpenedAddresses.push_back(address);
    return true;
}

int64_t cHeadlessDisplay::NowMilliseconds() {
    std::lock_guard lock(mMutex);
    return mManualClock ? mClockNow : GetMonotonicMilliseconds();
}

// --- scripting ---

void cHeadlessDisplay::PushEvent(const cPlatformEvent& event) {
    std::lock_guard lock(mMutex);
    QueueLocked(event);
}

void cHeadlessDisplay::PushKey(uint32_t keySym, bool down, const std::string& text, uint32_t modifiers, bool repeat) {
    std::lock_guard lock(mMutex);
    // A key is held at most once in the list, so auto-repeat adds nothing and a single release
    // removes it.
    const auto held = std::find(mKeysDown.begin(), mKeysDown.end(), keySym);
    if (down && held == mKeysDown.end())
        mKeysDown.push_back(keySym);
    else if (!down && held != mKeysDown.end())
        mKeysDown.erase(held);
    cPlatformEvent event;
    event.kind = down ? kEventKeyDown : kEventKeyUp;
    event.keySym = keySym;
    event.modifiers = modifiers;
    event.repeat = down && repeat;
    if (down)
        event.text = text;
    QueueLocked(std::move(event));
}

void cHeadlessDisplay::PushButton(int32_t button, bool down, int32_t x, int32_t y, uint32_t modifiers) {
    std::lock_guard lock(mMutex);
    mPointerX = x;
    mPointerY = y;
    mPointerKnown = true;
    cPlatformEvent event;
    event.kind = down ? kEventButtonDown : kEventButtonUp;
    event.button = button;
    event.x = x;
    event.y = y;
    // The event carries the state before the change, as X11 reports it; the held bits follow afterwards.
    event.modifiers = modifiers | (mModifiers & (kModifierButton1 | kModifierButton2 | kModifierButton3));
    uint32_t bit = 0;
    if (button == kButtonLeft)
        bit = kModifierButton1;
    else if (button == kButtonMiddle)
        bit = kModifierButton2;
    else if (button == kButtonRight)
        bit = kModifierButton3;
    // Pressing and releasing the left button sends 0 and then 0x100 as button bits, given no
    // others were held. The extra buttons have no bit and change nothing.
    mModifiers = down ? (mModifiers | bit) : (mModifiers & ~bit);
    QueueLocked(std::move(event));
}

void cHeadlessDisplay::PushMotion(int32_t x, int32_t y, uint32_t modifiers) {
    std::lock_guard lock(mMutex);
    mPointerX = x;
    mPointerY = y;
    mPointerKnown = true;
    cPlatformEvent event;
    event.kind = kEventMotion;
    event.x = x;
    event.y = y;
    event.modifiers = modifiers | (mModifiers & (kModifierButton1 | kModifierButton2 | kModifierButton3));
    QueueLocked(std::move(event));
}

// The position travels in the event only; the pointer that `GetPointerPosition` reports does not
// move.
void cHeadlessDisplay::PushWheel(int32_t wheel, int32_t x, int32_t y, uint32_t modifiers) {
    std::lock_guard lock(mMutex);
    cPlatformEvent event;
    event.kind = kEventWheel;
    event.wheel = wheel;
    event.x = x;
    event.y = y;
    event.modifiers = modifiers | (mModifiers & (kModifierButton1 | kModifierButton2 | kModifierButton3));
    QueueLocked(std::move(event));
}

void cHeadlessDisplay::PushDrop(const std::vector<std::string>& files, int32_t x, int32_t y) {
    std::lock_guard lock(mMutex);
    cPlatformEvent event;
    event.kind = kEventDrop;
    event.files = files;
    event.x = x;
    event.y = y;
    QueueLocked(std::move(event));
}

void cHeadlessDisplay::PushText(const std::string& text) {
    std::lock_guard lock(mMutex);
    cPlatformEvent event;
    event.kind = kEventText;
    event.text = text;
    QueueLocked(std::move(event));
}

// Only a request: the window stays open until `CloseWindow` is called.
void cHeadlessDisplay::PushCloseRequest() {
    std::lock_guard lock(mMutex);
    cPlatformEvent event;
    event.kind = kEventCloseRequest;
    QueueLocked(std::move(event));
}

void cHeadlessDisplay::SetFocus(bool focus) {
    std::lock_guard lock(mMutex);
    // Setting the same focus again queues nothing, so a focus event always stands for a change.
    if (focus == mFocus)
        return;
    mFocus = focus;
    cPlatformEvent event;
    event.kind = focus ? kEventFocusIn : kEventFocusOut;
    QueueLocked(std::move(event));
}

void cHeadlessDisplay::SetModifierState(uint32_t modifiers) {
    std::lock_guard lock(mMutex);
    const uint32_t buttons = kModifierButton1 | kModifierButton2 | kModifierButton3;
    // Button bits belong to `PushButton` and are kept, whatever is passed in: 0x101 held and 0x202
    // given results in 0x102.
    mModifiers = (mModifiers & buttons) | (modifiers & ~buttons);
}

// An empty list keeps the monitors, while the depth is always replaced. Values already on the
// screen keep their old format until they are presented again, though `GetScreenColor` decodes
// them by the new depth.
void cHeadlessDisplay::ChangeDisplay(const std::vector<cMonitorInfo>& monitors, int32_t depth) {
    std::lock_guard lock(mMutex);
    if (!monitors.empty())
        mMonitors = monitors;
    mDepth = ValidDepth(depth);
    cPlatformEvent event;
    event.kind = kEventDisplayChange;
    QueueLocked(std::move(event));
}

void cHeadlessDisplay::SetComposition(const std::string& text) {
    std::lock_guard lock(mMutex);
    mComposition = text;
}

// While set, `ResizeFrameBuffer` fails before any other test, even for an unchanged size, and so
// does `OpenWindow`.
void cHeadlessDisplay::FailFrameBufferResizes(bool fail) {
    mFailResizes = fail;
}

size_t cHeadlessDisplay::PendingEventCount() {
    std::lock_guard lock(mMutex);
    return mEvents.size();
}

// From here on time moves only through `AdvanceClock`, a `Wait` with a positive time-out, or
// another call of this.
void cHeadlessDisplay::UseManualClock(int64_t now) {
    std::lock_guard lock(mMutex);
    mManualClock = true;
    mClockNow = now;
}

void cHeadlessDisplay::AdvanceClock(int64_t milliseconds) {
    std::lock_guard lock(mMutex);
    mClockNow += milliseconds;
}

// Empties the records only; queued events and the window's state remain.
void cHeadlessDisplay::ClearRecords() {
    mBeeps.clear();
    mOpenedAddresses.clear();
    mCursorChanges.clear();
    mWarps.clear();
    mPresentedRects.clear();
}

int32_t cHeadlessDisplay::StartTabletInput() {
    std::lock_guard<std::mutex> lock(mMutex);
    // The set number of tablets counts only while a window is open.
    return mWindowOpen ? mTabletCount : 0;
}

void cHeadlessDisplay::SetTabletCount(int32_t count) {
    std::lock_guard<std::mutex> lock(mMutex);
    mTabletCount = count > 0 ? count : 0;
}

} // namespace nPlatform
