/*
 * Checks the rectangle, monitor and address helpers first, then how `CreateDisplay` picks a back
 * end, and last the headless back end itself. The launch test puts a recording script in place of
 * the real opener, and the factory tests set environment variables for a scope, so both depend on
 * process-wide state and on the order in which scopes end. The headless tests follow one pattern:
 * script input or call a back-end method, take the queued events, then compare events, state and
 * records. Many of them count events exactly, so an extra or a missing event fails them just as a
 * wrong one does. Where time matters the clock is set by hand, which keeps time stamps and
 * time-outs exact.
 */
#include "platform/display_headless.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/display.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/xvfb_server.h"

namespace nPlatform {
namespace {

// --- shared helpers of display.h ---

TEST(DisplayRects, IntersectRects) {
    // An empty result is the all-zero rectangle, not merely one of zero width: for the touching
    // pair the answer is {} and not {10, 0, 0, 5}.
    struct cCase {
        cDisplayRect a, b, expected;
    };
    // In the first row the left edge is max(0, 5) = 5 and the right edge min(10, 15) = 10, so the
    // width is 5. The last row needs far edges wider than 32 bits: held at INT32_MAX, the second
    // rectangle's right edge would leave a width of 5 instead of 100.
    const cCase cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},       // contained
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {}},                // touching edges do not overlap
        {{0, 0, 10, 10}, {-20, -20, 5, 5}, {}},             // apart
        {{0, 0, 0, 10}, {0, 0, 10, 10}, {}},                // empty input
        {{-5, -5, 10, 10}, {0, 0, 100, 100}, {0, 0, 5, 5}}, // negative origin
        {{INT32_MAX - 10, 0, INT32_MAX, 4},
         {INT32_MAX - 5, 0, 100, 4},
         {INT32_MAX - 5, 0, 100, 4}}, // edges past INT32_MAX
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(IntersectRects(c.a, c.b), c.expected) << c.b.left << "," << c.b.top;
        // The same pair swapped, because the result must not depend on the order of the arguments.
        EXPECT_EQ(IntersectRects(c.b, c.a), c.expected);
    }
}

// The far edges are held at the int32 limits instead of wrapping.
TEST(DisplayRects, FarEdgesDoNotWrap) {
    struct cCase {
        cDisplayRect rect;
        int32_t right, bottom;
    };
    // Saturation works both ways. In the second row the right edge would be INT32_MAX + 95; in the
    // third, the negative sizes take both edges to INT32_MIN - 1, which is held at INT32_MIN.
    const cCase cases[] = {
        {{10, 20, 30, 40}, 40, 60},
        {{INT32_MAX - 5, INT32_MAX, 100, 1}, INT32_MAX, INT32_MAX},
        {{INT32_MIN, INT32_MIN + 1, -1, -2}, INT32_MIN, INT32_MIN},
        {{-10, -20, 5, 5}, -5, -15},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(c.rect.Right(), c.right) << c.rect.left;
        EXPECT_EQ(c.rect.Bottom(), c.bottom) << c.rect.top;
    }
    // A rectangle reaching past the limit still holds its points near the limit.
    EXPECT_TRUE((cDisplayRect{INT32_MAX - 5, 0, 100, 1}).Contains(INT32_MAX - 1, 0));
}

TEST(DisplayRects, PrimaryMonitorAndVirtualScreen) {
    cMonitorInfo left, right;
    // This monitor lies left of the origin and 100 pixels lower than the other, so the union has
    // to take each edge from whichever monitor reaches further.
    left.area = {-1280, 100, 1280, 1024};
    right.area = {0, 0, 1920, 1080};
    right.primary = true;
    EXPECT_EQ(PrimaryMonitor({left, right}).area, right.area);
    // Left is min(-1280, 0), top is min(100, 0), right is max(0, 1920) and bottom is max(100 +
    // 1024, 1080) = 1124, which gives 1920 + 1280 = 3200 by 1124.
    EXPECT_EQ(VirtualScreen({left, right}), (cDisplayRect{-1280, 0, 3200, 1124}));
    right.primary = false; // none marked: the first one
    EXPECT_EQ(PrimaryMonitor({left, right}).area, left.area);
    // With no monitors both helpers fall back to one fixed rectangle, so a caller gets a usable
    // size from an empty list.
    EXPECT_EQ(PrimaryMonitor({}).area, (cDisplayRect{0, 0, 1024, 768}));
    EXPECT_EQ(VirtualScreen({}), (cDisplayRect{0, 0, 1024, 768}));
}

