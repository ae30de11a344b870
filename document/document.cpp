#include "document/document.h"

#include "document/undo.h"
#include "foundation/pointer_array.h"

namespace {

cPointerArray& OpenDocuments() {
    static cPointerArray documents;
    return documents;
}

cStoryboard* gCurrentStoryboard = nullptr;

} // namespace

cDocument::cDocument() {
    OpenDocuments().InsertAt(0, this);
}

cDocument::~cDocument() {
    OpenDocuments().Remove(this);
}

cStoryboard::cStoryboard(int32_t width, int32_t height, double frameRate, double pixelAspectRatio, int32_t fieldOrder,
                         int32_t startFrame)
    : mWidth(width), mHeight(height), mFrameRate(frameRate > 0.0 ? frameRate : 30.0),
      mPixelAspectRatio(pixelAspectRatio), mFieldOrder(fieldOrder), mStartFrame(startFrame),
      mUndoHistory(new cUndoHistory(width, height)) {}

cStoryboard::~cStoryboard() {
    if (gCurrentStoryboard == this)
        gCurrentStoryboard = nullptr;
    delete mUndoHistory;
}

int32_t CountOpenDocuments() {
    return OpenDocuments().Count();
}

cDocument* GetOpenDocument(int32_t index) {
    if (index < 0 || index >= OpenDocuments().Count())
        return nullptr;
    return static_cast<cDocument*>(OpenDocuments()[index]);
}

cStoryboard* GetCurrentStoryboard() {
    return gCurrentStoryboard;
}

void SetCurrentStoryboard(cStoryboard* storyboard) {
    gCurrentStoryboard = storyboard;
}
