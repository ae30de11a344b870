// gtest comes before the X headers, whose macros (None, Bool, Status) would break its templates.
#include <gtest/gtest.h>

#include "platform/display_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/temp_folder.h"
#include "platform/testing/xdnd_source.h"
#include "platform/testing/xvfb_server.h"

// Checks an X11 display back end from outside, against private Xvfb servers. The shared fixture
// holds two connections to one server: the back end under test, and a plain Xlib connection that
// sends input and reads pixels or properties back. A test usually acts on one side, forces the
// requests through with XSync or Flush, and then pumps the back end until the expected event
// arrives or a deadline passes. Back-end events come from one queue and are consumed as they are
// read, so waits have to follow the order in which the events are produced. The tests for other
// depths and for a lost server run their own servers, outside the fixture.
extern char** environ;

namespace nDisplayX11Test {
namespace {

using namespace nPlatform;

// An upper bound that is reached only on failure: the waits return as soon as their condition
// holds, so a large value doesn't slow a passing run.
constexpr int kEventTimeoutMs = 20000; // generous: the machine may be loaded and under sanitizers

// Milliseconds on the monotonic clock, so a change of the wall clock during a test can neither cut
// a deadline short nor stretch it. Only differences between two results mean anything.
int64_t NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A pattern with different values in every channel, so swapped channels or shifted rows show.
void PaintPattern(const cFrameBuffer& frame, uint8_t salt) {
    // The values wrap at 256, which keeps neighbouring pixels different in large frames too. With
    // salt 7, the pixel at x 10, y 4 gets 37, 27, 21 and 14: 10 * 3 + 7, 4 * 5 + 7, (10 ^ 4) + 7
    // and 10 + 4. The salt doesn't enter the fourth byte. Rows are reached through Row(), because
    // the stride may be larger than width * 4.
    for (int32_t y = 0; y < frame.height; ++y) {
        uint8_t* row = frame.Row(y);
        for (int32_t x = 0; x < frame.width; ++x) {
            row[x * 4 + 0] = uint8_t(x * 3 + salt);
            row[x * 4 + 1] = uint8_t(y * 5 + salt);
            row[x * 4 + 2] = uint8_t((x ^ y) + salt);
            row[x * 4 + 3] = uint8_t(x + y);
        }
    }
}

// Changes the framebuffer only; nothing shows until the caller presents the rectangle. There is no
// clipping here, so the rectangle must lie inside the frame. The fourth byte of each pixel keeps
// its value.
void FillRect(const cFrameBuffer& frame, const cDisplayRect& rect, uint8_t blue, uint8_t green, uint8_t red) {
    for (int32_t y = rect.top; y < rect.Bottom(); ++y)
        for (int32_t x = rect.left; x < rect.Right(); ++x) {
            uint8_t* pixel = frame.Row(y) + x * 4;
            pixel[0] = blue;
            pixel[1] = green;
            pixel[2] = red;
        }
}

// A child process (xclip) with its standard input and output from and to files.
struct cChild {
    pid_t pid = 0;

    // Returns false when the child could not be spawned, with pid back at 0 so that Ended and the
    // destructor have nothing to wait for. An empty input or output name means /dev/null, and
    // standard error always goes there. The program is looked up in PATH and inherits this
    // process's environment.
    bool Start(std::vector<std::string> arguments, const std::string& input, const std::string& output) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The descriptors are opened in the child by the spawn itself, so the parent's own
        // standard streams stay untouched.
        posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, output.empty() ? "/dev/null" : output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv;
        // Iterates by reference: argv holds pointers into the strings of `arguments`, which has to
        // stay alive and unchanged until the spawn call returns. A loop over copies would leave
        // the pointers dangling.
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        // The spawn call finds the end of the argument list by this null pointer.
        argv.push_back(nullptr);
        const int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (result != 0)
            pid = 0;
        return result == 0;
    }
    // True when the child has ended (with its exit status).
    bool Ended(int& status) {
        // Without a running child the answer is true and `status` is left alone, so callers give
        // it a start value that can't be taken for success.
        if (pid <= 0)
            return true;
        // WNOHANG makes this a poll: waitpid gives 0 while the child still runs. That lets the
        // caller serve the back end between two polls.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            // The child is reaped now and its number may be given to another process. Clearing it
            // keeps the destructor from signalling a stranger.
            pid = 0;
            return true;
        }
        return false;
    }
    // Ends a child that is still running when its scope is left, also when a failed ASSERT returns
    // early. Waiting after the signal leaves no zombie behind and makes sure the child is gone
    // before the test goes on.
    ~cChild() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }
};

// Tries the name in each PATH directory, as the spawn call will later. For "/usr/bin:/bin" the
// first pass takes characters 0 to 7, the second starts at 9 and ends at the string's length, 13,
// and start becomes 14, which ends the loop.
bool HaveProgram(const char* name) {
    const char* path = getenv("PATH");
    std::string paths = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= paths.size()) {
        size_t end = paths.find(':', start);
        if (end == std::string::npos)
            end = paths.size();
        const std::string candidate = paths.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// A linear congruential generator, so the same count and seed give the same bytes in every run and
// a failure can be repeated. Arithmetic wraps at 32 bits. Seed 1 gives the state 1015568748 and
// from it the first byte 60.
std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed) {
    std::vector<uint8_t> bytes(count);
    uint32_t state = seed;
    for (uint8_t& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        // Takes the top byte, because the low bits of such a generator repeat after short periods.
        byte = uint8_t(state >> 24);
    }
    return bytes;
}

// Gives an empty vector when the file can't be opened, and what was read so far when a read fails.
// There is no separate error result; the caller notices by comparing the contents.
std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::vector<uint8_t> data;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return data;
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof(buffer));
        if (got <= 0)
            break;
        data.insert(data.end(), buffer, buffer + got);
    }
    close(fd);
    return data;
}

// Creates or truncates the file and writes the data in one call. A write that takes fewer bytes
// than asked counts as a failure.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& data) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = write(fd, data.data(), data.size()) == ssize_t(data.size());
    close(fd);
    return ok;
}

