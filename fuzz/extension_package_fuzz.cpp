// fuzz-deps: corvana_app
// Extension packages come from outside: the archive is read as a tar file system, its "config.txt" parsed and its
// items made, linked and sorted, without reading past what the archive holds, and without a name that could leave
// its folder becoming an item.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "app/extension_package.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system_tar.h"
#include "foundation/user_interaction.h"

namespace {

void IgnoreWarning(const cWString&, const cWString&) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    nBase::nUserInteraction::SetWarningHook(IgnoreWarning);
    cFileSystemTarReadOnly package(new cFileMemory(data, int64_t(size)));
    if (package.GetOpenResult() != 0)
        return 0;
    cConfigFile config;
    if (std::unique_ptr<cFileInterface> file(package.Open(cFilePath(u"/config.txt", &package), 1)); file) {
        config.Read(*file);
        file->Close();
    }
    LoadExtension::ReadPackageItems(config, &package);
    for (int32_t i = 0; i < LoadExtension::RunItems().Count(); ++i) {
        const cExtensionItem* item = LoadExtension::RunItem(i);
        if (!item->mValid || !cFilePath::IsSafeComponent(item->mFolder))
            std::abort();
        if (i > 0 && LoadExtension::RunItem(i - 1)->mOrder > item->mOrder)
            std::abort();
        item->DependenciesSelected();
        item->DependentsDeselected();
    }
    LoadExtension::FreeRunItems();
    return 0;
}
