// The key-framer paths: their tracks and defaults, the path operations, the path files and the path manager's edits.
#include "effects/keys/key_framer_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/internal/clip_test_support.h"
#include "effects/keys/key_list.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"
#include "platform/testing/temp_folder.h"

namespace {

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A 1920 x 1080 clip made current and a configuration set in a scratch folder.
class KeyFramerPathTest : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(1920, 1080, u"clip");
        std::filesystem::create_directories(mFolder.Path() + "/install/Default Config");
        std::filesystem::create_directories(mFolder.Path() + "/root");
        std::ofstream(mFolder.Path() + "/install/Default Config/config.ini") << "[Main]\n";
        cConfigManager::Get()->Initialise(cFilePath(MultiByteToWString((mFolder.Path() + "/install").c_str(), 1)),
                                          MultiByteToWString((mFolder.Path() + "/root").c_str(), 1));
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
    }
    void TearDown() override {
        DeleteAllKeyFramerPaths();
        cConfigManager::Destroy();
        cClipTest::TearDown();
    }

    static void Key(cKeyFramerPath* path, double time, double x, double y) {
        path->keys->SetTime(time, false);
        path->keys->AddKey(kPathPositionTrack);
        path->keys->SetTrackValue(kPathPositionTrack, cKeyArgs::Point(x, y, 0.0));
    }
    static void PenKey(cKeyFramerPath* path, double time, int32_t state) {
        path->keys->SetTime(time, false);
        path->keys->AddKey(kPathPenTrack);
        path->keys->SetTrackValue(kPathPenTrack, cKeyArgs::Int(state));
    }
    static cKeyArgs PositionAt(cKeyFramerPath* path, double time) {
        cKeyArgs point;
        path->keys->EvaluateTrack(kPathPositionTrack, time, &point);
        return point;
    }
    std::string File(const char* name) const { return mFolder.Path() + "/" + name; }

    cTempFolder mFolder;
};

// A new path holds the fifteen tracks with their kinds and defaults (Position at the clip's centre), and reset brings
// them back with no keys, whatever was keyed meanwhile.
TEST_F(KeyFramerPathTest, ANewPathHoldsTheFifteenTracksAtTheirDefaultsAndResetRestoresThem) {
    struct cCase {
        int32_t id;
        int32_t kind;
        double value;
    };
    const cCase cases[] = {{kPathHeadingTrack, 1, 0.0},  {kPathPitchTrack, 1, 0.0},    {kPathBankTrack, 1, 0.0},
                           {kPathWidthTrack, 1, 1.0},    {kPathHeightTrack, 1, 1.0},   {kPathPressureTrack, 1, 1.0},
                           {kPathAltitudeTrack, 1, 1.0}, {kPathAzimuthTrack, 1, 1.0},  {kPathWheelTrack, 1, 1.0},
                           {kPathSpeedTrack, 1, 1.0},    {kPathNoiseTrack, 1, 0.0},    {kPathMBlurTrack, 1, 0.5},
                           {kPathOpacityTrack, 1, 1.0}};
    cKeyFramerPath* path = AddKeyFramerPath("walk");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->Name(), "walk");
    EXPECT_STREQ(path->keys->idText, "KeyFrames");
    EXPECT_EQ(path->lockBits, 0xd000);
    EXPECT_EQ(path->sizeConst, 1);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        for (const cCase& c : cases) {
            ASSERT_NE(path->keys->FindTrack(c.id), nullptr) << c.id;
            EXPECT_EQ(path->keys->FindTrack(c.id)->keyType, c.kind);
            cKeyArgs value;
            path->keys->EvaluateTrack(c.id, 3.0, &value);
            EXPECT_EQ(value.d[0], c.value) << c.id;
        }
        const cKeyArgs centre = PositionAt(path, 3.0);
        EXPECT_EQ(centre.d[0], 960.0);
        EXPECT_EQ(centre.d[1], 540.0);
        EXPECT_EQ(path->keys->FindTrack(kPathPenTrack)->keyType, 4);
        int32_t tracks = 0;
        while (path->keys->TrackIdAt(tracks) != 0)
            ++tracks;
        EXPECT_EQ(tracks, kPathTrackCount);
        for (int32_t id : kPathTracks)
            EXPECT_EQ(path->keys->KeyCount(id), 0);
        // Keys and changed values everywhere, then the reset.
        Key(path, 4.0, 1.0, 2.0);
        PenKey(path, 4.0, 0);
        path->keys->SetTime(6.0, false);
        path->keys->AddKey(kPathMBlurTrack);
        path->keys->SetTrackValue(kPathMBlurTrack, cKeyArgs::Real(0.9));
        path->Reset();
    }
}

