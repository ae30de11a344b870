#include "effects/bins/bin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "effects/filters/blender_filter.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class BinTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltinFilters(); }
    cFilePath Folder(const std::string& name) const { return PathOf(mFolder.Path() + "/" + name); }
    static std::unique_ptr<nFilterStack::cFilter> Blender(cFilterStack& stack) {
        return std::unique_ptr<nFilterStack::cFilter>(
            CreateFilter(nFilterStack::cFSFBlender::StaticClassAUID(), cGUID(), &stack, nullptr));
    }
    cTempFolder mFolder;
};

TEST_F(BinTest, ItemsAreStoredInTheBinFileAndReadBackByANewBin) {
    const cGUID id = nFilterStack::cFSFBlender::StaticBinAUID();
    const cFilePath folder = Folder("set/FSF/Blender");
    cFilterStack stack(cWString(u"stack"));
    {
        cBin bin(id, cWString(u"Blender"), folder);
        // A missing folder is made, with an empty list.
        EXPECT_TRUE(fs::is_regular_file(mFolder.Path() + "/set/FSF/Blender/bin.bin"));
        EXPECT_EQ(bin.ItemCount(), 0);
        auto filter = Blender(stack);
        ASSERT_NE(filter, nullptr);
        auto* preset = new nFilterStack::cFilterBinable(*filter, bin);
        preset->SetName(cWString(u"FX/blur3"));
        EXPECT_TRUE(bin.AddItem(preset));
        cFilterStack saved(cWString(u"saved"));
        saved.AddFilter(Blender(saved).release());
        saved.AddFilter(Blender(saved).release());
        auto* whole = new nFilterStack::cFilterStackBinable(saved, bin);
        whole->SetName(cWString(u"Stacks/Night"));
        EXPECT_TRUE(bin.AddItem(whole));
        EXPECT_EQ(bin.FindItem(cWString(u"FX/blur3")), preset);
        EXPECT_EQ(bin.FindItem(cWString(u"none")), nullptr);
    }
    cBin again(id, cWString(u"Blender"), folder);
    ASSERT_EQ(again.ItemCount(), 2);
    EXPECT_EQ(again.Item(0)->GetName(), cWString(u"FX/blur3"));
    EXPECT_EQ(again.Item(0)->BinableAUID(), nFilterStack::cFilterBinable::StaticClassAUID());
    EXPECT_EQ(again.Item(0)->ContentAUID(), nFilterStack::cFSFBlender::StaticClassAUID());
    EXPECT_TRUE(again.File().HasSection(again.Item(0)->InstanceAUID().ToString()));
    auto* stackItem = dynamic_cast<nFilterStack::cFilterStackBinable*>(again.Item(1));
    ASSERT_NE(stackItem, nullptr);
    EXPECT_EQ(stackItem->GetName(), cWString(u"Stacks/Night"));
    std::unique_ptr<cFilterStack> loaded(stackItem->CreateStack());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->FilterCount(), 2);

    // Removing the stack item takes its section and every filter section it names out of the file.
    const cWString section = stackItem->InstanceAUID().ToString();
    const cWString firstFilter = again.File().GetString(section, cWString(u"Filter_00"), u"");
    ASSERT_FALSE(firstFilter.IsEmpty());
    EXPECT_TRUE(again.RemoveItem(stackItem));
    delete stackItem;
    EXPECT_FALSE(again.File().HasSection(section));
    EXPECT_FALSE(again.File().HasSection(firstFilter));
    EXPECT_FALSE(again.RemoveItem(nullptr));
    cBin third(id, cWString(u"Blender"), folder);
    ASSERT_EQ(third.ItemCount(), 1);
    EXPECT_EQ(third.Item(0)->GetName(), cWString(u"FX/blur3"));
}

TEST_F(BinTest, EntriesWithoutClassIdentityOrKnownItemClassAreSkipped) {
    const std::string file = mFolder.Path() + "/odd/bin.bin";
    fs::create_directories(mFolder.Path() + "/odd");
    const std::string filterItem = Narrow(nFilterStack::cFilterBinable::StaticClassAUID().ToString());
    const std::string content = Narrow(nFilterStack::cFSFBlender::StaticClassAUID().ToString());
    ASSERT_TRUE(
        WriteTestFile(file, "[Bin]\nCount=5\n"
                            // no name: listed as "Binable"
                            "BinableAUID_000=" +
                                filterItem + "\nClassAUID_000=" + content +
                                "\nInstanceAUID_000=11111111-2222-3333-4444-555555555555\n"
                                // no content class
                                "Name_001=b\nBinableAUID_001=" +
                                filterItem +
                                "\nInstanceAUID_001=11111111-2222-3333-4444-555555555556\n"
                                // no instance
                                "Name_002=c\nBinableAUID_002=" +
                                filterItem + "\nClassAUID_002=" + content +
                                "\n"
                                // an item class nobody registered
                                "Name_003=d\nBinableAUID_003=99999999-2222-3333-4444-555555555555\nClassAUID_003=" +
                                content + "\nInstanceAUID_003=11111111-2222-3333-4444-555555555557\n"));
    cBin bin(cGUID::Parse("5d0c3e1a-9b7f-4a2e-8c11-2f6a7b9c0e01"), cWString(u"Odd"), PathOf(mFolder.Path() + "/odd"));
    ASSERT_EQ(bin.ItemCount(), 1);
    EXPECT_EQ(bin.Item(0)->GetName(), cWString(u"Binable"));
}

TEST_F(BinTest, TheStackBinIsSharedWhileHeldAndABinWithoutFolderKeepsItsItemsInMemory) {
    cBin* first = AcquireFilterStackBin();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(AcquireFilterStackBin(), first);
    EXPECT_EQ(first->Name(), cWString(u"FilterStack"));
    ReleaseFilterStackBin();
    ReleaseFilterStackBin();
    ReleaseFilterStackBin(); // one release too many changes nothing
    cBin memory(cGUID::Parse("5d0c3e1a-9b7f-4a2e-8c11-2f6a7b9c0e02"), cWString(u"Memory"), cFilePath());
    cFilterStack stack(cWString(u"stack"));
    auto filter = Blender(stack);
    auto* item = new nFilterStack::cFilterBinable(*filter, memory);
    EXPECT_FALSE(memory.AddItem(item));
    EXPECT_EQ(memory.ItemCount(), 1);
}

} // namespace
