/*
 * Checks the mixer by playing tracks of known samples through it and comparing the frames,
 * lengths, peaks and settings that come out. Most tests build a cDataCache of one constant value,
 * wrap it in a cTrackSimple, hand that to a cTrackMixer and read a block back through Mix, so an
 * expected sample can be worked out by hand. Where there is vector code, plain and vector runs are
 * held against the same result, and the switch between them is put back at the end because it
 * outlives a test. Ownership runs one way: the track takes over the data's reference and the mixer
 * takes over the track. The later tests write small sound files and go through a config file
 * instead.
 */
#include "sound/track_mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "foundation/config_file.h"
#include "foundation/result_code.h"
#include "foundation/system_info.h"
#include "sound/internal/sound_test_support.h"
#include "sound/sound_data.h"
#include "sound/sound_envelope.h"
#include "sound/sound_files.h"
#include "sound/track.h"
#include "sound/track_simple.h"

namespace {

using nSound::cDataCache;
using nSound::cEnvelopeSimple;
using nSound::cTrackMixer;
using nSound::cTrackSimple;

// At 1000 frames a second one frame is one millisecond, so a time in seconds turns into a whole
// frame number at sight: 0.25 s is frame 250.
constexpr int32_t kRate = 1000;

// Stereo data of `frames` frames at kRate, every sample `value`.
cDataCache* ConstantData(const char* path, int32_t frames, int16_t value, int32_t rate = kRate) {
    // Left and right lie interleaved, hence two samples for one frame; the count given to the
    // cache below stays in frames.
    std::vector<int16_t> samples(size_t(frames) * 2, value);
    // The new cache starts with one reference, which belongs to the caller. It must go to a track
    // or be given back with Release.
    return new cDataCache(cFilePath(MultiByteToWString(path, 1)), samples.data(), nSound::kChannelLayoutStereo, 2, 16,
                          rate, frames);
}

// A track of constant data starting at `start` seconds; the data's reference goes to the track.
cTrackSimple* ConstantTrack(const char* path, int32_t frames, int16_t value, double start = 0.0) {
    auto* track = new cTrackSimple(ConstantData(path, frames, value));
    track->SetStartTime(start);
    return track;
}

// Reads `frames` frames of the mix at `first`, the buffer filled with a marker first.
std::vector<int16_t> Mix(cTrackMixer& mixer, int32_t frames, int32_t first, int32_t& delivered) {
    // The marker 0x5555 is neither silence nor a value the tests expect, so a sample the mixer did
    // not write can be told from a zero it did write.
    std::vector<int16_t> out(size_t(frames) * 2, int16_t(0x5555));
    EXPECT_EQ(mixer.ReadFrames(out.data(), frames, delivered, first), 0);
    return out;
}

class TrackMixer : public nSoundTest::cSoundTest {};

// The mix is summed first, then multiplied by the mixer's volume, then limited to 16 bits. The
// cases are chosen so that another order, or a narrower type in between, gives a different number.
TEST_F(TrackMixer, SumsAreScaledAndLimitedToTheSampleRange) {
    struct cCase {
        const char* name;
        std::vector<int16_t> values;
        double mixerVolume;
        int16_t expected;
    };
    // With half volume the sum 65534 becomes 32767; limiting before scaling would give 16383. For
    // -3 at 0.5 the product -1.5 becomes -1, not -2. At volume 100000 the sum 60000 gives
    // 6,000,000,000, which is beyond 32 bits, so the limit has to be applied before the product is
    // turned into a 32-bit integer.
    const cCase cases[] = {
        {"two small tracks add", {1000, 2000}, 1.0, 3000},
        {"two full-scale tracks are limited", {32767, 32767}, 1.0, 32767},
        {"half volume of the full-scale sum is not limited", {32767, 32767}, 0.5, 32767},
        {"two negative full-scale tracks are limited", {-32768, -32768}, 1.0, -32768},
        {"opposite signs cancel", {-32768, 32767}, 1.0, -1},
        {"the product is truncated toward zero", {-3}, 0.5, -1},
        {"a loud volume is limited, not wrapped", {30000, 30000}, 100000.0, 32767},
        {"a loud negative sum is limited", {-30000, -30000}, 100000.0, -32768},
    };
    // The setting is not tied to this test, so its old value is kept and restored for the tests
    // that run later in the same process.
    const bool vectorBefore = nOS::UseSSE();
    for (const bool vector : {false, true}) {
        nOS::SetUseSSE(vector);
        for (const cCase& c : cases) {
            SCOPED_TRACE(c.name);
            cTrackMixer mixer;
            for (size_t i = 0; i < c.values.size(); ++i) {
                mixer.AddTrack(ConstantTrack(i == 0 ? "/m/a.wav" : "/m/b.wav", 100, c.values[i]));
            }
            mixer.SetVolume(c.mixerVolume);
            int32_t delivered = 0;
            // Frames 10 to 49 lie well inside the 100 frames of data, so both tracks fill the
            // whole block and no edge takes part in the sums.
            const std::vector<int16_t> out = Mix(mixer, 40, 10, delivered);
            EXPECT_EQ(delivered, 40);
            for (int16_t sample : out) {
                ASSERT_EQ(sample, c.expected);
            }
        }
    }
    nOS::SetUseSSE(vectorBefore);
}

// The peak of each channel is the same with the vector code as without: one to three channels, frame counts around
// the vector's eight samples, loud samples (and -32768) placed anywhere.
TEST(PeakOfFrames, VectorCodeGivesThePlainResult) {
    // A fixed seed gives the same samples on each run, so a failure can be repeated.
    std::mt19937 random(7);
    // Room for the largest case, three channels of 1001 frames, which needs 3003 samples.
    std::vector<int16_t> samples(3 * 1100);
    const bool vectorBefore = nOS::UseSSE();
    for (int32_t channels = 1; channels <= 3; ++channels) {
        // Zero frames is a case too. With three channels the same counts give other sample counts,
        // for example 7 frames are 21 samples, so the remainder behind the last full vector
        // varies.
        for (const int32_t frames : {0, 1, 7, 15, 16, 17, 21, 23, 24, 100, 1001}) {
            for (int32_t round = 0; round < 20; ++round) {
                // Quiet noise with a few loud samples, -32768 among them.
                for (int16_t& sample : samples) {
                    // The remainder is made signed before 1000 is taken off, which gives values
                    // from -1000 to 1000. The refill also wipes out the loud samples of the round
                    // before.
                    sample = int16_t(int32_t(random() % 2001) - 1000);
                }
                for (int32_t loud = 0; loud < 3; ++loud) {
                    const int32_t loudSamples[] = {-32768, 32767, -20000, 12345};
                    // The position is drawn from the whole buffer, so for short blocks a loud
                    // sample often falls behind the frames that are examined; it must not show in
                    // the peak then.
                    samples[random() % samples.size()] = int16_t(loudSamples[random() % 4]);
                }
                for (int32_t channel = 0; channel < channels; ++channel) {
                    nOS::SetUseSSE(false);
                    // The plain result serves as the reference, taken from the same buffer just
                    // before the vector code runs on it.
                    const int32_t plain = nSound::PeakOfFrames(samples.data(), frames, channels, channel);
                    nOS::SetUseSSE(true);
                    ASSERT_EQ(nSound::PeakOfFrames(samples.data(), frames, channels, channel), plain)
                        << channels << " channels, " << frames << " frames, channel " << channel;
                }
            }
        }
    }
    nOS::SetUseSSE(vectorBefore);
}

// The sums are the same with the vector code as without: counts around the vectors' eight and sixteen samples, the
// extreme samples among them, sums that already hold values of either sign.
TEST(AddSamples, VectorCodeGivesThePlainSums) {
    std::mt19937 random(11);
    const bool vectorBefore = nOS::UseSSE();
    for (const int32_t count : {0, 1, 7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 32, 33, 1001}) {
        // One element more than is added: it shows a write past the end, and it keeps the vectors
        // from being empty when the count is 0, so back() stays valid.
        std::vector<int16_t> samples(size_t(count) + 1);
        std::vector<int32_t> start(size_t(count) + 1);
        for (size_t k = 0; k < samples.size(); ++k) {
            const int16_t extremes[] = {-32768, 32767, -1, 1};
            // About one sample in five is an extreme; the others cover the full 16-bit range from
            // -32768 to 32767.
            samples[k] = random() % 5 == 0 ? extremes[random() % 4] : int16_t(int32_t(random() % 65536) - 32768);
            // Starting sums reach a million either way, far outside 16 bits, so an addition that
            // narrowed or limited the sums would be noticed.
            start[k] = int32_t(random() % 2000001) - 1000000;
        }
        std::vector<int32_t> plain = start;
        std::vector<int32_t> vector = start;
        nOS::SetUseSSE(false);
        nSound::AddSamples(plain.data(), samples.data(), count);
        nOS::SetUseSSE(true);
        nSound::AddSamples(vector.data(), samples.data(), count);
        // The whole vectors are compared, the extra element included, so a vector write beyond the
        // count fails here.
        EXPECT_EQ(vector, plain) << count << " samples";
        // Only the first count sums change, each by its sample.
        EXPECT_EQ(plain.back(), start.back()) << count << " samples";
        // Agreement alone could hide an error common to both versions, so the plain sums are also
        // checked against ordinary addition.
        for (int32_t k = 0; k < count; ++k) {
            ASSERT_EQ(plain[size_t(k)], start[size_t(k)] + samples[size_t(k)]) << count << " samples, sum " << k;
        }
    }
    nOS::SetUseSSE(vectorBefore);
}

// A track adds the same sums, and reports the same frames, whether its samples are added where the store holds them
// or read into the scratch buffer first (the plain path every kind of track has): blocks that start before, inside
// and after the data and across its pages, parts of blocks, full and lowered volumes, fades, silence and muting.
TEST_F(TrackMixer, SamplesAddedInPlaceGiveTheSumsOfTheReadSamples) {
    // Two ways of adding the same block are run from equal starting sums: the base class's
    // AddFrames, and the one the track itself answers with. They have to agree in result,
    // delivered frames and sums for all combinations of setting, part and first frame.
    std::mt19937 random(5);
    constexpr int32_t kDataFrames = 5000; // about five pages of stereo samples
    std::vector<int16_t> noise(size_t(kDataFrames) * 2);
    for (int16_t& sample : noise) {
        sample = int16_t(int32_t(random() % 65536) - 32768);
    }
    struct cSetting {
        const char* name;
        double volume;
        bool muted;
        bool envelope;
        double in0, in1, out0, out1; // the envelope's times, seconds at kRate
    };
    // At 1000 Hz the fading envelope rises over frames 500 to 1500 and falls over 3000 to 4500, so
    // blocks meet both ramps as well as the level stretch. The last one opens at -9 s and starts
    // to close at 20 s, so the 5 s of data lie wholly at full level although an envelope is
    // present.
    const cSetting settings[] = {
        {"full volume", 1.0, false, false, 0, 0, 0, 0},
        {"lowered volume", 0.5, false, false, 0, 0, 0, 0},
        {"muted", 1.0, true, false, 0, 0, 0, 0},
        {"an envelope fading in and out", 1.0, false, true, 0.5, 1.5, 3.0, 4.5},
        {"an envelope open throughout", 1.0, false, true, -10.0, -9.0, 20.0, 21.0},
    };
    struct cPart {
        int32_t frames;
        int64_t begin; // samples
        int64_t end;
    };
    // Begin and end count samples inside the block, two to a frame. In turn: the whole block (1024
    // frames are 2048 samples), an inner piece, an empty piece at the very end, an end before the
    // begin, and an end of 5000 in a block that holds only 600 samples.
    const cPart parts[] = {{1024, 0, 2048}, {700, 20, 1000}, {1024, 2048, 2048}, {1024, 0, -6}, {300, 0, 5000}};
    // A block of 1024 frames from -1500 ends before the data, one from -3 starts three frames
    // early, one from 4990 finds ten frames left, and 6000 is past the end. 1023, 1024 and 2047
    // lie next to multiples of 1024.
    const int32_t firsts[] = {-1500, -3, 0, 1, 1023, 1024, 2047, 4000, 4990, 6000};
    const bool vectorBefore = nOS::UseSSE();
    for (const bool vector : {false, true}) {
        nOS::SetUseSSE(vector);
        for (const cSetting& setting : settings) {
            cTrackSimple track(new cDataCache(cFilePath(cWString(u"/m/noise.wav")), noise.data(),
                                              nSound::kChannelLayoutStereo, 2, 16, kRate, kDataFrames));
            track.SetVolume(setting.volume);
            track.SetMute(setting.muted);
            if (setting.envelope) {
                track.SetEnvelope(new cEnvelopeSimple(setting.in0, setting.in1, setting.out0, setting.out1));
            }
            for (const cPart& part : parts) {
                for (const int32_t first : firsts) {
                    SCOPED_TRACE(::testing::Message()
                                 << setting.name << ", " << part.frames << " frames from " << first << ", samples "
                                 << part.begin << " to " << part.end << (vector ? ", vector" : ", plain"));
                    // The sums start at random values rather than zero, so replacing a sum instead
                    // of adding to it makes a difference.
                    std::vector<int32_t> start(size_t(part.frames) * 2);
                    for (int32_t& sum : start) {
                        sum = int32_t(random() % 200001) - 100000;
                    }
                    std::vector<int16_t> scratch(start.size());
                    std::vector<int32_t> read = start;
                    // Both counts start at -1, so a path that leaves its count unset while the
                    // other sets it does not pass.
                    int32_t readDelivered = -1;
                    // Naming the base class switches virtual dispatch off, which forces the way
                    // through the scratch buffer. The unqualified call further down is dispatched
                    // to the track's own version.
                    const int32_t readResult = track.cTrack::AddFrames(read.data(), scratch.data(), part.frames,
                                                                       readDelivered, first, 2, part.begin, part.end);
                    std::vector<int32_t> inPlace = start;
                    int32_t inPlaceDelivered = -1;
                    EXPECT_EQ(track.AddFrames(inPlace.data(), scratch.data(), part.frames, inPlaceDelivered, first, 2,
                                              part.begin, part.end),
                              readResult);
                    EXPECT_EQ(inPlaceDelivered, readDelivered);
                    // Comparing whole blocks also covers the sums outside the part, which both
                    // ways must treat alike.
                    ASSERT_EQ(inPlace, read);
                }
            }
        }
    }
    nOS::SetUseSSE(vectorBefore);
}

TEST_F(TrackMixer, SilentTracksAndSilentMixers) {
    {
        // Without tracks: no frame, no channel, nothing written; the sound ends at 5 s.
        cTrackMixer mixer;
        // Starting at -1 shows that the mixer sets the count to 0 itself even when it has no
        // tracks.
        int32_t delivered = -1;
        const std::vector<int16_t> out = Mix(mixer, 10, 0, delivered);
        EXPECT_EQ(delivered, 0);
        EXPECT_EQ(out[0], int16_t(0x5555));
        EXPECT_EQ(mixer.GetSoundEnd(), 5.0);
        EXPECT_EQ(mixer.GetSampleCount(), 0);
        EXPECT_EQ(mixer.GetChannelCount(), 0);
    }
    struct cCase {
        const char* name;
        bool muteMixer;
        double mixerVolume;
        bool muteTrack;
        double trackVolume;
        int16_t expected;
        int32_t delivered;
    };
    // Silence is written as zeros and still counts as delivered, so playback goes on through it.
    // At mixer volume 0.0009 the sum 1700 would scale to 1.53 and be cut to 1; the expected 0
    // comes from the threshold. A track that is left out leaves the other's 700, and the count
    // stays 20 because that other track delivers.
    const cCase cases[] = {
        {"a muted mixer gives n frames of silence", true, 1.0, false, 1.0, 0, 20},
        {"a mixer below 0.001 gives silence", false, 0.0009, false, 1.0, 0, 20},
        {"a muted track is left out", false, 1.0, true, 1.0, 700, 20},
        {"a track below 0.001 is left out", false, 1.0, false, 0.0009, 700, 20},
        {"both heard", false, 1.0, false, 1.0, 1700, 20},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTrackMixer mixer;
        mixer.AddTrack(ConstantTrack("/m/a.wav", 100, 700));
        cTrackSimple* second = ConstantTrack("/m/b.wav", 100, 1000);
        second->SetMute(c.muteTrack);
        second->SetVolume(c.trackVolume);
        mixer.AddTrack(second);
        mixer.SetMute(c.muteMixer);
        mixer.SetVolume(c.mixerVolume);
        int32_t delivered = 0;
        const std::vector<int16_t> out = Mix(mixer, 20, 0, delivered);
        EXPECT_EQ(delivered, c.delivered);
        EXPECT_EQ(out.front(), c.expected);
        EXPECT_EQ(out.back(), c.expected);
    }
}

TEST_F(TrackMixer, TracksPlayFromTheirStartForTheirLengthInsideTheirEnvelope) {
    struct cCase {
        const char* name;
        double start;
        // Fade-in start and fade-out end of a no-fade envelope; negative for none.
        double soundStart;
        double soundEnd;
        int32_t first;
        // Frames of the 100 read that hold the track's 1000; the others are 0.
        int32_t heardFrom;
        int32_t heardTo;
    };
    // The heard range follows from the frame numbers. A start of 0.5 s is frame 500, so a block
    // from 450 hears its frames 50 to 99. Data ending at 2000 leaves 50 frames of a block from
    // 1950. Envelope times count from the track's start: 1.0 s plus 0.25 s is frame 1250, which is
    // frame 50 of a block from 1200.
    const cCase cases[] = {
        {"inside the data", 0.0, -1, -1, 100, 0, 100},
        {"before the start", 0.5, -1, -1, 450, 50, 100},
        {"wholly before the start", 0.5, -1, -1, 300, 0, 0},
        {"the end of the data", 0.0, -1, -1, 1950, 0, 50},
        {"after the data", 0.0, -1, -1, 2000, 0, 0},
        {"envelope ends at 1 s", 0.0, 0.0, 1.0, 950, 0, 50},
        {"not read after the envelope", 0.0, 0.0, 1.0, 1000, 0, 0},
        {"frames before the fade-in start are left out", 0.0, 0.25, 2.0, 200, 50, 100},
        {"the envelope moves with the start", 1.0, 0.25, 2.0, 1200, 50, 100},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cTrackMixer mixer;
        cTrackSimple* track = ConstantTrack("/m/a.wav", 2000, 1000, c.start);
        if (c.soundStart >= 0) {
            // Equal start and end times make each fade a step without a ramp, so a frame is either
            // 1000 or 0. The track takes the envelope over.
            track->SetEnvelope(new cEnvelopeSimple(c.soundStart, c.soundStart, c.soundEnd, c.soundEnd));
        }
        mixer.AddTrack(track);
        int32_t delivered = 0;
        const std::vector<int16_t> out = Mix(mixer, 100, c.first, delivered);
        for (int32_t f = 0; f < 100; ++f) {
            // Frames without sound are expected as 0 and not as the marker, so the mixer has to
            // write silence there itself.
            const int16_t expected = f >= c.heardFrom && f < c.heardTo ? 1000 : 0;
            ASSERT_EQ(out[size_t(f) * 2], expected) << "frame " << f;
            ASSERT_EQ(out[size_t(f) * 2 + 1], expected) << "frame " << f;
        }
    }
}

TEST_F(TrackMixer, SoundStartEndAndLengthFollowTheTracks) {
    cTrackMixer mixer;
    cTrackSimple* a = ConstantTrack("/m/a.wav", 2000, 1, 1.5);
    cTrackSimple* b = ConstantTrack("/m/b.wav", 500, 1, 0.25);
    // The envelope narrows the second track to 0.35 s to 0.65 s on the timeline, that is its start
    // of 0.25 s plus 0.1 s and 0.4 s. The first one, without an envelope, sounds from 1.5 s for
    // its 2 s of data.
    b->SetEnvelope(new cEnvelopeSimple(0.1, 0.1, 0.4, 0.4));
    mixer.AddTrack(a);
    mixer.AddTrack(b);
    // The earliest start and the latest end among the tracks count. The length is measured from
    // time 0 and not from the first sound: 3.5 s at 1000 Hz are 3500 frames.
    EXPECT_DOUBLE_EQ(mixer.GetSoundStart(), 0.35);
    EXPECT_DOUBLE_EQ(mixer.GetSoundEnd(), 3.5);
    EXPECT_EQ(mixer.GetSampleCount(), 3500);
    EXPECT_EQ(mixer.GetSamplingRate(), kRate);
    EXPECT_EQ(mixer.GetChannelCount(), 2);
    // The mixer owns both tracks, yet the pointers stay usable as long as the tracks are in its
    // list.
    mixer.ShiftStartTimes(1.0);
    EXPECT_DOUBLE_EQ(a->GetStartTime(), 2.5);
    EXPECT_DOUBLE_EQ(mixer.GetSoundEnd(), 4.5);
}

TEST_F(TrackMixer, ConvertedDataPlaysItsDurationAtTheMixerRate) {
    struct cCase {
        int32_t rate;
        int32_t frames;
    };
    const cCase cases[] = {{22050, 22050}, {8000, 12000}, {48000, 24000}, {44100, 4410}, {11025, 1}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.rate);
        cDataCache* stored = ConstantData("/m/rate.wav", c.frames, 1000, c.rate);
        cDataCache* converted = stored->ConvertTo(2, 2, 16, 44100);
        // The test gives up its reference before the converted data is used, so that data has to
        // live on its own, also in the case where the rate is already 44100.
        stored->Release();
        ASSERT_NE(converted, nullptr);
        // The division rounds up, so a started frame counts: 12000 frames at 8000 Hz become
        // exactly 66150, and 4410 frames at 44100 Hz stay 4410. One frame at 11025 Hz becomes 4.
        const int64_t expected = (int64_t(c.frames) * 44100 + c.rate - 1) / c.rate;
        EXPECT_EQ(converted->GetSampleCount(), expected);
        cTrackMixer mixer;
        mixer.AddTrack(new cTrackSimple(converted));
        EXPECT_NEAR(mixer.GetSampleCount(), expected, 1);
        // The mix delivers up to the end of the converted frames and silence after them.
        int32_t delivered = 0;
        // The block starts 8 frames before the end, so its frame 8 is the first one behind the
        // data. With the single frame at 11025 Hz it starts at -4, before the timeline begins.
        const std::vector<int16_t> tail = Mix(mixer, 64, int32_t(expected) - 8, delivered);
        EXPECT_EQ(delivered, 64);
        EXPECT_EQ(tail[size_t(8) * 2], 0);
        EXPECT_EQ(tail[size_t(63) * 2], 0);
    }
}

