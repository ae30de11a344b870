/*
 * Checks tables and identifier constants that code elsewhere may read while the program is still
 * starting. A global object reads a few of them in its constructor and keeps the values it saw,
 * and the first test compares those stored values. The other tests read the same tables through
 * their access functions and check the contents: identifiers against their text, sinc weights
 * against reference numbers, lane masks against literals.
 */
#include "foundation/global_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "foundation/guid.h"
#include "foundation/guid_constants.h"
#include "foundation/wide_string.h"

namespace {

// A global of default priority, as every other folder makes them: its constructor runs after the foundation
// globals and must find them built.
struct cLateGlobal {
    double sincCentre = 0.0;
    double sincPhaseSum = 0.0;
    uint32_t laneMask = 0;
    bool fileSystemIdSet = false;

    // Values are copied out, not pointers, so the test judges the tables as they were at this
    // moment and not as they stand once main runs.
    cLateGlobal() {
        const tSincPhase* table = GetSincTable();
        sincCentre = table[0][6];
        // A row other than phase 0 is summed as well: its weights must add up to one, while a
        // table still filled with zeros would give 0.
        for (int32_t tap = 0; tap < kSincTaps; tap++)
            sincPhaseSum += table[100][tap];
        // Index 1 picks the second set of masks, and lane 3 is the last of its four lanes.
        laneMask = GetLaneMasks(1)[kLaneMask00FF00FF].lanes[3];
        fileSystemIdSet = kGuidFileSystemOS.id.IsSet();
    }
};
// Constructed during start-up, before any test body runs, so the tests only read it.
cLateGlobal gLateGlobal;

TEST(GlobalObjectsTest, LaterGlobalFindsFoundationGlobalsBuilt) {
    // The centre gets a wider tolerance than the sum below: the off-centre weights are slightly
    // off zero, and the centre differs from one by what they take.
    EXPECT_NEAR(gLateGlobal.sincCentre, 1.0, 1e-7);
    EXPECT_NEAR(gLateGlobal.sincPhaseSum, 1.0, 1e-12);
    EXPECT_EQ(gLateGlobal.laneMask, 0x00FF00FFu);
    EXPECT_TRUE(gLateGlobal.fileSystemIdSet);
}

TEST(GlobalObjectsTest, EveryIdentifierConstantPrintsBackToItsText) {
    struct cCase {
        const cGUIDConstant* constant;
        const char* text;
        const char* name;
    };
    // One row per constant. A new constant needs a row here as well as an entry in the table, or
    // the count check below fails.
    const std::vector<cCase> cases = {
        {&kGuidFileSystemOS, "331cd636-bc40-11d7-8381-00105aafaaab", "cFileSystemOS"},
        {&kGuidSoundAudioRaw, "33fc7638-bc40-11d7-864b-00105aafaaab", "Sound.AudioRaw"},
        {&kGuidUserData, "b2427e3f-511d-45fd-827e-49fc31668337", "user data"},
        {&kGuidImageListRemoved, "336e74c8-bc40-11d7-9474-00105aafaaab", "image lists"},
        {&kGuidSaverAfterEffects, "ba63df1b-222a-4e8a-a8fa-2fd30fee4bde", "savers"},
        {&kGuidSaverSpriteSheet, "155c1321-f8d5-4f45-ade1-137bb89a16b2", "savers"},
        {&kGuidWarpingData, "fcc67372-d0fb-455f-b49e-63e07f2415ea", "warping data"},
        {&kGuidWarpingSettings, "dbcad79a-7cd6-41cd-9f0c-ac3f3d2dbeca", "warping data"},
        {&kGuidWarpingTriplesFirst, "9dafbd68-d44c-4b78-879f-0246e1dfbf5b", "warping data"},
        {&kGuidWarpingTriplesSecond, "5e0fcb21-7ada-4db5-9e3f-2cd551b26cbb", "warping data"},
        {&kGuidWarpingTriplesThird, "6d4cd3a1-e6f9-4d59-91dc-94e8d55470b3", "warping data"},
        {&kGuidWarpingIndexLists, "139dcdfe-d77f-4f0f-8ca5-178355e7e9f1", "warping data"},
        {&kGuidWarpingIndexList, "7c398067-13ae-4c24-956f-d36f488675e7", "warping data"},
        {&kGuidScribbleColours, "32a77d20-f7a9-4830-b95f-f7aba38d5396", "scribble colours"},
        {&kGuidScribbleColourList, "d81456a9-4559-4c46-b899-9cab3b189368", "scribble colours"},
        {&kGuidScribbleColour, "9a7fbdc1-6895-4d0e-aa4e-31901a4ce0af", "scribble colours"},
    };

    int32_t count = 0;
    const cGUIDConstant* const* all = GetGUIDConstants(&count);
    // With equal counts, finding each of these distinct constants in the table also shows that it
    // holds no extra or repeated entry.
    ASSERT_EQ(count, int32_t(cases.size()));
    // Holds addresses, so membership is tested on the constant object itself and not on equal
    // contents.
    std::set<const cGUIDConstant*> listed(all, all + count);

    for (const cCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text(c.text);
        // The text is widened character by character, which suffices for ASCII. ToString prints
        // lower case, so the texts above must be lower case too.
        EXPECT_EQ(std::u16string(c.constant->id.ToString().View()), std::u16string(text.begin(), text.end()));
        EXPECT_STREQ(c.constant->name, c.name);
        EXPECT_EQ(listed.count(c.constant), 1u) << "missing from the diagnostics table";
        // The search returns the first match, so getting this very object back also shows that no
        // earlier entry has the same identifier.
        EXPECT_EQ(FindGUIDConstant(c.constant->id), c.constant);
    }

    // Only the last byte is non-zero, and no constant has this value, so the search runs through
    // the whole table and ends in null.
    cGUID unknown = cGUID::Parse("00000000-0000-0000-0000-000000000001");
    EXPECT_EQ(FindGUIDConstant(unknown), nullptr);
}

TEST(GlobalObjectsTest, SincPhaseZeroIsAnImpulse) {
    const tSincPhase* table = GetSincTable();
    // Tap 6 is the centre of the row; failures print the offset from it, so tap 0 appears as -6.
    for (int32_t tap = 0; tap < kSincTaps; tap++)
        EXPECT_NEAR(table[0][tap], tap == 6 ? 1.0 : 0.0, 1e-7) << "tap " << tap - 6;
    // The single-precision pi leaves the off-centre weights slightly off zero.
    EXPECT_NE(table[0][5], 0.0);
}

TEST(GlobalObjectsTest, SincPhasesSumToOneAndMatchTheWindowedSinc) {
    const tSincPhase* table = GetSincTable();
    for (int32_t phase = 0; phase < kSincPhases; phase++) {
        double sum = 0.0;
        for (int32_t tap = 0; tap < kSincTaps; tap++)
            sum += table[phase][tap];
        EXPECT_NEAR(sum, 1.0, 1e-12) << "phase " << phase;
    }

    // Reference weights of a few phases, computed separately in double precision.
    struct cCase {
        int32_t phase;
        int32_t tap;
        double weight;
    };
    // The weight moves from tap 6 to tap 7 as the phase grows: 0.894 against 0.282 at phase 64,
    // equal at phase 128, and 0.917 on tap 7 at phase 200.
    const std::vector<cCase> cases = {
        {64, 0, 5.586394201852017e-05},  {64, 6, 0.8937761952242215},  {64, 7, 0.28157746514906695},
        {64, 11, 0.002085761038001293},  {128, 6, 0.6183642501048132}, {128, 7, 0.6183642501048132},
        {128, 0, 0.0003091592138734017}, {200, 7, 0.9170611000386998}, {200, 5, -0.07865197221597188},
    };
    for (const cCase& c : cases)
        EXPECT_NEAR(table[c.phase][c.tap], c.weight, 1e-12) << "phase " << c.phase << " tap " << c.tap - 6;
}

TEST(GlobalObjectsTest, LaneMasks) {
    // Listed in the order of the mask indices. A mask added without a value here would be expected
    // to be 0.
    const uint32_t expected[kLaneMaskCount] = {0, 0x00800080, 0x00FF00FF, 0xFF000000, 0x00FFFFFF};
    for (int32_t set = 0; set < 2; set++) {
        const cLaneMask* masks = GetLaneMasks(set);
        // Stops the test here, since the loop below dereferences the pointer.
        ASSERT_NE(masks, nullptr);
        for (int32_t mask = 0; mask < kLaneMaskCount; mask++) {
            // Every mask must start on a 16-byte boundary, as aligned 128-bit loads require.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(&masks[mask]) % 16, 0u);
            for (int32_t lane = 0; lane < 4; lane++)
                EXPECT_EQ(masks[mask].lanes[lane], expected[mask]) << "set " << set << " mask " << mask;
        }
    }
    // The valid sets are 0 and 1; the nearest index on either side must give null.
    EXPECT_EQ(GetLaneMasks(2), nullptr);
    EXPECT_EQ(GetLaneMasks(-1), nullptr);
}

} // namespace
