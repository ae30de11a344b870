// The program's hooks of the share services: a received package of custom panels opens as panels named as the offer
// named it, asking before their code runs; a damaged one opens nothing and leaves nothing behind; the Project menu's
// Send To reaches a peer on another host.
#include "app/share_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/main_menu_hooks.h"
#include "config/config_manager.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "foundation/config_file.h"
#include "foundation/file_cache.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/registry.h"
#include "foundation/user_interaction.h"
#include "gui/internal/screen_test_support.h"
#include "gui/menu.h"
#include "mainwindow/main_menu_contents.h"
#include "panels/custom/custom_panel.h"
#include "platform/testing/private_network.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "share/share_file_jobs.h"
#include "share/share_manager.h"
#include "share/share_server.h"
#include "share/share_user.h"

namespace {

// Takes the place of the warning display while the damaged package is opened, so that a warning
// raised there goes nowhere; the test puts the hook back to null at its end.
void IgnoreWarning(const cWString&, const cWString&) {}

TEST(ShareLink, ADamagedReceivedPackageOpensNothingAndLeavesNothingBehind) {
    cScopedDiskMap store;
    ASSERT_TRUE(store.IsOpen());
    cTempFolder temp;
    // Temporary files that honour TMPDIR now land in the empty folder, so one left behind makes
    // the is_empty check below fail.
    cScopedEnv tmpdir("TMPDIR", temp.Path().c_str());
    nBase::nUserInteraction::SetWarningHook(&IgnoreWarning);
    InstallShareLinks();

    auto* file = new cFileCache();
    const char bytes[] = "this is no signed package";
    file->Write(bytes, int32_t(sizeof(bytes)));
    // The job takes over the file: the test deletes only the job. It starts with an empty name and
    // no outcome; both come from the record loaded next.
    auto* job = new cShareServerServiceSendFile(nullptr, file, u"", kShareKindPackage);
    cConfigFile record;
    record.SetString(u"s", u"r_id", u"5a000000-0000-0000-0000-000000000001");
    // An unfinished transfer is refused whatever its bytes are, so the record marks this one
    // completed. The non-zero result then has to come from the package itself. The keys are the
    // prefix given to Load, an underscore and the field, here "r" and "completed".
    record.SetBool(u"s", u"r_completed", true);
    record.SetString(u"s", u"r_filename", u"../panels");
    record.SetInt(u"s", u"r_filekind", kShareKindPackage);
    job->Load(record, u"s", u"r");
    EXPECT_NE(job->OpenReceivedFile(false), 0);
    EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
    EXPECT_TRUE(CustomPanelList().empty());
    delete job;

    // Both hooks are global to the process, so they are reset for the tests that run after this
    // one.
    nShare::SetHooks(nShare::cShareHooks());
    nBase::nUserInteraction::SetWarningHook(nullptr);
    // The services are not running in this process: the menus list nobody and the share button shows nothing new.
    EXPECT_EQ(CountMenuShareUsers(), 0);
    EXPECT_FALSE(HasNewShareItem());
}

// Gives the reader of received panels a configuration set in a temporary folder. The panel list,
// the hooks and the configuration manager are globals, so TearDown has to empty or reset each of
// them for the next test.
class ReceivedPanelPackage : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ASSERT_TRUE(mStore.IsOpen());
        ASSERT_TRUE(WriteTestFile(mFolder.Path() + "/install/Default Config/config.ini", "[Main]\n"));
        std::filesystem::create_directories(mFolder.Path() + "/root");
        cConfigManager::Get()->Initialise(PathOf(mFolder.Path() + "/install"), Wide(mFolder.Path() + "/root"));
        InstallShareLinks();
    }
    void TearDown() override {
        // The loop ends only because deleting a panel also takes it out of the list. The panels go
        // while the configuration manager still exists.
        while (!CustomPanelList().empty())
            delete CustomPanelList().front();
        nShare::SetHooks(nShare::cShareHooks());
        cConfigManager::Destroy();
        cRequesterScreenTest::TearDown();
    }

    cScopedDiskMap mStore;
    cTempFolder mFolder;
};

