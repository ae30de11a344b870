#pragma once
// Test support for the guidelines: a clip of 400 x 300 on its own document whose guideline list the clip made (the
// clip calls installed), and an overlay that maps canvas points to the screen at a zoom and records what is drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "guidelines/clip_guidelines.h"
#include "guidelines/guidelines.h"

namespace nGuidelineTest {

// The screen shows the canvas at the zoom, the canvas origin at `origin`.
class cRecordingHud : public cHudContext {
public:
    struct cGrid {
        cPoint2D offset;
        double width;
        double height;
        uint32_t color;
    };
    struct cLine {
        cPoint2D from;
        cPoint2D to;
        uint32_t color;
    };

    struct cHandle {
        cPoint2D at;
        int32_t kind;
        int32_t size;
        uint32_t color;
    };

    explicit cRecordingHud(double zoom = 1.0, cPoint2D origin = {0, 0}) : mZoom(zoom), mOrigin(origin) {}

    void DrawGrid(const cPoint2D& offset, double w, double h, const cHudStyle& style) override {
        grids.push_back({offset, w, h, style.mColor});
    }
    void DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle& style) override {
        lines.push_back({from, to, style.mColor});
    }
    void DrawHandleAt(const cPoint2D& point, int32_t kind, const cHudStyle& style, int32_t size) override {
        handles.push_back({point, kind, size, style.mColor});
    }
    cPoint2D CanvasToScreen(const cPoint2D& point) override { return point * mZoom + mOrigin; }
    cPoint2D ScreenToCanvas(const cPoint2D& point) override { return (point - mOrigin) * (1.0 / mZoom); }
    cPoint2D CanvasToScreenVector(const cPoint2D& direction) override { return direction * mZoom; }

    std::vector<cGrid> grids;
    std::vector<cLine> lines;
    std::vector<cHandle> handles;

private:
    double mZoom;
    cPoint2D mOrigin;
};

class cGuidelineTest : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 400;
    static constexpr int32_t kHeight = 300;

    void SetUp() override {
        ASSERT_TRUE(mDiskMap.IsOpen());
        InstallClipGuidelines();
        mDocument = std::make_unique<cStoryboard>(kWidth, kHeight, 24.0, 1.0, 0, 0);
        mClip = new cMultiProject(kWidth, kHeight, cWString(u"Clip"), 24.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(mClip->mGuidelines, nullptr);
    }
    void TearDown() override {
        if (mClip != nullptr)
            cMultiProject::Close(mClip);
        mDocument.reset();
        RemoveClipGuidelines();
    }

    cGuidelines& List() { return *mClip->mGuidelines; }
    // Appends a new guideline to the clip's list (new guidelines take the assist flag).
    template <typename tGuideline, typename... tArguments> tGuideline* Add(tArguments... arguments) {
        auto* guideline = new tGuideline(mClip, arguments...);
        List().Append(guideline);
        return guideline;
    }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
};

} // namespace nGuidelineTest
