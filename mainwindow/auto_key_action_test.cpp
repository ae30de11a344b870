// The "LayerAutoKey" row turns the automatic-key switch over: while it is on, setting an animated value adds a key.
#include <gtest/gtest.h>

#include "effects/keys/key_list.h"
#include "mainwindow/action_table.h"

namespace {

TEST(AutoKeyAction, TogglesWhetherSettingAValueAddsAKey) {
    RebuildActionTable();
    gAutoKey = 0;
    cKeyList* list = CreateKeyList("filter", "kind");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->CreateTrack(1, "amount", kKeyTypeReal, cKeyArgs::Real(0)), 1);

    struct cStep {
        double time;
        int32_t keysAfter;
    };
    // On, a key at 5; off, no key at 10; on again, a key at 15.
    const cStep steps[] = {{5, 1}, {10, 1}, {15, 2}};
    for (const cStep& step : steps) {
        RunActionList("LayerAutoKey");
        list->SetTime(step.time, true);
        list->SetTrackValue(1, cKeyArgs::Real(step.time));
        EXPECT_EQ(list->KeyCount(1), step.keysAfter) << step.time;
    }
    EXPECT_EQ(gAutoKey, 1);
    RunActionList("LayerAutoKey");
    EXPECT_EQ(gAutoKey, 0);
    cKeyList::Destroy(list);
    FreeActionTable();
}

} // namespace