TEST_F(TrackMixer, SimpleTrackVolumeAndFades) {
    struct cCase {
        const char* name;
        double volume;
        int16_t sample;
        int16_t expected;
    };
    // Halving here rounds down, so -1001 gives -500.5 and then -501, whereas the mixer's own
    // volume cuts toward zero. At 0.9995 a real multiplication would turn 1001 into 1000; the
    // unchanged value shows that a volume so near 1 is taken as full.
    const cCase cases[] = {
        {"half volume", 0.5, 1000, 500},
        {"half volume shifts a negative sample down", 0.5, -1001, -501},
        {"0.9995 leaves samples as they are", 0.9995, 1001, 1001},
        {"full-scale negative at half", 0.5, -32768, -16384},
    };
    const bool vectorBefore = nOS::UseSSE();
    for (const bool vector : {false, true}) {
        nOS::SetUseSSE(vector);
        for (const cCase& c : cases) {
            SCOPED_TRACE(c.name);
            cTrackSimple track(ConstantData("/m/v.wav", 100, c.sample));
            track.SetVolume(c.volume);
            std::vector<int16_t> out(64, 0);
            int32_t delivered = 0;
            ASSERT_EQ(track.ReadFrames(out.data(), 32, delivered, 0), 0);
            EXPECT_EQ(delivered, 32);
            // First and last sample are checked, one from the start of the block and one from its
            // far end, where a vector loop would finish.
            EXPECT_EQ(out[0], c.expected);
            EXPECT_EQ(out[63], c.expected);
        }
    }
    nOS::SetUseSSE(vectorBefore);

    // Envelope (1, 2, 3, 4): frames wholly before 1 s are not delivered and the buffer stays; the fade-in scales
    // frame by frame.
    cTrackSimple faded(ConstantData("/m/f.wav", 5000, 1000));
    faded.SetEnvelope(new cEnvelopeSimple(1.0, 2.0, 3.0, 4.0));
    std::vector<int16_t> out(200, 77);
    int32_t delivered = -1;
    // Frames 800 to 899 all lie before the fade-in at frame 1000. The track reports success with
    // no frames and leaves the buffer alone; the mixer is the one that fills in zeros.
    ASSERT_EQ(faded.ReadFrames(out.data(), 100, delivered, 800), 0);
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(out[0], 77);
    // Frame 1500 is midway between 1 s and 2 s, so 1000 is scaled to 500. Ten frames on the factor
    // is 0.51, which gives 510, with one unit allowed for rounding.
    ASSERT_EQ(faded.ReadFrames(out.data(), 100, delivered, 1500), 0);
    EXPECT_EQ(delivered, 100);
    EXPECT_EQ(out[0], 500);           // half way up the fade
    EXPECT_NEAR(out[2 * 10], 510, 1); // ten frames later
    // Without data the track refuses to read.
    cTrackSimple empty(nullptr);
    EXPECT_EQ(empty.ReadFrames(out.data(), 10, delivered, 0), FourCC("data"));
}