// Sampling reads every track at the time: between two linear Position keys the point between them.
TEST_F(KeyFramerPathTest, SamplingInterpolatesBetweenPositionKeys) {
    cKeyFramerPath* path = AddKeyFramerPath("p");
    Key(path, 0.0, 0.0, 0.0);
    Key(path, 10.0, 100.0, 50.0);
    PenKey(path, 0.0, 1);
    PenKey(path, 4.0, 0);
    cKeyFramerSample sample;
    path->Sample(&sample, 5.0);
    EXPECT_DOUBLE_EQ(sample.x, 50.0);
    EXPECT_DOUBLE_EQ(sample.y, 25.0);
    EXPECT_EQ(sample.width, 1.0);
    EXPECT_EQ(sample.motionBlur, 0.5);
    EXPECT_EQ(sample.upDown, 0);
}

// Duplicating copies the keys and name but not the options; the copy is listed. Reversing pen states gives each key
// its successor's state.
TEST_F(KeyFramerPathTest, DuplicateKeepsKeysButNotOptionsAndPenStatesReverse) {
    cKeyFramerPath* path = AddKeyFramerPath("orbit");
    path->lockBits = 5;
    path->sizeConst = 0;
    Key(path, 2.0, 10.0, 20.0);
    Key(path, 8.0, 30.0, 40.0);
    cKeyFramerPath* copy = path->Duplicate();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GetKeyFramerPathCount(), 2);
    EXPECT_EQ(copy->Name(), "orbit");
    EXPECT_EQ(copy->lockBits, 0xd000);
    EXPECT_EQ(copy->sizeConst, 1);
    EXPECT_EQ(copy->keys->KeyCount(kPathPositionTrack), 2);
    EXPECT_EQ(PositionAt(copy, 8.0).d[1], 40.0);

    const int32_t states[] = {1, 0, 0, 1, 1};
    for (int32_t i = 0; i < 5; ++i)
        PenKey(path, i, states[i]);
    path->ReversePenStates();
    const int32_t expected[] = {0, 0, 1, 1, 1};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(path->keys->FindTrack(kPathPenTrack)->KeyAt(i)->Value().integer, expected[i]) << i;
}

// A path file round trips: loading it adds a new current path named after the file with the same keys, twice gives
// two paths, and the file stays byte for byte as it was. The options live in the configuration set's section
// "KeyFrames", so loading A's file after saving B gives A's keys with B's options.
TEST_F(KeyFramerPathTest, PathFilesRoundTripAndCarryTheLastSavedOptions) {
    cKeyFramerPath* a = AddKeyFramerPath("a");
    Key(a, 0.0, 1.5, 2.25);
    Key(a, 12.0, 300.0, -40.0);
    PenKey(a, 6.0, 0);
    a->lockBits = 7;
    cKeyFramerPath* b = AddKeyFramerPath("b");
    b->lockBits = 9;
    b->alignH = 3;
    ASSERT_TRUE(a->keys->fileSave(a->keys, File("walk.akf").c_str()));
    ASSERT_TRUE(SaveKeyFramerPathFile(b->keys, File("other.akf").c_str()));
    const std::string bytes = ReadWholeFile(File("walk.akf"));
    EXPECT_NE(bytes.find("[KeyFrames]"), std::string::npos);
    EXPECT_NE(bytes.find("keylistnameid=KeyFrames"), std::string::npos) << bytes;

    ASSERT_TRUE(a->keys->fileLoad(a->keys, File("walk.akf").c_str()));
    ASSERT_TRUE(LoadKeyFramerPathFile(a->keys, File("walk.akf").c_str()));
    ASSERT_EQ(GetKeyFramerPathCount(), 4);
    cKeyFramerPath* loaded = GetKeyFramerPath(2);
    EXPECT_EQ(loaded->Name(), "walk");
    EXPECT_EQ(GetKeyFramerPath(3)->Name(), "walk");
    EXPECT_EQ(GetCurrentKeyFramerPath(), GetKeyFramerPath(3));
    EXPECT_EQ(ReadWholeFile(File("walk.akf")), bytes);
    ASSERT_EQ(loaded->keys->KeyCount(kPathPositionTrack), 2);
    for (double time : {0.0, 5.0, 12.0}) {
        EXPECT_EQ(PositionAt(loaded, time).d[0], PositionAt(a, time).d[0]) << time;
        EXPECT_EQ(PositionAt(loaded, time).d[1], PositionAt(a, time).d[1]) << time;
    }
    EXPECT_EQ(loaded->keys->KeyCount(kPathPenTrack), 1);
    EXPECT_EQ(loaded->lockBits, 9);
    EXPECT_EQ(loaded->alignH, 3);
    EXPECT_EQ(a->keys->KeyCount(kPathPositionTrack), 2); // the list the reader was called on keeps its keys
}

