#pragma once
#include <cstdint>

#include "foundation/pointer_array.h"

class cMultiProject;
class cProxyStoryboard;
class cRGBABlock;
class cRemoteControl;
class cUndoHistory;
class cWString;

// SEAM: the project document is not built yet. These two classes hold only what the clip content, the undo
// history and the image changes need today: the document owns the undo history of its clips, the frame rate, size,
// start frame, pixel aspect and field order of the project, the composed display image, its playback remote control
// and proxy thread, and (standing in for its shots) the clip contents made for it. The full document (shots, clips,
// settings, mixer, saving) replaces this file; the names and the meaning of every member here stay.

// Base of every open document. Every document is listed among the open documents while it lives.
class cDocument {
public:
    cDocument();
    virtual ~cDocument();
    cDocument(const cDocument&) = delete;
    cDocument& operator=(const cDocument&) = delete;

    // Makes the document the one the user works in.
    virtual void Activate() {}
    // The document's undo history; never null for a document that is shown to the user.
    virtual cUndoHistory* GetUndoHistory() = 0;

    int32_t mUntitledNumber = 0;
};

// The project document: a storyboard of clips with its own undo history.
class cStoryboard : public cDocument {
public:
    // A frame rate of 0 or less becomes 30. The undo history is made with the width and height.
    cStoryboard(int32_t width, int32_t height, double frameRate, double pixelAspectRatio, int32_t fieldOrder,
                int32_t startFrame);
    // Deletes the clips it holds, then its undo history, display image, proxy thread and remote control.
    ~cStoryboard() override;

    // Nothing when the document is already current; otherwise it becomes the current storyboard and its current
    // clip (or its first) is activated.
    void Activate() override;
    cUndoHistory* GetUndoHistory() override { return mUndoHistory; }

    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    double GetFrameRate() const { return mFrameRate; }
    double GetPixelAspectRatio() const { return mPixelAspectRatio; }
    int32_t GetFieldOrder() const { return mFieldOrder; }
    int32_t GetStartFrame() const { return mStartFrame; }
    void SetStartFrame(int32_t startFrame) { mStartFrame = startFrame; }

    // The composed display image at the given (the clip's) size, made on first request and made again when the size
    // differs; null when memory is short.
    cRGBABlock* GetDisplayBuffer(int32_t width, int32_t height);
    // The playback controller and the proxy builder of the document; made with it, never null.
    cRemoteControl* GetRemoteControl() const { return mRemoteControl; }
    cProxyStoryboard* GetProxyThread() const { return mProxyThread; }

    // Clip contents held by the document (its shots' clips, first shot first). AddClip takes ownership; a clip that is
    // deleted leaves the list by itself.
    void AddClip(cMultiProject* clip);
    void ForgetClip(cMultiProject* clip);
    int32_t CountClips() const { return mClips.Count(); }
    cMultiProject* GetClip(int32_t index) const;
    // The clip being edited (not owned); null before one was activated.
    cMultiProject* GetCurrentClip() const { return mCurrentClip; }

private:
    int32_t mWidth;
    int32_t mHeight;
    double mFrameRate;
    double mPixelAspectRatio;
    int32_t mFieldOrder;
    int32_t mStartFrame;
    cUndoHistory* mUndoHistory;           // owned
    cRGBABlock* mDisplayBuffer = nullptr; // owned
    cRemoteControl* mRemoteControl;       // owned
    cProxyStoryboard* mProxyThread;       // owned
    cPointerArray mClips;                 // cMultiProject*, owned
    cMultiProject* mCurrentClip = nullptr;
};

// The open documents, most recently made first (not owned).
int32_t CountOpenDocuments();
cDocument* GetOpenDocument(int32_t index);

// The document the user works in (not owned); null before the first one is made current. A destroyed document is
// forgotten here.
cStoryboard* GetCurrentStoryboard();
void SetCurrentStoryboard(cStoryboard* storyboard);

// Activates the open document after (before) the current one, wrapping around; a current document that is not among
// the open documents counts as before the first. Nothing without open documents.
void ActivateNextDocument();
void ActivatePreviousDocument();

// A new project document with one clip of these values, named; returns the clip's content, or null when the
// document or the clip cannot be made.
cMultiProject* CreateProjectDocument(int32_t width, int32_t height, const cWString& name, double frameRate,
                                     double pixelAspect, int32_t fieldOrder, int32_t startFrame);
