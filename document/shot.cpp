/*
 * Builds, copies, measures and activates the shots and clips of a storyboard, and keeps clip
 * thumbnails and undoable marks. A shot owns its clips and a clip owns its content, while pointers
 * back up (clip to shot, shot to document, content to clip) own nothing and must be set again when
 * something is copied. Positions are never stored: they are summed from clip durations, so a
 * change of marks or of the hidden state moves everything behind it. Mark edits go through an undo
 * record that writes the clip's fields.
 */
#include "document/shot.h"

#include <algorithm>

#include "document/clip_views.h"
#include "document/color_groups.h"
#include "document/frame_composition.h"
#include "document/internal/edit_constants.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "image/rgba_block.h"

namespace {

constexpr int32_t kTextShot = 9580106;
using nEditConstants::kTextClip;
constexpr int32_t kTextChangeMarks = 10085080;
using nEditConstants::kInputModeClipSelection;
// Sent to the views of the clip being left, with the address of the newly activated content as its
// parameter.
constexpr uint32_t kViewEventLeftClip = 0x8000000;
constexpr uint32_t kViewEventClipActivated = 0x100;

// Shot ids: never reused while the program runs.
int32_t gLastShotId = 0;

} // namespace

// ---- Shot -------------------------------------------------------------------------------------------------------

cStoryboard::cShot::cShot(cStoryboard* document, const cWString& name, bool withDrawing)
    : mDocument(document), mId(++gLastShotId), mName(name) {
    if (withDrawing) {
        InsertNewDrawing(0);
    }
}

cStoryboard::cShot::~cShot() {
    while (mDrawings.Count() > 0) {
        // The clips are taken from the end, and each one closes its own content as it is deleted.
        delete static_cast<cDrawing*>(mDrawings.PopLast());
    }
}

cStoryboard::cShot* cStoryboard::cShot::Clone(cStoryboard* target,
                                              nBase::nUserInteraction::cProgressBarInterface* progress) {
    auto* shot = new cShot(target, mName, false);
    shot->mMarkInEnabled = mMarkInEnabled;
    shot->mMarkInFrame = mMarkInFrame;
    shot->mMarkOutEnabled = mMarkOutEnabled;
    shot->mMarkOutFrame = mMarkOutFrame;
    // The new shot is not yet part of the target, so its clips are missing from this count and are
    // added on top of it for the progress position. With 4 clips in the target, the first clone
    // reports 5.
    const int32_t before = target->GetDrawingCount();
    for (int32_t i = 0; i < mDrawings.Count(); ++i) {
        cDrawing* drawing = GetDrawing(i)->Clone(target);
        // A clip whose content could not be copied is left out: every clip of a document has a content.
        if (drawing->mContent == nullptr) {
            delete drawing;
            break;
        }
        // The copied clip still points to the source shot. Until this is changed, GetStoryboard
        // would answer with the source's document instead of the target.
        drawing->mShot = shot;
        shot->mDrawings.Append(drawing);
        // Asked after the append, so the clip just cloned stays in the shot when the user stops.
        if (progress != nullptr && progress->SetPosition(before + shot->mDrawings.Count())) {
            break;
        }
    }
    return shot;
}

cStoryboard::cDrawing* cStoryboard::cShot::InsertNewDrawing(int32_t index) {
    cStoryboard* document = mDocument;
    auto* content =
        new cMultiProject(document->mWidth, document->mHeight, cWString(), document->mFrameRate,
                          document->mPixelAspectRatio, document->mFieldOrder, document->mStartFrame, document);
    auto* drawing = new cDrawing(this, content);
    // The index is clamped: with two clips, 9 appends at 2 and -1 inserts at 0.
    mDrawings.InsertAt(std::clamp(index, 0, mDrawings.Count()), drawing);
    return drawing;
}

cStoryboard::cDrawing* cStoryboard::cShot::GetDrawing(int32_t index) const {
    // Null for an index outside the list. GetDrawingAtFrame and IsLastInShot rely on this when the
    // shot is empty and they ask for index -1.
    return index >= 0 && index < mDrawings.Count() ? static_cast<cDrawing*>(mDrawings[index]) : nullptr;
}

int32_t cStoryboard::cShot::GetDuration() const {
    int32_t total = 0;
    for (int32_t i = 0; i < mDrawings.Count(); ++i) {
        total += GetDrawing(i)->GetDuration();
    }
    return total;
}

