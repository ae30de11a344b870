#pragma once
#include <cstdint>

#include "document/document.h"
#include "document/undo.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"

class cFilePathList;
class cHudContext;
class cRGBABlock;
struct cPoint2D;
class cTagFile;

// A shot of the storyboard: an ordered list of clips that it owns.
class cStoryboard::cShot {
public:
    // An empty shot (marks 0); with withDrawing, one clip on a new content of the document's format.
    cShot(cStoryboard* document, const cWString& name, bool withDrawing);
    // Reads the shot's chunk (entered by the caller) from the project file: its information, then its clips. A clip
    // that cannot be read is left out and counted in the document's unread parts (project_file.cpp).
    cShot(cStoryboard* document, cTagFile& file, nBase::nUserInteraction::cProgressBarInterface* progress);
    virtual ~cShot();
    cShot(const cShot&) = delete;
    cShot& operator=(const cShot&) = delete;

    // A copy for the target document: new id, same name and marks, every clip cloned. After each clip the progress
    // report is asked whether to stop; stopping gives the shot with the clips cloned so far.
    virtual cShot* Clone(cStoryboard* target, nBase::nUserInteraction::cProgressBarInterface* progress);
    // Writes the shot's information and clips into the open shot chunk; 'ubrk' when the user stops the save.
    int32_t Save(cTagFile& file, nBase::nUserInteraction::cProgressBarInterface* progress);

    // A clip on a new content, at the index (0 to the clip count); records no undo.
    cDrawing* InsertNewDrawing(int32_t index);
    int32_t CountDrawings() const { return mDrawings.Count(); }
    cDrawing* GetDrawing(int32_t index) const;
    int32_t GetDrawingIndex(const cDrawing* drawing) const { return mDrawings.IndexOf(drawing); }

    int32_t GetDuration() const;
    int32_t GetMarkInFrame() const { return mMarkInEnabled != 0 ? mMarkInFrame : 0; }
    int32_t GetEndFrame() const;
    int32_t GetStoryboardPosition() const;
    // The clip covering a storyboard frame within the shot; the last clip past the shot's end.
    cDrawing* GetDrawingAtFrame(int32_t frame) const;
    void SetMarkInEnabled(bool on) { mMarkInEnabled = on ? 1 : 0; }
    void SetMarkInFrame(int32_t frame) { mMarkInFrame = frame; }
    void SetMarkOutEnabled(bool on) { mMarkOutEnabled = on ? 1 : 0; }
    void SetMarkOutFrame(int32_t frame) { mMarkOutFrame = frame; }
    int64_t GetMemorySize() const;

    cStoryboard* mDocument;
    int32_t mId;
    cWString mName;
    cPointerArray mDrawings; // cDrawing*, owned
    uint8_t mMarkInEnabled = 0;
    int32_t mMarkInFrame = 0;
    uint8_t mMarkOutEnabled = 0;
    int32_t mMarkOutFrame = 0;
};

// A clip of the storyboard: its storyboard texts, marks, hidden state and colour label, and the content it owns.
class cStoryboard::cDrawing {
public:
    // Adopts the content (its back pointer names this clip).
    cDrawing(cShot* shot, cMultiProject* content);
    // A copy for the target document: same shot pointer (the caller re-points it), texts, sizes, marks, hidden
    // state and colour label; a copy of the content made for the target.
    cDrawing(const cDrawing& source, cStoryboard* target);
    // Reads the clip's chunk (entered by the caller): its information and its content. A clip whose content cannot
    // be read has none (GetContent null).
    cDrawing(cShot* shot, cTagFile& file);
    virtual ~cDrawing();
    cDrawing(const cDrawing&) = delete;
    cDrawing& operator=(const cDrawing&) = delete;

    virtual cDrawing* Clone(cStoryboard* target);
    // Writes the clip's information and content into the open clip chunk; 'save' when the content fails.
    int32_t Save(cTagFile& file);

    cMultiProject* GetContent() const { return mContent; }
    cStoryboard* GetStoryboard() const { return mShot != nullptr ? mShot->mDocument : nullptr; }

    // Storyboard texts and their display sizes: plain stores.
    const cWString& GetDialog() const { return mDialog; }
    void SetDialog(const cWString& text) { mDialog = text; }
    const cWString& GetAction() const { return mAction; }
    void SetAction(const cWString& text) { mAction = text; }
    const cWString& GetNote() const { return mNote; }
    void SetNote(const cWString& text) { mNote = text; }
    double GetDialogSize() const { return mDialogSize; }
    void SetDialogSize(double size) { mDialogSize = size; }
    double GetActionSize() const { return mActionSize; }
    void SetActionSize(double size) { mActionSize = size; }
    double GetNoteSize() const { return mNoteSize; }
    void SetNoteSize(double size) { mNoteSize = size; }

