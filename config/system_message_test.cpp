#include "config/system_message.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/user_interaction.h"

namespace {

// Standard error sent to another descriptor for the length of one scope.
class cRedirectedError {
public:
    explicit cRedirectedError(int target) {
        std::fflush(stderr);
        mSaved = dup(2);
        dup2(target, 2);
    }
    ~cRedirectedError() {
        std::fflush(stderr);
        dup2(mSaved, 2);
        close(mSaved);
    }
    cRedirectedError(const cRedirectedError&) = delete;
    cRedirectedError& operator=(const cRedirectedError&) = delete;

private:
    int mSaved;
};

std::string ReadAll(int fd) {
    std::string text;
    char buffer[256];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, size_t(got));
    }
    return text;
}

int32_t gHookCalls = 0;
int32_t CountingBox(const cWString&) {
    ++gHookCalls;
    return 7;
}

TEST(SystemMessageTest, ConsoleWarningGoesToStandardError) {
    struct cCase {
        const char16_t* text;
        std::string written;
    };
    const std::vector<cCase> cases = {
        {u"*.corvana.loc : file not found (123)", "*.corvana.loc : file not found (123)\n"},
        {u"caf\u00e9", "caf\xC3\xA9\n"},
        {u"", "\n"},
    };
    for (const cCase& c : cases) {
        FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        {
            cRedirectedError redirect(fileno(file));
            EXPECT_EQ(ShowSystemWarning(c.text), 1);
        }
        lseek(fileno(file), 0, SEEK_SET);
        // Not a terminal: no bell.
        EXPECT_EQ(ReadAll(fileno(file)), c.written);
        std::fclose(file);
    }
}

TEST(SystemMessageTest, BellOnlyOnATerminal) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        GTEST_SKIP() << "no pseudo-terminal";
    }
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    {
        cRedirectedError redirect(slave);
        EXPECT_EQ(ShowSystemWarning(u"beep"), 1);
    }
    close(slave);
    std::string seen;
    char buffer[64];
    ssize_t got;
    while (seen.find('\a') == std::string::npos && (got = read(master, buffer, sizeof buffer)) > 0) {
        seen.append(buffer, size_t(got));
    }
    close(master);
    EXPECT_NE(seen.find("beep"), std::string::npos);
    EXPECT_NE(seen.find('\a'), std::string::npos);
}

TEST(SystemMessageTest, ToolkitHookReplacesTheConsole) {
    gHookCalls = 0;
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        cRedirectedError redirect(fileno(file));
        SetSystemWarningHook(&CountingBox);
        EXPECT_EQ(ShowSystemWarning(u"boxed"), 7);
        SetSystemWarningHook(nullptr);
        EXPECT_EQ(ShowSystemWarning(u"console"), 1);
    }
    lseek(fileno(file), 0, SEEK_SET);
    EXPECT_EQ(ReadAll(fileno(file)), "console\n");
    EXPECT_EQ(gHookCalls, 1);
    std::fclose(file);
}

std::vector<std::string> gBoxTexts;
int32_t RecordingBox(const cWString& text) {
    gBoxTexts.push_back(std::string(cNarrowText(text).Data()));
    return 1;
}

TEST(SystemMessageTest, MessageBoxHooksCarryWarningsAndErrors) {
    namespace nUI = nBase::nUserInteraction;
    gBoxTexts.clear();
    SetSystemWarningHook(&RecordingBox);
    InstallMessageBoxHooks();
    nUI::Warning(u"disk full", u"OK");
    nUI::Error(u"cannot go on");
    EXPECT_EQ(gBoxTexts, (std::vector<std::string>{"disk full", "cannot go on"}));

    // Restored, the console versions take them again (on standard output), not the box.
    RestoreConsoleMessageHooks();
    testing::internal::CaptureStdout();
    nUI::Warning(u"console again", u"OK");
    const std::string printed = testing::internal::GetCapturedStdout();
    SetSystemWarningHook(nullptr);
    EXPECT_EQ(gBoxTexts.size(), 2u);
    EXPECT_NE(printed.find("console again"), std::string::npos);
}

} // namespace