TEST_F(TrackMixer, PeaksAreBuiltOneSecondAStepAndNormalised) {
    cTrackMixer mixer;
    // 2.5 s at 1000 Hz of -32768: its magnitude does not fit 16 bits and is taken as 32767.
    mixer.AddTrack(ConstantTrack("/m/p.wav", 2500, -32768));
    int32_t steps = 0;
    // Counts the steps that had work: two full seconds, the remaining half second, and the
    // normalising step make four. The call after that returns false and ends the loop.
    while (mixer.BuildPeaksStep()) {
        ++steps;
    }
    EXPECT_EQ(steps, 4);
    // There are 2048 peaks to a second, and the unfinished second gives its share: 2.5 s make 5120
    // and not 6144.
    ASSERT_EQ(mixer.GetPeaksLeft().Count(), 2500 * 2048 / 1000);
    ASSERT_EQ(mixer.GetPeaksRight().Count(), 2500 * 2048 / 1000);
    for (int32_t i = 0; i < mixer.GetPeaksLeft().Count(); ++i) {
        ASSERT_EQ(mixer.GetPeaksLeft()[i], 127) << i;
    }
    // Finished peaks stay valid until Changed marks them out of date, so the first call finds
    // nothing to do and the one after Changed builds again.
    EXPECT_FALSE(mixer.BuildPeaks());
    mixer.Changed();
    EXPECT_TRUE(mixer.BuildPeaks());

    // A quiet mix is scaled up to full height; rounding in the scale would take some peaks past 127, where they are
    // limited.
    cTrackMixer quiet;
    quiet.AddTrack(ConstantTrack("/m/q.wav", 1000, 8192));
    EXPECT_TRUE(quiet.BuildPeaks());
    for (int32_t i = 0; i < quiet.GetPeaksLeft().Count(); ++i) {
        ASSERT_EQ(quiet.GetPeaksLeft()[i], 127) << i;
    }
}

