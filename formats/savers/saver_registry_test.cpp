#include "formats/savers/saver_registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "formats/image_files.h"
#include "formats/probe/alpha_modes.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/file_format_saver.h"
#include "formats/savers/saver_mode.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"

namespace {

// A configuration set of its own, so that the options records load and store into a file of the test.
class SaverOptions : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mFolder.Path().empty());
        mConfigHome = std::make_unique<cScopedEnv>("XDG_CONFIG_HOME", mFolder.Path() + "/xdg");
        ASSERT_TRUE(WriteTestFile(mFolder.Path() + "/install/Default Config/config.ini", "[IO]\n"));
        std::filesystem::create_directories(mFolder.Path() + "/root");
        cConfigManager* manager = cConfigManager::Get();
        manager->Initialise(PathOf(mFolder.Path() + "/install"), Wide(mFolder.Path() + "/root"));
        ASSERT_NE(manager->ConfigFile(), nullptr);
        mSaveFormat = GetSaveFormat();
        mAlphaSaveMode = GetAlphaSaveMode();
    }
    void TearDown() override {
        cConfigManager::Destroy();
        SetSaveFormat(mSaveFormat);
        SetAlphaSaveMode(mAlphaSaveMode);
        nBase::nUserInteraction::SetYesNoHook(nullptr);
        ResetSaverInfoList();
    }
    cTempFolder mFolder;
    std::unique_ptr<cScopedEnv> mConfigHome;
    int32_t mSaveFormat = 0;
    int32_t mAlphaSaveMode = 0;
};

const char* const kPngSection = "32ec41ce-bc40-11d7-8d35-00105aafaaab";

TEST_F(SaverOptions, DefaultsLoadAndStoreThroughTheSaversSection) {
    RemoveConfigSection(u"32ec41ce-bc40-11d7-8d35-00105aafaaab");
    GetBuiltinSaverOptions(kSaverIdPNG) = cSaverModePNG(47, 4, 1, true, 256, 3 | (1 << 5), 2, 5, 10, 0, 0);
    {
        std::unique_ptr<cFileFormatSaver> saver(CreateSaver(kSaverIdPNG));
        const cSaverMode& options = *saver->GetOptions();
        EXPECT_EQ(options.GetMode(), 4);
        EXPECT_EQ(options.GetAlpha(), 2);
        EXPECT_EQ(options.GetPalette(), 1);
        EXPECT_EQ(options.GetPaletteCount(), 256);
        EXPECT_EQ(options.GetCompression(), 5);
        EXPECT_EQ(options.GetCompressionMaximum(), 10);
        saver->GetOptions()->SetCompression(7);
    }
    // The destructor stored the record; a stored negative compression is ignored, a Mode is taken as stored.
    const cWString section = MultiByteToWString(kPngSection, 0);
    EXPECT_EQ(Narrow(GetConfigString(section, u"compression", u"")), "7");
    EXPECT_EQ(Narrow(GetConfigString(section, u"dither", u"")), "1");
    SetConfigString(section, u"compression", u"-1");
    SetConfigString(section, u"Mode", u"16");
    SetConfigString(section, u"Palette", u"junk");
    std::unique_ptr<cFileFormatSaver> saver(CreateSaver(kSaverIdPNG));
    EXPECT_EQ(saver->GetOptions()->GetCompression(), 7);
    EXPECT_EQ(saver->GetOptions()->GetMode(), 16);
    EXPECT_EQ(saver->GetOptions()->GetPalette(), 0);
    saver->GetOptions()->SetMode(4);
    saver->GetOptions()->SetPalette(1);
}

