/*
 * Sends the current clip's display image, or separately supplied frames, to registered output
 * listeners through their optional callbacks. One shared state holds the listener entries and the
 * feed, scaling and keyer switches. Clip updates pass through SendVideoRegion, which trims the
 * region to the clip and hands it to the fitted or the centred path for each listener being fed.
 * Switch changes clear the outputs and send the whole clip again, and since clearing works only
 * while the feed is on, the order of those steps matters. Nothing here takes a lock, so callers
 * have to keep calls from overlapping.
 */
#include "script/video_out_feed.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "document/multi_project.h"
#include "formats/video_in_driver.h"
#include "image/rgba_block.h"

namespace {

// The three flags are independent. "open" is the state asked for and stays set while the listener
// is suspended, so that a release knows whether to open it again. "suspended" means someone has
// acquired the listener for their own use.
struct cListenerEntry {
    cVideoListener* listener = nullptr;
    bool suspended = false;
    bool enabled = true;
    bool open = false;
};

struct cFeedState {
    std::vector<cListenerEntry> entries;
    bool on = false;
    bool scaled = false;
    bool keyer = false;
    bool framePending = false;
    std::unique_ptr<cRGBABlock> scratch;
};

// The state is built on first use, so a listener may be registered from another file's static
// initialiser.
cFeedState& Feed() {
    static cFeedState state;
    return state;
}

// Clip regions and clears need all three conditions. Key states, separate frames, flushes and
// polls ignore "enabled" and test only the other two.
bool Fed(const cListenerEntry& entry) {
    return entry.open && entry.enabled && !entry.suspended;
}

// Case is ignored, and of two listeners with the same name the one registered first wins. The
// pointer leads into the vector, so it must not be kept across a registration or a shutdown.
cListenerEntry* EntryByName(const char* name) {
    if (name == nullptr)
        return nullptr;
    for (cListenerEntry& entry : Feed().entries)
        if (entry.listener->name != nullptr && strcasecmp(entry.listener->name, name) == 0)
            return &entry;
    return nullptr;
}

cListenerEntry* EntryOf(const cVideoListener* listener) {
    for (cListenerEntry& entry : Feed().entries)
        if (entry.listener == listener)
            return &entry;
    return nullptr;
}

// Runs the callback only; the "open" flag is the caller's business, because suspending and
// releasing also open and close without changing it.
void OpenEntry(cListenerEntry& entry) {
    if (entry.listener->Open != nullptr)
        entry.listener->Open(entry.listener, entry.listener->openValue1, entry.listener->openValue2);
}

void CloseEntry(cListenerEntry& entry) {
    if (entry.listener->Close != nullptr)
        entry.listener->Close(entry.listener);
}

// Rounded down to an even number (toward minus infinity).
int32_t EvenDown(int64_t value) {
    // Masking alone would suit positive values only, so negative ones are rounded up in size
    // first: 5 gives 4, -3 gives -4 and -4 stays -4.
    return int32_t(value >= 0 ? value & ~int64_t(1) : -((-value + 1) & ~int64_t(1)));
}

int32_t FloorDiv2(int64_t value) {
    // Plain division would round -3 / 2 to -1; this gives -2, so centring offsets round the same
    // way on both sides of zero.
    return int32_t(value >= 0 ? value / 2 : -((-value + 1) / 2));
}

void WholeClip() {
    if (cMultiProject* clip = GetCurrentProject())
        SendVideoRegion(0, 0, clip->mWidth, clip->mHeight, 0);
}

// "Enable " or "Disable ", then "KeyOn device input mode " or "KeyOff ".
void SendKeyState(bool keyer) {
    cFeedState& feed = Feed();
    std::string key;
    if (keyer)
        key = "KeyOn " + std::to_string(GetVideoDeviceIndex()) + " " + std::to_string(GetVideoInput()) + " " +
              std::to_string(GetVideoMode()) + " ";
    // The keyer part is also passed alone as the second text, which is empty when the keyer is
    // off. Both texts keep their trailing blank.
    const std::string text = std::string(feed.on ? "Enable " : "Disable ") + (keyer ? key : std::string("KeyOff "));
    for (cListenerEntry& entry : feed.entries)
        if (entry.open && !entry.suspended && entry.listener->SendKeyState != nullptr)
            entry.listener->SendKeyState(entry.listener, text.c_str(), key.c_str());
    // The picture follows the key state; with the feed off this sends nothing.
    WholeClip();
}

cVideoOutImage Describe(const cRGBABlock& image, double aspect) {
    cVideoOutImage described;
    // Clears the fields not set below, and any padding, before the descriptor goes to a listener.
    std::memset(&described, 0, sizeof described);
    described.width = image.Width();
    described.height = image.Height();
    described.bytesPerPixel = 4;
    described.bytesPerRow = image.Width() * 4;
    described.pixels = reinterpret_cast<const uint8_t*>(image.Row(0));
    described.pixelAspect = aspect;
    return described;
}

// The scaled path: the clip fitted into the output, the region's output rectangle on even starts and odd ends.
void SendScaled(cVideoListener* listener, const cVideoOutImage& image, const cMultiProject& clip, int32_t x, int32_t y,
                int32_t width, int32_t height) {
    const double W = clip.mWidth, H = clip.mHeight, a = clip.mPixelAspect > 0 ? clip.mPixelAspect : 1.0;
    const double Wo = listener->width, Ho = listener->height;
    const double ao = listener->pixelAspect > 0 ? listener->pixelAspect : 1.0;
    if (Wo <= 0 || Ho <= 0)
        return;
    // Picks the scale, in clip pixels per output pixel, at which the tighter side just fits. A
    // 1920x1080 clip on a 1280x1024 output, both with square pixels, compares 1.25 with 1.78 and
    // takes 1920 / 1280 = 1.5, so 1280x720 is shown.
    const double r = Wo * (1.0 / (Ho * ao)) <= W / (H * a) ? W / Wo : H * a / (Ho * ao);
    const double rx = r, ry = r / a * ao;
    // The small addition keeps a quotient that should be whole, but came out a hair below, from
    // losing a pixel.
    const int64_t shownWidth = int64_t(std::floor(W / rx + 0.000001));
    const int64_t shownHeight = int64_t(std::floor(H / ry + 0.000001));
    const int32_t column = EvenDown(int64_t(std::floor(x / rx)));
    const int32_t row = EvenDown(int64_t(std::floor(y / ry)));
    int64_t lastColumn = int64_t(std::floor((x + width) / rx + 0.000001));
    int64_t lastRow = int64_t(std::floor((y + height) / ry + 0.000001));
    // With an even start, an odd last column or row makes the size even, unless the limit to the
    // shown picture cuts it. At scale 1.5, x = 101 and width 10 start at 67, lowered to 66, and
    // end at 74, raised to 75: ten output columns.
    lastColumn |= 1;
    lastRow |= 1;
    lastColumn = std::min(lastColumn, shownWidth - 1);
    lastRow = std::min(lastRow, shownHeight - 1);
    const int32_t outWidth = int32_t(lastColumn - column + 1), outHeight = int32_t(lastRow - row + 1);
    if (outWidth <= 0 || outHeight <= 0)
        return;
    // The side margin is kept even so that the destination column stays even; the top margin may
    // be odd. In the 1280x1024 example they are 0 and (1024 - 720) / 2 = 152.
    const int32_t destX = column + EvenDown(FloorDiv2(int64_t(Wo) - shownWidth));
    const int32_t destY = row + FloorDiv2(int64_t(Ho) - shownHeight);
    // The source position is worked back from the rounded output start, so it can lie a little
    // before the region asked for: column 66 at scale 1.5 reads from 99, not 101.
    listener->SendScaledRegion(listener, &image, column * rx, row * ry, destX, destY, outWidth, outHeight, rx, ry);
}

// The unscaled path: centred in the output, from an even column over an even width, the rows kept to the output.
void SendCentred(cVideoListener* listener, const cVideoOutImage& image, const cMultiProject& clip, int32_t x, int32_t y,
                 int32_t width, int32_t height) {
    if (listener->SendRegion == nullptr)
        return;
    const int32_t left = EvenDown(x);
    // The column gained on the left is added to the width before it is rounded up: x = 5 with
    // width 4 becomes column 4 with width 6, limited by the clip's right edge.
    width += x - left;
    width = std::min((width + 1) & ~1, clip.mWidth - left);
    // The offsets are negative when the clip is larger than the output. A 1920 wide clip on a 1280
    // wide output gets -320, so the steps below start reading at column 320 and cut the width to
    // 1600, then to 1280.
    const int32_t offsetX = EvenDown(FloorDiv2(int64_t(listener->width) - clip.mWidth));
    const int32_t offsetY = FloorDiv2(int64_t(listener->height) - clip.mHeight);
    int32_t sourceX = left, sourceY = y, destX = left + offsetX, destY = y + offsetY;
    // Only what falls inside the output's frame goes.
    if (destX < 0) {
        sourceX -= destX;
        width += destX;
        destX = 0;
    }
    if (destY < 0) {
        sourceY -= destY;
        height += destY;
        destY = 0;
    }
    width = std::min(width, listener->width - destX);
    height = std::min(height, listener->height - destY);
    if (width > 0 && height > 0)
        listener->SendRegion(listener, &image, sourceX, sourceY, destX, destY, width, height);
}

} // namespace

