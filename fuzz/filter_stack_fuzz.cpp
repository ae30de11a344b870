// fuzz-deps: corvana_effects
// Effect stacks are read from the settings of clips, from preset files and from bins: a "Count", the "Filter_NN"
// entries naming one section per filter, and in each filter's section its class, names, flags, time-wrapper curve
// and the keys of its parameters. Any settings text is loaded as a stack (with and without removing the sections),
// rendered over a small image, saved and loaded again: nothing may leave its buffers, loop for ever or lose a filter
// between the second and the third load.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "effects/filters/filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/stack_neighbours.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_integer.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// Sets the blue byte from its two animated parameters; stored keys of both are read like any filter's.
class cFuzzFilter : public nFilterStack::cFilter {
public:
    static const cGUID& StaticClassAUID() {
        static const cGUID id = cGUID::Parse("328ed55c-bc40-11d7-0000-00000000f022");
        return id;
    }
    explicit cFuzzFilter(cFilterStack* stack) : cFilter(stack, cWString(u"Fuzz"), cWString(u"Fuzz"), true) {
        mLevel = new nFilterStack::cParameterBoundedDouble(this, cWString(u"Level"), 50.0, 0.0, 100.0, false, 0, 0,
                                                           cWString(u"Level"), cWString(u"%"), 1.0);
        AddParameter(mLevel);
        mShift = new nFilterStack::cParameterBoundedInteger(this, cWString(u"Shift"), 0, -8, 8, false, 0, 0,
                                                            cWString(u"Shift"), cWString());
        AddParameter(mShift);
    }
    cFilter* NewInstance() override { return new cFuzzFilter(Stack()); }
    bool IsInPlace() override { return true; }
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticClassAUID(); }
    void RenderInPlace(cRGBABlock* image, cFilterRenderContext&) override {
        const double level = mLevel->Value();
        const int shift = mShift->Value();
        Check(level >= 0.0 && level <= 100.0 && shift >= -8 && shift <= 8);
        for (int64_t i = 0; i < int64_t(image->Width()) * image->Height(); ++i)
            image->Pixels()[i].b = uint8_t(image->Pixels()[i].a * level / 100.0);
    }

private:
    nFilterStack::cParameterBoundedDouble* mLevel;
    nFilterStack::cParameterBoundedInteger* mShift;
};

nFilterStack::cFilter* CreateFuzzFilter(const cGUID&, cFilterStack* stack, cConfigFile*) {
    return new cFuzzFilter(stack);
}

class cQuietHooks : public nFilterStackNeighbours::cStackHooks {
public:
    bool IsUserBreak() override { return false; }
    int32_t PushWaitCursor() override { return 0; }
    void PopWaitCursor(int32_t) override {}
};

void Setup() {
    static const bool done = [] {
        static cQuietHooks hooks;
        nFilterStackNeighbours::InstallHooks(&hooks);
        RegisterBuiltinFilters();
        RegisterFilterClass(0, cFuzzFilter::StaticClassAUID(), cWString(u"Fuzz"), CreateFuzzFilter);
        return true;
    }();
    (void)done;
}

void Render(cFilterStack& stack) {
    const uint32_t value = 0x80402010u;
    cRGBABlock source = cRGBABlock::ConstructFilled(5, 3, &value);
    cRGBABlock destination(5, 3);
    cFilterRenderContext context(5, 3, 24.0, 1.0, 0, 0, 10, 3, 1.0, false);
    stack.SnapshotActive(0, 10);
    const int32_t result = stack.Render(&source, &destination, nullptr, context);
    Check(result == 0 || result == kStackResultNoFilter || result == kStackResultNoActive);
    stack.RestoreActive(0, 10);
    for (int32_t i = 0; i < stack.FilterCount(); ++i) {
        nFilterStack::cFilter* filter = stack.FilterAt(i);
        filter->WrapTime(4.5);
        filter->NearestWrappedFrame(4.5);
        filter->SetCurrentTime(2.0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16))
        return 0;
    Setup();
    cConfigFile config;
    cFileMemory input(data, int64_t(size));
    config.Read(input);
    const cWString section(u"Stack");
    const cFilePath folder(cWString(u"/nonexistent/stack"));

    cFilterStack kept(cWString(u"kept"));
    kept.Load(config, section, folder, false, true);
    Render(kept);

    cFilterStack once(cWString(u"once"));
    cConfigFile first;
    kept.Save(first, section, folder);
    once.Load(first, section, folder, false, true);
    Check(once.FilterCount() == kept.FilterCount());
    Render(once);

    // Loading with the sections removed (two entries may name one section) leaves no stack section behind.
    cFilterStack removing(cWString(u"removing"));
    removing.Load(config, section, folder, true, false);
    Check(removing.FilterCount() <= kept.FilterCount());
    Check(!config.HasSection(section));
    Render(removing);
    return 0;
}
