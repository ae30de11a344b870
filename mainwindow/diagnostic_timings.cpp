/*
 * Times operations of the running program with nOS::GetTime and reports through message windows.
 * RunDiagnosticTiming picks one measurement by its menu number. Those that need pictures first
 * fill a cLiveClip and end silently when its Take fails. They work on the program's live data, not
 * on scratch images: CopyIntoImage, CopyRowsAndWhole and ComposeLayers overwrite the current
 * image, CopyInBlocks and ComposeLayers the copy beside it. The one thing kept between calls is
 * the folder chooser, which must be set before the disk timing does any work.
 */
#include "mainwindow/diagnostic_timings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "document/document.h"
#include "document/frame_composition.h"
#include "document/image_operation.h"
#include "document/multi_project.h"
#include "foundation/block_file.h"
#include "foundation/file_path.h"
#include "foundation/system_folders.h"
#include "foundation/system_info.h"
#include "foundation/user_interaction.h"
#include "gui/cursor_shapes.h"
#include "gui/input_state.h"
#include "gui/requester.h"
#include "gui/value_requester.h"
#include "image/rgba_block.h"
#include "shell/main_window.h"
#include "shell/screen_output.h"

namespace {

namespace nUI = nBase::nUserInteraction;

// Every notice and result goes through this call, so a warning hook sees them in order. Starting
// notices are shown before the clock is first read, which keeps them out of the measured time.
void ShowTiming(const cWString& message) {
    nUI::WarningDefaultButton(message);
}

// The current clip with its current image and the copy beside it, all of the clip's size.
struct cLiveClip {
    cMultiProject* clip = nullptr;
    cRGBABlock* image = nullptr;
    cRGBABlock* copy = nullptr;
    int32_t w = 0;
    int32_t h = 0;