// Stores the pointer, not a copy, so the listener must outlive its entry, which lasts until
// ShutDownVideoFeed. The same pointer is refused a second time, but another listener with an equal
// name is accepted. A new entry is enabled yet not open, so it gets nothing until
// SetVideoListenerOpen.
int64_t RegisterVideoListener(cVideoListener* listener) {
    if (listener == nullptr || listener->name == nullptr || EntryOf(listener) != nullptr)
        return 0;
    Feed().entries.push_back(cListenerEntry{listener, false, true, false});
    return 1;
}

const char* GetVideoListenerName(int32_t index) {
    const auto& entries = Feed().entries;
    return index >= 0 && size_t(index) < entries.size() ? entries[size_t(index)].listener->name : nullptr;
}

// Hands the listener over for exclusive use: the feed stops sending to it, and a second
// acquisition returns null until the release. An unknown name returns null too.
cVideoListener* AcquireVideoListener(const char* name) {
    cListenerEntry* entry = EntryByName(name);
    if (entry == nullptr || entry->suspended)
        return nullptr;
    entry->suspended = true;
    // The device is closed but "open" stays set, which tells ReleaseVideoListener to open it
    // again.
    if (entry->open)
        CloseEntry(*entry);
    entry->enabled = false;
    return entry->listener;
}