int32_t cStoryboard::cShot::GetEndFrame() const {
    // An enabled mark out is returned as stored, not limited to the duration. Without it an empty
    // shot, or one with all clips hidden, gives -1.
    return mMarkOutEnabled != 0 ? mMarkOutFrame : GetDuration() - 1;
}

// Adds up the shots before this one: after shots of 10 and 5 frames the third starts at 15. The
// shots' own marks play no part, and a shot without a document is at 0.
int32_t cStoryboard::cShot::GetStoryboardPosition() const {
    const int32_t index = mDocument != nullptr ? mDocument->GetShotIndex(this) : -1;
    int32_t position = 0;
    for (int32_t s = 0; s < index; ++s) {
        position += mDocument->GetShot(s)->GetDuration();
    }
    return position;
}

// Turns the storyboard frame into one relative to the shot, then subtracts clip after clip. With
// the shot at 20 and clips of 10 and 5 frames, frame 32 becomes 12, then 2 after the first clip,
// which falls in the second. A hidden clip lasts 0 frames and is passed over. An empty shot gives
// null.
cStoryboard::cDrawing* cStoryboard::cShot::GetDrawingAtFrame(int32_t frame) const {
    frame -= GetStoryboardPosition();
    for (int32_t i = 0; i < mDrawings.Count(); ++i) {
        cDrawing* drawing = GetDrawing(i);
        const int32_t duration = drawing->GetDuration();
        if (duration > frame) {
            return drawing;
        }
        frame -= duration;
    }
    return GetDrawing(mDrawings.Count() - 1);
}

int64_t cStoryboard::cShot::GetMemorySize() const {
    int64_t size = sizeof(*this);
    for (int32_t i = 0; i < mDrawings.Count(); ++i) {
        size += GetDrawing(i)->GetMemorySize();
    }
    return size;
}

// ---- Clip -------------------------------------------------------------------------------------------------------

cStoryboard::cDrawing::cDrawing(cShot* shot, cMultiProject* content) : mShot(shot), mContent(content) {
    if (mContent != nullptr) {
        mContent->mDrawing = this;
    }
}

// The selected flag and the thumbnail are not taken over: the copy starts unselected and without a
// picture, which GetThumbnail makes on demand. The content can come out null, which Clone of the
// shot checks.
cStoryboard::cDrawing::cDrawing(const cDrawing& source, cStoryboard* target)
    : mShot(source.mShot), mContent(target->AdaptClipContent(source.mContent)), mDialog(source.mDialog),
      mAction(source.mAction), mNote(source.mNote), mDialogSize(source.mDialogSize), mActionSize(source.mActionSize),
      mNoteSize(source.mNoteSize), mMarkInEnabled(source.mMarkInEnabled), mMarkInPosition(source.mMarkInPosition),
      mMarkOutEnabled(source.mMarkOutEnabled), mMarkOutPosition(source.mMarkOutPosition), mHidden(source.mHidden),
      mColorIdx(source.mColorIdx) {
    if (mContent != nullptr) {
        mContent->mDrawing = this;
    }
}

cStoryboard::cDrawing::~cDrawing() {
    if (mContent != nullptr) {
        // The back pointer is cleared before closing, so that nothing reached from Close can find
        // a clip that is being destroyed.
        mContent->mDrawing = nullptr;
        cMultiProject::Close(mContent);
        mContent = nullptr;
    }
    delete mThumbnail;
    mThumbnail = nullptr;
}

cStoryboard::cDrawing* cStoryboard::cDrawing::Clone(cStoryboard* target) {
    return new cDrawing(*this, target);
}

// An enabled mark out wins, even beyond the content. Otherwise it is the content's last frame, at
// least 0, so that an empty or missing content still counts as one frame.
int32_t cStoryboard::cDrawing::GetEndFrame() const {
    if (mMarkOutEnabled != 0) {
        return mMarkOutPosition;
    }
    return mContent != nullptr ? std::max(mContent->GetLastFrame(), 0) : 0;
}

// The length of the content regardless of the marks: last frame 9 gives 10, and no content or a
// negative last frame gives 1.
int32_t cStoryboard::cDrawing::GetClipLength() const {
    const int32_t last = mContent != nullptr ? mContent->GetLastFrame() : -1;
    return last < 0 ? 1 : last + 1;
}