// Damaged or foreign files are refused without leaving a path behind.
TEST_F(KeyFramerPathTest, DamagedPathFilesAreRefused) {
    const std::pair<const char*, const char*> cases[] = {
        {"missing.akf", nullptr},
        {"foreign.akf", "[KeyFrames]\nKeyListNameID=Particles\nKP0_ID=-65557\nKE0_0=0 1 2 3\n"},
        {"nosection.akf", "[Other]\nKeyListNameID=KeyFrames\n"},
        {"binary.akf", "\x7f\x45\x4c\x46\x02\x01\x01\x00\xff\xfe[KeyFrames\x00\x01"},
    };
    cKeyFramerPath* path = AddKeyFramerPath("host");
    for (const auto& [name, text] : cases) {
        if (text != nullptr)
            std::ofstream(File(name), std::ios::binary) << text;
        EXPECT_FALSE(LoadKeyFramerPathFile(path->keys, File(name).c_str())) << name;
        EXPECT_EQ(GetKeyFramerPathCount(), 1) << name;
    }
    // A key of a damaged line is left out; the rest still opens.
    std::ofstream(File("partial.akf")) << "[KeyFrames]\nKeyListNameID=KeyFrames\nKP0_ID=-65557\nKP0_Type=5\n"
                                          "KE0_0=zz\nKE0_1=4 0 10 20 0\n";
    EXPECT_TRUE(LoadKeyFramerPathFile(path->keys, File("partial.akf").c_str()));
    EXPECT_EQ(GetKeyFramerPath(1)->keys->KeyCount(kPathPositionTrack), 1);
}

// Loading from the configuration set takes the path's entries out of its section (the options stay), and the
// options read there; a missing "LockBits" reads 0.
TEST_F(KeyFramerPathTest, LoadingFromTheSetRemovesTheStoredKeys) {
    cKeyFramerPath* source = AddKeyFramerPath("s");
    Key(source, 3.0, 7.0, 8.0);
    const cWString section(u"KeyFramerPath_0");
    source->keys->SaveAll(nullptr, section);
    SetConfigString(section, cWString(u"Align_P"), cWString(u"2"));
    cKeyFramerPath* loaded = LoadKeyFramerPath(nullptr, section, "stored");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->keys->KeyCount(kPathPositionTrack), 1);
    EXPECT_EQ(loaded->lockBits, 0);
    EXPECT_EQ(loaded->alignP, 2);
    cConfigFile* file = GetConfigFile(nullptr);
    EXPECT_FALSE(file->HasKey(section, cWString(u"KP0_ID")));
    EXPECT_FALSE(file->HasKey(section, cWString(u"KE0_0")));
    EXPECT_TRUE(file->HasKey(section, cWString(u"KeyListNameID")));
    // Until the set is written again it holds no copy of the keys.
    cKeyFramerPath* again = LoadKeyFramerPath(nullptr, section, "again");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->keys->KeyCount(kPathPositionTrack), 0);
}

