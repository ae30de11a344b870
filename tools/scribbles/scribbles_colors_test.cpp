// The colour list operations and the palette file: a list written and read back into an empty list, the merge rules
// (same colour skipped, same AUID renewed, components cut to 8 bits) and damaged files, which add nothing.
#include "tools/scribbles/scribbles_colors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "foundation/file.h"
#include "foundation/string_map.h"
#include "foundation/tag_file.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

// Runs the writer against a memory file and returns the bytes it produced. The inner block
// destroys the tag file before the memory file is closed and its data is copied out.
std::string WrittenBytes(const std::function<void(cTagFile&)>& write) {
    cFileMemory file;
    {
        cTagFile tag(&file, true);
        write(tag);
    }
    file.Close();
    return std::string(reinterpret_cast<const char*>(file.GetData()), size_t(file.Size()));
}

// Reads the bytes through the same kind of memory file and tag file that WrittenBytes uses,
// merging into the list given, so a test can start from a filled list.
eScribblesPaletteRead ReadBytes(const std::string& bytes, tScribblesColorList& list) {
    cFileMemory file(bytes.data(), int64_t(bytes.size()));
    cTagFile tag(&file, true);
    return ReadScribblesPalette(list, tag);
}

// Every call creates a new AUID, so entries built here differ in identity even when colour and
// name are equal.
cScribblesColor Entry(uint32_t colour, const char16_t* name) {
    cScribblesColor entry;
    entry.mAUID.Create();
    entry.mColor = colour;
    entry.mName = cWString(name);
    return entry;
}

// One palette entry written by hand, with the components as given.
void HandEntry(cTagFile& tag, const cGUID& id, const char16_t* red, const char16_t* green, const char16_t* blue,
               const char16_t* alpha) {
    tag.BeginChunk(kScribblesColorEntryChunk);
    cStringMap map;
    map.Set(cWString(u"Auid"), id.ToString());
    map.Set(cWString(u"Name"), cWString(u"hand"));
    // A null red leaves the key out of the map altogether, which is how a test produces a missing
    // component.
    if (red != nullptr)
        map.Set(cWString(u"Red"), cWString(red));
    map.Set(cWString(u"Green"), cWString(green));
    map.Set(cWString(u"Blue"), cWString(blue));
    map.Set(cWString(u"Alpha"), cWString(alpha));
    map.Write(tag);
    tag.EndChunk();
}

TEST(ScribblesColorList, AddingRemovingAndFinding) {
    tScribblesColorList list;
    AddScribblesColor(list, 0xff102030u, cWString(u"ink"));
    // Same colour as the entry before, but with an empty name: it must still be appended, with its
    // own AUID and the default name.
    AddScribblesColor(list, 0xff102030u, cWString());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].mName, nBase::nUserInteraction::LocalizedText(11085184));
    EXPECT_NE(list[0].mAUID, list[1].mAUID);
    EXPECT_TRUE(ContainsScribblesColor(list, 0xff102030u));
    // Only the alpha byte differs from the listed colour, which is enough for it not to be found.
    EXPECT_FALSE(ContainsScribblesColor(list, 0x00102030u));
    AddScribblesColor(list, 3, cWString(u"c"));
    AddScribblesColor(list, 4, cWString(u"d"));
    EXPECT_EQ(FindScribblesColor(list, 4), 3);
    // Asks for five entries from index 2 of a list of four; the two that exist are removed and the
    // first two stay.
    RemoveScribblesColors(list, 2, 5);
    EXPECT_EQ(list.size(), 2u);
    RemoveScribblesColors(list, 0, 1);
    ASSERT_EQ(list.size(), 1u);
    // The entry left is the one that was added without a name, which shows that index 0 was
    // removed and not the last entry.
    EXPECT_EQ(list[0].mName, nBase::nUserInteraction::LocalizedText(11085184));
}

