/*
 * Exercises the list of share users held by the one manager instance: ordering, refusal of
 * duplicates, eviction, presence updates, and saving to and loading from a config file. Further
 * cases check how a stored job loads, how an offered file name is reduced and how packets are
 * summed. The fixture installs a notification counter, fetches the manager, and afterwards empties
 * and destroys it, so list state does not pass between cases. Tests hand over users through a
 * helper that gives up their own reference, then look them up again by id.
 */
#include "share/share_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/config_file.h"
#include "foundation/wide_string.h"
#include "share/share_file_jobs.h"
#include "share/share_user.h"

namespace {

// Counts what the manager tells the panel.
class cNotificationCounter : public nShare::cShareNotifications {
public:
    void UsersChanged() override { ++users; }
    void JobsChanged() override { ++jobs; }
    int32_t users = 0;
    int32_t jobs = 0;
};

// Only the low byte of n goes into the id, so ids differ for n from 0 to 255, while Id(257) would
// equal Id(1). The fixed first byte keeps the id from being all zero even for n = 0.
cGUID Id(int32_t n) {
    cGUID id;
    id.bytes[15] = uint8_t(n);
    id.bytes[0] = 0x5A;
    return id;
}

cShareUser* MakeUser(int32_t n, const char16_t* name, bool online) {
    auto* user = new cShareUser(Id(n), cWString::Format(u"10.40.0.%d", n), kShareAllowedServices, name, u"");
    user->mOnline = online;
    return user;
}

// A past incoming transfer, started at the given second: completed, or under way when the program ended.
void AddIncoming(cShareUser& user, double startTime, bool completed = false) {
    auto* job = new cShareServerServiceSendFile(&user, nullptr, u"scene.crvp", kShareKindProject);
    job->SetStartTime(startTime);
    // Without an outcome the job stays unfinished, which is what the storage test relies on to
    // show that such a job is not saved.
    if (completed)
        job->SetOutcome(true, false, false);
    user.AddReceiveService(job);
}

// Copies the names out, so the result stays valid after the list changes and two orders can be
// compared as plain vectors.
std::vector<std::u16string> Names(nBase::cArrayRCA<cShareUser>& list) {
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < list.Count(); ++i)
        names.emplace_back(static_cast<cShareUser*>(list.Get(i))->mName.View());
    return names;
}

class ShareManager : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the manager is fetched, so the counter is in place for whatever the
        // manager reports from its start.
        nShare::InstallNotifications(&mCounter);
        mManager = cShareManager::Get();
    }
    void TearDown() override {
        // The users' jobs hold references to them: purged first, so that every user goes with the list.
        nBase::cArrayRCA<cShareUser>* users = mManager->SnapshotUsers();
        for (int32_t i = 0; i < users->Count(); ++i)
            static_cast<cShareUser*>(users->Get(i))->PurgeServices(true);
        // The snapshot is the caller's to release, and this happens before the manager goes, so
        // that it does not keep users alive past Destroy().
        nBase::cRefCountObject::Release(users);
        cShareManager::Destroy();
        // The counter is a member of the fixture and dies with it, so the installed pointer must
        // be cleared here or it would dangle.
        nShare::InstallNotifications(nullptr);
    }

    // Lists the user and drops the test's own reference.
    bool Add(cShareUser* user) {
        const bool added = mManager->AddUser(user);
        // After this the pointer may be used only if something else holds the user. A refused user
        // can be destroyed right here, which is why the result is taken first.
        nBase::cRefCountObject::Release(user);
        return added;
    }

    cNotificationCounter mCounter;
    cShareManager* mManager = nullptr;
};

// Being online outranks any start time: C (online, job at 5) and B (online, no job) precede D
// (offline, job at 20) and A (offline, job at 10). Within the online pair, a user with an incoming
// job comes before one without.
TEST_F(ShareManager, SortsOnlineFirstThenByNewestIncomingJob) {
    nBase::cArrayRCA<cShareUser> list;
    cShareUser* a = MakeUser(1, u"A", false);
    cShareUser* b = MakeUser(2, u"B", true);
    cShareUser* c = MakeUser(3, u"C", true);
    cShareUser* d = MakeUser(4, u"D", false);
    AddIncoming(*a, 10);
    AddIncoming(*c, 5);
    AddIncoming(*d, 20);
    for (cShareUser* user : {a, b, c, d}) {
        list.Add(user);
        nBase::cRefCountObject::Release(user);
    }
    SortShareUsers(list);
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"C", u"B", u"D", u"A"}));
    // These users were never given to the manager, so TearDown() does not reach them. Their jobs'
    // references would keep them alive after the local list is gone.
    for (int32_t i = 0; i < list.Count(); ++i)
        static_cast<cShareUser*>(list.Get(i))->PurgeServices(true);
}

