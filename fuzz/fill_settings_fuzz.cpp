// fuzz-deps: corvana_tools corvana_config corvana_foundation
// The fill tool's settings (its opacity map's modes and its list of boundary colours among them) are read from tool
// files and from the configuration's tool sections, which users copy, share and edit. The bytes are read as such a
// file and the section "Fill" is loaded into a fill tool: the list must stay within its bound with every colour held
// to bytes, Expand within its limits and the opacity table a rising ramp. The tool is then written into a second file
// and read into a fresh tool, whose settings written once more must give the same text: nothing is lost or changed on
// the way through a file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/config_access.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/wide_string.h"
#include "tools/fill/fill_engine.h"
#include "tools/fill/flood_fill_tool.h"
#include "tools/framework/opacity_map.h"
#include "tools/framework/tool.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

cFillTool* NewTool() {
    cTool* tool = CreateFillTool();
    Check(tool != nullptr);
    return static_cast<cFillTool*>(tool);
}

// Every key and value the tool writes into the section, one "key=value" a line.
std::string Written(cFillTool* tool, cConfigFile& file, const cWString& section) {
    cConfigFile* pointer = &file;
    Check(WriteFillSettings(tool, &pointer, section) == 1);
    std::string text;
    for (const char* key :
         {"Smooth", "Opacity", "Flood",         "Aliasing",       "FloodSrc",      "Contiguous",         "Gap",
          "Expand", "Range",   "AutoPickColor", "FillInside",     "IncludeLines",  "FloodMode",          "Statx",
          "Staty",  "Mode",    "FloodBoundary", "BoundaryExpand", "BoundaryRange", "BoundaryColorsCount"}) {
        const cWString value = GetConfigFileString(
            &pointer, section, cWString(std::u16string(key, key + std::char_traits<char>::length(key)).c_str()),
            cWString(u"-"));
        text += std::string(key) + "=" + std::string(cNarrowText(value).View()) + "\n";
    }
    for (int32_t i = 0; i < tool->boundaryColors.count; ++i) {
        for (const cWString& key :
             {cWString::Format(u"BoundaryColor%d", i), cWString::Format(u"BoundaryColor%dActivate", i)}) {
            text += std::string(cNarrowText(key).View()) + "=" +
                    std::string(cNarrowText(GetConfigFileString(&pointer, section, key, cWString(u"-"))).View()) + "\n";
        }
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cConfigFile input;
    cFileMemory bytes(data, int64_t(size));
    input.Read(bytes);
    const cWString section(u"Fill");

    cFillTool* tool = NewTool();
    cConfigFile* inputPointer = &input;
    Check(ReadFillSettings(tool, &inputPointer, section) == 1);
    Check(tool->boundaryColors.count >= 0 && tool->boundaryColors.count <= 1000);
    Check(tool->boundaryColors.count <= tool->boundaryColors.capacity);
    for (int32_t i = 0; i < tool->boundaryColors.count; ++i)
        Check(tool->boundaryColors.items[i].active <= 1);
    Check(tool->Expand >= -kFillExpandLimit && tool->Expand <= kFillExpandLimit);
    for (int32_t i = 1; i < 256; ++i)
        Check(tool->opacityTable[i] >= tool->opacityTable[i - 1]);

    cConfigFile first;
    const std::string once = Written(tool, first, section);
    cFillTool* copy = NewTool();
    cConfigFile* firstPointer = &first;
    Check(ReadFillSettings(copy, &firstPointer, section) == 1);
    cConfigFile second;
    Check(Written(copy, second, section) == once);

    tool->Free(tool, 0);
    copy->Free(copy, 0);
    return 0;
}
