// fuzz-deps: corvana_guidelines corvana_document corvana_foundation
// A clip's guidelines are read from the section "Guideline" of the clip's settings in a project file, which comes from
// anywhere. The bytes are read as a settings file and loaded into the list of a 320 x 200 clip: the load must stay
// bounded, every pen position it snaps must stay a finite number, drawing must not fail, and the list saved and read
// again must come back with the same guidelines.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "fuzz/disk_store_setup.h"
#include "guidelines/clip_guidelines.h"
#include "guidelines/guideline.h"
#include "guidelines/guidelines.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

cMultiProject& Clip() {
    static cMultiProject* clip = [] {
        cFuzzDiskStore::Folder();
        InstallClipGuidelines();
        return new cMultiProject(320, 200, cWString(u"Clip"), 24.0, 1.0, 0, 0, nullptr);
    }();
    return *clip;
}

std::string Kinds(const cGuidelines& list) {
    std::string kinds;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        kinds += std::to_string(list.GetAt(i)->GetKind()) + (list.GetAt(i)->IsAssist() ? "* " : " ");
    return kinds;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cMultiProject& clip = Clip();
    Check(clip.mGuidelines != nullptr);
    cGuidelines& list = *clip.mGuidelines;
    cConfigFile file;
    cFileMemory input(data, int64_t(size));
    file.Read(input);
    const cWString section(u"Guideline");
    list.LoadSettings(file, section);
    Check(list.GetCount() <= 1024);

    // Pen positions on and around the canvas, and one taken from the bytes.
    double probes[][2] = {{0, 0}, {-37.5, 411}, {160.25, 99.75}, {1e6, -1e6}, {0, 0}};
    if (size >= 16) {
        std::memcpy(&probes[4][0], data, 8);
        std::memcpy(&probes[4][1], data + 8, 8);
        if (!std::isfinite(probes[4][0]) || !std::isfinite(probes[4][1]))
            probes[4][0] = probes[4][1] = 3;
    }
    for (const auto& probe : probes) {
        double x = probe[0];
        double y = probe[1];
        list.Snap(x, y);
        Check(std::isfinite(x) && std::isfinite(y));
    }
    cHudContext hud;
    list.Draw(clip, hud);

    cConfigFile saved;
    list.SaveSettings(saved, section);
    const std::string before = Kinds(list);
    list.LoadSettings(saved, section);
    Check(Kinds(list) == before);
    return 0;
}
