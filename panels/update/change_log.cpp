/*
 * Fetches the change log from the update server, reads it into the model and tells the user the
 * outcome. At start-up a check thread runs Request and then Parse and raises a done flag; a poller
 * in the main loop sees the flag, takes itself off the loop and shows the notification, so that is
 * not done on the check thread. The manual check takes the same two steps on its caller's thread
 * and reports through a warning. Both paths write the same model, so the manual one first waits
 * until the running flag has fallen.
 */
#include "panels/update/change_log.h"

#include <cstring>

#include "config/localisation.h"
#include "config/product.h"
#include "foundation/registry.h"
#include "foundation/thread.h"
#include "foundation/user_interaction.h"
#include "gui/cursor_shapes.h"
#include "gui/modal_loop.h"
#include "gui/notifications.h"
#include "network/web_request.h"

namespace {

// Ids of localised texts. The two failure texts are format strings that take a result code, and
// the link text is one that takes the version, so a translation must keep the matching
// placeholder.
constexpr uint32_t kTextRequestFailed = 11074210;
constexpr uint32_t kTextReplyUnreadable = 11074211;
constexpr uint32_t kTextNewerVersion = 11074215;
constexpr uint32_t kTextNewerVersionLink = 11074216;
constexpr uint32_t kTextNewerVersionLines = 11074217;
constexpr uint32_t kTextNewestAlready = 11074218;
constexpr int32_t kNotificationPlacement = 10;
constexpr int32_t kChangeLogWaitCursor = 2;

// Set by the check thread once the model holds the start-up check's results (release), read by the poller
// (acquire).
std::atomic<bool> gUpdateCheckDone{false};

nAITools::cNotification& UpdateNotification() {
    static nAITools::cNotification* notification = new nAITools::cNotification();
    return *notification;
}

class cThreadCheck : public nOS::cThread {
public:
    explicit cThreadCheck(cChangeLog* model) : nOS::cThread(u"cChangeLog::ThreadCheck"), mModel(model) {}
    void Run() override {
        mModel->RunCheck();
        // The release order matters: the done flag rises after the results are written, and the
        // running flag falls as the thread's last use of the model, which is what CheckNow waits
        // for.
        gUpdateCheckDone.store(true, std::memory_order_release);
        mModel->mCheckRunning.store(false, std::memory_order_release);
    }

private:
    cChangeLog* mModel;
};

void PollUpdateCheck(void* object) {
    if (!gUpdateCheckDone.load(std::memory_order_acquire))
        return;
    // The done flag stays true for good, so a poller left in the loop would show the result again
    // on every pass.
    RemoveMainLoopCallback(cCallbackFunctor{&PollUpdateCheck, object, nullptr});
    static_cast<cChangeLog*>(object)->ShowResult();
}

cWString ProductText(const char* narrow) {
    return MultiByteToWString(narrow, 1);
}

} // namespace

cWString GetUserAgentText() {
    cWString text = ProductText(GetProductName());
    text += u" (";
    text += GetVersionText(0);
    text += cWString::Format(u"-%d bits", 64);
    text += u") ";
    text += GetLocalizedText(2);
    text += u" ";
    text += ProductText(GetBuildDate());
    text += u" Linux";
    return text;
}

cChangeLog::cChangeLog() {
    mSections.reserve(16);
}

int32_t cChangeLog::Request() {
    cWebRequest request(GetUserAgentText());
    request.SetURL(cByteString(kUpdateAddress));
    const cWString distribution =
        GetRegistryString(FourCC("auch"), GetProductName(), "distribution", cWString());
    const struct {
        const char16_t* key;
        cWString value;
    } parameters[] = {
        {u"platform", cWString(u"kLinux")},     {u"architecture", cWString(u"k64")},
        {u"processor", cWString(u"kX86")},      {u"distribution", distribution},
        {u"version", GetVersionText(0)},        {u"language", GetLocalizedText(2)},
    };
    // The first parameter that is refused ends the request with its code, before Perform has sent
    // anything.
    for (const auto& parameter : parameters)
        if (const int32_t failed = request.AddParameter(cWString(parameter.key), parameter.value); failed != 0)
            return failed;
    const int32_t result = request.Perform(0, 1);
    if (result != 0)
        return result;
    // The body up to its first NUL.
    const char* body = request.Response().Text();
    // The old document is dropped only here, after the transfer has succeeded. The newest version
    // and the sections are not touched by Request; Parse replaces them.
    mDocument.Clear();
    if (mDocument.Parse(body, std::strlen(body)) != nXml::kXmlOk)
        return kReplyUnreadable;
    return 0;
}

