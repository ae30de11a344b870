#include "app/layer_merge_dialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "shell/input_queue.h"

namespace {

// The gadgets the running dialog gets released, one per idle pass; a dialog still open long after is deleted, so a
// run that never ends fails instead of hanging.
std::vector<int32_t> gReleases;
size_t gNext = 0;
int32_t gLayerMergeDialogIdleRuns = 0;

void LayerMergeDialogAnswer(void*) {
    cAIRequester* dialog = FindModalRequester();
    if (dialog == nullptr)
        return;
    if (gNext < gReleases.size()) {
        cAIPointerEvent event;
        event.gadget = gReleases[gNext++];
        dialog->SendEvent(201, &event);
        return;
    }
    if (++gLayerMergeDialogIdleRuns > 20000)
        cAIRequester::Delete(dialog);
}

class LayerMergeDialog : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ResetInputQueue();
        gLayerMergeDialogIdleRuns = 0;
        AddIdleCallback(cCallbackFunctor{LayerMergeDialogAnswer, nullptr, nullptr}, true);
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{LayerMergeDialogAnswer, nullptr, nullptr});
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }
};

// OK keeps the edits and Cancel drops them; either way the dialog's window is gone afterwards, so no modal window is
// left to take the input.
TEST_F(LayerMergeDialog, TheWindowGoesAfterOkAndCancel) {
    constexpr int32_t kStampToggle = 13;
    constexpr int32_t kOk = 24;
    constexpr int32_t kCancel = 25;
    for (const int32_t button : {kOk, kCancel}) {
        for (const int32_t kind : {1, 2}) {
            cLayerMergeOptions options;
            options.SetStamp(false);
            cLayerMergeDialog dialog(options);
            gReleases = kind == 1 ? std::vector<int32_t>{kStampToggle, button} : std::vector<int32_t>{button};
            gNext = 0;
            gLayerMergeDialogIdleRuns = 0;
            dialog.Open(kind);
            EXPECT_LT(gLayerMergeDialogIdleRuns, 20000) << "the dialog did not end";
            EXPECT_EQ(dialog.accepted, button == kOk) << kind;
            EXPECT_EQ(dialog.options.GetStamp(), kind == 1) << kind;
            EXPECT_EQ(FindModalRequester(), nullptr) << kind << " " << button;
            EXPECT_EQ(dialog.window, nullptr);
        }
    }
}

} // namespace
