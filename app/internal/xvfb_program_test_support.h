#pragma once
// A fixture for the tests that run the built program on an Xvfb server and drive it with XTest input: the server,
// the connection, the program's main window, its pictures, the pointer and keys, and the program's settings file.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/internal/program_run_test_support.h"
#include "app/internal/window_picture_test_support.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "platform/testing/xvfb_server.h"

namespace nXvfbProgramTest {

using nWindowPicture::cWindowPicture;

inline void Pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The processor time the threads of a process have taken so far, and whether one of them is running or waiting for
// a processor now.
struct cProcessLoad {
    uint64_t nanoseconds = 0;
    bool running = false;
};

// The text of a file of /proc, empty when it cannot be read. A thread's files vanish when it ends, and reading one
// then fails with ESRCH, which the standard streams report by throwing: read with the system calls instead.
inline std::string ReadProcFile(const std::filesystem::path& path) {
    std::string text;
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return text;
    char buffer[512];
    for (ssize_t got; (got = ::read(file, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(got));
    ::close(file);
    return text;
}

// The load of a process from its threads' scheduler statistics; false when they cannot be read (the process is gone,
// or the system keeps no such statistics). Threads that end while they are read are left out.
inline bool ReadProcessLoad(pid_t pid, cProcessLoad* load) {
    *load = cProcessLoad();
    if (pid <= 0)
        return false;
    std::error_code error;
    bool read = false;
    for (std::filesystem::directory_iterator thread("/proc/" + std::to_string(pid) + "/task", error), end;
         !error && thread != end; thread.increment(error)) {
        const std::string schedule = ReadProcFile(thread->path() / "schedstat");
        char* after = nullptr;
        const uint64_t nanoseconds = std::strtoull(schedule.c_str(), &after, 10);
        if (after == schedule.c_str())
            continue;
        load->nanoseconds += nanoseconds;
        read = true;
        // "tid (name) S ...": the state follows the name, which may hold blanks and parentheses itself.
        const std::string text = ReadProcFile(thread->path() / "stat");
        const size_t close = text.rfind(')');
        if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'R')
            load->running = true;
    }
    return read;
}

// A run of title text along the main menu's strip, in window pixels.
struct cMenuTitleSpan {
    int32_t left = 0;
    int32_t right = 0;
    int32_t Middle() const { return (left + right) / 2; }
};

// The columns of the strip (the top `stripHeight` rows) that hold title text, grouped into titles: text colours differ
// from the strip's own colour (row by row, at its right end), and the gap between two titles is wider than a blank
// within one.
inline std::vector<cMenuTitleSpan> FindMenuTitles(const cWindowPicture& picture, int32_t stripHeight) {
    std::vector<cMenuTitleSpan> titles;
    int32_t lastInk = -100;
    for (int32_t x = 0; x < picture.width - 3; ++x) {
        bool ink = false;
        for (int32_t y = 2; y < stripHeight - 2 && !ink; ++y)
            ink = picture.At(x, y) != picture.At(picture.width - 3, y);
        if (!ink)
            continue;
        if (x - lastInk > 8)
            titles.push_back({x, x});
        titles.back().right = x;
        lastInk = x;
    }
    return titles;
}

// The environment entry that has the program name on its standard error each gadget text it draws cut by the
// gadget's edge or over another gadget.
constexpr const char* kTextCheckEnvironment = "CORVANA_TEXT_CHECK=1";

// The window and text of each such line of the standard error ("window" "text", one a line), but the known ones;
// with window titles given, those of these windows only.
inline std::string TextsOutsideTheirGadgets(const std::string& err, const std::set<std::string>& known = {},
                                            const std::set<std::string>& windows = {}) {
    std::istringstream lines(err);
    std::string found;
    const std::string mark = "text outside its gadget: ";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(mark, 0) != 0)
            continue;
        const std::string entry = line.substr(mark.size());
        const size_t titleEnd = entry.find("\" \"");
        if (known.count(entry) != 0 ||
            (!windows.empty() && (titleEnd == std::string::npos || windows.count(entry.substr(1, titleEnd - 1)) == 0)))
            continue;
        found += entry + "\n";
    }
    return found;
}

