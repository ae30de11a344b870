// The sound of movies and sound files through the media stream library, and its loader object.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "mediastream/internal/movie_test_support.h"
#include "mediastream/media_stream_library.h"
#include "mediastream/vbx/loader_format.h"
#include "platform/testing/temp_folder.h"

using namespace nMovieTest;

namespace {

// Sample i of channel c; the right channel runs its own pattern so that swapped channels show.
int16_t Sample(int64_t i, int c) {
    // Left is a sawtooth from -2000 to 1999 and right runs from 0 down to -2999, so both fit in 16
    // bits. Sample 100 is 3700 - 2000 = 1700 on the left and -1100 on the right.
    return c == 0 ? int16_t((i * 37) % 4000 - 2000) : int16_t(-((i * 11) % 3000));
}

class SoundReaderTest : public ::testing::Test {
protected:
    void SetUp() override { BindBuiltLibrary(); }
    void TearDown() override { nMediaStreamTesting::Reset(); }

    // Raw 16-bit samples of the pattern, given to ffmpeg with the output arguments.
    bool MakeSound(const std::string& output, int64_t frames, int channels, int rate,
                   const std::vector<std::string>& codec, bool withPicture) {
        const std::string raw = mFolder / "sound.raw";
        {
            // The block closes the file, and so flushes it, before ffmpeg opens it.
            std::ofstream file(raw, std::ios::binary);
            for (int64_t i = 0; i < frames; ++i) {
                for (int c = 0; c < channels; ++c) {
                    const int16_t s = Sample(i, c);
                    // Samples go out in the machine's byte order, interleaved by channel; the
                    // s16le given to ffmpeg below matches this on a little-endian machine.
                    file.write(reinterpret_cast<const char*>(&s), 2);
                }
            }
        }
        std::vector<std::string> arguments = {CORVANA_FFMPEG, "-nostdin", "-loglevel", "error", "-y"};
        if (withPicture) {
            const std::string pictures = mFolder / "pictures.raw";
            std::ofstream file(pictures, std::ios::binary);
            const std::vector<char> frame(16 * 16 * 4, '\x40');
            // Ten pictures at 10 per second last one second, as long as the sound the callers with
            // pictures ask for.
            for (int i = 0; i < 10; ++i) {
                file.write(frame.data(), std::streamsize(frame.size()));
            }
            file.close();
            arguments.insert(arguments.end(),
                             {"-f", "rawvideo", "-pix_fmt", "bgra", "-s", "16x16", "-r", "10", "-i", pictures});
        }
        // ffmpeg applies options to the next file named, so the raw format, rate and channels
        // stand right before their own input, and the codec arguments after the last input, where
        // they apply to the output.
        arguments.insert(arguments.end(),
                         {"-f", "s16le", "-ar", std::to_string(rate), "-ac", std::to_string(channels), "-i", raw});
        arguments.insert(arguments.end(), codec.begin(), codec.end());
        arguments.push_back(output);
        return RunProgram(arguments) == 0;
    }

