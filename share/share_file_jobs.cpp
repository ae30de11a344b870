/*
 * Carries one file from one user's program to another's over a socket, as a sending and a
 * receiving job that mirror each other. The sender introduces itself, offers name, size and kind,
 * waits for the receiving user's answer, then sends checksummed packets, each confirmed before the
 * next, and a closing message that is echoed. Both jobs keep their state in the atomic flags of a
 * common base, which the exchange polls between socket timeouts. The bytes of a completed receive
 * stay with its job and are opened from there as a project, clip or panel package.
 */
#include "share/share_file_jobs.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "document/file/project_file.h"
#include "document/shot.h"
#include "foundation/config_file.h"
#include "foundation/file_cache.h"
#include "foundation/file_path.h"
#include "foundation/system_folders.h"
#include "foundation/system_info.h"
#include "foundation/tag_file.h"
#include "foundation/user_interaction.h"
#include "network/socket_client.h"
#include "share/share_manager.h"
#include "share/share_server.h"
#include "share/share_user.h"

namespace {

// The offer has no type here, because the file kind itself is its message type. Cancel may come
// from either end. A wrong-packet message from the receiver asks for the same packet again; from
// the sender it means that it has given the packet up.
constexpr uint32_t kMessageIntroduce = nSocket::ProtocolType("susr");
constexpr uint32_t kMessageAccept = nSocket::ProtocolType("acpt");
constexpr uint32_t kMessagePacket = nSocket::ProtocolType("pckt");
constexpr uint32_t kMessagePacketGood = nSocket::ProtocolType("pkok");
constexpr uint32_t kMessagePacketWrong = nSocket::ProtocolType("pkwg");
constexpr uint32_t kMessageDone = nSocket::ProtocolType("sdfc");
constexpr uint32_t kMessageCancel = nSocket::ProtocolType("sfcc");
constexpr uint32_t kMessageSenderError = nSocket::ProtocolType("esnd");
constexpr uint32_t kMessageReceiverError = nSocket::ProtocolType("erpt");

// How long a sender may stay silent where it owes the next message, and how many offers may wait for the local
// user's decision at once (each holds a connection and a thread).
constexpr double kSenderSilenceSeconds = 60.0;
constexpr int32_t kMostWaitingOffers = 64;

// The lock guards both counts. The total is the sum of the counts by address, and an address with
// no waiting offer has no entry, so the map stays as small as the number of waiting offers.
struct cWaitingCounts {
    std::mutex lock;
    int32_t total = 0;
    std::map<std::u16string, int32_t> byAddress;
};

cWaitingCounts& WaitingCounts() {
    static cWaitingCounts* counts = new cWaitingCounts; // never destroyed: jobs may end while the program exits
    return *counts;
}

// Counts an offer as waiting for the decision while it exists, when there was room for it in all and for its peer
// address.
class cWaitingOffer {
public:
    explicit cWaitingOffer(const cWString& address) : mAddress(address.View()) {
        cWaitingCounts& counts = WaitingCounts();
        std::lock_guard<std::mutex> hold(counts.lock);
        // The lookup creates an entry of 0 for a new address. With 64 offers waiting already, an
        // offer from a new address is not admitted, and the erase below takes that entry out
        // again.
        int32_t& mine = counts.byAddress[mAddress];
        mAdmitted = counts.total < kMostWaitingOffers && mine < nShare::kShareMostWaitingOffersPerAddress;
        if (mAdmitted) {
            ++counts.total;
            ++mine;
        } else if (mine == 0) {
            counts.byAddress.erase(mAddress);
        }
    }
    // Gives back what the constructor counted and nothing for a refused offer. Copying is deleted
    // because a copy would give the same place back twice.
    ~cWaitingOffer() {
        if (!mAdmitted)
            return;
        cWaitingCounts& counts = WaitingCounts();
        std::lock_guard<std::mutex> hold(counts.lock);
        --counts.total;
        const auto found = counts.byAddress.find(mAddress);
        if (found != counts.byAddress.end() && --found->second <= 0)
            counts.byAddress.erase(found);
    }
    cWaitingOffer(const cWaitingOffer&) = delete;
    cWaitingOffer& operator=(const cWaitingOffer&) = delete;
    bool IsAdmitted() const { return mAdmitted; }

private:
    std::u16string mAddress;
    bool mAdmitted = false;
};

// An offer's message type doubles as its file kind, so the receiver puts it through this test
// before storing it as one.
bool IsFileKind(uint32_t type) {
    return int32_t(type) == kShareKindProject || int32_t(type) == kShareKindClip || int32_t(type) == kShareKindPackage;
}

} // namespace