TEST(ScribblesPalette, AListWrittenReadsBackWholeIntoAnEmptyList) {
    // The three entries have different colours on purpose, since reading skips a colour that is
    // already listed. The last one covers colour 0 and an empty name.
    const tScribblesColorList written = {Entry(0xff112233u, u"red-ish"), Entry(0x80ffffffu, u"half white"),
                                         Entry(0x00000000u, u"")};
    const std::string bytes = WrittenBytes([&](cTagFile& tag) { EXPECT_TRUE(WriteScribblesPalette(written, tag)); });
    tScribblesColorList read;
    ASSERT_EQ(ReadBytes(bytes, read), eScribblesPaletteRead::kRead);
    // Stops the test on a size mismatch, because the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].mAUID, written[i].mAUID) << i;
        EXPECT_EQ(read[i].mColor, written[i].mColor) << i;
        EXPECT_EQ(read[i].mName, written[i].mName) << i;
    }
    // An empty list makes a palette that reads back empty.
    const std::string none = WrittenBytes([](cTagFile& tag) { EXPECT_TRUE(WriteScribblesPalette({}, tag)); });
    // The list still holds the three entries from above, so success with an unchanged size shows
    // that an empty palette adds nothing and clears nothing.
    EXPECT_EQ(ReadBytes(none, read), eScribblesPaletteRead::kRead);
    EXPECT_EQ(read.size(), written.size());
}

TEST(ScribblesPalette, MergingSkipsKnownColoursRenewsKnownAUIDsAndCutsComponents) {
    tScribblesColorList list = {Entry(0xff0000ffu, u"blue"), Entry(0xff00ff00u, u"green")};
    const cGUID blueId = list[0].mAUID;
    const std::string bytes = WrittenBytes([&](cTagFile& tag) {
        tag.BeginChunk(kScribblesColorSetChunk);
        tag.BeginChunk(kScribblesColorListChunk);
        // Counts the four entries only; the chunk of another kind written among them is not
        // included.
        tag.WriteUInt32(4);
        // The colour of "green": skipped.
        cGUID fresh;
        fresh.Create();
        HandEntry(tag, fresh, u"0", u"255", u"0", u"255");
        // The AUID of "blue" with a new colour: added under a fresh AUID.
        HandEntry(tag, blueId, u"1", u"2", u"3", u"255");
        // A chunk of another kind among the entries is passed over.
        tag.BeginChunk(kScribblesColorSetChunk);
        tag.EndChunk();
        cGUID other;
        other.Create();
        HandEntry(tag, other, u"300", u"-1", u"7", u"255");
        cGUID noRed;
        noRed.Create();
        // Red is left out, so it reads as 0 and the colour becomes 0xff000909.
        HandEntry(tag, noRed, nullptr, u"9", u"9", u"255");
        tag.EndChunk();
        tag.EndChunk();
    });
    ASSERT_EQ(ReadBytes(bytes, list), eScribblesPaletteRead::kRead);
    // Two entries were there and four are read, of which the one with the colour of "green" is
    // skipped: 2 + 4 - 1 = 5.
    ASSERT_EQ(list.size(), 5u);
    // Red 1, green 2 and blue 3 with alpha 255; the order of the bytes shows that red lies above
    // green and blue.
    EXPECT_EQ(list[2].mColor, 0xff010203u);
    EXPECT_NE(list[2].mAUID, blueId);
    EXPECT_EQ(list[0].mAUID, blueId);
    // "300" keeps 44, "-1" 255.
    EXPECT_EQ(list[3].mColor, 0xff2cff07u);
    EXPECT_EQ(list[4].mColor, 0xff000909u);
}

