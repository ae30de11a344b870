#pragma once
#include <cstdint>

class cUndoHistory;

// SEAM: the project document is not built yet. These two classes hold only what the clip content, the undo
// history and the image changes need today: the document owns the undo history of its clips and the frame rate,
// size, start frame, pixel aspect and field order of the project. The full document (shots, clips, settings, mixer,
// proxies, saving) replaces this file; the names and the meaning of every member here stay.

// Base of every open document. Every document is listed among the open documents while it lives.
class cDocument {
public:
    cDocument();
    virtual ~cDocument();
    cDocument(const cDocument&) = delete;
    cDocument& operator=(const cDocument&) = delete;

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
    ~cStoryboard() override;

    cUndoHistory* GetUndoHistory() override { return mUndoHistory; }

    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    double GetFrameRate() const { return mFrameRate; }
    double GetPixelAspectRatio() const { return mPixelAspectRatio; }
    int32_t GetFieldOrder() const { return mFieldOrder; }
    int32_t GetStartFrame() const { return mStartFrame; }
    void SetStartFrame(int32_t startFrame) { mStartFrame = startFrame; }

private:
    int32_t mWidth;
    int32_t mHeight;
    double mFrameRate;
    double mPixelAspectRatio;
    int32_t mFieldOrder;
    int32_t mStartFrame;
    cUndoHistory* mUndoHistory; // owned
};

// The open documents, most recently made first (not owned).
int32_t CountOpenDocuments();
cDocument* GetOpenDocument(int32_t index);

// The document the user works in (not owned); null before the first one is made current. A destroyed document is
// forgotten here.
cStoryboard* GetCurrentStoryboard();
void SetCurrentStoryboard(cStoryboard* storyboard);