TEST_F(ShareManager, ListsEachIdentityOnceAndNeverThisMachine) {
    EXPECT_TRUE(Add(MakeUser(1, u"Ann", true)));
    EXPECT_FALSE(Add(MakeUser(1, u"Ann again", true)));
    // The id is not listed yet, so this refusal cannot be the duplicate rule; the loopback address
    // is what marks the user as this machine.
    auto* own = new cShareUser(Id(2), u"127.0.0.1", kShareAllowedServices, u"Me", u"");
    EXPECT_FALSE(Add(own));
    EXPECT_EQ(mManager->CountUsers(), 1);
    // Three attempts, one notification: a refused user must not make the panel refresh.
    EXPECT_EQ(mCounter.users, 1);
}

TEST_F(ShareManager, AFullListMakesRoomForANewcomerByItsStalestAnnouncedUser) {
    // A kept user (a favourite) among strangers that only announced themselves, each from an address of its own.
    cShareUser* friendly = MakeUser(1, u"Friend", false);
    friendly->mFavorite = true;
    ASSERT_TRUE(Add(friendly));
    std::vector<cGUID> strangers;
    // With the friend, kMostShareUsers + 6 users are offered, so six have to go. The friend is
    // exempt, which makes strangers 0 to 5 the ones dropped and stranger 6 the oldest survivor.
    for (int32_t i = 0; i < nShare::kMostShareUsers + 5; ++i) {
        cGUID id;
        id.Create();
        strangers.push_back(id);
        EXPECT_TRUE(Add(new cShareUser(id, cWString::Format(u"10.41.%d.%d", i / 200, i % 200 + 1), 3, u"Many", u"")))
            << i;
    }
    EXPECT_EQ(mManager->CountUsers(), nShare::kMostShareUsers);
    EXPECT_NE(mManager->FindUser(Id(1)), nullptr) << "a kept user is never the one that makes way";
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(mManager->FindUser(strangers[size_t(i)]), nullptr) << "the stalest went first: " << i;
    EXPECT_NE(mManager->FindUser(strangers[6]), nullptr);
    EXPECT_NE(mManager->FindUser(strangers.back()), nullptr);

    // One address holds a few users at most: its newest identity replaces its stalest one.
    std::vector<cGUID> sameHost;
    // Two more than one address may hold, so the first two identities make way for later ones from
    // the same address. The total stays at its bound throughout, as the list was already full.
    for (int32_t i = 0; i < nShare::kMostShareUsersPerAddress + 2; ++i) {
        cGUID id;
        id.Create();
        sameHost.push_back(id);
        EXPECT_TRUE(Add(new cShareUser(id, u"10.42.0.1", 3, u"Mallory", u"")));
    }
    int32_t listed = 0;
    for (const cGUID& id : sameHost)
        listed += mManager->FindUser(id) != nullptr ? 1 : 0;
    EXPECT_EQ(listed, nShare::kMostShareUsersPerAddress);
    EXPECT_EQ(mManager->FindUser(sameHost[0]), nullptr);
    EXPECT_NE(mManager->FindUser(sameHost.back()), nullptr);
    EXPECT_EQ(mManager->CountUsers(), nShare::kMostShareUsers);
}