// Runs tests against a private Xvfb: the back end under test, plus a second connection of the test's own that plays
// the user (XTest input), the window manager (client messages) and other programs (reading the window back).
class X11Display : public ::testing::Test {
protected:
    // One server serves the whole suite, since starting one for each test would be slow. When it
    // can't start, sServer stays null and each SetUp skips its test. X11Present inherits this and,
    // being a suite of its own, gets its own server.
    static void SetUpTestSuite() {
        sServer = new cXvfbServer;
        if (!sServer->Start("1280x1024x24")) {
            delete sServer;
            sServer = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete sServer;
        sServer = nullptr;
    }

    // Runs before each test, so every test gets a fresh back end and a fresh peer connection,
    // while the server and whatever state was left in it carry over.
    void SetUp() override {
        if (!sServer)
            GTEST_SKIP() << "Xvfb is not available";
        OpenBackend(sServer->DisplayName(), {});
    }
    // Also runs after a skipped or failed SetUp, when either connection may not exist. Both
    // connections close here, before TearDownTestSuite stops the server they talk to.
    void TearDown() override {
        mBackend.reset();
        if (mPeer)
            XCloseDisplay(mPeer);
        mPeer = nullptr;
    }

    // Returns void because the ASSERT macros need that. A fatal failure in here, when called from
    // SetUp, keeps the test body from running. The name is stored for xclip and for the clipboard
    // owner thread, which open connections of their own.
    void OpenBackend(const std::string& displayName, const cX11Options& options) {
        mDisplayName = displayName;
        mBackend = cX11Display::Open(displayName.c_str(), options);
        ASSERT_TRUE(mBackend);
        mPeer = XOpenDisplay(displayName.c_str());
        ASSERT_NE(mPeer, nullptr);
    }

    // Pumps the back end until an event matches; earlier events are kept in `mSeen`.
    bool PumpUntil(const std::function<bool(const cPlatformEvent&)>& match, cPlatformEvent* found = nullptr,
                   int timeoutMs = kEventTimeoutMs) {
        const int64_t deadline = NowMs() + timeoutMs;
        while (NowMs() < deadline) {
            // Waits in short slices so that the deadline is looked at again at least about every
            // 50 ms, even when nothing arrives.
            mBackend->Wait(50);
            cPlatformEvent event;
            // Takes events off the queue in order and stops at the match; later ones stay queued
            // for the next call. Those passed over can't be waited for afterwards, so a test must
            // wait for a key press before its release, not the other way round. The predicate sees
            // each event up to the match, which lets a test also record what came in between.
            while (mBackend->NextEvent(event)) {
                if (match(event)) {
                    if (found)
                        *found = event;
                    return true;
                }
                mSeen.push_back(event);
            }
        }
        return false;
    }
    // Accepts the first event of this kind whatever it holds. Tests that need a certain position
    // or key use PumpUntil with their own predicate.
    bool PumpUntilKind(int32_t kind, cPlatformEvent* found = nullptr) {
        return PumpUntil([kind](const cPlatformEvent& event) { return event.kind == kind; }, found);
    }

    Window WindowId() const { return Window(mBackend->GetWindowId()); }

    // Opens the window, shows it and waits for its first exposure; with `focus` also gives it the keyboard focus
    // (there is no window manager to do that) and puts the pointer inside it.
    void OpenShown(const cDisplayRect& client, bool focus) {
        cWindowOptions options;
        options.title = "Corvana Studio";
        options.appName = "CorvanaStudio";
        options.client = client;
        options.visible = true;
        ASSERT_TRUE(mBackend->OpenWindow(options));
        // The exposure is awaited before the focus is set. X refuses the focus to a window that
        // isn't viewable, and an exposure shows that the window is on the screen.
        ASSERT_TRUE(PumpUntilKind(kEventExpose));
        if (focus) {
            XSetInputFocus(mPeer, WindowId(), RevertToParent, CurrentTime);
            // XSetInputFocus only queues a request in the peer's buffer. Without this round trip
            // the server might not have seen it while the back end already waits for the event.
            XSync(mPeer, False);
            ASSERT_TRUE(PumpUntilKind(kEventFocusIn));
        }
    }

    // Reads the window's pixels with XGetImage on the test's own connection.
    XImage* ReadBack(int32_t width, int32_t height) {
        // Orders only the peer's own requests. Pixels presented by the back end travel on the
        // other connection, so the caller must have called Flush before. The window must be
        // viewable, as XGetImage demands, and the caller frees the image with XDestroyImage.
        XSync(mPeer, False);
        return XGetImage(mPeer, WindowId(), 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    }

    void SendKey(KeySym keySym, bool press) {
        // Looks up the physical key that carries the keysym, on any shift level. XK_1 with Shift
        // held therefore types "!". This function doesn't press Shift itself; the caller sends
        // that as a key of its own.
        const KeyCode code = XKeysymToKeycode(mPeer, keySym);
        ASSERT_NE(code, 0) << "no key for keysym " << keySym;
        // XTest input goes through the server's normal input path, so it reaches the window that
        // has the focus. Key tests therefore need OpenShown with `focus` set.
        XTestFakeKeyEvent(mPeer, code, press ? True : False, CurrentTime);
        XSync(mPeer, False);
    }

    static cXvfbServer* sServer;
    std::string mDisplayName;
    std::unique_ptr<cX11Display> mBackend;
    Display* mPeer = nullptr;
    std::vector<cPlatformEvent> mSeen;
};

// Shared by the tests of a suite; written only by SetUpTestSuite and TearDownTestSuite.
cXvfbServer* X11Display::sServer = nullptr;

TEST_F(X11Display, WindowOpensAtTheAskedPlaceAndSize) {
    EXPECT_STREQ(mBackend->GetName(), "x11");
    EXPECT_EQ(mBackend->GetDepth(), 24);
    const std::vector<cMonitorInfo> monitors = mBackend->GetMonitors();
    ASSERT_FALSE(monitors.empty());
    // The bounding rectangle of the monitors has to equal the screen size that SetUpTestSuite gave
    // the server.
    EXPECT_EQ(VirtualScreen(monitors), (cDisplayRect{0, 0, 1280, 1024}));

    const cDisplayRect client{100, 80, 344, 410};
    OpenShown(client, false);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(mPeer, WindowId(), &attributes));
    EXPECT_EQ(attributes.width, 344);
    EXPECT_EQ(attributes.height, 410);
    EXPECT_EQ(attributes.map_state, IsViewable);
    int x = 0, y = 0;
    Window child = 0;
    // Maps the window's corner (0, 0) to root coordinates. The position in XWindowAttributes is
    // relative to the parent window, so it would be the screen position only while the parent is
    // the root.
    XTranslateCoordinates(mPeer, WindowId(), DefaultRootWindow(mPeer), 0, 0, &x, &y, &child);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 80);
    EXPECT_EQ(mBackend->GetGeometry().client, client);
    const cFrameBuffer frame = mBackend->GetFrameBuffer();
    EXPECT_EQ(frame.width, 344);
    EXPECT_EQ(frame.height, 410);
    EXPECT_GE(frame.stride, 344 * 4);

    // The title and class the window manager reads.
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(mPeer, WindowId(), &name));
    EXPECT_STREQ(name, "Corvana Studio");
    XFree(name);
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(mPeer, WindowId(), &hint));
    EXPECT_STREQ(hint.res_class, "CorvanaStudio");
    // XGetClassHint allocates both strings, and each has to be released on its own.
    XFree(hint.res_name);
    XFree(hint.res_class);

    // A second window is refused; after closing, one can be opened again.
    cWindowOptions again;
    again.client = client;
    // The refusal must leave the first window as it is; CloseWindow below then closes that one.
    EXPECT_FALSE(mBackend->OpenWindow(again));
    mBackend->CloseWindow();
    EXPECT_FALSE(mBackend->IsWindowOpen());
    // A closed window has no framebuffer, so pixel pointers fetched earlier must not be used past
    // CloseWindow.
    EXPECT_EQ(mBackend->GetFrameBuffer().pixels, nullptr);
    EXPECT_TRUE(mBackend->OpenWindow(again));

    // Cursor shapes: every system shape, a picture, and pictures that do not describe themselves are refused.
    for (int32_t shape = kCursorArrow; shape < kCursorImage; ++shape)
        mBackend->SetCursorShape(shape);
    cCursorImage picture;
    picture.width = 16;
    picture.height = 16;
    picture.hotX = 3;
    picture.hotY = 4;
    picture.pixels.assign(16 * 16 * 4, 0xFF);
    EXPECT_TRUE(mBackend->SetCursorImage(picture));
    // Refused as the interface says (and as the headless back end does): the hot spot outside the picture, larger
    // than 256 x 256, too few pixel bytes, empty.
    struct cBadPicture {
        int32_t hotX, hotY, size;
        size_t bytes;
    };
    // Each row breaks one rule of the valid 16 x 16 picture, whose 1024 bytes are 16 * 16 * 4. A
    // hot spot of 16 lies one past the last column or row, 15. The 257 row has the right number of
    // bytes, so only its size can be the cause of the refusal.
    const cBadPicture bad[] = {{16, 4, 16, 1024},          {3, 16, 16, 1024}, {-1, 4, 16, 1024},
                               {3, 4, 257, 257 * 257 * 4}, {3, 4, 16, 100},   {0, 0, 0, 0}};
    for (const cBadPicture& c : bad) {
        cCursorImage refused = picture;
        refused.hotX = c.hotX;
        refused.hotY = c.hotY;
        refused.width = refused.height = c.size;
        refused.pixels.assign(c.bytes, 0xFF);
        EXPECT_FALSE(mBackend->SetCursorImage(refused)) << c.hotX << "," << c.hotY << " " << c.size;
    }
    // The shape calls give no result that could be checked here. What can be seen is that the
    // connection and the window have survived them.
    XSync(mPeer, False);
    XWindowAttributes stillThere{};
    EXPECT_TRUE(XGetWindowAttributes(mPeer, WindowId(), &stillThere));
}

