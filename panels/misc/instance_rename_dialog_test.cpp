// The instance-rename options dialog.
#include "panels/misc/instance_rename_dialog.h"

#include <gtest/gtest.h>

#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "shell/unattended_run.h"

namespace {

class InstanceRenameDialogTest : public cRequesterScreenTest {};

// Nobody to answer: the dialog is left as Escape leaves it, and the options stay as they were.
TEST_F(InstanceRenameDialogTest, AnUnattendedRunCancelsAndKeepsTheOptions) {
    cInstanceRenameOptions options;
    options.mPrefix = cWString(u"A");
    options.mProcess = cInstanceRenameOptions::kProcessEmpty;
    SetUnattendedRun(true);
    const bool accepted = AskInstanceRenameOptions(options);
    SetUnattendedRun(false);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(options.mPrefix.Compare(cWString(u"A")), 0);
    EXPECT_EQ(options.mProcess, cInstanceRenameOptions::kProcessEmpty);
}

// Each toggle flips its own process bit; OK accepts the copy, Cancel and Escape do not.
TEST_F(InstanceRenameDialogTest, TogglesFlipTheirBitsAndTheButtonsDecide) {
    struct cCase {
        int32_t gadget;
        uint32_t process;
    };
    const cCase toggles[] = {{kRenameEmpty, 6}, {kRenameDigits, 5}, {kRenameOther, 3}};
    for (const cCase& c : toggles) {
        cInstanceRenameDialog dialog{cInstanceRenameOptions()};
        cAIPointerEvent release;
        release.gadget = c.gadget;
        dialog.HandleEvent(201, &release);
        EXPECT_EQ(dialog.options.mProcess, c.process) << c.gadget;
        EXPECT_FALSE(dialog.accepted);
    }
    for (const auto& [gadget, accepted] : {std::pair{kRenameOk, true}, {kRenameCancel, false}}) {
        cInstanceRenameDialog dialog{cInstanceRenameOptions()};
        cAIPointerEvent release;
        release.gadget = gadget;
        dialog.HandleEvent(201, &release);
        EXPECT_EQ(dialog.accepted, accepted) << gadget;
    }
}

} // namespace