TEST(DisplayWebAddress, OnlyHttpAndHttpsAddressesPass) {
    struct cCase {
        const char* address;
        bool web;
    };
    // The scheme is matched without regard to case and something must follow it. A blank, a line
    // break or the 0x7F control character rules the address out wherever it stands, even after a
    // valid beginning.
    const cCase cases[] = {
        {"http://example.org/", true},
        {"HTTPS://example.org/a?b=c", true},
        {"http://", false},
        {"https://", false},
        {"ftp://example.org/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"rm -rf ~", false},
        {" http://example.org", false},
        {"http://example.org/a b", false},
        {"http://example.org/\n--help", false},
        {"http://example.org/\x7f", false},
        {"", false},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(IsWebAddress(c.address), c.web) << c.address;
        if (!c.web) {
            EXPECT_FALSE(LaunchWebAddress(c.address)) << c.address; // refused before anything is started
        }
    }
}

// A stand-in "xdg-open" first on PATH that writes the arguments of each call (their count, then one per line) into
// a file of its own folder.
class cFakeXdgOpen {
public:
    // The folder goes in front of the old PATH, so a search finds the script before an installed
    // opener, while the rest of PATH still supplies `mv` to the script.
    cFakeXdgOpen()
        : mPath("PATH", (mFolder.Path() + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin")).c_str()) {
        const std::string script = mFolder / "xdg-open";
        // The call is written under a temporary name and then renamed within the same folder, so a
        // reader never sees a half-written record. `$$` stands outside the single quotes for the
        // shell to expand it to its process number, which keeps two calls running at once in
        // separate files. `printf` repeats its format for each argument: one argument `a` gives
        // the lines `1` and `a`.
        WriteTestFile(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + mFolder.Path() + "/call.tmp.'$$\n" +
                                  "mv '" + mFolder.Path() + "/call.tmp.'$$ '" + mFolder.Path() + "/call.'$$\n");
        // A PATH search passes over a file without execute permission, so without this the script
        // would not be the one started.
        chmod(script.c_str(), 0755);
    }
    // The calls recorded once `count` of them are there (or ten seconds passed), each as its lines.
    std::vector<std::string> WaitForCalls(size_t count) {
        std::vector<std::string> calls;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            // Each pass reads the folder afresh; keeping the earlier results would count the same
            // call twice.
            calls.clear();
            // Unfinished records start with `call.` too, so the longer prefix has to be ruled out
            // separately.
            for (const std::string& name : mFolder.Names())
                if (name.compare(0, 5, "call.") == 0 && name.compare(0, 9, "call.tmp.") != 0)
                    calls.push_back(ReadTestFile(mFolder / name));
            // After the deadline the list may be shorter than asked for. The caller's comparison
            // then fails and shows what did arrive, instead of the test hanging.
            if (calls.size() >= count || std::chrono::steady_clock::now() > deadline)
                return calls;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    const cTempFolder& Folder() const { return mFolder; }

private:
    // The order of these two members matters: `mPath` is initialised from `mFolder.Path()`, so the
    // folder must be declared first. Destruction runs the other way round, so the PATH setting
    // ends before the folder object does.
    cTempFolder mFolder;
    cScopedEnv mPath;
};

TEST(DisplayLaunch, DocumentsAndWebAddressesGoToXdgOpenAsOneArgument) {
    cFakeXdgOpen fake;
    cTempFolder documents;
    // Blanks, a semicolon and `$(id)` would be split or run if the name went through a shell
    // command line, so this name shows whether it arrives untouched.
    const std::string document = documents / "my notes; $(id) .txt";
    ASSERT_TRUE(WriteTestFile(document, "x"));
    const std::string program = documents / "tool";
    ASSERT_TRUE(WriteTestFile(program, "#!/bin/sh\n"));
    chmod(program.c_str(), 0755);
    // The NUL row gives its length explicitly, since a string built from the bare literal would
    // stop at the NUL and add nothing. Its six bytes are the NUL, `/`, two dots, `/` and `x`.
    const std::string refused[] = {
        "",
        "notes.txt",                          // relative
        documents.Path(),                     // a folder
        documents / "missing.txt",            // no such file
        program,                              // a program, not a document
        document + std::string("\0/../x", 6), // cut at its NUL it would be another name
        "ftp://example.org/",
    };
    for (const std::string& text : refused) {
        EXPECT_FALSE(IsLocalDocument(text) || IsWebAddress(text)) << text;
        EXPECT_FALSE(LaunchAssociatedProgram(text)) << text; // refused before anything is started
    }
    // The two specific launchers do not stand in for one another; only `LaunchAssociatedProgram`
    // takes both kinds.
    EXPECT_FALSE(LaunchWebAddress(document));
    EXPECT_FALSE(LaunchDocument("https://example.org/"));

    EXPECT_TRUE(IsLocalDocument(document));
    EXPECT_TRUE(LaunchDocument(document));
    EXPECT_TRUE(LaunchAssociatedProgram("https://example.org/a?b=c"));
    std::vector<std::string> calls = fake.WaitForCalls(2);
    // The two launches run as separate processes and may finish in either order. Once sorted, the
    // document comes first, because its path starts with `/`, which sorts before the `h` of the
    // web address. The leading `1` in both records is the argument count.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"1\n" + document + "\n", "1\nhttps://example.org/a?b=c\n"}));
}

// --- the factory ---

TEST(DisplayFactory, ChoosesHeadlessWithoutDisplayOrWhenAsked) {
    // DISPLAY stays unset for the whole test, while the inner blocks limit each setting of the
    // headless variable to its own case.
    cScopedEnv noDisplay("DISPLAY", nullptr);
    {
        cScopedEnv forced(kHeadlessEnvironmentName, nullptr);
        std::unique_ptr<cDisplayBackend> display = CreateDisplay(kDisplayAuto);
        ASSERT_NE(display, nullptr);
        EXPECT_STREQ(display->GetName(), "headless");
        EXPECT_EQ(CreateDisplay(kDisplayX11), nullptr); // X11 only, and no display opens
    }
    {
        cScopedEnv forced(kHeadlessEnvironmentName, "1");
        // The variable outranks a display name passed by the caller as long as the choice is left
        // automatic.
        std::unique_ptr<cDisplayBackend> display = CreateDisplay(kDisplayAuto, ":0");
        ASSERT_NE(display, nullptr);
        EXPECT_STREQ(display->GetName(), "headless");
    }
    std::unique_ptr<cDisplayBackend> display = CreateDisplay(kDisplayHeadless, ":0");
    ASSERT_NE(display, nullptr);
    EXPECT_STREQ(display->GetName(), "headless");
}

// A display that is asked for and does not open is an error; headless stands in only when none is asked for.
TEST(DisplayFactory, ADisplayAskedForThatDoesNotOpenGivesNoBackEnd) {
    struct cCase {
        const char* display;          // DISPLAY, null: unset
        const char* headlessVariable; // CORVANA_HEADLESS, null: unset
        const char* expected;         // the back end's name, null: none
    };
    // The third row shows that `0` does not force headless. The fifth shows that an empty DISPLAY
    // counts as none asked for, unlike a malformed one, which counts as a request that failed.
    const cCase cases[] = {
        {":987654", nullptr, nullptr}, {"not a display", nullptr, nullptr}, {"/nonexistent/socket:0", "0", nullptr},
        {":987654", "1", "headless"},  {"", nullptr, "headless"},           {nullptr, nullptr, "headless"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.display ? c.display : "unset");
        cScopedEnv display("DISPLAY", c.display);
        cScopedEnv forced(kHeadlessEnvironmentName, c.headlessVariable);
        EXPECT_EQ(IsDisplayRequested(), c.display != nullptr && *c.display != '\0');
        std::unique_ptr<cDisplayBackend> backend = CreateDisplay(kDisplayAuto);
        if (c.expected) {
            ASSERT_NE(backend, nullptr);
            EXPECT_STREQ(backend->GetName(), c.expected);
        } else {
            EXPECT_EQ(backend, nullptr);
        }
    }
    // A name given by the caller is asked for as well.
    cScopedEnv display("DISPLAY", nullptr);
    cScopedEnv forced(kHeadlessEnvironmentName, nullptr);
    EXPECT_EQ(CreateDisplay(kDisplayAuto, ":987654"), nullptr);
}

TEST(DisplayFactory, ChoosesX11WhenADisplayOpensUnlessHeadlessIsForced) {
    cXvfbServer server;
    if (!server.Start())
        GTEST_SKIP() << "Xvfb is not available";
    const char* name = server.DisplayName().c_str();
    struct cCase {
        const char* headlessVariable;
        int32_t choice;
        const char* expected;
    };
    // The variable steers only the automatic choice; a back end chosen explicitly is used whatever
    // it says.
    const cCase cases[] = {
        {nullptr, kDisplayAuto, "x11"},
        {"0", kDisplayAuto, "x11"},
        {"1", kDisplayAuto, "headless"},
        {"1", kDisplayX11, "x11"}, // asked for by name: the variable does not matter
        {nullptr, kDisplayHeadless, "headless"},
    };
    for (const cCase& c : cases) {
        cScopedEnv variable(kHeadlessEnvironmentName, c.headlessVariable);
        std::unique_ptr<cDisplayBackend> display = CreateDisplay(c.choice, name);
        ASSERT_NE(display, nullptr);
        EXPECT_STREQ(display->GetName(), c.expected)
            << (c.headlessVariable ? c.headlessVariable : "unset") << " " << c.choice;
    }
}

// --- the headless back end ---

class HeadlessDisplay : public ::testing::Test {
protected:
    // The window is placed away from the origin so that a mix-up of screen and client coordinates
    // shows in the results. A failed assertion in here returns from this helper only: the test is
    // marked as failed but its body carries on.
    void Open(int32_t width = 40, int32_t height = 30) {
        cWindowOptions options;
        options.title = "Corvana";
        options.client = {100, 50, width, height};
        ASSERT_TRUE(display.OpenWindow(options));
    }
    // Takes every queued event.
    std::vector<cPlatformEvent> Drain() {
        // The same event object is passed in again for each call, so `NextEvent` has to replace
        // the whole of it; text left over from a key press would otherwise show up in the next
        // event.
        std::vector<cPlatformEvent> events;
        cPlatformEvent event;
        while (display.NextEvent(event))
            events.push_back(event);
        return events;
    }

    // The test framework builds a new fixture for each test, so records, clipboard and clock start
    // fresh and no test depends on another.
    cHeadlessDisplay display;
};

TEST_F(HeadlessDisplay, OpenWindowMakesClearedClientSizeFrameBuffer) {
    cWindowOptions bad;
    bad.client = {0, 0, 0, 10};
    EXPECT_FALSE(display.OpenWindow(bad));
    EXPECT_FALSE(display.IsWindowOpen());
    Open(40, 30);
    EXPECT_FALSE(display.OpenWindow({})); // one window only
    EXPECT_EQ(display.GetTitle(), "Corvana");
    EXPECT_FALSE(display.IsShown());
    EXPECT_TRUE(Drain().empty()); // nothing happens before Show
    const cFrameBuffer frame = display.GetFrameBuffer();
    ASSERT_NE(frame.pixels, nullptr);
    EXPECT_EQ(frame.width, 40);
    EXPECT_EQ(frame.height, 30);
    // A row may be longer than its visible pixels, so the loop below finds each line with `Row`
    // instead of assuming that rows are packed.
    EXPECT_GE(frame.stride, 40 * 4);
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width * 4; ++x)
            ASSERT_EQ(frame.Row(y)[x], 0);
    EXPECT_EQ(display.GetGeometry().client, (cDisplayRect{100, 50, 40, 30}));
    display.CloseWindow();
    EXPECT_FALSE(display.IsWindowOpen());
    EXPECT_EQ(display.GetFrameBuffer().pixels, nullptr);
}

TEST_F(HeadlessDisplay, ResizeKeepsOverlapAndAFailedResizeKeepsTheOldFrameBuffer) {
    Open(4, 3);
    cFrameBuffer frame = display.GetFrameBuffer();
    // A row is 4 pixels of 4 bytes, so 16 bytes fill it. The rows hold 0x40, 0x41 and 0x42, which
    // makes a shifted or swapped row visible after the resize.
    for (int32_t y = 0; y < 3; ++y)
        std::memset(frame.Row(y), 0x40 + y, 16);

    ASSERT_TRUE(display.ResizeFrameBuffer(6, 2));
    // Fetched again because a successful resize may put the pixels in another block, and the old
    // pointer must not be used after it.
    frame = display.GetFrameBuffer();
    ASSERT_EQ(frame.width, 6);
    ASSERT_EQ(frame.height, 2);
    // A row now has 24 bytes: the first 16 keep their old value and the 8 of the two added columns
    // are zero. The third old row is gone.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 24; ++x)
            ASSERT_EQ(frame.Row(y)[x], x < 16 ? 0x40 + y : 0) << x << "," << y;

    // Out of memory, or a size that makes no sense: the program keeps drawing into the old one.
    display.FailFrameBufferResizes(true);
    EXPECT_FALSE(display.ResizeFrameBuffer(100, 100));
    display.FailFrameBufferResizes(false);
    // The last two pairs are positive but too large: 40000 x 40000 pixels of 4 bytes come to 6.4
    // thousand million bytes, beyond 32 bits, so a byte count kept in 32 bits would wrap to a
    // smaller size.
    for (auto [width, height] : {std::pair{0, 5}, {5, -1}, {INT32_MAX, 2}, {40000, 40000}})
        EXPECT_FALSE(display.ResizeFrameBuffer(width, height)) << width << "x" << height;
    const cFrameBuffer after = display.GetFrameBuffer();
    // The pointer must be the very same one, because a caller may go on drawing through the frame
    // it fetched before the failed resize.
    EXPECT_EQ(after.pixels, frame.pixels);
    EXPECT_EQ(after.width, 6);
    EXPECT_EQ(after.height, 2);
    EXPECT_EQ(after.Row(1)[0], 0x41);
}

TEST(HeadlessScreen, PresentShowsThePixelValueOfEachDepth) {
    // At depth 16 red 0xF7 keeps 5 bits (0x1E), green 0x8C keeps 6 (0x23) and blue 0x18 keeps 5
    // (0x03). Going back, the top bits are repeated below: green becomes (0x23 << 2) | (0x23 >> 4)
    // = 0x8E, so the colour read differs slightly from the one written, while red and blue return
    // unchanged.
    struct cCase {
        int32_t depth;
        uint32_t expectedValue;
        cPaletteColor expectedColor;
    };
    // The framebuffer pixel written: blue 0x18, green 0x8C, red 0xF7, fourth byte (palette index) 42.
    const cCase cases[] = {
        {24, 0xF78C18, {0xF7, 0x8C, 0x18}},
        {16, (0x1E << 11) | (0x23 << 5) | 0x03, {0xF7, 0x8E, 0x18}},
        {8, 42, {1, 2, 3}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.depth);
        cHeadlessOptions options;
        options.depth = c.depth;
        cHeadlessDisplay display(options);
        EXPECT_EQ(display.GetReservedColorCount(), c.depth == 8 ? 20 : 0);
        // Setting a palette entry succeeds only at depth 8. Entry 42 is the index written to the
        // pixel below, which is why the colour read there is {1, 2, 3} and not the pixel's own
        // red, green and blue.
        EXPECT_EQ(display.SetPalette(42, {{1, 2, 3}}), c.depth == 8);
        cWindowOptions window;
        window.client = {0, 0, 8, 8};
        ASSERT_TRUE(display.OpenWindow(window));
        uint8_t* pixel = display.GetFrameBuffer().Row(3) + 5 * 4;
        const uint8_t written[4] = {0x18, 0x8C, 0xF7, 42};
        std::memcpy(pixel, written, 4);
        EXPECT_EQ(display.GetScreenValue(5, 3), 0u); // not shown before Present
        display.Present({5, 3, 1, 1});
        EXPECT_EQ(display.GetScreenValue(5, 3), c.expectedValue);
        EXPECT_EQ(display.GetScreenColor(5, 3), c.expectedColor);
        EXPECT_EQ(display.GetScreenValue(8, 3), 0u); // outside
    }
}

TEST_F(HeadlessDisplay, PresentIsClippedAndSetPaletteChecksItsRange) {
    Open(10, 10);
    display.Present({-5, 8, 8, 8});
    display.Present({10, 0, 5, 5}); // wholly outside: nothing
    // The record holds the clipped rectangle: columns -5 to 3 become 0 to 3 and rows 8 to 16
    // become 8 to 10, which is {0, 8, 3, 2}. A rectangle clipped to nothing leaves no entry.
    ASSERT_EQ(display.GetPresentedRects().size(), 1u);
    EXPECT_EQ(display.GetPresentedRects()[0], (cDisplayRect{0, 8, 3, 2}));

    cHeadlessOptions options;
    options.depth = 8;
    cHeadlessDisplay palette(options);
    EXPECT_TRUE(palette.SetPalette(0, std::vector<cPaletteColor>(256)));
    // 250 + 6 = 256 just fits the palette; one more colour goes past the end and the call is
    // refused.
    EXPECT_TRUE(palette.SetPalette(250, std::vector<cPaletteColor>(6, {9, 9, 9})));
    EXPECT_FALSE(palette.SetPalette(250, std::vector<cPaletteColor>(7)));
    EXPECT_FALSE(palette.SetPalette(-1, {{}}));
    // Entry 255 still has the colour of the second call after the two refused ones.
    EXPECT_EQ(palette.GetPalette()[255], (cPaletteColor{9, 9, 9}));
}

TEST_F(HeadlessDisplay, WindowStatesMoveTheClientAreaAndReportIt) {
    cMonitorInfo second;
    second.area = {1920, 0, 1280, 1024};
    second.workArea = {1920, 0, 1280, 1000};
    cHeadlessOptions options;
    options.monitors = {PrimaryMonitor({}), second};
    options.monitors[0].area = {0, 0, 1920, 1080};
    options.monitors[0].workArea = {0, 0, 1920, 1040};
    cHeadlessDisplay twoMonitors(options);
    cWindowOptions window;
    // Maximised and full-screen sizes come from the monitor the window is on, so the expected
    // areas below start at x = 1920.
    window.client = {2000, 100, 344, 410}; // on the second monitor
    ASSERT_TRUE(twoMonitors.OpenWindow(window));

    struct cStep {
        int32_t state;
        cDisplayRect client;
    };
    // Going from maximised straight to full screen checks that the restored rectangle is not
    // overwritten by the maximised one; the return to normal must still find the original
    // placement. Minimising leaves the client rectangle alone.
    const cStep steps[] = {
        {kWindowMaximised, second.workArea}, {kWindowFullScreen, second.area}, {kWindowNormal, window.client},
        {kWindowMinimised, window.client},   {kWindowNormal, window.client},
    };
    for (const cStep& step : steps) {
        SCOPED_TRACE(step.state);
        const cDisplayRect before = twoMonitors.GetGeometry().client;
        twoMonitors.SetWindowState(step.state);
        EXPECT_EQ(twoMonitors.GetWindowState(), step.state);
        EXPECT_EQ(twoMonitors.GetGeometry().client, step.client);
        EXPECT_EQ(twoMonitors.GetRestoredRect(), window.client);
        std::vector<cPlatformEvent> events;
        for (cPlatformEvent event; twoMonitors.NextEvent(event);)
            events.push_back(event);
        size_t next = 0;
        // A configure event is due only if the rectangle really changed, and it comes before the
        // state event. The two steps that involve minimising therefore give a state event alone.
        if (!(before == step.client)) {
            ASSERT_GT(events.size(), next);
            EXPECT_EQ(events[next].kind, kEventConfigure);
            EXPECT_EQ(events[next].rect, step.client);
            ++next;
        }
        ASSERT_EQ(events.size(), next + 1);
        EXPECT_EQ(events[next].kind, kEventState);
        EXPECT_EQ(events[next].state, step.state);
    }
    twoMonitors.SetWindowState(kWindowNormal); // no change, no event
    cPlatformEvent event;
    EXPECT_FALSE(twoMonitors.NextEvent(event));

    // A new placement while normal becomes the restored rectangle.
    twoMonitors.SetClientRect({10, 20, 300, 200});
    // The window is in the normal state here, so the move gives a configure event without a state
    // event.
    ASSERT_TRUE(twoMonitors.NextEvent(event));
    EXPECT_EQ(event.kind, kEventConfigure);
    EXPECT_EQ(event.rect, (cDisplayRect{10, 20, 300, 200}));
    twoMonitors.SetWindowState(kWindowMaximised); // now on the primary monitor
    EXPECT_EQ(twoMonitors.GetGeometry().client, (cDisplayRect{0, 0, 1920, 1040}));
    EXPECT_EQ(twoMonitors.GetRestoredRect(), (cDisplayRect{10, 20, 300, 200}));
}

TEST_F(HeadlessDisplay, ShowExposesAndTakesTheFocus) {
    Open(40, 30);
    display.Show();
    std::vector<cPlatformEvent> events = Drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, kEventExpose);
    // The exposed area is in client coordinates, so it starts at 0,0 although the window itself is
    // at 100,50.
    EXPECT_EQ(events[0].rect, (cDisplayRect{0, 0, 40, 30}));
    EXPECT_EQ(events[1].kind, kEventFocusIn);
    EXPECT_TRUE(display.HasFocus());
    // `Show` already gave the window the focus, so this call must queue nothing; only the loss of
    // focus on the next line is reported.
    display.SetFocus(true); // no change
    display.SetFocus(false);
    events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, kEventFocusOut);
    EXPECT_FALSE(display.HasFocus());
}

