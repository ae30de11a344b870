// The framework's answer to the composition: a layer's image drawn through an out-of-peg placement lands moved,
// composed over what the destination holds at the layer's density.
#include "tools/framework/document_hooks.h"

#include <gtest/gtest.h>

#include "document/internal/clip_test_support.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "image/rgba_block.h"

namespace {

class DocumentToolHooks : public cClipTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(100, 80, u"clip"));
        InstallDocumentToolHooks();
    }
    void TearDown() override {
        RemoveDocumentToolHooks();
        cClipTest::TearDown();
    }
};

uint32_t ArgbAt(const cRGBABlock& image, int32_t x, int32_t y) {
    const cRGBAPixel p = image.Row(y)[x];
    return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

TEST_F(DocumentToolHooks, ALayerIsDrawnThroughItsOutOfPegPlacement) {
    cRGBABlock layer(100, 80);
    layer.Clear();
    const cRGBAPixel ink = ArgbPixel(0xFF204060u);
    layer.FillRect(20, 30, 29, 39, &ink);
    cRGBABlock frame(100, 80);
    const cRGBAPixel paper = ArgbPixel(0xFFFFFFFFu);
    frame.FillRect(0, 0, 99, 79, &paper);
    const double moved[4] = {10, -5, 0, 1};
    ASSERT_TRUE(nTools::Hooks().DrawThroughViewTransform(frame, layer, mClip, moved, 0, 255));
    EXPECT_EQ(ArgbAt(frame, 30, 25), 0xFF204060u);
    EXPECT_EQ(ArgbAt(frame, 39, 34), 0xFF204060u);
    // Where the drawing was, and around it, the frame keeps its paper.
    EXPECT_EQ(ArgbAt(frame, 22, 37), 0xFFFFFFFFu);
    EXPECT_EQ(ArgbAt(frame, 80, 70), 0xFFFFFFFFu);
    // At no density nothing shows.
    frame.FillRect(0, 0, 99, 79, &paper);
    ASSERT_TRUE(nTools::Hooks().DrawThroughViewTransform(frame, layer, mClip, moved, 0, 0));
    EXPECT_EQ(ArgbAt(frame, 35, 30), 0xFFFFFFFFu);
}

} // namespace