TEST_F(TrackMixer, ListOperationsKeepOrderAndOwnership) {
    cTrackMixer mixer;
    cTrackSimple* a = ConstantTrack("/m/a.wav", 10, 1);
    cTrackSimple* b = ConstantTrack("/m/b.wav", 10, 1);
    cTrackSimple* c = ConstantTrack("/m/c.wav", 10, 1);
    cTrackSimple* d = ConstantTrack("/m/d.wav", 10, 1);
    mixer.AddTrack(a);
    mixer.InsertTrack(b, 0);
    mixer.InsertTrackAfter(c, b);
    // Null is not in the list, so this track goes to the front. The order has grown from a, to b
    // a, to b c a, and now to d b c a.
    mixer.InsertTrackAfter(d, nullptr);
    ASSERT_EQ(mixer.CountTracks(), 4);
    EXPECT_EQ(mixer.GetTrack(0), d);
    EXPECT_EQ(mixer.GetTrack(1), b);
    EXPECT_EQ(mixer.GetTrack(2), c);
    EXPECT_EQ(mixer.GetTrack(3), a);
    mixer.RemoveTrack(b);
    // RemoveTrack hands the track back, so deleting it is the caller's task; RemoveAndDeleteTrack
    // does both, and the pointer is dead afterwards.
    delete b;
    mixer.RemoveAndDeleteTrack(d);
    EXPECT_EQ(mixer.CountTracks(), 2);
    EXPECT_EQ(mixer.GetTrack(2), nullptr);
    cFilePathList paths;
    mixer.CollectFilePaths(paths);
    mixer.AddTrack(ConstantTrack("/m/a.wav", 10, 1)); // shares a's path
    mixer.CollectFilePaths(paths);
    // The first call added the paths of c and a. The second meets those again, and a's path twice,
    // and adds nothing.
    EXPECT_EQ(paths.Count(), 2);

    // A clone holds its own tracks with their own frames.
    std::unique_ptr<nSound::cTrack> clone(mixer.Clone());
    auto* copy = static_cast<cTrackMixer*>(clone.get());
    ASSERT_EQ(copy->CountTracks(), 3);
    EXPECT_NE(copy->GetTrack(0), mixer.GetTrack(0));
    EXPECT_NE(static_cast<cTrackSimple*>(copy->GetTrack(0))->GetData(), a->GetData());
    // A track of the original is deleted before the clone is read. The clone still sums its three
    // tracks of value 1 to 3, so it does not lean on the original's tracks.
    mixer.RemoveAndDeleteTrack(a);
    int32_t delivered = 0;
    const std::vector<int16_t> out = Mix(*copy, 5, 0, delivered);
    EXPECT_EQ(out[0], 3);
}

