// Pen-to-screen latency of the built program on a real X server: the time from a pointer motion sent with XTest,
// while the left button holds a pen stroke on the canvas, to the moment the server's picture of the window shows
// the stroke's ink that the motion adds. It takes in the whole way a user's stroke goes: the server's event delivery,
// the program's input handling, the dabs, the canvas update and the presentation of the framebuffer. The pen draws
// the curve through its points up to the point before the newest (the curve's shape there needs the next point), so
// the ink a motion adds reaches the middle of the point before it: that pixel is the probe.
//
// The program is started on its own Xvfb server with a project holding a plain light picture and the command
// "cv_pen 6 csize 0" (radius 6, the width not following the speed). Each stroke runs left to right in steps of 16
// pixels, so that the middle of every point lies on paper until the motion after it; after each stroke Ctrl+Z takes
// it away again, and the next stroke runs over the same band. The pixel under the new point is read with one-pixel
// XGetImage requests in a tight loop; a read costs a round trip of some tens of microseconds, which bounds the
// resolution.
//
// Usage: pen_latency <CorvanaStudio> [events, 500 by default]. Prints every figure in milliseconds: the median and
// the 99th percentile, and the events that timed out (none expected).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tClock = std::chrono::steady_clock;

constexpr uint32_t kPaper = 0xd2dce6;
constexpr int32_t kPictureWidth = 480;
constexpr int32_t kPictureHeight = 300;

void Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