TEST_F(HeadlessDisplay, ScriptedInputArrivesInOrderAndKeepsTheHeldState) {
    Open();
    display.UseManualClock(5000);
    display.SetModifierState(kModifierShift);
    display.PushKey('a', true, "A", kModifierShift);
    EXPECT_TRUE(display.IsKeyDown('a'));
    display.PushKey('a', false);
    EXPECT_FALSE(display.IsKeyDown('a'));
    display.PushButton(kButtonLeft, true, 7, 8);
    // The held state joins the modifiers set by `SetModifierState` with the bits of the buttons
    // pressed through `PushButton`.
    EXPECT_EQ(display.GetModifierState(), kModifierShift | kModifierButton1);
    display.AdvanceClock(3);
    display.PushMotion(9, 10);
    display.PushButton(kButtonLeft, false, 9, 10);
    display.PushWheel(-1, 9, 10);
    display.PushButton(kButtonBack, true, 9, 10);
    display.PushDrop({"/tmp/a b.cvp", "/tmp/c"}, 3, 4);
    display.PushText("\xE6\x97\xA5");
    display.PushCloseRequest();
    // The left button was released, and the back button, though still down, adds no bit to the
    // held state, so only Shift remains.
    EXPECT_EQ(display.GetModifierState(), kModifierShift);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(display.GetPointerPosition(x, y));
    EXPECT_EQ(x, 9);
    EXPECT_EQ(y, 10);
    EXPECT_EQ(display.PendingEventCount(), 10u);

    const std::vector<cPlatformEvent> events = Drain();
    ASSERT_EQ(events.size(), 10u);
    struct cExpected {
        int32_t kind;
        uint32_t modifiers;
        int64_t time;
    };
    // An event carries the modifiers passed to its own push call plus the button bits, not those
    // given to `SetModifierState`: Shift stays set throughout, yet the key-up shows 0. The clock
    // moved by 3 after the first press, hence 5000 and then 5003.
    const cExpected expected[] = {
        {kEventKeyDown, kModifierShift, 5000},
        {kEventKeyUp, 0, 5000},
        {kEventButtonDown, 0, 5000},              // the state before the press
        {kEventMotion, kModifierButton1, 5003},   // dragging
        {kEventButtonUp, kModifierButton1, 5003}, // the state before the release
        {kEventWheel, 0, 5003},
        {kEventButtonDown, 0, 5003},
        {kEventDrop, 0, 5003},
        {kEventText, 0, 5003},
        {kEventCloseRequest, 0, 5003},
    };
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].kind, expected[i].kind);
        EXPECT_EQ(events[i].modifiers, expected[i].modifiers);
        EXPECT_EQ(events[i].time, expected[i].time);
    }
    EXPECT_EQ(events[0].keySym, uint32_t('a'));
    EXPECT_EQ(events[0].text, "A");
    EXPECT_TRUE(events[1].text.empty());
    EXPECT_EQ(events[2].button, kButtonLeft);
    EXPECT_EQ(events[2].x, 7);
    EXPECT_EQ(events[2].y, 8);
    EXPECT_EQ(events[5].wheel, -1);
    EXPECT_EQ(events[6].button, kButtonBack);
    EXPECT_EQ(events[7].files, (std::vector<std::string>{"/tmp/a b.cvp", "/tmp/c"}));
    EXPECT_EQ(events[8].text, "\xE6\x97\xA5");
}