// The path manager's edits, each on small paths worked by hand.
TEST_F(KeyFramerPathTest, TheManagersEditsAverageSmoothScaleReverseAndEvenTheSpeed) {
    cKeyFramerPath* a = AddKeyFramerPath("a");
    Key(a, 0.0, 0.0, 0.0);
    Key(a, 10.0, 100.0, 0.0);
    cKeyFramerPath* b = AddKeyFramerPath("b");
    Key(b, 0.0, 0.0, 40.0);
    Key(b, 5.0, 50.0, 40.0);
    Key(b, 10.0, 100.0, 40.0);
    cKeyFramerPath* c = AddKeyFramerPath("c");
    Key(c, 0.0, 30.0, 80.0);
    cKeyFramerPath* d = AddKeyFramerPath("d");
    Key(d, 0.0, 90.0, 0.0);

    struct cAverageCase {
        cKeyFramerPath* third;
        cKeyFramerPath* fourth;
        double x0, y0; // the mean at time 0
        int32_t keys;
    };
    const cAverageCase averages[] = {
        {nullptr, nullptr, 0.0, 20.0, 3},   // two paths: the union of their key times
        {c, nullptr, 10.0, 40.0, 3},        // three
        {c, d, 30.0, 30.0, 3},              // four
        {nullptr, d, 0.0, 20.0, 3},         // slot 4 without slot 3 counts two
    };
    for (const cAverageCase& test : averages) {
        cKeyFramerPath* sources[4] = {a, b, test.third, test.fourth};
        cKeyFramerPath* mean = AverageKeyFramerPaths(sources, "mean");
        ASSERT_NE(mean, nullptr);
        EXPECT_EQ(GetCurrentKeyFramerPath(), mean);
        EXPECT_EQ(mean->keys->KeyCount(kPathPositionTrack), test.keys);
        EXPECT_NEAR(PositionAt(mean, 0.0).d[0], test.x0, 1e-12);
        EXPECT_NEAR(PositionAt(mean, 0.0).d[1], test.y0, 1e-12);
        DestroyKeyFramerPath(mean);
    }
    cKeyFramerPath* lonely[4] = {a, nullptr, c, d};
    EXPECT_EQ(AverageKeyFramerPaths(lonely, "none"), nullptr);

    // Smoothing width 1: the mean of the points one frame before and after each key (outside the keys the track's
    // held end values), and the pen state at the key.
    PenKey(b, 5.0, 0);
    cKeyFramerPath* smooth = SmoothKeyFramerPath(b, 1, "smooth");
    ASSERT_NE(smooth, nullptr);
    ASSERT_EQ(smooth->keys->KeyCount(kPathPositionTrack), 3);
    EXPECT_DOUBLE_EQ(PositionAt(smooth, 0.0).d[0], (0.0 + PositionAt(b, 1.0).d[0]) / 2);
    EXPECT_DOUBLE_EQ(PositionAt(smooth, 5.0).d[0], (PositionAt(b, 4.0).d[0] + PositionAt(b, 6.0).d[0]) / 2);
    EXPECT_EQ(smooth->keys->FindTrack(kPathPenTrack)->KeyAt(1)->Value().integer, 0);

    // Scale: 100 % leaves the keys, 50 % in x halves x measured from the left edge.
    ScaleKeyFramerPath(b, 1.0, 1.0, 1.0);
    EXPECT_EQ(PositionAt(b, 10.0).d[0], 100.0);
    ScaleKeyFramerPath(b, 0.5, 1.0, 1.0);
    EXPECT_EQ(PositionAt(b, 10.0).d[0], 50.0);
    EXPECT_EQ(PositionAt(b, 10.0).d[1], 40.0);

    // Reverse mirrors the key times within the track.
    ReverseKeyFramerPath(a);
    EXPECT_EQ(PositionAt(a, 0.0).d[0], 100.0);
    EXPECT_EQ(PositionAt(a, 10.0).d[0], 0.0);

    // Even speed: a middle key placed at a quarter of the length moves to a quarter of the time.
    cKeyFramerPath* uneven = AddKeyFramerPath("uneven");
    uneven->keys->SetInterpolation(kPathPositionTrack, kInterpolationLinear);
    Key(uneven, 0.0, 0.0, 0.0);
    Key(uneven, 8.0, 25.0, 0.0);
    Key(uneven, 10.0, 100.0, 0.0);
    EvenSpeedKeyFramerPath(uneven, 1.0);
    EXPECT_NEAR(uneven->keys->KeyTime(kPathPositionTrack, 1), 2.5, 1e-6);
    EXPECT_EQ(uneven->keys->KeyTime(kPathPositionTrack, 2), 10.0);
}

} // namespace
