#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "document/layer.h"
#include "document/multi_project.h"
#include "formats/clip_structure_export.h"
#include "formats/codecs/png_file.h"
#include "formats/internal/clip_export_test_support.h"
#include "formats/savers/ae_saver.h"
#include "formats/savers/saver_registry.h"
#include "foundation/file_path.h"
#include "foundation/wide_string_list.h"
#include "image/rgba_block.h"
#include "platform/testing/run_program.h"

namespace {

// Reads the description with Python's json module: the keys of the root, the project and the clip in their order,
// the image extension, the image count and the number of camera positions with the first and last position's x,
// then one line per layer (name, position, visibility, each link as name=file:frames) and a line for every file a
// link names that does not exist beside the description.
constexpr const char* kDescriptionCheck = R"(import json, os, sys
with open(sys.argv[1], encoding='utf-8') as source:
    d = json.load(source)
folder = os.path.dirname(sys.argv[1])
p = d['project']
c = p['clip']
positions = c['camera']['positions']
out = [','.join(d), ','.join(p), ','.join(c),
       'ext %s count %d positions %d x %.4f %.4f' % (p['format']['extension'], c['image-count'], len(positions),
                                                     positions[0]['x'], positions[-1]['x'])]
for layer in c['layers']:
    links = ' '.join('%s=%s:%s' % (k['instance-name'], k['file'], ','.join(map(str, k['images'])))
                     for k in layer['link'])
    out.append('%s %d %s %s' % (layer['name'], layer['position'], layer['visible'], links))
    out += ['missing ' + k['file'] for k in layer['link'] if not os.path.isfile(os.path.join(folder, k['file']))]
print('\n'.join(out))
)";

class AfterEffectsExport : public cClipExportTest {
protected:
    std::string Check(const std::string& name) const {
        std::string output;
        EXPECT_EQ(RunProgram({"python3", "-c", kDescriptionCheck, mFolder / name}, &output), 0) << output;
        return output;
    }
    bool Export(cMultiProject& clip, const std::string& name, int32_t saverId = kSaverIdPNG, bool onlyVisible = true,
                const cWStringList& excluded = cWStringList(), const cWString& filePattern = cWString()) {
        return ExportAfterEffects(clip, PathText(name), saverId, false, onlyVisible, cWString(), filePattern, excluded);
    }
};

constexpr const char* kAfterEffectsKeys = "version,project\n"
                                          "format,camera,clip\n"
                                          "name,width,height,framerate,pixelaspectratio,image-count,bg,camera,layers\n";

// A clip of three layers: the description names one file per distinct image of each shown layer, in a folder per
// layer, and every named file is written; an image that comes back joins its first instance.
TEST_F(AfterEffectsExport, TheDescriptionNamesTheFilesItWrites) {
    cMultiProject* clip = MakeClip(6, 4);
    clip->mCameraPath.mPoints = {cPlacement{0.0, 0.0, 0.0, 1.0}, cPlacement{100.0, 0.0, 0.0, 1.0}};
    AddLayer(clip, u"Ink", 0, {{u"A", 0xff0000, 3}, {u"B", 0x00ff00, 3}, {u"A", 0xff0000, 3}});
    cLayer* hidden = AddLayer(clip, u"Hidden", 0, {{u"H", 0x0000ff, 1}});
    hidden->mFlags |= cLayer::kFlagHidden;
    AddLayer(clip, u"Color", 12, {{u"", 0x00ffff, 2}, {u"", 0xffff00, 1}});
    ASSERT_TRUE(Export(*clip, "scene.aep"));

    const std::string text = ReadTestFile(mFolder / "scene.json");
    EXPECT_EQ(text.rfind("{\n    \"version\": {\n        \"major\": 5,\n        \"minor\": 0\n    },", 0), 0u) << text;
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.find("\"framerate\": 24.0,"), std::string::npos);
    EXPECT_EQ(Check("scene.json"), std::string(kAfterEffectsKeys) +
                                       "ext png count 15 positions 15 x 0.0000 93.3333\n"
                                       "Ink 0 True A=[000] Ink/[0000] Ink.png:0,6 B=[000] Ink/[0003] Ink.png:3\n"
                                       "Color 2 True 1=[002] Color/[0012] Color.png:12 "
                                       "2=[002] Color/[0014] Color.png:14\n");
    EXPECT_FALSE(std::filesystem::exists(mFolder / "[001] Hidden"));
    cRGBABlock image(6, 4);
    ASSERT_EQ(LoadPng(cFilePath(PathText("[000] Ink/[0003] Ink.png")), &image, 2), 1);
    EXPECT_EQ(image.At(5, 3), Pixel(0x00ff00));

    // All layers, another still format, names left out and numbered file names: the hidden layer is described, and
    // a layer whose images are all left out keeps its object without links and gets no folder.
    cWStringList excluded;
    excluded.Append(cWString(u"H"));
    ASSERT_TRUE(ExportAfterEffects(*clip, PathText("all.json"), kSaverIdBMP, false, false, cWString(u"%ln"),
                                   cWString(u"img_%02fi_%ii"), excluded));
    EXPECT_EQ(Check("all.json"), std::string(kAfterEffectsKeys) +
                                     "ext bmp count 15 positions 15 x 0.0000 93.3333\n"
                                     "Ink 0 True A=Ink/img_00_0.bmp:0,6 B=Ink/img_01_3.bmp:3\n"
                                     "Hidden 1 False \n"
                                     "Color 2 True 1=Color/img_00_12.bmp:12 2=Color/img_01_14.bmp:14\n");
    EXPECT_FALSE(std::filesystem::exists(mFolder / "Hidden"));
    EXPECT_TRUE(Warnings().empty());
}

