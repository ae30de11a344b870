// The icons drawn by the artwork generator into the build tree's "icons" folder, read back the way the program
// reads them: through the icon theme and the interface scale, with the DEEP reader.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/config_manager.h"
#include "formats/deep_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/wide_string_list.h"
#include "gui/icon_artwork/icon_list.h"
#include "gui/icon_theme.h"
#include "gui/interface_scale.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

// The build tree's installation with its real icons, and a private configuration root.
class IconArtworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mBase.empty());
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(CORVANA_RUNTIME_DIR), Wide(mBase + "/root"));
        SetIconFileLoader(&LoadDeepImageFile);
    }
    void TearDown() override {
        FreeIconThemes();
        SetIconFileLoader(nullptr);
        SetThemeIconLoader(nullptr);
        SetUiScale(1);
        cConfigManager::Destroy();
    }

    // The cache is keyed by file name only, so it is emptied before another theme is taken.
    static void UseTheme(const char* theme) {
        FreeIconThemes();
        SetIconTheme(Wide(theme));
    }
    static const cRGBABlock* Icon(const char* name, int32_t scale) {
        SetUiScale(scale);
        return LoadIcon(Wide(std::string(name) + ".dip"));
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
};

// Sum of the alpha of every pixel, in fully opaque pixels.
double InkArea(const cRGBABlock& image) {
    double sum = 0;
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            sum += image.At(x, y).a / 255.0;
        }
    }
    return sum;
}

TEST_F(IconArtworkTest, BothThemesAreInstalled) {
    const cWStringList themes = GetIconThemes(); // a copy: taking a theme below frees the list
    for (const char* theme : kIconArtworkThemes) {
        bool found = false;
        for (int32_t i = 0; i < themes.Count(); ++i) {
            found = found || themes[i] == Wide(theme);
        }
        EXPECT_TRUE(found) << theme;
    }
    for (const char* theme : kIconArtworkThemes) {
        UseTheme(theme);
        EXPECT_EQ(Narrow(GetIconTheme()), theme);
    }
}

// Every icon resolves at each scale to its own drawing of that scale: the size is the base size times the scale
// (a missing "-x2" or "-x3" variant would fall back to the plain icon's size), the ink is the theme's (light strokes
// in "light", dark ones in "dark"), the pixels are validly premultiplied, the icon has both empty and solid pixels,
// and its inked area grows with the square of the scale (drawn afresh, not copied into a corner or left empty).
TEST_F(IconArtworkTest, EveryIconAtEveryScaleInBothThemes) {
    for (const char* theme : kIconArtworkThemes) {
        UseTheme(theme);
        const bool lightInk = std::strcmp(theme, "light") == 0;
        for (const cIconArtworkEntry& entry : kIconArtwork) {
            double baseArea = 0;
            for (int32_t scale = 1; scale <= 3; ++scale) {
                SCOPED_TRACE(std::string(theme) + "/" + entry.name + " at scale " + std::to_string(scale));
                const cRGBABlock* image = Icon(entry.name, scale);
                ASSERT_NE(image, nullptr);
                ASSERT_EQ(image->Width(), entry.width * scale);
                ASSERT_EQ(image->Height(), entry.height * scale);
                int32_t empty = 0;
                int32_t solid = 0;
                bool premultiplied = true;
                bool inkMatches = true;
                for (int32_t y = 0; y < image->Height(); ++y) {
                    for (int32_t x = 0; x < image->Width(); ++x) {
                        const cRGBAPixel p = image->At(x, y);
                        premultiplied = premultiplied && p.r <= p.a && p.g <= p.a && p.b <= p.a;
                        empty += p.a == 0 ? 1 : 0;
                        if (p.a == 255) {
                            ++solid;
                            // An icon of its own colour shows it in both themes.
                            const uint32_t own = entry.colour;
                            inkMatches =
                                inkMatches &&
                                (own != 0 ? p.r == uint8_t(own >> 16) && p.g == uint8_t(own >> 8) && p.b == uint8_t(own)
                                          : (lightInk ? p.r >= 0xc0 : p.r <= 0x40) && p.r == p.g && p.g == p.b);
                        }
                    }
                }
                EXPECT_TRUE(premultiplied);
                EXPECT_TRUE(inkMatches);
                EXPECT_GT(empty, 0);
                EXPECT_GE(solid, 2 * scale * scale);
                const double area = InkArea(*image);
                if (scale == 1) {
                    baseArea = area;
                } else {
                    EXPECT_NEAR(area / (baseArea * scale * scale), 1.0, 0.15);
                }
            }
        }
    }
}