// The audio thread reads the mix while the user-interface thread takes tracks out and deletes them: no track is
// read after it was deleted (the sanitizer checks).
TEST_F(TrackMixer, TracksRemovedDuringPlaybackAreNeverReadAgain) {
    cTrackMixer mixer;
    for (int32_t i = 0; i < 8; ++i) {
        mixer.AddTrack(ConstantTrack("/m/t.wav", 4000, 100));
    }
    std::atomic<bool> stop{false};
    std::thread player([&] {
        std::vector<int16_t> out(512 * 2);
        int32_t first = 0;
        while (!stop.load()) {
            int32_t delivered = 0;
            mixer.ReadFrames(out.data(), 512, delivered, first);
            // Wraps round inside the 4000 frames: after 3584 comes 4096, which becomes 96. Later
            // rounds therefore read at other offsets.
            first = (first + 512) % 4000;
        }
    });
    for (int32_t round = 0; round < 200; ++round) {
        // This is the one thread that edits the list, so the pointer stays valid between fetching
        // it and removing it. The index walks through all eight places, since the list is back at
        // eight tracks at the start of each round.
        nSound::cTrack* track = mixer.GetTrack(round % mixer.CountTracks());
        mixer.RemoveAndDeleteTrack(track);
        mixer.AddTrack(ConstantTrack("/m/t.wav", 4000, 100));
    }
    // The player has to be stopped and joined before the mixer goes out of scope, because its loop
    // uses the mixer, the flag and nothing that it owns itself.
    stop = true;
    player.join();
    EXPECT_EQ(mixer.CountTracks(), 8);
}

