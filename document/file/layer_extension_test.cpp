/*
 * Checks cLayer::SaveExtension and cLayer::LoadExtension by saving a layer into a cConfigFile,
 * looking at the rows written, and loading the same settings into a second layer of the same type.
 * The fixture opens a clip, and its layers are appended to that clip, because scribble sources and
 * texture targets are written as positions in the clip's layer list. Rows are compared as text, so
 * the section names, key names and value formats are pinned along with the round trip. Other tests
 * edit the settings by hand or build them from nothing, to fix what loading does with missing,
 * stray or out-of-range rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/image_list.h"
#include "document/internal/clip_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "foundation/config_file.h"
#include "foundation/guid.h"
#include "foundation/value_array.h"
#include "foundation/wide_string.h"
#include "platform/testing/temp_folder.h"

namespace {

// Callback for EnumerateKeys; data has to be the string vector that Keys passes in. Returning 0
// lets the walk go on to the next key.
int32_t CollectKey(const cWString& section, const cWString& key, const cWString&, void* data) {
    static_cast<std::vector<std::string>*>(data)->push_back(std::string(cNarrowText(key).Data()));
    return 0;
}

// The keys of a section in the file, in no particular order; every key of the file for an empty name.
std::vector<std::string> Keys(cConfigFile& settings, const char16_t* section) {
    std::vector<std::string> keys;
    settings.EnumerateKeys(cWString(section), &CollectKey, &keys);
    // The sort is by text, so a test can compare with a literal list whatever order the settings
    // hold; a key "10" would come before "2".
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Gives the raw stored text, so the tests see the written form rather than a parsed value. The
// string is copied out before the temporary cNarrowText ends.
std::string Value(const cConfigFile& settings, const char16_t* section, const char16_t* key) {
    return cNarrowText(settings.GetValue(cWString(section), cWString(key))).Data();
}

class LayerExtension : public cClipTest {
protected:
    void SetUp() override { OpenDocument(64, 64, u"Clip"); }

    // Appends behind the last layer, so layers stand in the clip in the order the test adds them.
    // The check is an EXPECT because an ASSERT can't be used in a function that returns a value.
    cLayer* AddLayer(int32_t type) {
        auto* layer = new cLayer(mClip, 64, 64, type);
        EXPECT_NE(cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer), nullptr);
        return layer;
    }
};

// Entries 0 and 2 named, entry 1 an unnamed link: names of 0 and 2, AUIDs of all three; read back into a layer of
// the same images, the names and AUIDs are restored and the link keeps no name.
TEST_F(LayerExtension, SequenceImageNamesAndAuids) {
    cLayer* layer = AddLayer(cLayer::kTypeSequence);
    cImageList* images = layer->mSequenceImages;
    ASSERT_NE(images, nullptr);
    // The new layer already has entry 0. The link goes in after it as entry 1, and the image after
    // that as entry 2.
    ASSERT_NE(images->InsertLink(0), 0u);
    ASSERT_NE(images->InsertImage(nullptr, 1), 0u);
    images->SetImageName(0, cWString(u"a"));
    images->SetImageName(2, cWString(u"b"));

    cConfigFile settings;
    EXPECT_TRUE(layer->SaveExtension(settings));
    EXPECT_EQ(Keys(settings, u"Images Name"), (std::vector<std::string>{"0", "2"}));
    EXPECT_EQ(Keys(settings, u"Images Auid"), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(Value(settings, u"Images Name", u"2"), "b");
    EXPECT_EQ(Value(settings, u"Images Auid", u"1"),
              std::string(cNarrowText(images->GetImageAUID(1).ToString()).Data()));
    // An AUID is stored as 32 hexadecimal digits and 4 hyphens, without braces.
    EXPECT_EQ(Value(settings, u"Images Auid", u"1").size(), 36u);

    // LoadImageRows walks the entries of the list, not the keys of the file, so the receiving
    // layer needs the same three entries before it loads.
    cLayer* copy = AddLayer(cLayer::kTypeSequence);
    cImageList* read = copy->mSequenceImages;
    ASSERT_NE(read->InsertLink(0), 0u);
    ASSERT_NE(read->InsertImage(nullptr, 1), 0u);
    // A stray name for the link is not applied, and an AUID that does not parse keeps the entry's own.
    settings.SetString(cWString(u"Images Name"), cWString(u"1"), cWString(u"stray"));
    // Taken before loading, since the entry's own AUID is the fallback when the stored text does
    // not parse.
    const cGUID own = read->GetImageAUID(2);
    settings.SetString(cWString(u"Images Auid"), cWString(u"2"), cWString(u"not an identifier"));
    copy->LoadExtension(settings);
    EXPECT_EQ(read->GetImageName(0), cWString(u"a"));
    EXPECT_TRUE(read->GetImageName(1).IsEmpty());
    EXPECT_EQ(read->GetImageName(2), cWString(u"b"));
    EXPECT_EQ(read->GetImageAUID(0), images->GetImageAUID(0));
    EXPECT_EQ(read->GetImageAUID(1), images->GetImageAUID(1));
    EXPECT_EQ(read->GetImageAUID(2), own);
}

// The empty section name lists the keys of the whole file, so a row written by any branch of
// SaveExtension would show. Each type gets fresh settings, so that one type's rows can't be blamed
// on another.
TEST_F(LayerExtension, LayersWithoutListedImagesWriteNothing) {
    for (int32_t type : {cLayer::kTypeImage, cLayer::kTypeXSheet, cLayer::kTypeVideo}) {
        cLayer* layer = AddLayer(type);
        cConfigFile settings;
        EXPECT_TRUE(layer->SaveExtension(settings));
        EXPECT_TRUE(Keys(settings, u"").empty()) << "type " << type;
    }
}

TEST_F(LayerExtension, NameThatCannotBeStoredIsReported) {
    cLayer* layer = AddLayer(cLayer::kTypeSequence);
    // A value with a line break is refused by SetString. SaveExtension makes each call before
    // combining its result with the earlier ones, so one refusal turns the result false but does
    // not stop the AUID row.
    layer->mSequenceImages->SetImageName(0, cWString(u"two\nlines"));
    cConfigFile settings;
    EXPECT_FALSE(layer->SaveExtension(settings));
    EXPECT_EQ(Keys(settings, u"Images Auid"), (std::vector<std::string>{"0"})) << "the other rows are written";
}

// Three source layers, the second deleted since: "Count" 3 and positions for the first and third; read back, two
// sources. The background, the colour list and the two switches travel too.
TEST_F(LayerExtension, ScribblesSettings) {
    cLayer* first = AddLayer(cLayer::kTypeSequence);
    cLayer* second = AddLayer(cLayer::kTypeSequence);
    cLayer* third = AddLayer(cLayer::kTypeSequence);
    cLayer* scribbles = AddLayer(cLayer::kTypeScribbles);
    ASSERT_NE(scribbles->mScribblesSource, nullptr);
    ASSERT_NE(scribbles->mScribblesResult, nullptr);
    // Before saving, a source is held as a layer id, which stays valid when other layers come and
    // go; only the file holds positions.
    scribbles->AddScribblesSource(first->mId);
    scribbles->AddScribblesSource(second->mId);
    scribbles->AddScribblesSource(third->mId);
    // The id of the deleted layer stays in the source list but no longer finds a layer. The
    // positions expected below are looked up after this step, as SaveExtension does.
    DeleteLayer(cMultiProject::UnlinkLayer(mClip, second));
    scribbles->mScribblesColorsLocked = 1;
    scribbles->mScribblesAntiAliasing = 1;
    cScribblesColor background;
    background.mColor = 0xFF00FFFF; // opaque cyan
    background.mName = cWString(u"Cyan");
    scribbles->SetScribblesBackground(background);
    cScribblesColor ink;
    // Colours are alpha, red, green, blue from the high byte down, while the file lists red,
    // green, blue, alpha: 0x80, 0x40, 0x20, 0x10 becomes "64 32 16 128".
    ink.mColor = 0x80402010;
    ink.mName = cWString(u"Ink");
    scribbles->SetScribblesColors(tScribblesColorList{ink});
    scribbles->mScribblesSource->SetImageName(0, cWString(u"source"));

    cConfigFile settings;
    EXPECT_TRUE(scribbles->SaveExtension(settings));
    EXPECT_EQ(Value(settings, u"Scribbles Source", u"Count"), "3");
    EXPECT_EQ(Keys(settings, u"Scribbles Source Pos"), (std::vector<std::string>{"0", "2"}));
    EXPECT_EQ(Value(settings, u"Scribbles Source Pos", u"0"),
              std::to_string(cMultiProject::GetLayerIndex(mClip, first)));
    EXPECT_EQ(Value(settings, u"Scribbles Source Pos", u"2"),
              std::to_string(cMultiProject::GetLayerIndex(mClip, third)));
    EXPECT_EQ(Value(settings, u"ScribblesBackground", u"Color"), "0 255 255 255");
    EXPECT_EQ(Value(settings, u"ScribblesBackground", u"Name"), "Cyan");
    EXPECT_EQ(Value(settings, u"ScribblesColors", u"Count"), "1");
    EXPECT_EQ(Value(settings, u"ScribblesColors", u"Color_0_Color"), "64 32 16 128");
    EXPECT_EQ(Value(settings, u"ScribblesColors", u"Color_0_Name"), "Ink");
    EXPECT_EQ(Value(settings, u"Scribbles Colors", u"Locked"), "1");
    EXPECT_EQ(Value(settings, u"ScribblesExtract", u"WithAA"), "1");
    EXPECT_EQ(Value(settings, u"Images Name", u"0"), "source");
    // The result images have a section of their own, because the source images of the same layer
    // already use "Images Auid" with the same index keys.
    EXPECT_EQ(Keys(settings, u"Result Images Auid"), (std::vector<std::string>{"0"}));

    cLayer* read = AddLayer(cLayer::kTypeScribbles);
    read->LoadExtension(settings);
    cValueArray<int32_t> sources;
    read->GetScribblesSources(sources);
    ASSERT_EQ(sources.Count(), 2);
    // Loading adds the stored positions as they are, so the values compared here are layer
    // positions, not ids.
    EXPECT_EQ(sources[0], cMultiProject::GetLayerIndex(mClip, first));
    EXPECT_EQ(sources[1], cMultiProject::GetLayerIndex(mClip, third));
    EXPECT_EQ(read->mScribblesColorsLocked, 1);
    EXPECT_EQ(read->mScribblesAntiAliasing, 1);
    EXPECT_EQ(read->GetScribblesBackground()->mColor, 0xFF00FFFFu);
    EXPECT_EQ(read->GetScribblesBackground()->mName, cWString(u"Cyan"));
    ASSERT_EQ(read->GetScribblesColors()->size(), 1u);
    EXPECT_EQ((*read->GetScribblesColors())[0].mColor, ink.mColor);
    EXPECT_EQ((*read->GetScribblesColors())[0].mName, ink.mName);
    // ReadColorList creates a new AUID for the colour before it asks for the stored one, so
    // equality shows that the stored one was used.
    EXPECT_EQ((*read->GetScribblesColors())[0].mAUID, ink.mAUID);
    EXPECT_EQ(read->mScribblesSource->GetImageName(0), cWString(u"source"));
    EXPECT_EQ(read->mScribblesSource->GetImageAUID(0), scribbles->mScribblesSource->GetImageAUID(0));
    EXPECT_EQ(read->mScribblesResult->GetImageAUID(0), scribbles->mScribblesResult->GetImageAUID(0));
}

// Textures travel with their colours (a deformation colour without alpha dropped, the empty-pixel colour 0 kept for
// application) and the position of their target layer; a texture whose picture file is gone is dropped.
TEST_F(LayerExtension, ScribblesTexturesKeepThoseWhosePictureExists) {
    cTempFolder folder;
    // Reading a texture only asks whether its file exists, so any content will do.
    ASSERT_TRUE(WriteTestFile(folder / "paper.png", "picture"));
    cLayer* target = AddLayer(cLayer::kTypeSequence);
    cLayer* scribbles = AddLayer(cLayer::kTypeScribbles);
    cScribblesTexture kept;
    kept.mAUID.Create();
    kept.mName = cWString(u"Paper");
    const std::string keptPath = folder / "paper.png";
    kept.mPath = cWString(std::u16string(keptPath.begin(), keptPath.end()).c_str());
    kept.mAlphaMode = 3;
    kept.mDeformationColors = {0xff102030u, 0x00405060u};
    // Saving writes all three values and the filter works on reading: 0 stays as the empty pixels,
    // 0xff102030 stays for its alpha, and 0x00102030 is dropped because it is neither.
    kept.mApplicationColors = {0u, 0xff102030u, 0x00102030u};
    kept.mLayerId = target->mId;
    cScribblesTexture gone = kept;
    gone.mAUID.Create();
    const std::string gonePath = folder / "gone.png";
    gone.mPath = cWString(std::u16string(gonePath.begin(), gonePath.end()).c_str());
    // The missing texture comes first, so the kept one is written in section "ScribblesTextures1"
    // and the test also shows that dropping an entry does not end the reading.
    scribbles->SetScribblesTextures({gone, kept});

    cConfigFile settings;
    EXPECT_TRUE(scribbles->SaveExtension(settings));
    // Saving does not look at the picture files, so both textures are counted.
    EXPECT_EQ(Value(settings, u"ScribblesTextures", u"Count"), "2");
    EXPECT_EQ(Value(settings, u"ScribblesTextures1", u"Name"), "Paper");
    EXPECT_EQ(Value(settings, u"ScribblesTextures1", u"AlphaMode"), "3");
    EXPECT_EQ(Value(settings, u"ScribblesTextures1", u"LayerPos"),
              std::to_string(cMultiProject::GetLayerIndex(mClip, target)));

    cLayer* read = AddLayer(cLayer::kTypeScribbles);
    read->LoadExtension(settings);
    ASSERT_EQ(read->GetScribblesTextures()->size(), 1u);
    const cScribblesTexture& texture = (*read->GetScribblesTextures())[0];
    EXPECT_EQ(texture.mAUID, kept.mAUID);
    EXPECT_EQ(texture.mName, kept.mName);
    EXPECT_EQ(texture.mPath, kept.mPath);
    EXPECT_EQ(texture.mAlphaMode, 3);
    EXPECT_EQ(texture.mDeformationColors, std::vector<uint32_t>{0xff102030u});
    EXPECT_EQ(texture.mApplicationColors, (std::vector<uint32_t>{0u, 0xff102030u}));
    // Still the position: the clip's reader turns it into the layer's id.
    EXPECT_EQ(texture.mLayerId, cMultiProject::GetLayerIndex(mClip, target));
}

TEST_F(LayerExtension, MissingAndHostileScribblesKeys) {
    cLayer* layer = AddLayer(cLayer::kTypeScribbles);
    layer->mScribblesColorsLocked = 1;
    layer->mScribblesAntiAliasing = 1;
    // A copy, because loading sets the background again and the test compares with the values from
    // before.
    const cScribblesColor background = *layer->GetScribblesBackground();

    // Without "Locked" the colours come unlocked; without "WithAA" the choice stays; without a background row the
    // background stays.
    cConfigFile empty;
    layer->LoadExtension(empty);
    EXPECT_EQ(layer->mScribblesColorsLocked, 0);
    EXPECT_EQ(layer->mScribblesAntiAliasing, 1);
    EXPECT_EQ(layer->GetScribblesBackground()->mColor, background.mColor);
    EXPECT_EQ(layer->GetScribblesBackground()->mName, background.mName);

    // Counts far beyond the keys present read only what is there.
    cConfigFile hostile;
    // The count only bounds the key numbers accepted. Key -2 is refused as negative; the others
    // sort to (1, 0), (3, -1), (5, 1), and position -1 is passed over, which leaves the sources 0
    // and 1.
    hostile.SetInt(cWString(u"Scribbles Source"), cWString(u"Count"), 2000000000);
    hostile.SetInt(cWString(u"Scribbles Source Pos"), cWString(u"5"), 1);
    hostile.SetInt(cWString(u"Scribbles Source Pos"), cWString(u"1"), 0);
    hostile.SetInt(cWString(u"Scribbles Source Pos"), cWString(u"3"), -1);
    hostile.SetInt(cWString(u"Scribbles Source Pos"), cWString(u"-2"), 7);
    hostile.SetInt(cWString(u"ScribblesColors"), cWString(u"Count"), 2000000000);
    hostile.SetColor(cWString(u"ScribblesColors"), cWString(u"Color_0_Color"), 0xFF0000FF);
    layer->LoadExtension(hostile);
    cValueArray<int32_t> sources;
    layer->GetScribblesSources(sources);
    ASSERT_EQ(sources.Count(), 2);
    EXPECT_EQ(sources[0], 0) << "in key order";
    EXPECT_EQ(sources[1], 1);
    // The count is cut to the number of keys in the section or the length of the current list,
    // whichever is larger. "Count" is itself a key, so with "Color_0_Color" the section has two,
    // and a second colour may be made from defaults.
    ASSERT_LE(layer->GetScribblesColors()->size(), 2u);
    ASSERT_GE(layer->GetScribblesColors()->size(), 1u);
    EXPECT_EQ((*layer->GetScribblesColors())[0].mColor, 0xFF0000FFu);
}

} // namespace
