// fuzz-deps: corvana_effects
// Particle presets (".set") come from anywhere. The bytes are read as a settings file and then as a preset: a refused
// one must leave the particle effect as it was; an accepted one must stay within the reader's bounds, hold only
// finite numbers and give the effect exactly its emitters and particle types, whose simulation then runs a second.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_double.h"
#include "effects/particles/particle_filter.h"
#include "effects/particles/particle_preset.h"
#include "effects/particles/particle_simulation.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/file_path.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cConfigFile file;
    cFileMemory input(data, int64_t(size));
    file.Read(input);

    nFilterStack::cParticlePreset preset;
    const bool accepted = nFilterStack::ReadParticlePreset(file, 24.0, preset, nullptr);
    cFilterStack stack(cWString(u"fuzz"));
    nFilterStack::cFSFParticles filter(&stack);
    filter.Emitters()->CreateItem(nFilterStack::eEmitterLine);
    filter.Gravity()->SetValue(1.5);
    cWString problem;
    const bool loaded = filter.LoadPresetSettings(file, cFilePath(), &problem);
    Check(loaded == accepted);
    if (!loaded) {
        Check(!problem.IsEmpty());
        Check(filter.Emitters()->ChildCount() == 1 && filter.Gravity()->Value() == 1.5);
        return 0;
    }
    Check(preset.emitters.size() <= size_t(nFilterStack::kMaxPresetEmitters));
    Check(std::isfinite(preset.gravity) && std::isfinite(preset.windDirection) && std::isfinite(preset.windStrength));
    Check(filter.Emitters()->ChildCount() == int32_t(preset.emitters.size()));
    size_t types = 0;
    for (int32_t i = 0; i < filter.Emitters()->ChildCount(); ++i) {
        const nFilterStack::cEmitterParameters e = filter.Emitters()->Emitter(i);
        Check(e.Complete() && e.types->ChildCount() == int32_t(preset.emitters[size_t(i)].types.size()));
        types += size_t(e.types->ChildCount());
    }
    Check(types <= size_t(nFilterStack::kMaxPresetTypesInAll));
    // A preset of few particles is played for a second; rates and lives are the file's, so only small ones run.
    bool small = types <= 4;
    for (const nFilterStack::cPresetEmitter& e : preset.emitters)
        for (const nFilterStack::cPresetType& t : e.types)
            small = small && t.rate.value >= 0 && t.rate.value + 2 * std::abs(t.rate.variation) < 200 &&
                    e.multipliers[0] <= 200 && e.preRoll < 2;
    if (small) {
        std::unique_ptr<nFilterStack::cRenderParticle> simulation = filter.BuildSimulation();
        simulation->frameRate = 24;
        simulation->AdvanceTo(1.0);
        cRGBABlock image(32, 24);
        simulation->Draw(&image, true, 0);
    }
    return 0;
}
