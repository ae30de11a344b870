#include "document/xsheet_layer.h"

#include <climits>
#include <memory>
#include <new>
#include <string_view>

#include "document/image_list.h"
#include "document/image_tiles.h"
#include "document/multi_project.h"
#include "foundation/process_lock.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

constexpr char16_t kSourceSeparator = u':';

bool IsContinueCell(const cWString& cell) {
    return cell.View() == std::u16string_view(nXSheet::kContinueCell);
}

// A cell text cut at its separators. Only one and two pieces mean something, so the cut stops counting at three.
struct cCellPieces {
    int32_t count = 0;
    std::u16string_view first;
    std::u16string_view second;
};

cCellPieces SplitCell(const cWString& cell) {
    const std::u16string_view text = cell.View();
    cCellPieces pieces;
    const size_t colon = text.find(kSourceSeparator);
    if (colon == std::u16string_view::npos) {
        pieces.count = 1;
        pieces.first = text;
        return pieces;
    }
    pieces.first = text.substr(0, colon);
    pieces.second = text.substr(colon + 1);
    pieces.count = pieces.second.find(kSourceSeparator) == std::u16string_view::npos ? 2 : 3;
    return pieces;
}

// Leading blanks, an optional sign and at least one digit; the digits end the number, whatever follows them.
bool ReadNumber(std::u16string_view text, int32_t& number) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    const size_t digitsStart = i;
    int64_t value = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        value = value * 10 + (text[i] - u'0');
        if (value > int64_t(INT32_MAX) + 1) {
            return false;
        }
        ++i;
    }
    if (i == digitsStart) {
        return false;
    }
    value = negative ? -value : value;
    if (value > INT32_MAX || value < INT32_MIN) {
        return false;
    }
    number = int32_t(value);
    return true;
}

// The number of a cell minus the clip's start frame, when it fits.
bool CellPosition(std::u16string_view text, const cMultiProject& clip, int32_t& position) {
    int32_t number = 0;
    if (!ReadNumber(text, number)) {
        return false;
    }
    const int64_t value = int64_t(number) - clip.GetStartFrame();
    if (value > INT32_MAX || value < INT32_MIN) {
        return false;
    }
    position = int32_t(value);
    return true;
}

const cXSheetSource* FindSourceByName(const cMultiProject& clip, std::u16string_view name) {
    for (const cXSheetSource& source : clip.mXSheetSources) {
        if (source.mName.View() == name) {
            return &source;
        }
    }
    return nullptr;
}

// The clip a source names: its own clip id, or the clip owning the table for id 0.
cMultiProject* SourceClip(const cXSheetSource& source, cMultiProject* owner) {
    return source.mClipId == 0 ? owner : FindProjectById(source.mClipId);
}

cLayer* SourceLayer(const cXSheetSource& source, cMultiProject* owner) {
    if (source.mLayerId == 0) {
        return nullptr;
    }
    cMultiProject* clip = SourceClip(source, owner);
    return clip != nullptr ? cMultiProject::FindLayerById(clip, source.mLayerId) : nullptr;
}

// The cell text of a position, "" past the cells.
cWString CellAtPosition(const cWStringList& cells, int32_t position) {
    return position >= 0 && position < cells.Count() ? cells[position] : cWString();
}

// The layer's cell that a position shows (walking back over continuing cells) split into its source and number
// piece; false when it designates nothing.
bool ShownCell(const cLayer& layer, int32_t position, cWString& cell, cCellPieces& pieces) {
    if (layer.mType != cLayer::kTypeXSheet || position < 0 || position >= layer.mCells.Count()) {
        return false;
    }
    while (position > 0 && IsContinueCell(layer.mCells[position])) {
        --position;
    }
    cell = layer.mCells[position];
    if (cell.IsEmpty() || IsContinueCell(cell)) {
        return false;
    }
    pieces = SplitCell(cell);
    return pieces.count == 1 || pieces.count == 2;
}

} // namespace

