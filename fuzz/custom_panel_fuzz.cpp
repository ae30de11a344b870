// fuzz-deps: corvana_panels
// Custom panel files and the panel archives of project files and peers come from outside: a damaged record is
// refused before it is loaded, the counts a record announces stay within their bounds, and what loads writes back
// and reads again the same.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/file_system_tar.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "panels/custom/custom_panel.h"

namespace {

void IgnoreWarning(const cWString&, const cWString&) {}

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// Loads one panel record through the program's loader and checks its round trip.
void LoadAndRoundTrip(const cFilePath& bin) {
    auto* panel = new cCustomPanel();
    if (LoadCustomPanelFile(panel, bin, false)) {
        Check(panel->elements.size() <= 4096);
        for (const cCustomPanelElement& element : panel->elements)
            Check(element.commands.Count() <= 1024);
        cConfigFile written;
        panel->Save(written, u"ToolBox", u"", false, cWString(), false);
        Check(CheckCustomPanelRecords(written, u"ToolBox") == 0);
        auto* again = new cCustomPanel();
        again->Load(written, u"ToolBox", u"");
        Check(again->elements.size() == panel->elements.size());
        for (size_t i = 0; i < panel->elements.size(); ++i)
            Check(again->elements[i].commands.Count() == panel->elements[i].commands.Count());
        delete again;
    }
    delete panel;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    nBase::nUserInteraction::SetWarningHook(IgnoreWarning);
    // A panel archive (its first block is a tar header) or a panel file's text.
    if (size >= 512) {
        cFileSystemTarReadOnly archive(new cFileMemory(data, int64_t(size)));
        if (archive.GetOpenResult() == 0) {
            cWStringList folders;
            archive.List(cFilePath(cWString(u"/"), &archive), folders, kSortNone, kListSkipDotEntries);
            for (int32_t f = 0; f < folders.Count() && f < 8; ++f) {
                cWStringList inner;
                const cWString folder = cWString(u"/") + folders[f];
                archive.List(cFilePath(folder, &archive), inner, kSortNone, kListSkipDotEntries);
                for (int32_t i = 0; i < inner.Count() && i < 8; ++i)
                    if (inner[i].Find(u".bin") >= 0)
                        LoadAndRoundTrip(cFilePath(folder + u"/" + inner[i], &archive));
            }
            return 0;
        }
    }
    cFileMemory text(data, int64_t(size));
    cConfigFile config;
    if (config.Read(text) != 0)
        return 0;
    if (CheckCustomPanelRecords(config, u"ToolBox") != 0)
        return 0;
    auto* panel = new cCustomPanel();
    panel->Load(config, u"ToolBox", u"");
    Check(panel->elements.size() <= 4096);
    delete panel;
    return 0;
}