TEST_F(ShareManager, ThePresenceCheckDropsAnnouncedUsersNotSeenForLong) {
    cShareUser* stale = MakeUser(1, u"Gone", false);
    cShareUser* fresh = MakeUser(2, u"Here", false);
    cShareUser* kept = MakeUser(3, u"Friend", false);
    kept->mFavorite = true;
    for (cShareUser* user : {stale, fresh, kept})
        ASSERT_TRUE(Add(user));
    // Ages users by moving their last-seen time one second past the limit instead of waiting. It
    // is taken from the stored value, so the test needs no clock of its own.
    const double longAgo = mManager->FindUser(Id(1))->mLastSeen - nShare::kShareUnseenUserSeconds - 1.0;
    mManager->FindUser(Id(1))->mLastSeen = longAgo;
    mManager->FindUser(Id(3))->mLastSeen = longAgo;
    // Seen again just now: an announcement refreshes a listed user.
    cShareUser* again = MakeUser(2, u"Here", true);
    // Aged before the announcement, so this user can survive the sweep only if SetUserOnline()
    // renewed the time on the listed entry. The announcing object is a separate one with the same
    // id.
    mManager->FindUser(Id(2))->mLastSeen = longAgo;
    mManager->SetUserOnline(again);
    nBase::cRefCountObject::Release(again);
    mManager->DropUnseenUsers();
    EXPECT_EQ(mManager->FindUser(Id(1)), nullptr);
    EXPECT_NE(mManager->FindUser(Id(2)), nullptr);
    EXPECT_NE(mManager->FindUser(Id(3)), nullptr);
}

TEST_F(ShareManager, PresenceUpdatesKnownUsersOnlyWhenSomethingChanged) {
    // Unknown and online: listed online.
    cShareUser* first = MakeUser(7, u"Bo", true);
    mManager->SetUserOnline(first);
    nBase::cRefCountObject::Release(first);
    ASSERT_NE(mManager->FindUser(Id(7)), nullptr);
    EXPECT_TRUE(mManager->FindUser(Id(7))->mOnline);
    // Later counts are compared with this baseline, so the test does not depend on how many
    // notifications the first listing caused.
    const int32_t afterAdd = mCounter.users;

    // The same announcement again changes nothing, not even the address.
    auto* again = new cShareUser(Id(7), u"10.40.0.99", 3, u"Bo", u"");
    mManager->SetUserOnline(again);
    nBase::cRefCountObject::Release(again);
    EXPECT_EQ(mCounter.users, afterAdd);
    EXPECT_EQ(mManager->FindUser(Id(7))->mAddress, cWString(u"10.40.0.7"));

    // Offline, then online from a new address: the address is taken.
    auto* gone = new cShareUser(Id(7), u"10.40.0.7", 3, u"Bo", u"");
    mManager->SetUserOffline(gone);
    nBase::cRefCountObject::Release(gone);
    EXPECT_FALSE(mManager->FindUser(Id(7))->mOnline);
    auto* back = new cShareUser(Id(7), u"10.40.0.8", 3, u"Bo", u"");
    mManager->SetUserOnline(back);
    nBase::cRefCountObject::Release(back);
    EXPECT_TRUE(mManager->FindUser(Id(7))->mOnline);
    EXPECT_EQ(mManager->FindUser(Id(7))->mAddress, cWString(u"10.40.0.8"));
    // One notification for going offline and one for coming back; the new address arrives with the
    // second and adds none of its own.
    EXPECT_EQ(mCounter.users, afterAdd + 2);
    // The menus offer an online user that takes files.
    EXPECT_EQ(mManager->FindUser(Id(7))->GetState() & 0x6u, 0x6u);

    // An unknown user reported offline is listed offline.
    cShareUser* stranger = MakeUser(9, u"Cy", false);
    mManager->SetUserOffline(stranger);
    nBase::cRefCountObject::Release(stranger);
    ASSERT_NE(mManager->FindUser(Id(9)), nullptr);
    // Bit 0x2 is clear for an offline user, while the online user above must have both 0x2 and 0x4
    // set.
    EXPECT_EQ(mManager->FindUser(Id(9))->GetState() & 0x2u, 0u);
}

