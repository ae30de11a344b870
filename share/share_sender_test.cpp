// The sending job against a receiver that answers by a script: how a file is cut into packets, what happens when
// packets keep arriving damaged, and a refusal or a cancel from the receiving side. The test process has a network
// namespace of its own; the receiver listens on the fixed port of the share server.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "document/internal/image_store_test_support.h"
#include "foundation/file_cache.h"
#include "foundation/file_path.h"
#include "foundation/registry.h"
#include "network/socket_client.h"
#include "platform/testing/private_network.h"
#include "platform/testing/temp_folder.h"
#include "share/share_file_jobs.h"
#include "share/share_manager.h"
#include "share/share_server.h"
#include "share/share_user.h"

namespace {

// Tags of the conversation as this receiver speaks it. They are spelled out here as literals, so
// the table below checks the job against fixed tags.
constexpr uint32_t kSenderAccept = nSocket::ProtocolType("acpt");
constexpr uint32_t kSenderPacket = nSocket::ProtocolType("pckt");
constexpr uint32_t kSenderPacketGood = nSocket::ProtocolType("pkok");
constexpr uint32_t kSenderPacketWrong = nSocket::ProtocolType("pkwg");
// Travels both ways: the job sends it after its last packet, and the receiver sends the same tag
// back to confirm.
constexpr uint32_t kSenderDone = nSocket::ProtocolType("sdfc");
// Serves for a refusal before the first packet as well as for a cancel in the middle.
constexpr uint32_t kSenderCancel = nSocket::ProtocolType("sfcc");

// The receiver's part; the two "gone" scripts drop the connection without a word, as a peer whose machine vanishes.
enum eReceiverScript { kAcceptAll, kRefuse, kAlwaysWrong, kCancelAfterFirst, kNeverDecide, kGoneBeforeDeciding,
                       kGoneAfterFirst };

// Serves one transfer on its listener thread, answering as the script says; records what arrived.
class cScriptedReceiver : public nSocket::cServer {
public:
    explicit cScriptedReceiver(eReceiverScript script)
        : nSocket::cServer(nShare::kShareTcpPort, 0, false, false), mScript(script) {}
    // The listener thread runs this class's override and writes its members, so it has to end
    // here. In the base destructor both would already be gone.
    ~cScriptedReceiver() override { Shutdown(); }

    int32_t HandleConnection() override {
        nSocket::cConnectionWin32* connection = Accept();
        Serve(*connection);
        nBase::cRefCountObject::Release(connection);
        // Set last, after everything has been recorded, and also when Serve gives up early, so the
        // waiting test is released on every path.
        finished.store(true);
        return 0;
    }

    // Byte count of each packet in order of arrival. A packet sent again is listed again, so a 10
    // byte file under kAlwaysWrong gives five entries of 10.
    std::vector<int32_t> packets;
    // Filled only under kAcceptAll, since the other scripts leave Serve or skip the rest of the
    // loop before the append.
    std::string bytes;
    std::vector<uint32_t> ends; // the messages after the packets
    std::string offeredName;
    int64_t offeredSize = 0;
    std::atomic<bool> finished{false};

private:
    // Waits for the next header. Up to 20 receive timeouts in a row are passed over; after that,
    // or on an error, it returns false and type must not be relied on.
    bool Next(nSocket::cConnectionWin32& connection, uint32_t& type) {
        for (int32_t i = 0; i < 20; ++i) {
            nSocket::cProtocolHeader header;
            const int32_t result = connection.ReceiveMessage(header);
            if (result == nSocket::kReceiveTimeOut)
                continue;
            type = header.type;
            return result == 0;
        }
        return false;
    }

