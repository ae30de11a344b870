#pragma once
// Test support for the document core: a fixture with the disk block store open, one document and a first clip on
// it that is made current. Everything it made is closed again after the test, and the undo records are freed.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/wide_string.h"

class cClipTest : public ::testing::Test {
protected:
    // The document of width x height and its first clip, made current; call from SetUp.
    void OpenDocument(int32_t width, int32_t height, const char16_t* clipName) {
        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(width, height, 24.0, 1.0, 0, 0);
        mClip = new cMultiProject(width, height, cWString(clipName), 24.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        ASSERT_NE(mClip->mCurrentLayer, nullptr);
    }

    void TearDown() override {
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
    }

    cUndoHistory& History() { return *mDocument->GetUndoHistory(); }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
};
