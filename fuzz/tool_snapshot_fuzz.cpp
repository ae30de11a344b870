// fuzz-deps: corvana_app
// Tool snapshots (the tablet pens' tool memory) are kept in the configuration set's "config.ini", which users copy
// and edit. The bytes are read as that file and both tool memories are loaded from it, with a stand-in tool
// framework that makes a record of any kind (the tool kinds themselves are not part of this reader). A snapshot read
// from a section is then written into another and read back: colours, paper and premultiply switch must survive.
#include <cstdint>
#include <cstdlib>

#include "app/tablet_tools.h"
#include "app/tool_seams.h"
#include "app/tool_snapshot.h"
#include "foundation/wide_string.h"
#include "fuzz/config_set_setup.h"
#include "fuzz/fuzz_answers.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// Records are addresses in a small array; kinds 0 to 15 exist.
class cStandInFramework : public nToolFramework::cToolFrameworkHooks {
public:
    cTool* CreateToolOfKind(int32_t kindNumber) override {
        if (kindNumber < 0 || kindNumber >= 16)
            return nullptr;
        return reinterpret_cast<cTool*>(&mRecords[kindNumber]);
    }
    void DeleteTool(cTool*) override {}
    // Each record is its kind, numbered by its place in the array.
    cToolKind* GetToolKind(const cTool* tool) override {
        return reinterpret_cast<cToolKind*>(const_cast<cTool*>(tool));
    }
    int32_t GetKindNumber(const cToolKind* kind) override {
        const char* at = reinterpret_cast<const char*>(kind);
        return at >= mRecords && at < mRecords + 16 ? int32_t(at - mRecords) : -1;
    }
    bool CanCompareTool(const cTool*) override { return true; }

private:
    char mRecords[16] = {};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    static cStandInFramework* framework = [] {
        cFuzzAnswers::Answer(true);
        auto* made = new cStandInFramework();
        nToolFramework::InstallHooks(made);
        return made;
    }();
    (void)framework;
    cFuzzConfigSet::Load(data, size);
    LoadTabletTools();
    for (bool scribbles : {false, true}) {
        const int32_t count = GetTabletToolCount(scribbles);
        for (int32_t i = 0; i < count; ++i)
            Check(GetTabletToolSnapshot(scribbles, i) != nullptr);
    }
    // The memories are emptied again (by loading them from nothing), so that nothing is left at exit.
    cFuzzConfigSet::Load(nullptr, 0);
    LoadTabletTools();
    cFuzzConfigSet::Load(data, size);

    cToolSnapshot snapshot(nullptr);
    if (snapshot.ReadSection(cWString(u"Snapshot")) != 0)
        return 0;
    snapshot.WriteSection(cWString(u"SnapshotCopy"));
    cToolSnapshot again(nullptr);
    Check(again.ReadSection(cWString(u"SnapshotCopy")) == 0);
    Check(again.GetAColor().r == snapshot.GetAColor().r && again.GetAColor().a == snapshot.GetAColor().a);
    Check(again.GetBColor().g == snapshot.GetBColor().g && again.GetBColor().b == snapshot.GetBColor().b);
    Check(again.GetPaperText().View() == snapshot.GetPaperText().View());
    Check(again.GetBlendPremultiply() == snapshot.GetBlendPremultiply());
    return 0;
}