namespace nShare {

// Both ends must compute this alike, as the receiver compares its result with the sender's. The
// unsigned arithmetic wraps at 32 bits: for the bytes 1, 2 the first step gives 1, the multiplier
// becomes 63689 * 378551 wrapped to 2634698159, and the result is 2634698161. No bytes give 0.
uint32_t ShareChecksum(const uint8_t* data, int32_t size) {
    uint32_t hash = 0;
    uint32_t a = 63689;
    for (int32_t i = 0; i < size; ++i) {
        hash = hash * a + data[i];
        a *= 378551u;
    }
    return hash;
}

cWString SafeReceivedName(const cWString& name) {
    // The last component after either separator; control characters and characters that other systems refuse in
    // names become "_".
    int32_t start = 0;
    for (int32_t i = 0; i < name.Length(); ++i)
        if (name[i] == u'/' || name[i] == u'\\')
            start = i + 1;
    cWString result;
    for (int32_t i = start; i < name.Length(); ++i) {
        const char16_t c = name[i];
        const bool refused = c < 0x20 || c == 0x7F || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
                             c == u'>' || c == u'|';
        // A zero character counts as refused and becomes "_", so it cannot end this little string
        // early.
        const char16_t kept[2] = {refused ? u'_' : c, 0};
        result += kept;
    }
    // Leading dots would hide the file or name a folder; trailing blanks and dots are lost on other systems.
    int32_t first = 0;
    while (first < result.Length() && (result[first] == u'.' || result[first] == u' '))
        ++first;
    // Replacing comes before trimming, so a leading tab stays as "_" while dots and blanks go:
    // "a/b:c?.txt. " gives "b_c_.txt". For ".." the first loop passes both characters, last stops
    // at first, and the empty rest becomes "received" below, as does a name that ends in a
    // separator.
    int32_t last = result.Length();
    while (last > first && (result[last - 1] == u'.' || result[last - 1] == u' '))
        --last;
    result = cWString(result.Mid(first, last - first));
    constexpr int32_t kLongestName = 200;
    if (result.Length() > kLongestName)
        result = cWString(result.Left(kLongestName));
    return result.IsEmpty() ? cWString(u"received") : result;
}

// Fills the user list with invented users and finished jobs. The jobs have neither file nor
// connection and are not started; SetOutcome puts them straight into their final state.
void AddDemonstrationUsers() {
    enum eOutcome { kDone, kCancelled, kFailed };
    const struct {
        int32_t user;
        bool sent; // a send job, else a receive job
        const char16_t* name;
        int32_t kind;
        double secondsAgo;
        eOutcome outcome;
    } records[] = {
        {1, true, u"Corvana World V2", kShareKindProject, 1000, kDone},
        {1, true, u"Clean Brush", kShareKindPackage, 600, kCancelled},
        {1, true, u"Clean Brush", kShareKindPackage, 580, kDone},
        {1, false, u"Clean Brush V2", kShareKindPackage, 500, kDone},
        {1, false, u"Clean Brush V3", kShareKindPackage, 300, kDone},
        {1, true, u"Intro V3.5", kShareKindClip, 0, kDone},
        {2, true, u"WaterColorBrush V1", kShareKindPackage, 900, kDone},
        {2, false, u"WaterColorBrush V1", kShareKindPackage, 800, kDone},
        {2, true, u"WaterColorBrush V2", kShareKindPackage, 680, kDone},
        {2, false, u"WaterColorBrush V2", kShareKindPackage, 530, kDone},
        {3, true, u"Final", kShareKindClip, 700, kCancelled},
        {3, true, u"Final", kShareKindClip, 650, kCancelled},
        {3, true, u"Final", kShareKindClip, 640, kDone},
        {3, true, u"Corvana World V1", kShareKindProject, 200, kDone},
        {4, false, u"CRV Tools Panel", kShareKindPackage, 10000, kDone},
        {4, false, u"Corvana World V2", kShareKindProject, 9500, kDone},
        {4, false, u"Intro Color", kShareKindClip, 7777, kCancelled},
        {4, false, u"Intro Color", kShareKindClip, 7770, kDone},
        {5, true, u"Corvana World V1", kShareKindProject, 530, kDone},
        {5, true, u"Corvana World V2", kShareKindProject, 420, kFailed},
        {5, true, u"Corvana World V2", kShareKindProject, 407, kDone},
        {5, true, u"Corvana World V3", kShareKindProject, 123, kDone},
    };
    // One reading serves every record, which keeps their distances exact: the cancelled "Clean
    // Brush" starts 20 seconds before the completed one.
    const double now = nOS::GetTime();
    for (int32_t i = 1; i <= 5; ++i) {
        cGUID id;
        id.Create();
        auto* user = new cShareUser(id, cWString::Format(u"0.0.0.%d", i), kShareAllowedServices,
                                    cWString::Format(u"Corvana_User %d", i), cWString());
        for (const auto& record : records) {
            if (record.user != i)
                continue;
            cShareFileJob* job = nullptr;
            if (record.sent) {
                auto* send = new cShareClientServiceSendFile(user, nullptr, record.name, record.kind);
                user->AddSendService(send);
                job = send;
            } else {
                auto* receive = new cShareServerServiceSendFile(user, nullptr, record.name, record.kind);
                user->AddReceiveService(receive);
                job = receive;
            }
            job->SetStartTime(now - record.secondsAgo);
            job->SetOutcome(record.outcome == kDone, record.outcome == kCancelled, record.outcome == kFailed);
        }
        // Each job holds a reference to its user, so a user the manager refuses must lose its jobs
        // first; the release below would otherwise leave it alive.
        if (!cShareManager::Get()->AddUser(user))
            user->PurgeServices(true);
        nBase::cRefCountObject::Release(user);
    }
}

} // namespace nShare