TEST_F(HeadlessDisplay, WaitReportsEventsWakesAndDescriptors) {
    // Something queued: at once, even with no time limit.
    display.PushCloseRequest();
    EXPECT_EQ(display.Wait(-1), kWaitEvents);
    Drain();

    // Wake before the wait: the next wait returns at once, and the wake is used up.
    display.Wake();
    EXPECT_EQ(display.Wait(-1), kWaitWoken);
    // With the manual clock the next wait ends at once instead of sleeping for 10 milliseconds. It
    // must report a time-out, which also shows that the wake was taken by the previous wait.
    display.UseManualClock(0);
    EXPECT_EQ(display.Wait(10), kWaitTimeOut);

    // A readable extra descriptor (the hand-over socket, say) is named.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    ASSERT_EQ(write(pipeEnds[1], "x", 1), 1);
    // The vector starts with a value that must vanish, since the call replaces its contents
    // instead of adding to them.
    std::vector<int> ready{99};
    EXPECT_EQ(display.Wait(-1, {pipeEnds[0]}, &ready), kWaitDescriptor);
    EXPECT_EQ(ready, std::vector<int>{pipeEnds[0]});
    close(pipeEnds[0]);
    close(pipeEnds[1]);

    // Another thread ends an open-ended wait, by a wake or by pushing an event.
    std::thread waker([this] { display.Wake(); });
    // The wake may come before or during the wait, and either must end it. The clock is still
    // manual, but a wait without a limit does not time out under it. The result is a set of bits,
    // so only the one of interest is tested, and a plain expectation is used because leaving the
    // test before `join` would end the process.
    EXPECT_EQ(display.Wait(-1) & kWaitWoken, kWaitWoken);
    waker.join();
    std::thread pusher([this] { display.PushText("x"); });
    EXPECT_EQ(display.Wait(-1) & kWaitEvents, kWaitEvents);
    pusher.join();
}

