#pragma once
// Sending one file to a peer and receiving one from a peer: the offer, the local user's decision, then checksummed
// packets of at most 1 MiB, each acknowledged.
#include <atomic>
#include <cstdint>

#include "foundation/wide_string.h"
#include "share/share_service.h"

class cAIRequester;
class cFileCache;
class cShareClient;
class cShareUser;
namespace nSocket {
class cConnectionWin32;
class cProtocolBasic;
} // namespace nSocket

namespace nShare {
// Results of the file jobs.
constexpr int32_t kShareSenderFailed = int32_t(0x65736E64u);   // "esnd"
constexpr int32_t kShareReceiverFailed = int32_t(0x65727074u); // "erpt"
constexpr int32_t kSharePacketWrong = int32_t(0x706B7767u);    // "pkwg"
constexpr int32_t kShareNoFile = int32_t(0x66696C65u);         // "file"
constexpr int32_t kShareNotOpened = int32_t(0x65726F72u);      // "eror"
// How long an offer waits for the local user's decision before it is refused, in seconds; how many offers of one
// peer address may wait at once, and how many transfers from one user may run at once (the further ones are
// refused with "erpt").
constexpr double kShareOfferWaitSeconds = 60.0;
constexpr int32_t kShareMostWaitingOffersPerAddress = 8;
constexpr int32_t kShareMostRunningReceivesPerUser = 8;
// Bytes of one packet at most, and how often one packet is sent before the sender gives up.
constexpr int32_t kSharePacketBytes = 1048576;
constexpr int32_t kSharePacketTries = 5;
// The checksum of a packet: the 32-bit RS hash of its bytes.
uint32_t ShareChecksum(const uint8_t* data, int32_t size);
// Five made-up users with past transfers of every kind and outcome, listed in the share manager (the diagnostics
// menu shows the manager panel with them).
void AddDemonstrationUsers();
// A received name reduced to one safe file-name component: the last path component, with control characters and
// separators replaced; "received" when nothing usable remains ("." and ".." included).
cWString SafeReceivedName(const cWString& name);
} // namespace nShare

// The state both file jobs show in their rows. The user-interface thread writes the decision flags (accepted,
// cancelled); the job thread reads them between receives and writes the rest.
class cShareFileJob : public cShareService {
public:
    cShareFileJob(cShareUser* user, cFileCache* file, const cWString& name, int32_t kind);
    ~cShareFileJob() override;

    void Save(cConfigFileInterface& config, const cWString& section, const cWString& prefix) override;
    void Load(cConfigFileInterface& config, const cWString& section, const cWString& prefix) override;

    cShareUser* GetUser() const { return mUser; }
    const cWString& GetName() const { return mName; }
    int32_t GetKind() const { return mKind; }
    double GetProgress() const { return mProgress.load(); }
    // True once the offer is known (name, kind and size; a sender's from the start): the name may then be read.
    bool IsOffered() const { return mOffered.load(); }
    bool IsAccepted() const { return mAccepted.load(); }
    bool IsCompleted() const { return mCompleted.load(); }
    bool IsCancelled() const { return mCancelled.load(); }
    bool IsFailed() const { return mError.load(); }
    // The local user's decisions (the rows' buttons): accept an offer; refuse it or cancel the transfer.
    void SetAccepted() {
        mDecidedHere.store(true);
        mAccepted.store(true);
    }
    void SetCancelled() {
        mDecidedHere.store(true);
        mCancelled.store(true);
    }
    // True once the local user accepted, refused or cancelled the job (a stored job that ended completed or
    // cancelled counts as decided).
    bool IsDecidedHere() const { return mDecidedHere.load(); }
    // A past transfer's outcome (stored and demonstration records).
    void SetOutcome(bool completed, bool cancelled, bool failed);
    // The size of the file held (0 without one).
    int64_t GetFileSize() const;

    cAIRequester* mPanelWindow = nullptr;
    cAIRequester* mRowWindow = nullptr;

protected:
    void NotifyChanged();
    void CloseFile();

    cFileCache* mFile; // owned; null in a stored job
    cWString mName;
    int32_t mKind;
    cShareUser* mUser; // one reference held, or null
    std::atomic<double> mProgress{0.0};
    std::atomic<bool> mOffered{false};
    std::atomic<bool> mAccepted{false};
    std::atomic<bool> mCompleted{false};
    std::atomic<bool> mCancelled{false};
    std::atomic<bool> mError{false};
    std::atomic<bool> mDecidedHere{false};
};

// Sends one file to a user's share server.
class cShareClientServiceSendFile : public cShareFileJob {
public:
    // The file (taken over; may be null in a stored job) is rewound and set to reading.
    cShareClientServiceSendFile(cShareUser* user, cFileCache* file, const cWString& name, int32_t kind);
    ~cShareClientServiceSendFile() override;

    int32_t Execute() override;
    void OnError(int32_t code) override;

private:
    // Waits for the next answer, going on through time-outs while no stop or cancel is asked for. A cancel request
    // sends "sfcc"; `cancelled` then tells the caller to end with `result`.
    int32_t AwaitAnswer(uint32_t& type, bool& cancelled);

    cShareClient* mClient; // owned (a reference)
    bool mListed = false;  // appended to the user's send list
};

// Receives one file from a peer, on the connection the share server accepted.
class cShareServerServiceSendFile : public cShareFileJob {
public:
    explicit cShareServerServiceSendFile(nSocket::cConnectionWin32* connection);
    // A stored job (no connection, no file): shows a past transfer.
    cShareServerServiceSendFile(cShareUser* user, cFileCache* file, const cWString& name, int32_t kind);
    ~cShareServerServiceSendFile() override;

    // The exchange; however it ends, the connection is closed at once.
    void Run() override;
    int32_t Execute() override;
    void OnError(int32_t code) override;

    // Reads the introduction of the sending user into the user: 0 or an error.
    int32_t ReadSenderUser(cShareUser& user);
    // Opens the completed received file on the user-interface thread: a project as the current document, a clip
    // into the current document (intoCurrent) or as a new document, a package through the custom-panel importer.
    int32_t OpenReceivedFile(bool intoCurrent);
    // The name the received file's document gets: the offered name made safe (nShare::SafeReceivedName), with the
    // project extension for a project.
    cWString DocumentName() const;
    // The bytes received, for checks: the in-memory file (null in a stored job).
    cFileCache* GetFile() const { return mFile; }

private:
    int32_t ReceiveInterruptible(uint32_t& type);
    // Waits for the local user's decision on the offer: 0 with the job accepted, cancelled or withdrawn (done set
    // for the last two), else the error that ends it.
    int32_t AwaitDecision(bool& done);

    nSocket::cConnectionWin32* mConnection; // one reference, or null
    int64_t mAnnouncedSize = 0;
    int64_t mReceived = 0;
};