// A peer's package: the finished transfer opens as the peer's panel under the offer's name, docked and open, and
// its buttons that run code wait for the user's yes.
TEST_F(ReceivedPanelPackage, AFinishedTransferOpensThePeersPanelUnderTheOfferedName) {
    auto* source = new cCustomPanel();
    source->name = u"Inks";
    cCustomPanelElement button;
    button.kind = kCustomPanelButton;
    button.text = u"Layer";
    button.commands.Append(cWString(u"Cmd:cv_layercreate Gift"));
    source->elements.push_back(button);
    cCustomPanelExportSettings settings;
    // The panel, the export settings and the offer carry three different names (Inks, Ink Panel,
    // Inks from Bea), so the name check after the open shows which one was used.
    settings.uniqueName = u"InkPanel";
    settings.name = u"Ink Panel";
    auto* file = new cFileCache();
    file->SetMode(2);
    const int32_t exported = ExportCustomPanelPackage(source, *file, settings, nullptr);
    // No job owns the file yet, and the assertion below leaves the test at once when the export
    // failed, so the file is freed first.
    if (exported != 0)
        delete file;
    ASSERT_EQ(exported, 0);
    // The source panel is in the same global list as received ones. It goes before the open, so
    // that a count of 1 afterwards can only mean the received panel.
    delete source;
    ASSERT_TRUE(CustomPanelList().empty());

    auto* job = new cShareServerServiceSendFile(nullptr, file, u"Inks from Bea", kShareKindPackage);
    EXPECT_NE(job->OpenReceivedFile(false), 0) << "nothing opens before the transfer finished";
    EXPECT_TRUE(CustomPanelList().empty());
    job->SetOutcome(true, false, false);
    ASSERT_EQ(job->OpenReceivedFile(false), 0);
    ASSERT_EQ(CustomPanelList().size(), 1u);
    const cCustomPanel* received = CustomPanelList()[0];
    EXPECT_EQ(received->name, cWString(u"Inks from Bea"));
    ASSERT_EQ(received->elements.size(), 1u);
    EXPECT_EQ(received->elements[0].commands[0], cWString(u"Cmd:cv_layercreate Gift"));
    EXPECT_TRUE(received->foreign && received->received);
    EXPECT_TRUE(received->IsOpen());
    // The bytes stay with the job: it opens again as a second panel.
    ASSERT_EQ(job->OpenReceivedFile(false), 0);
    EXPECT_EQ(CustomPanelList().size(), 2u);
    delete job;
}

// Tests the condition every 20 ms and once more after the time is up. On success the condition
// runs a second time for the return value, so it must stay true once it has been true.
bool WaitUntilTrue(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
}

// The other host: a child process in a network namespace of its own that runs the share services as a user named
// "Bea" who accepts every offer, and reports what it received.
class cReceivingHost {
public:
    // The two processes set up the link in turns: the child enters its own namespace and says
    // "ready", this side makes the cable and sends one byte, then the child gives its end an
    // address, starts the services and says "up". A failure on the way returns early and leaves
    // mUp false.
    cReceivingHost() {
        int up[2];
        int down[2];
        if (pipe2(up, O_CLOEXEC) != 0 || pipe2(down, O_CLOEXEC) != 0)
            return;
        mPid = fork();
        if (mPid == 0) {
            // Each process closes the pipe ends it does not use. With a spare write end still
            // open, a read would never see end of file, and the death of one side would leave the
            // other waiting for good.
            close(up[0]);
            close(down[1]);
            RunChild(up[1], down[0]);
        }
        close(up[1]);
        close(down[0]);
        mFromChild = up[0];
        mToChild = down[1];
        if (mPid < 0 || ReadLine() != "ready")
            return;
        // This has to follow "ready": the cable's far end is placed by process id, and before the
        // child's unshare that id still stands for the namespace both processes share.
        if (!nPrivateNetwork::RunIp(
                {"link", "add", "cvsend0", "type", "veth", "peer", "name", "cvsend1", "netns", std::to_string(mPid)}) ||
            !nPrivateNetwork::ConfigureLink("cvsend0", "10.81.0.1/24"))
            return;
        (void)!write(mToChild, "l", 1);
        mUp = ReadLine() == "up";
    }
    ~cReceivingHost() {
        // The child may still be polling for its transfer, so it is killed rather than asked to
        // end. The waitpid then collects it, so that no zombie stays behind.
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            int status = 0;
            waitpid(mPid, &status, 0);
        }
        close(mFromChild);
        close(mToChild);
    }
    bool IsUp() const { return mUp; }
    // The child's report of the first transfer it completed ("" when none came).
    std::string Report() { return ReadLine(); }

