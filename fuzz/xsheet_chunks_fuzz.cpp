// fuzz-deps: corvana_timeline corvana_formats corvana_document corvana_image corvana_foundation
// The exposure-sheet parts of clip content streams: the source list ("XSRC"), the display settings ("XSHT") and the
// cells of XSheet layers ("LRXS") come from project and clip files of anywhere. A clip that comes back must hold
// XSheet layers whose cells fit their frames, sources whose frames can be counted and named, and cells that either
// read as cell texts that write back the same or are refused; setting a cell at either end of a layer whose cells
// fill its frames must keep them filling its frames. Streams whose clip would be larger than a million pixels are
// not read.
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "document/file/clip_content.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/file.h"
#include "foundation/wide_string.h"
#include "fuzz/disk_store_setup.h"
#include "fuzz/fuzz_answers.h"
#include "fuzz/huge_clip.h"
#include "timeline/xsheet_cells.h"
#include "timeline/xsheet_model.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// Cells and sources looked at per clip: enough to meet every kind, few enough to stay fast.
constexpr int32_t kMostLooked = 4096;

void CheckSheet(cMultiProject& clip, int32_t column) {
    cLayer* layer = cMultiProject::GetLayerAt(&clip, column);
    const int64_t frames = int64_t(layer->mLastFrame) - layer->mFirstFrame + 1;
    Check(frames >= 1);
    Check(layer->mCells.Count() <= frames);
    for (int32_t i = 0; i < layer->mCells.Count() && i < kMostLooked; ++i) {
        nXSheet::cCellText cell;
        if (nXSheet::ParseCellText(layer->mCells[i], cell) == nXSheet::eCellError::kNone) {
            Check(nXSheet::FormatCellText(cell).View() == layer->mCells[i].View());
        }
        int32_t frame = 0;
        layer->ResolveXSheetCell(i, frame);
    }
    if (layer->mCells.Count() != frames || layer->mFirstFrame == INT_MIN || layer->mLastFrame == INT_MAX) {
        return;
    }
    cXSheetColumns3& columns = GetXSheetColumns(clip);
    BeginXSheetCellBatch();
    Check(columns.SetCell(column, layer->mLastFrame + 1, cWString(u"1")));
    Check(columns.SetCell(column, layer->mFirstFrame - 1, cWString(u"A:1")));
    EndXSheetCellBatch();
    Check(int64_t(layer->mCells.Count()) == int64_t(layer->mLastFrame) - layer->mFirstFrame + 1);
}

void ReadOnce(const uint8_t* data, size_t size) {
    cFileMemory stream(data, int64_t(size));
    cMultiProject* clip = ReadClipContent(stream, nullptr, nullptr);
    if (clip == nullptr)
        return;
    Check(clip->mXSheetSplitRatio >= 0.1 && clip->mXSheetSplitRatio <= 0.9);
    Check(clip->mXSheetColumnWidth >= 60);
    const cXSheetSources3& sources = GetXSheetSources(*clip);
    for (int32_t i = 0; i < sources.GetCount() && i < kMostLooked; ++i) {
        const int32_t count = GetXSheetSourceFrameCount(*clip, clip->mXSheetSources[size_t(i)]);
        Check(count >= 0);
        cWString name;
        Check(sources.GetCellName(i, count, name) == false);
        if (count > 0) {
            Check(sources.GetCellName(i, count - 1, name));
        }
    }
    for (int32_t column = 0; column < clip->mLayerCount; ++column) {
        if (cMultiProject::GetLayerAt(clip, column)->mType == cLayer::kTypeXSheet) {
            CheckSheet(*clip, column);
        }
    }
    cMultiProject::Close(clip);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cFuzzDiskStore::Folder();
    if (size == 0 || NamesHugeClip(data, size))
        return 0;
    cFuzzAnswers::BothAnswers([&] { ReadOnce(data, size); });
    return 0;
}
