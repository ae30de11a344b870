#include "mainwindow/bookmark_actions.h"

#include <algorithm>

#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"

namespace {

constexpr uint32_t kAnyImageMark = 13;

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

void GoToImageMark(uint32_t mark, bool forward) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mCurrentLayer == nullptr)
        return;
    if (mark == 0)
        mark = clip->mCurrentLayer->GetImageMark(clip->mCurrentFrame);
    if (mark == 0)
        return; // the current image carries no mark to look for
    // The clip's search takes 0 for any mark.
    const uint32_t wanted = mark == kAnyImageMark ? 0 : mark;
    int32_t found = 0;
    const bool hit = forward ? clip->FindNextImageMark(clip->mCurrentFrame, found, wanted)
                             : clip->FindPreviousImageMark(clip->mCurrentFrame, found, wanted);
    if (hit)
        GoToFrame(nullptr, found, kSelectPlain, true);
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