TEST_F(ShareManager, StoredUsersAndJobsComeBackWithTheirLastState) {
    cConfigFile config;
    // Nothing stored: nobody listed.
    mManager->LoadUsers(config);
    EXPECT_EQ(mManager->CountUsers(), 0);

    // Ann is a favourite with a finished transfer each way, one under way and one failed; Bo sent a file that
    // arrived; Cy and Di only announced themselves (Di with a failed offer).
    cShareUser* ann = MakeUser(1, u"Ann", true);
    ann->mFavorite = true;
    // The fraction is there on purpose: start times are stored in whole seconds, so 1000.75 is
    // written as "1000" and loads as 1000.0.
    AddIncoming(*ann, 1000.75, true);
    AddIncoming(*ann, 1001, false);
    auto* failed = new cShareServerServiceSendFile(ann, nullptr, u"broken.crvp", kShareKindProject);
    failed->SetOutcome(false, false, true);
    ann->AddReceiveService(failed);
    auto* sent = new cShareClientServiceSendFile(ann, nullptr, u"take.clip", kShareKindClip);
    sent->SetOutcome(false, true, false);
    ann->AddSendService(sent);
    Add(ann);
    cShareUser* bo = MakeUser(2, u"Bo", false);
    AddIncoming(*bo, 2000, true);
    Add(bo);
    Add(MakeUser(3, u"Cy", true));
    cShareUser* di = MakeUser(4, u"Di", true);
    auto* offer = new cShareServerServiceSendFile(di, nullptr, u"x.crvp", kShareKindProject);
    offer->SetOutcome(false, false, true);
    di->AddReceiveService(offer);
    Add(di);
    // Ann counts as a favourite, and Bo through his completed incoming job alone. Di's failed
    // offer is not enough to keep her.
    EXPECT_EQ(mManager->CountSavedUsers(), 2);
    mManager->SaveUsers(config);
    EXPECT_EQ(config.GetString(u"sharemanager", u"shareuserscount", u""), cWString(u"2"));
    EXPECT_EQ(config.GetString(u"sharemanager_shareuser0", u"shareuser_name", u""), cWString(u"Ann"));
    EXPECT_EQ(config.GetString(u"sharemanager_shareuser1", u"shareuser_name", u""), cWString(u"Bo"));
    EXPECT_FALSE(config.HasSection(u"sharemanager_shareuser2"));
    EXPECT_EQ(config.GetString(u"sharemanager_shareuser0", u"shareuser_receiveservicecount", u""), cWString(u"1"));
    EXPECT_EQ(config.GetString(u"sharemanager_shareuser0_receiveservice0", u"receiveservice_starttime", u""),
              cWString(u"1000"));
    EXPECT_FALSE(config.HasSection(u"sharemanager_shareuser0_receiveservice1"));
    EXPECT_EQ(config.GetString(u"sharemanager_shareuser0_sendservice0", u"sendservice_filekind", u""),
              cWString::Format(u"%d", kShareKindClip));
    // A receive job without its id is not listed again.
    config.SetString(u"sharemanager_shareuser1", u"shareuser_receiveservicecount", u"2");
    config.SetString(u"sharemanager_shareuser1_receiveservice1", u"receiveservice_filename", u"lost.crvp");
    // A user of an earlier run's list that nothing keeps is not listed again.
    config.SetString(u"sharemanager", u"shareuserscount", u"3");
    config.SetString(u"sharemanager_shareuser2", u"shareuser_name", u"Announced");
    config.SetString(u"sharemanager_shareuser2", u"shareuser_auid", Id(5).ToString());

    // Stands in for a restart of the program: the old manager is destroyed and a new, empty one
    // fetched, while the config lives on in this function. Pointers to users from before this
    // point are no longer valid.
    TearDown();
    SetUp();
    mManager->LoadUsers(config);
    // Loading a second time must add nothing: the users are already listed by id, and their job
    // counts below stay at one.
    mManager->LoadUsers(config);
    ASSERT_EQ(mManager->CountUsers(), 2);
    cShareUser* loaded = mManager->FindUser(Id(1));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->mName, cWString(u"Ann"));
    EXPECT_EQ(loaded->mAddress, cWString(u"10.40.0.1"));
    EXPECT_TRUE(loaded->mFavorite);
    // Ann was saved while online; presence is not restored, and she stays offline until she is
    // heard from again.
    EXPECT_FALSE(loaded->mOnline);
    ASSERT_EQ(loaded->CountReceiveServices(), 1);
    ASSERT_EQ(loaded->CountSendServices(), 1);
    EXPECT_TRUE(loaded->GetReceiveService(0)->IsCompleted());
    EXPECT_EQ(loaded->GetReceiveService(0)->GetStartTime(), 1000.0);
    EXPECT_EQ(loaded->GetSendService(0)->GetKind(), kShareKindClip);
    EXPECT_EQ(loaded->GetSendService(0)->GetName(), cWString(u"take.clip"));
    EXPECT_TRUE(loaded->GetSendService(0)->IsCancelled());
    ASSERT_NE(mManager->FindUser(Id(2)), nullptr);
    EXPECT_EQ(mManager->FindUser(Id(2))->CountReceiveServices(), 1);
    EXPECT_EQ(mManager->FindUser(Id(5)), nullptr);
}

