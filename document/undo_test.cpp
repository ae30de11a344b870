#include "document/undo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/image_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/user_interaction.h"

namespace {

// A plain test record of a known size. Its operations write to the fixture's log; `live` counts the bytes of the
// records not freed yet.
struct cTestRecord {
    int32_t id;
    int64_t size;
    int64_t sizeAfterUndo; // the size once undo moved memory into the record (-1: unchanged)
    int32_t sizeCalls;
};

std::vector<std::string> gLog;
std::map<int32_t, int64_t> gLive;

int32_t TestUndo(void* object) {
    auto* record = static_cast<cTestRecord*>(object);
    gLog.push_back("u" + std::to_string(record->id));
    if (record->sizeAfterUndo >= 0)
        std::swap(record->size, record->sizeAfterUndo);
    gLive[record->id] = record->size;
    return 1;
}

int32_t TestRedo(void* object) {
    auto* record = static_cast<cTestRecord*>(object);
    gLog.push_back("r" + std::to_string(record->id));
    if (record->sizeAfterUndo >= 0)
        std::swap(record->size, record->sizeAfterUndo);
    gLive[record->id] = record->size;
    return 1;
}

int64_t TestSize(void* object) {
    auto* record = static_cast<cTestRecord*>(object);
    ++record->sizeCalls;
    return record->size;
}

void TestFree(void* object) {
    auto* record = static_cast<cTestRecord*>(object);
    gLog.push_back("f" + std::to_string(record->id));
    gLive.erase(record->id);
    delete record;
}

cTestRecord* Push(int32_t id, int64_t size = 10, int64_t sizeAfterUndo = -1) {
    auto* record = new cTestRecord{id, size, sizeAfterUndo, 0};
    gLive[id] = size;
    void* pushed = PushUndo(cWString(u"record"), record, TestUndo, TestRedo, TestSize, TestFree);
    if (!pushed) {
        gLive.erase(id);
        delete record;
        return nullptr;
    }
    return record;
}

int64_t LiveBytes() {
    int64_t total = 0;
    for (const auto& [id, size] : gLive)
        total += size;
    return total;
}

// Ids of a list's records, oldest first (groups as "g").
std::string Ids(cIntrusiveList& list) {
    std::string text;
    for (cIntrusiveNode* node = list.Head(); node; node = node->next) {
        auto* record = reinterpret_cast<cUndoRecord*>(node);
        if (!text.empty())
            text += ",";
        text += IsUndoGroupRecord(record) ? "g" : std::to_string(static_cast<cTestRecord*>(record->object)->id);
    }
    return text;
}

struct cSoundCounter : nToolkit::cToolkitHooks {
    int32_t warnings = 0;
    void PlayFeedbackSound(int32_t kind) override { warnings += kind == 0; }
};

struct cStatusText {
    std::u16string text;
    bool highlighted = false;
};
cStatusText gStatus;

void RecordStatus(const cWString& text, const cWString&, bool highlighted) {
    gStatus.text = std::u16string(text.View());
    gStatus.highlighted = highlighted;
}

const cWString& DecimalNumberText(uint32_t id) {
    static cWString text;
    text = cWString::Format(u"%d", int32_t(id));
    return text;
}

// Two documents with one clip each; clip A is current.
class UndoHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        gLive.clear();
        gStatus = cStatusText();
        nToolkit::InstallHooks(&mSounds);
        nBase::nUserInteraction::cMainWindowHooks hooks;
        hooks.setInfoBarText = RecordStatus;
        nBase::nUserInteraction::SetMainWindowHooks(hooks);
        nBase::nUserInteraction::SetLocalizedTextHook(DecimalNumberText);
        mDocumentA = std::make_unique<cStoryboard>(128, 128, 24.0, 1.0, 0, 0);
        mDocumentB = std::make_unique<cStoryboard>(128, 128, 24.0, 1.0, 0, 0);
        mClipA = new cMultiProject(128, 128, cWString(u"A"), 24.0, 1.0, 0, 0, mDocumentA.get());
        mClipB = new cMultiProject(128, 128, cWString(u"B"), 24.0, 1.0, 0, 0, mDocumentB.get());
        ASSERT_NE(MakeProjectCurrent(mClipA->mId), 0u);
    }

    void TearDown() override {
        while (IsUndoGroupOpen())
            CancelUndoGroup();
        cMultiProject::Close(mClipA);
        cMultiProject::Close(mClipB);
        mDocumentA.reset();
        mDocumentB.reset();
        FreeAllUndoRecords();
        SetUndoMemoryCap(268435456);
        nToolkit::InstallHooks(nullptr);
        nBase::nUserInteraction::SetMainWindowHooks(nBase::nUserInteraction::cMainWindowHooks());
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        EXPECT_TRUE(gLive.empty()) << "records leaked";
    }

    cUndoHistory& A() { return *mDocumentA->GetUndoHistory(); }
    cUndoHistory& B() { return *mDocumentB->GetUndoHistory(); }

    cSoundCounter mSounds;
    std::unique_ptr<cStoryboard> mDocumentA;
    std::unique_ptr<cStoryboard> mDocumentB;
    cMultiProject* mClipA = nullptr;
    cMultiProject* mClipB = nullptr;
};

