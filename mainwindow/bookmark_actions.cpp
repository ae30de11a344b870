#include "mainwindow/bookmark_actions.h"

#include <algorithm>

#include "document/frame_scope.h"
#include "document/layers/image_marks.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"

namespace {

// The frames a bookmark edit covers: the image selection's range in either order, else the current frame.
void EditRange(const cMultiProject& clip, int32_t& first, int32_t& last) {
    if (IsImageSelectionActive()) {
        first = std::min(GetImageSelectionStart(), GetImageSelectionEnd());
        last = std::max(GetImageSelectionStart(), GetImageSelectionEnd());
    } else {
        first = last = clip.mCurrentFrame;
    }
}

// The index of the first bookmark not below the frame (the count when all are below).
int32_t LowerBound(const cValueArray<int32_t>& marks, int32_t frame) {
    int32_t index = 0;
    while (index < marks.Count() && marks[index] < frame)
        ++index;
    return index;
}

enum class eBookmarkEdit { kSet, kClear, kToggle };

void EditBookmarks(eBookmarkEdit edit) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    int32_t first = 0;
    int32_t last = 0;
    EditRange(*clip, first, last);
    cValueArray<int32_t>& marks = clip->mMarks;
    for (int32_t frame = first; frame <= last; ++frame) {
        const int32_t index = LowerBound(marks, frame);
        const bool present = index < marks.Count() && marks[index] == frame;
        if (present && edit != eBookmarkEdit::kSet)
            marks.RemoveRange(index, 1);
        else if (!present && edit != eBookmarkEdit::kClear)
            marks.InsertAt(index, frame);
    }
    nMainWindow::Hooks().RefreshLayerPanelContent();
}

// Goes to the bookmark on the current layer; the warning beep when the layer could not show that frame.
void GoToBookmark(cMultiProject* clip, int32_t target) {
    GoToFrame(clip->mCurrentLayer, target, kSelectPlain, true);
    if (clip->mCurrentFrame != target)
        nToolkit::Hooks().PlayFeedbackSound(0);
}

// The image-mark searches: 1 to 12 a mark, 13 any mark, 0 the mark of the current image (which, when the image has
// none, finds the next image without a mark). The found frame is shown on the current layer, which a search across
// layers has made the found one.
void GoToImageMark(uint32_t mark, bool forward) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mCurrentLayer == nullptr)
        return;
    if (mark == 0)
        mark = clip->mCurrentLayer->GetImageMark(clip->mCurrentFrame);
    int32_t found = 0;
    const bool hit = forward ? clip->FindNextImageMark(clip->mCurrentLayer, mark, found)
                             : clip->FindPreviousImageMark(clip->mCurrentLayer, mark, found);
    if (hit)
        GoToFrame(nullptr, found, kSelectPlain, true);
}

// After an image-mark edit: the layer panels and the current image show the marks.
void ShowChangedImageMarks() {
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
}

} // namespace

void SetBookmarks() {
    EditBookmarks(eBookmarkEdit::kSet);
}

void ClearBookmarks() {
    EditBookmarks(eBookmarkEdit::kClear);
}

void ToggleBookmarks() {
    EditBookmarks(eBookmarkEdit::kToggle);
}

void ClearAllBookmarks() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mMarks.Count() == 0)
        return;
    clip->mMarks.Clear();
    nMainWindow::Hooks().RefreshLayerPanelContent();
}

void GoToNextBookmark() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mMarks.Count() == 0)
        return;
    const cValueArray<int32_t>& marks = clip->mMarks;
    const int32_t count = marks.Count();
    const int32_t current = clip->mCurrentFrame;
    int32_t target = marks[0];
    if (count >= 2) {
        int32_t index = 0;
        while (index < count && marks[index] < current)
            ++index;
        if (index == count)
            return; // every bookmark lies below the current frame
        target = marks[index] == current ? marks[(index + 1) % count] : marks[index];
    }
    GoToBookmark(clip, target);
}

void GoToPreviousBookmark() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mMarks.Count() == 0)
        return;
    const cValueArray<int32_t>& marks = clip->mMarks;
    const int32_t current = clip->mCurrentFrame;
    int32_t target = marks[0];
    if (marks.Count() >= 2) {
        int32_t index = marks.Count() - 1;
        while (index >= 0 && marks[index] > current)
            --index;
        if (index < 0)
            return; // every bookmark lies above the current frame
        // On a bookmark the one before it; on the first bookmark the frame stays (no wrap around).
        target = marks[index] == current && index > 0 ? marks[index - 1] : marks[index];
    }
    GoToBookmark(clip, target);
}

void GoToNextImageMark(uint32_t mark) {
    GoToImageMark(mark, true);
}

void GoToPreviousImageMark(uint32_t mark) {
    GoToImageMark(mark, false);
}

void SetCurrentImageMarks(uint32_t mark) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mCurrentLayer == nullptr)
        return;
    clip->SetImageMark(clip->mCurrentLayer, clip->mCurrentFrame, mark);
    ShowChangedImageMarks();
}

void ToggleCurrentImageMarks() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mCurrentLayer == nullptr)
        return;
    clip->ToggleImageMark(clip->mCurrentLayer, clip->mCurrentFrame);
    ShowChangedImageMarks();
}

void ClearEveryImageMark() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    clip->ClearAllImageMarks(kAnyImageMark);
    ShowChangedImageMarks();
}