// Every layer hidden: no layer object, no folder, and the export succeeds.
TEST_F(AfterEffectsExport, OnlyHiddenLayersGiveAnEmptyLayerList) {
    cMultiProject* clip = MakeClip(4, 4);
    cLayer* layer = AddLayer(clip, u"Ink", 0, {{u"A", 0xff0000, 2}});
    layer->mFlags |= cLayer::kFlagHidden;
    ASSERT_TRUE(Export(*clip, "empty.json"));
    const std::string check = Check("empty.json");
    EXPECT_EQ(check.substr(check.rfind("ext"), 27), "ext png count 2 positions 2");
    EXPECT_EQ(check.back(), '\n');
    EXPECT_EQ(check.find("Ink"), std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mFolder.Path()), std::filesystem::directory_iterator()),
              1);
}

// The placeholders of the folder and file patterns in their plain, "0" and blank width forms.
TEST_F(AfterEffectsExport, PatternsExpandTheirPlaceholders) {
    struct cCase {
        const char16_t* pattern;
        const char16_t* expected;
    };
    const cCase cases[] = {
        {u"[%3li] %ln", u"[002] Ink"},
        {u"[%4ii] %ln", u"[0012] Ink"},
        {u"img_%05fi", u"img_00004"},
        {u"%2fi|%0fi|%1ii", u"04|4|12"},
        {u"% 4di|%04ln|%5ln|%di", u"   7|0Ink|  Ink|7"},
        {u"%3in|%03in|% 3in|%in", u"  x|00x|  x|x"},
        {u"%10li", u"0000000002"},
        {u"%ln%ln %lx %", u"InkInk %lx %"},
        {u"%249ii", nullptr},
    };
    for (const cCase& c : cases) {
        const cWString text =
            cSaverAE::ExpandFilePattern(cWString(c.pattern), 7, 2, cWString(u"Ink"), 4, 12, cWString(u"x"));
        if (c.expected != nullptr) {
            EXPECT_EQ(text, cWString(c.expected)) << cNarrowText(cWString(c.pattern)).Data();
        } else {
            EXPECT_EQ(text.Length(), 249);
            EXPECT_EQ(text[247], u'1');
        }
    }
    // A value longer than its width is not cut; the folder form leaves the instance placeholders.
    EXPECT_EQ(cSaverAE::ExpandFilePattern(cWString(u"%2fi"), 0, 0, cWString(), 123456, 0, cWString()),
              cWString(u"123456"));
    EXPECT_EQ(cSaverAE::ExpandFolderPattern(cWString(u"%3li %in"), 0, 1, cWString(u"Ink")), cWString(u"001 %in"));
}

// The image saver: the allowed still formats, anything else PNG.
TEST_F(AfterEffectsExport, TheImageSaverIsOneOfTheStillFormats) {
    const std::pair<int32_t, const char16_t*> cases[] = {
        {kSaverIdBMP, u"bmp"},   {kSaverIdPNG, u"png"}, {kSaverIdTGA, u"tga"}, {kSaverIdJPEG, u"jpg"},
        {kSaverIdTIFF, u"tiff"}, {kSaverIdGIF, u"png"}, {kSaverIdPSD, u"png"}, {-1, u"png"},
    };
    for (const auto& [id, extension] : cases) {
        cSaverAE saver;
        saver.SetOutputPath(PathText("x.json"));
        saver.SetImageSaver(id);
        ASSERT_NE(saver.GetImageSaver(), nullptr) << id;
        saver.GetImageSaver()->SetOutputPath(saver.GetOutputPath());
        EXPECT_EQ(cFilePath(saver.GetImageSaver()->GetOutputPath()).GetExtensionName(), cWString(extension)) << id;
    }
}

// The background flag lays the clip's plain background under every written image; the description gives the
// background's colour either way.
TEST_F(AfterEffectsExport, TheBackgroundGoesUnderTheImagesWhenAsked) {
    cMultiProject* clip = MakeClip(4, 2);
    clip->mBackgroundFlags = cMultiProject::kBackgroundPlain;
    clip->mBackgroundColor1 = 0xff336699;
    AddLayer(clip, u"Ink", 0, {{u"A", 0, 1}});
    for (const bool background : {false, true}) {
        const std::string name = background ? "under.json" : "bare.json";
        ASSERT_TRUE(ExportAfterEffects(*clip, PathText(name), kSaverIdPNG, background, true, cWString(u"%ln"),
                                       cWString(background ? u"under" : u"bare"), cWStringList()));
        EXPECT_NE(ReadTestFile(mFolder / name)
                      .find("\"bg\": {\n                \"red\": 51,\n                \"green\": 102,\n"
                            "                \"blue\": 153\n            }"),
                  std::string::npos);
        cRGBABlock image(4, 2);
        ASSERT_EQ(LoadPng(cFilePath(PathText(background ? "Ink/under.png" : "Ink/bare.png")), &image, 2), 1);
        EXPECT_EQ(image.At(3, 1), background ? Pixel(0x336699) : Pixel(0)) << background;
    }
}

} // namespace