// ---- Common state ---------------------------------------------------------------------------------------------------

cShareFileJob::cShareFileJob(cShareUser* user, cFileCache* file, const cWString& name, int32_t kind)
    : cShareService(kShareServiceFile), mFile(file), mName(name), mKind(kind), mUser(user) {
    // The job has its own reference, so the user outlives it. A receiving job starts without a
    // user and takes one in Execute, once the sender is known.
    if (mUser != nullptr)
        mUser->AddRef();
}

// The job owns the file cache given to its constructor and deletes it here. The derived
// destructors have stopped the thread by now, so nothing reads the file or the user any longer.
cShareFileJob::~cShareFileJob() {
    delete mFile;
    nBase::cRefCountObject::Release(mUser);
}

// Sets the flags as a finished exchange leaves them. Acceptance follows from completion, and a
// cancelled job counts as decided here, just as in Load; a failed one is neither accepted nor
// decided.
void cShareFileJob::SetOutcome(bool completed, bool cancelled, bool failed) {
    mOffered.store(true);
    mAccepted.store(completed);
    mCompleted.store(completed);
    mCancelled.store(cancelled);
    mError.store(failed);
    mDecidedHere.store(completed || cancelled);
    mProgress.store(completed ? 1.0 : 0.0);
}

int64_t cShareFileJob::GetFileSize() const {
    return mFile != nullptr ? mFile->Size() : 0;
}

void cShareFileJob::NotifyChanged() {
    // A receiving job that has no user yet reports under an empty identifier.
    NotifyShareJobChanged(mUser != nullptr ? mUser->mAUID : cGUID(), mId);
}

void cShareFileJob::CloseFile() {
    // The bytes stay for a completed job (it may be opened); any other end drops them.
    if (mFile != nullptr && !mCompleted.load())
        mFile->Close();
}

// Acceptance, progress and the decision are not written, since Load derives them from the three
// outcome flags. The prefix keeps the keys of several jobs in one section apart.
void cShareFileJob::Save(cConfigFileInterface& config, const cWString& section, const cWString& prefix) {
    cShareService::Save(config, section, prefix);
    config.SetString(section, prefix + u"_filename", mName);
    config.SetInt(section, prefix + u"_filekind", mKind);
    config.SetBool(section, prefix + u"_completed", mCompleted.load());
    config.SetBool(section, prefix + u"_cancelled", mCancelled.load());
    config.SetBool(section, prefix + u"_error", mError.load());
}

void cShareFileJob::Load(cConfigFileInterface& config, const cWString& section, const cWString& prefix) {
    cShareService::Load(config, section, prefix);
    mName = config.GetString(section, prefix + u"_filename", u"");
    mKind = config.GetInt(section, prefix + u"_filekind", mKind);
    mCompleted.store(config.GetBool(section, prefix + u"_completed", false));
    mCancelled.store(config.GetBool(section, prefix + u"_cancelled", false));
    mError.store(config.GetBool(section, prefix + u"_error", false));
    // Completed or cancelled means the offer was decided. A job saved with all three flags false
    // was still running, so it falls through to the error below.
    mDecidedHere.store(mCompleted.load() || mCancelled.load());
    if (mCompleted.load()) {
        mAccepted.store(true);
        mProgress.store(1.0);
    } else if (!mCancelled.load()) {
        // A transfer under way when the program ended.
        mError.store(true);
    }
}

// ---- Sender ---------------------------------------------------------------------------------------------------------

cShareClientServiceSendFile::cShareClientServiceSendFile(cShareUser* user, cFileCache* file, const cWString& name,
                                                         int32_t kind)
    : cShareFileJob(user, file, name, kind), mClient(new cShareClient(user != nullptr ? user->mAddress : cWString())) {
    // A sending job counts as offered from the start. The file is set to mode 1, as
    // OpenReceivedFile does before it reads, and rewound because Execute reads on from the current
    // position.
    mOffered.store(true);
    if (mFile != nullptr) {
        mFile->SetMode(1);
        mFile->Rewind();
    }
}

cShareClientServiceSendFile::~cShareClientServiceSendFile() {
    // The thread must end first, since Execute uses the client and the file. It has to happen in
    // this destructor: by the time the base destructor runs, the part of the object that Execute
    // belongs to is gone.
    nOS::cThread::Stop();
    nBase::cRefCountObject::Release(mClient);
}