// Both ends count: mark in 3 and end 9 give 7 frames. Mark in 8 with mark out 5 gives -2, and
// callers that add durations take that as it is.
int32_t cStoryboard::cDrawing::GetDuration() const {
    if (mHidden != 0) {
        return 0;
    }
    const int32_t start = mMarkInEnabled != 0 ? mMarkInPosition : 0;
    return GetEndFrame() - start + 1;
}

// Walks the clips of all shots in order and adds durations until it meets this one. The result 0
// means the first position as well as a clip without a document or not in its lists.
int32_t cStoryboard::cDrawing::GetStoryboardPosition() const {
    const cStoryboard* document = GetStoryboard();
    if (document == nullptr) {
        return 0;
    }
    int32_t position = 0;
    for (int32_t s = 0; s < document->CountShots(); ++s) {
        const cShot* shot = document->GetShot(s);
        for (int32_t i = 0; i < shot->CountDrawings(); ++i) {
            const cDrawing* drawing = shot->GetDrawing(i);
            if (drawing == this) {
                return position;
            }
            position += drawing->GetDuration();
        }
    }
    return 0;
}

// The name lives in the content, so a clip without one ignores the call.
void cStoryboard::cDrawing::SetName(const cWString& name) {
    if (mContent != nullptr) {
        mContent->mName = name;
    }
}

cWString cStoryboard::cDrawing::GetTitle(bool numbered) const {
    using nBase::nUserInteraction::LocalizedText;
    const bool unnamed = mContent == nullptr || mContent->mName.IsEmpty();
    // A name of its own always wins. Just an unnamed clip asked for a numbered title gets one
    // built from positions counted from 1: the third clip of the second shot gets the numbers 2
    // and 3. The title therefore changes when clips are moved.
    if (numbered && unnamed) {
        const cStoryboard* document = GetStoryboard();
        const int32_t shotIndex = document != nullptr ? document->GetShotIndex(mShot) : -1;
        cWString title = LocalizedText(kTextShot);
        title += cWString::Format(u" %d", shotIndex + 1);
        title += u" ";
        title += LocalizedText(kTextClip);
        title += cWString::Format(u" %d", mShot != nullptr ? mShot->GetDrawingIndex(this) + 1 : 0);
        return title;
    }
    return unnamed ? cWString() : mContent->mName;
}

uint32_t cStoryboard::cDrawing::GetClipId() const {
    return mContent != nullptr ? mContent->mId : 0;
}

bool cStoryboard::cDrawing::IsCurrent() const {
    const cStoryboard* document = GetStoryboard();
    return document != nullptr && document->mCurrentDrawing == this;
}

bool cStoryboard::cDrawing::IsFirstInShot() const {
    return mShot != nullptr && mShot->GetDrawing(0) == this;
}

bool cStoryboard::cDrawing::IsLastInShot() const {
    return mShot != nullptr && mShot->GetDrawing(mShot->CountDrawings() - 1) == this;
}

bool cStoryboard::cDrawing::IsSelected() const {
    // The flag alone is not enough: outside clip selection mode a clip counts as unselected even
    // while mSelected is still 1.
    return mSelected != 0 && nToolkit::Hooks().GetInputModeKind() == kInputModeClipSelection;
}

// The current clip is checked against the document's change counter and its current frame, so an
// edit or a step to another frame makes the picture stale. The other clips keep theirs until the
// stamp is set to -1.
bool cStoryboard::cDrawing::IsThumbnailStale() const {
    const cStoryboard* document = GetStoryboard();
    if (document != nullptr && document->mCurrentDrawing == this) {
        const int32_t counter = document->mUndoHistory != nullptr ? document->mUndoHistory->GetChangeCounter() : 0;
        const int32_t frame = mContent != nullptr ? mContent->mCurrentFrame : 0;
        return mThumbnailStamp != counter || mThumbnailFrame != frame;
    }
    return mThumbnailStamp == -1;
}

uint32_t cStoryboard::cDrawing::GetLabelColor() const {
    const cStoryboard* document = GetStoryboard();
    const cLayerColorGroups* groups = document != nullptr ? document->GetColorGroups() : nullptr;
    return groups != nullptr ? groups->GetColor(mColorIdx) : 0;
}