namespace nXSheet {

bool ReadCellNumber(const cWString& text, int32_t& number) {
    return ReadNumber(text.View(), number);
}

cWString ExpandedCell(const cLayer& layer, int32_t position) {
    if (position < 0 || position >= layer.mCells.Count()) {
        return cWString();
    }
    while (position > 0 && IsContinueCell(layer.mCells[position])) {
        --position;
    }
    const cWString& cell = layer.mCells[position];
    if (cell.IsEmpty() || IsContinueCell(cell) || SplitCell(cell).count != 1) {
        return cell;
    }
    cWString qualified = layer.mDefaultSourceName;
    qualified += kSourceSeparator;
    qualified += cell;
    return qualified;
}

} // namespace nXSheet

// ---- Cell resolution --------------------------------------------------------------------------------------------

namespace {

// The default source (for one-piece cells) through the cached index: a stale index (past the table or at a source
// of another name) is dropped and the table searched again from the start.
const cXSheetSource* DefaultSource(const cLayer& layer, const cMultiProject& clip) {
    const auto& sources = clip.mXSheetSources;
    int32_t& cached = layer.mDefaultSourceIndex;
    if (cached >= int32_t(sources.size())) {
        cached = -1;
    }
    if (cached >= 0 && sources[size_t(cached)].mName.View() != layer.mDefaultSourceName.View()) {
        cached = -1;
    }
    if (cached < 0) {
        for (size_t i = 0; i < sources.size(); ++i) {
            if (sources[i].mName.View() == layer.mDefaultSourceName.View()) {
                cached = int32_t(i);
                break;
            }
        }
    }
    return cached >= 0 ? &sources[size_t(cached)] : nullptr;
}

// The source and number piece of the cell a position shows.
const cXSheetSource* ResolveShownCell(const cLayer& layer, int32_t position, std::u16string_view& number,
                                      cWString& cell) {
    cCellPieces pieces;
    if (layer.mClip == nullptr || !ShownCell(layer, position, cell, pieces)) {
        return nullptr;
    }
    if (pieces.count == 2) {
        number = pieces.second;
        return FindSourceByName(*layer.mClip, pieces.first);
    }
    number = pieces.first;
    return DefaultSource(layer, *layer.mClip);
}

} // namespace

const cXSheetSource* cLayer::ResolveXSheetCell(int32_t position, int32_t& frame) const {
    std::u16string_view number;
    cWString cell; // keeps the text the view points into
    const cXSheetSource* source = ResolveShownCell(*this, position, number, cell);
    if (source == nullptr) {
        return nullptr;
    }
    // A number that cannot be read designates nothing rather than frame 0.
    int32_t value = 0;
    if (!CellPosition(number, *mClip, value)) {
        return nullptr;
    }
    frame = value;
    return source;
}

int32_t cLayer::ResolveXSheetCellImage(int32_t position, cImageList*& list) const {
    list = nullptr;
    std::u16string_view number;
    cWString cell;
    const cXSheetSource* source = ResolveShownCell(*this, position, number, cell);
    if (source == nullptr) {
        return -1;
    }
    switch (source->mType) {
    case cXSheetSource::kTypeLayer: {
        const cLayer* layer = SourceLayer(*source, mClip);
        if (layer == nullptr) {
            return -1;
        }
        list = layer->mSequenceImages;
        break;
    }
    case cXSheetSource::kTypeImageList:
        list = source->mImageList;
        break;
    case cXSheetSource::kTypeClip:
        break;
    default:
        return -1;
    }
    int32_t value = -1;
    return CellPosition(number, *mClip, value) ? value : -1;
}

// ---- The two forms of the cells ---------------------------------------------------------------------------------