// Waits for the receiver's next message and looks at the stop and cancel flags after each receive
// timeout. There is no time limit, as the receiving user may take a while to decide. The type is
// set only when the result is 0 and cancelled is false, so callers test those two first.
int32_t cShareClientServiceSendFile::AwaitAnswer(uint32_t& type, bool& cancelled) {
    cancelled = false;
    for (;;) {
        if (IsInterrupted())
            return nShare::kShareSenderFailed;
        if (mCancelled.load()) {
            cancelled = true;
            CloseFile();
            // The caller passes this result on, so a local cancel whose message went out ends the
            // job with 0, as a normal end and not an error.
            return mClient->SendMessage(kMessageCancel);
        }
        nSocket::cProtocolHeader header;
        const int32_t result = mClient->ReceiveMessage(header);
        if (result == nSocket::kReceiveTimeOut)
            continue;
        if (result != 0)
            return result;
        type = header.type;
        return 0;
    }
}

// Returns 0 for a completed transfer and for one cancelled by either side; anything else is an
// error code of the kind OnError takes.
int32_t cShareClientServiceSendFile::Execute() {
    if (mFile == nullptr || mUser == nullptr)
        return nShare::kShareSenderFailed;
    int32_t result = mClient->Open();
    if (result != 0)
        return result;
    const int64_t size = mFile->Size();
    // An empty file is not offered. The receiver refuses a size of 0 too, and both sides divide by
    // the size for their progress.
    if (size <= 0)
        return nShare::kShareSenderFailed;
    result = mClient->SendMessage(nShare::kShareMessageSendFile);
    if (result != 0)
        return result;
    // The job enters the user's list only now that the connection is open and the first message
    // has gone out; a failure before this point leaves it unlisted.
    mUser->AddSendService(this);
    mListed = true;
    result = GetShareServer()->WriteLocalIdentity(*mClient);
    if (result == 0)
        result = mClient->SendMessage(kMessageIntroduce);
    if (result != 0)
        return result;
    // What is written first travels with the message sent next. The receiver gets the type first
    // and then reads the name and the size, so the order here must match its order there.
    mClient->WriteString(mName);
    mClient->WriteInt64(size);
    result = mClient->SendMessage(uint32_t(mKind));
    if (result != 0)
        return result;

    // The receiving user's decision.
    while (!mAccepted.load()) {
        uint32_t type = 0;
        bool cancelled = false;
        result = AwaitAnswer(type, cancelled);
        if (cancelled || result != 0)
            return result;
        // Before acceptance a cancel is the receiving user's refusal, which ends the job as
        // cancelled and without an error.
        if (type == kMessageCancel) {
            mCancelled.store(true);
            NotifyChanged();
            NotifyShareUserChanged(mUser->mAUID);
            return 0;
        }
        // An unexpected message ends the job with its own type as the error code.
        if (type != kMessageAccept)
            return int32_t(type);
        mAccepted.store(true);
    }
    NotifyChanged();

    std::vector<uint8_t> buffer(static_cast<size_t>(nShare::kSharePacketBytes));
    int64_t sent = 0;
    while (sent < size) {
        mProgress.store(double(sent) / double(size));
        NotifyChanged();
        // The last packet takes what is left: a file of two full packets and 10 bytes goes out as
        // full, full, 10. A shorter read is fine as well, because checksum, packet length and
        // position all follow count and not wanted.
        const int32_t wanted = int32_t(std::min<int64_t>(size - sent, nShare::kSharePacketBytes));
        const int32_t count = mFile->Read(buffer.data(), wanted);
        if (count <= 0)
            return nShare::kShareSenderFailed;
        const uint32_t checksum = nShare::ShareChecksum(buffer.data(), count);
        bool done = false;
        // Each round sends the same buffer again with the same checksum. If kSharePacketTries were
        // 3, a wrong answer to the first or second try would repeat the packet, and one to the
        // third would end the job.
        for (int32_t attempt = 1; !done; ++attempt) {
            if (IsInterrupted())
                return nShare::kShareSenderFailed;
            if (mCancelled.load()) {
                result = mClient->SendMessage(kMessageCancel);
                if (result != 0)
                    return result;
                CloseFile();
                return 0;
            }
            mClient->WriteUInt32(checksum);
            mClient->WriteUInt32(uint32_t(count));
            mClient->WriteBytes(buffer.data(), count);
            result = mClient->SendMessage(kMessagePacket);
            if (result != 0)
                return result;
            // Loops so that a further accept message can be passed over while the packet's own
            // answer is still to come; it does not count as a try.
            for (;;) {
                uint32_t type = 0;
                bool cancelled = false;
                result = AwaitAnswer(type, cancelled);
                if (cancelled || result != 0)
                    return result;
                if (type == kMessageAccept) {
                    mAccepted.store(true);
                    continue;
                }
                if (type == kMessageCancel) {
                    mCancelled.store(true);
                    CloseFile();
                    NotifyChanged();
                    return 0;
                }
                // This code keeps OnError from sending an error back to the side that has just
                // reported one.
                if (type == kMessageReceiverError)
                    return nShare::kShareReceiverFailed;
                if (type == kMessagePacketGood) {
                    done = true;
                } else if (attempt >= nShare::kSharePacketTries) {
                    return nShare::kSharePacketWrong;
                }
                break;
            }
        }
        // The position moves only after the receiver has confirmed the packet, so the progress
        // shows confirmed bytes.
        sent += count;
    }

    // mCompleted is still false, so this does let the bytes go. Every packet is confirmed by now
    // and none can be asked for again.
    CloseFile();
    result = mClient->SendMessage(kMessageDone);
    if (result != 0)
        return result;
    uint32_t type = 0;
    // AwaitAnswer is not used here, because a local cancel no longer counts once everything has
    // been sent: the flag is not looked at, and a late one is cleared when the echo arrives.
    for (;;) {
        if (IsInterrupted())
            return nShare::kShareSenderFailed;
        nSocket::cProtocolHeader header;
        result = mClient->ReceiveMessage(header);
        if (result == nSocket::kReceiveTimeOut)
            continue;
        if (result != 0)
            return result;
        type = header.type;
        break;
    }
    if (type != kMessageDone)
        return int32_t(type);
    mProgress.store(1.0);
    mCancelled.store(false);
    mError.store(false);
    // Stored after the others, so that whoever sees the job completed also finds the full progress
    // and no cancel or error.
    mCompleted.store(true);
    NotifyChanged();
    return 0;
}

