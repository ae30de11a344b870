/*
 * Checks the product texts against strings built from the same version macros, so a new version
 * number needs no edit here.
 */
#include "app/product.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/version_info.h"
#include "foundation/internal/text_test_support.h"

namespace {

const std::string kMajor = std::to_string(CORVANA_VERSION_MAJOR);
const std::string kMinor = kMajor + "." + std::to_string(CORVANA_VERSION_MINOR);
const std::string kFull = kMinor + "." + std::to_string(CORVANA_VERSION_PATCH);

TEST(ProductTest, VersionTextPrecisions) {
    struct cCase {
        int32_t parts;
        std::string text;
    };
    // Negative values count by their low three bits: -2 gives 6 and so major.minor, -1 gives 7 and
    // so the full text.
    const std::vector<cCase> cases = {
        {7, kFull}, {6, kMinor},  {4, kMajor}, {5, kFull},  {0, kFull},  {1, kFull},   {2, kFull},
        {3, kFull}, {14, kMinor}, {12, kFull}, {15, kFull}, {-1, kFull}, {-2, kMinor},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(Narrow(GetVersionText(c.parts)), c.text) << c.parts;
    }
    EXPECT_EQ(kFull, CORVANA_VERSION_TEXT);
}

TEST(ProductTest, NameAndTitles) {
    const std::string name = "Corvana Studio " + kMajor;
    EXPECT_EQ(std::string(GetProductName()), name);
    // Compares addresses, not characters.
    EXPECT_EQ(GetProductName(), GetProductName());
    const char* title = GetProductTitle();
    EXPECT_EQ(std::string(title), name + " (" + kMinor + ")");
    // One buffer, rewritten by every call.
    EXPECT_EQ(GetProductTitle(), title);
    // The 64 follows from eight-byte pointers, so a 32-bit build would fail here.
    EXPECT_EQ(Narrow(GetProgramVersionShort()), name + " (" + kFull + "-64 bits)");
    const std::string date = GetBuildDate();
    // __DATE__ pads a day below 10 with a space, which keeps the length at 11; the assertion also
    // guards the indexing below.
    ASSERT_EQ(date.size(), 11u);
    EXPECT_EQ(date[3], ' ');
    EXPECT_EQ(date[6], ' ');
}

} // namespace
