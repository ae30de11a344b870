#pragma once
// Test support for the codecs of the image-library modules: a fixture that drives one module as the host does, with
// an instance of its own, a folder for its files and the program's alpha modes given back afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formats/modules/image_lib_modules.h"
#include "formats/probe/alpha_modes.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

template <typename tSettings, const cImageLibModule* (*Module)()>
class cImageLibModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        mLoadMode = GetAlphaLoadMode();
        mSaveMode = GetAlphaSaveMode();
        SetAlphaLoadMode(2);
        ASSERT_EQ(Module()->InitInstance(&mInstance), 0);
    }
    void TearDown() override {
        SetAlphaLoadMode(mLoadMode);
        SetAlphaSaveMode(mSaveMode);
        Module()->FreeInstance(&mInstance);
    }
    tSettings& Settings() { return *static_cast<tSettings*>(mInstance.settings); }
    std::string Path(const std::string& name) const { return mFolder / name; }

    // Identify, then Load into an image of the identified size; null when either refuses.
    std::unique_ptr<cRGBABlock> Load(const std::string& path, cImageLibImageInfo* info = nullptr) {
        cImageLibImageInfo found{};
        if (Module()->Identify(&mInstance, path.c_str(), &found) != 0)
            return nullptr;
        if (info != nullptr)
            *info = found;
        auto image = std::make_unique<cRGBABlock>(found.width, found.height);
        return Module()->Load(&mInstance, path.c_str(), image.get()) == 0 ? std::move(image) : nullptr;
    }

    cImageLibInstance mInstance{};
    cTempFolder mFolder;
    int32_t mLoadMode = 2;
    int32_t mSaveMode = 2;
};