TEST_F(UndoHistoryTest, UndoAndRedoMoveRecordsBetweenTheListsAndCountChanges) {
    Push(1);
    Push(2);
    Push(3);
    EXPECT_EQ(A().GetChangeCounter(), 3);
    EXPECT_EQ(Ids(A().GetUndoList()), "1,2,3");

    EXPECT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(UndoLastChange(), 1);
    EXPECT_EQ(gStatus.text, u"1300");
    EXPECT_FALSE(gStatus.highlighted);
    EXPECT_EQ(Ids(A().GetUndoList()), "1");
    EXPECT_EQ(Ids(A().GetRedoList()), "3,2"); // tail = the next to redo
    EXPECT_EQ(A().GetChangeCounter(), 1);

    EXPECT_EQ(RedoLastChange(), 1);
    EXPECT_EQ(gStatus.text, u"1301");
    EXPECT_EQ(Ids(A().GetUndoList()), "1,2");
    EXPECT_EQ(A().GetChangeCounter(), 2);
    EXPECT_EQ(gLog, (std::vector<std::string>{"u3", "u2", "r2"}));
    EXPECT_TRUE(CanUndo());
    EXPECT_TRUE(CanRedo());

    // A new push frees the redo list first.
    Push(4);
    EXPECT_EQ(Ids(A().GetRedoList()), "");
    EXPECT_EQ(gLog.back(), "f3");
    EXPECT_FALSE(CanRedo());
    EXPECT_EQ(Ids(B().GetUndoList()), "");
}

TEST_F(UndoHistoryTest, NothingToUndoOrRedoWarnsAndChangesNothing) {
    struct cCase {
        bool undo;
        const char16_t* text;
    };
    for (const cCase& c : {cCase{true, u"21000"}, cCase{false, u"21001"}}) {
        const int32_t warnings = mSounds.warnings;
        EXPECT_EQ(c.undo ? UndoLastChange() : RedoLastChange(), 0);
        EXPECT_EQ(mSounds.warnings, warnings + 1);
        EXPECT_EQ(gStatus.text, c.text);
        EXPECT_TRUE(gStatus.highlighted);
        EXPECT_EQ(A().GetChangeCounter(), 0);
    }
}

TEST_F(UndoHistoryTest, GroupUndoesNewestFirstAndRedoesOldestFirstAsOneStep) {
    Push(1);
    UndoLastChange();
    ASSERT_EQ(BeginUndoGroup(), 1);
    // A push into an open group also clears the redo list.
    Push(2);
    EXPECT_EQ(Ids(A().GetRedoList()), "");
    Push(3);
    Push(4);
    EXPECT_EQ(A().GetChangeCounter(), 0);
    EXPECT_EQ(EndUndoGroup(cWString(u"group")), 1);
    EXPECT_FALSE(IsUndoGroupOpen());
    EXPECT_EQ(A().GetChangeCounter(), 1);
    ASSERT_EQ(Ids(A().GetUndoList()), "g");
    EXPECT_EQ(std::u16string(GetNthNewestUndoRecord(0)->name.View()), u"group");

    gLog.clear();
    UndoLastChange();
    RedoLastChange();
    EXPECT_EQ(gLog, (std::vector<std::string>{"u4", "u3", "u2", "r2", "r3", "r4"}));
    EXPECT_EQ(A().GetChangeCounter(), 1);

    // Members are reached through the group record.
    cUndoRecord* group = GetNthNewestUndoRecord(0);
    EXPECT_EQ(static_cast<cTestRecord*>(GetUndoGroupMember(group, 0)->object)->id, 4);
    EXPECT_EQ(static_cast<cTestRecord*>(GetUndoGroupMember(group, 2)->object)->id, 2);
    EXPECT_EQ(GetUndoGroupMember(group, 3), nullptr);
    EXPECT_EQ(static_cast<cTestRecord*>(GetNewestUndoObject())->id, 4);
}

