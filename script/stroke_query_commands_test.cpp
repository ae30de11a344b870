// The stroke queries through the dispatcher, on a recorded path made the path manager's current one: its length in
// whole frames and its samples from the first key on, and the answers without a current path.
#include "script/stroke_query_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "effects/keys/key_list.h"
#include "effects/keys/key_framer_path.h"

namespace {

struct cStrokeKey {
    double time;
    double x, y;
    double pressure;
    int32_t pen;
};

class StrokeQueries : public ::testing::Test {
protected:
    void TearDown() override { DeleteAllKeyFramerPaths(); }
    // A path with a key on each of its position, pressure and pen tracks per sample, made the current one.
    cKeyFramerPath* Record(std::initializer_list<cStrokeKey> samples) {
        cKeyFramerPath* path = CreateKeyFramerPath("stroke");
        EXPECT_NE(path, nullptr);
        for (const cStrokeKey& key : samples) {
            path->keys->SetTime(key.time, false);
            path->keys->SetTrackValue(kPathPositionTrack, cKeyArgs::Point(key.x, key.y, 0.0));
            path->keys->AddKey(kPathPositionTrack);
            path->keys->SetTrackValue(kPathPressureTrack, cKeyArgs::Real(key.pressure));
            path->keys->AddKey(kPathPressureTrack);
            path->keys->SetTrackValue(kPathPenTrack, cKeyArgs::Int(key.pen));
            path->keys->AddKey(kPathPenTrack);
        }
        SelectKeyFramerPath(path);
        return path;
    }
    static std::u16string Run(const char16_t* text) { return std::u16string(RunCommandToString(text).Text()); }
};

TEST_F(StrokeQueries, LengthAndSamplesOfTheCurrentPath) {
    Record({{3, 10, 20, 0.5, 1}, {10, 80, 90, 1.0, 0}});
    const struct {
        const char16_t* command;
        const char16_t* answer;
    } cases[] = {
        {u"cv_strokesize", u"8"},
        {u"cv_strokepoint 0", u"10.000000 20.000000 127.500000 1"},
        {u"cv_strokepoint", u"10.000000 20.000000 127.500000 1"},
        {u"cv_strokepoint 7", u"80.000000 90.000000 255.000000 0"},
        {u"cv_strokepoint 30", u"80.000000 90.000000 255.000000 0"},
        {u"cv_strokepoint nan", u"10.000000 20.000000 127.500000 1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.command), c.answer)
            << std::string(c.command, c.command + std::char_traits<char16_t>::length(c.command));
    }
}

// Key times are truncated before they are subtracted: 2.7 to 9.2 spans frames 2 to 9.
TEST_F(StrokeQueries, FractionalKeyTimesCountWholeFrames) {
    Record({{2.7, 0, 0, 1, 1}, {5, 1, 1, 1, 1}, {9.2, 2, 2, 1, 0}});
    EXPECT_EQ(Run(u"cv_strokesize"), u"8");
    Record({{4, 6, 7, 1, 1}});
    EXPECT_EQ(Run(u"cv_strokesize"), u"1") << "the path handed over last is the current one";
}

TEST_F(StrokeQueries, WithoutAPathOrItsKeys) {
    EXPECT_EQ(Run(u"cv_strokesize"), u"0");
    EXPECT_EQ(Run(u"cv_strokepoint 2"), u"0 0 0 0");
    cKeyFramerPath* empty = Record({});
    EXPECT_EQ(Run(u"cv_strokesize"), u"0");
    DestroyKeyFramerPath(empty);
    EXPECT_EQ(Run(u"cv_strokepoint 2"), u"0 0 0 0") << "a deleted path is current no more";
}

} // namespace
