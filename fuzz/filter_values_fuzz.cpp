// fuzz-deps: corvana_effects corvana_document corvana_foundation
// Stored stacks, presets and key files bring numbers from anywhere into every filter. The first byte picks a filter
// of the add-filter catalogue (the byte modulo 90 is its menu id less one), the second the number: one of the extreme
// values of the table in effects/filters/internal/extreme_value_cases.h, or (past the table) the eight bytes that
// follow as a real. Every number of the filter's parameters and keys in a stored stack takes it (two keys on every
// track, at frame 0 and at that frame), and the stack is loaded, renders one 256 x 256 frame of a current 256 x 256
// clip and draws its overlay and handles. A case fails on a fault, on more than 2 s (5 s as a test of the sanitized
// build), on more than 512 MB of memory at its peak, and when the overlay is asked for more than a million drawings.
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "document/document.h"
#include "document/multi_project.h"
#include "effects/filters/internal/extreme_value_cases.h"
#include "effects/filters/stack_neighbours.h"
#include "effects/stack_panel/filter_catalogue.h"
#include "fuzz/disk_store_setup.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

constexpr int32_t kValuesFrame = 256;

class cQuietValueHooks : public nFilterStackNeighbours::cStackHooks {
public:
    bool IsUserBreak() override { return false; }
    int32_t PushWaitCursor() override { return 0; }
    void PopWaitCursor(int32_t) override {}
};

// The peak resident memory of the process so far, in kilobytes.
int64_t PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return int64_t(usage.ru_maxrss);
}

struct cValuesSetup {
    int64_t baseline = 0;
};

const cValuesSetup& Setup() {
    static const cValuesSetup setup = [] {
        cFuzzDiskStore::Folder();
        static cQuietValueHooks hooks;
        nFilterStackNeighbours::InstallHooks(&hooks);
        RegisterBuiltinFilters();
        // The key framer's overlay follows the current clip.
        // Kept until the process ends (its end of process would wait on locks already gone).
        static cStoryboard* document = new cStoryboard(kValuesFrame, kValuesFrame, 24.0, 1.0, 0, 0);
        auto* clip = new cMultiProject(kValuesFrame, kValuesFrame, cWString(u"Values"), 24.0, 1.0, 0, 0, document);
        Check(MakeProjectCurrent(clip->mId) != 0);
        cValuesSetup made;
        made.baseline = PeakKilobytes();
        return made;
    }();
    return setup;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const cValuesSetup& setup = Setup();
    const std::vector<nExtremeValues::cExtremeValue>& table = nExtremeValues::ExtremeValues();
    const nFilterStack::cCatalogueEntry* entry = nFilterStack::FindCatalogueEntry(data[0] % 90 + 1);
    Check(entry != nullptr);
    nExtremeValues::cExtremeValue value{"bytes", nExtremeValues::eSetting::kNumber, 0.0};
    if (data[1] < table.size())
        value = table[data[1]];
    else if (size >= 10)
        std::memcpy(&value.number, data + 2, sizeof value.number);
    else
        return 0;
    cConfigFile file;
    Check(nExtremeValues::WriteExtremeStack(entry->classAUID, value, file));
    const nExtremeValues::cCaseResult result = nExtremeValues::RunExtremeStack(file, kValuesFrame, kValuesFrame);
    Check(result.made && result.filters == 1);
#ifdef CORVANA_LIBFUZZER_BINARY
    Check(result.seconds <= 2.0);
#else
    // The seed files run as a test of the sanitized build, beside other tests.
    Check(result.seconds <= 5.0);
#endif
    Check(result.drawn <= 1000000);
    Check(PeakKilobytes() - setup.baseline <= int64_t(512) << 10);
    return 0;
}