    // Marks: plain stores.
    bool IsMarkInEnabled() const { return mMarkInEnabled != 0; }
    void SetMarkInEnabled(bool on) { mMarkInEnabled = on ? 1 : 0; }
    int32_t GetMarkInPosition() const { return mMarkInPosition; }
    void SetMarkInFrame(int32_t frame) { mMarkInPosition = frame; }
    bool IsMarkOutEnabled() const { return mMarkOutEnabled != 0; }
    void SetMarkOutEnabled(bool on) { mMarkOutEnabled = on ? 1 : 0; }
    int32_t GetMarkOutFrame() const { return mMarkOutPosition; }
    void SetMarkOutFrame(int32_t frame) { mMarkOutPosition = frame; }
    // Undoable changes of the marks; equal values record nothing.
    void SetMarks(bool inEnabled, int32_t inFrame, bool outEnabled, int32_t outFrame);
    void SetMarkIn(bool enabled, int32_t frame);
    void SetMarkOut(bool enabled, int32_t frame);

    int32_t GetMarkInFrame() const { return mMarkInEnabled != 0 ? mMarkInPosition : 0; }
    int32_t GetEndFrame() const;
    int32_t GetClipLength() const;
    // The content's camera: its corners at a time in seconds (false when the path gives none), and its frame drawn
    // on an overlay in the colour.
    bool GetCameraCorners(double seconds, cPoint2D corners[4]) const;
    void DrawCameraOverlay(cHudContext& overlay, uint32_t colour) const;
    // End - start + 1 (not clamped); 0 for a hidden clip.
    int32_t GetDuration() const;
    int32_t GetStoryboardPosition() const;

    void SetName(const cWString& name);
    cWString GetTitle(bool numbered) const;
    uint32_t GetClipId() const;
    bool IsCurrent() const;
    bool IsFirstInShot() const;
    bool IsLastInShot() const;
    void Select() { mSelected = 1; }
    bool IsSelected() const;
    bool IsHidden() const { return mHidden != 0; }
    void SetHidden(bool on) { mHidden = on ? 1 : 0; }
    int32_t GetColorIdx() const { return mColorIdx; }
    void SetColorIdx(int32_t index) { mColorIdx = index; }

    // Makes the clip its document's current clip and its content the current clip of the program.
    void Activate();
    // The content's frame composed into an image of the content's size: 1 when composed, else 0.
    int32_t ComposeFrame(int32_t frame, cRGBABlock& image, uint32_t flags);
    // What the clip's camera sees at a time in seconds from the clip's frame 0, mapped onto the whole output image;
    // with motion blur the camera's shutter smears the motion, and an output field mode (1, 2) renders two fields
    // half a camera frame apart. camera_render.cpp. 0, or ' mem' when the work image cannot be made.
    int32_t RenderCamera(double cameraRate, int32_t fieldMode, cRGBABlock& output, double time, bool motionBlur,
                         uint32_t flags);

    // The thumbnail fitted into a box of the given size, redrawn when it is not valid; null without a content.
    cRGBABlock* GetThumbnail(int32_t boxWidth, int32_t boxHeight);
    cRGBABlock* GetCachedThumbnail() const { return mThumbnail; }
    bool IsThumbnailStale() const;
    void InvalidateThumbnail() { mThumbnailStamp = -1; }

    int64_t GetMemorySize() const;
    // The colour of the clip's label in its document's colour groups.
    uint32_t GetLabelColor() const;
    // Adds the files of the content's sound tracks to the list, skipping files already in it.
    void CollectSoundFiles(cFilePathList& files) const;

    cShot* mShot;
    cMultiProject* mContent; // owned
    cWString mDialog;
    cWString mAction;
    cWString mNote;
    cRGBABlock* mThumbnail = nullptr; // owned
    int32_t mThumbnailStamp = 0;
    int32_t mThumbnailFrame = -1;
    double mDialogSize = 0.4;
    double mActionSize = 0.4;
    double mNoteSize = 0.2;
    uint8_t mMarkInEnabled = 0;
    int32_t mMarkInPosition = 0;
    uint8_t mMarkOutEnabled = 0;
    int32_t mMarkOutPosition = 0;
    uint8_t mSelected = 0;
    uint8_t mHidden = 0;
    int32_t mColorIdx = 0;
};

// The undo record of a change of a clip's four marks. Applying it (at construction with the new values, at undo with
// the old ones, at redo with the new ones) also refreshes the storyboard panel and the layer panel's content.
class cCmdMark : public cUndoInterface {
public:
    struct cMarks {
        uint8_t inEnabled;
        int32_t inFrame;
        uint8_t outEnabled;
        int32_t outFrame;
    };

    cCmdMark(cStoryboard::cDrawing* drawing, const cMarks& oldMarks, const cMarks& newMarks);

    int64_t MemorySize() override { return sizeof(*this); }
    int32_t Undo() override;
    int32_t Redo() override;

    cStoryboard::cDrawing* mDrawing;
    cMarks mOld;
    cMarks mNew;

private:
    void Apply(const cMarks& marks);
};
