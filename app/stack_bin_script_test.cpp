// A Tolvex script handed to the headless first instance saves the effect-stack panel's stack into the shared bin of
// saved stacks by name, clears the panel and loads the stack back by name; the bin keeps the stack in the
// configuration set's "filterstack" folder, where the next run finds it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/effect_stack_link.h"
#include "app/internal/headless_script_test_support.h"
#include "config/config_manager.h"
#include "effects/bins/bin.h"
#include "effects/filters/blender_filter.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_integer.h"
#include "effects/stack_panel/stack_gui.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "platform/instance_link.h"
#include "shell/main_window.h"

namespace {

using nFilterStack::cFSFBlender;
using nFilterStack::cStackGUI;

class StackBinScriptTest : public cHeadlessScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cHeadlessScriptTest::SetUp());
        InstallEffectStackLinks();
        InstallScriptCommands();
    }
    void TearDown() override {
        SetMainWindowSeams({});
        UninstallEffectStackLinks();
        cHeadlessScriptTest::TearDown();
    }

    static int32_t FirstSeed() {
        cFilterStack* stack = cStackGUI::Current()->Stack();
        auto* filter = stack->FilterCount() > 0 ? dynamic_cast<cFSFBlender*>(stack->FilterAt(0)) : nullptr;
        return filter != nullptr ? filter->Seed()->Value() : -1;
    }
};

TEST_F(StackBinScriptTest, AStackSavedIntoTheBinByNameComesBackByName) {
    cFilterStack* stack = cStackGUI::Current()->Stack();
    auto* filter = new cFSFBlender(stack);
    filter->Seed()->SetValue(42);
    stack->AddFilter(filter);

    const std::string script = mBase + "/stack_bin.tlx";
    ASSERT_TRUE(WriteTestFile(script, "cv_stackopen\n"
                                      "cv_stacksavebin \"Stacks/Night\"\n"
                                      "cv_stackclear\n"
                                      "cv_stackloadbin \"stacks/night\"\n"));
    EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
    cStackGUI* panel = cStackGUI::Current();
    EXPECT_TRUE(panel->IsShown());
    EXPECT_TRUE(panel->IsPreviewOn());
    EXPECT_EQ(FirstSeed(), 42);

    // The bin's file is in the set's folder, and the next run's bin lists the stack.
    const std::string file = Narrow(cConfigManager::Get()->GetSetFolder().GetText()) + "/filterstack/bin.bin";
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
    UninstallEffectStackLinks();
    cBin* bin = AcquireFilterStackBin();
    ASSERT_NE(bin, nullptr);
    ASSERT_EQ(bin->ItemCount(), 1);
    EXPECT_EQ(Narrow(bin->Item(0)->GetName()), "Stacks/Night");
    auto* item = dynamic_cast<nFilterStack::cFilterStackBinable*>(bin->Item(0));
    ASSERT_NE(item, nullptr);
    std::unique_ptr<cFilterStack> loaded(item->CreateStack());
    ReleaseFilterStackBin();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->FilterCount(), 1);
    auto* blender = dynamic_cast<cFSFBlender*>(loaded->FilterAt(0));
    ASSERT_NE(blender, nullptr);
    EXPECT_EQ(blender->Seed()->Value(), 42);
    InstallEffectStackLinks();
}

} // namespace