TEST(ScribblesPalette, DamagedFilesAddNothing) {
    const tScribblesColorList written = {Entry(0xff112233u, u"a"), Entry(0xff445566u, u"b")};
    const std::string good = WrittenBytes([&](cTagFile& tag) { EXPECT_TRUE(WriteScribblesPalette(written, tag)); });
    // Changes the last of the count's four bytes. Stored high byte first, the count becomes 9;
    // stored low byte first, it becomes more than 9 * 2^24. Either is more than the two entries
    // present.
    std::string countTooLarge = good;
    // The count follows the set's and the list's headers (two kinds and two lengths).
    countTooLarge[2 * 24 + 3] = char(9);
    // The first entry's AUID text, as the string map stores it (UTF-16, either byte order), with a letter that is no
    // hexadecimal digit in place of its first digit.
    std::string badAuid = good;
    const cNarrowText idText(written[0].mAUID.ToString());
    std::string big;
    std::string little;
    for (const char* c = idText.Data(); *c != '\0'; ++c) {
        big += std::string(1, '\0') + *c;
        little += std::string(1, *c) + '\0';
    }
    // The pattern for high byte first starts with a zero byte, so one is added to reach the digit
    // itself. The other pattern starts on the digit. In both cases the index ends on the byte that
    // holds the first digit.
    size_t at = badAuid.find(big);
    at = at != std::string::npos ? at + 1 : badAuid.find(little);
    // Without a match the index would be npos, and the write below would fall outside the string.
    ASSERT_NE(at, std::string::npos);
    badAuid[at] = 'x';
    // A colour list with no colour set around it: the reader checks the kind of the first chunk
    // and stops there.
    const std::string otherKind = WrittenBytes([](cTagFile& tag) {
        tag.BeginChunk(kScribblesColorListChunk);
        tag.WriteUInt32(0);
        tag.EndChunk();
    });
    const std::string setWithoutList = WrittenBytes([](cTagFile& tag) {
        tag.BeginChunk(kScribblesColorSetChunk);
        tag.EndChunk();
    });
    struct cCase {
        const char* what;
        std::string bytes;
    };
    const cCase cases[] = {
        {"empty file", ""},
        {"cut in the middle of an entry", good.substr(0, good.size() - 30)},
        {"a count beyond the entries", countTooLarge},
        {"an AUID that is not one", badAuid},
        {"another chunk first", otherKind},
        {"a set without a list", setWithoutList},
        {"text", "[ScribblesColors]\nCount=2\n"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new list with one entry, so an entry added by one case can't
        // hide in the next.
        tScribblesColorList list = {Entry(0xff0000ffu, u"kept")};
        EXPECT_EQ(ReadBytes(c.bytes, list), eScribblesPaletteRead::kDamaged);
        // The result alone isn't enough: in some cases a good entry comes before the damage, and
        // it must not reach the caller's list.
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].mColor, 0xff0000ffu);
    }
}

} // namespace

// ---- Remapping a layer ----------------------------------------------------------------------------------------------