void cStoryboard::cDrawing::CollectSoundFiles(cFilePathList& files) const {
    if (mContent == nullptr || mContent->mAudioMixer == nullptr) {
        return;
    }
    // Gathered in a list of its own first, so that each file passes AddUnique before it reaches
    // the caller's list.
    cFilePathList own;
    nPlayback::Hooks().CollectMixerSoundFiles(mContent->mAudioMixer, own);
    for (int32_t i = 0; i < own.Count(); ++i) {
        files.AddUnique(own.Get(i));
    }
}

int64_t cStoryboard::cDrawing::GetMemorySize() const {
    return int64_t(sizeof(*this)) + (mContent != nullptr ? mContent->EstimateMemory() : 0);
}

void cStoryboard::cDrawing::Activate() {
    cStoryboard* document = GetStoryboard();
    if (document == nullptr) {
        return;
    }
    // The clip may already be current in its document while another document is active, so all
    // three conditions are checked.
    const bool needed =
        GetCurrentStoryboard() != document || GetActiveDocument() != document || document->mCurrentDrawing != this;
    if (needed) {
        mThumbnailStamp = -1;
        // Must be read before SetCurrentDrawing replaces it. It equals this clip when just the
        // document changed, and then no clip is left.
        cDrawing* previous = document->mCurrentDrawing;
        document->SetCurrentDrawing(this);
        if (mContent != nullptr) {
            mContent->Activate();
        }
        // The new content is already active when the old clip's views hear of the change. The old
        // content then gives up its blending caches.
        if (previous != nullptr && previous != this && previous->mContent != nullptr) {
            NotifyViews(previous->mContent, kViewEventLeftClip, reinterpret_cast<intptr_t>(mContent));
            previous->mContent->ReleaseBlendingCaches();
        }
        if (mContent != nullptr) {
            NotifyViews(mContent, kViewEventClipActivated, 0);
        }
    }
    // A clip without a project window gets one (OpenDefaultView does nothing while automatic views are suppressed).
    if (mContent != nullptr && mContent->CountZoomWindows() == 0) {
        OpenDefaultView(mContent);
    }
}

int32_t cStoryboard::cDrawing::ComposeFrame(int32_t frame, cRGBABlock& image, uint32_t flags) {
    return mContent != nullptr ? ComposeProjectFrame(image, mContent, frame, flags) : 0;
}

cRGBABlock* cStoryboard::cDrawing::GetThumbnail(int32_t boxWidth, int32_t boxHeight) {
    if (mContent == nullptr || boxWidth <= 0 || boxHeight <= 0) {
        return nullptr;
    }
    // A fitted picture normally fills the box in one direction only, so one matching side is
    // enough to keep it. Rebuilding on any difference would make a new one at nearly every call.
    if (mThumbnail != nullptr && mThumbnail->Width() != boxWidth && mThumbnail->Height() != boxHeight) {
        delete mThumbnail;
        mThumbnail = nullptr;
    }
    if (mThumbnail == nullptr) {
        const int64_t w = std::max(mContent->mWidth, 1);
        // The pixel aspect is applied to the height, so the proportions compared below are those
        // of the picture as shown.
        const int64_t h = std::max(int64_t(double(mContent->mHeight) * mContent->mPixelAspect), int64_t(1));
        int64_t width = boxWidth;
        int64_t height = boxHeight;
        // A picture wider than the box takes the full width and a computed height: 1000 by 500 in
        // a box of 100 by 100 gives 100 by 50. The lower limit of 1 keeps very long pictures from
        // losing a side.
        if (double(w) / double(h) > double(boxWidth) / double(boxHeight)) {
            height = std::max(int64_t(1), boxWidth * h / w);
        } else {
            width = std::max(int64_t(1), boxHeight * w / h);
        }
        mThumbnail = new cRGBABlock(int32_t(width), int32_t(height));
        // The new block holds no picture yet, and the stamp -1 makes the check below draw it for a
        // clip that is not current too.
        mThumbnailStamp = -1;
        mThumbnailFrame = -1;
    }
    if (!IsThumbnailStale()) {
        return mThumbnail;
    }

    const int32_t start = GetMarkInFrame();
    const int32_t current = mContent->mCurrentFrame;
    // The current frame is held within the marks: with mark in 3 and end 9, frame 1 shows 3 and
    // frame 20 shows 9.
    const int32_t frame = std::min(current < start ? start : std::min(GetEndFrame(), current), GetClipLength());
    cRGBABlock full(mContent->mWidth, mContent->mHeight);
    // Composed at full size and scaled down when the memory for it can be had, otherwise composed
    // directly at thumbnail size.
    if (full.HasPixels()) {
        ComposeProjectFrame(full, mContent, frame, kComposeWithBackground);
        full.CopyScaledFastTrilinearTo(mContent->mFieldOrder != 0 ? 2 : 0, mThumbnail, 0);
    } else {
        ComposeFrameScaled(*mThumbnail, mContent, frame, kComposeWithBackground);
    }
    if ((mContent->mBackgroundFlags & cMultiProject::kBackgroundModeMask) == 0) {
        mThumbnail->SetAlpha(255);
    }
    const cStoryboard* document = GetStoryboard();
    // The same expression as in IsThumbnailStale, including 0 without a history. If the two
    // differed, the current clip would be redrawn at every call.
    mThumbnailStamp =
        document != nullptr && document->mUndoHistory != nullptr ? document->mUndoHistory->GetChangeCounter() : 0;
    // Stores the content's frame and not the limited one, because IsThumbnailStale compares with
    // the former. With mark in 3 and current frame 1, storing 3 would never match.
    mThumbnailFrame = current;
    return mThumbnail;
}