TEST_F(UndoHistoryTest, NestedEmptyAndCancelledGroups) {
    // Nested: only the outermost end pushes, under the name given to it.
    BeginUndoGroup();
    Push(1);
    BeginUndoGroup();
    EXPECT_EQ(GetUndoGroupDepth(), 2);
    Push(2);
    EXPECT_EQ(EndUndoGroup(cWString(u"inner")), 1);
    EXPECT_TRUE(IsUndoGroupOpen());
    EXPECT_EQ(Ids(A().GetUndoList()), "");
    EXPECT_EQ(static_cast<cTestRecord*>(GetNewestUndoObject())->id, 2); // the open group's newest member
    EXPECT_EQ(EndUndoGroup(cWString(u"outer")), 1);
    EXPECT_EQ(std::u16string(GetNthNewestUndoRecord(0)->name.View()), u"outer");
    EXPECT_EQ(EndUndoGroup(cWString(u"none")), 0);

    // An empty group leaves no record and does not touch the redo list.
    UndoLastChange();
    const int32_t counter = A().GetChangeCounter();
    BeginUndoGroup();
    EndUndoGroup(cWString(u"empty"));
    EXPECT_EQ(A().GetChangeCounter(), counter);
    EXPECT_EQ(Ids(A().GetRedoList()), "g");
    EXPECT_EQ(Ids(A().GetUndoList()), "");

    // Cancel frees the members without undoing them.
    gLog.clear();
    BeginUndoGroup();
    Push(3);
    Push(4);
    CancelUndoGroup();
    EXPECT_FALSE(IsUndoGroupOpen());
    EXPECT_EQ(gLog, (std::vector<std::string>{"f1", "f2", "f3", "f4"})); // redo cleared by the push, then members
    EXPECT_EQ(A().GetChangeCounter(), counter);
}

TEST_F(UndoHistoryTest, UndoAndRedoAreRefusedWhileAGroupIsOpen) {
    Push(1);
    Push(2);
    UndoLastChange();
    BeginUndoGroup();
    const int32_t warnings = mSounds.warnings;
    EXPECT_EQ(UndoLastChange(), 0);
    EXPECT_EQ(RedoLastChange(), 0);
    EXPECT_EQ(mSounds.warnings, warnings + 2);
    EXPECT_EQ(Ids(A().GetUndoList()), "1");
    EXPECT_EQ(Ids(A().GetRedoList()), "2");
    EndUndoGroup(cWString(u"empty"));
    EXPECT_EQ(UndoLastChange(), 1);
}

TEST_F(UndoHistoryTest, GroupStaysWithTheDocumentItWasOpenedIn) {
    BeginUndoGroup();
    Push(1);
    ASSERT_NE(MakeProjectCurrent(mClipB->mId), 0u);
    // A change of the other document goes onto that document's own history.
    Push(2);
    EXPECT_EQ(Ids(B().GetUndoList()), "2");
    EXPECT_EQ(EndUndoGroup(cWString(u"group")), 1);
    EXPECT_EQ(Ids(A().GetUndoList()), "g");
    EXPECT_EQ(A().GetChangeCounter(), 1);
    EXPECT_EQ(Ids(B().GetUndoList()), "2");
    EXPECT_EQ(B().GetChangeCounter(), 1);

    // A document destroyed with its group open takes the group with it.
    ASSERT_NE(MakeProjectCurrent(mClipA->mId), 0u);
    BeginUndoGroup();
    Push(3);
    cMultiProject::Close(mClipA);
    mClipA = nullptr;
    mDocumentA.reset();
    EXPECT_FALSE(IsUndoGroupOpen());
    EXPECT_EQ(gLive.count(3), 0u);
    EXPECT_EQ(EndUndoGroup(cWString(u"late")), 0);
}