// Records the failure, lets the file go and tells the receiver, unless the receiver was the one to
// report it. The client may not be open, as connecting can be what failed, and the result of this
// last message is ignored because the job has ended anyway.
void cShareClientServiceSendFile::OnError(int32_t code) {
    mError.store(true);
    NotifyChanged();
    CloseFile();
    if (code != nShare::kShareReceiverFailed && mClient->IsOpen())
        (void)mClient->SendMessage(code == nShare::kSharePacketWrong ? kMessagePacketWrong : kMessageSenderError);
    NotifyChanged();
}

// ---- Receiver -------------------------------------------------------------------------------------------------------

cShareServerServiceSendFile::cShareServerServiceSendFile(nSocket::cConnectionWin32* connection)
    : cShareFileJob(nullptr, new cFileCache(), cWString(), kShareKindProject), mConnection(connection) {
    // The job keeps the connection through its own reference until Run has finished with it. The
    // project kind given to the base is a starting value that the offer replaces.
    if (mConnection != nullptr)
        mConnection->AddRef();
}

// Makes a job without a connection, a mere row in the user's list such as AddDemonstrationUsers
// needs; Execute would turn it down at once.
cShareServerServiceSendFile::cShareServerServiceSendFile(cShareUser* user, cFileCache* file, const cWString& name,
                                                         int32_t kind)
    : cShareFileJob(user, file, name, kind), mConnection(nullptr) {
    mOffered.store(true);
}

cShareServerServiceSendFile::~cShareServerServiceSendFile() {
    // Run releases the connection and clears the pointer on the job's thread, so the thread must
    // have ended before the pointer is used here.
    nOS::cThread::Stop();
    nBase::cRefCountObject::Release(mConnection);
}

void cShareServerServiceSendFile::Run() {
    // Must return before the rest: the connection is in use until then, and the error and accept
    // flags tested below have their final values only afterwards.
    cShareService::Run();
    // However the exchange ended, the peer's connection goes now, not with the job's row.
    nBase::cRefCountObject::Release(mConnection);
    mConnection = nullptr;
    // An offer that failed before the local user took it leaves nothing behind: it goes from its user's list (unless
    // the panel shows its row) and the job disposes of itself.
    if (mUser != nullptr && mError.load() && !mAccepted.load() && mUser->TakeReceiveService(this)) {
        // TakeReceiveService stands last in the condition because it changes the list. The job may
        // delete itself only once the list has let go of it, or the list would keep a dangling
        // pointer.
        SetAutoDelete();
        NotifyShareJobsChanged();
        nShare::RequestShareButtonRefresh();
    }
}

// Waits for one message, with a fresh 60 seconds at each call, so a long file is no problem as
// long as its packets keep coming. The monotonic clock keeps the limit right when the system time
// is changed. Limit and stop flag are looked at between receive timeouts, so the end can come up
// to one timeout late.
int32_t cShareServerServiceSendFile::ReceiveInterruptible(uint32_t& type) {
    // A sender of this program sends its next message at once; one that keeps the connection silent loses it.
    const double end = nOS::GetMonotonicTime() + kSenderSilenceSeconds;
    for (;;) {
        if (IsInterrupted() || nOS::GetMonotonicTime() > end)
            return nShare::kShareReceiverFailed;
        nSocket::cProtocolHeader header;
        const int32_t result = mConnection->ReceiveMessage(header);
        if (result == nSocket::kReceiveTimeOut)
            continue;
        if (result != 0)
            return result;
        type = header.type;
        return 0;
    }
}

