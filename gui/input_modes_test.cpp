#include "gui/input_modes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the handlers saw, in order: a letter for the handler and the kind of its record, and whether the record was
// still current while its leave handler ran.
std::string gTrace;
bool gLeftWhileCurrent = false;

void RecordModeStep(char what, cInputMode* mode) {
    gTrace += what;
    gTrace += std::to_string(mode->mKind);
}

void Leave(cInputMode* mode) {
    gLeftWhileCurrent = GetCurrentInputMode() == mode || mode->mActive != 0;
    RecordModeStep('L', mode);
}

cInputMode* BeginRecorded(int32_t kind) {
    cInputMode* mode = BeginInputMode(kind);
    if (mode != nullptr) {
        mode->mLeaveHandler = Leave;
        mode->mCopyHandler = [](cInputMode* m) { RecordModeStep('C', m); };
        mode->mDeleteHandler = [](cInputMode* m) { RecordModeStep('D', m); };
        mode->mSelectAllHandler = [](cInputMode* m) { RecordModeStep('A', m); };
    }
    return mode;
}

class InputModes : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        BeginInputMode(0);
        for (cInputMode* mode : owned) {
            ReleaseInputMode(mode);
        }
        SetSelectCurrentFrameHook(nullptr);
        Reset();
    }
    static void Reset() {
        gTrace.clear();
        gLeftWhileCurrent = false;
    }

public:
    cInputMode* Begin(int32_t kind) {
        cInputMode* mode = BeginRecorded(kind);
        owned.push_back(mode);
        return mode;
    }

protected:
    std::vector<cInputMode*> owned;
};

TEST_F(InputModes, BeginMakesTheModeCurrentWithNoOperationHandlers) {
    cInputMode* mode = BeginInputMode(2);
    ASSERT_NE(mode, nullptr);
    owned.push_back(mode);
    EXPECT_EQ(GetInputModeKind(), 2);
    EXPECT_EQ(GetCurrentInputMode(), mode);
    EXPECT_EQ(mode->mActive, 1);
    EXPECT_EQ(mode->mUserValue, 0);
    EXPECT_EQ(mode->mMakeCurrent, &MakeInputModeCurrent);
    EXPECT_EQ(mode->mEnd, &EndInputMode);
    EXPECT_EQ(mode->mRelease, &ReleaseInputMode);
    // The default handlers are safe to call.
    EXPECT_EQ(SelectAllInMode(), 1);
    EXPECT_EQ(DeleteInMode(), 1);
    EXPECT_EQ(CopyInMode(), 1);
    mode->mSpareHandler1(mode);
    mode->mSpareHandler2(mode);
    EXPECT_EQ(GetInputModeKind(), 2);
}

TEST_F(InputModes, KindZeroEndsTheCurrentModeOnce) {
    cInputMode* mode = Begin(2);
    EXPECT_EQ(BeginInputMode(0), nullptr);
    EXPECT_EQ(GetInputModeKind(), 0);
    EXPECT_EQ(GetCurrentInputMode(), nullptr);
    EXPECT_EQ(mode->mActive, 0);
    EXPECT_EQ(gTrace, "L2");
    EXPECT_FALSE(gLeftWhileCurrent);
    // Nothing is current any more: ending again calls nothing.
    BeginInputMode(0);
    EndInputMode(mode);
    EXPECT_EQ(gTrace, "L2");
}

TEST_F(InputModes, BeginningAnotherModeEndsThePreviousFirst) {
    cInputMode* images = Begin(1);
    cInputMode* layers = Begin(2);
    EXPECT_EQ(gTrace, "L1");
    EXPECT_FALSE(gLeftWhileCurrent);
    EXPECT_EQ(images->mActive, 0);
    EXPECT_EQ(layers->mActive, 1);
    EXPECT_EQ(GetInputModeKind(), 2);
    // Making the old record current again ends the new one.
    MakeInputModeCurrent(images);
    EXPECT_EQ(gTrace, "L1L2");
    EXPECT_EQ(GetInputModeKind(), 1);
    // Making the current record current again ends nothing.
    MakeInputModeCurrent(images);
    EXPECT_EQ(gTrace, "L1L2");
}

TEST_F(InputModes, EndingOrReleasingARecordThatIsNotCurrentLeavesTheCurrentMode) {
    cInputMode* first = Begin(1);
    cInputMode* second = Begin(4);
    Reset();
    EndInputMode(first);
    EXPECT_EQ(gTrace, "");
    EXPECT_EQ(GetCurrentInputMode(), second);
    owned.erase(owned.begin());
    ReleaseInputMode(first);
    EXPECT_EQ(gTrace, "");
    EXPECT_EQ(GetInputModeKind(), 4);
    // Releasing the current one ends it first.
    owned.clear();
    ReleaseInputMode(second);
    EXPECT_EQ(gTrace, "L4");
    EXPECT_EQ(GetCurrentInputMode(), nullptr);
    ReleaseInputMode(nullptr);
}

TEST_F(InputModes, EditCommandsCallTheHandlersOfTheCurrentMode) {
    EXPECT_EQ(SelectAllInMode(), 0);
    EXPECT_EQ(DeleteInMode(), 0);
    EXPECT_EQ(gTrace, "");
    Begin(5);
    EXPECT_EQ(SelectAllInMode(), 1);
    EXPECT_EQ(DeleteInMode(), 1);
    EXPECT_EQ(CopyInMode(), 1);
    EXPECT_EQ(gTrace, "A5D5C5");
}

TEST_F(InputModes, CopyWithoutAModeSelectsTheCurrentFrameFirst) {
    // Without the selection's hook nothing is selected and nothing is copied.
    EXPECT_EQ(CopyInMode(), 0);
    EXPECT_EQ(gTrace, "");
    static InputModes* test = nullptr;
    test = this;
    SetSelectCurrentFrameHook([] { test->Begin(1); });
    EXPECT_EQ(CopyInMode(), 0);
    EXPECT_EQ(gTrace, "C1");
    // Now a mode exists: the plain copy.
    EXPECT_EQ(CopyInMode(), 1);
    EXPECT_EQ(gTrace, "C1C1");
}

} // namespace