TEST_F(X11Display, MovingAndResizingGivesConfigureEvents) {
    OpenShown({50, 60, 200, 150}, false);
    mBackend->SetResizable(true);
    mBackend->SetClientRect({70, 90, 320, 240});
    cPlatformEvent event;
    // Compares the whole rectangle, so a configure event that shows only the move or only the new
    // size is passed over.
    ASSERT_TRUE(PumpUntil(
        [](const cPlatformEvent& e) {
            return e.kind == kEventConfigure && e.rect == cDisplayRect{70, 90, 320, 240};
        },
        &event));
    EXPECT_EQ(mBackend->GetGeometry().client, (cDisplayRect{70, 90, 320, 240}));
    EXPECT_EQ(mBackend->GetRestoredRect(), (cDisplayRect{70, 90, 320, 240}));
    ASSERT_TRUE(mBackend->ResizeFrameBuffer(320, 240));
    EXPECT_EQ(mBackend->GetFrameBuffer().width, 320);
    // A refused size must leave the current framebuffer in place, so the width is still 320
    // afterwards.
    EXPECT_FALSE(mBackend->ResizeFrameBuffer(0, 240));
    EXPECT_EQ(mBackend->GetFrameBuffer().width, 320);
}

// Without a window manager the back end places the window itself for the maximised and full-screen states.
TEST_F(X11Display, WindowStatesWithoutAWindowManager) {
    const cDisplayRect normal{100, 100, 300, 200};
    OpenShown(normal, false);
    mBackend->SetResizable(true);
    struct cStateCase {
        int32_t state;
        cDisplayRect client; // empty: not checked (minimised)
    };
    // The order matters, as each row starts from the state before it. The last one goes from
    // minimised, entered from full screen, to normal, and must end at the rectangle from before
    // the window was maximised, not at the full-screen one.
    const cStateCase cases[] = {
        {kWindowMaximised, {0, 0, 1280, 1024}},
        {kWindowNormal, normal},
        {kWindowFullScreen, {0, 0, 1280, 1024}},
        {kWindowMinimised, {}},
        {kWindowNormal, normal},
    };
    for (const cStateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state);
        mBackend->SetWindowState(c.state);
        cPlatformEvent state;
        ASSERT_TRUE(PumpUntilKind(kEventState, &state));
        EXPECT_EQ(state.state, c.state);
        EXPECT_EQ(mBackend->GetWindowState(), c.state);
        if (!c.client.IsEmpty()) {
            // The state event may come before the server has applied the new geometry, so the
            // rectangle is polled. The predicate that never matches makes PumpUntil process
            // whatever arrives for 50 ms.
            const int64_t deadline = NowMs() + kEventTimeoutMs;
            while (!(mBackend->GetGeometry().client == c.client) && NowMs() < deadline)
                PumpUntil([](const cPlatformEvent&) { return false; }, nullptr, 50);
            EXPECT_EQ(mBackend->GetGeometry().client, c.client);
            XWindowAttributes attributes{};
            ASSERT_TRUE(XGetWindowAttributes(mPeer, WindowId(), &attributes));
            EXPECT_EQ(attributes.map_state, IsViewable);
        } else {
            XWindowAttributes attributes{};
            // Asks the server afresh on each pass, because unmapping may take effect after the
            // state event. The loop ends when the window is no longer viewable, when the query
            // fails or at the deadline; the check below tells which.
            for (int64_t deadline = NowMs() + kEventTimeoutMs; XGetWindowAttributes(mPeer, WindowId(), &attributes) &&
                                                               attributes.map_state == IsViewable &&
                                                               NowMs() < deadline;)
                PumpUntil([](const cPlatformEvent&) { return false; }, nullptr, 50);
            EXPECT_NE(attributes.map_state, IsViewable);
        }
        // Holds in every state, not only in the normal one: the restored rectangle stays (100,
        // 100, 300, 200) while the window itself covers the screen or is hidden.
        EXPECT_EQ(mBackend->GetRestoredRect(), normal);
    }
}

TEST_F(X11Display, KeysBecomeLevelZeroKeySymsWithText) {
    OpenShown({0, 0, 200, 200}, true);
    struct cKeyCase {
        KeySym key;
        bool shift;
        uint32_t keySym;
        const char* text;
    };
    const cKeyCase cases[] = {
        {XK_a, false, 'a', "a"},
        {XK_a, true, 'a', "A"}, // level 0 whatever Shift does; the text follows Shift
        {XK_1, true, '1', "!"},
        {XK_Return, false, kKeyReturn, "\r"},
        {XK_BackSpace, false, kKeyBackSpace, "\b"},
        {XK_Escape, false, kKeyEscape, "\x1b"},
        {XK_F5, false, 0xFFC2, ""},
        {XK_Delete, false, kKeyDelete, "\x7f"},
    };
    // The plain key lookup, then (when an input method opened) the same keys through the input method.
    for (bool throughInputMethod : {false, true}) {
        if (throughInputMethod) {
            if (!mBackend->HasInputMethod())
                break;
            mBackend->SetTextInput(true, {10, 10, 100, 20}, 12, 14);
        }
        for (const cKeyCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "keysym " << std::hex << c.key << " shift " << c.shift
                                            << " input method " << throughInputMethod);
            if (c.shift)
                SendKey(XK_Shift_L, true);
            // Press and release are both sent before the first event is read. The server queues
            // them in order, and the waits below take them in the same order.
            SendKey(c.key, true);
            SendKey(c.key, false);
            if (c.shift)
                SendKey(XK_Shift_L, false);
            cPlatformEvent down, up;
            // Matches the keysym of the key itself. In the shifted rows this passes over the press
            // of Shift, which arrives first.
            ASSERT_TRUE(PumpUntil(
                [&](const cPlatformEvent& e) { return e.kind == kEventKeyDown && e.keySym == c.keySym; }, &down));
            EXPECT_EQ(down.text, c.text);
            EXPECT_FALSE(down.repeat);
            EXPECT_EQ((down.modifiers & kModifierShift) != 0, c.shift);
            ASSERT_TRUE(
                PumpUntil([&](const cPlatformEvent& e) { return e.kind == kEventKeyUp && e.keySym == c.keySym; }, &up));
            // Takes the release of Shift off the queue, so no event of this row is left over when
            // the next one starts.
            if (c.shift) {
                ASSERT_TRUE(
                    PumpUntil([](const cPlatformEvent& e) { return e.kind == kEventKeyUp && e.keySym == kKeyShiftL; }));
            }
        }
    }
    mBackend->SetTextInput(false, {}, 0, 0);

    // A key held down repeats: the server's auto-repeat arrives as further presses marked as repeats, without
    // releases in between. Ctrl shows in the modifiers.
    XAutoRepeatOn(mPeer);
    SendKey(XK_Control_L, true);
    // The key stays down until the release near the end of the test. Meanwhile the server produces
    // the repeats by itself.
    SendKey(XK_b, true);
    cPlatformEvent first, second;
    ASSERT_TRUE(PumpUntil([](const cPlatformEvent& e) { return e.kind == kEventKeyDown && e.keySym == 'b'; }, &first));
    EXPECT_FALSE(first.repeat);
    EXPECT_TRUE(first.modifiers & kModifierControl);
    EXPECT_TRUE(mBackend->IsKeyDown('b'));
    EXPECT_TRUE(mBackend->IsKeyDown(kKeyControlL));
    EXPECT_FALSE(mBackend->IsKeyDown('c'));
    // Only the Control and Shift bits are compared; other modifier bits that may be set don't
    // matter here.
    EXPECT_EQ(mBackend->GetModifierState() & (kModifierControl | kModifierShift), uint32_t(kModifierControl));
    bool releasedBetween = false;
    ASSERT_TRUE(PumpUntil(
        [&](const cPlatformEvent& e) {
            // The check sits in the predicate because that sees each event on the way to the
            // second press. X's usual auto-repeat sends a release before each repeated press, and
            // here none may come through.
            releasedBetween |= e.kind == kEventKeyUp && e.keySym == 'b';
            return e.kind == kEventKeyDown && e.keySym == 'b';
        },
        &second));
    EXPECT_TRUE(second.repeat);
    EXPECT_FALSE(releasedBetween);
    SendKey(XK_b, false);
    SendKey(XK_Control_L, false);
    // Further repeats may be queued ahead of the release; the wait passes over them.
    EXPECT_TRUE(PumpUntil([](const cPlatformEvent& e) { return e.kind == kEventKeyUp && e.keySym == 'b'; }));
}

