#include "shell/twain_scanning.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "shell/clipboard.h"
#include "shell/internal/shell_test_support.h"

// The scanner library's test device reads on a thread of its own and leaves its 64 KiB read buffer behind when a
// scan ends; that is the library's, not ours. The test keeps the device's module loaded (below) so that the leak
// checker can name it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libsane-test.so\n";
}

namespace {

// Holds the test device's module in memory for the whole run.
void KeepTestBackendLoaded() {
    for (const char* folder :
         {"/usr/lib/x86_64-linux-gnu/sane", "/usr/lib/aarch64-linux-gnu/sane", "/usr/lib/sane", "/usr/lib64/sane"}) {
        const std::string path = std::string(folder) + "/libsane-test.so.1";
        if (dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr)
            return;
    }
}

// What the acquired-image delivery received.
struct cDelivered {
    int32_t index;
    int32_t width;
    int32_t height;
    uint32_t firstPixel;
};
std::vector<cDelivered> gDelivered;

int32_t RecordAcquired(cRGBABlock* image, int32_t index) {
    const cRGBAPixel p = image->Row(0)[0];
    gDelivered.push_back(
        {index, image->Width(), image->Height(), uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b});
    return 1;
}

// The scanner library's own test device, configured by a private configuration folder.
class TwainScanningTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { KeepTestBackendLoaded(); }
    void SetUp() override {
        WriteConfig("test\n", "");
        gDelivered.clear();
        cClipboardSeams seams;
        seams.placeAcquiredImage = RecordAcquired;
        SetClipboardSeams(seams);
        nBase::nUserInteraction::SetTextHook(AnswerText);
        // The choice lasts as long as the program: every test starts from the first device's flatbed.
        gAnswer = u"test:0";
        ASSERT_EQ(TwainSelectSource(), 1);
    }
    void TearDown() override {
        TwainShutdown();
        SetClipboardSeams({});
        nBase::nUserInteraction::SetTextHook(nullptr);
    }
    // The back ends SANE loads, and the test device's settings.
    void WriteConfig(const std::string& backends, const std::string& testSettings) {
        WriteScannerBackends(backends);
        std::ofstream(ScannerConfigFolder() / "test.conf")
            << "number_of_devices 2\nresolution 50\ntl_x 0\ntl_y 0\nbr_x 80\n"
               "br_y 100\n"
            << testSettings;
    }
    void ExpectAllClosed() {
        EXPECT_FALSE(TwainIsSourceEnabled());
        EXPECT_FALSE(TwainIsSourceOpen());
        EXPECT_FALSE(TwainIsManagerOpen());
    }
};

TEST_F(TwainScanningTest, AFeederDeliversEveryPageWithItsIndexThenClosesEverything) {
    gAnswer = u"test:1#Automatic Document Feeder";
    ASSERT_EQ(TwainSelectSource(), 1);
    EXPECT_EQ(TwainGetSelectedSource(), cWString(u"test:1#Automatic Document Feeder"));
    ExpectAllClosed();
    ASSERT_NE(TwainStartAcquire(), 0);
    // The test device's feeder holds ten pages.
    ASSERT_EQ(gDelivered.size(), 10u);
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(gDelivered[i].index, i);
        EXPECT_EQ(gDelivered[i].width, 157); // 80 mm at 50 dots per inch
        EXPECT_EQ(gDelivered[i].height, 196);
    }
    ExpectAllClosed();
}

TEST_F(TwainScanningTest, AFlatbedGivesOneImageInEachPictureFormat) {
    struct cCase {
        const char* settings;
        uint32_t firstPixel;
    } cases[] = {
        {"mode Gray\ndepth 8\ntest-picture \"Solid black\"\n", 0xFF000000},
        {"mode Gray\ndepth 16\ntest-picture \"Solid white\"\n", 0xFFFFFFFF},
        {"mode Gray\ndepth 1\ntest-picture \"Solid black\"\n", 0xFF000000},
        {"mode Color\ndepth 8\ntest-picture \"Solid white\"\n", 0xFFFFFFFF},
        {"mode Color\ndepth 8\nthree-pass true\ntest-picture \"Solid white\"\n", 0xFFFFFFFF},
        {"mode Color\ndepth 16\ntest-picture \"Solid black\"\n", 0xFF000000},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.settings);
        WriteConfig("test\n", c.settings);
        gDelivered.clear();
        ASSERT_NE(TwainStartAcquire(), 0);
        ASSERT_EQ(gDelivered.size(), 1u);
        EXPECT_EQ(gDelivered[0].index, 0);
        EXPECT_EQ(gDelivered[0].width, 157);
        EXPECT_EQ(gDelivered[0].height, 196);
        EXPECT_EQ(gDelivered[0].firstPixel, c.firstPixel);
        ExpectAllClosed();
    }
}

TEST_F(TwainScanningTest, WithoutAScannerNothingOpens) {
    WriteConfig("", "");
    EXPECT_EQ(TwainSelectSource(), 0);
    ExpectAllClosed();
    // A chosen device that is not there.
    WriteConfig("test\n", "");
    gAnswer = u"test:7";
    ASSERT_EQ(TwainSelectSource(), 1);
    EXPECT_EQ(TwainStartAcquire(), 0);
    EXPECT_TRUE(gDelivered.empty());
    ExpectAllClosed();
}

} // namespace