namespace {

// Colours are written as alpha, red, green, blue from the highest byte down, the layout of mColor.
// The replacement for A equals none of the three listed colours, so a pixel mapped twice would be
// erased and noticed.
constexpr uint32_t kRemapA = 0xffff0000u;
constexpr uint32_t kRemapB = 0xff00ff00u;
constexpr uint32_t kRemapC = 0xff0000ffu;
constexpr uint32_t kRemapNewA = 0xff808000u;

// Sets up a 16 by 8 clip whose current layer is a Scribbles layer with three listed colours, a
// background that is not among them, and a repeated frame.
class ScribblesRemap : public cClipTest {
protected:
    void SetUp() override {
        // An ASSERT inside OpenDocument returns only from OpenDocument; the wrapper makes SetUp
        // stop as well, before mClip is used.
        ASSERT_NO_FATAL_FAILURE(OpenDocument(16, 8, u"clip"));
        cLayer* layer = mClip->mCurrentLayer;
        // Frame 0: A, B and C with the background; frame 1: A only; frame 2 repeats frame 1.
        cRGBABlock image(16, 8);
        image.Clear();
        Put(image, 0, kRemapA);
        Put(image, 1, kRemapB);
        // C gets a pixel so that the test can see what happens to a painted colour that the old
        // list doesn't mention.
        Put(image, 2, kRemapC);
        Put(image, 3, kBackground);
        ASSERT_EQ(layer->SetImage(image, 0, nullptr), 1);
        ASSERT_TRUE(layer->InsertEmptyFrame(0));
        image.Clear();
        Put(image, 5, kRemapA);
        ASSERT_EQ(layer->SetImage(image, 1, nullptr), 1);
        ASSERT_TRUE(layer->AddExposures(1, 1));
        // The images are set while the layer is still an ordinary one; the background and colour
        // list are set after the conversion, since they belong to a Scribbles layer.
        ASSERT_TRUE(MakeScribblesLayer(layer));
        ASSERT_EQ(layer->mType, cLayer::kTypeScribbles);
        cScribblesColor background = *layer->GetScribblesBackground();
        background.mColor = kBackground;
        layer->SetScribblesBackground(background);
        tScribblesColorList colours;
        AddScribblesColor(colours, kRemapA, cWString(u"a"));
        AddScribblesColor(colours, kRemapB, cWString(u"b"));
        AddScribblesColor(colours, kRemapC, cWString(u"c"));
        layer->SetScribblesColors(colours);
        mLayer = layer;
    }
    static constexpr uint32_t kBackground = 0xff00ffffu;
    static void Put(cRGBABlock& image, int32_t x, uint32_t colour) { image.Row(0)[x] = ArgbPixel(colour); }
    // Reads one pixel of row 0 as the layer shows it at that frame and packs it like mColor, so it
    // can be compared directly with the constants.
    uint32_t At(int32_t frame, int32_t x) {
        cRGBABlock image(16, 8);
        EXPECT_NE(mLayer->GetEditImage(image, frame), 0);
        const cRGBAPixel p = image.Row(0)[x];
        return uint32_t(p.b) | uint32_t(p.g) << 8 | uint32_t(p.r) << 16 | uint32_t(p.a) << 24;
    }
    cLayer* mLayer = nullptr;
};

TEST_F(ScribblesRemap, ReplacedColoursFollowRemovedOnesAreErasedAndOneUndoRestoresAll) {
    // C is removed (in neither list), A is replaced, the background changes.
    tScribblesColorList oldList = *mLayer->GetScribblesColors();
    // Shortens the copy only. The layer itself keeps three colours until the remap, which is why
    // undo has to bring back three.
    oldList.pop_back();
    tScribblesColorList newList = oldList;
    newList[0].mColor = kRemapNewA;
    newList[0].mName = cWString(u"new a");
    cScribblesColor newBackground = *mLayer->GetScribblesBackground();
    newBackground.mColor = 0xff404040u;
    RemapScribblesColors(mLayer, oldList, newList, newBackground);
    EXPECT_EQ(At(0, 0), kRemapNewA);
    EXPECT_EQ(At(0, 1), kRemapB);
    // C is found in neither the background nor oldList, so its pixel is erased.
    EXPECT_EQ(At(0, 2), 0u);
    EXPECT_EQ(At(0, 3), 0xff404040u);
    // This pixel was never painted; it must stay 0 and not take the new background.
    EXPECT_EQ(At(0, 4), 0u);
    EXPECT_EQ(At(1, 5), kRemapNewA);
    // Frame 2 shows the image of frame 1. The new colour here, and not 0, shows that this image
    // went through the mapping once.
    EXPECT_EQ(At(2, 5), kRemapNewA);
    ASSERT_EQ(mLayer->GetScribblesColors()->size(), 2u);
    EXPECT_EQ((*mLayer->GetScribblesColors())[0].mName, cWString(u"new a"));
    EXPECT_EQ(mLayer->GetScribblesBackground()->mColor, 0xff404040u);
    // The remap selects frames while it works; the frame that was current must be back afterwards.
    EXPECT_EQ(mClip->mCurrentFrame, 0);

    // A single undo must bring back the pixels of both images, the colour list and the background
    // together, as they were recorded in one group.
    ASSERT_NE(UndoLastChange(), 0);
    EXPECT_EQ(At(0, 0), kRemapA);
    EXPECT_EQ(At(0, 2), kRemapC);
    EXPECT_EQ(At(0, 3), kBackground);
    EXPECT_EQ(At(1, 5), kRemapA);
    EXPECT_EQ(mLayer->GetScribblesColors()->size(), 3u);
    EXPECT_EQ(mLayer->GetScribblesBackground()->mColor, kBackground);
}

} // namespace