TEST_F(UndoHistoryTest, MarksJumpBetweenMarkedRecords) {
    struct cCase {
        const char* name;
        std::vector<int32_t> marked; // ids marked among 1..4 (4 = newest)
        int32_t expectedUndone;
    };
    const std::vector<cCase> cases = {
        {"no mark older than the newest", {4}, 0},
        {"the record before the newest", {3}, 1},
        {"the nearest of two", {1, 2}, 2},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        A().Clear();
        for (int32_t id = 1; id <= 4; ++id) {
            Push(id);
            if (std::find(c.marked.begin(), c.marked.end(), id) != c.marked.end())
                ToggleNewestUndoMark();
        }
        UndoToPreviousMark();
        EXPECT_EQ(A().GetUndoList().Count(), 4 - c.expectedUndone);
    }

    // Redo to the next mark: the next record to redo is marked, so one step.
    A().Clear();
    for (int32_t id = 1; id <= 3; ++id) {
        Push(id);
        ToggleNewestUndoMark();
    }
    UndoLastChange();
    UndoLastChange();
    UndoLastChange();
    RedoToNextMark();
    EXPECT_EQ(Ids(A().GetUndoList()), "1");
    // Toggling twice clears the mark again.
    ToggleNewestUndoMark();
    EXPECT_EQ(GetNthNewestUndoRecord(0)->mark, 0);
}