// Fills the user from the introduction. The message has to be received before its fields can be
// read. The address comes from the connection itself and not from what the peer writes.
int32_t cShareServerServiceSendFile::ReadSenderUser(cShareUser& user) {
    uint32_t type = 0;
    int32_t result = ReceiveInterruptible(type);
    if (result != 0)
        return result;
    if (type == kMessageSenderError)
        return nShare::kShareSenderFailed;
    const cWString address = mConnection->GetSenderAddress();
    if (address.IsEmpty())
        return nShare::kShareReceiverFailed;
    user.mAddress = address;
    uint32_t allowed = 0;
    result = nShare::ReadIdentity(*mConnection, user.mAUID, allowed, user.mName);
    if (result != 0)
        return result;
    user.mAllowedServices = int32_t(allowed);
    return 0;
}

// Works in four stages: identify the sender and list the job under it, read the offer, wait for
// the local decision, and take packets until the sender is done or someone cancels. A failure
// before the job is listed sets automatic deletion, since no list would dispose of it.
int32_t cShareServerServiceSendFile::Execute() {
    if (mConnection == nullptr || mFile == nullptr)
        return nShare::kShareReceiverFailed;
    // A provisional user with one reference, which every path below releases. It goes into the
    // manager's list only if nobody with its identifier is there; otherwise the listed user takes
    // its place.
    auto* sender = new cShareUser();
    int32_t result = ReadSenderUser(*sender);
    if (result != 0) {
        nBase::cRefCountObject::Release(sender);
        // Not listed under any user: the job disposes of itself.
        SetAutoDelete();
        return result;
    }
    cShareManager* manager = cShareManager::Get();
    {
        // Held from the lookup until the job is in the list. Without it the user could go before
        // the job has its reference, and two offers arriving together could both see one free
        // place and both take it.
        nOS::cProcessLockGuard hold(cShareManager::GetLock());
        cShareUser* listed = manager->FindUser(sender->mAUID);
        if (listed == nullptr && manager->AddUser(sender))
            listed = sender;
        if (listed == nullptr) {
            // This machine's own address, or no room for the sender (its address's users are all busy): nothing
            // would show the offer.
            if (!nShare::IsLocalAddress(sender->mAddress))
                nShare::NoteRefusedOffer(sender->mAddress);
            nBase::cRefCountObject::Release(sender);
            SetAutoDelete();
            return nShare::kShareReceiverFailed;
        }
        // Counts as a sign of life even when the offer is refused just below for too many running
        // transfers.
        listed->mLastSeen = nOS::GetMonotonicTime();
        if (listed->CountRunningReceiveJobs() >= nShare::kShareMostRunningReceivesPerUser) {
            // One peer's transfers at a time have a bound: this one is refused unlisted.
            nShare::NoteRefusedOffer(sender->mAddress);
            nBase::cRefCountObject::Release(sender);
            SetAutoDelete();
            return nShare::kShareReceiverFailed;
        }
        // The job's reference is taken before the provisional one is released below, which matters
        // when both are the same user.
        mUser = listed;
        mUser->AddRef();
        mUser->AddReceiveService(this);
    }
    nBase::cRefCountObject::Release(sender);
    if (mUser->mSelected)
        NotifyShareJobsChanged();
    if (nShare::Hooks().playShareSound != nullptr)
        nShare::Hooks().playShareSound();
    nShare::RequestShareButtonRefresh();

    // The offer.
    uint32_t type = 0;
    result = ReceiveInterruptible(type);
    if (result != 0)
        return result;
    if (type == kMessageSenderError)
        return nShare::kShareSenderFailed;
    if (!IsFileKind(type))
        return nShare::kShareReceiverFailed;
    mKind = int32_t(type);
    result = mConnection->ReadString(mName);
    if (result == 0)
        result = mConnection->ReadInt64(mAnnouncedSize);
    if (result != 0)
        return result;
    // Zero and negative sizes end here, before the size is used as the divisor of the progress.
    if (mAnnouncedSize <= 0)
        return nShare::kShareReceiverFailed;
    if (mAnnouncedSize > nShare::kMaxReceivedFileBytes) {
        nShare::ReportShareProblem(nShare::kShareProblemTooLarge, mName);
        return nShare::kShareReceiverFailed;
    }
    // Set after the kind, name and size, so that whoever sees the offer finds all three filled in.
    mOffered.store(true);
    NotifyChanged();
    mFile->SetMode(2);

    // The local user's decision; meanwhile the sender may only withdraw or fail.
    bool decided = false;
    // With a result of 0, decided tells a cancel by either side, which ends the job without an
    // error, from an acceptance, after which the packets follow.
    result = AwaitDecision(decided);
    if (result != 0 || decided)
        return result;

    std::vector<uint8_t> packet;
    for (;;) {
        result = ReceiveInterruptible(type);
        if (result != 0)
            return result;
        if (type == kMessageSenderError || type == kMessagePacketWrong)
            return type == kMessageSenderError ? nShare::kShareSenderFailed : nShare::kSharePacketWrong;
        if (type == kMessagePacket) {
            mProgress.store(double(mReceived) / double(mAnnouncedSize));
            NotifyChanged();
            uint32_t checksum = 0;
            uint32_t count = 0;
            result = mConnection->ReadUInt32(checksum);
            if (result == 0)
                result = mConnection->ReadUInt32(count);
            if (result != 0)
                return result;
            // Every packet within the bound and the file within its announced size: a peer that lies about
            // either loses only this transfer.
            if (count == 0 || count > uint32_t(nShare::kSharePacketBytes) ||
                mReceived + int64_t(count) > mAnnouncedSize) {
                nShare::ReportShareProblem(nShare::kShareProblemBadPacket, mName);
                return nShare::kShareReceiverFailed;
            }
            // The count is now between 1 and the packet limit, which bounds the buffer and the
            // cast to a signed number. With 100 bytes announced and 90 received, a count of 20 has
            // been refused, as 110 is more than 100.
            packet.resize(count);
            result = mConnection->ReadBytes(packet.data(), int32_t(count));
            if (result != 0)
                return result;
            // Looked at only after the packet's bytes have been read, so that no unread rest is
            // left in front of the next message. The cancel takes the place of the good or wrong
            // answer the sender is waiting for.
            if (mCancelled.load()) {
                result = mConnection->SendMessage(kMessageCancel);
                if (result != 0)
                    return result;
                CloseFile();
                NotifyChanged();
                return 0;
            }
            if (nShare::ShareChecksum(packet.data(), int32_t(count)) != checksum) {
                // Nothing is written and mReceived stays, so the repeated packet lands where this
                // one would have.
                result = mConnection->SendMessage(kMessagePacketWrong);
            } else {
                if (mFile->Write(packet.data(), int32_t(count)) != int32_t(count))
                    return nShare::kShareReceiverFailed;
                mReceived += count;
                result = mConnection->SendMessage(kMessagePacketGood);
            }
            if (result != 0)
                return result;
            continue;
        }
        if (type == kMessageDone) {
            result = mConnection->SendMessage(kMessageDone);
            if (result != 0)
                return result;
            mProgress.store(1.0);
            mCancelled.store(false);
            mError.store(false);
            mCompleted.store(true);
            NotifyChanged();
            nShare::RequestShareButtonRefresh();
            return 0;
        }
        if (type == kMessageCancel) {
            mCancelled.store(true);
            CloseFile();
            NotifyChanged();
            return 0;
        }
        return nShare::kShareReceiverFailed;
    }
}