pid_t Spawn(const std::vector<std::string>& words, const std::vector<std::string>& environment,
            const std::string& output) {
    std::vector<char*> argv;
    std::vector<std::string> wordsCopy = words;
    for (std::string& word : wordsCopy)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment;
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void Stop(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// A PNG of one colour: signature, header, one stored-filter image chunk, end.
bool WritePaperPng(const std::string& path) {
    std::vector<uint8_t> raw;
    for (int32_t y = 0; y < kPictureHeight; ++y) {
        raw.push_back(0);
        for (int32_t x = 0; x < kPictureWidth; ++x) {
            raw.push_back(uint8_t(kPaper >> 16));
            raw.push_back(uint8_t(kPaper >> 8));
            raw.push_back(uint8_t(kPaper));
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    const auto put32 = [](std::vector<uint8_t>& to, uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            to.push_back(uint8_t(value >> shift));
    };
    const auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        put32(file, uint32_t(data.size()));
        const size_t start = file.size();
        file.insert(file.end(), type, type + 4);
        file.insert(file.end(), data.begin(), data.end());
        put32(file, uint32_t(crc32(0, file.data() + start, uInt(file.size() - start))));
    };
    std::vector<uint8_t> header;
    put32(header, kPictureWidth);
    put32(header, kPictureHeight);
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", {});
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && written;
}

uint32_t PixelAt(Display* display, int32_t x, int32_t y) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0;
    const uint32_t pixel = uint32_t(XGetPixel(image, 0, 0)) & 0xffffff;
    XDestroyImage(image);
    return pixel;
}

bool IsInk(uint32_t pixel) {
    // The pen's colour against the paper: every channel well below the paper's.
    for (int shift = 0; shift < 24; shift += 8)
        if (int32_t((pixel >> shift) & 0xff) > int32_t((kPaper >> shift) & 0xff) - 60)
            return false;
    return true;
}

struct cBox {
    int32_t left = 0, top = 0, right = -1, bottom = -1;
    int64_t count = 0;
};

// The box of the paper-coloured pixels on the screen.
cBox FindPaper(Display* display, int32_t width, int32_t height) {
    cBox box{width, height, -1, -1, 0};
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if ((uint32_t(XGetPixel(image, x, y)) & 0xffffff) == kPaper) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
    XDestroyImage(image);
    return box;
}

void Key(Display* display, KeySym symbol, bool control) {
    const KeyCode controlCode = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode code = XKeysymToKeycode(display, symbol);
    if (control)
        XTestFakeKeyEvent(display, controlCode, True, 0);
    XTestFakeKeyEvent(display, code, True, 0);
    XTestFakeKeyEvent(display, code, False, 0);
    if (control)
        XTestFakeKeyEvent(display, controlCode, False, 0);
    XFlush(display);
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(fraction * double(values.size() - 1) + 0.5));
    return values[index];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <CorvanaStudio> [events]\n", argv[0]);
        return 2;
    }
    const std::string program = fs::absolute(argv[1]).string();
    const int32_t events = argc > 2 ? std::max(1, std::atoi(argv[2])) : 500;

    char folderTemplate[] = "/tmp/pen-latency-XXXXXX";
    if (mkdtemp(folderTemplate) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string folder = folderTemplate;
    const std::string paper = folder + "/paper.png";
    if (!WritePaperPng(paper)) {
        std::fprintf(stderr, "cannot write %s\n", paper.c_str());
        return 1;
    }

    // A display number no other server holds.
    int number = 90;
    while (number < 190 && fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
        ++number;
    const std::string name = ":" + std::to_string(number);
    const int32_t screenWidth = 1280, screenHeight = 1024;
    const pid_t server = Spawn({"Xvfb", name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                               {"PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin")},
                               folder + "/xvfb.log");
    Display* display = nullptr;
    for (int attempt = 0; attempt < 100 && display == nullptr; ++attempt) {
        Sleep(50);
        display = XOpenDisplay(name.c_str());
    }
    if (display == nullptr) {
        std::fprintf(stderr, "Xvfb did not start (is it installed?)\n");
        Stop(server);
        return 1;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "the server has no XTest\n");
        Stop(server);
        return 1;
    }

    std::vector<std::string> environment = {"DISPLAY=" + name, "HOME=" + folder,
                                            "XDG_CONFIG_HOME=" + folder + "/config",
                                            "XDG_DATA_HOME=" + folder + "/data", "XDG_RUNTIME_DIR=" + folder};
    if (const char* path = std::getenv("PATH"))
        environment.push_back(std::string("PATH=") + path);
    chmod(folder.c_str(), 0700);
    // A project of the picture's size, the picture loaded into its frame (a picture named on the command line would
    // go to the import footage window, which waits for the user).
    const pid_t run = Spawn({program,
                             "cmd=cv_projectnew \"" + folder + "/paper.crvp\" " + std::to_string(kPictureWidth) + " " +
                                 std::to_string(kPictureHeight) + " 1 24 none 0",
                             "cmd=cv_loadimage \"" + paper + "\"", "cmd=cv_pen 6 csize 0"},
                            environment, folder + "/program.log");

    // The canvas: the paper's box once it holds most of the picture and two looks a moment apart agree.
    cBox canvas;
    for (int attempt = 0; attempt < 600; ++attempt) {
        Sleep(100);
        const cBox box = FindPaper(display, screenWidth, screenHeight);
        if (box.count > 20000 && box.count == canvas.count && box.left == canvas.left && box.top == canvas.top)
            break;
        canvas = box;
    }
    if (canvas.count <= 20000) {
        std::fprintf(stderr, "the program did not show its canvas; its output is in %s/program.log\n",
                     folder.c_str());
        Stop(run);
        Stop(server);
        return 1;
    }
    Sleep(1000);

    // The free band of the canvas after a fresh start: the lower right, left of the panels' usual places.
    const int32_t width = canvas.right - canvas.left + 1, height = canvas.bottom - canvas.top + 1;
    const int32_t x0 = canvas.left + int32_t(0.42 * width), x1 = canvas.left + int32_t(0.92 * width);
    const int32_t y = canvas.top + int32_t(0.82 * height);
    const int32_t step = 16;

    std::vector<double> times;
    int32_t timeouts = 0;
    while (int32_t(times.size()) + timeouts < events) {
        XTestFakeMotionEvent(display, -1, x0, y, 0);
        XFlush(display);
        Sleep(50);
        XTestFakeButtonEvent(display, 1, True, 0);
        XFlush(display);
        Sleep(100);
        // The stroke draws a point once the motion after it has come (the curve through the points needs the next
        // one): each motion is timed to the ink at the point before it.
        int32_t previous = x0;
        for (int32_t x = x0 + step; x <= x1 && int32_t(times.size()) + timeouts < events; previous = x, x += step) {
            const bool measurable = PixelAt(display, previous, y) == kPaper;
            const tClock::time_point start = tClock::now();
            XTestFakeMotionEvent(display, -1, x, y, 0);
            XFlush(display);
            if (!measurable) {
                Sleep(8);
                continue;
            }
            bool inked = false;
            while (tClock::now() - start < std::chrono::seconds(1))
                if (IsInk(PixelAt(display, previous, y))) {
                    inked = true;
                    break;
                }
            if (inked)
                times.push_back(std::chrono::duration<double, std::milli>(tClock::now() - start).count());
            else
                ++timeouts;
            Sleep(8);
        }
        XTestFakeButtonEvent(display, 1, False, 0);
        XFlush(display);
        Sleep(100);
        // The stroke away again, and the band back to paper before the next one.
        XTestFakeMotionEvent(display, -1, x1, canvas.top + 4, 0);
        Key(display, XK_z, true);
        for (int attempt = 0; attempt < 200 && PixelAt(display, x0 + step, y) != kPaper; ++attempt)
            Sleep(10);
    }

    Stop(run);
    XCloseDisplay(display);
    Stop(server);
    std::error_code ignored;
    fs::remove_all(folder, ignored);

    if (times.empty()) {
        std::fprintf(stderr, "no event showed on the screen within a second (%d timed out)\n", timeouts);
        return 1;
    }
    std::printf("pen to screen over %zu events: median %.2f ms, 99th percentile %.2f ms, fastest %.2f ms, "
                "slowest %.2f ms, timed out %d\n",
                times.size(), Percentile(times, 0.5), Percentile(times, 0.99), Percentile(times, 0.0),
                Percentile(times, 1.0), timeouts);
    return 0;
}