// Returns 0 only for a listener that is not registered. The entry ends up enabled whatever it was
// before, and one that was not suspended is not opened a second time.
int64_t ReleaseVideoListener(cVideoListener* listener) {
    cListenerEntry* entry = EntryOf(listener);
    if (entry == nullptr)
        return 0;
    const bool wasSuspended = entry->suspended;
    entry->suspended = false;
    if (wasSuspended && entry->open)
        OpenEntry(*entry);
    entry->enabled = true;
    if (entry->open)
        WholeClip();
    return 1;
}

int32_t CountVideoListeners() {
    return int32_t(Feed().entries.size());
}

cVideoListener* FindVideoListener(const char* name) {
    cListenerEntry* entry = EntryByName(name);
    return entry != nullptr ? entry->listener : nullptr;
}

// Tells the state asked for, so it stays true while the listener is suspended and its device
// closed.
bool IsVideoListenerOpen(const char* name) {
    const cListenerEntry* entry = EntryByName(name);
    return entry != nullptr && entry->open;
}

// A null or empty name means all listeners, and a given name reaches each entry that bears it, not
// just the first.
void SetVideoListenerOpen(const char* name, bool open) {
    const bool all = name == nullptr || name[0] == '\0';
    for (cListenerEntry& entry : Feed().entries) {
        if (!all && (entry.listener->name == nullptr || strcasecmp(entry.listener->name, name) != 0))
            continue;
        if (entry.open == open)
            continue;
        entry.open = open;
        // For a suspended entry only the flag changes; the release acts on it later, so the one
        // who acquired the listener is not disturbed.
        if (!entry.suspended) {
            if (open)
                OpenEntry(entry);
            else
                CloseEntry(entry);
        }
    }
}

bool IsVideoListenerEnabled(const char* name) {
    const cListenerEntry* entry = EntryByName(name);
    return entry != nullptr && entry->enabled;
}

