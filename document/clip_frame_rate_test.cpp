/*
 * Checks that a clip's frame rate comes from its storyboard and not from the rate given to its
 * constructor, with 24 as the fallback.
 */
#include "document/clip_frame_rate.h"

#include <gtest/gtest.h>

#include <memory>

#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/multi_project.h"
#include "foundation/wide_string.h"

namespace {

TEST(ClipFrameRateTest, TheOwningProjectsRateElse24) {
    cScopedDiskMap diskMap;
    struct cCase {
        const char* what;
        double documentRate; // 0: the clip has no project document
        double clipRate;     // what the clip was made with: not its rate
        double expected;
    };
    const cCase cases[] = {
        {"project at 25", 25.0, 30.0, 25.0},
        {"project at 29.97", 29.97, 24.0, 29.97},
        {"no project document", 0.0, 30.0, 24.0},
    };
    for (const cCase& c : cases) {
        // Declared before the clip and left null for rate 0. The clip is closed before the end of
        // the pass, so its document still exists while it closes.
        std::unique_ptr<cStoryboard> document;
        if (c.documentRate > 0.0)
            document = std::make_unique<cStoryboard>(64, 48, c.documentRate, 1.0, 0, 0);
        cMultiProject* clip = new cMultiProject(64, 48, cWString(u"rate"), c.clipRate, 1.0, 0, 0, document.get());
        EXPECT_EQ(GetClipFrameRate(clip), c.expected) << c.what;
        cMultiProject::Close(clip);
    }
    EXPECT_EQ(GetClipFrameRate(nullptr), 24.0);
}

} // namespace