    // The offer comes as three messages: the request, the sender's identity, then name and size.
    // Only the first is checked for its tag, and the bodies have to be read in just this order.
    void Serve(nSocket::cConnectionWin32& connection) {
        uint32_t type = 0;
        if (!Next(connection, type) || type != nShare::kShareMessageSendFile)
            return;
        cGUID auid;
        uint32_t services = 0;
        cWString name;
        if (!Next(connection, type) || nShare::ReadIdentity(connection, auid, services, name) != 0)
            return;
        if (!Next(connection, type) || connection.ReadString(name) != 0 || connection.ReadInt64(offeredSize) != 0)
            return;
        const cNarrowText narrow(name, true);
        offeredName = std::string(narrow.View());
        if (mScript == kNeverDecide) {
            // The connection stays open and silent until the thread is asked to stop, which keeps
            // the sending job waiting for a decision.
            while (!IsStopRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return;
        }
        if (mScript == kGoneBeforeDeciding)
            return;
        if (mScript == kRefuse) {
            connection.SendMessage(kSenderCancel);
            return;
        }
        connection.SendMessage(kSenderAccept);
        while (Next(connection, type)) {
            // Anything but a packet ends the transfer and is noted. Only the done tag gets a
            // reply; after too many damaged sends the job closes with the wrong-packet tag, which
            // is just recorded.
            if (type != kSenderPacket) {
                ends.push_back(type);
                if (type == kSenderDone)
                    connection.SendMessage(kSenderDone);
                return;
            }
            uint32_t checksum = 0;
            uint32_t count = 0;
            connection.ReadUInt32(checksum);
            connection.ReadUInt32(count);
            std::string data(count, '\0');
            if (connection.ReadBytes(data.data(), int32_t(count)) != 0)
                return;
            // Noted before the script decides, so a packet that is then called damaged, cancelled
            // or left unanswered still counts as having arrived.
            packets.push_back(int32_t(count));
            if (mScript == kAlwaysWrong) {
                connection.SendMessage(kSenderPacketWrong);
                // Back to waiting without keeping the data: the job is expected to send the same
                // packet again.
                continue;
            }
            if (mScript == kGoneAfterFirst)
                return;
            if (mScript == kCancelAfterFirst) {
                connection.SendMessage(kSenderCancel);
                return;
            }
            // Runs on the listener thread, where a failed expectation is recorded but does not end
            // the transfer.
            EXPECT_EQ(checksum, nShare::ShareChecksum(reinterpret_cast<const uint8_t*>(data.data()), int32_t(count)));
            bytes += data;
            connection.SendMessage(kSenderPacketGood);
        }
    }

    eReceiverScript mScript;
};

class ShareSender : public ::testing::Test {
protected:
    void SetUp() override {
        // A static, so the namespace is entered once per process and later tests reuse the
        // outcome.
        static const bool entered = nPrivateNetwork::EnterPrivateNetwork();
        if (!entered)
            GTEST_SKIP() << "no network namespace can be made here";
        ASSERT_TRUE(mStore.IsOpen());
        // The share server stores a user id and name when it is made; with this file in the temp
        // folder they stay out of the real settings.
        mRegistry = cFilePath(MultiByteToWString((mFolder.Path() + "/registry.ini").c_str(), 1));
        SetRegistryFiles(nullptr, &mRegistry);
    }
    // Also runs after a skip or a failed SetUp, when there may be no share server; releasing is
    // then a no-op. The server goes before the registry file is taken away.
    void TearDown() override {
        ReleaseShareServer();
        SetRegistryFiles(nullptr, nullptr);
    }