// A few points of each drawing that tell the icons of a pair apart or show the shape is where the toolkit expects
// it; checked in both themes at every scale, in units of the base size.
TEST_F(IconArtworkTest, ShapesAtChosenPoints) {
    struct cProbe {
        const char* name;
        int32_t x;
        int32_t y;
        bool inked;
    };
    const cProbe probes[] = {
        {"SystemClose", 5, 5, true},                // the crossing of the two strokes
        {"SystemClose", 5, 1, false},               // open between the arms
        {"SystemRadioSelect", 6, 6, true},          // the dot
        {"SystemRadioUnselect", 6, 6, false},       // the empty ring
        {"SystemRadioUnselect", 1, 6, true},        // its rim
        {"SliderHorizontalActive", 4, 5, true},     // the filled knob
        {"SliderHorizontalInactive", 4, 5, false},  // the open knob
        {"SliderHorizontalInactive", 0, 5, true},   // its side
        {"SliderVerticalActive", 5, 4, true},       // the filled knob, turned
        {"SliderVerticalInactive", 5, 4, false},    // the open knob, turned
        {"SliderVerticalInactive", 5, 0, true},     // its side
        {"SystemCollapsed", 5, 4, true},            // pointing down: wide at the top
        {"SystemCollapsed", 5, 8, false},           //   and nothing below the tip
        {"SystemUncollapsed", 4, 5, true},          // pointing right: wide on the left
        {"SystemUncollapsed", 8, 5, false},         //   and nothing past the tip
        {"SystemLeft", 5, 4, true},                 // wide on the right
        {"SystemLeft", 1, 4, false},                //   tip short of the left edge
        {"SystemRight", 3, 4, true},                // wide on the left
        {"SystemRight", 7, 4, false},               //   tip short of the right edge
        {"Pin", 6, 10, true},                       // the needle straight down
        {"Unpin", 6, 10, false},                    // the needle turned away
        {"SystemScrollbarHorizontal", 1, 3, true},  // grip lines across
        {"SystemScrollbarHorizontal", 2, 3, false}, //   with gaps between them
        {"SystemScrollbarVertical", 3, 1, true},    // grip lines along
        {"SystemScrollbarVertical", 3, 2, false},   //   with gaps between them
        {"Collapsed02", 3, 4, true},                // a closed group points right
        {"Collapsed02", 8, 4, false},               //   tip short of the right edge
        {"Uncollapsed02", 4, 3, true},              // an open one points down
        {"Uncollapsed02", 4, 8, false},             //   tip short of the bottom
        {"Color-Pick", 8, 2, true},                 // the eyedropper's bulb at the upper right
        {"Color-Pick", 1, 1, false},                //   nothing at the upper left
        {"Lock", 3, 11, true},                      // the padlock's body
        {"Lock", 6, 9, false},                      //   with its keyhole
        {"Lock", 6, 4, false},                      //   under the open shackle
        {"FX-KeyframeOn", 5, 5, true},              // a key: a filled diamond
        {"FX-KeyframeOff", 5, 5, false},            // no key: the diamond's outline only
        {"FX-KeyframeOff", 2, 5, true},             //   its left side
        {"FX-KeyframeNext", 3, 5, true},            // pointing right
        {"FX-KeyframeNext", 8, 5, true},            //   at a bar on the right
        {"FX-KeyframeNext", 0, 5, false},           //   nothing at the left edge
        {"FX-KeyframePrevious", 7, 5, true},        // pointing left
        {"FX-KeyframePrevious", 2, 5, true},        //   at a bar on the left
        {"FX-KeyframePrevious", 10, 5, false},      //   nothing at the right edge
    };
    for (const char* theme : kIconArtworkThemes) {
        UseTheme(theme);
        for (int32_t scale = 1; scale <= 3; ++scale) {
            for (const cProbe& probe : probes) {
                SCOPED_TRACE(std::string(theme) + "/" + probe.name + " at scale " + std::to_string(scale) + " (" +
                             std::to_string(probe.x) + ", " + std::to_string(probe.y) + ")");
                const cRGBABlock* image = Icon(probe.name, scale);
                ASSERT_NE(image, nullptr);
                // The middle pixel of the unit's square.
                const uint8_t alpha = image->At(probe.x * scale + scale / 2, probe.y * scale + scale / 2).a;
                if (probe.inked) {
                    EXPECT_GE(alpha, 192);
                } else {
                    EXPECT_EQ(alpha, 0);
                }
            }
        }
    }
}

