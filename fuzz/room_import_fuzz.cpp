// fuzz-deps: corvana_app
// Rooms are exported to ".ini" files that users pass to each other. The bytes are written as such a file into a
// private folder and imported as the program imports a room: the keyboard table, the plug-ins' message and the
// layout event to every window (a stand-in window on the headless main window reads every value of the section, as
// the panels will read theirs, and writes one of its own). A file that imports must have reached the window once with
// section "Room"; the room exported after it must import again.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/rooms.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "fuzz/config_set_setup.h"
#include "fuzz/fuzz_answers.h"
#include "fuzz/headless_setup.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "platform/display_headless.h"
#include "shell/main_window.h"
#include "shell/screen_output.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

int32_t gLayoutLoads = 0;
// The stand-in window, kept for the whole run.
cAIRequester* gWindow = nullptr;

int32_t ReadValue(const cWString&, const cWString&, const cWString& value, void* userData) {
    *static_cast<int64_t*>(userData) += value.Length();
    return 0;
}

int64_t StandInWindow(cAIRequester*, uint32_t code, void* data) {
    if ((code != kLayoutLoadEvent && code != kLayoutSaveEvent) || data == nullptr)
        return 1;
    auto* event = static_cast<cAILayoutEvent*>(data);
    if (code == kLayoutSaveEvent) {
        event->file->SetInt(event->section, u"Panel-X", 120);
        return 1;
    }
    Check(event->file != nullptr && event->section.View() == std::u16string_view(nRooms::kExportSection));
    ++gLayoutLoads;
    int64_t total = 0;
    event->file->EnumerateKeys(event->section, &ReadValue, &total);
    (void)event->file->GetInt(event->section, u"Panel-X", 0);
    (void)event->file->GetString(event->section, u"Panel-Name", u"");
    return 1;
}

void OpenWindow() {
    auto display = std::make_unique<nPlatform::cHeadlessDisplay>(FuzzHeadlessOptions());
    display->UseManualClock(1000);
    SetDisplayBackend(std::move(display));
    cDisplayRecord* record = CreateMainWindow();
    Check(record != nullptr && DisplayResized(record) == 1);
    auto* window = new cAIRequester();
    window->mX = 10;
    window->mY = 10;
    window->mWidth = window->mInnerWidth = 100;
    window->mHeight = window->mInnerHeight = 80;
    window->mFlags |= cAIRequester::kFrameless;
    window->mEventCallback = StandInWindow;
    window->Open();
    gWindow = window;
    std::atexit([] { delete gWindow; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    static const bool ready = [] {
        cFuzzAnswers::Answer(true);
        cFuzzConfigSet::Load(nullptr, 0);
        OpenWindow();
        return true;
    }();
    (void)ready;
    const std::string name = cFuzzConfigSet::Folder() + "/import.ini";
    {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        Check(bool(out));
    }
    gLayoutLoads = 0;
    if (nRooms::ImportRoomFile(cFilePath(MultiByteToWString(name.c_str(), 1))) != 0) {
        Check(gLayoutLoads == 0);
        return 0;
    }
    Check(gLayoutLoads == 1);

    const std::string exported = cFuzzConfigSet::Folder() + "/export.ini";
    const cFilePath exportPath(MultiByteToWString(exported.c_str(), 1));
    Check(nRooms::ExportRoomFile(exportPath) == 0);
    gLayoutLoads = 0;
    Check(nRooms::ImportRoomFile(exportPath) == 0);
    Check(gLayoutLoads == 1);
    return 0;
}