TEST_F(HeadlessDisplay, ManualClockMovesOnlyByHandAndByTimedOutWaits) {
    display.UseManualClock(1000);
    EXPECT_EQ(display.NowMilliseconds(), 1000);
    // Events taken without a wait leave counts on the wake descriptor; they do not count as input.
    display.PushText("a");
    display.PushText("b");
    Drain();
    // Each wait finds nothing and moves the clock by its time-out: 1010, 1020, 1030. The zero wait
    // below adds nothing and `AdvanceClock` adds 5, which gives 1035.
    for (int tick = 1; tick <= 3; ++tick) {
        EXPECT_EQ(display.Wait(10), kWaitTimeOut);
        EXPECT_EQ(display.NowMilliseconds(), 1000 + 10 * tick);
    }
    EXPECT_EQ(display.Wait(0), kWaitTimeOut); // only looks
    display.AdvanceClock(5);
    EXPECT_EQ(display.NowMilliseconds(), 1035);
    display.PushText("c");
    EXPECT_EQ(display.Wait(10), kWaitEvents); // input, no time passes
    EXPECT_EQ(display.NowMilliseconds(), 1035);
}

TEST_F(HeadlessDisplay, ClipboardHoldsEveryTypeUntilReplaced) {
    // Filled beforehand so that the failed read below can show that it empties the caller's
    // buffer.
    std::vector<uint8_t> data{1, 2, 3};
    EXPECT_TRUE(display.GetClipboardTypes().empty());
    EXPECT_FALSE(display.GetClipboard(kClipboardText, data));
    EXPECT_TRUE(data.empty());

    const std::vector<uint8_t> text{'h', 'i'};
    const std::vector<uint8_t> png{0x89, 'P', 'N', 'G'};
    ASSERT_TRUE(display.SetClipboard({{kClipboardText, text}, {kClipboardPNG, png}}));
    EXPECT_EQ(display.GetClipboardTypes(), (std::vector<std::string>{kClipboardText, kClipboardPNG}));
    ASSERT_TRUE(display.GetClipboard(kClipboardPNG, data));
    EXPECT_EQ(data, png);
    ASSERT_TRUE(display.GetClipboard(kClipboardText, data));
    EXPECT_EQ(data, text);
    EXPECT_FALSE(display.GetClipboard(kClipboardBMP, data));

    // A new set replaces the whole clipboard and is not merged by type, so the earlier text and
    // PNG entries are gone.
    ASSERT_TRUE(display.SetClipboard({{kClipboardBMP, {'B', 'M'}}}));
    EXPECT_FALSE(display.GetClipboard(kClipboardText, data));
    EXPECT_EQ(display.GetClipboardTypes(), std::vector<std::string>{kClipboardBMP});
}