TEST_F(X11Display, ButtonsWheelAndExtraButtons) {
    OpenShown({40, 30, 300, 200}, true);
    // XTest takes root coordinates. The window's corner is at (40, 30), so (90, 90) on the screen
    // is (50, 60) in the window. The button and wheel events below expect that position, so the
    // pointer must not move in between.
    XTestFakeMotionEvent(mPeer, DefaultScreen(mPeer), 40 + 50, 30 + 60, CurrentTime);
    XSync(mPeer, False);
    cPlatformEvent motion;
    ASSERT_TRUE(
        PumpUntil([](const cPlatformEvent& e) { return e.kind == kEventMotion && e.x == 50 && e.y == 60; }, &motion));
    int32_t x = 0, y = 0;
    ASSERT_TRUE(mBackend->GetPointerPosition(x, y));
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 60);

    // Leaves out 4 to 7, which X uses for the wheel and which are tested separately below.
    for (unsigned int button : {1u, 2u, 3u, 8u, 9u}) {
        SCOPED_TRACE(testing::Message() << "button " << button);
        XTestFakeButtonEvent(mPeer, button, True, CurrentTime);
        XTestFakeButtonEvent(mPeer, button, False, CurrentTime);
        XSync(mPeer, False);
        cPlatformEvent down, up;
        ASSERT_TRUE(PumpUntilKind(kEventButtonDown, &down));
        ASSERT_TRUE(PumpUntilKind(kEventButtonUp, &up));
        EXPECT_EQ(down.button, int32_t(button));
        EXPECT_EQ(up.button, int32_t(button));
        EXPECT_EQ(down.x, 50);
        EXPECT_EQ(down.y, 60);
        if (button == 1) {
            // X reports the modifier state from just before an event, so the release of button 1
            // still shows it as held.
            EXPECT_TRUE(up.modifiers & kModifierButton1); // the state before the release
        }
    }

    struct cWheelCase {
        unsigned int button;
        int32_t wheel;
        int32_t horizontal;
    };
    for (const cWheelCase& c : {cWheelCase{4, 1, 0}, cWheelCase{5, -1, 0}, cWheelCase{6, 0, -1}, cWheelCase{7, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << "wheel button " << c.button);
        XTestFakeButtonEvent(mPeer, c.button, True, CurrentTime);
        XTestFakeButtonEvent(mPeer, c.button, False, CurrentTime);
        XSync(mPeer, False);
        cPlatformEvent wheel;
        // Button events match too, so a wheel step wrongly reported as a button shows up as the
        // wrong kind instead of being passed over. X sends a press and a release for each step. An
        // event made from the release would be the first match of the next row and fail there.
        ASSERT_TRUE(PumpUntil(
            [](const cPlatformEvent& e) {
                return e.kind == kEventWheel || e.kind == kEventButtonDown || e.kind == kEventButtonUp;
            },
            &wheel));
        EXPECT_EQ(wheel.kind, kEventWheel);
        EXPECT_EQ(wheel.wheel, c.wheel);
        EXPECT_EQ(wheel.horizontalWheel, c.horizontal);
        EXPECT_EQ(wheel.x, 50);
    }
}

