// fuzz-deps: corvana_gui corvana_shell corvana_platform
// Files dropped from other programs arrive as a text/uri-list. The bytes are read as that list; every name it gives
// must be a local absolute path without a NUL. The names are then dropped on the headless main window, go through
// the input queue as the main loop takes them and are opened one by one through recording seams (nothing is read
// or run): every name that reaches them must be one the list gave, in order.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "fuzz/headless_setup.h"
#include "gui/event_routing.h"
#include "gui/toolkit_seams.h"
#include "platform/display_headless.h"
#include "platform/uri_list.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

std::vector<cWString> gOpened;

bool RecordPackage(const cFilePath& path) {
    gOpened.push_back(path.GetText());
    return false;
}
void RecordScript(const cFilePath& path) {
    gOpened.push_back(path.GetText());
}
bool RecordImage(const cFilePath& path) {
    gOpened.push_back(path.GetText());
    return false;
}

nPlatform::cHeadlessDisplay* Display() {
    static nPlatform::cHeadlessDisplay* display = [] {
        auto made = std::make_unique<nPlatform::cHeadlessDisplay>(FuzzHeadlessOptions());
        nPlatform::cHeadlessDisplay* kept = made.get();
        kept->UseManualClock(1000);
        SetDisplayBackend(std::move(made));
        Check(CreateMainWindow() != nullptr);
        cToolkitSeams seams;
        seams.installExtensionPackage = RecordPackage;
        seams.runScriptFile = RecordScript;
        seams.isReadableImage = RecordImage;
        SetToolkitSeams(seams);
        return kept;
    }();
    return display;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    nPlatform::cHeadlessDisplay* display = Display();
    const std::vector<std::string> files =
        nPlatform::FilesFromUriList(std::string(reinterpret_cast<const char*>(data), size));
    for (const std::string& name : files) {
        Check(!name.empty() && name[0] == '/');
        Check(name.find('\0') == std::string::npos);
    }

    gOpened.clear();
    display->PushDrop(files, 3, 3);
    while (cInputEvent* event = PumpAndPopInputEvent(1)) {
        if (event->kind == kInputDrop)
            HandleDroppedFiles(event);
        DeleteInputEvent(event);
    }
    // Each name opened is the next name of the list that made it into the drop.
    size_t next = 0;
    for (const cWString& opened : gOpened) {
        while (next < files.size() &&
               cFilePath(MultiByteToWString(files[next].c_str(), 1)).GetText().View() != opened.View())
            ++next;
        Check(next < files.size());
        ++next;
    }
    return 0;
}