// Waits until the local user accepts or cancels, the sender withdraws or fails, or the time runs
// out. Needs mUser to be set. Acceptance gives 0 with done false; a cancel by either side sets
// done.
int32_t cShareServerServiceSendFile::AwaitDecision(bool& done) {
    done = false;
    // Holds the offer's place for as long as this method runs and gives it back on every return,
    // so a transfer under way no longer counts as waiting.
    const cWaitingOffer waiting(mUser->mAddress);
    if (!waiting.IsAdmitted()) {
        nShare::NoteRefusedOffer(mUser->mAddress);
        return nShare::kShareReceiverFailed;
    }
    const double end = nOS::GetMonotonicTime() + nShare::kShareOfferWaitSeconds;
    for (;;) {
        if (IsInterrupted())
            return nShare::kShareReceiverFailed;
        // Tested before the acceptance, so a job that has both flags set is cancelled.
        if (mCancelled.load()) {
            CloseFile();
            const int32_t result = mConnection->SendMessage(kMessageCancel);
            nShare::RequestShareButtonRefresh();
            NotifyChanged();
            done = true;
            return result;
        }
        if (mAccepted.load()) {
            const int32_t result = mConnection->SendMessage(kMessageAccept);
            if (result != 0)
                return result;
            nShare::RequestShareButtonRefresh();
            NotifyChanged();
            return 0;
        }
        // An offer nobody answers does not hold its place for ever.
        if (nOS::GetMonotonicTime() > end)
            return nShare::kShareReceiverFailed;
        // Also serves as the pause of this loop: a timeout leads back to the flags above, so a
        // decision is noticed after one timeout at the latest.
        nSocket::cProtocolHeader header;
        const int32_t result = mConnection->ReceiveMessage(header);
        if (result == nSocket::kReceiveTimeOut)
            continue;
        if (result != 0)
            return result;
        if (header.type == kMessageSenderError)
            return nShare::kShareSenderFailed;
        // The sender has nothing else to say before it is accepted; a packet at this point ends
        // the job as an error.
        if (header.type != kMessageCancel)
            return nShare::kShareReceiverFailed;
        mCancelled.store(true);
        NotifyChanged();
        NotifyShareUserChanged(mUser->mAUID);
        CloseFile();
        nShare::RequestShareButtonRefresh();
        done = true;
        return 0;
    }
}

// Tells the sender about the failure unless the news came from the sender, either as its own error
// or as a packet it gave up. The connection is null when Execute stopped for lack of one.
void cShareServerServiceSendFile::OnError(int32_t code) {
    mError.store(true);
    NotifyChanged();
    nShare::RequestShareButtonRefresh();
    CloseFile();
    if (code != nShare::kShareSenderFailed && code != nShare::kSharePacketWrong && mConnection != nullptr)
        (void)mConnection->SendMessage(kMessageReceiverError);
}