TEST_F(X11Display, DeleteWindowMessageIsACloseRequest) {
    OpenShown({0, 0, 120, 100}, false);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = WindowId();
    message.xclient.message_type = XInternAtom(mPeer, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = long(XInternAtom(mPeer, "WM_DELETE_WINDOW", False));
    // The second value of the message is its time stamp; CurrentTime means that none is given.
    message.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the message to the client that created the window,
    // which is the back end.
    XSendEvent(mPeer, WindowId(), False, NoEventMask, &message);
    XSync(mPeer, False);
    EXPECT_TRUE(PumpUntilKind(kEventCloseRequest));
    EXPECT_TRUE(mBackend->IsWindowOpen()); // closing is the program's decision
}

// A window destroyed by another client (xkill and the like) can show nothing any more: it asks to be closed, and
// the back end neither draws into it nor fails when the program then closes it.
TEST_F(X11Display, WindowDestroyedByAnotherClientIsACloseRequest) {
    OpenShown({0, 0, 120, 100}, false);
    // X lets any client destroy any window. The back end learns of it only from the notification,
    // so its own state is out of date until the wait below has processed that.
    XDestroyWindow(mPeer, WindowId());
    XSync(mPeer, False);
    EXPECT_TRUE(PumpUntilKind(kEventCloseRequest));
    // The window id no longer exists on the server. These calls must do without it, since an X
    // error that reaches Xlib's default handler would end the process.
    mBackend->Present({0, 0, 120, 100});
    mBackend->Flush();
    mBackend->CloseWindow();
    EXPECT_FALSE(mBackend->IsWindowOpen());
    // The connection is still good for a new window.
    OpenShown({0, 0, 80, 60}, false);
}

TEST_F(X11Display, FocusChangesAreReported) {
    OpenShown({0, 0, 120, 100}, true);
    EXPECT_TRUE(mBackend->HasFocus());
    // Moves the focus off the window without a second window; PointerRoot makes it follow the
    // pointer.
    XSetInputFocus(mPeer, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(mPeer, False);
    ASSERT_TRUE(PumpUntilKind(kEventFocusOut));
    EXPECT_FALSE(mBackend->HasFocus());
    XSetInputFocus(mPeer, WindowId(), RevertToParent, CurrentTime);
    XSync(mPeer, False);
    ASSERT_TRUE(PumpUntilKind(kEventFocusIn));
    EXPECT_TRUE(mBackend->HasFocus());
}

TEST_F(X11Display, WakeEndsAWaitFromAnotherThreadAndExtraDescriptorsAreWatched) {
    std::thread waker([&] { mBackend->Wake(); });
    // The thread has finished before the wait starts, so this proves that a wake is remembered and
    // not lost when nobody is waiting. If it were lost, the wait without a time limit would never
    // return.
    waker.join();
    EXPECT_TRUE(mBackend->Wait(-1) & kWaitWoken);
    EXPECT_EQ(mBackend->Wait(0), kWaitTimeOut); // the wake was consumed

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The byte is written before the wait and never read, so the read end is ready from the start
    // and the result doesn't depend on timing.
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    std::vector<int> ready;
    // `ready` must receive just those of the given descriptors that can be read, here the one read
    // end.
    EXPECT_TRUE(mBackend->Wait(kEventTimeoutMs, {fds[0]}, &ready) & kWaitDescriptor);
    EXPECT_EQ(ready, std::vector<int>{fds[0]});
    close(fds[0]);
    close(fds[1]);
}

// Presenting shows exactly the framebuffer, through shared memory and through the plain fallback.
class X11Present : public X11Display, public ::testing::WithParamInterface<bool> {
protected:
    // Takes the place of the base SetUp instead of calling it, since the back end must be opened
    // with this test's option from the start.
    void SetUp() override {
        if (!sServer)
            GTEST_SKIP() << "Xvfb is not available";
        cX11Options options;
        options.sharedMemory = GetParam();
        OpenBackend(sServer->DisplayName(), options);
    }
};

TEST_P(X11Present, ReadBackGivesTheFramebufferPixels) {
    const int32_t width = 160, height = 120;
    OpenShown({10, 10, width, height}, false);
    EXPECT_EQ(mBackend->UsesSharedMemory(), GetParam()); // Xvfb on this machine offers MIT-SHM
    cFrameBuffer frame = mBackend->GetFrameBuffer();
    PaintPattern(frame, 7);
    mBackend->Present({0, 0, width, height});
    mBackend->Flush();
    // Compares the server's pixels with what `frame` holds at the time of the call. The frame is
    // captured by reference, so after it is assigned anew following the resize, the same check
    // uses the new buffer and its size.
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        XImage* image = ReadBack(frame.width, frame.height);
        ASSERT_NE(image, nullptr);
        int mismatches = 0;
        // Stops after five wrong pixels; a wrong picture would otherwise report one failure for
        // each of its 19200 pixels.
        for (int32_t y = 0; y < frame.height && mismatches < 5; ++y)
            for (int32_t x = 0; x < frame.width && mismatches < 5; ++x) {
                const uint8_t* p = frame.Row(y) + x * 4;
                // The framebuffer stores blue, green, red. A pixel with the bytes 0x11, 0x22, 0x33
                // is expected as 0x332211. The fourth byte isn't shown on this screen, so the mask
                // below drops the top byte of the value read.
                const unsigned long expected = (unsigned long)p[2] << 16 | (unsigned long)p[1] << 8 | p[0];
                const unsigned long actual = XGetPixel(image, x, y) & 0xFFFFFF;
                if (actual != expected) {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << actual << " not " << expected;
                    ++mismatches;
                }
            }
        XDestroyImage(image);
    };
    check("whole window");

    // A partial present changes that rectangle only; clipping keeps a rectangle hanging off the edge in bounds.
    FillRect(frame, {30, 40, 20, 10}, 0x11, 0x22, 0x33);
    // The whole picture is compared after these presents, so a pixel changed outside the
    // rectangles shows up as well as one not updated inside them.
    mBackend->Present({30, 40, 20, 10});
    FillRect(frame, {150, 110, 10, 10}, 0x44, 0x55, 0x66);
    // On the 160 x 120 frame this rectangle reaches to x 200 and y 160. Only the 10 x 10 corner
    // that was painted above lies inside.
    mBackend->Present({150, 110, 50, 50});
    // Bands presented one under the other show as a whole.
    for (int32_t band = 0; band < 3; ++band) {
        // The bands start at y 20, 28 and 36, each 8 high, so they touch without gaps. Their blue
        // values are 0x00, 0x20 and 0x40, so a band shown at the wrong place is noticed.
        FillRect(frame, {60, 20 + 8 * band, 30, 8}, uint8_t(0x20 * band), 0x40, 0x60);
        mBackend->Present({60, 20 + 8 * band, 30, 8});
    }
    mBackend->Flush();
    check("partial");

    // Hidden and shown again (its pixels gone on the server), the window shows the framebuffer again by itself.
    XUnmapWindow(mPeer, WindowId());
    XSync(mPeer, False);
    XMapWindow(mPeer, WindowId());
    XSync(mPeer, False);
    // There is no Present after the window is mapped again: the check below passes only if the
    // back end has redrawn from its framebuffer while handling the exposure.
    ASSERT_TRUE(PumpUntilKind(kEventExpose));
    cPlatformEvent ignored;
    // Empties the queue so that exposures still waiting in it are handled before the pixels are
    // read.
    while (mBackend->NextEvent(ignored)) {
    }
    check("after exposure");

    // A new framebuffer keeps the picture where both lie, and is shown like the first.
    std::vector<uint8_t> kept;
    // Copies the part that both sizes share, 120 pixels or 480 bytes a row, before the resize,
    // since the old pixel memory belongs to the back end. The rows are packed without padding, so
    // row y starts at y * 480 whatever the stride of either buffer.
    for (int32_t y = 0; y < 90; ++y)
        kept.insert(kept.end(), frame.Row(y), frame.Row(y) + 120 * 4);
    ASSERT_TRUE(mBackend->ResizeFrameBuffer(120, 90));
    // A resize gives a new buffer, maybe with another stride, so the description must be fetched
    // again before any access.
    frame = mBackend->GetFrameBuffer();
    for (int32_t y = 0; y < 90; ++y)
        ASSERT_EQ(std::memcmp(frame.Row(y), kept.data() + size_t(y) * 480, 480), 0) << "row " << y;
    FillRect(frame, {100, 70, 20, 20}, 0x77, 0x88, 0x99);
    // Only the framebuffer has shrunk; the test doesn't resize the window. The check reads back
    // the 120 x 90 part that the frame covers.
    mBackend->Present({0, 0, 120, 90});
    mBackend->Flush();
    check("after a resize");
}

// Runs each X11Present test twice; the names tell in the report which path failed.
INSTANTIATE_TEST_SUITE_P(SharedAndPlain, X11Present, ::testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Shm" : "PutImage"; });

// The 16- and 8-bit screens, each on its own server.
TEST(X11Depth, PresentConvertsToTheScreensDepth) {
    struct cDepthCase {
        const char* screen;
        int32_t depth;
    };
    for (const cDepthCase& c : {cDepthCase{"640x480x16", 16}, cDepthCase{"640x480x8", 8}}) {
        SCOPED_TRACE(c.screen);
        // Declared before the back end, so it is destroyed after it, also when a failed ASSERT
        // leaves the loop body early.
        cXvfbServer server;
        if (!server.Start(c.screen))
            GTEST_SKIP() << "Xvfb is not available";
        std::unique_ptr<cX11Display> backend = cX11Display::Open(server.DisplayName().c_str());
        ASSERT_TRUE(backend);
        Display* peer = XOpenDisplay(server.DisplayName().c_str());
        ASSERT_NE(peer, nullptr);
        EXPECT_EQ(backend->GetDepth(), c.depth);
        // An 8-bit screen keeps 20 of its 256 colours for the system; the deeper one needs no
        // palette and reserves none.
        EXPECT_EQ(backend->GetReservedColorCount(), c.depth == 8 ? 20 : 0);

        const int32_t width = 64, height = 48;
        cWindowOptions options;
        options.client = {0, 0, width, height};
        options.visible = true;
        ASSERT_TRUE(backend->OpenWindow(options));
        cPlatformEvent event;
        bool exposed = false;
        // The fixture's PumpUntil isn't available in a plain TEST, so this waits for the first
        // exposure itself. It empties the queue on each pass instead of stopping at the match.
        for (int64_t deadline = NowMs() + kEventTimeoutMs; !exposed && NowMs() < deadline;) {
            backend->Wait(50);
            while (backend->NextEvent(event))
                exposed |= event.kind == kEventExpose;
        }
        ASSERT_TRUE(exposed);

        // 200 colours from entry 10 on fill the entries 10 to 209. From entry 100 on they would
        // need 300 entries, which is refused on both screens. On the 16-bit screen the first call
        // fails as well, as there is no palette to set.
        std::vector<cPaletteColor> palette(200);
        for (size_t i = 0; i < palette.size(); ++i)
            palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
        EXPECT_EQ(backend->SetPalette(10, palette), c.depth == 8);
        EXPECT_FALSE(backend->SetPalette(100, palette)); // does not fit into 256 entries

        const cFrameBuffer frame = backend->GetFrameBuffer();
        PaintPattern(frame, 3);
        // Overwrites the fourth byte of the pattern. On this 64 x 48 frame x + y is at most 110,
        // so the indices run from 10 to 120 and stay inside the palette set above.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                frame.Row(y)[x * 4 + 3] = uint8_t(10 + (x + y) % 200); // the palette index on the 8-bit screen
        backend->Present({0, 0, width, height});
        backend->Flush();

        XSync(peer, False);
        XImage* image = XGetImage(peer, Window(backend->GetWindowId()), 0, 0, width, height, AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        int mismatches = 0;
        for (int32_t y = 0; y < height && mismatches < 5; ++y)
            for (int32_t x = 0; x < width && mismatches < 5; ++x) {
                const uint8_t* p = frame.Row(y) + x * 4;
                // The 16-bit value has 5 bits of red, 6 of green and 5 of blue, with the low bits
                // cut off rather than rounded. At x 10, y 4 the bytes are 33, 23 and 17 for blue,
                // green and red, which gives 2 << 11 | 5 << 5 | 4, or 4260. On the 8-bit screen
                // the pixel is the index itself.
                const unsigned long expected =
                    c.depth == 16 ? (unsigned long)(p[2] >> 3) << 11 | (unsigned long)(p[1] >> 2) << 5 | (p[0] >> 3)
                                  : p[3];
                if (XGetPixel(image, x, y) != expected) {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << XGetPixel(image, x, y) << " not " << expected;
                    ++mismatches;
                }
            }
        XDestroyImage(image);

        if (c.depth == 8) {
            // The window's own colour map holds the palette.
            XWindowAttributes attributes{};
            ASSERT_TRUE(XGetWindowAttributes(peer, Window(backend->GetWindowId()), &attributes));
            std::vector<XColor> colors(palette.size());
            // XQueryColors reads the wanted entries from the `pixel` fields and fills in the
            // colours. Entry 10 + i holds palette colour i.
            for (size_t i = 0; i < colors.size(); ++i)
                colors[i].pixel = 10 + i;
            XQueryColors(peer, attributes.colormap, colors.data(), int(colors.size()));
            // Samples six of the 200 entries: 0, 37, 74, 111, 148 and 185. X gives 16 bits a
            // channel, of which the high byte is compared with the palette's 8 bits.
            for (size_t i = 0; i < colors.size(); i += 37) {
                EXPECT_EQ(colors[i].red >> 8, palette[i].red);
                EXPECT_EQ(colors[i].green >> 8, palette[i].green);
                EXPECT_EQ(colors[i].blue >> 8, palette[i].blue);
            }
        }
        // Both connections are closed while the server still runs; it ends with the loop body.
        backend.reset();
        XCloseDisplay(peer);
    }
}

// The CLIPBOARD selection with xclip as the other program, in both directions; the large image goes in pieces.
TEST_F(X11Display, ClipboardRoundTripsWithAnotherClient) {
    if (!HaveProgram("xclip"))
        GTEST_SKIP() << "xclip is not installed";
    cTempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    // The literal is split after \x9F because a hex escape takes every hex digit that follows, and
    // the "e" would become part of it. The two halves are joined again by the compiler.
    const std::string text = "Gr\xC3\xBC\xC3\x9F"
                             "e \"clip\" \xE2\x9C\x93 and more";
    struct cClipCase {
        const char* type;      // what the back end is asked for
        const char* xclipType; // the target xclip uses
        std::vector<uint8_t> data;
    };
    const std::vector<cClipCase> cases = {
        {kClipboardText, "UTF8_STRING", std::vector<uint8_t>(text.begin(), text.end())},
        {kClipboardPNG, "image/png", RandomBytes(3000, 1)},
        {kClipboardPNG, "image/png", RandomBytes(5000000, 2)}, // beyond one request: INCR both ways
        {kClipboardBMP, "image/bmp", RandomBytes(70000, 3)},
    };
    for (const cClipCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " of " << c.data.size() << " bytes");

        // Ours to xclip.
        ASSERT_TRUE(mBackend->SetClipboard({{c.type, c.data}}));
        const std::vector<std::string> ownTypes = mBackend->GetClipboardTypes();
        EXPECT_NE(std::find(ownTypes.begin(), ownTypes.end(), c.type), ownTypes.end());
        // Asks for the data itself, then for TARGETS, the list of formats on offer, in which the
        // format's X name must appear.
        for (const char* target : {c.xclipType, "TARGETS"}) {
            const std::string output = folder / "out";
            cChild xclip;
            ASSERT_TRUE(
                xclip.Start({"xclip", "-d", mDisplayName, "-selection", "clipboard", "-o", "-t", target}, "", output));
            // No normal exit status reads as -1, so a child that is still running at the deadline
            // fails the check below.
            int status = -1;
            const int64_t deadline = NowMs() + kEventTimeoutMs;
            while (!xclip.Ended(status) && NowMs() < deadline) {
                // xclip gets its data from the back end in this very thread. Waiting for the child
                // without pumping would block both sides: xclip for its answer, the test for
                // xclip.
                mBackend->Wait(20); // answers the requests while the program waits for input
                cPlatformEvent ignored;
                while (mBackend->NextEvent(ignored)) {
                }
            }
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "xclip -o -t " << target;
            const std::vector<uint8_t> got = ReadWholeFile(output);
            if (std::string(target) == "TARGETS") {
                const std::string list(got.begin(), got.end());
                EXPECT_NE(list.find(c.xclipType), std::string::npos) << list;
            } else {
                EXPECT_TRUE(got == c.data) << "xclip read " << got.size() << " bytes";
            }
        }

        // xclip's to ours. Our own offer is emptied first, so only xclip's can satisfy the wait below.
        ASSERT_TRUE(mBackend->SetClipboard({}));
        const std::string input = folder / "in";
        ASSERT_TRUE(WriteWholeFile(input, c.data));
        // With -quiet xclip stays in the foreground, so this child is the selection's owner
        // itself. It keeps the data on offer until the destructor ends it at the end of the row.
        cChild xclip;
        ASSERT_TRUE(xclip.Start(
            {"xclip", "-d", mDisplayName, "-selection", "clipboard", "-i", "-quiet", "-t", c.xclipType, input}, "",
            ""));
        bool offered = false;
        // Starting xclip doesn't mean that it owns the selection yet, so the types are polled
        // until its format appears.
        for (int64_t deadline = NowMs() + kEventTimeoutMs; !offered && NowMs() < deadline;) {
            const std::vector<std::string> types = mBackend->GetClipboardTypes();
            offered = std::find(types.begin(), types.end(), c.type) != types.end();
            if (!offered)
                mBackend->Wait(50);
        }
        ASSERT_TRUE(offered);
        std::vector<uint8_t> got;
        ASSERT_TRUE(mBackend->GetClipboard(c.type, got));
        EXPECT_TRUE(got == c.data) << "read " << got.size() << " bytes";
    }
}

// A clipboard owner that answers in INCR pieces (xclip sends even large data whole): the pieces are joined, and
// an owner that stops answering ends the read with a failure instead of a hang.
TEST_F(X11Display, ClipboardReadsDataSentInPieces) {
    const std::vector<uint8_t> image = RandomBytes(300000, 9);
    struct cOwnerCase {
        bool stall; // stop after the first piece
    };
    for (const cOwnerCase& c : {cOwnerCase{false}, cOwnerCase{true}}) {
        SCOPED_TRACE(c.stall ? "owner stalls" : "owner completes");
        // The only variables that both threads write or wait on. `owning` tells the test that the
        // selection is taken, `done` tells the thread to leave its loop.
        std::atomic<bool> owning{false}, done{false};
        std::thread owner([&] {
            // The thread uses a connection of its own and never touches mPeer or the back end, so
            // no Xlib display is shared between threads.
            Display* display = XOpenDisplay(mDisplayName.c_str());
            if (!display)
                return;
            const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
            const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
            const Atom png = XInternAtom(display, "image/png", False);
            const Atom targets = XInternAtom(display, "TARGETS", False);
            const Atom incr = XInternAtom(display, "INCR", False);
            XSetSelectionOwner(display, clipboard, window, CurrentTime);
            XSync(display, False);
            // Set only after the round trip, when the server has the selection registered.
            // Otherwise the test could ask for the data too early and find no owner.
            owning = true;
            Window requestor = 0;
            Atom property = 0;
            size_t offset = 0;
            bool sending = false;
            const size_t piece = 100000;
            while (!done) {
                // XNextEvent would block with no event pending, and the thread would then miss
                // `done` and never be joined.
                if (!XPending(display)) {
                    usleep(2000);
                    continue;
                }
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == SelectionRequest) {
                    const XSelectionRequestEvent& request = event.xselectionrequest;
                    XEvent reply{};
                    reply.xselection.type = SelectionNotify;
                    reply.xselection.requestor = request.requestor;
                    reply.xselection.selection = request.selection;
                    reply.xselection.target = request.target;
                    reply.xselection.property = request.property;
                    reply.xselection.time = request.time;
                    if (request.target == targets) {
                        // Xlib takes format 32 property data as an array of long, also where long
                        // has 64 bits. An array of 32-bit integers would be read wrongly there.
                        const long list[] = {long(targets), long(png)};
                        XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                                        reinterpret_cast<const unsigned char*>(list), 2);
                    } else if (request.target == png) {
                        requestor = request.requestor;
                        property = request.property;
                        offset = 0;
                        sending = true;
                        // Deletions of the property on the requestor's window drive the transfer.
                        // They must be selected before the INCR property is written, or the first
                        // deletion could be missed and the transfer would stand still.
                        XSelectInput(display, requestor, PropertyChangeMask);
                        // The INCR property carries the size of the data, not the data; the pieces
                        // follow one by one as the requestor deletes the property.
                        const long size = long(image.size());
                        XChangeProperty(display, requestor, property, incr, 32, PropModeReplace,
                                        reinterpret_cast<const unsigned char*>(&size), 1);
                    } else {
                        // A reply without a property is how a selection owner refuses a format.
                        reply.xselection.property = None;
                    }
                    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
                    XFlush(display);
                } else if (event.type == PropertyNotify && sending && event.xproperty.window == requestor &&
                           event.xproperty.atom == property && event.xproperty.state == PropertyDelete) {
                    // The offset is 0 only until the first piece has been written, so a stalling
                    // owner sends 100000 bytes and then ignores the deletions.
                    if (c.stall && offset > 0)
                        continue;
                    // For 300000 bytes the four deletions are answered with three pieces of 100000
                    // and one of 0. The empty piece tells the requestor that the data is complete,
                    // and `sending` then turns false.
                    const size_t count = std::min(piece, image.size() - offset);
                    XChangeProperty(display, requestor, property, png, 8, PropModeReplace, image.data() + offset,
                                    int(count));
                    XFlush(display);
                    offset += count;
                    sending = count > 0;
                }
            }
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        });
        // Bounded, since the thread returns without setting `owning` when it can't open the
        // display.
        for (int64_t deadline = NowMs() + kEventTimeoutMs; !owning && NowMs() < deadline;)
            usleep(1000);
        std::vector<uint8_t> got, none;
        const bool read = mBackend->GetClipboard(kClipboardPNG, got);
        if (!c.stall) {
            EXPECT_FALSE(mBackend->GetClipboard(kClipboardBMP, none)); // refused by the owner
        }
        // The thread is stopped and joined before the first ASSERT. A fatal failure returns from
        // the test, and destroying a thread that is still joinable would end the whole process.
        done = true;
        owner.join();
        if (c.stall) {
            EXPECT_FALSE(read);
        } else {
            ASSERT_TRUE(read);
            EXPECT_TRUE(got == image) << "read " << got.size() << " bytes";
        }
    }
}

