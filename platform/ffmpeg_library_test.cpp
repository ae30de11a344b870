#include "platform/ffmpeg_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/temp_folder.h"

namespace {

// The folder the real libavutil was loaded from.
std::string LoadedLibraryFolder(const nPlatform::cFFmpegFunctions& table) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(table.av_rescale), &info) == 0 || info.dli_fname == nullptr) {
        return std::string();
    }
    const std::string file = info.dli_fname;
    return file.substr(0, file.rfind('/'));
}

class FFmpegLibrary : public testing::Test {
protected:
    void TearDown() override { nPlatform::nFFmpegTesting::SetLibraryFolder(""); }
};

TEST_F(FFmpegLibrary, LoadsOnceAndCallsThroughTheTable) {
    std::string error;
    const nPlatform::cFFmpegFunctions* table = nPlatform::LoadFFmpeg(&error);
    ASSERT_NE(table, nullptr) << error;
    EXPECT_EQ(nPlatform::LoadFFmpeg(), table);
    EXPECT_EQ(nPlatform::LoadedFFmpeg(), table);
    EXPECT_EQ(table->av_rescale(10, 3, 2), 15);
    // Functions of every library resolve from that library.
    EXPECT_NE(table->avcodec_find_decoder(AV_CODEC_ID_PCM_S16LE), nullptr);
    EXPECT_NE(table->av_find_input_format("wav"), nullptr);
    SwrContext* resampler = nullptr;
    table->swr_free(&resampler);
    SwsContext* scaler =
        table->sws_getContext(2, 2, AV_PIX_FMT_RGB24, 2, 2, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    EXPECT_NE(scaler, nullptr);
    table->sws_freeContext(scaler);
}

// A folder that lacks a library, or whose library lacks a function, fails with a message naming that library; an
// intact folder loads again afterwards.
TEST_F(FFmpegLibrary, AMissingLibraryOrFunctionIsNamed) {
    const nPlatform::cFFmpegFunctions* real = nPlatform::LoadFFmpeg();
    ASSERT_NE(real, nullptr);
    const std::string realFolder = LoadedLibraryFolder(*real);
    ASSERT_FALSE(realFolder.empty());

    struct cCase {
        const char* what;
        int present;       // the first so many libraries are there, linked to the real ones
        bool stranger;     // every library is another one (zlib) under FFmpeg's name
        const char* named; // in the message
    };
    const cCase cases[] = {
        {"empty folder", 0, false, "libavutil.so."},
        {"no libswscale", 2, false, "libswscale.so."},
        {"no libavformat", 4, false, "libavformat.so."},
        {"functions missing", 0, true, " lacks the function av_buffer_create"},
    };
    for (const cCase& c : cases) {
        cTempFolder folder;
        ASSERT_FALSE(folder.Path().empty());
        for (int i = 0; i < nPlatform::kFFmpegLibraryCount; ++i) {
            const std::string name = nPlatform::FFmpegLibraryName(nPlatform::eFFmpegLibrary(i));
            if (c.stranger) {
                ASSERT_EQ(symlink((realFolder + "/libz.so.1").c_str(), (folder / name).c_str()), 0);
            } else if (i < c.present) {
                ASSERT_EQ(symlink((realFolder + "/" + name).c_str(), (folder / name).c_str()), 0);
            }
        }
        nPlatform::nFFmpegTesting::SetLibraryFolder(folder.Path());
        std::string error;
        EXPECT_EQ(nPlatform::LoadFFmpeg(&error), nullptr) << c.what;
        EXPECT_NE(error.find(c.named), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(nPlatform::LoadedFFmpeg(), nullptr) << c.what;
        // The failure is kept: the folder is not read again.
        std::string again;
        EXPECT_EQ(nPlatform::LoadFFmpeg(&again), nullptr) << c.what;
        EXPECT_EQ(again, error) << c.what;
    }

    // Only an absolute folder is read.
    nPlatform::nFFmpegTesting::SetLibraryFolder("relative/folder");
    std::string error;
    EXPECT_EQ(nPlatform::LoadFFmpeg(&error), nullptr);
    EXPECT_NE(error.find("libavutil.so."), std::string::npos) << error;
    EXPECT_NE(error.find("not an absolute path"), std::string::npos) << error;

    nPlatform::nFFmpegTesting::SetLibraryFolder("");
    EXPECT_NE(nPlatform::LoadFFmpeg(), nullptr);
}

} // namespace