void cLayer::ExpandXSheetCells() {
    cWString previous(nXSheet::kContinueCell);
    for (int32_t i = 0; i < mCells.Count(); ++i) {
        cWString& cell = mCells[i];
        if (cell.IsEmpty()) {
            previous = cWString();
            continue;
        }
        if (IsContinueCell(cell)) {
            cell = previous;
        } else if (SplitCell(cell).count == 1) {
            cWString qualified = mDefaultSourceName;
            qualified += kSourceSeparator;
            qualified += cell;
            cell = qualified;
        }
        previous = cell;
    }
}

void cLayer::NormalizeXSheetCells() {
    cWString previous(nXSheet::kContinueCell);
    for (int32_t i = 0; i < mCells.Count(); ++i) {
        cWString& cell = mCells[i];
        if (cell.IsEmpty()) {
            previous = cWString();
            continue;
        }
        if (cell != previous) {
            previous = cell;
        } else {
            cell = cWString(nXSheet::kContinueCell);
        }
        const cCellPieces pieces = SplitCell(cell);
        if (pieces.count == 2 && pieces.first == mDefaultSourceName.View()) {
            cell = cWString(pieces.second.data(), int32_t(pieces.second.size()));
        }
    }
}

void cLayer::ClearXSheetCells() {
    mCells.Clear();
    mDefaultSourceName = cWString();
    mDefaultSourceIndex = -1;
}

// ---- Collecting and composing -----------------------------------------------------------------------------------

namespace {

// Keeps a layer on the visited stack for the lifetime of the guard.
class cVisitGuard {
public:
    cVisitGuard(tLayerStack& visited, const cLayer* layer) : mVisited(visited) { mVisited.Append(layer); }
    ~cVisitGuard() { mVisited.RemoveRange(mVisited.Count() - 1, 1); }
    cVisitGuard(const cVisitGuard&) = delete;
    cVisitGuard& operator=(const cVisitGuard&) = delete;

private:
    tLayerStack& mVisited;
};

double DensityFactor(const cLayer& layer) {
    return double(layer.mDensity) / 255.0;
}

} // namespace