// Asks a top-level window to close as a window manager's close button does (the WM_DELETE_WINDOW message); false
// when the message could not be sent.
inline bool SendCloseRequest(Display* peer, ::Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(peer, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(peer, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    return XSendEvent(peer, window, False, NoEventMask, &event) != 0;
}

class cXvfbProgramTest : public nProgramRunTest::cProgramRunTest {
protected:
    void TearDown() override {
        if (mPeer != nullptr)
            XCloseDisplay(mPeer);
        mPeer = nullptr;
        nProgramRunTest::cProgramRunTest::TearDown();
    }

    // The test's environment for the program, on the given display instead of the headless screen.
    std::vector<std::string> DisplayEnvironment(const std::string& display) const {
        std::vector<std::string> environment = Environment();
        environment.erase(std::remove(environment.begin(), environment.end(), std::string("CORVANA_HEADLESS=1")),
                          environment.end());
        environment.push_back("DISPLAY=" + display);
        return environment;
    }

    // Whether the test goes on: not skipped, no fatal failure (the steps below return early on either).
    bool Going() const { return !IsSkipped() && !HasFatalFailure(); }

    // The connection to the server, opened once, with its XTest extension. Skips the test without XTest.
    void Connect() {
        if (mPeer == nullptr)
            mPeer = XOpenDisplay(mServer.DisplayName().c_str());
        ASSERT_NE(mPeer, nullptr);
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(mPeer, &eventBase, &errorBase, &major, &minor))
            GTEST_SKIP() << "the server has no XTest";
    }

    // The program started with the arguments that follow its name on the 1280 x 1024 server, which starts with the
    // test's first run, and the connection to it. Skips the test when the server or its XTest extension is missing;
    // check Going() after it.
    void LaunchOnServer(std::unique_ptr<nProgramRunTest::cProgramRun>* run,
                        const std::vector<std::string>& arguments = {}) {
        if (!mServer.IsRunning() && !mServer.Start("1280x1024x24"))
            GTEST_SKIP() << "Xvfb is not available";
        std::vector<std::string> command = {mProgram};
        command.insert(command.end(), arguments.begin(), arguments.end());
        *run = Start(command, DisplayEnvironment(mServer.DisplayName()));
        mProgramPid = (*run)->Pid();
        Connect();
    }

    // The program opening a project with the layer panel open at the start, as a last run that ended with it open
    // leaves it (the timeline docked with it, the tools panel closed); check Going() after it. Scripts may write
    // files without the question that would wait for an answer (AskByHandOver writes its answer to a file).
    void LaunchWithTheLayerPanel(std::unique_ptr<nProgramRunTest::cProgramRun>* run, const std::string& project) {
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                                   "[ToolsReq]\nDisplay=OFF\n[LayerPanel]\nWinVisible=1\n"));
        LaunchOnServer(run, {project});
    }

    // Waits until the program's main window is found (in mWindow), the program has printed its start-up line and
    // `ready`, when given, holds; whether that came within the patience.
    bool WaitForWindow(const nProgramRunTest::cProgramRun& run, const std::function<bool()>& ready = nullptr) {
        return nProgramRunTest::WaitFor(
            [&] {
                mWindow = nWindowPicture::FindProgramWindow(mPeer);
                return mWindow != 0 && run.Out().find("LINUX64") != std::string::npos && (!ready || ready());
            },
            nProgramRunTest::kPatience);
    }

    // The program started without arguments as LaunchOnServer does, once its main window is found and it has printed
    // its start-up line; check Going() after it.
    void StartOnServer(std::unique_ptr<nProgramRunTest::cProgramRun>* run) {
        LaunchOnServer(run);
        if (!Going())
            return;
        ASSERT_TRUE(WaitForWindow(**run)) << (*run)->Err();
        // The rest of the start (its first pictures, the panels it opens) is over once the program and the server
        // are idle; a program that keeps busy (a clip that plays) is taken after a second.
        WaitUntilIdle(std::chrono::seconds(1));
    }

    // The process of the program whose window the test reads: the one that owns mWindow (its _NET_WM_PID), else the
    // one LaunchOnServer started last.
    pid_t WatchedProgram() const {
        if (mPeer == nullptr || mWindow == 0)
            return mProgramPid;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        pid_t pid = mProgramPid;
        if (XGetWindowProperty(mPeer, mWindow, XInternAtom(mPeer, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                               &type, &format, &count, &after, &data) == Success &&
            type == XA_CARDINAL && format == 32 && count == 1 && data != nullptr)
            pid = pid_t(*reinterpret_cast<const unsigned long*>(data));
        if (data != nullptr)
            XFree(data);
        return pid;
    }

    // Waits until the program whose window the test reads and the server have dealt with all that reached them: over
    // two spans of 15 ms in a row neither took more than a quarter of a processor (the program's 10 ms tick takes a
    // few per cent) and at the end of each none of their threads runs or waits for a processor. On a busy machine a
    // program that has not had its turn yet shows no change on the screen either, so a settled picture does not say
    // it has taken the input sent before. Whether that came within the limit (false too when they cannot be watched).
    bool WaitUntilIdle(std::chrono::milliseconds limit) const {
        if (mPeer != nullptr)
            XSync(mPeer, False);
        const pid_t watched[2] = {WatchedProgram(), mServer.Pid()};
        cProcessLoad before[2];
        for (int i = 0; i < 2; ++i)
            if (!ReadProcessLoad(watched[i], &before[i]))
                return false;
        const auto end = std::chrono::steady_clock::now() + limit;
        for (int quiet = 0; quiet < 2;) {
            const auto start = std::chrono::steady_clock::now();
            if (start > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            const auto span =
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
            bool still = true;
            for (int i = 0; i < 2; ++i) {
                cProcessLoad after;
                if (!ReadProcessLoad(watched[i], &after))
                    return false;
                still =
                    still && !after.running && after.nanoseconds - before[i].nanoseconds < uint64_t(span.count()) / 4;
                before[i] = after;
            }
            quiet = still ? quiet + 1 : 0;
        }
        return true;
    }

    // Lets the program take the input sent before and do what it asks: back once the program and the server are
    // idle (WaitUntilIdle), or after `limit` while they stay busy; the whole `limit` where their load cannot be read
    // (the program has ended, say). What the program does later by a timer of its own (a hover's delay, a playing
    // clip) is not waited for.
    void TakeInput(std::chrono::milliseconds limit) const {
        const auto start = std::chrono::steady_clock::now();
        if (!WaitUntilIdle(limit))
            std::this_thread::sleep_until(start + limit);
    }

    // One value of the program's settings file, or "<absent>".
    std::string ReadSetting(const char16_t* section, const char16_t* key) const {
        cConfigFile file(PathOf(ConfigSetFile()));
        return Narrow(file.GetString(cWString(section), cWString(key), u"<absent>"));
    }

    // Keys and their values set in one section of the program's settings file.
    void WriteSettings(const std::vector<std::pair<const char16_t*, const char16_t*>>& keys,
                       const char16_t* section) const {
        cConfigFile file(PathOf(ConfigSetFile()));
        for (const auto& [key, value] : keys)
            file.SetString(cWString(section), cWString(key), cWString(value));
        ASSERT_EQ(file.Save(), 0);
    }

    // The answer of a script that a second start hands over to the running program: the commands leave it in the
    // variable `answer`, which the script then writes to a file (with a display a script's print shows a message
    // window). Line ends at its end are cut; empty when none came within the patience. The run must have started
    // with the settings' "TolvexCanWriteFileDisplayPopup=0" in [Main]: otherwise the program asks whether the script
    // may write files and waits for the answer, the script never ends and the second start gives up after two
    // minutes; that is said at once instead. The hand-over does not queue behind the input sent to the window: the
    // program and the server are let become idle first (five seconds at most, for a window that plays), so that on
    // a loaded machine the answer is not read before the program has taken the clicks and keys sent before it.
    std::string AskByHandOver(const nProgramRunTest::cProgramRun& run, const std::string& commands) {
        WaitUntilIdle(std::chrono::seconds(5));
        if (ReadSetting(u"Main", u"TolvexCanWriteFileDisplayPopup") != "0") {
            ADD_FAILURE() << "the settings the run started with do not turn the question before a script writes a "
                             "file off (TolvexCanWriteFileDisplayPopup=0 in [Main]): the answer could not be written";
            return std::string();
        }
        const std::string name = mBase + "/ask" + std::to_string(++mHandOvers);
        EXPECT_TRUE(WriteTestFile(name + ".tlx", commands + "cv_writetextfile Create \"" + name + ".txt\" answer\n"));
        auto second = Start({mProgram, "script=" + name + ".tlx"}, Environment());
        std::string answer;
        EXPECT_TRUE(nProgramRunTest::WaitFor(
            [&] {
                answer = ReadTestFile(name + ".txt");
                return !answer.empty();
            },
            nProgramRunTest::kPatience, nProgramRunTest::kQuickStep))
            << run.Err();
        EXPECT_EQ(second->WaitForExit(nProgramRunTest::kPatience), 0) << second->Err();
        while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
            answer.pop_back();
        return answer;
    }

    // Colours as the server shows them may be a step or two off in a channel.
    static bool Near(uint32_t a, uint32_t b) {
        for (int32_t shift = 0; shift < 24; shift += 8)
            if (std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)) > 4)
                return false;
        return true;
    }

    // Pixels in the icon set's light ink within the 21 x 21 icon square centred on the point: a drawn icon on a
    // button, not the short text label the button falls back to without it.
    static int32_t IconInkPixels(const cWindowPicture& picture, int32_t cx, int32_t cy) {
        int32_t ink = 0;
        for (int32_t y = cy - 10; y <= cy + 10; ++y)
            for (int32_t x = cx - 10; x <= cx + 10; ++x)
                ink += y >= 0 && x >= 0 && y < picture.height && x < picture.width && Near(picture.At(x, y), 0xe6e6e6)
                           ? 1
                           : 0;
        return ink;
    }

    cWindowPicture Shoot() const { return nWindowPicture::ReadWindowPicture(mPeer, mWindow); }

    // The window once two pictures a moment apart are the same, or the last picture when it has not settled within
    // `attempts` quarters of a second (a window with a moving selection outline never settles). The pictures are
    // taken a quarter of a second apart, or `kSettleSpan` apart once the program and the server are idle: on a busy
    // machine the program draws late, and a program that waits for a processor is not idle, so that two equal
    // pictures taken while it waits do not pass for a settled window. The first picture waits a little for the
    // program to take the input sent before.
    cWindowPicture Settled(int attempts = 100) const {
        mSettledSinceClick = true;
        constexpr auto kBusyStep = std::chrono::milliseconds(250);
        const auto end = std::chrono::steady_clock::now() + attempts * kBusyStep;
        WaitUntilIdle(std::chrono::milliseconds(100));
        auto shot = std::chrono::steady_clock::now();
        cWindowPicture last = Shoot();
        for (;;) {
            std::this_thread::sleep_until(shot + kSettleSpan);
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(shot + kBusyStep - std::chrono::steady_clock::now());
            if (!WaitUntilIdle(std::max(left, std::chrono::milliseconds(0))))
                std::this_thread::sleep_until(shot + kBusyStep);
            const auto now = std::chrono::steady_clock::now();
            cWindowPicture next = Shoot();
            if (next.pixels == last.pixels || now >= end)
                return next;
            last = std::move(next);
            shot = now;
        }
    }

    // The pointer to a point of the main window, at once.
    void MovePointer(int32_t x, int32_t y) const {
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        XTranslateCoordinates(mPeer, mWindow, DefaultRootWindow(mPeer), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(mPeer, -1, rootX, rootY, 0);
        XFlush(mPeer);
    }

    // The pointer to a point of the main window, then a pause of 60 ms.
    void MoveTo(int32_t x, int32_t y) const {
        MovePointer(x, y);
        Pause(60);
    }

    // A click. Two clicks in a row at one place make a double click, as they do for a user; a click at the place of
    // the click before with a settled picture taken between them (Settled) is held back until the double-click
    // time is over, so that it counts as a click of its own however soon the picture settled.
    void Click(int32_t x, int32_t y, unsigned button = 1) const {
        if (mSettledSinceClick && std::abs(x - mLastClickX) <= kDoubleClickReach &&
            std::abs(y - mLastClickY) <= kDoubleClickReach)
            std::this_thread::sleep_until(mLastClick + kDoubleClickTime);
        mSettledSinceClick = false;
        mLastClickX = x;
        mLastClickY = y;
        MoveTo(x, y);
        mLastClick = std::chrono::steady_clock::now();
        XTestFakeButtonEvent(mPeer, button, True, 0);
        XFlush(mPeer);
        Pause(120);
        XTestFakeButtonEvent(mPeer, button, False, 0);
        XFlush(mPeer);
        Pause(120);
    }

    // The pointer moved onto a menu row, a pixel to and fro, until the row lights up (its colours inverted against
    // the picture of the opened menu); whether it did within half a minute.
    bool HoverMenuRow(const cWindowPicture& opened, int32_t rowX, int32_t rowY) const {
        int32_t nudges = 0;
        return nProgramRunTest::WaitFor(
            [&] {
                MoveTo(rowX + (++nudges & 1), rowY);
                return Shoot().At(rowX + 40, rowY) == (opened.At(rowX + 40, rowY) ^ 0xFFFFFFu);
            },
            std::chrono::seconds(30));
    }

    // From the opened menu, the row at (rowX, rowY) lit, its group waited for to the right of the menu (its first row
    // level with the lit one) and the pointer moved into the group along its first row: the x of the group's rows
    // and the group's picture, or false when the row or the group does not show.
    bool OpenMenuGroup(const cWindowPicture& opened, int32_t rowX, int32_t rowY, int32_t* groupX,
                       cWindowPicture* groupPicture) const {
        if (!HoverMenuRow(opened, rowX, rowY))
            return false;
        const cWindowPicture lit = Shoot();
        int32_t rowRight = rowX;
        while (rowRight + 1 < lit.width && lit.At(rowRight + 1, rowY) == (opened.At(rowRight + 1, rowY) ^ 0xFFFFFFu))
            ++rowRight;
        int32_t groupStart = -1;
        int32_t nudges = 0;
        cWindowPicture grouped;
        const bool shown = nProgramRunTest::WaitFor(
            [&] {
                MoveTo(rowX + (++nudges & 1), rowY);
                grouped = Shoot();
                for (int32_t column = rowRight + 4; column < grouped.width && groupStart < 0; ++column)
                    if (grouped.At(column, rowY) != opened.At(column, rowY) &&
                        grouped.At(column, rowY) != (opened.At(column, rowY) ^ 0xFFFFFFu))
                        groupStart = column;
                return groupStart >= 0;
            },
            std::chrono::seconds(30));
        if (!shown)
            return false;
        *groupPicture = grouped;
        *groupX = groupStart + 6;
        MoveTo(*groupX, rowY);
        return true;
    }

    // The group opened as OpenMenuGroup does and its row `choice` rows further down (rows `rowHeight` apart) clicked
    // once it lights up. The group's picture goes to groupPicture when given. False when the row, the group or the
    // choice does not show.
    bool ChooseFromMenuGroup(const cWindowPicture& opened, int32_t rowX, int32_t rowY, int32_t rowHeight,
                             int32_t choice, cWindowPicture* groupPicture = nullptr) const {
        int32_t groupX = 0;
        cWindowPicture grouped;
        if (!OpenMenuGroup(opened, rowX, rowY, &groupX, &grouped))
            return false;
        if (groupPicture != nullptr)
            *groupPicture = grouped;
        const int32_t choiceY = rowY + choice * rowHeight;
        if (!HoverMenuRow(grouped, groupX, choiceY))
            return false;
        Click(groupX, choiceY);
        return true;
    }

    // A menu that opens at the pointer with its marked row (or, with none marked, the row above its first) under it,
    // its rows `rowHeight` apart: opened with a click at (x, y) and its row `row` clicked once it lights up. False
    // when the menu or the row does not show.
    bool ChooseFromMenuAtPointer(int32_t x, int32_t y, int32_t row, int32_t marked, int32_t rowHeight = 17) const {
        const cWindowPicture before = Settled(8);
        Click(x, y);
        cWindowPicture opened;
        // The menu covers the box right of and below the pointer.
        const bool shown = nProgramRunTest::WaitFor(
            [&] {
                opened = Settled(8);
                for (int32_t py = y + 4; py <= y + 40; ++py)
                    for (int32_t px = x + 10; px <= x + 60; ++px)
                        if (opened.At(px, py) != before.At(px, py))
                            return true;
                return false;
            },
            nProgramRunTest::kPatience);
        const int32_t rowY = y + (row - marked) * rowHeight;
        if (!shown || !HoverMenuRow(opened, x + 20, rowY))
            return false;
        Click(x + 20, rowY);
        return true;
    }

    // A drag with the left button from one point of the main window through the points given, each reached in `steps`
    // moves `stepMs` apart that the program sees one by one; released at the last.
    void Drag(std::pair<int32_t, int32_t> from, const std::vector<std::pair<int32_t, int32_t>>& through, int32_t steps,
              int stepMs) const {
        MoveTo(from.first, from.second);
        XTestFakeButtonEvent(mPeer, 1, True, 0);
        XFlush(mPeer);
        Pause(150);
        for (const auto& to : through) {
            for (int32_t i = 1; i <= steps; ++i) {
                MoveTo(from.first + (to.first - from.first) * i / steps,
                       from.second + (to.second - from.second) * i / steps);
                Pause(stepMs);
            }
            from = to;
        }
        XTestFakeButtonEvent(mPeer, 1, False, 0);
        XFlush(mPeer);
        Pause(200);
    }

    // A drag with the left button whose result does not hang on its pace (a rectangle, a handle, a slider, a panel
    // moved), from one point through the points given, each reached in `steps` moves; released at the last. The
    // press, each move and the release go once the program has taken the input before (TakeInput) instead of at a
    // fixed pace. A brush's stroke keeps Drag: a mouse's pressure comes from the pointer's speed.
    void DragAtEase(std::pair<int32_t, int32_t> from, const std::vector<std::pair<int32_t, int32_t>>& through,
                    int32_t steps = 4) const {
        MovePointer(from.first, from.second);
        TakeInput(std::chrono::milliseconds(60));
        XTestFakeButtonEvent(mPeer, 1, True, 0);
        XFlush(mPeer);
        TakeInput(std::chrono::milliseconds(150));
        for (const auto& to : through) {
            for (int32_t i = 1; i <= steps; ++i) {
                MovePointer(from.first + (to.first - from.first) * i / steps,
                            from.second + (to.second - from.second) * i / steps);
                TakeInput(std::chrono::milliseconds(100));
            }
            from = to;
        }
        XTestFakeButtonEvent(mPeer, 1, False, 0);
        XFlush(mPeer);
        TakeInput(std::chrono::milliseconds(200));
    }

    // A drag as a busy machine delivers it: the press is taken on its own, then the program is held while the
    // pointer makes `steps` moves to `to` and the button is let go, so that it finds the moves and the release queued
    // together when it goes on.
    void DragWhileBusy(std::pair<int32_t, int32_t> from, std::pair<int32_t, int32_t> to, int32_t steps) const {
        MoveTo(from.first, from.second);
        XTestFakeButtonEvent(mPeer, 1, True, 0);
        XFlush(mPeer);
        Pause(300);
        kill(mProgramPid, SIGSTOP);
        for (int32_t i = 1; i <= steps; ++i) {
            int rootX = 0, rootY = 0;
            ::Window child = 0;
            XTranslateCoordinates(mPeer, mWindow, DefaultRootWindow(mPeer), from.first + (to.first - from.first) * i / steps,
                                  from.second + (to.second - from.second) * i / steps, &rootX, &rootY, &child);
            XTestFakeMotionEvent(mPeer, -1, rootX, rootY, 0);
        }
        XTestFakeButtonEvent(mPeer, 1, False, 0);
        XSync(mPeer, False);
        kill(mProgramPid, SIGCONT);
        Pause(300);
    }

    // A key typed with a modifier key (XK_Control_L, XK_Shift_L) held around it, or none (NoSymbol).
    void PressKeyWith(KeySym modifier, KeySym symbol) const {
        const KeyCode modifierKey = modifier != NoSymbol ? XKeysymToKeycode(mPeer, modifier) : 0;
        const KeyCode key = XKeysymToKeycode(mPeer, symbol);
        if (modifierKey != 0)
            XTestFakeKeyEvent(mPeer, modifierKey, True, 0);
        XTestFakeKeyEvent(mPeer, key, True, 0);
        XTestFakeKeyEvent(mPeer, key, False, 0);
        if (modifierKey != 0)
            XTestFakeKeyEvent(mPeer, modifierKey, False, 0);
        XFlush(mPeer);
    }

    // A key typed with two modifier keys held around it (Ctrl+Shift+E: XK_Control_L, XK_Shift_L, XK_e).
    void PressKeyWithBoth(KeySym first, KeySym second, KeySym symbol) const {
        const KeyCode firstKey = XKeysymToKeycode(mPeer, first);
        XTestFakeKeyEvent(mPeer, firstKey, True, 0);
        PressKeyWith(second, symbol);
        XTestFakeKeyEvent(mPeer, firstKey, False, 0);
        XFlush(mPeer);
    }

    // The program's main window asked to close, as by the window manager's close button.
    void AskWindowToClose() const {
        SendCloseRequest(mPeer, mWindow);
        XFlush(mPeer);
    }

    // A key typed, with Ctrl held around it when asked.
    void PressKey(KeySym symbol, bool control = false) const {
        PressKeyWith(control ? XK_Control_L : NoSymbol, symbol);
    }

    // Printable ASCII typed key by key, with Shift held for the characters that need it. The program and the server
    // are let become idle first: the field typed into is often that of a window the input before has just asked for
    // (a file chooser, a question), and on a loaded machine keys sent before it is up would reach the window below
    // (ten seconds at most: on a machine loaded past its processors the program's own tick keeps it from idling).
    void TypeText(const std::string& text) const {
        WaitUntilIdle(std::chrono::seconds(10));
        for (const char c : text) {
            const KeySym symbol = KeySym(static_cast<unsigned char>(c));
            const bool shifted = XkbKeycodeToKeysym(mPeer, XKeysymToKeycode(mPeer, symbol), 0, 0) != symbol;
            PressKeyWith(shifted ? XK_Shift_L : NoSymbol, symbol);
            Pause(20);
        }
    }

    // The rows along the bottom of the window that hold the info bar, read with the pointer resting at one place, so
    // that its readouts stay the same and the band changes only with the notice: one text always draws the same
    // pixels.
    std::vector<uint32_t> InfoBand(int32_t restX, int32_t restY, int32_t rows = 30) const {
        MoveTo(restX, restY);
        Pause(200);
        const cWindowPicture shot = Shoot();
        std::vector<uint32_t> band;
        for (int32_t y = std::max(0, shot.height - rows); y < shot.height; ++y)
            for (int32_t x = 0; x < shot.width; ++x)
                band.push_back(shot.At(x, y));
        return band;
    }

    // How long a picture must stay the same, with the program idle, to count as settled: idle spans of 30 ms come
    // between two drawings of the start dialog (its test took a picture between them).
    static constexpr std::chrono::milliseconds kSettleSpan{150};
    // The program's double-click time and reach, with a margin.
    static constexpr std::chrono::milliseconds kDoubleClickTime{600};
    static constexpr int32_t kDoubleClickReach = 4;
    // Where and when the last click pressed its button, and whether a settled picture was taken since.
    mutable std::chrono::steady_clock::time_point mLastClick;
    mutable int32_t mLastClickX = -100;
    mutable int32_t mLastClickY = -100;
    mutable bool mSettledSinceClick = false;

    // The server outlives the connection to it, which TearDown closes.
    cXvfbServer mServer;
    Display* mPeer = nullptr;
    int32_t mHandOvers = 0;
    ::Window mWindow = 0;
    // The program LaunchOnServer started last.
    pid_t mProgramPid = 0;
};

} // namespace nXvfbProgramTest
