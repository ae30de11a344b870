#include "panels/update/change_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/localisation.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "network/testing/stand_in_web_server.h"

namespace {

// Two sections, the second without link or changes; a good parse must count both.
const char kChangeLogNews[] =
    "<root><error code=\"0\"/><update exists=\"1\" version=\"11.2.0\">"
    "<section version=\"11.2.0\" link=\"https://www.corvana.org/news\">"
    "<change><title>Fill</title><description>Faster.</description></change></section>"
    "<section version=\"11.1.0\"/></update></root>";
const char kChangeLogNothingNew[] = "<root><error code=\"0\"/><update exists=\"0\"/></root>";

std::vector<std::string> gChangeLogWarnings;

void KeepChangeLogWarning(const cWString& message, const cWString&) {
    gChangeLogWarnings.push_back(Narrow(message));
}

void SetChangeLogText(uint32_t id, const char* text) {
    SetLocalizedText(nullptr, id, text, 0, Wide(text));
}

class ChangeLogCheck : public ::testing::Test {
protected:
    void SetUp() override {
        gChangeLogWarnings.clear();
        nBase::nUserInteraction::SetWarningHook(&KeepChangeLogWarning);
        // %08X shows a code as eight hexadecimal digits, the form the expected warnings use. The
        // notification's own texts are not loaded, because the manual check does not use them.
        SetChangeLogText(11074210, "request failed %08X");
        SetChangeLogText(11074211, "reply unreadable %08X");
        SetChangeLogText(11074215, "is newer");
        SetChangeLogText(11074218, "newest already");
        SetChangeLogText(2, "en");
    }
    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        FreeAllLocalizedTextTables();
    }
    nWebTesting::cStandInWebServer mServer;
};

} // namespace

TEST_F(ChangeLogCheck, AsksTheUpdateServerWithTheProgramsParametersOverTheBuiltInRoot) {
    cChangeLog model;
    mServer.Answer(200, kChangeLogNothingNew);
    ASSERT_EQ(model.Request(), 0);
    ASSERT_EQ(mServer.Transfers().size(), 1u);
    const cWebTransfer& transfer = mServer.Transfers()[0];
    const std::string address(transfer.address.View());
    // rfind with start 0 can match only at the beginning, so this tests a prefix. It ends at
    // "version=" and leaves the number itself open.
    EXPECT_EQ(address.rfind(std::string(cChangeLog::kUpdateAddress) + "?platform=kLinux&architecture=k64&"
                            "processor=kX86&distribution=&version=",
                            0),
              0u)
        << address;
    EXPECT_NE(address.find("&language=en"), std::string::npos) << address;
    EXPECT_EQ(transfer.method, 0) << "a GET";
    EXPECT_EQ(transfer.certificateId, 1);
    EXPECT_EQ(std::string(transfer.userAgent.View()), Narrow(GetUserAgentText()));
    EXPECT_NE(std::string(transfer.userAgent.View()).find("-64 bits) en "), std::string::npos);
}

// Every outcome of the manual check, one warning each; a failed request keeps what the last good reply gave, a
// failed parse empties it.
TEST_F(ChangeLogCheck, TheManualCheckReportsEveryOutcome) {
    // A failure other than 0 makes the transfer itself fail with that code, and status and body
    // are then not served. The last two members are the model's state after the check.
    struct cCase {
        int32_t status;
        int32_t failure;
        const char* body;
        const char* warning;
        const char* newest;
        size_t sections;
    };
    // Codes can be read from their digits: 0194 in 72710194 is 404, and 70617273 spells "pars",
    // kReplyUnreadable. The order matters: rows two to four still expect the two sections of the
    // first row, the error reply empties them, and the next good reply fills them again.
    const cCase cases[] = {
        {200, 0, kChangeLogNews, "11.2.0\nis newer", "11.2.0", 2},
        {404, 0, "gone", "request failed 72710194", "11.2.0", 2},
        {0, kWebNoClient, "", "request failed 70660001", "11.2.0", 2},
        {200, 0, "Service unavailable", "request failed 70617273", "11.2.0", 2},
        {200, 0, "<root><error code=\"3\"/></root>", "reply unreadable 6572636F", "", 0},
        {200, 0, kChangeLogNews, "11.2.0\nis newer", "11.2.0", 2},
        {200, 0, kChangeLogNothingNew, "newest already", "", 0},
    };
    cChangeLog model;
    for (const cCase& c : cases) {
        if (c.failure != 0)
            mServer.Fail(c.failure);
        else
            mServer.Answer(c.status, c.body);
        // Emptied for each row, so the comparison with a list of one also shows that no second
        // warning was given.
        gChangeLogWarnings.clear();
        model.CheckNow();
        EXPECT_EQ(gChangeLogWarnings, std::vector<std::string>{c.warning}) << c.body;
        EXPECT_EQ(Narrow(model.NewestVersion()), c.newest) << c.body;
        EXPECT_EQ(model.Sections().size(), c.sections) << c.body;
        EXPECT_EQ(model.HasSections(), c.sections > 0) << c.body;
    }
}