// No two icons of the same size carry the same drawing, so a state pair (pin and unpin, selected and not) never
// looks alike.
TEST_F(IconArtworkTest, IconsOfOneSizeDiffer) {
    UseTheme("light");
    for (size_t i = 0; i < kIconArtwork.size(); ++i) {
        for (size_t j = i + 1; j < kIconArtwork.size(); ++j) {
            const cIconArtworkEntry& a = kIconArtwork[i];
            const cIconArtworkEntry& b = kIconArtwork[j];
            if (a.width != b.width || a.height != b.height) {
                continue;
            }
            const cRGBABlock* first = Icon(a.name, 1);
            const cRGBABlock* second = Icon(b.name, 1);
            ASSERT_NE(first, nullptr) << a.name;
            ASSERT_NE(second, nullptr) << b.name;
            bool same = true;
            for (int32_t y = 0; y < a.height && same; ++y) {
                same = std::memcmp(first->Row(y), second->Row(y), size_t(a.width) * sizeof(cRGBAPixel)) == 0;
            }
            EXPECT_FALSE(same) << a.name << " and " << b.name;
        }
    }
}

// The icon names the program's sources ask for, as u"<name>.dip" literals, each with the first file that asks for
// it; tests, their support files and their data, benchmarks and fuzz targets and the build trees are left out.
std::map<std::string, std::string> IconNamesTheSourcesAskFor(const std::filesystem::path& sourceRoot) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> names;
    const std::set<std::string> skipped = {"build", "data", "scripts", "cmake", "bench", "fuzz"};
    std::error_code listError;
    for (fs::directory_iterator top(sourceRoot, listError), last; !listError && top != last; top.increment(listError)) {
        const std::string folder = top->path().filename().string();
        if (!top->is_directory() || folder.empty() || folder[0] == '.' || skipped.count(folder) != 0)
            continue;
        std::error_code error;
        for (fs::recursive_directory_iterator it(top->path(), error), end; !error && it != end; it.increment(error)) {
            const std::string path = it->path().string();
            const std::string extension = it->path().extension().string();
            if (!it->is_regular_file() || (extension != ".cpp" && extension != ".h") ||
                path.find("_test.cpp") != std::string::npos || path.find("test_support") != std::string::npos ||
                path.find("/testdata/") != std::string::npos || path.find("/testing/") != std::string::npos)
                continue;
            const std::string text = ReadTestFile(path);
            for (size_t at = text.find(".dip\""); at != std::string::npos; at = text.find(".dip\"", at + 1)) {
                size_t start = at;
                while (start > 0 && (std::isalnum(static_cast<unsigned char>(text[start - 1])) != 0 ||
                                     text[start - 1] == '-' || text[start - 1] == '_'))
                    --start;
                // Only a whole wide literal: u"Name.dip", not the end of a name put together from parts.
                if (start >= 2 && start < at && text[start - 1] == '"' && text[start - 2] == 'u')
                    names.emplace(text.substr(start, at - start), fs::relative(it->path(), sourceRoot).string());
            }
        }
    }
    return names;
}

