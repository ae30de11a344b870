#pragma once
// The update check: at every start-up a thread of its own asks the maker's update server whether a newer version
// exists and what changed in each version; once it has finished the user-interface thread shows a notification for
// a newer version or for a reply it could not read (failures of the request itself stay silent). The preferences
// panel's check button runs the same check at once and reports every outcome. The model keeps the last reply and
// its versions for the help menu and the change-log panel.
#include <atomic>
#include <cstdint>
#include <vector>

#include "foundation/result_code.h"
#include "foundation/wide_string.h"
#include "network/change_log_reply.h"
#include "network/xml_reader.h"

class cChangeLog {
public:
    // The reply is no well-formed XML document.
    static constexpr int32_t kReplyUnreadable = FourCC("pars");
    // Where the check asks, and the page for the new version that the notification and the help menu open.
    static constexpr const char* kUpdateAddress = "https://update.corvana.org/changelog";
    static constexpr const char16_t* kNewVersionPage = u"https://www.corvana.org/download/";

    cChangeLog();

    // Asks the server (blocking, on the calling thread) and reads the reply text into the document: 0, a failure of
    // the transfer (the web request's codes) or kReplyUnreadable. On a failure the previous document, newest version
    // and sections stay.
    int32_t Request();
    // Reads the document into the newest version and the sections: 0 or the reply's failure codes.
    int32_t Parse();

    bool HasSections() const { return !mSections.empty(); }
    const cWString& NewestVersion() const { return mNewestVersion; }
    const std::vector<cChangeLogSection>& Sections() const { return mSections; }
    int32_t RequestResult() const { return mRequestResult; }
    int32_t ParseResult() const { return mParseResult; }

    // The start-up check's outcome as a notification (user-interface thread).
    void ShowResult();
    // The check at once, on the user-interface thread, with the wait cursor; one warning tells the outcome. A
    // start-up check still running is waited for first, so that only one check writes the model at a time.
    void CheckNow();

    // Run by the check thread: request, parse, then the done flag.
    void RunCheck();
    // The start-up check is running: set when its thread starts, cleared when it has finished.
    std::atomic<bool> mCheckRunning{false};

private:
    int32_t mRequestResult = 0;
    int32_t mParseResult = 0;
    nXml::cDocument mDocument;
    cWString mNewestVersion;
    std::vector<cChangeLogSection> mSections;
};

// The program's one model, made on first use and kept until exit.
cChangeLog* GetChangeLog();

// The start-up check: registers the poller that shows the result once the thread is done, and starts the thread
// ("cChangeLog::ThreadCheck", deleting itself when it ends). True when the thread started.
bool StartUpdateCheck(cChangeLog* model);
// Whether the start-up check has finished (set once, never cleared).
bool IsUpdateCheckDone();
// Closes the program-wide update notification.
void CloseUpdateNotification();
// Whether the update notification is showing.
bool IsUpdateNotificationOpen();

// The user agent of the program's web requests: product name, " (", the version of three numbers, "-64 bits",
// ") ", the language, a blank, the build date, a blank and the platform.
cWString GetUserAgentText();