    // The equal sizes checked here let callers copy Bytes() bytes, or w pixels per row, between
    // the two images without a check of their own. After a false result the pointers may be set
    // while w and h are still 0, so callers return at once.
    bool Take() {
        clip = GetCurrentProject();
        image = GetCurrentImage();
        copy = GetSavedCurrentImage();
        if (clip == nullptr || image == nullptr || copy == nullptr || !image->HasPixels() || !copy->HasPixels() ||
            image->Width() != copy->Width() || image->Height() != copy->Height())
            return false;
        w = image->Width();
        h = image->Height();
        return true;
    }
    // Four bytes per pixel, widened before multiplying so that a large clip does not overflow
    // int32_t; 1920 x 1080 gives 8294400.
    size_t Bytes() const { return size_t(w) * size_t(h) * 4; }
};

// The visible part of the clip on the screen: min(W, w) x min(H, h).
void VisiblePart(const cLiveClip& live, int32_t& w, int32_t& h) {
    // A 4000 x 900 clip on a 1920 x 1080 display gives 1920 x 900. Without a main display both
    // sizes are 0.
    const cDisplayRecord* display = GetMainDisplay();
    w = display != nullptr ? std::min(display->width, live.w) : 0;
    h = display != nullptr ? std::min(display->height, live.h) : 0;
}

// Shows cursor 2 for the length of a scope, so that an early return cannot leave it behind. A copy
// of the object would pop the same slot a second time, so keep one object per scope.
class cWaitCursor {
public:
    cWaitCursor() { PushCursor(mSlot, 2); }
    ~cWaitCursor() { PopCursor(mSlot); }

private:
    int32_t mSlot = 0;
};

// The format has to match untimed: above 0 it receives the pass count and then the time, at 0 only
// the time. A mismatch would make Format read the wrong arguments.
void RefreshDisplay(int32_t timed, int32_t untimed, const char16_t* format) {
    cLiveClip live;
    if (!live.Take())
        return;
    if (untimed > 0)
        ShowTiming(cWString(u"Bench Refresh Display"));
    cWaitCursor wait;
    // These passes do the same work before the clock starts, so first-run costs weigh less on the
    // timed ones.
    for (int32_t i = 0; i < untimed; ++i)
        live.clip->UpdateRegion(0, 0, live.w, live.h, 0);
    const double start = nOS::GetTime();
    for (int32_t i = 0; i < timed; ++i)
        live.clip->UpdateRegion(0, 0, live.w, live.h, 0);
    const double time = nOS::GetTime() - start;
    if (untimed > 0)
        ShowTiming(cWString::Format(format, timed, time));
    else
        ShowTiming(cWString::Format(format, time));
}

tTimingFolderChooser gTimingFolderChooser = nullptr;

// 32 x 32 MiB written and read back in a scratch file of the chosen folder, which goes when it is closed.
void DiskReadWrite() {
    constexpr uint32_t kBlockBytes = 2048;
    constexpr uint32_t kBufferBlocks = 16384;
    constexpr int32_t kRanges = 32;
    const cWString temporary = GetTempFolder();
    cWString chosen = temporary;
    if (gTimingFolderChooser == nullptr || !gTimingFolderChooser(chosen, cWString(u"Set test folder"), cWString()))
        return;
    cFilePath path(chosen);
    if (!path.Exists() || !path.IsDirectory())
        return;
    // The random name may already be taken; the timing then ends rather than write over a file it
    // did not make.
    path.AppendComponent(cWString::Format(u"crv-%d.tmp", std::rand()));
    if (path.Exists())
        return;
    auto file = std::make_unique<cBlockFile>(path, kBlockBytes);
    if (!file->Create(true))
        return;
    // From the successful Create on, each way out calls CloseAt(0), which is also what makes the
    // scratch file go. A new early return needs the same call.
    cBlockBuffer buffer(kBufferBlocks, kBlockBytes);
    if (buffer.Memory() == nullptr) {
        file->CloseAt(0);
        return;
    }
    // All 524288 blocks are reserved and the buffer is filled before the clock starts, so neither
    // cost counts as writing.
    if (!file->EnsureBlocks(int64_t(kRanges) * kBufferBlocks)) {
        file->CloseAt(0);
        return;
    }
    std::memset(buffer.Memory(), 0, size_t(kBufferBlocks) * kBlockBytes);
    ShowTiming(cWString(u"Bench read/write()"));
    double written = 0, read = 0;
    {
        cWaitCursor wait;
        double start = nOS::GetTime();
        for (int32_t i = 0; i < kRanges; ++i)
            file->WriteBlocks(int64_t(i) * kBufferBlocks, kBufferBlocks, buffer);
        written = nOS::GetTime() - start;
        start = nOS::GetTime();
        for (int32_t i = 0; i < kRanges; ++i)
            file->ReadBlocks(int64_t(i) * kBufferBlocks, kBufferBlocks, buffer);
        read = nOS::GetTime() - start;
    }
    // 32 ranges of 16384 blocks of 2048 bytes are 1024 MiB, hence the 1024: a pass of 4 seconds
    // shows as 256.
    ShowTiming(temporary + cWString::Format(u":\nWrite() %3fs MB/s\nRead() %3fs MB/s ", 1024 / written, 1024 / read));
    file->CloseAt(0);
}

void RedrawScreens() {
    ShowTiming(nUI::LocalizedText(1410));
    const double start = nOS::GetTime();
    for (int32_t i = 0; i < 50; ++i) {
        RedrawAllRequesters(false);
        PollInput(0);
    }
    ShowTiming(cWString::Format(u"redraw screen %3f screen/s", 50.0 / (nOS::GetTime() - start)));
}

// Blits of the visible part in pieces: whole (kind 0), rows (1) or columns (2).
void BlitTiming(int32_t kind) {
    cLiveClip live;
    if (!live.Take())
        return;
    int32_t w = 0, h = 0;
    VisiblePart(live, w, h);
    // Smaller pieces mean more calls per pass, and the pass count falls to match: at 1920 x 1080
    // the kinds make 500, 10800 and 9600 blits.
    const uint32_t notice = kind == 0 ? 1411 : kind == 1 ? 1412 : 1413;
    const int32_t passes = kind == 0 ? 500 : kind == 1 ? 10 : 5;
    ShowTiming(nUI::LocalizedText(notice));
    cDisplayRecord* display = GetMainDisplay();
    const double start = nOS::GetTime();
    {
        // Only whole blits show the wait cursor. The pointer lets the object exist for one kind
        // and still end with this block.
        std::unique_ptr<cWaitCursor> wait(kind == 0 ? new cWaitCursor : nullptr);
        for (int32_t pass = 0; pass < passes; ++pass) {
            if (kind == 0)
                BlitImage(live.image, 0, 0, display, 0, 0, w, h);
            else if (kind == 1)
                for (int32_t y = 0; y < h; ++y)
                    BlitImage(live.image, 0, y, display, 0, y, w, 1);
            else
                for (int32_t x = 0; x < w; ++x)
                    BlitImage(live.image, x, 0, display, x, 0, 1, h);
            PollInput(0);
        }
    }
    const double time = nOS::GetTime() - start;
    // The blits painted straight onto the display, so the windows are drawn again, after the time
    // has been taken.
    RedrawAllRequesters(false);
    // A KPixel is 1024 pixels: 500 passes of 1920 x 1080 in 2 seconds give 506250.
    ShowTiming(cWString::Format(u"%d KPixel/s", uint32_t(double(h) * w * passes / time / 1024)));
}

void CopyIntoImage() {
    cLiveClip live;
    if (!live.Take())
        return;
    ShowTiming(nUI::LocalizedText(1414));
    const double start = nOS::GetTime();
    // The current image is left holding the copy's pixels.
    for (int32_t i = 0; i < 100; ++i)
        std::memcpy(live.image->Pixels(), live.copy->Pixels(), live.Bytes());
    const double time = nOS::GetTime() - start;
    // 400 is 100 passes of 4 bytes per pixel, so 1024 x 1024 pixels in half a second give 819200
    // KB/s.
    ShowTiming(cWString::Format(u"%d KB/s", uint32_t(double(live.w) * live.h * 400 / time / 1024)));
}

void CopyInBlocks() {
    cLiveClip live;
    if (!live.Take())
        return;
    // The block size is counted in KiB and may not exceed the image, since both copies start at
    // the first pixel. An image under 1 KiB, fewer than 256 pixels, has no valid size and ends the
    // timing.
    const int32_t largest = int32_t(std::min<int64_t>(int64_t(live.Bytes() / 1024), INT32_MAX));
    if (largest < 1)
        return;
    int32_t size = 0;
    // The localized text serves as a format and must take exactly one integer, the largest size. A
    // nonzero answer ends the timing before anything is copied.
    if (RequestInteger(cWString::Format(nUI::LocalizedText(1415).Text(), largest), &size, 1, largest) != 0)
        return;
    cWaitCursor wait;
    // The total stays near 2000000 KiB whatever the size, so that results compare: 64 KiB blocks
    // are copied 31250 times. Sizes above 2000000 still get one copy.
    const int32_t count = std::max(1, 2000000 / size);
    const size_t bytes = size_t(size) * 1024;
    // One untimed copy touches both blocks first. The direction is from the image to the copy, the
    // reverse of CopyIntoImage.
    std::memcpy(live.copy->Pixels(), live.image->Pixels(), bytes);
    const double start = nOS::GetTime();
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(live.copy->Pixels(), live.image->Pixels(), bytes);
    const double time = nOS::GetTime() - start;
    ShowTiming(cWString::Format(u"%d KB/s", uint32_t(double(bytes) * count / time / 1024)));
}

// Round 0 uses memcpy and round 1 CopyPixels32, which the result calls fast_memcpy. Both move the
// same pixels 100 times, so one amount in KB serves both rates. Note the units: memcpy takes
// bytes, CopyPixels32 takes pixels.
void CopyRowsAndWhole(bool rows) {
    cLiveClip live;
    if (!live.Take())
        return;
    ShowTiming(cWString(rows ? u"bench memcpy line" : u"bench memcpy"));
    ImageOperationRunHooks().ToolContextChanged(0);
    double times[2] = {};
    for (int32_t round = 0; round < 2; ++round) {
        const double start = nOS::GetTime();
        for (int32_t pass = 0; pass < 100; ++pass) {
            if (!rows) {
                if (round == 0)
                    std::memcpy(live.image->Pixels(), live.copy->Pixels(), live.Bytes());
                else
                    CopyPixels32(live.image->Pixels(), live.copy->Pixels(), int64_t(live.w) * live.h);
                continue;
            }
            for (int32_t y = 0; y < live.h; ++y) {
                if (round == 0)
                    std::memcpy(live.image->Row(y), live.copy->Row(y), size_t(live.w) * 4);
                else
                    CopyPixels32(live.image->Row(y), live.copy->Row(y), live.w);
            }
        }
        times[round] = nOS::GetTime() - start;
    }
    const double moved = double(live.w) * live.h * 400 / 1024;
    if (rows)
        ShowTiming(cWString::Format(u"copy %d Bytes:\nmemcpy() %.2f kB/s\nfast_memcpy() %.2f kB/s", live.w * 4,
                                    moved / times[0], moved / times[1]));
    else
        ShowTiming(cWString::Format(u"copy %0.2f kB:\nmemcpy() %.2f kB/s\nfast_memcpy() %.2f kB/s",
                                    double(live.Bytes()) / 1024, moved / times[0], moved / times[1]));
}

void ComposeLayers() {
    cLiveClip live;
    if (!live.Take())
        return;
    double time = 0;
    {
        cWaitCursor wait;
        ImageOperationRunHooks().ToolContextChanged(0);
        const double start = nOS::GetTime();
        for (int32_t i = 0; i < 25; ++i)
            ComposeProjectFrame(*live.image, live.clip, live.clip->mCurrentFrame, 0);
        time = nOS::GetTime() - start;
        // The copy is brought level with the freshly composed image, outside the measured time, so
        // the two do not differ afterwards.
        CopyPixels32(live.copy->Pixels(), live.image->Pixels(), int64_t(live.w) * live.h);
    }
    ShowTiming(cWString::Format(u"Merge Layers (x25) = %.2f secondes", time));
}

// The current document duplicated, timed; the copy becomes the current document.
void CopyDocument() {
    cStoryboard* document = GetCurrentStoryboard();
    if (document == nullptr)
        return;
    const double start = nOS::GetTime();
    // With nothrow a failed allocation gives null; the time is still shown and the current
    // document stays as it was.
    cStoryboard* copy = new (std::nothrow) cStoryboard(document);
    const double time = nOS::GetTime() - start;
    ShowTiming(cWString::Format(u"Render %0.4f seconds", time));
    if (copy != nullptr)
        copy->Activate();
}

// Both loops walk the same ten million values, up to about 365. The sums pass the int32_t range,
// so they are kept in unsigned arithmetic, which wraps. The last figure shown is their difference,
// which also keeps the results in use. It need not be 0: for 1.6 the casts add 1 + 2 = 3, while
// twice Double2Int is 4.
void ConvertReals() {
    double x = 0.0;
    int32_t s1 = 0;
    double start = nOS::GetTime();
    for (int32_t pass = 0; pass < 2500000; ++pass)
        for (int32_t v = 0; v < 4; ++v) {
            s1 = int32_t(uint32_t(s1) + uint32_t(int32_t(x)) + uint32_t(int32_t(x + 0.5)));
            x += 3.6494893e-05;
        }
    const double t1 = nOS::GetTime() - start;
    x = 0.0;
    int32_t s2 = 0;
    start = nOS::GetTime();
    for (int32_t pass = 0; pass < 1000000; ++pass)
        for (int32_t v = 0; v < 10; ++v) {
            s2 = int32_t(uint32_t(s2) + 2u * uint32_t(Double2Int(x)));
            x += 3.6494893e-05;
        }
    const double t2 = nOS::GetTime() - start;
    ShowTiming(cWString::Format(u"(int) %f, Double2Int() %f  (%d)", t1, t2, int32_t(uint32_t(s1) - uint32_t(s2))));
}

void Reciprocals() {
    // volatile forces a real load and store at each step, so the loops cannot be optimized away.
    // Both start from 1234 and take the same ten million steps, so equal figures in brackets mean
    // the two ways agree.
    volatile float x = 1234.0f;
    double start = nOS::GetTime();
    for (int32_t pass = 0; pass < 1000000; ++pass)
        for (int32_t v = 0; v < 10; ++v)
            x = x + 1.0f / x;
    const double t1 = nOS::GetTime() - start;
    const float x1 = x;
    x = 1234.0f;
    start = nOS::GetTime();
    for (int32_t pass = 0; pass < 1000000; ++pass)
        for (int32_t v = 0; v < 10; ++v)
            x = x + FloatInv(x);
    const double t2 = nOS::GetTime() - start;
    ShowTiming(cWString::Format(u"1./x %fs (%g), FloatInv(x) %fs (%g)", t1, double(x1), t2, double(x)));
}

void ClockIntervals() {
    const double a = nOS::GetTime();
    const double b = nOS::GetTime();
    const double c = nOS::GetTime();
    ShowTiming(cWString::Format(u"MAXMIN(0, fx ,255) %fs, Norm2Byte(fx) %fs", b - a, c - b));
}

} // namespace