void SetVideoListenerEnabled(const char* name, bool enabled) {
    cListenerEntry* entry = EntryByName(name);
    if (entry == nullptr || entry->enabled == enabled)
        return;
    entry->enabled = enabled;
    // A listener switched back on has missed the updates in between, so the whole clip is sent
    // rather than waiting for the next change.
    if (enabled && Fed(*entry) && Feed().on)
        WholeClip();
}

void SetVideoFeed(bool on) {
    cFeedState& feed = Feed();
    if (feed.on == on)
        return;
    // Must come before the flag changes, as clearing does nothing once the feed is off.
    if (!on)
        ClearVideoListeners();
    feed.on = on;
    SendKeyState(feed.keyer);
    if (on) {
        // Clearing on the way in works only now that the flag is set, and the picture is sent
        // again after it.
        ClearVideoListeners();
        WholeClip();
    }
}

bool IsVideoFeedOn() {
    return Feed().on;
}

void SetVideoScaled(bool scaled) {
    cFeedState& feed = Feed();
    if (feed.scaled == scaled)
        return;
    // Cleared under the old layout first, since the fitted and the centred picture can cover
    // different parts of the output.
    ClearVideoListeners();
    feed.scaled = scaled;
    WholeClip();
}

bool IsVideoScaled() {
    return Feed().scaled;
}

void SetVideoKeyer(bool on) {
    cFeedState& feed = Feed();
    if (feed.keyer == on)
        return;
    feed.keyer = on;
    SendKeyState(on);
}

bool IsVideoKeyerOn() {
    return Feed().keyer;
}

// Changes both switches with a single key state message. Unlike the separate setters it does not
// stop when nothing changed, and the clear still goes by the old feed switch.
void SetVideoFeedAndKeyer(bool on, bool keyer) {
    ClearVideoListeners();
    Feed().on = on;
    Feed().keyer = keyer;
    SendKeyState(keyer);
}

void ResendVideoKeyer() {
    if (Feed().keyer)
        SendKeyState(true);
}

// Tells the listeners the keyer is off but leaves the switch itself set, so ResendVideoKeyer can
// bring it back.
void SendVideoKeyOff() {
    if (Feed().keyer)
        SendKeyState(false);
}

// Does nothing while the feed is off, without listeners, or without a clip that has display
// pixels, so callers need not check first. The region is in clip pixels and may reach outside the
// clip.
void SendVideoRegion(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) {
    cFeedState& feed = Feed();
    cMultiProject* clip = GetCurrentProject();
    if (!feed.on || feed.entries.empty() || clip == nullptr)
        return;
    cRGBABlock* display = clip->GetDisplayBuffer();
    if (display == nullptr || !display->HasPixels())
        return;
    // The region kept to the clip.
    if (x < 0) {
        // The part left of the clip is taken off the width: x = -5 with width 20 becomes x = 0
        // with width 15.
        width += x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        y = 0;
    }
    // A start beyond the right or bottom edge makes the size negative here, and the test below
    // then drops the region.
    width = std::min<int64_t>(width, int64_t(clip->mWidth) - x);
    height = std::min<int64_t>(height, int64_t(clip->mHeight) - y);
    width = std::min(width, display->Width() - x);
    height = std::min(height, display->Height() - y);
    if (width <= 0 || height <= 0)
        return;
    const cRGBABlock* source = display;
    if ((flags & kVideoRegionCopied) != 0) {
        // The picture passes through the scratch image, which grows to the clip's size.
        if (!feed.scratch || feed.scratch->Width() < clip->mWidth || feed.scratch->Height() < clip->mHeight) {
            // When memory runs out the region is dropped for all listeners, and the next copied
            // region tries the allocation again.
            feed.scratch.reset(new (std::nothrow) cRGBABlock(clip->mWidth, clip->mHeight));
            if (!feed.scratch || !feed.scratch->HasPixels()) {
                feed.scratch.reset();
                return;
            }
        }
        for (int32_t row = y; row < y + height; ++row)
            std::memcpy(feed.scratch->Row(row) + x, display->Row(row) + x, size_t(width) * sizeof(cRGBAPixel));
        source = feed.scratch.get();
    }
    const cVideoOutImage image = Describe(*source, clip->mPixelAspect);
    for (cListenerEntry& entry : feed.entries) {
        if (!Fed(entry))
            continue;
        // A listener without a scaled callback gets the centred picture even when scaling is on.
        if (feed.scaled && entry.listener->SendScaledRegion != nullptr)
            SendScaled(entry.listener, image, *clip, x, y, width, height);
        else
            SendCentred(entry.listener, image, *clip, x, y, width, height);
    }
}