// An XDND drop from a small source window of the test's own: the file names arrive with the drop position.
TEST_F(X11Display, XdndDropGivesTheFileNames) {
    OpenShown({100, 100, 200, 150}, false);
    // Names holding a NUL, raw or encoded, are left out: cut there they would name another file.
    const char list[] = "file:///tmp/a%20b.png\r\n# a comment\r\nfile://localhost/tmp/c.txt\r\n"
                        "http://example.com/d\r\nfile:///tmp/e.png\0/../x\r\nfile:///tmp/f.png%00/../y\r\n";
    // The length is passed along because the list holds a NUL byte; built from the pointer alone,
    // the string would end there. The minus one leaves out the terminator of the literal.
    cXdndSource source(mPeer, Window(WindowId()), std::string(list, sizeof(list) - 1));
    source.Enter();
    source.Position(130, 145);

    // Pumps the back end and plays the source's part until `done`.
    cPlatformEvent drop;
    bool dropped = false;
    // Drag source and drop target share this thread, so each pass gives both a turn: the back end
    // handles what the source sent, then Serve handles the replies. The loop also ends at the
    // deadline, so callers check their condition again afterwards.
    auto run = [&](const std::function<bool()>& done) {
        for (int64_t deadline = NowMs() + kEventTimeoutMs; !done() && NowMs() < deadline;) {
            mBackend->Wait(20);
            cPlatformEvent event;
            while (mBackend->NextEvent(event))
                if (event.kind == kEventDrop) {
                    drop = event;
                    dropped = true;
                }
            source.Serve();
        }
    };
    // A source may drop only after the target has accepted the position, so the drop waits for
    // that answer.
    run([&] { return source.Accepted(); });
    ASSERT_TRUE(source.Accepted());
    source.Drop();
    // Waits for the source's side too: the target must report the end of the drop, or a real
    // source would go on waiting for it.
    run([&] { return dropped && source.Finished(); });
    ASSERT_TRUE(dropped);
    EXPECT_TRUE(source.Finished());
    // Of the six lines two remain. The %20 is decoded to a space and the host name localhost is
    // accepted; the comment, the name that isn't a local file and the two names with a NUL are
    // dropped.
    EXPECT_EQ(drop.files, (std::vector<std::string>{"/tmp/a b.png", "/tmp/c.txt"}));
    // Drop positions are relative to the window: (130, 145) on the screen less the corner at (100,
    // 100).
    EXPECT_EQ(drop.x, 30);
    EXPECT_EQ(drop.y, 45);
}