// ---- Marks ------------------------------------------------------------------------------------------------------

void cStoryboard::cDrawing::SetMarks(bool inEnabled, int32_t inFrame, bool outEnabled, int32_t outFrame) {
    const cCmdMark::cMarks oldMarks{mMarkInEnabled, mMarkInPosition, mMarkOutEnabled, mMarkOutPosition};
    const cCmdMark::cMarks newMarks{uint8_t(inEnabled ? 1 : 0), inFrame, uint8_t(outEnabled ? 1 : 0), outFrame};
    if (oldMarks.inEnabled == newMarks.inEnabled && oldMarks.inFrame == newMarks.inFrame &&
        oldMarks.outEnabled == newMarks.outEnabled && oldMarks.outFrame == newMarks.outFrame) {
        return;
    }
    // The record's constructor already writes the new marks. A record that was not pushed has no
    // other owner and is deleted here, while the marks stay changed.
    auto* record = new cCmdMark(this, oldMarks, newMarks);
    if (!record->WasPushed()) {
        delete record;
    }
}

void cStoryboard::cDrawing::SetMarkIn(bool enabled, int32_t frame) {
    if (uint8_t(enabled ? 1 : 0) == mMarkInEnabled && frame == mMarkInPosition) {
        return;
    }
    // Mark out is pushed along so that it does not lie before mark in: mark in 12 with mark out 8
    // moves both to 12, in one undo step. This happens to a disabled mark out too.
    SetMarks(enabled, frame, mMarkOutEnabled != 0, std::max(mMarkOutPosition, frame));
}

void cStoryboard::cDrawing::SetMarkOut(bool enabled, int32_t frame) {
    if (uint8_t(enabled ? 1 : 0) == mMarkOutEnabled && frame == mMarkOutPosition) {
        return;
    }
    // The mirror case: mark out 4 with mark in 9 pulls mark in back to 4.
    SetMarks(mMarkInEnabled != 0, std::min(mMarkInPosition, frame), enabled, frame);
}

cCmdMark::cCmdMark(cStoryboard::cDrawing* drawing, const cMarks& oldMarks, const cMarks& newMarks)
    : cUndoInterface(nBase::nUserInteraction::LocalizedText(kTextChangeMarks)), mDrawing(drawing), mOld(oldMarks),
      mNew(newMarks) {
    Apply(mNew);
}

int32_t cCmdMark::Undo() {
    Apply(mOld);
    return 1;
}

int32_t cCmdMark::Redo() {
    Apply(mNew);
    return 1;
}

// Writes the fields directly, since SetMarks would create another record during undo. The clip is
// held by a plain pointer and must exist whenever the record is applied. The panels are refreshed
// last so that they read the new marks.
void cCmdMark::Apply(const cMarks& marks) {
    mDrawing->mMarkInEnabled = marks.inEnabled;
    mDrawing->mMarkInPosition = marks.inFrame;
    mDrawing->mMarkOutEnabled = marks.outEnabled;
    mDrawing->mMarkOutPosition = marks.outFrame;
    nStoryboard::Hooks().RefreshStoryboardPanel(false);
    nMainWindow::Hooks().RefreshLayerPanelContent();
}
