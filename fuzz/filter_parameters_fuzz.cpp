// fuzz-deps: corvana_effects
// A filter's parameters are read back from stored texts: the project file, preset bins and preset files all hold a
// filter's section of key lines, one group of keys per parameter. Any such section is loaded into a filter holding one
// parameter of every kind (the table of kinds in effects/params/internal/parameter_kinds_filter.h, which each new
// kind joins), evaluated at a few times, saved and loaded again: nothing may leave its buffers or loop for ever, and
// from the second load on the saved text no longer changes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "effects/filters/stack_neighbours.h"
#include "effects/params/internal/parameter_kinds_filter.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

class cQuietParameterHooks : public nFilterStackNeighbours::cStackHooks {
public:
    bool IsUserBreak() override { return false; }
    int32_t PushWaitCursor() override { return 0; }
    void PopWaitCursor(int32_t) override {}
};

void SetupParameterFuzz() {
    static const bool done = [] {
        static cQuietParameterHooks hooks;
        nFilterStackNeighbours::InstallHooks(&hooks);
        return true;
    }();
    (void)done;
}

std::string SavedText(nParameterKinds::cEveryKindFilter& filter) {
    cConfigFile file;
    filter.Save(file, cFilePath(), cWString(u"F"));
    cFileMemory memory;
    Check(file.Write(memory, false) == 0 && memory.Close() == 0);
    return std::string(reinterpret_cast<const char*>(memory.GetData()), size_t(memory.Size()));
}

// Loads the filter's section of the text into a new filter and evaluates it at a few times; its saved text.
std::string LoadAndSave(cConfigFile& config) {
    nParameterKinds::cEveryKindFilter filter(nullptr);
    filter.Load(config, cFilePath(cWString(u"/nonexistent/preset")), cWString(u"F"));
    filter.SnapshotValues(0, 10);
    for (double time : {-3.0, 0.0, 4.5, 10.0, 1e6})
        filter.SetTime(time);
    filter.RestoreValues(0, 10);
    filter.SetTime(0.0);
    return SavedText(filter);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16))
        return 0;
    SetupParameterFuzz();
    // The input is the body of the filter's section (later headers start other sections, which are not read); the
    // class key comes first so that the filter accepts the section unless the input names another class.
    std::string text = "[F]\nClassAUID=" + std::string("8c1f3a52-6d0e-4b7a-9e21-5f4c3b2a1d90") + "\n";
    text.append(reinterpret_cast<const char*>(data), size);
    cConfigFile config;
    cFileMemory input(text.data(), int64_t(text.size()));
    config.Read(input);

    const std::string first = LoadAndSave(config);
    cConfigFile once;
    cFileMemory firstFile(first.data(), int64_t(first.size()));
    once.Read(firstFile);
    const std::string second = LoadAndSave(once);
    cConfigFile twice;
    cFileMemory secondFile(second.data(), int64_t(second.size()));
    twice.Read(secondFile);
    Check(LoadAndSave(twice) == second);
    return 0;
}