TEST_F(UndoHistoryTest, EvictionFreesTheOldestRecordsOfAllDocuments) {
    struct cCase {
        const char* name;
        int64_t cap;
        std::vector<int64_t> sizes; // pushed in order, ids 1.. ; the last push is the one that evicts
        std::string keptA;
    };
    const std::vector<cCase> cases = {
        {"all fit", 1000, {100, 100, 100, 100}, "1,2,3,4"},
        {"the record that reaches the cap stays", 250, {100, 100, 100, 100}, "1,2,3,4"},
        {"records older than it go", 150, {100, 100, 100, 100}, "2,3,4"},
        {"exactly at the cap", 200, {100, 100, 100, 100}, "2,3,4"},
        {"newest kept however large", 50, {10, 10, 500, 1}, "3,4"},
        {"cap of zero keeps the newest and the new", 0, {1, 1, 1, 1}, "3,4"},
        {"sizes beyond 32 bits", int64_t(5) << 30, {int64_t(3) << 30, int64_t(3) << 30, int64_t(3) << 30, 1}, "2,3,4"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        A().Clear();
        SetUndoMemoryCap(c.cap);
        int32_t id = 1;
        for (int64_t size : c.sizes)
            Push(id++, size);
        EXPECT_EQ(Ids(A().GetUndoList()), c.keptA);
        SetUndoMemoryCap(268435456);
    }

    // Records of another document, in its redo list too, are freed when they are the oldest.
    A().Clear();
    SetUndoMemoryCap(150);
    ASSERT_NE(MakeProjectCurrent(mClipB->mId), 0u);
    Push(11, 100);
    Push(12, 100);
    UndoLastChange();
    ASSERT_NE(MakeProjectCurrent(mClipA->mId), 0u);
    Push(13, 100);
    Push(14, 100);
    EXPECT_EQ(Ids(B().GetUndoList()), "");
    EXPECT_EQ(Ids(B().GetRedoList()), "12");
    EXPECT_EQ(Ids(A().GetUndoList()), "13,14");
}

// Nodes freed by eviction serve later pushes; a reused node must carry nothing of the record it held, whether it goes
// to the undo list or into an open group.
TEST_F(UndoHistoryTest, NodesFreedByEvictionStartCleanWhenReused) {
    SetUndoMemoryCap(10); // every push from the third on frees the oldest record
    auto push = [](int32_t id, const char16_t* name) {
        auto* record = new cTestRecord{id, 10, -1, 0};
        gLive[id] = 10;
        ASSERT_NE(PushUndo(cWString(name), record, TestUndo, TestRedo, TestSize, TestFree), nullptr);
    };
    push(1, u"a rather long name that needs a large buffer");
    ToggleNewestUndoMark();
    GetNthNewestUndoRecord(0)->expanded = 1;
    push(2, u"two");
    push(3, u"three"); // frees record 1
    EXPECT_EQ(Ids(A().GetUndoList()), "2,3");
    for (int32_t i = 0; i < 2; ++i) {
        cUndoRecord* newest = GetNthNewestUndoRecord(i);
        EXPECT_EQ(newest->mark, 0);
        EXPECT_EQ(newest->expanded, 0);
        EXPECT_EQ(newest->owner, &A().GetUndoList());
    }
    EXPECT_EQ(std::u16string(GetNthNewestUndoRecord(0)->name.View()), u"three");

    ASSERT_EQ(BeginUndoGroup(), 1);
    push(4, u"member"); // frees record 2; its node becomes the member
    EXPECT_EQ(Ids(A().GetUndoList()), "3");
    EXPECT_EQ(EndUndoGroup(cWString(u"group")), 1);
    cUndoRecord* member = GetUndoGroupMember(GetNthNewestUndoRecord(0), 0);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(std::u16string(member->name.View()), u"member");
    EXPECT_EQ(member->owner, nullptr);
    EXPECT_EQ(member->mark, 0);
    EXPECT_EQ(static_cast<cTestRecord*>(member->object)->id, 4);
    EXPECT_EQ(Ids(A().GetUndoList()), "3,g");
    EXPECT_EQ(A().GetChangeCounter(), 4);
}

// After every push the records kept before the new one are those from the newest back to the one at which their
// total reaches the cap: the ones newer than the oldest kept stay below the cap, and when a push evicted, the kept
// ones reach it.
TEST_F(UndoHistoryTest, HeldMemoryStopsAtTheRecordThatReachesTheCap) {
    const int64_t cap = 10000;
    SetUndoMemoryCap(cap);
    std::mt19937 random(7);
    std::uniform_int_distribution<int64_t> sizes(0, cap / 3);
    int32_t evictingPushes = 0;
    for (int32_t id = 1; id <= 2000; ++id) {
        const int64_t size = sizes(random);
        gLog.clear();
        Push(id, size);
        // Every seventh record is undone after its push; the next push frees it with the redo list.
        const std::string freedWithRedo = "f" + std::to_string((id - 1) % 7 == 0 ? id - 1 : 0);
        const bool evicted =
            std::any_of(gLog.begin(), gLog.end(), [&](const std::string& entry) { return entry != freedWithRedo; });
        const int64_t kept = LiveBytes() - size;
        const int64_t oldestSize = gLive.begin()->second;
        if (gLive.size() > 2) {
            ASSERT_LT(kept - oldestSize, cap) << "after push " << id;
        }
        if (evicted) {
            ++evictingPushes;
            ASSERT_GE(kept, cap) << "after push " << id;
        }
        if (id % 7 == 0)
            UndoLastChange();
    }
    EXPECT_GT(evictingPushes, 1000);
}

TEST_F(UndoHistoryTest, SizeIsAskedOnceAndAgainAfterUndoOrRedoMovesMemory) {
    SetUndoMemoryCap(1000);
    cTestRecord* first = Push(1, 100, 900); // undo moves 800 bytes into the record
    cTestRecord* second = Push(2, 50);
    Push(3, 50);
    EXPECT_EQ(first->sizeCalls, 1);
    EXPECT_EQ(second->sizeCalls, 1);
    EXPECT_EQ(GetUndoMemoryInUse(), 150); // the newest is measured by the next push

    // Undo the newest two, then the first record grows: the history knows its new size at once.
    UndoLastChange();
    UndoLastChange();
    UndoLastChange();
    EXPECT_EQ(GetUndoMemoryInUse(), 1000);
    EXPECT_EQ(first->sizeCalls, 2);
    // Redo brings it back to 100 bytes; nothing of the redo list was lost to a stale size.
    RedoLastChange();
    EXPECT_EQ(GetUndoMemoryInUse(), 200);
    EXPECT_EQ(Ids(A().GetRedoList()), "3,2");
}

TEST_F(UndoHistoryTest, ClearEmptiesListsImageStoreAndCounter) {
    Push(1);
    Push(2);
    UndoLastChange();
    ASSERT_NE(A().GetUndoImages(), nullptr);
    EXPECT_NE(A().GetUndoImages()->InsertImage(nullptr, -1), 0u);
    Push(3);
    A().Clear();
    EXPECT_EQ(A().GetChangeCounter(), 0);
    EXPECT_EQ(A().GetUndoImages()->Count(), 0);
    EXPECT_FALSE(CanUndo());
    EXPECT_FALSE(CanRedo());

    // ClearAllUndoRecords frees every document's records and leaves the counters.
    Push(4);
    ASSERT_NE(MakeProjectCurrent(mClipB->mId), 0u);
    Push(5);
    Push(6);
    UndoLastChange();
    ClearAllUndoRecords();
    EXPECT_TRUE(gLive.empty());
    EXPECT_EQ(A().GetChangeCounter(), 1);
    EXPECT_EQ(B().GetChangeCounter(), 1);
}

class cTestInterface : public cUndoInterface {
public:
    explicit cTestInterface(std::vector<std::string>* log) : cUndoInterface(cWString(u"object")), mLog(log) {}
    ~cTestInterface() override { mLog->push_back("deleted"); }
    int64_t MemorySize() override { return 24; }
    int32_t Undo() override {
        mLog->push_back("undo");
        return 1;
    }
    int32_t Redo() override {
        mLog->push_back("redo");
        return 1;
    }

private:
    std::vector<std::string>* mLog;
};

TEST_F(UndoHistoryTest, InterfaceRecordsPushThemselves) {
    std::vector<std::string> log;
    auto* record = new cTestInterface(&log);
    ASSERT_TRUE(record->WasPushed());
    EXPECT_EQ(GetNewestUndoInterface(), record);
    UndoLastChange();
    RedoLastChange();
    Push(1);
    EXPECT_EQ(GetNewestUndoInterface(), nullptr);
    A().Clear();
    EXPECT_EQ(log, (std::vector<std::string>{"undo", "redo", "deleted"}));

    // Without a current clip nothing is recorded and the creator keeps the object.
    mClipA->Deactivate();
    ASSERT_EQ(GetCurrentProject(), nullptr);
    auto* orphan = new cTestInterface(&log);
    EXPECT_FALSE(orphan->WasPushed());
    delete orphan;
}

TEST(UndoSettingsTest, MaxSizeThatIsNotANumberKeepsTheCap) {
    struct cCase {
        const char16_t* text;
        int64_t expected;
    };
    const int64_t fallback = 268435456;
    const std::vector<cCase> cases = {
        {u"1048576", 1048576},
        {u"  42 ", 42},
        {u"+7", 7},
        {u"-5", -5},
        {u"8589934592", int64_t(8) << 30},
        {u"", fallback},
        {u"abc", fallback},
        {u"12abc", fallback},
        {u"1.5", fallback},
        {u"+-3", fallback},
        {u"99999999999999999999", fallback},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(ParseUndoMemoryCap(c.text, fallback), c.expected) << int(&c - cases.data());
}

std::map<std::u16string, std::u16string> gSettings;

bool ReadSetting(const cWString& section, const cWString& key, cWString& value) {
    auto found = gSettings.find(std::u16string(section.View()) + u"/" + std::u16string(key.View()));
    if (found == gSettings.end())
        return false;
    value = cWString(found->second.c_str());
    return true;
}

void WriteSetting(const cWString& section, const cWString& key, const cWString& value) {
    gSettings[std::u16string(section.View()) + u"/" + std::u16string(key.View())] = std::u16string(value.View());
}

TEST(UndoSettingsTest, LoadAndSaveMaxSize) {
    SetUndoSettingsAccess(ReadSetting, WriteSetting);
    gSettings.clear();
    EXPECT_EQ(LoadUndoSettings(), 268435456); // missing key
    gSettings[u"Undo/MaxSize"] = u"lots";
    EXPECT_EQ(LoadUndoSettings(), 268435456);
    gSettings[u"Undo/MaxSize"] = u"5368709120";
    EXPECT_EQ(LoadUndoSettings(), int64_t(5) << 30);
    SetUndoMemoryCap(1048576);
    SaveUndoSettings();
    EXPECT_EQ(gSettings[u"Undo/MaxSize"], u"1048576");
    SetUndoMemoryCap(268435456);
    SetUndoSettingsAccess(nullptr, nullptr);
}

} // namespace