// Every icon a button, list or editor of the program asks for by name is drawn by the artwork generator: a name
// the icon set lacks shows as a text stub or an empty button. The icons the sources ask for that are not drawn yet
// are listed; the list may only shrink, and any other missing name is told with the file that asks for it.
TEST_F(IconArtworkTest, EveryIconTheSourcesAskForIsDrawn) {
    static const std::set<std::string> kStillToDraw = {
        "FX-Camera-Bottom",
        "FX-Camera-Left",
        "FX-Camera-Right",
        "FX-Camera-Top",
        "FX-MultiLineText-AlignBottom",
        "FX-MultiLineText-AlignCenter",
        "FX-MultiLineText-AlignLeft",
        "FX-MultiLineText-AlignMiddle",
        "FX-MultiLineText-AlignRight",
        "FX-MultiLineText-AlignTop",
        "FX-MultiLineText-AlignXOffset",
        "FX-MultiLineText-AlignXYOffset",
        "FX-MultiLineText-AlignYOffset",
        "FX-OpticFlow-Box",
        "FX-OpticFlow-Brush",
        "FX-OpticFlow-Random",
        "FX-Spline-AddPoint",
        "FX-Spline-CloseSpline",
        "FX-Spline-DeletePoint",
        "FX-Spline-ModifyEdge",
        "FX-Spline-ModifySharp",
        "FX-Spline-MovePoint",
        "FX-Spline-MoveSpline",
        "FX-WrappingGrid-DstToSrc",
        "FX-WrappingGrid-EditBox",
        "FX-WrappingGrid-EditPoint",
        "FX-WrappingGrid-SrcToDst",
        "FX-WrappingGrid-SwapSrcDst",
        "LayerGroupColors",
        "LayerLoopHoldAfter",
        "LayerLoopHoldBefore",
        "LayerLoopNone",
        "LayerLoopPingPong",
        "LayerLoopRepeatAfter",
        "LayerLoopRepeatBefore",
        "MiscShareServicesReceiveFile",
        "MiscShareServicesSendFile",
        "SocialNetwork-DeviantArt",
        "SocialNetwork-DeviantArtLarge",
        "SocialNetwork-Facebook",
        "SocialNetwork-FacebookLarge",
        "SocialNetwork-Instagram",
        "SocialNetwork-InstagramLarge",
        "SocialNetwork-Twitter",
        "SocialNetwork-Vimeo",
        "SocialNetwork-YouTube",
        "SocialNetwork-YouTubeLarge",
    };
    // Pictures of the same kind that are no icons: the start-up picture of the data folder and the one an extension
    // package brings, both optional.
    static const std::set<std::string> kPictures = {"splash", "splashscreen"};
    std::set<std::string> drawn;
    for (const cIconArtworkEntry& entry : kIconArtwork)
        drawn.insert(entry.name);
    const std::map<std::string, std::string> asked = IconNamesTheSourcesAskFor(CORVANA_SOURCE_DIR);
    ASSERT_GT(asked.size(), 100u) << "the sources were read";
    for (const auto& [name, where] : asked) {
        if (kStillToDraw.count(name) == 0 && kPictures.count(name) == 0) {
            EXPECT_EQ(drawn.count(name), 1u) << name << ".dip, asked for in " << where << ", is not in the icon set";
        }
    }
    for (const std::string& name : kStillToDraw) {
        EXPECT_EQ(drawn.count(name), 0u) << name << " is drawn now: take it off the list of icons still to draw";
        EXPECT_EQ(asked.count(name), 1u) << name << " is no longer asked for: take it off the list";
    }
}

} // namespace
