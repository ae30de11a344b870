// fuzz-deps: corvana_gui corvana_config corvana_foundation
// Colour scheme files are ".ini" files that users share. The bytes are read as a scheme file and its "SysColors"
// section loaded over the default scheme, as the list of installed schemes loads it: every colour must come out
// opaque. The scheme is then saved into an empty file and loaded over the default scheme again, which must give the
// same scheme, name and icon set included.
#include <cstdint>
#include <cstdlib>

#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/wide_string.h"
#include "gui/color_scheme.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    cFileMemory file(data, int64_t(size));
    cConfigFile config;
    config.Read(file);
    const cWString section(u"SysColors");
    cColorScheme scheme;
    scheme.Load(config, section, cWString());
    for (int32_t i = 0; i < cColorScheme::kColorCount; ++i)
        Check((scheme.GetColor(i) >> 24) == 0xff);
    (void)scheme.ComputeIconSet();

    cConfigFile saved;
    if (!scheme.Save(saved, section, cWString()))
        return 0;
    cColorScheme again;
    again.Load(saved, section, cWString());
    Check(again.Equals(scheme));
    Check(again.mName.View() == scheme.mName.View());
    Check(again.mIconSet.View() == scheme.mIconSet.View());
    return 0;
}