namespace nXSheet {

bool CollectXSheetImageRefs(const cLayer* layer, int32_t frame, tImageRefList& references, tLayerStack& visited,
                            double opacity, cCollectedLayers* collected) {
    int32_t n = 0;
    const cXSheetSource* source = layer->ResolveXSheetCell(frame - layer->mFirstFrame, n);
    if (source == nullptr) {
        return false;
    }
    switch (source->mType) {
    case cXSheetSource::kTypeNone:
        return true;
    case cXSheetSource::kTypeLayer: {
        const cLayer* shown = SourceLayer(*source, layer->mClip);
        if (shown == nullptr) {
            return false;
        }
        // This layer stays on the stack below its source layer too: a layer source that leads back here (directly,
        // or through other exposure-sheet layers) is cut off instead of recursing without end.
        cVisitGuard visit(visited, layer);
        const int64_t sourceFrame = int64_t(shown->mFirstFrame) + n;
        if (sourceFrame >= INT32_MIN && sourceFrame <= INT32_MAX) {
            cLayer::CollectImageRefs(shown, int32_t(sourceFrame), references, visited, opacity * DensityFactor(*shown),
                                     collected);
        }
        return true;
    }
    case cXSheetSource::kTypeImageList: {
        cImageList* list = source->mImageList;
        if (list == nullptr) {
            return false;
        }
        // A number past the list shows nothing rather than a reference to no entry.
        if (n < 0 || n >= list->Count()) {
            return true;
        }
        cImageRef reference;
        reference.mList = list;
        reference.mUniqueId = list->GetImageId(n);
        reference.mOpacity = opacity;
        reference.mBlendingMode = layer->mBlendingMode;
        references.Append(reference);
        return true;
    }
    case cXSheetSource::kTypeClip: {
        const cMultiProject* clip = SourceClip(*source, layer->mClip);
        if (clip == nullptr) {
            return false;
        }
        cVisitGuard visit(visited, layer);
        for (const cLayer* y = clip->FirstLayer(); y != nullptr; y = static_cast<const cLayer*>(y->next)) {
            if ((y->mFlags & cLayer::kFlagHidden) != 0 && y != clip->mCurrentLayer) {
                continue;
            }
            int32_t mapped = 0;
            if (cLayer::ResolveFrame(clip, y, n, &mapped, nullptr) && !y->IsOutside(mapped)) {
                cLayer::CollectImageRefs(y, mapped, references, visited, opacity * DensityFactor(*y), collected);
            }
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace nXSheet

bool cLayer::RenderXSheetImage(cRGBABlock& image, int32_t frame) const {
    tImageRefList references;
    tLayerStack visited;
    image.Clear();
    if (!CollectImageRefs(this, frame, references, visited, 1.0)) {
        return false;
    }
    // Bottom reference first; it goes down with the plain mode onto the cleared image.
    std::unique_ptr<cRGBABlock> work;
    for (int32_t i = references.Count() - 1; i >= 0; --i) {
        const cImageRef& reference = references[i];
        const int32_t mode = i == references.Count() - 1 ? 0 : reference.mBlendingMode;
        const int32_t opacity = int32_t(reference.mOpacity * 256.0);
        cImageList* list = reference.mList;
        const int32_t position = list->FindImageId(reference.mUniqueId);
        if (position < 0) {
            continue;
        }
        if (list->Width() == image.Width() && list->Height() == image.Height()) {
            list->BlendImage(&image, position, opacity, mode);
            continue;
        }
        if (!work || work->Width() != list->Width() || work->Height() != list->Height()) {
            work.reset(new (std::nothrow) cRGBABlock(list->Width(), list->Height()));
            if (!work || !work->HasPixels()) {
                return false;
            }
        }
        if (list->GetImage(work.get(), position) != 0) {
            work->BlendScaledTo(0, &image, 0, opacity, mode);
        }
    }
    return true;
}

bool cLayer::GetXSheetThumbnail(int32_t frame, cRGBABlock& image) const {
    tImageRefList references;
    tLayerStack visited;
    image.Clear();
    if (!CollectImageRefs(this, frame, references, visited, 1.0) || references.Count() == 0) {
        return false;
    }
    cRGBABlock thumbnail(image.Width(), image.Height());
    if (!thumbnail.HasPixels()) {
        return false;
    }
    for (int32_t i = references.Count() - 1; i >= 0; --i) {
        const cImageRef& reference = references[i];
        const int32_t position = reference.mList->FindImageId(reference.mUniqueId);
        if (position < 0) {
            continue;
        }
        reference.mList->GetThumbnail(position, &thumbnail);
        thumbnail.BlendScaledTo(0, &image, 0, int32_t(reference.mOpacity * 256.0), reference.mBlendingMode);
    }
    return true;
}

// Every frame rendered in turn; a frame whose expanded cell repeats the one before becomes a link to it.
bool cLayer::ConvertXSheetToSequence() {
    auto list = std::make_unique<cImageList>("", mWidth, mHeight, mClip != nullptr ? mClip->mPixelAspect : 1.0);
    cRGBABlock work(mWidth, mHeight);
    if (!work.HasPixels()) {
        return false;
    }
    ExpandXSheetCells();
    const cWStringList expanded = mCells;
    NormalizeXSheetCells();
    for (int32_t frame = mFirstFrame; frame <= mLastFrame; ++frame) {
        const int32_t position = frame - mFirstFrame;
        if (frame == mFirstFrame || CellAtPosition(expanded, position) != CellAtPosition(expanded, position - 1)) {
            // A cell that shows nothing gives an empty image (the render leaves it cleared).
            RenderXSheetImage(work, frame);
            if (list->InsertImage(&work, list->Count() - 1) == 0) {
                return false;
            }
        } else if (list->InsertLink(list->Count() - 1) == 0) {
            return false;
        }
    }
    {
        nOS::cProcessLockGuard hold(GetImageStoreLock());
        ReleaseImages();
        mSequenceImages = list.release();
    }
    ClearXSheetCells();
    SetType(kTypeSequence);
    return true;
}
