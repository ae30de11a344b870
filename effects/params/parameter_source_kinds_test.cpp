// The image channel, image source and sequence source parameters: default, set, keys, copy, compare, save and load.
#include <gtest/gtest.h>

#include <cstdint>

#include "config/localisation.h"
#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/parameter_image_channel.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_sequence_source.h"
#include "foundation/config_file.h"
#include "foundation/user_interaction.h"

using nFilterStack::cParameterImageChannel;
using nFilterStack::cParameterImageSource;
using nFilterStack::cParameterSequenceSource;
using nParameterTest::cCallbackCounter;
using nParameterTest::cTestFilter;

namespace {

// Stores the six names under consecutive text ids from 25835, in kind order, so the name of kind
// 4, Green, has id 25839. Both tests that compare channel names call this before they build a
// channel.
void LoadChannelNames() {
    const char16_t* names[] = {u"Inverse Alpha", u"Alpha", u"Luminance", u"Red", u"Green", u"Blue"};
    for (int32_t i = 0; i < 6; ++i) {
        SetLocalizedText(nullptr, 25835 + i, "n", 0, cWString(names[i]));
    }
}

TEST(ImageChannelValue, KindsNameAndReadTheirChannel) {
    LoadChannelNames();
    const cRGBAPixel pixel{10, 200, 40, 90}; // b, g, r, a
    // Inverse alpha is 255 - 90 = 165. The luminance weights 76, 150 and 29 add up to 255, so the
    // sum 3040 + 30000 + 290 = 33330 is divided by 255 and truncated to 130.
    const struct {
        int32_t kind;
        const char16_t* name;
        int32_t read;
    } cases[] = {{0, u"Inverse Alpha", 165},
                 {1, u"Alpha", 90},
                 {2, u"Luminance", (76 * 40 + 150 * 200 + 29 * 10) / 255},
                 {3, u"Red", 40},
                 {4, u"Green", 200},
                 {5, u"Blue", 10}};
    for (const auto& c : cases) {
        const cImageChannel channel(c.kind);
        EXPECT_EQ(channel.Name().View(), c.name);
        EXPECT_EQ(channel.Read(pixel), c.read) << c.kind;
    }
    // A kind outside 0 to 5 is stored as given, but the name is not touched: after 3 and then 9 it
    // still reads Red.
    cImageChannel outside(3);
    outside.SetKind(9);
    EXPECT_EQ(outside.Kind(), 9);
    EXPECT_EQ(outside.Name().View(), u"Red");
    // A copy takes kind and name but never the cached image of the value it came from.
    cImageChannel cached(4);
    cached.SetCachedImage(new cRGBABlock(2, 2));
    const cImageChannel copy(cached);
    // Equality leaves the cached image out: one side holds a 2 by 2 block and the other none, and
    // they still compare equal.
    EXPECT_TRUE(copy == cached);
    EXPECT_EQ(copy.CachedImage(), nullptr);
}

TEST(ParameterImageChannelTest, SetsRefusesKeysAndRoundTrips) {
    LoadChannelNames();
    cTestFilter filter;
    auto* p = new cParameterImageChannel(&filter, cWString(u"Channel"), cImageChannel(2), 0, cWString(u"Channel"));
    filter.AddParameter(p);
    EXPECT_EQ(p->TypeCode(), nFilterStack::kParameterTypeImageChannel);
    EXPECT_TRUE(p->NotAnimated());
    EXPECT_EQ(p->Value().Kind(), 2);
    EXPECT_EQ(p->StepValue().Kind(), 0);
    EXPECT_TRUE(p->UnitText().IsEmpty());
    // The counter is attached after adoption, so it sees only what the calls below announce.
    cCallbackCounter counter;
    counter.Attach(*p);
    p->SetValue(cImageChannel(4));
    EXPECT_EQ(p->Value().Kind(), 4);
    EXPECT_EQ(counter.changes0, 1); // through Refresh: the push tells no one
    // This parameter is not animated, so the key button answers with the no-key state and stores
    // nothing.
    EXPECT_EQ(p->ToggleKey(), nFilterStack::kKeyStateNone);
    EXPECT_EQ(p->KeyCount(), 0);
    // A snapshot copies kind and name, and restoring brings them back.
    p->SnapshotValue(0, 10);
    // Changes the value after the snapshot was taken with kind 4, so that the restore has
    // something to undo.
    p->SetValue(cImageChannel(1));
    p->RestoreValue(0, 10);
    EXPECT_EQ(p->Value().Kind(), 4);
    EXPECT_EQ(p->Value().Name().View(), u"Green");

    cConfigFile file;
    const cWString section(u"S");
    p->Save(file, section, cWString(u"c"));
    // The kind is written as decimal text, with the name beside it under its own key.
    EXPECT_EQ(file.GetString(section, cWString(u"c_type"), u"").View(), u"4");
    EXPECT_EQ(file.GetString(section, cWString(u"c_name"), u"").View(), u"Green");

    struct Case {
        const char16_t* type; // null: absent
        const char16_t* name;
        int32_t kind;
        const char16_t* loadedName;
    };
    const Case cases[] = {
        {u"4", u"Green", 4, u"Green"},
        {nullptr, u"Blue", 0, u"Inverse Alpha"}, // no "_type": kind 0, whatever "_name" says
        {u"3", u"Whatever", 3, u"Red"},          // the name is never read
        {u"7", u"Blue", 7, u"Luminance"},        // outside 0 to 5: kept, with the previous name
        {u"-1", u"", -1, u"Luminance"},
    };
    for (const Case& c : cases) {
        cConfigFile stored;
        // A null type skips the write, which leaves the key absent instead of storing an empty
        // text.
        if (c.type != nullptr) {
            stored.SetString(section, cWString(u"c_type"), c.type);
        }
        stored.SetString(section, cWString(u"c_name"), c.name);
        cTestFilter other;
        // Each case loads into a new parameter of kind 2. That is why the two out-of-range rows
        // expect Luminance: it is the name the parameter had before the load.
        auto* q = new cParameterImageChannel(&other, cWString(u"Channel"), cImageChannel(2), 0, cWString(u"Channel"));
        other.AddParameter(q);
        // Load reports success even for an absent or out-of-range kind.
        EXPECT_TRUE(q->Load(stored, section, cWString(u"c")));
        EXPECT_EQ(q->Value().Kind(), c.kind);
        EXPECT_EQ(q->Value().Name().View(), c.loadedName);
    }
}

TEST(ParameterImageSourceTest, FollowsTheTimeAndCarriesKeysWithoutMakingThem) {
    cTestFilter filter;
    auto* p = new cParameterImageSource(&filter, cWString(u"Source"), cImageSource(cImageSource::kTypeSpare), false, 0,
                                        0, cWString(u"Source"));
    filter.AddParameter(p);
    EXPECT_EQ(p->TypeCode(), nFilterStack::kParameterTypeImageSource);
    EXPECT_EQ(p->Value().Type(), cImageSource::kTypeSpare);
    EXPECT_EQ(p->StepValue().Type(), 0);
    EXPECT_EQ(p->StepValue().PostBehaviour(), 5);
    ASSERT_EQ(p->KeyTrackIds().Count(), 1);
    // The constructor was passed 0 for both of its integers, yet the parameter ends up with a
    // non-zero track id of its own, and the track exists in the filter's key list once the
    // parameter is adopted.
    const int32_t track = p->KeyTrackIds()[0];
    ASSERT_NE(track, 0);
    ASSERT_NE(filter.KeyList()->FindTrack(track), nullptr);

    cCallbackCounter counter;
    counter.Attach(*p);
    cImageSource clip(cImageSource::kTypeCurrentClip);
    clip.SetOffset(3);
    p->SetValue(clip);
    EXPECT_TRUE(p->Value() == clip);
    EXPECT_EQ(counter.changes0, 2); // Refresh and the setter's own
    cKeyArgs args;
    // Setting the source makes no key, and the track's own integer reads 0 afterwards. The value
    // lives in the parameter, not in the track.
    ASSERT_NE(filter.KeyList()->GetTrackValue(track, &args), 0);
    EXPECT_EQ(args.integer, 0);

    // The key button makes no key: the source never blends between keys.
    filter.At(2.0);
    p->ToggleKey();
    EXPECT_EQ(p->KeyCount(), 0);
    EXPECT_EQ(filter.KeyList()->KeyCount(track), 0);

    // The source remembers the time of the latest evaluation, so the second call replaces 3.0 with
    // 7.5.
    p->EvaluateAt(3.0, 3.0);
    p->EvaluateAt(7.5, 7.5);
    EXPECT_DOUBLE_EQ(p->Value().Time(), 7.5);
    // ValueAt answers with a source moved to the asked time, keeping type and offset. The
    // parameter's own value must stay at 7.5, which the last check of this group confirms.
    const cImageSource at4 = p->ValueAt(4.0);
    EXPECT_DOUBLE_EQ(at4.Time(), 4.0);
    EXPECT_EQ(at4.Type(), cImageSource::kTypeCurrentClip);
    EXPECT_EQ(at4.Offset(), 3);
    EXPECT_DOUBLE_EQ(p->Value().Time(), 7.5);

    cConfigFile file;
    const cWString section(u"S");
    p->Save(file, section, cWString(u"src"));
    // The prefix is joined to the key without an underscore here, unlike the image channel's
    // c_type.
    EXPECT_EQ(file.GetInt(section, cWString(u"srctype"), -1), cImageSource::kTypeCurrentClip);
    cTestFilter other;
    // Starts from a default source, so the type and the offset of 3 checked below have to come
    // from the file.
    auto* q = new cParameterImageSource(&other, cWString(u"Source"), cImageSource(), false, 0, 0, cWString(u"Source"));
    other.AddParameter(q);
    EXPECT_TRUE(q->Load(file, section, cWString(u"src")));
    EXPECT_EQ(q->Value().Type(), cImageSource::kTypeCurrentClip);
    EXPECT_EQ(q->Value().Offset(), 3);
    EXPECT_EQ(q->Value().PostBehaviour(), 2);

    // Stored text that is not a number reads as 0 (the filter's own input); an empty entry keeps the value.
    cConfigFile bad;
    bad.SetString(section, cWString(u"srctype"), u"picture");
    bad.SetString(section, cWString(u"srcoffset"), u"");
    // Loads over the result of the previous load, not into a new parameter. The offset of 3 seen
    // afterwards is the one that load left behind.
    EXPECT_TRUE(q->Load(bad, section, cWString(u"src")));
    EXPECT_EQ(q->Value().Type(), 0);
    EXPECT_EQ(q->Value().Offset(), 3);
}

TEST(ParameterImageSourceTest, NotAnimatedFollowsTheTimeAndTellsItsListeners) {
    cTestFilter filter;
    // The true after the source makes this parameter not animated; otherwise it is built like the
    // one in the test above.
    auto* p = new cParameterImageSource(&filter, cWString(u"Source"), cImageSource(), true, 0, 0, cWString(u"S"));
    filter.AddParameter(p);
    cCallbackCounter counter;
    counter.Attach(*p);
    p->SetValue(cImageSource(cImageSource::kTypeCurrentImage));
    // One change here against two for the animated source: a parameter that is not animated is
    // announced once, and its value hook runs once with it.
    EXPECT_EQ(counter.changes0, 1);
    EXPECT_EQ(counter.hooks, 1);
    // Being not animated stops keys, not time: evaluation still moves the source to the latest
    // time, as a clip has to show the right frame.
    p->EvaluateAt(3.0, 3.0);
    p->EvaluateAt(7.5, 7.5);
    EXPECT_DOUBLE_EQ(p->Value().Time(), 7.5);
    EXPECT_EQ(p->ToggleKey(), nFilterStack::kKeyStateNone);
}

TEST(ParameterSequenceSourceTest, HasNoTrackAndRoundTrips) {
    cTestFilter filter;
    auto* p = new cParameterSequenceSource(&filter, cWString(u"Sprite"), cSequenceSource(), 0, cWString(u"Sprite"));
    filter.AddParameter(p);
    EXPECT_EQ(p->TypeCode(), nFilterStack::kParameterTypeSequenceSource);
    // Unlike the image source, this kind records no track id at all, so there is nothing for the
    // key button to act on.
    EXPECT_EQ(p->KeyTrackIds().Count(), 0);
    EXPECT_EQ(p->Value().Type(), cSequenceSource::kTypeSpot);
    EXPECT_EQ(p->StepValue().GetWidth(), 64);
    EXPECT_EQ(p->ToggleKey(), nFilterStack::kKeyStateNone);

    cCallbackCounter counter;
    counter.Attach(*p);
    cSequenceSource value;
    // With the hot spot at the bottom right, the handle is saved as the corner point 64 64 0,
    // which is what the spHandle check below reads.
    value.SetHotSpotMode(cSequenceSource::kHotSpotBottomRight);
    p->SetValue(value);
    EXPECT_TRUE(p->Value() == value);
    EXPECT_EQ(counter.changes0, 1);
    EXPECT_EQ(counter.hooks, 1);

    cConfigFile file;
    const cWString section(u"S");
    p->Save(file, section, cWString(u"sp"));
    EXPECT_EQ(file.GetString(section, cWString(u"spHandle"), u"").View(), u"64 64 0");
    cTestFilter other;
    auto* q = new cParameterSequenceSource(&other, cWString(u"Sprite"), cSequenceSource(), 0, cWString(u"Sprite"));
    other.AddParameter(q);
    // Attached before the load, to show that loading goes through the value hook exactly once.
    cCallbackCounter loads;
    loads.Attach(*q);
    EXPECT_TRUE(q->Load(file, section, cWString(u"sp")));
    EXPECT_TRUE(q->Value() == value);
    EXPECT_EQ(loads.hooks, 1);

    // A clip that is neither open nor on disk is named in a warning, and the value stays as it was.
    cConfigFile missing;
    missing.SetInt(section, cWString(u"spSrcType"), cSequenceSource::kTypeClip);
    missing.SetString(section, cWString(u"spFileName"), u"/nowhere/Lost Clip");
    // The keeper has to exist before Load runs, so that the warning is collected here for TakeAll.
    nBase::nUserInteraction::cWarningKeeper keeper;
    // A missing clip does not make Load fail; the warning is the only sign of it.
    EXPECT_TRUE(q->Load(missing, section, cWString(u"sp")));
    const auto warnings = keeper.TakeAll();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message.View(), u"Project :\n/nowhere/Lost Clip\nNot Found !");
    // The stored type asked for a clip, but the spot from the previous load is kept and no part of
    // the missing clip's path is taken over.
    EXPECT_EQ(q->Value().Type(), cSequenceSource::kTypeSpot);
    EXPECT_TRUE(q->Value().FileName().IsEmpty());
}

} // namespace
