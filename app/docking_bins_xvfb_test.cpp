// The built program on a real X server, started three times on one configuration: the first start makes the two
// default bins and writes them to section "ReqBin" at the end; changed pin states and sides are read at the next
// start, laid out, and written back the same, with each bin's layout keys in the current room; a damaged bin
// section does not keep the program from starting and is replaced by the default bins.
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/internal/xvfb_program_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;

class DockingBinsXvfb : public cXvfbProgramTest {
protected:
    // One start on the server, ended as the session would end it.
    void RunOnServer() {
        std::unique_ptr<cProgramRun> run;
        StartOnServer(&run);
        if (IsSkipped() || HasFatalFailure())
            return;
        EXPECT_EQ(run->Stop(), 0) << run->Err();
        if (mPeer != nullptr)
            XCloseDisplay(mPeer);
        mPeer = nullptr;
        mServer.Stop();
    }
    void ExpectBins(const std::vector<std::pair<const char16_t*, const char*>>& expected) {
        for (const auto& [key, value] : expected)
            EXPECT_EQ(ReadSetting(u"ReqBin", key), value) << Narrow(cWString(key));
    }
};

TEST_F(DockingBinsXvfb, BinsPersistAcrossRestartsAndDamagedSettingsGiveTheDefaults) {
    RunOnServer();
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::vector<std::pair<const char16_t*, const char*>> defaults = {
        {u"Count", "2"},    {u"binID_0", "1"},    {u"binID_1", "2"},  {u"Position_1", "0"},
        {u"Pinned_1", "1"}, {u"Position_2", "1"}, {u"Pinned_2", "0"},
    };
    ExpectBins(defaults);

    // The left bin unpinned, the right one pinned and moved to the left edge, and a room to keep the layout in.
    WriteSettings({{u"Pinned_1", u"0"}, {u"Pinned_2", u"1"}, {u"Position_2", u"0"}}, u"ReqBin");
    WriteSettings({{u"Room", u"Room-1"}}, u"Main");
    RunOnServer();
    if (HasFatalFailure())
        return;
    ExpectBins({{u"Count", "2"}, {u"Pinned_1", "0"}, {u"Position_1", "0"}, {u"Pinned_2", "1"}, {u"Position_2", "0"}});
    EXPECT_EQ(ReadSetting(u"Room-1", u"ReqBin1-Pinned"), "0");
    EXPECT_EQ(ReadSetting(u"Room-1", u"ReqBin2-Pinned"), "1");
    EXPECT_EQ(ReadSetting(u"Room-1", u"ReqBin2-Slider"), "0");

    // A count no layout can have, and entries without ids: the program starts with the default bins.
    WriteSettings({{u"Count", u"2147483647"}, {u"binID_0", u"junk"}, {u"Position_1", u"77"}}, u"ReqBin");
    WriteSettings({{u"ReqBin1-Slider", u"-99999"}, {u"ReqBin2-Pinned", u"banana"}}, u"Room-1");
    RunOnServer();
    if (HasFatalFailure())
        return;
    ExpectBins({{u"Count", "2"}, {u"binID_0", "1"}, {u"binID_1", "2"}, {u"Position_1", "0"}});
    EXPECT_EQ(ReadSetting(u"Room-1", u"ReqBin1-Slider"), "0");
}

} // namespace
