// The exposure-sheet parts of a clip file: the cells and default source of XSheet layers, the source list with
// every source kind and the display settings come back from a saved and reopened clip; a file without those parts
// reads with no sources and the default settings; a damaged cell chunk is refused whole.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/file/clip_content.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/file.h"
#include "timeline/internal/xsheet_test_support.h"
#include "timeline/xsheet_model.h"

namespace {

// Fixture that saves the test clip to memory and opens the bytes as a second clip, so a test can
// compare the two. It owns that second clip through mRead.
class XSheetChunks : public cXSheetTest {
protected:
    void TearDown() override {
        cMultiProject::Close(mRead);
        cXSheetTest::TearDown();
    }
    std::vector<uint8_t> Write() {
        cFileMemory out;
        EXPECT_TRUE(WriteClipContent(*mClip, out));
        // The stream is closed before its data is taken, and the bytes are copied into a vector
        // because the stream ends with this function.
        EXPECT_EQ(out.Close(), 0);
        const auto* data = static_cast<const uint8_t*>(out.GetData());
        return std::vector<uint8_t>(data, data + out.Size());
    }
    cMultiProject* Read(const std::vector<uint8_t>& bytes) {
        // The clip of an earlier Read is closed first, so pointers obtained from it must not be
        // used after a second call.
        cMultiProject::Close(mRead);
        cFileMemory in(bytes.data(), int64_t(bytes.size()));
        mRead = ReadClipContent(in, nullptr, nullptr);
        return mRead;
    }
    // Renames every chunk of the id, so that the reader meets an unknown chunk in its place.
    static void HideChunk(std::vector<uint8_t>& bytes, const char* id) {
        // Writing the bound as i + 4 <= size keeps a buffer shorter than four bytes from wrapping
        // around. The replacement is also four bytes, so all sizes and offsets in the file stay as
        // written.
        for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
            if (std::memcmp(bytes.data() + i, id, 4) == 0) {
                std::memcpy(bytes.data() + i, "ZZZZ", 4);
            }
        }
    }

    cMultiProject* mRead = nullptr;
};

TEST_F(XSheetChunks, CellsSourcesAndSettingsComeBack) {
    auto* ink = new cLayer(mClip, kWidth, kHeight, cLayer::kTypeSequence);
    cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), ink);
    // The cells cover a plain number, a hold, an empty cell, a named source, a text with two
    // colons and a name that no source has. Cells are kept as text, so even those that name
    // nothing must come back unchanged.
    cLayer* sheet = AddSheet(3, {u"1", u"-", u"", u"Ink:2", u"B:1:2", u"Q:4"}, u"Ink");
    SetXSheetSourceLayer(AddSource(u"Ink"), ink);
    AddSource(u"None");
    cXSheetSource& movie = AddSource(u"Movie", cXSheetSource::kTypeVideo);
    movie.mVideoPath = cWString(u"/films/take 1.avi");
    movie.mVideoField = 2;
    movie.mVideoIn = 10;
    movie.mVideoOut = 99;
    movie.mVideoRotation = 180;
    movie.mVideoAlpha = 1;
    movie.mVideoKeepSize = 0;
    SetXSheetSourceProject(AddSource(u"Here", cXSheetSource::kTypeClip), mClip); // shot 0, clip 0
    cXSheetSource& lost = AddSource(u"Lost", cXSheetSource::kTypeClip);
    lost.mClipId = 424242; // no shot holds it
    cXSheetSource& gone = AddSource(u"Gone", cXSheetSource::kTypeLayer);
    gone.mLayerId = 777777;
    // The width 80 and the ratio 0.25 differ from the defaults 60 and 0.5, so a reader that
    // skipped the settings would be noticed.
    mClip->mXSheetCustomWidth = 1;
    mClip->mXSheetColumnWidth = 80;
    mClip->mXSheetSecondSwitch = 1;
    mClip->mXSheetSplitRatio = 0.25;

    cMultiProject* read = Read(Write());
    ASSERT_NE(read, nullptr);
    const cLayer* readSheet = cMultiProject::GetLayerAt(read, Column(sheet));
    ASSERT_NE(readSheet, nullptr);
    EXPECT_EQ(readSheet->mType, cLayer::kTypeXSheet);
    EXPECT_EQ(CellTexts(*readSheet), CellTexts(*sheet));
    EXPECT_EQ(readSheet->mFirstFrame, 3);
    EXPECT_EQ(readSheet->mDefaultSourceName.View(), std::u16string_view(u"Ink"));

    // The sources keep the order they were added in: Ink, None, Movie, Here, Lost, Gone at
    // positions 0 to 5.
    ASSERT_EQ(read->mXSheetSources.size(), 6u);
    const cXSheetSource& readInk = read->mXSheetSources[0];
    EXPECT_EQ(readInk.mType, cXSheetSource::kTypeLayer);
    // The id is compared with the layer at the same position in the reopened clip, not with the id
    // of the original ink layer.
    EXPECT_EQ(readInk.mLayerId, cMultiProject::GetLayerAt(read, Column(ink))->mId);
    EXPECT_EQ(read->mXSheetSources[1].mType, cXSheetSource::kTypeNone);
    EXPECT_EQ(read->mXSheetSources[1].mName.View(), std::u16string_view(u"None"));
    const cXSheetSource& readMovie = read->mXSheetSources[2];
    EXPECT_EQ(readMovie.mVideoPath.View(), std::u16string_view(u"/films/take 1.avi"));
    EXPECT_EQ(readMovie.mVideoField, 2);
    EXPECT_EQ(readMovie.mVideoIn, 10);
    EXPECT_EQ(readMovie.mVideoOut, 99);
    EXPECT_EQ(readMovie.mVideoRotation, 180);
    EXPECT_EQ(readMovie.mVideoAlpha, 1);
    EXPECT_EQ(readMovie.mVideoKeepSize, 0);
    EXPECT_EQ(read->mXSheetSources[3].mProjectShotIdx, 0);
    EXPECT_EQ(read->mXSheetSources[3].mProjectDrawingIdx, 0);
    EXPECT_EQ(read->mXSheetSources[4].mProjectShotIdx, cXSheetSource::kNoProjectIndex);
    EXPECT_EQ(read->mXSheetSources[4].mProjectDrawingIdx, cXSheetSource::kNoProjectIndex);
    EXPECT_EQ(read->mXSheetSources[5].mLayerId, 0); // written as position -1: no layer
    EXPECT_EQ(read->mXSheetCustomWidth, 1);
    EXPECT_EQ(read->mXSheetColumnWidth, 80);
    EXPECT_EQ(read->mXSheetSecondSwitch, 1);
    // The ratio is compared with a tolerance because it passes through the file; the default in
    // the next test never does and is compared exactly.
    EXPECT_NEAR(read->mXSheetSplitRatio, 0.25, 1e-4);

    // The cells of the reopened clip resolve as before.
    cWString name;
    EXPECT_TRUE(GetXSheetSources(*read).GetCellName(0, 0, name));
    EXPECT_EQ(name.View(), std::u16string_view(u"Ink:0"));
    int32_t frame = -1;
    // The argument 3 picks the fourth cell, "Ink:2", which gives the Ink source and its frame 2.
    EXPECT_EQ(readSheet->ResolveXSheetCell(3, frame), &readInk);
    EXPECT_EQ(frame, 2);
}