    cTempFolder mFolder;
    cScopedDiskMap mStore;
    cFilePath mRegistry;
};

TEST_F(ShareSender, PacketsRetriesRefusalsAndCancels) {
    const struct {
        const char* what;
        eReceiverScript script;
        // Sizes sit on the packet limit of 1048576 bytes: a file of exactly that size gives one
        // packet and no empty one after it, one byte more gives packets of 1048576 and 1.
        int64_t size;
        std::vector<int32_t> packets;
        // Exactly one of the three outcomes is set in each row; a refusal counts as cancelled, a
        // vanished peer as failed.
        bool completed;
        bool cancelled;
        bool failed;
        std::vector<uint32_t> ends;
    } cases[] = {
        {"exactly one packet", kAcceptAll, 1048576, {1048576}, true, false, false, {kSenderDone}},
        {"one byte more", kAcceptAll, 1048577, {1048576, 1}, true, false, false, {kSenderDone}},
        {"refused", kRefuse, 100, {}, false, true, false, {}},
        {"five damaged sends", kAlwaysWrong, 10, {10, 10, 10, 10, 10}, false, false, true, {kSenderPacketWrong}},
        {"cancelled by the receiver", kCancelAfterFirst, 1048577, {1048576}, false, true, false, {}},
        {"the receiver is gone before it decides", kGoneBeforeDeciding, 100, {}, false, false, true, {}},
        {"the receiver is gone after the first packet", kGoneAfterFirst, 1048577, {1048576}, false, false, true, {}},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.what);
        auto* receiver = new cScriptedReceiver(one.script);
        // Listening must begin before SendFile, or the job could find nobody at the port.
        ASSERT_EQ(receiver->Open(), 0);
        ASSERT_EQ(receiver->Start(), 0);
        std::string content(size_t(one.size), '\0');
        // The second term shifts the pattern every 4096 bytes, so swapped or repeated blocks show:
        // byte 0 is 0, byte 4096 is 1.
        for (size_t i = 0; i < content.size(); ++i)
            content[i] = char((i * 131 + i / 4096) & 255);
        auto* file = new cFileCache();
        ASSERT_EQ(file->Write(content.data(), int32_t(content.size())), int32_t(content.size()));
        auto* user = new cShareUser(cGUID(), u"127.0.0.1", kShareAllowedServices, u"Receiver", u"");
        ASSERT_EQ(cShareManager::Get()->SendFile(user, file, u"take.crvp", kShareKindProject), 0);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The job may not be listed yet, may still run, or may have ended before the receiver has;
        // all three are waited for. The deadline turns a hang into failed checks.
        while ((user->CountSendServices() == 0 || user->GetSendService(0)->IsRunning() || !receiver->finished.load()) &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(user->CountSendServices(), 1);
        const cShareClientServiceSendFile* job = user->GetSendService(0);
        EXPECT_FALSE(job->IsRunning());
        EXPECT_EQ(job->IsCompleted(), one.completed);
        EXPECT_EQ(job->IsCancelled(), one.cancelled);
        EXPECT_EQ(job->IsFailed(), one.failed);
        // The recorded members other than finished are plain, so the listener thread is stopped
        // before they are compared.
        receiver->nOS::cThread::Stop();
        EXPECT_EQ(receiver->offeredName, "take.crvp");
        EXPECT_EQ(receiver->offeredSize, one.size);
        EXPECT_EQ(receiver->packets, one.packets);
        EXPECT_EQ(receiver->ends, one.ends);
        if (one.completed) {
            // A plain truth check keeps a mismatch from printing a megabyte of bytes.
            EXPECT_TRUE(receiver->bytes == content);
        }
        nBase::cRefCountObject::Release(receiver);
        // Removes the job from the user, so the job pointer must not be used from here on.
        user->PurgeServices(true);
        nBase::cRefCountObject::Release(user);
    }
    cShareManager::Destroy();
}

// Purging without force keeps a job whose thread still runs (an offer the receiver has not decided on); with force
// the job is stopped and goes.
TEST_F(ShareSender, PurgingKeepsRunningJobsUnlessForced) {
    auto* receiver = new cScriptedReceiver(kNeverDecide);
    ASSERT_EQ(receiver->Open(), 0);
    ASSERT_EQ(receiver->Start(), 0);
    auto* user = new cShareUser(cGUID(), u"127.0.0.1", kShareAllowedServices, u"Receiver", u"");
    // Never started and given no file; setting the outcome by hand makes it look like a job that
    // has ended.
    auto* done = new cShareClientServiceSendFile(user, nullptr, u"old.crvp", kShareKindProject);
    done->SetOutcome(true, false, false);
    user->AddSendService(done);
    auto* file = new cFileCache();
    file->Write("bytes", 5);
    ASSERT_EQ(cShareManager::Get()->SendFile(user, file, u"pending.crvp", kShareKindProject), 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits for the pending job to join the finished one in the list, since SendFile may return
    // before that.
    while (user->CountSendServices() < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(user->CountSendServices(), 2);
    // Two jobs become one: the ended job goes, the one waiting for a decision stays.
    user->PurgeServices(false);
    ASSERT_EQ(user->CountSendServices(), 1);
    EXPECT_EQ(user->GetSendService(0)->GetName(), cWString(u"pending.crvp"));
    EXPECT_TRUE(user->GetSendService(0)->IsRunning());
    user->PurgeServices(true);
    EXPECT_EQ(user->CountSendServices(), 0);
    // The script loops until a stop is requested, so this is what ends it.
    receiver->nOS::cThread::Stop();
    nBase::cRefCountObject::Release(receiver);
    nBase::cRefCountObject::Release(user);
    cShareManager::Destroy();
}

} // namespace