// Sound files on disk for the settings round trip.
class TrackSettings : public nSoundTest::cSoundTest {
protected:
    cFilePath WriteWave(const std::string& name, int32_t frames) {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before its path is returned. Binary mode keeps the bytes free of line-end conversion.
        std::ofstream(mFolder / name, std::ios::binary) << nSoundTest::SimpleWave(frames, 2, 44100);
        return PathIn(name);
    }
};

TEST_F(TrackSettings, MixerSavesAndLoadsItsTracks) {
    const cFilePath one = WriteWave("one.wav", 4410);
    const cFilePath two = WriteWave("two.wav", 8820);
    cConfigFile config;
    const cWString section(u"Sound");
    {
        // The mixer lives in a scope of its own and is gone before the load, so what is loaded
        // later comes from the config and the files.
        cTrackMixer mixer;
        mixer.SetVolume(0.5);
        mixer.SetDisclosed(true);
        mixer.GetAnnotations().Set(1.5, cWString(u"Hey"));
        for (const cFilePath* path : {&one, &two, &one}) {
            auto* track = new cTrackSimple(nSound::GetSoundDataCache(*path, false));
            track->SetEnvelope(new cEnvelopeSimple(0.0, 0.01, 0.05, 0.1));
            mixer.AddTrack(track);
        }
        static_cast<cTrackSimple*>(mixer.GetTrack(1))->SetStartTime(2.25);
        mixer.GetTrack(1)->SetColorIndex(3);
        mixer.GetTrack(2)->SetMute(true);
        mixer.Save(config, section, cFilePath());
    }
    EXPECT_EQ(config.GetInt(section, cWString(u"TrackCount"), -1), 3);
    EXPECT_TRUE(config.HasSection(cWString(u"Sound+2")));
    // The key holds the envelope's third time, the start of the fade-out, written as short decimal
    // text.
    EXPECT_EQ(config.GetString(cWString(u"Sound+0"), cWString(u"EnvelopeOut2"), u""), cWString(u"0.05"));

    cTrackMixer loaded;
    cFilePathList searchList;
    loaded.Load(config, section, &searchList);
    ASSERT_EQ(loaded.CountTracks(), 3);
    EXPECT_EQ(loaded.GetVolume(), 0.5);
    EXPECT_TRUE(loaded.IsDisclosed());
    EXPECT_EQ(loaded.GetAnnotations().Count(), 1);
    auto* second = static_cast<cTrackSimple*>(loaded.GetTrack(1));
    EXPECT_EQ(second->GetFilePath(), two);
    EXPECT_EQ(second->GetStartTime(), 2.25);
    EXPECT_EQ(second->GetColorIndex(), 3);
    EXPECT_TRUE(loaded.GetTrack(2)->IsMuted());
    // Tracks of one file share one cache.
    EXPECT_EQ(static_cast<cTrackSimple*>(loaded.GetTrack(0))->GetData(),
              static_cast<cTrackSimple*>(loaded.GetTrack(2))->GetData());

    // Saving after one track was deleted removes the old sections and writes the others again.
    loaded.RemoveAndDeleteTrack(second);
    // The remaining tracks are numbered afresh from 0: the former third track now goes into
    // Sound+1, which leaves no gap.
    loaded.Save(config, section, cFilePath());
    EXPECT_EQ(config.GetInt(section, cWString(u"TrackCount"), -1), 2);
    EXPECT_TRUE(config.HasSection(cWString(u"Sound+1")));
    EXPECT_FALSE(config.HasSection(cWString(u"Sound+2")));
}

