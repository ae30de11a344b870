#include "config/product.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/internal/text_test_support.h"

namespace {

TEST(ProductTest, VersionTextPrecisions) {
    struct cCase {
        int32_t parts;
        std::string text;
    };
    const std::vector<cCase> cases = {
        {7, "11.0.8"}, {6, "11.0"},  {4, "11"},      {5, "11.0.8"},  {0, "11.0.8"},  {1, "11.0.8"}, {2, "11.0.8"},
        {3, "11.0.8"}, {14, "11.0"}, {12, "11.0.8"}, {15, "11.0.8"}, {-1, "11.0.8"}, {-2, "11.0"},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(Narrow(GetVersionText(c.parts)), c.text) << c.parts;
    }
}

TEST(ProductTest, NameAndTitles) {
    EXPECT_STREQ(GetProductName(), "CRV Studio 11");
    EXPECT_EQ(GetProductName(), GetProductName());
    const char* title = GetProductTitle();
    EXPECT_STREQ(title, "CRV Studio 11 (11.0)");
    // One buffer, rewritten by every call.
    EXPECT_EQ(GetProductTitle(), title);
    EXPECT_EQ(Narrow(GetProgramVersionShort()), "CRV Studio 11 (11.0.8-64 bits)");
    const std::string date = GetBuildDate();
    ASSERT_EQ(date.size(), 11u);
    EXPECT_EQ(date[3], ' ');
    EXPECT_EQ(date[6], ' ');
}

} // namespace
