// The program's hooks of the share services: a received package goes through the package installer, whose
// signature check refuses what is not signed, and nothing of it stays behind.
#include "app/share_link.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "document/internal/image_store_test_support.h"
#include "foundation/config_file.h"
#include "foundation/file_cache.h"
#include "foundation/user_interaction.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "share/share_file_jobs.h"
#include "share/share_manager.h"

namespace {

void IgnoreWarning(const cWString&, const cWString&) {}

TEST(ShareLink, AReceivedPackageIsCheckedByTheInstallerAndLeavesNothingBehind) {
    cScopedDiskMap store;
    ASSERT_TRUE(store.IsOpen());
    cTempFolder temp;
    cScopedEnv tmpdir("TMPDIR", temp.Path().c_str());
    nBase::nUserInteraction::SetWarningHook(&IgnoreWarning);
    InstallShareLinks();

    auto* file = new cFileCache();
    const char bytes[] = "this is no signed package";
    file->Write(bytes, int32_t(sizeof(bytes)));
    auto* job = new cShareServerServiceSendFile(nullptr, file, u"", kShareKindPackage);
    cConfigFile record;
    record.SetString(u"s", u"r_id", u"5a000000-0000-0000-0000-000000000001");
    record.SetBool(u"s", u"r_completed", true);
    record.SetString(u"s", u"r_filename", u"../panels");
    record.SetInt(u"s", u"r_filekind", kShareKindPackage);
    job->Load(record, u"s", u"r");
    EXPECT_NE(job->OpenReceivedFile(false), 0);
    EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
    delete job;

    nShare::SetHooks(nShare::cShareHooks());
    nBase::nUserInteraction::SetWarningHook(nullptr);
    // The services are not running in this process: the menus list nobody and the share button shows nothing new.
    EXPECT_EQ(CountMenuShareUsers(), 0);
    EXPECT_FALSE(HasNewShareItem());
}

} // namespace