// The server going away ends waits with an error; the back end neither ends the process nor blocks.
TEST(X11DisplayLost, ServerExitIsReportedAsAnError) {
    cXvfbServer server;
    if (!server.Start("320x240x24"))
        GTEST_SKIP() << "Xvfb is not available";
    std::unique_ptr<cX11Display> backend = cX11Display::Open(server.DisplayName().c_str());
    ASSERT_TRUE(backend);
    cWindowOptions options;
    options.client = {0, 0, 100, 80};
    options.visible = true;
    ASSERT_TRUE(backend->OpenWindow(options));
    // Ends the server while the back end is still connected with an open window. By default Xlib
    // ends the process when its connection breaks, so reaching the checks below is part of the
    // test.
    server.Stop();

    uint32_t result = 0;
    // Repeated because the first waits may still report events that had arrived before the server
    // ended.
    for (int64_t deadline = NowMs() + kEventTimeoutMs; !(result & kWaitError) && NowMs() < deadline;) {
        result = backend->Wait(1000);
        cPlatformEvent event;
        while (backend->NextEvent(event)) {
        }
    }
    EXPECT_TRUE(result & kWaitError);
    // After the loss each call has to return by itself: clipboard calls report failure, drawing
    // does nothing, and the window can still be closed in the program's own records.
    EXPECT_FALSE(backend->SetClipboard({{kClipboardText, {'x'}}}));
    std::vector<uint8_t> data;
    EXPECT_FALSE(backend->GetClipboard(kClipboardText, data));
    backend->Present({0, 0, 100, 80});
    backend->Flush();
    backend->CloseWindow();
    EXPECT_FALSE(backend->IsWindowOpen());
}