private:
    // Reads single bytes so that nothing beyond the newline is taken from the pipe and lost to the
    // next call. It blocks without a time limit; when the child has ended, it returns what came so
    // far, usually "".
    std::string ReadLine() {
        std::string line;
        char c = 0;
        while (read(mFromChild, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    // Leaves only through _exit, so the forked copy never returns into the test framework and runs
    // none of the exit handlers inherited from the parent.
    [[noreturn]] static void RunChild(int up, int down) {
        auto say = [up](const std::string& text) { (void)!write(up, (text + "\n").data(), text.size() + 1); };
        char c = 0;
        if (unshare(CLONE_NEWNET) != 0 || !nPrivateNetwork::SetInterfaceUp("lo")) {
            say("no");
            _exit(1);
        }
        say("ready");
        if (read(down, &c, 1) != 1 || !nPrivateNetwork::ConfigureLink("cvsend1", "10.81.0.2/24")) {
            say("no");
            _exit(1);
        }
        cTempFolder folder;
        const cFilePath registry(MultiByteToWString((folder.Path() + "/registry.ini").c_str(), 1));
        // The child's registry is a file of its own, and the user name is set before the services
        // start, because they present this host to its peers under that name.
        SetRegistryFiles(nullptr, &registry);
        SetRegistryString(int32_t(0x63756368u), "crv-studio-11", "CurrentUserName", cWString(u"Bea"));
        std::string report;
        {
            cScopedDiskMap store;
            GetShareServer()->Start();
            GetShareServerInfos()->Start();
            cShareManager::Get()->GoOnline();
            say("up");
            WaitUntilTrue(
                [&] {
                    nBase::cArrayRCA<cShareUser>* users = cShareManager::Get()->SnapshotUsers();
                    for (int32_t i = 0; i < users->Count() && report.empty(); ++i) {
                        auto* user = static_cast<cShareUser*>(users->Get(i));
                        // The lock covers the walk over one user's jobs and is free again during
                        // the sleep between polls, so the threads that carry the transfer can move
                        // on.
                        nOS::cProcessLockGuard hold(cShareManager::GetLock());
                        for (int32_t j = 0; j < user->CountReceiveServices(); ++j) {
                            cShareServerServiceSendFile* job = user->GetReceiveService(j);
                            if (job->IsOffered())
                                job->SetAccepted();
                            if (job->IsCompleted()) {
                                const cNarrowText name(job->GetName(), true);
                                // The line reads title, byte count, "from" and sender, for example
                                // "Title 5120 from Abe". The test checks its beginning and the
                                // sender but not the size.
                                report = std::string(name.View()) + " " + std::to_string(job->GetFile()->Size()) +
                                         " from " + std::string(cNarrowText(user->mName, true).View());
                            }
                        }
                    }
                    nBase::cRefCountObject::Release(users);
                    return !report.empty();
                },
                60);
            say(report);
            cShareManager::Get()->GoOffline();
            cShareManager::Destroy();
            ReleaseShareServerInfos();
            ReleaseShareServer();
        }
        _exit(0);
    }

    pid_t mPid = -1;
    int mFromChild = -1;
    int mToChild = -1;
    bool mUp = false;
};

class ShareMenus : public cRequesterScreenTest {
protected:
    void SetUp() override {
        if (nPrivateNetwork::IpTool().empty())
            GTEST_SKIP() << "the ip tool is not installed";
        // This process leaves the machine's real network before the fork, so both ends of the
        // cable exist only in private namespaces.
        if (!nPrivateNetwork::EnterPrivateNetwork())
            GTEST_SKIP() << "no network namespace can be made here";
        // The other host first, before this process opens anything the child should not share.
        mHost = std::make_unique<cReceivingHost>();
        ASSERT_TRUE(mHost->IsUp());
        mStore = std::make_unique<cScopedDiskMap>();
        ASSERT_TRUE(mStore->IsOpen());
        cRequesterScreenTest::SetUp();
        // Set only after the base SetUp has run. A skip or a failed assertion above leaves it
        // false, and TearDown then ends just the other host, without undoing what was never set
        // up.
        mReady = true;
        mRegistry = cFilePath(MultiByteToWString((mFolder.Path() + "/registry.ini").c_str(), 1));
        SetRegistryFiles(nullptr, &mRegistry);
        SetRegistryString(int32_t(0x63756368u), "crv-studio-11", "CurrentUserName", cWString(u"Abe"));
        OpenMainMenu();
        InstallShareLinks();
    }
    void TearDown() override {
        if (!mReady) {
            mHost.reset();
            return;
        }
        // The services stop first, while the hooks and documents that their jobs may use are still
        // there. The call does nothing when the test never started them.
        StopShareServicesOfProgram();
        nShare::SetHooks(nShare::cShareHooks());
        CloseMainMenu();
        InstallMainMenuHooks(nullptr);
        // The current and active pointers are cleared before the documents go, so neither is left
        // pointing at a deleted one. This loop also frees the document the test made.
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
        while (CountOpenDocuments() > 0)
            delete GetOpenDocument(0);
        SetRegistryFiles(nullptr, nullptr);
        cRequesterScreenTest::TearDown();
        mHost.reset();
        mStore.reset();
    }

    cTempFolder mFolder;
    std::unique_ptr<cScopedDiskMap> mStore;
    bool mReady = false;
    cFilePath mRegistry;
    std::unique_ptr<cReceivingHost> mHost;
};

// The Project menu's Send To lists the peer found on the network, and choosing it sends the current project there.
TEST_F(ShareMenus, SendToListsThePeerAndSendsTheCurrentProject) {
    StartShareServicesOfProgram();
    // Waits for both state bits, 2 (online) and 4 (takes files). A peer with state 2 alone gives 2
    // & 6 = 2, and the wait goes on.
    ASSERT_TRUE(
        WaitUntilTrue([] { return CountMenuShareUsers() == 1 && (GetMenuShareUserState(0) & 0x6u) == 0x6u; }, 15));
    EXPECT_EQ(GetMenuShareUserName(0), cWString(u"Bea"));

    auto* document = new cStoryboard(40, 24, 24.0, 1.0, 0, 0, false);
    // Sending works on the current storyboard and fails when there is none, so the new document
    // has to become the current one first.
    document->Activate();
    cAIMenu* menu = BuildProjectMenu();
    ASSERT_NE(menu, nullptr);
    // The label is copied out because the menu is deleted before the check. Item 3001 is the row
    // of the only peer, and the same id is run below to send.
    cWString label;
    for (int32_t i = 0; i < menu->mCount; ++i)
        if (menu->mItems[i].id == 3001 && menu->mItems[i].label != nullptr)
            label = *menu->mItems[i].label;
    delete menu;
    EXPECT_GE(label.Find(u"Bea"), 0);

    RunProjectMenuItem(3001);
    // Blocks until the child reports a completed transfer, or gets "" after the child's own limit
    // of 60 seconds, which fails both checks below.
    const std::string report = mHost->Report();
    const cNarrowText title(document->GetTitle(), true);
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // report begins with the title and a space.
    EXPECT_EQ(report.rfind(std::string(title.View()) + " ", 0), 0u) << report;
    EXPECT_NE(report.find(" from Abe"), std::string::npos) << report;
}

} // namespace