int32_t cChangeLog::Parse() {
    return ReadChangeLogReply(mDocument, &mNewestVersion, &mSections);
}

void cChangeLog::RunCheck() {
    // After a failed request Parse is skipped and mParseResult keeps its former value, so readers
    // must look at mRequestResult first.
    mRequestResult = Request();
    if (mRequestResult == 0)
        mParseResult = Parse();
}

void cChangeLog::ShowResult() {
    // Comes before the early returns, so a failed request or a reply without sections does not
    // leave an older notification up.
    UpdateNotification().Close();
    if (mRequestResult != 0)
        return;
    nAITools::cNotification::cContent content;
    if (mParseResult != 0) {
        content.AddText(cWString::Format(GetLocalizedText(kTextReplyUnreadable).Text(), mParseResult));
    } else if (HasSections()) {
        content.AddUrl(cWString(kNewVersionPage),
                       cWString::Format(GetLocalizedText(kTextNewerVersionLink).Text(), mNewestVersion.Text()));
        content.AddText(GetLocalizedText(kTextNewerVersionLines));
    } else {
        return;
    }
    UpdateNotification().Notify(kNotificationPlacement, content);
}

void cChangeLog::CheckNow() {
    int32_t cursor = 0;
    PushCursor(cursor, kChangeLogWaitCursor);
    // The acquire load pairs with the release store at the end of the thread's Run, so the
    // thread's writes to the model are complete before Request starts on it again.
    while (mCheckRunning.load(std::memory_order_acquire))
        nOS::Sleep(20);
    mRequestResult = Request();
    if (mRequestResult == 0)
        mParseResult = Parse();
    cWString message;
    if (mRequestResult != 0)
        message = cWString::Format(GetLocalizedText(kTextRequestFailed).Text(), mRequestResult);
    else if (mParseResult != 0)
        message = cWString::Format(GetLocalizedText(kTextReplyUnreadable).Text(), mParseResult);
    else if (HasSections())
        message = mNewestVersion + u"\n" + GetLocalizedText(kTextNewerVersion);
    else
        message = GetLocalizedText(kTextNewestAlready);
    nBase::nUserInteraction::WarningDefaultButton(message);
    PopCursor(cursor);
}

cChangeLog* GetChangeLog() {
    static cChangeLog* model = new cChangeLog();
    return model;
}

bool StartUpdateCheck(cChangeLog* model) {
    AddMainLoopCallback(cCallbackFunctor{&PollUpdateCheck, model, nullptr});
    auto* thread = new cThreadCheck(model);
    thread->SetAutoDelete();
    // Set before Start because the thread clears the flag itself. Set afterwards, it could
    // overwrite the clearing by a quick thread, stay true, and keep CheckNow waiting for ever.
    model->mCheckRunning.store(true, std::memory_order_release);
    if (thread->Start())
        return true;
    // No thread runs that could clear the flag or delete the object at its end, so both are done
    // here.
    model->mCheckRunning.store(false, std::memory_order_release);
    delete thread;
    return false;
}

bool IsUpdateCheckDone() {
    return gUpdateCheckDone.load(std::memory_order_acquire);
}

void CloseUpdateNotification() {
    UpdateNotification().Close();
}

bool IsUpdateNotificationOpen() {
    return UpdateNotification().mRequester != nullptr;
}