TEST_F(ShareManager, AUserKeepsOnlyItsNewestFailedOffersListed) {
    cShareUser* user = MakeUser(1, u"Flaky", true);
    Add(user);
    // Add() gave up the test's reference, so the user is fetched again from the list that now
    // holds it.
    user = mManager->FindUser(Id(1));
    // Five failed jobs too many push out 0.crvp to 4.crvp, leaving 5.crvp at index 0. The
    // completed job added afterwards does not count against that bound, hence one more in the
    // total, at the last index.
    for (int32_t i = 0; i < kShareMostFailedReceiveJobs + 5; ++i) {
        auto* job = new cShareServerServiceSendFile(user, nullptr, cWString::Format(u"%d.crvp", i), kShareKindProject);
        job->SetOutcome(false, false, true);
        user->AddReceiveService(job);
    }
    AddIncoming(*user, 10, true);
    ASSERT_EQ(user->CountReceiveServices(), kShareMostFailedReceiveJobs + 1);
    EXPECT_EQ(user->GetReceiveService(0)->GetName(), cWString(u"5.crvp"));
    EXPECT_TRUE(user->GetReceiveService(kShareMostFailedReceiveJobs)->IsCompleted());
}

TEST_F(ShareManager, AFinishedJobLoadsAcceptedAndCompleteAndCannotBeOpened) {
    cConfigFile config;
    config.SetString(u"s", u"r_id", Id(3).ToString());
    config.SetBool(u"s", u"r_completed", true);
    // Lives on the stack with neither user nor file, so what the checks see comes from Load()
    // alone. Keys are built from the prefix, "r" giving "r_id" and "r_completed".
    cShareServerServiceSendFile stored(nullptr, nullptr, u"", kShareKindProject);
    stored.Load(config, u"s", u"r");
    EXPECT_TRUE(stored.IsCompleted());
    // No accepted flag was stored; loading derives it from completion, as it does the full
    // progress.
    EXPECT_TRUE(stored.IsAccepted());
    EXPECT_FALSE(stored.IsFailed());
    EXPECT_EQ(stored.GetProgress(), 1.0);
    // The record brings back a job's state but not its bytes, so a finished job from an earlier
    // run has nothing to open.
    EXPECT_EQ(stored.OpenReceivedFile(false), nShare::kShareNoFile);
}

TEST(ShareFileNames, ReceivedNamesBecomeOneSafeComponent) {
    // Both slash kinds end a folder part, and what follows the last one is kept. Leading dots and
    // trailing blanks go, control characters and "?" become "_", and a name with nothing left
    // becomes "received".
    const struct {
        const char16_t* offered;
        const char16_t* kept;
    } cases[] = {
        {u"scene.crvp", u"scene.crvp"},
        {u"../../etc/passwd", u"passwd"},
        {u"/absolute/path/take.crvp", u"take.crvp"},
        {u"C:\\Users\\x\\clip.clip", u"clip.clip"},
        {u"..", u"received"},
        {u"", u"received"},
        {u"dir/", u"received"},
        {u".hidden", u"hidden"},
        {u"a\nb\tc", u"a_b_c"},
        {u"what?.crvp ", u"what_.crvp"},
    };
    for (const auto& one : cases)
        EXPECT_EQ(nShare::SafeReceivedName(one.offered), cWString(one.kept)) << std::u16string(one.offered).size();
}

TEST(ShareFileNames, PacketChecksumIsTheRsHash) {
    const uint8_t bytes[] = {'a', 'b', 'c'};
    // Each step is hash = hash * a + byte, then a = a * 378551, with a starting at 63689 and
    // everything wrapping at 32 bits. For "abc" the hash runs 97, 2162651057, 2969643692. Both
    // peers must wrap alike, or intact packets would be rejected.
    EXPECT_EQ(nShare::ShareChecksum(bytes, 3), 2969643692u);
    EXPECT_EQ(nShare::ShareChecksum(bytes, 1), uint32_t('a'));
    // No bytes leave the hash at its starting value of 0.
    EXPECT_EQ(nShare::ShareChecksum(bytes, 0), 0u);
}

} // namespace