TEST_F(XSheetChunks, FilesWithoutTheChunksReadWithDefaults) {
    AddSheet(0, {u"1", u"-"});
    AddSource(u"A");
    mClip->mXSheetSplitRatio = 0.25;
    std::vector<uint8_t> bytes = Write();
    // Only the sources and the settings are hidden. The cell chunk, LRXS, keeps its id.
    HideChunk(bytes, "XSRC");
    HideChunk(bytes, "XSHT");
    cMultiProject* read = Read(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->mXSheetSources.empty());
    // The clip was saved with 0.25, so reading 0.5 shows that the value is the default and not a
    // leftover.
    EXPECT_EQ(read->mXSheetSplitRatio, 0.5);
    EXPECT_EQ(read->mXSheetColumnWidth, 60);
    EXPECT_EQ(GetXSheetSources(*read).GetCount(), 0);
}

TEST_F(XSheetChunks, DamagedCellChunkIsRefusedWhole) {
    AddSheet(0, {u"1", u"-", u"22"});
    std::vector<uint8_t> bytes = Write();
    // The last cell's length claims more bytes than the chunk holds.
    size_t at = 0;
    // There is no break, so the last match counts; a result of 0 means that the id was not found.
    for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
        if (std::memcmp(bytes.data() + i, "LRXS", 4) == 0) {
            at = i;
        }
    }
    ASSERT_NE(at, 0u);
    bool damaged = false;
    // The search starts at the chunk id, which holds no digits, so a match lies at least four
    // bytes further on and i - 4 stays inside the chunk. Only the first match is changed.
    for (size_t i = at; i + 6 <= bytes.size() && !damaged; ++i) {
        if (bytes[i] == '2' && bytes[i + 1] == '2') {
            // Text lengths precede the text: the four bytes before it.
            bytes[i - 4] = 0x7f;
            damaged = true;
        }
    }
    ASSERT_TRUE(damaged);
    cMultiProject* read = Read(bytes);
    // Refusing the whole clip and opening it without the sheet both pass. What must not appear is
    // an XSheet layer with part of its cells.
    if (read != nullptr) {
        for (int32_t i = 0; i < read->mLayerCount; ++i) {
            EXPECT_NE(cMultiProject::GetLayerAt(read, i)->mType, cLayer::kTypeXSheet) << i;
        }
    }
}

} // namespace