TEST_F(HeadlessDisplay, RecordsWhatTheProgramAskedOfTheDesktop) {
    Open();
    display.Beep(kBeepDefault);
    display.Beep(kBeepWarning);
    EXPECT_EQ(display.GetBeeps(), (std::vector<int32_t>{kBeepDefault, kBeepWarning}));

    EXPECT_TRUE(display.OpenAddress("https://example.org/help"));
    EXPECT_FALSE(display.OpenAddress("xterm -e sh")); // text is never run
    EXPECT_FALSE(display.OpenAddress("file:///etc/passwd"));
    EXPECT_EQ(display.GetOpenedAddresses(), std::vector<std::string>{"https://example.org/help"});

    display.SetCursorShape(kCursorWait);
    display.SetCursorShape(kCursorHidden);
    display.SetCursorShape(99); // unknown: the arrow
    cCursorImage image;
    image.width = image.height = 32;
    image.hotX = image.hotY = 15;
    image.pixels.assign(32 * 32 * 4, 0xFF);
    EXPECT_TRUE(display.SetCursorImage(image));
    // The hot spot must lie inside the picture, so 32 is already outside a width of 32, whose last
    // column is 31. The sizes 0 and 257 are refused for themselves.
    for (auto [hotX, size] : {std::pair{32, 32}, {-1, 32}, {0, 0}, {0, 257}}) {
        cCursorImage bad = image;
        bad.hotX = hotX;
        bad.width = bad.height = size;
        // The pixel data is made to match the size, so a refusal here cannot come from data of the
        // wrong length; that is tested on its own below, with 100 bytes where 32 x 32 x 4 = 4096
        // are needed.
        bad.pixels.assign(size_t(size) * size_t(size) * 4, 0xFF);
        EXPECT_FALSE(display.SetCursorImage(bad)) << hotX << " " << size;
    }
    cCursorImage shortData = image;
    shortData.pixels.resize(100);
    EXPECT_FALSE(display.SetCursorImage(shortData));
    const std::vector<cHeadlessCursor>& cursors = display.GetCursorChanges();
    // Three shapes and one picture: the refused pictures leave no record, while the unknown shape
    // is recorded as the arrow it became.
    ASSERT_EQ(cursors.size(), 4u);
    EXPECT_EQ(cursors[0].shape, kCursorWait);
    EXPECT_EQ(cursors[1].shape, kCursorHidden);
    EXPECT_EQ(cursors[2].shape, kCursorArrow);
    EXPECT_EQ(cursors[3].shape, kCursorImage);
    EXPECT_EQ(cursors[3].hotX, 15);

    int32_t x = 0, y = 0;
    EXPECT_FALSE(display.GetPointerPosition(x, y)); // not known until something moves it
    display.WarpPointer(12, 13);
    EXPECT_EQ(display.GetWarps(), (std::vector<cHeadlessPoint>{{12, 13}}));
    ASSERT_TRUE(display.GetPointerPosition(x, y));
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 13);

    display.SetTextInput(true, {1, 2, 30, 12}, 5, 2);
    EXPECT_TRUE(display.GetTextInput().active);
    EXPECT_EQ(display.GetTextInput().caretX, 5);
    display.FinishComposition(); // nothing open: no event
    display.SetComposition("\xE3\x81\x8B");
    display.FinishComposition();
    display.FinishComposition();
    const std::vector<cPlatformEvent> events = Drain();
    // The first `FinishComposition` after the text was set sends it and uses it up, so the one
    // after that adds nothing. The pointer warp earlier in the test queued no motion event either.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, kEventText);
    EXPECT_EQ(events[0].text, "\xE3\x81\x8B");

    display.ClearRecords();
    EXPECT_TRUE(display.GetBeeps().empty());
    EXPECT_TRUE(display.GetCursorChanges().empty());
    EXPECT_TRUE(display.GetWarps().empty());
}

TEST_F(HeadlessDisplay, DisplayChangeReplacesMonitorsAndDepth) {
    cMonitorInfo monitor;
    monitor.area = monitor.workArea = {0, 0, 800, 600};
    monitor.primary = true;
    display.ChangeDisplay({monitor}, 16);
    cPlatformEvent event;
    ASSERT_TRUE(display.NextEvent(event));
    EXPECT_EQ(event.kind, kEventDisplayChange);
    EXPECT_EQ(display.GetDepth(), 16);
    ASSERT_EQ(display.GetMonitors().size(), 1u);
    // The count is 1 for the default monitor as well, so it is the area that shows the replacement
    // took place.
    EXPECT_EQ(display.GetMonitors()[0].area, monitor.area);
    display.ChangeDisplay({}, 12); // no monitors given: kept; an unknown depth counts as 24
    EXPECT_EQ(display.GetDepth(), 24);
    EXPECT_EQ(display.GetMonitors().size(), 1u);
}

} // namespace
} // namespace nPlatform
