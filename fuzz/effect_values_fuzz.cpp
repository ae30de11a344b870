// fuzz-deps: corvana_effects
// Profile curves and gradients are read from the keys of saved effect stacks, bins and presets, and gradients also
// from the older 256-step range form of particle presets. Any section of settings text is read into both (with and
// without a key prefix), sampled, edited and written back: nothing may leave its buffers. A gradient that was written
// and read back once writes the same keys from then on.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/values/gradient.h"
#include "effects/values/profile.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/wide_string.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

std::string Written(cConfigFile& config) {
    cFileMemory file;
    Check(config.Write(file, false) == 0 && file.Close() == 0);
    return std::string(reinterpret_cast<const char*>(file.GetData()), size_t(file.Size()));
}

std::string SavedText(const cGradient& gradient) {
    cConfigFile file;
    gradient.Save(file, cWString(u"S"), cWString(u"G_"));
    return Written(file);
}

void Sample(cGradient& gradient) {
    const cRGBAPixel guard = {1, 2, 3, 4};
    for (int32_t count : {256, 11, 2, 1}) {
        std::vector<uint32_t> colors(size_t(count) + 1, 0xDEADBEEF);
        std::vector<cRGBAPixel> pixels(size_t(count) + 1, guard);
        gradient.EvaluateTable(colors.data(), pixels.data(), count);
        Check(colors.back() == 0xDEADBEEF && pixels.back() == guard);
        for (int32_t i = 0; i < count; ++i)
            Check(pixels[size_t(i)] == guard ||
                  (pixels[size_t(i)].r <= pixels[size_t(i)].a && pixels[size_t(i)].g <= pixels[size_t(i)].a &&
                   pixels[size_t(i)].b <= pixels[size_t(i)].a));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16))
        return 0;
    // The input is the body of one section: its key lines (later headers start other sections, which are not read).
    std::string text = "[V]\n";
    text.append(reinterpret_cast<const char*>(data), size);
    cConfigFile config;
    cFileMemory input(text.data(), int64_t(text.size()));
    config.Read(input);
    const cWString section(u"V");

    for (const char16_t* prefix : {u"", u"Prof_", u"P_"}) {
        cProfile profile;
        if (profile.Load(config, section, cWString(prefix))) {
            Check(profile.PointCount() >= 2);
            const double v = profile.EvaluateAt(0.25);
            Check(v >= 0.0 && v <= 1.0);
            std::vector<uint16_t> table(258, 0xA5A5);
            profile.EvaluateTable16(table.data(), 255);
            Check(table[257] == 0xA5A5);
            cConfigFile saved;
            profile.Save(saved, cWString(u"S"), cWString(prefix));
            cProfile back;
            Check(back.Load(saved, cWString(u"S"), cWString(prefix)));
        }
    }

    cGradient gradient;
    gradient.Load(config, section, cWString(), cWString(u"Default"));
    Sample(gradient);
    gradient.SetColorStop(0.5, 0xFF808080u);
    gradient.SetOpacityStop(0.5, 128);
    gradient.DeleteCurrentOpacityStop();
    gradient.Reverse();
    Sample(gradient);

    cGradient once;
    once.Load(config, section, cWString(), cWString(u"Default"));
    cConfigFile first;
    once.Save(first, cWString(u"S"), cWString(u"G_"));
    cGradient twice;
    twice.Load(first, cWString(u"S"), cWString(u"G_"), cWString(u"Default"));
    const std::string saved = SavedText(twice);
    cConfigFile second;
    twice.Save(second, cWString(u"S"), cWString(u"G_"));
    cGradient thrice;
    thrice.Load(second, cWString(u"S"), cWString(u"G_"), cWString(u"Default"));
    Check(SavedText(thrice) == saved);

    cGradient ranges;
    Check(ranges.LoadRangeTable(config, section, 1.0));
    Check(ranges.ColorStopCount() == 0 || ranges.ColorStopCount() >= 2);
    Sample(ranges);
    return 0;
}