// A file that is not found keeps its track offline: by its place and its file's path, written again by a save.
TEST_F(TrackSettings, MissingFilesAreLookedForAndKeptOfflineWhenNotFound) {
    const cFilePath moved = WriteWave("moved.wav", 441);
    cConfigFile config;
    const cWString section(u"AUDIO");
    config.SetInt(section, cWString(u"TrackCount"), 2);
    // The first file was saved in another folder and now lies in a folder of the search list.
    config.SetString(cWString(u"AUDIO+0"), cWString(u"FilePath"), u"/nowhere/else/moved.wav");
    config.SetString(cWString(u"AUDIO+1"), cWString(u"FilePath"), u"/nowhere/else/gone.wav");
    config.SetDouble(cWString(u"AUDIO+1"), cWString(u"Offset"), 1.5);
    // Being static, the counter can be used by the lambda without a capture. It also keeps its
    // value between runs in one process, which is why it is set to 0 separately.
    static int32_t asked = 0;
    asked = 0;
    nSound::cReloadSoundHooks hooks;
    hooks.askMissingFile = [](const cFilePath&, const cFilePathList&) {
        ++asked;
        return 4; // never ask again
    };
    nSound::SetReloadSoundHooks(hooks);
    cFilePathList searchList;
    searchList.AddUnique(moved.GetParent());
    cTrackMixer mixer;
    mixer.Load(config, section, &searchList);
    // The hooks are set for the whole module, so the default ones are put back as soon as the load
    // is done.
    nSound::SetReloadSoundHooks(nSound::cReloadSoundHooks());
    ASSERT_EQ(mixer.CountTracks(), 2);
    EXPECT_EQ(static_cast<cTrackSimple*>(mixer.GetTrack(0))->GetFilePath(), moved);
    EXPECT_FALSE(static_cast<cTrackSimple*>(mixer.GetTrack(0))->IsOffline());
    // One question for two missing paths: the first file is found by its name in the folder of the
    // search list, so only the second leads to a prompt. The answer 4 is then remembered in the
    // list itself.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(searchList.IsNoPrompt());
    const auto* offline = static_cast<cTrackSimple*>(mixer.GetTrack(1));
    EXPECT_TRUE(offline->IsOffline());
    EXPECT_EQ(offline->GetData(), nullptr);
    EXPECT_EQ(offline->GetFilePath().GetText(), cWString(u"/nowhere/else/gone.wav"));
    EXPECT_EQ(offline->GetName(), cWString(u"gone.wav"));
    EXPECT_EQ(offline->GetStartTime(), 1.5);
    cConfigFile saved;
    // Saved into an empty config, so path and offset can come only from the offline track and not
    // from the entries it was loaded from.
    mixer.Save(saved, section, cFilePath());
    EXPECT_EQ(saved.GetInt(section, cWString(u"TrackCount"), 0), 2);
    EXPECT_EQ(saved.GetString(cWString(u"AUDIO+1"), cWString(u"FilePath"), u""), cWString(u"/nowhere/else/gone.wav"));
    EXPECT_EQ(saved.GetDouble(cWString(u"AUDIO+1"), cWString(u"Offset"), 0.0), 1.5);
    // A section that names no file still gives no track.
    config.SetInt(section, cWString(u"TrackCount"), 3);
    cTrackMixer again;
    again.Load(config, section, nullptr);
    EXPECT_EQ(again.CountTracks(), 2);
    // A default envelope (1, 2, 3, 4) comes with a track whose section has none.
    const auto* envelope = dynamic_cast<const cEnvelopeSimple*>(mixer.GetTrack(0)->GetEnvelope());
    ASSERT_NE(envelope, nullptr);
    EXPECT_EQ(envelope->GetFadeOutEnd(), 4.0);
}

TEST_F(TrackSettings, RegisteredDataIsSharedWithoutOpeningTheFile) {
    // No file exists at this path; building the cache is enough to make it known under the path,
    // and the load finds it there.
    cDataCache* stored = ConstantData("/stored/only.wav", 100, 5);
    cConfigFile config;
    config.SetInt(cWString(u"S"), cWString(u"TrackCount"), 1);
    config.SetString(cWString(u"S+0"), cWString(u"FilePath"), u"/stored/only.wav");
    cTrackMixer mixer;
    mixer.Load(config, cWString(u"S"), nullptr);
    ASSERT_EQ(mixer.CountTracks(), 1);
    EXPECT_EQ(static_cast<cTrackSimple*>(mixer.GetTrack(0))->GetData(), stored);
    // One reference is the test's, the other was taken by the loaded track. The Release below
    // gives back the first, and the second lasts as long as the track.
    EXPECT_EQ(stored->GetReferenceCount(), 2);
    stored->Release();
}

} // namespace