TEST_F(SaverOptions, SettersKeepToTheAllowedValues) {
    cSaverMode jpeg(10, 2, 2, true, 256, 0, 1, 80, 100, 0, 0);
    jpeg.SetMode(1);
    EXPECT_EQ(jpeg.GetMode(), 2);
    jpeg.SetCompression(250);
    EXPECT_EQ(jpeg.GetCompression(), 100);
    jpeg.SetCompression(-5);
    EXPECT_EQ(jpeg.GetCompression(), 0);
    // The internal AVI's compression applies in Motion-JPEG only.
    cSaverMode avi(198, 128, 0, false, 0, 3, 1, 70, 100, 1, 128);
    EXPECT_EQ(avi.GetCompression(), 70);
    avi.SetMode(2);
    EXPECT_EQ(avi.GetCompression(), -1);

    // The confirm kind asks first; no keeps the kind.
    static int32_t asked = 0;
    static bool answer = false;
    nBase::nUserInteraction::SetYesNoHook([](const cWString&, const cWString&, const cWString&) {
        ++asked;
        return answer;
    });
    cSaverModePNG png(47, 4, 1, true, 256, 3 | (1 << 5), 2, 5, 10, 0, 0);
    png.SetAlpha(1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(png.GetAlpha(), 2);
    answer = true;
    png.SetAlpha(1);
    EXPECT_EQ(png.GetAlpha(), 1);
    png.SetAlpha(4);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(png.GetAlpha(), 4);
    // The confirm kind's label is in parentheses; kinds that are none give nothing.
    EXPECT_EQ(png.GetAlphaLabel(1, true), png.Parenthesize(nBase::nUserInteraction::LocalizedText(3146)));
    EXPECT_EQ(png.GetAlphaLabel(2, false), nBase::nUserInteraction::LocalizedText(3149));
    EXPECT_TRUE(png.GetAlphaLabel(3, true).IsEmpty());
}

TEST_F(SaverOptions, TheRegistryAndCreateSaver) {
    ResetSaverInfoList();
    const std::vector<cSaverInfo*>& rows = GetSaverInfoList();
    // Without a DPS board 19 built-in rows.
    ASSERT_EQ(rows.size(), 19u);
    EXPECT_EQ(Narrow(rows[0]->mName), "DEEP");
    EXPECT_EQ(rows[5]->mId, kSaverIdTGA);
    EXPECT_EQ(Narrow(rows[18]->mName), "SOFTIMAGE");
    for (const cSaverInfo* row : rows) {
        std::unique_ptr<cFileFormatSaver> saver(const_cast<cSaverInfo*>(row)->CreateSaver());
        ASSERT_NE(saver, nullptr) << row->mId;
        // Still savers write one file per frame; movie and project savers one file.
        const bool still = dynamic_cast<cFileFormatSaverStill*>(saver.get()) != nullptr;
        EXPECT_EQ(saver->IsMovie(), !still) << row->mId;
    }
    // Ids without a class, and external ids without collected formats, give DEEP savers.
    for (const int32_t id : {6, 5000, 1015}) {
        std::unique_ptr<cFileFormatSaver> saver(CreateSaver(id));
        EXPECT_NE(dynamic_cast<cSaverDeep*>(saver.get()), nullptr) << id;
    }
    std::unique_ptr<cFileFormatSaver> rendition(CreateSaver(kSaverId6RN));
    EXPECT_NE(dynamic_cast<cSaver6RN*>(rendition.get()), nullptr);

    // External formats collected before the registry is built follow the built-in rows from 1015.
    cExternalSaverFormats external;
    external.count = [] { return 2; };
    external.name = [](int32_t n) { return cWString::Format(u"Module%d", n); };
    external.extension = [](int32_t) { return cWString(u"xyz"); };
    SetExternalSaverFormats(external);
    ResetSaverInfoList();
    ASSERT_EQ(GetSaverInfoList().size(), 21u);
    EXPECT_EQ(GetSaverInfoList()[19]->mId, 1015);
    EXPECT_EQ(Narrow(GetSaverInfoList()[20]->mName), "Module1");
    // Formats beyond the 101st are listed with ids above 1115, but no saver is made for them.
    external.count = [] { return 103; };
    // (The test's external savers are 6RN savers, told apart from the DEEP saver that other ids fall back to.)
    external.create = [](int32_t) -> cFileFormatSaver* { return new cSaver6RN(); };
    SetExternalSaverFormats(external);
    ResetSaverInfoList();
    ASSERT_EQ(GetSaverInfoList().size(), 19u + 103u);
    EXPECT_EQ(GetSaverInfoList().back()->mId, 1015 + 102);
    std::unique_ptr<cFileFormatSaver> last(CreateSaver(1115));
    EXPECT_NE(dynamic_cast<cSaver6RN*>(last.get()), nullptr);
    std::unique_ptr<cFileFormatSaver> beyond(CreateSaver(1116));
    EXPECT_EQ(dynamic_cast<cSaver6RN*>(beyond.get()), nullptr);
    SetExternalSaverFormats({});
    ResetSaverInfoList();
}

TEST_F(SaverOptions, TheAlphaSaveModeFollowsTheCurrentSaversOptions) {
    RemoveConfigSection(u"32ec41ce-bc40-11d7-8d35-00105aafaaab");
    GetBuiltinSaverOptions(kSaverIdPNG) = cSaverModePNG(47, 4, 1, true, 256, 3 | (1 << 5), 2, 5, 10, 0, 0);
    SetSaveFormat(kSaverIdPNG);
    // Mode 4 with Alpha 2 was straight alpha (2); kind 3 makes it RGB with Alpha 1.
    EXPECT_EQ(SetCurrentSaverAlphaMode(3), 2);
    EXPECT_EQ(GetBuiltinSaverOptions(kSaverIdPNG).GetMode(), 2);
    EXPECT_EQ(GetBuiltinSaverOptions(kSaverIdPNG).GetAlpha(), 1);
    EXPECT_EQ(SetCurrentSaverAlphaMode(5), 3);
    EXPECT_EQ(SetCurrentSaverAlphaMode(4), 5);
    EXPECT_EQ(SetCurrentSaverAlphaMode(2), 4);
    EXPECT_EQ(GetBuiltinSaverOptions(kSaverIdPNG).GetMode(), 4);
    EXPECT_EQ(GetBuiltinSaverOptions(kSaverIdPNG).GetAlpha(), 2);
}

} // namespace
