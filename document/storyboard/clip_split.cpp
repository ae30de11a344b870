/*
 * Replaces the current clip with two clips cut from it at a given frame. The content is first
 * copied into two frame ranges, then each copy is wrapped in a new clip that takes over the texts,
 * hidden state and label of the old one. Marks are shared out between the parts before they enter
 * the shot. The document is changed only after both copies exist, so a failed copy leaves it
 * untouched.
 */
#include "document/storyboard/clip_split.h"

#include <algorithm>
#include <climits>

#include "document/document.h"
#include "document/storyboard/document_conversion.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "document/undo.h"
#include "foundation/user_interaction.h"

namespace {

// The name endings of the two parts and the name of the undo entry.
constexpr uint32_t kTextFirstPart = 1085;
constexpr uint32_t kTextSecondPart = 1086;
constexpr uint32_t kTextSplitClip = 10085053;

// A new clip of the shot around the part, with the storyboard texts, hidden state and colour label of the clip cut.
cStoryboard::cDrawing* MakePart(cStoryboard::cShot* shot, const cStoryboard::cDrawing* cut, cMultiProject* part,
                                uint32_t ending) {
    using nBase::nUserInteraction::LocalizedText;
    // A clip named "Walk" becomes "Walk", a space and the localized ending. Marks are not copied
    // here, because they depend on the side of the cut.
    part->mName = cut->mContent->mName + cWString(u" ") + LocalizedText(ending);
    auto* drawing = new cStoryboard::cDrawing(shot, part);
    drawing->SetDialog(cut->GetDialog());
    drawing->SetAction(cut->GetAction());
    drawing->SetNote(cut->GetNote());
    drawing->SetDialogSize(cut->GetDialogSize());
    drawing->SetActionSize(cut->GetActionSize());
    drawing->SetNoteSize(cut->GetNoteSize());
    drawing->SetHidden(cut->IsHidden());
    drawing->SetColorIdx(cut->GetColorIdx());
    return drawing;
}

} // namespace

bool SplitClipAt(int32_t f) {
    cStoryboard* document = GetCurrentStoryboard();
    cStoryboard::cDrawing* cut = document != nullptr ? document->GetCurrentDrawing() : nullptr;
    cMultiProject* clip = cut != nullptr ? cut->mContent : nullptr;
    if (clip == nullptr || clip->FirstLayer() == nullptr) {
        return false;
    }
    // The check above ensures at least one layer, so both limits get real values. Layers over 0 to
    // 9 and 3 to 14 give c = 0 and d = 14; f = 14 still leaves one frame for the second part, f =
    // 15 is refused.
    int32_t c = INT32_MAX;
    int32_t d = INT32_MIN;
    for (const cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next)) {
        c = std::min(c, layer->mFirstFrame);
        d = std::max(d, layer->mLastFrame);
    }
    if (d < f) {
        return false;
    }
    // Both parts keep the clip's format; no re-timing, no resizing.
    cMultiProject* before = CopyClipContentRange(document, clip, clip->mWidth, clip->mHeight, clip->mFieldOrder,
                                                 clip->mPixelAspect, kConvertKeepAspect, c, f - 1, false);
    cMultiProject* after = before != nullptr
                               ? CopyClipContentRange(document, clip, clip->mWidth, clip->mHeight, clip->mFieldOrder,
                                                      clip->mPixelAspect, kConvertKeepAspect, f, d, true)
                               : nullptr;
    if (after == nullptr) {
        // The clip stays as it was.
        if (before != nullptr) {
            // No clip holds this copy yet, so it has to be closed here.
            cMultiProject::Close(before);
        }
        return false;
    }
    cStoryboard::cShot* shot = cut->mShot;
    // Taken before the insertions below, which move the clip along.
    const int32_t k = shot->GetDrawingIndex(cut);
    const int32_t opened = BeginUndoGroup();
    cStoryboard::cDrawing* first = MakePart(shot, cut, before, kTextFirstPart);
    cStoryboard::cDrawing* second = MakePart(shot, cut, after, kTextSecondPart);
    // The marks go with the part they lie in, those of the second part counted from f.
    const bool markIn = cut->IsMarkInEnabled();
    const bool markOut = cut->IsMarkOutEnabled();
    // With f = 10, marks 4 and 15 give the first part mark-in 4 and the second mark-out 5. Marks
    // 12 and 15 both go to the second part, as 2 and 5.
    const int32_t in = cut->GetMarkInPosition();
    const int32_t out = cut->GetMarkOutFrame();
    if (markOut && out < f) {
        first->SetMarkInEnabled(markIn);
        first->SetMarkInFrame(in);
        first->SetMarkOutEnabled(markOut);
        first->SetMarkOutFrame(out);
    } else if (markIn && in < f) {
        first->SetMarkInEnabled(true);
        first->SetMarkInFrame(in);
    }
    if (markIn && in >= f) {
        second->SetMarkInEnabled(markIn);
        second->SetMarkInFrame(in - f);
        second->SetMarkOutEnabled(markOut);
        second->SetMarkOutFrame(out - f);
    } else if (markOut && out >= f) {
        second->SetMarkOutEnabled(true);
        second->SetMarkOutFrame(out - f);
    }
    // The parts go in at k and k + 1 while the old clip is still there, pushing it to k + 2;
    // removing it last leaves them in its place.
    document->InsertDrawing(shot, first, k, false);
    document->InsertDrawing(shot, second, k + 1, true);
    document->RemoveDrawing(cut);
    // The group is ended only if BeginUndoGroup reported one as opened.
    if (opened != 0) {
        EndUndoGroup(nBase::nUserInteraction::LocalizedText(kTextSplitClip));
    }
    return true;
}