void SendVideoPoint(int32_t x, int32_t y, uint32_t flags) {
    // The centred path still widens the point to an even pair of columns: x = 7 goes out as
    // columns 6 and 7.
    SendVideoRegion(x, y, 1, 1, flags);
}

// Several marks before the next SendPendingVideoFrame lead to one send of the whole clip.
void MarkVideoFramePending() {
    Feed().framePending = true;
}

void SendPendingVideoFrame() {
    if (!Feed().framePending)
        return;
    // The mark is used up even when the feed is off and nothing goes out.
    Feed().framePending = false;
    WholeClip();
}

// Sends a frame supplied by the caller instead of the clip. The scaled callback is preferred
// whatever the scaling switch says, and disabled listeners receive the frame too.
void SendVideoFrame(const cVideoOutFrame& frame) {
    cFeedState& feed = Feed();
    if (!feed.on)
        return;
    // In field modes 1 and 2 the frame holds half the rows of the full picture: 240 rows stand for
    // a height of 480.
    const int32_t fullHeight = frame.fieldMode == 1 || frame.fieldMode == 2 ? frame.height * 2 : frame.height;
    for (cListenerEntry& entry : feed.entries) {
        if (!entry.open || entry.suspended)
            continue;
        cVideoListener* listener = entry.listener;
        if (listener->SendScaledRegion != nullptr && listener->width > 0 && listener->height > 0) {
            cVideoOutImage image;
            std::memset(&image, 0, sizeof image);
            // The descriptor names the rows the frame holds; the ratio covers its full height.
            image.width = frame.width;
            image.height = frame.height;
            image.bytesPerPixel = 4;
            image.bytesPerRow = frame.width * 4;
            image.pixels = frame.pixels;
            image.pixelAspect = 1.0;
            // Stretches the frame over the whole output with a separate ratio for each direction,
            // so its proportions are not kept. A 720x240 field on a 1440x960 output gives 0.5
            // across and 480 / 960 = 0.5 down.
            listener->SendScaledRegion(listener, &image, 0, 0, 0, 0, listener->width, listener->height,
                                       double(frame.width) / listener->width, double(fullHeight) / listener->height);
        } else if (listener->SendCentredFrame != nullptr) {
            listener->SendCentredFrame(listener, &frame, 0, 0, (listener->width - frame.width) / 2,
                                       (listener->height - fullHeight) / 2, frame.width, fullHeight);
        }
    }
}

// Reaches only the listeners that clip regions reach, and only while the feed is on; code that
// turns the feed off has to clear first.
void ClearVideoListeners() {
    cFeedState& feed = Feed();
    if (!feed.on)
        return;
    for (cListenerEntry& entry : feed.entries)
        if (Fed(entry) && entry.listener->Clear != nullptr)
            entry.listener->Clear(entry.listener, 0, entry.listener);
}

void FlushVideoListeners() {
    cFeedState& feed = Feed();
    if (!feed.on)
        return;
    for (cListenerEntry& entry : feed.entries)
        if (entry.open && !entry.suspended && entry.listener->Flush != nullptr)
            entry.listener->Flush(entry.listener);
}

// True means that at least one listener had a poll callback to run, not that the poll found
// something.
bool PollVideoListeners() {
    cFeedState& feed = Feed();
    if (!feed.on)
        return false;
    bool any = false;
    for (cListenerEntry& entry : feed.entries)
        if (entry.open && !entry.suspended && entry.listener->Poll != nullptr) {
            entry.listener->Poll(entry.listener);
            any = true;
        }
    return any;
}

void ShutDownVideoFeed() {
    cFeedState& feed = Feed();
    // Suspended listeners were already closed when they were acquired, so they are not closed
    // twice.
    for (cListenerEntry& entry : feed.entries)
        if (entry.open && !entry.suspended)
            CloseEntry(entry);
    // Forgets the registrations without freeing the listeners, which belong to whoever registered
    // them. They must be registered again before a new feed can reach them.
    feed.entries.clear();
    feed.on = false;
    feed.scaled = false;
    feed.keyer = false;
    feed.framePending = false;
    feed.scratch.reset();
}