void SetTimingFolderChooser(tTimingFolderChooser chooser) {
    gTimingFolderChooser = chooser;
}

// Between 2^52 and 2^53 doubles are 1 apart, so the addition itself rounds, with ties to even in
// the default rounding mode, and the low 32 bits of the sum hold x + 2^31. For -1.6 they are
// 0x7FFFFFFE, and taking off 0x80000000 leaves -2. Results outside the int32_t range wrap.
int32_t Double2Int(double x) {
    const double sum = x + 4503601774854144.0;
    uint64_t bits = 0;
    std::memcpy(&bits, &sum, sizeof bits);
    return int32_t(uint32_t(bits) - 0x80000000u);
}

float FloatInv(float x) {
    return 1.0f / x;
}

// Entries 23 and 50 share RefreshDisplay and differ in passes and in the format that goes with
// them.
void RunDiagnosticTiming(int32_t entry) {
    switch (entry) {
    case 23:
        RefreshDisplay(100, 5, u"Refresh Display (%dx) %3fs ");
        break;
    case 24:
        RedrawScreens();
        break;
    case 25:
        BlitTiming(0);
        break;
    case 26:
        CopyIntoImage();
        break;
    case 27:
        CopyInBlocks();
        break;
    case 28:
        BlitTiming(1);
        break;
    case 29:
        BlitTiming(2);
        break;
    case 30:
        CopyRowsAndWhole(true);
        break;
    case 31:
        CopyRowsAndWhole(false);
        break;
    case 45:
        ComposeLayers();
        break;
    case 47:
        ConvertReals();
        break;
    case 48:
        Reciprocals();
        break;
    case 49:
        ClockIntervals();
        break;
    case 50:
        RefreshDisplay(10, 0, u"Refresh Display (*10) %f secondes");
        break;
    case 42:
        CopyDocument();
        break;
    case 32:
        DiskReadWrite();
        break;
    default:
        break;
    }
}
