#pragma once
// A fixture for the tests that start the built program on an Xvfb server with a project of a Sequence layer and a
// Scribbles layer above it, whose colours Skin and Hair are named, and open the colour rendering menu of the
// Scribbles layer's header.
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/multi_project.h"
#include "foundation/internal/file_test_support.h"
#include "image/rgba_block.h"

namespace nScribblesColorsXvfbTest {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;

inline constexpr uint32_t kSkin = 0xffd02060u;
inline constexpr uint32_t kHair = 0xff20a0d0u;

// The Sequence layer's frames.
inline uint32_t SourceColour(int32_t frame) {
    return 0x406080u + uint32_t(frame) * 0x200000u;
}

// A colour as the window's pictures hold it.
inline uint32_t ScreenRgb(uint32_t colour) {
    return colour & 0xffffffu;
}

// The remove icon that ends a row of the scribble colours panel: the light grey cross right of the row's swatch. Only
// the first run of columns that hold such pixels counts: the panel may lie over the project window, whose transport
// buttons show light icons of their own on the same line further right.
inline cBox RemoveIconOfRow(const cWindowPicture& picture, const cBox& swatch) {
    auto light = [&](int32_t x, int32_t y) {
        const uint32_t c = picture.At(x, y);
        return (c & 0xff) >= 0xd0 && ((c >> 8) & 0xff) == (c & 0xff) && ((c >> 16) & 0xff) == (c & 0xff);
    };
    int32_t first = -1;
    int32_t last = -1;
    for (int32_t x = swatch.right + 61; x < std::min(swatch.right + 260, picture.width); ++x) {
        bool column = false;
        for (int32_t y = swatch.top; y <= swatch.bottom && !column; ++y)
            column = light(x, y);
        if (column) {
            first = first < 0 ? x : first;
            last = x;
        } else if (first >= 0) {
            break;
        }
    }
    return BoxWhere(picture.width, swatch.top, swatch.bottom + 1,
                    [&](int32_t x, int32_t y) { return x >= first && x <= last && first >= 0 && light(x, y); });
}

class cScribblesColorsXvfbTest : public cXvfbProgramTest {
protected:
    // The project: a Sequence layer and above it the Scribbles layer, with Skin and Hair named; `lines` draws a line
    // of each colour into the layer's drawing.
    std::string WriteScribblesProject(bool lines) {
        return WriteFramesProject(mBase + "/colours.crvp", 480, 300, 3, -1, 0, SourceColour, true,
                                  [lines](cMultiProject* clip) {
                                      cLayer* scribbles = CreateLayer(clip, nullptr, cLayer::kTypeSequence);
                                      ASSERT_NE(scribbles, nullptr);
                                      scribbles->mName = cWString(u"Scribbles");
                                      cRGBABlock image(480, 300);
                                      image.Clear();
                                      for (int32_t x = 100; lines && x < 140; ++x) {
                                          image.At(x, 100) = ArgbPixel(kSkin);
                                          image.At(x, 120) = ArgbPixel(kHair);
                                      }
                                      EXPECT_EQ(scribbles->SetImage(image, 0, nullptr), 1);
                                      clip->mCurrentLayer = scribbles;
                                      ASSERT_TRUE(MakeScribblesLayer(scribbles));
                                      ASSERT_EQ(scribbles->mType, cLayer::kTypeScribbles);
                                      tScribblesColorList colours(2);
                                      colours[0].mAUID.Create();
                                      colours[0].mColor = kSkin;
                                      colours[0].mName = cWString(u"Skin");
                                      colours[1].mAUID.Create();
                                      colours[1].mColor = kHair;
                                      colours[1].mName = cWString(u"Hair");
                                      scribbles->SetScribblesColors(colours);
                                  });
    }

    // Starts the program on the project; the count line of the Scribbles layer's header. Check Going() after it.
    void LaunchOnScribbles(const std::string& project, std::unique_ptr<cProgramRun>* run, cBox* count) {
        ASSERT_TRUE(std::filesystem::exists(project));
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                                   "[ToolsReq]\nDisplay=OFF\n[LayerPanel]\nWinVisible=1\n"));
        LaunchOnServer(run, {project});
        if (!Going())
            return;
        constexpr int32_t kColumnEnd = 301 - 17;
        const bool shown = WaitForWindow(**run, [&] {
            const cWindowPicture picture = Shoot();
            const std::vector<cLineColumn> lines = RedColumns(picture, 100);
            if (lines.empty())
                return false;
            *count = BoxWhere(picture.width, lines.front().top, picture.height,
                              [&](int32_t x, int32_t y) { return x < kColumnEnd && IsLineRed(picture.At(x, y)); });
            return count->count > 20;
        });
        ASSERT_TRUE(shown) << "no red source count\nerr: " << (*run)->Err();
    }

    // Opens the colour rendering menu of the Scribbles layer's header (the count's line) and clicks its row.
    void ChooseFromColourRenderingMenu(const cBox& count, int32_t row) {
        const cWindowPicture header = Settled(8);
        Click(20 + 8, count.CentreY());
        cWindowPicture menu;
        cBox opened;
        ASSERT_TRUE(WaitFor(
            [&] {
                menu = Settled(8);
                opened = BoxWhere(menu.width, count.bottom + 1, count.bottom + 250,
                                  [&](int32_t x, int32_t y) { return x < 400 && menu.At(x, y) != header.At(x, y); });
                return opened.Width() > 100 && opened.Height() > 80;
            },
            std::chrono::seconds(30)))
            << "no colour rendering menu";
        const int32_t rowY = opened.top + 4 + 8 + row * 17;
        EXPECT_TRUE(HoverMenuRow(menu, opened.left + 30, rowY)) << "the row does not light up";
        Click(opened.left + 30, rowY);
        MoveTo(1200, 1000);
    }
};

} // namespace nScribblesColorsXvfbTest
