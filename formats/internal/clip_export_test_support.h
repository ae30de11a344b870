#pragma once
// Test support for the clip exports (exposure sheet, AfterEffects, Flix, sprite sheet): a project document whose
// clip the test fills with layers of named, coloured exposures, the localised texts the exports show, and the
// warnings they show captured as narrow text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

// One exposure of a test layer: the image's name, its colour (opaque, blue, green, red) and how many frames it holds.
// An empty name leaves the image unnamed; a colour of 0 leaves the image empty.
struct cTestExposure {
    const char16_t* name;
    uint32_t colour;
    int32_t length;
};

class cClipExportTest : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        nBase::nUserInteraction::SetLocalizedTextHook(&ExportText);
        nBase::nUserInteraction::SetWarningHook(&CaptureWarning);
        Warnings().clear();
        ASSERT_FALSE(mFolder.Path().empty());
    }

    static std::vector<std::string>& Warnings() {
        static std::vector<std::string> warnings;
        return warnings;
    }

    // A clip of the size in a new current document, without layers until the test adds them.
    cMultiProject* MakeClip(int32_t width, int32_t height) {
        cStoryboard* document = NewDocument(width, height);
        document->Activate();
        cMultiProject* clip = GetCurrentProject();
        mFirstLayer = clip->FirstLayer();
        mFirstLayerUsed = false;
        return clip;
    }

    // A pixel of the colour (0x00RRGGBB), opaque; 0 gives transparent black.
    static cRGBAPixel Pixel(uint32_t colour) {
        if (colour == 0)
            return cRGBAPixel{0, 0, 0, 0};
        return cRGBAPixel{uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), 255};
    }

    // A Sequence layer named name starting at frame first with the exposures in order, added below the layers made
    // before (the clip's own first layer becomes the first one made). The first layer made is current.
    cLayer* AddLayer(cMultiProject* clip, const char16_t* name, int32_t first,
                     const std::vector<cTestExposure>& exposures) {
        cLayer* layer = nullptr;
        if (!mFirstLayerUsed) {
            layer = mFirstLayer;
            mFirstLayerUsed = true;
            clip->mCurrentLayer = layer;
        } else {
            layer = new cLayer(clip, clip->mWidth, clip->mHeight, cLayer::kTypeSequence);
            cMultiProject::InsertLayerAfter(clip, clip->LastLayer(), layer);
        }
        layer->mName = cWString(name);
        layer->mPreBehaviour = cLayer::kBehaviourNone;
        layer->mPostBehaviour = cLayer::kBehaviourNone;
        layer->mFirstFrame = layer->mLastFrame = first;
        cRGBABlock image(clip->mWidth, clip->mHeight);
        int32_t frame = first;
        for (size_t i = 0; i < exposures.size(); ++i) {
            const cTestExposure& exposure = exposures[i];
            if (i > 0) {
                EXPECT_TRUE(layer->InsertEmptyFrame(frame - 1));
            }
            for (int32_t y = 0; y < image.Height(); ++y)
                for (int32_t x = 0; x < image.Width(); ++x)
                    image.At(x, y) = Pixel(exposure.colour);
            EXPECT_EQ(layer->SetImage(image, frame, nullptr), 1);
            if (exposure.name[0] != 0)
                layer->SetImageName(frame, cWString(exposure.name));
            if (exposure.length > 1) {
                EXPECT_TRUE(layer->AddExposures(frame, exposure.length - 1));
            }
            frame += exposure.length;
        }
        EXPECT_EQ(layer->mLastFrame, frame - 1);
        return layer;
    }

    cWString PathText(const std::string& name) const { return MultiByteToWString((mFolder / name).c_str(), 1); }

    cTempFolder mFolder;

private:
    static const cWString& ExportText(uint32_t identifier) {
        static const std::vector<std::pair<uint32_t, cWString>> texts = {
            {1000, cWString(u"No memory")},
            {2364, cWString(u"Cannot create")},
            {10530900, cWString(u"FlixImport")},
            {10530902, cWString(u"Panel")},
            {10530903, cWString(u"project")},
            {10530904, cWString(u"file")},
            {10530905, cWString(u"parameters")},
            {10530907, cWString(u"-import")},
            {10530908, cWString(u"flix.txt")},
            {10530910, cWString(u"http://127.0.0.1:35980/import?xml=")},
            {10530920, cWString(u"No saved project")},
            {11030921, cWString(u"Too large")},
            {11030922, cWString(u"Too many pixels: %1 x %2")},
        };
        for (const auto& [id, text] : texts)
            if (id == identifier)
                return text;
        return Text(identifier);
    }
    static void CaptureWarning(const cWString& message, const cWString&) {
        Warnings().emplace_back(cNarrowText(message, true).View());
    }

    cLayer* mFirstLayer = nullptr;
    bool mFirstLayerUsed = false;
};