    cTempFolder mFolder;
};

// What the callback gathers over one read. Calls are counted from 1, so a stopAfter of -1 never
// matches and the stream runs to its end.
struct cCollected {
    std::vector<int16_t> samples;
    int32_t bytesPerFrame = 0;
    int32_t calls = 0;
    int32_t stopAfter = -1;
};

bool Collect(void* user, const void* data, int32_t frames, int32_t bytesPerFrame) {
    cCollected* collected = static_cast<cCollected*>(user);
    collected->bytesPerFrame = bytesPerFrame;
    const int16_t* samples = static_cast<const int16_t*>(data);
    // Turns bytes into 16-bit values: 100 stereo frames of 4 bytes are 200 values. This holds only
    // for 16-bit sound, which the cases here all use.
    collected->samples.insert(collected->samples.end(), samples, samples + frames * bytesPerFrame / 2);
    // True asks for more. The count goes up before the comparison, so a stopAfter of 1 stops at
    // the first block.
    return ++collected->calls != collected->stopAfter;
}

TEST_F(SoundReaderTest, SoundOfFilesAndMoviesStreamsWholeAndInRanges) {
    struct cCase {
        const char* name;
        int channels;
        int rate;
        std::vector<std::string> codec;
        bool withPicture;
    };
    // PCM and ALAC are both lossless, so the samples can be compared exactly and not within a
    // margin.
    const std::vector<cCase> cases = {
        {"stereo.wav", 2, 44100, {"-c:a", "pcm_s16le"}, false},
        {"mono.wav", 1, 22050, {"-c:a", "pcm_s16le"}, false},
        {"movie.avi", 2, 48000, {"-c:v", "rawvideo", "-c:a", "pcm_s16le", "-shortest"}, true},
        {"alac.mov", 2, 32000, {"-c:v", "mpeg4", "-c:a", "alac"}, true},
    };
    for (const cCase& test : cases) {
        const int64_t frames = test.rate; // one second
        const std::string path = mFolder / test.name;
        ASSERT_TRUE(MakeSound(path, frames, test.channels, test.rate, test.codec, test.withPicture)) << test.name;
        int32_t channels = 0, bytes = 0, rate = 0;
        int64_t count = 0;
        ASSERT_TRUE(ProbeMediaStreamAudio(path.c_str(), &channels, &bytes, &rate, &count)) << test.name;
        EXPECT_EQ(channels, test.channels) << test.name;
        EXPECT_EQ(bytes, 2) << test.name;
        EXPECT_EQ(rate, test.rate) << test.name;
        EXPECT_EQ(count, frames) << test.name;

        tVBXReader* reader = OpenMediaStreamAudio(path.c_str());
        ASSERT_NE(reader, nullptr) << test.name;
        cCollected all;
        EXPECT_TRUE(ReadMediaStreamAudio(reader, Collect, &all));
        EXPECT_EQ(all.bytesPerFrame, 2 * test.channels) << test.name;
        // The exact total shows that no block was lost, repeated or padded; one second of 44100 Hz
        // stereo is 88200 values.
        ASSERT_EQ(int64_t(all.samples.size()), frames * test.channels) << test.name;
        // A step of 997 spreads the checks over the whole second, about 45 of them at 44100 Hz,
        // and meets the pattern at changing points.
        for (int64_t i = 0; i < frames; i += 997) {
            for (int c = 0; c < test.channels; ++c) {
                ASSERT_EQ(all.samples[size_t(i * test.channels + c)], Sample(i, c)) << test.name << " " << i;
            }
        }
        CloseMediaStreamAudio(reader);
    }
}

// A callback that says stop ends the stream, and the reader delivers nothing more afterwards.
TEST_F(SoundReaderTest, ACallbackThatStopsEndsTheStreamForGood) {
    const std::string path = mFolder / "stop.wav";
    ASSERT_TRUE(MakeSound(path, 44100, 2, 44100, {"-c:a", "pcm_s16le"}, false));
    tVBXReader* reader = OpenMediaStreamAudio(path.c_str());
    ASSERT_NE(reader, nullptr);
    cCollected first;
    first.stopAfter = 1;
    // A stop asked for by the callback is not a failure, so the read still answers true.
    EXPECT_TRUE(ReadMediaStreamAudio(reader, Collect, &first));
    EXPECT_EQ(first.calls, 1);
    cCollected second;
    // This collector would never stop the stream itself, so zero calls can only come from the
    // reader remembering the earlier stop.
    EXPECT_TRUE(ReadMediaStreamAudio(reader, Collect, &second));
    EXPECT_EQ(second.calls, 0);
    CloseMediaStreamAudio(reader);
}

// The exports not wrapped by the program: the sound of a range into a buffer, and the loader object.
TEST_F(SoundReaderTest, RangesAndTheLoaderObjectThroughTheLibraryItself) {
    void* library = dlopen((std::string(CORVANA_RUNTIME_DIR) + "/data/corvana_vbx64.so").c_str(), RTLD_NOW);
    ASSERT_NE(library, nullptr);
    const auto getAudio = reinterpret_cast<tVBXGetAudio>(dlsym(library, "VBXGetAudio"));
    const auto create = reinterpret_cast<cLoaderFormat* (*)()>(dlsym(library, "CreateLoaderFormat"));
    ASSERT_NE(getAudio, nullptr);
    ASSERT_NE(create, nullptr);

    const std::string sound = mFolder / "range.wav";
    ASSERT_TRUE(MakeSound(sound, 8000, 2, 8000, {"-c:a", "pcm_s16le"}, false));
    // The reader is opened through the program's wrapper but read through the export looked up
    // above, so both have to reach the same loaded library.
    tVBXReader* reader = OpenMediaStreamAudio(sound.c_str());
    ASSERT_NE(reader, nullptr);
    struct cRange {
        int64_t first, count;
    };
    // The last range crosses the end: of the frames from 7990 to 8039 only the first 10 exist, and
    // the other 40 must come back as silence with the call still true.
    for (const cRange& range : std::vector<cRange>{{0, 100}, {4321, 1000}, {7990, 50}}) {
        // The filler is neither silence nor left to chance, so a part of the buffer the library
        // does not write shows up as a mismatch.
        std::vector<int16_t> buffer(size_t(range.count) * 2, 0x5555);
        EXPECT_TRUE(getAudio(reader, buffer.data(), range.first, range.count));
        for (int64_t i = 0; i < range.count; ++i) {
            const int64_t at = range.first + i;
            const int16_t left = at < 8000 ? Sample(at, 0) : 0, right = at < 8000 ? Sample(at, 1) : 0;
            ASSERT_EQ(buffer[size_t(i * 2)], left) << range.first << "+" << i;
            ASSERT_EQ(buffer[size_t(i * 2 + 1)], right) << range.first << "+" << i;
        }
    }
    CloseMediaStreamAudio(reader);

    // Sound only: pictures are refused, sound described.
    cLoaderFormat* loader = create();
    ASSERT_NE(loader, nullptr);
    ASSERT_TRUE(loader->Open(sound.c_str()));
    cLoaderFormat::cVideoDescription video{};
    cLoaderFormat::cAudioDescription audio{};
    // Marks the header so that the check of its last byte below shows AudioInfo leaving that byte
    // as it was.
    std::memset(audio.header, 0xAB, 8);
    EXPECT_FALSE(loader->VideoInfo(&video));
    // The target has no pixel memory, so the refusal must come before anything is drawn.
    cLoaderFormat::cFrameTarget target{4, 4, nullptr};
    EXPECT_FALSE(loader->GetFrame(0, &target));
    ASSERT_TRUE(loader->AudioInfo(&audio));
    EXPECT_EQ(audio.header[7], 0xAB);
    EXPECT_EQ(audio.channels, 2);
    EXPECT_EQ(audio.channelLayout, 2);
    EXPECT_EQ(audio.bitsPerSample, 16);
    EXPECT_EQ(audio.bytesPerFrame, 4);
    EXPECT_EQ(audio.sampleCount, 8000);
    EXPECT_EQ(audio.sampleRate, 8000);

    // A movie: its pictures, with the aspect its format declares.
    const std::string movie = mFolder / "wide.avi";
    ASSERT_TRUE(MakeMovie(mFolder.Path(), movie, 5, 32, 16, "25", {"-c:v", "mpeg4", "-q:v", "2", "-aspect", "4:1"}));
    // The same loader is opened again on another file, and from here on its answers must describe
    // the movie and nothing of the earlier sound.
    ASSERT_TRUE(loader->Open(movie.c_str()));
    ASSERT_TRUE(loader->VideoInfo(&video));
    EXPECT_EQ(video.width, 32);
    EXPECT_EQ(video.height, 16);
    EXPECT_EQ(video.frameCount, 5);
    EXPECT_DOUBLE_EQ(video.framesPerSecond, 25.0);
    // A 4:1 display shape over 32x16 pixels, which is 2:1, makes each pixel twice as wide as it is
    // high.
    EXPECT_DOUBLE_EQ(video.pixelAspect, 2.0);
    EXPECT_FALSE(loader->AudioInfo(&audio));
    std::vector<uint32_t> pixels(32 * 16, 0);
    cLoaderFormat::cFrameTarget frame{32, 16, pixels.data()};
    ASSERT_TRUE(loader->GetFrame(2, &frame));
    // Pixel 0 has the upper half's colour, so the rows arrive top first; the margin is for the
    // loss in MPEG-4.
    EXPECT_TRUE(Near(pixels[0], TopColour(2), 12));
    // The library's own probe reports square pixels all the same.
    double aspect = 0;
    const auto isSequence = reinterpret_cast<tVBXIsSequence>(dlsym(library, "VBXIsSequence"));
    ASSERT_EQ(isSequence(movie.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, &aspect), 1);
    EXPECT_EQ(aspect, 1.0);
    // The loader goes before the library is closed, because its destructor is code inside that
    // library.
    delete loader;
    dlclose(library);
}

} // namespace