namespace {

constexpr uint32_t kTextClipSizeDiffers = 74051;

// A received clip: into a new shot at the end of the current document when its size matches (else a warning, and
// the new shot stays empty), or as a new document of the clip's format.
int32_t OpenReceivedClip(cFileCache& file, bool intoCurrent) {
    cStoryboard* current = GetCurrentStoryboard();
    // Without a current document the clip is read into a scratch one, which goes again once the clip is copied.
    cStoryboard* scratch = nullptr;
    cStoryboard* reader = current;
    if (reader == nullptr) {
        scratch = new cStoryboard(64, 64, 24.0, 1.0, 0, 0, true);
        reader = scratch;
    }
    cStoryboard::cShot* shot = reader->InsertShot(reader->CountShots(), false);
    cTagFile tags(&file, true);
    auto* clip = new cStoryboard::cDrawing(shot, tags);
    cMultiProject* content = clip->GetContent();
    // No content means the file could not be read as a clip; the clip, its shot and the scratch
    // document go again, in that order.
    if (content == nullptr) {
        delete clip;
        reader->RemoveShot(shot);
        delete scratch;
        return nShare::kShareNotOpened;
    }
    if (intoCurrent && current != nullptr) {
        if (content->mWidth == current->GetWidth() && content->mHeight == current->GetHeight()) {
            current->InsertDrawing(shot, clip, 0, true);
            current->ActivateDrawing(clip);
        } else {
            nBase::nUserInteraction::WarningDefaultButton(GetLocalizedText(kTextClipSizeDiffers));
            delete clip;
        }
        return 0;
    }
    // The frame rate of the current document is taken over when it is positive, so a clip opened
    // beside a 25 fps document gets 25; otherwise 24 is used.
    const double frameRate = current != nullptr && current->GetFrameRate() > 0.0 ? current->GetFrameRate() : 24.0;
    auto* document = new cStoryboard(content->mWidth, content->mHeight, frameRate, content->mPixelAspect,
                                     content->mFieldOrder, 0, true);
    cStoryboard::cShot* target = document->InsertShot(0, false);
    const int32_t pasted = document->PasteDrawing(clip, target, 0);
    // The clip's content supplied the new document's size and the drawing to paste, so the clip
    // goes only now, followed by its shot and then the scratch document that holds the shot. With
    // a current document scratch is null and its delete does nothing.
    delete clip;
    reader->RemoveShot(shot);
    delete scratch;
    if (pasted != 0 || target->CountDrawings() == 0) {
        delete document;
        return nShare::kShareNotOpened;
    }
    // Reached only when a drawing has arrived in the new document; the failure above deletes that
    // document before it is made current.
    SetCurrentStoryboard(document);
    document->ActivateDrawing(target->GetDrawing(0));
    return 0;
}

} // namespace

// The name under which the received file is opened: a project called "Intro" becomes "Intro.crvp",
// "Intro.CRVP" stays because case is ignored, and the other kinds get no extension.
cWString cShareServerServiceSendFile::DocumentName() const {
    cWString safeName = nShare::SafeReceivedName(mName);
    // A project keeps its file-name extension, so that saving it writes a project file.
    if (mKind == kShareKindProject && !cFilePath(safeName).GetExtension().EqualsNoCase(u".crvp"))
        safeName += u".crvp";
    return safeName;
}

// Opens the bytes of a completed receive by their kind. Gives 0 when opened, kShareNoFile when
// there is nothing to open or nothing to open it with, and kShareNotOpened when a project or clip
// cannot be read. intoCurrent matters for clips alone.
int32_t cShareServerServiceSendFile::OpenReceivedFile(bool intoCurrent) {
    if (mFile == nullptr || !mCompleted.load())
        return nShare::kShareNoFile;
    // Writing the packets, or an earlier opening, has left the position further on, so reading
    // must start again from the first byte.
    mFile->Rewind();
    mFile->SetMode(1);
    const cWString safeName = DocumentName();
    if (mKind == kShareKindProject) {
        cStoryboard* document = OpenProjectFromStream(*mFile);
        if (document == nullptr)
            return nShare::kShareNotOpened;
        // Not written anywhere until the user saves it: the name is kept as a path in the receive folder.
        cFilePath path = nShare::ReceiveFolder();
        path.AppendComponent(safeName);
        document->SetFilePath(path);
        return 0;
    }
    if (mKind == kShareKindClip)
        return OpenReceivedClip(*mFile, intoCurrent);
    if (mKind == kShareKindPackage) {
        // Panel packages are imported through a hook that need not be set. When it is, its own
        // result goes back to the caller.
        if (nShare::Hooks().importPanelPackage == nullptr)
            return nShare::kShareNoFile;
        return nShare::Hooks().importPanelPackage(*mFile, safeName);
    }
    return nShare::kShareNoFile;
}