// A virtual X server has no tablet: starting tablet input finds none and the pointer works as before. Recorded events
// of a Wacom stylus then go through the back end's XInput2 conversion: sub-pixel positions, the pen's pressure and
// tilt, and the pen buttons held after each event.
TEST_F(X11Display, TabletToolsThroughXInput2) {
    OpenShown({40, 30, 300, 200}, true);
    // Gives the number of tablet tools found. Even with none found tablet input counts as started,
    // which the replay below needs.
    EXPECT_EQ(mBackend->StartTabletInput(), 0);
    XTestFakeMotionEvent(mPeer, DefaultScreen(mPeer), 40 + 20, 30 + 25, CurrentTime);
    XSync(mPeer, False);
    cPlatformEvent motion;
    ASSERT_TRUE(
        PumpUntil([](const cPlatformEvent& e) { return e.kind == kEventMotion && e.x == 20 && e.y == 25; }, &motion));
    EXPECT_FALSE(motion.tablet.present);

    // The place in the list is the valuator number and so the bit in the mask: bit 2 is the
    // pressure, bits 3 and 4 are the tilt. The wheel's bit 5 isn't set in any row.
    const std::vector<cTabletAxis> stylus = {{"Abs X", 0, 44800, 200000},   {"Abs Y", 0, 29600, 200000},
                                             {"Abs Pressure", 0, 65535, 0}, {"Abs Tilt X", -64, 63, 57},
                                             {"Abs Tilt Y", -64, 63, 57},   {"Abs Wheel", 0, 1023, 0}};
    const std::vector<cTabletAxis> mouse = {{"Rel X", -1, -1, 0}, {"Rel Y", -1, -1, 0}};
    using cRecorded = cX11Display::cRecordedTabletEvent;
    // A device with only relative axes and no pressure isn't a tablet tool, so its event is
    // refused although tablet input is started.
    EXPECT_FALSE(mBackend->ReplayTabletEvent(30, "Logitech USB Optical Mouse", mouse, cRecorded{}));

    // The rows build on one another. Valuators outside the mask keep their last value: the second
    // row sets only the pressure, 32767.5 of 65535 or 0.5, and keeps the azimuth 0.75; the fourth
    // sets nothing and keeps both. Buttons held before are given with bit n for button n, but the
    // result has bit 0 for button 1. In the last row 0x6 means buttons 1 and 2, and releasing
    // button 1 leaves 2.
    struct cRow {
        cRecorded recorded;
        int32_t kind, button, x, y;
        double pressure, azimuth;
        uint32_t buttons;
    } rows[] = {
        {{kEventMotion, 0, 10.75, 20.25, 0, {0x1F}, {100, 200, 0, 45, 0}, 0}, kEventMotion, 0, 10, 20, 0.0, 0.75, 0},
        {{kEventButtonDown, 1, 11.5, 21.5, 0, {0x04}, {32767.5}, 0}, kEventButtonDown, 1, 11, 21, 0.5, 0.75, 1},
        {{kEventMotion, 0, 12.25, 22.0, 0x2, {0x1C}, {65535, 0, -45}, kModifierShift},
         kEventMotion,
         0,
         12,
         22,
         1.0,
         1.0,
         1},
        {{kEventButtonDown, 2, 12.25, 22.0, 0x2, {}, {}, 0}, kEventButtonDown, 2, 12, 22, 1.0, 1.0, 3},
        {{kEventButtonUp, 1, 12.25, 22.0, 0x6, {0x04}, {0}, 0}, kEventButtonUp, 1, 12, 22, 0.0, 1.0, 2},
    };
    for (const cRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.recorded.x << "," << row.recorded.y);
        ASSERT_TRUE(mBackend->ReplayTabletEvent(31, "Wacom Intuos Pro M Pen stylus", stylus, row.recorded));
        cPlatformEvent event;
        // Passes over pointer events from the server that carry no tablet data.
        ASSERT_TRUE(PumpUntil([](const cPlatformEvent& e) { return e.tablet.present; }, &event));
        EXPECT_EQ(event.kind, row.kind);
        EXPECT_EQ(event.button, row.button);
        // The whole-number position is the sub-pixel one with its fraction cut off, 10.75 to 10,
        // while the tablet fields keep the full value. Both come from the event's position, not
        // from the valuators 100 and 200 in the first row.
        EXPECT_EQ(event.x, row.x);
        EXPECT_EQ(event.y, row.y);
        EXPECT_DOUBLE_EQ(event.tablet.x, row.recorded.x);
        EXPECT_DOUBLE_EQ(event.tablet.y, row.recorded.y);
        EXPECT_EQ(event.tablet.deviceId, 31);
        EXPECT_TRUE(event.tablet.wacom);
        EXPECT_TRUE(event.tablet.pressureValid);
        EXPECT_NEAR(event.tablet.pressure, row.pressure, 1e-9);
        EXPECT_TRUE(event.tablet.tiltValid);
        EXPECT_NEAR(event.tablet.azimuth, row.azimuth, 1e-9);
        EXPECT_EQ(event.tablet.buttons, row.buttons);
        EXPECT_EQ(event.modifiers & kModifierShift, row.recorded.state & 1u ? kModifierShift : 0u);
    }
    mBackend->StopTabletInput();
    // The same call succeeded in the loop, so only the stop can be the cause of the refusal.
    EXPECT_FALSE(mBackend->ReplayTabletEvent(31, "Wacom Intuos Pro M Pen stylus", stylus, rows[0].recorded));
}

} // namespace
} // namespace nDisplayX11Test
