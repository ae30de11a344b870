#pragma once
// The custom brush: the picture a user paints with, taken from the canvas, a file or the clipboard. A brush is a
// small reference-counted record that holds either one still image or an animation of frames (an image list named
// "Custom Brush"), with the size, pixel aspect, field order and frame rate of the clip it was made in. The frames of
// an animation may stay in their file until a frame is first needed.
//
// The program keeps one custom brush (the store below); the painting tool, its panel and the savers read it. All of
// it runs on the user-interface thread.
#include <cstdint>

class cImageList;
class cRGBABlock;

class cCustomBrushImage {
public:
    // A new record with one reference: width x height, the pixel aspect, and with `animated` an empty frame list. The
    // frame rate and field order are the current clip's (24 frames a second and no fields without one). Null when
    // memory runs out. The current image is made on first use.
    static cCustomBrushImage* Create(int32_t width, int32_t height, double pixelAspect, bool animated);
    // Both accept null. Release frees the record when its last reference goes.
    static cCustomBrushImage* AddRef(cCustomBrushImage* brush);
    static void Release(cCustomBrushImage* brush);

    // Frees the decoded memory of an animation: the current image, and the frame list too when the frames come from
    // a file (they are read again on the next access). A still brush keeps its image.
    void Unload();
    // Reads the frame list from the source file when it is missing (see SetCustomBrushFrameLoader).
    void LoadFrames();
    // The number of frames: the frame list's count, 1 for a still brush and for null.
    static int32_t GetFrameCount(cCustomBrushImage* brush);
    // Appends a copy of the current image as the last frame of an animation: its identifier. A still brush: 1,
    // nothing appended; null or no current image: 0.
    static uint32_t AppendFrame(cCustomBrushImage* brush);
    // Replaces the frames (the record owns the list from now on; may be null) and the file they come from (may be
    // null); the current image is dropped.
    void SetFrames(cImageList* frames, const char* sourceFile);
    // Copies a frame into the destination, scaled when the sizes differ (the current image and frame stay). False
    // when the brush holds no picture (the destination is then cleared).
    bool CopyFrameTo(int32_t frame, cRGBABlock* destination);
    // True when the two differ in size, in being animated or loaded from a file, or in their frame lists; the pixels
    // of two still brushes of one size are not compared.
    static bool Differs(const cCustomBrushImage* a, const cCustomBrushImage* b);
    // Takes the image as the current image of a still brush (it must be width x height; the record owns it).
    void SetStillImage(cRGBABlock* image);

    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }
    double PixelAspect() const { return mPixelAspect; }
    int32_t FieldOrder() const { return mFieldOrder; }
    double FrameRate() const { return mFrameRate; }
    int32_t CurrentFrame() const { return mCurrentFrame; }
    cImageList* Frames() const { return mFrames; }
    const char* SourceFile() const { return mSourceFile; }
    // A file deleted when the last reference goes (a brush read from a temporary file); null: none.
    void SetFileToDelete(const char* path);

    ~cCustomBrushImage();
    cCustomBrushImage(const cCustomBrushImage&) = delete;
    cCustomBrushImage& operator=(const cCustomBrushImage&) = delete;

private:
    cCustomBrushImage() = default;
    friend cRGBABlock* GetCustomBrushFrame(cCustomBrushImage* brush, int32_t frame);

    int32_t mReferences = 1;
    cImageList* mFrames = nullptr;
    char* mSourceFile = nullptr;
    cRGBABlock* mCurrent = nullptr;
    int32_t mCurrentFrame = -1;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    double mPixelAspect = 1.0;
    int32_t mFieldOrder = 0;
    double mFrameRate = 24.0;
    char* mFileToDelete = nullptr;
};
using cCustomBrush = cCustomBrushImage;

// The brush's image at the frame (-1: the frame it holds now, frame 0 at first), decoded only when the frame changes;
// null for null or when memory runs out. The image belongs to the brush.
cRGBABlock* GetCustomBrushFrame(cCustomBrushImage* brush, int32_t frame);

// The inclusive box of the image's non-zero pixels (any channel not 0): the first and last column and row that hold
// one. An image without any (or without pixels) gives 0, 0, 0, 0. The rebuild and the optimise operations crop a
// brush to the union of these boxes over its frames.
void GetNonZeroBounds(const cRGBABlock* image, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);

// Reads the frames of an animation file as an image list of the file's size; null when it cannot. The image formats
// install it; without it a brush's frames cannot come from a file.
using tCustomBrushFrameLoader = cImageList* (*)(const char* path);
void SetCustomBrushFrameLoader(tCustomBrushFrameLoader loader);

// --- the program's custom brush ---

// Once the custom brush tool is in place it holds the program's custom brush (its source brush, and the edited brush
// it draws with): the tool installs these and the calls below go to it. Without them the brush is kept here, for the
// parts of the program and the tests that run without the tools.
struct cCustomBrushStoreHooks {
    // Selects the custom brush tool and gives it the brush (the caller's reference) placed at (x, y); false, the
    // reference released, when the tool cannot be selected.
    bool (*place)(cCustomBrushImage* brush, int32_t x, int32_t y) = nullptr;
    // The same for a still brush made from an image: the tool's settings kept or reset by the program-wide keep
    // option (and the sub-pixel and optimize options applied), the handle on the brush's centre.
    bool (*placeImage)(cCustomBrushImage* brush, int32_t x, int32_t y) = nullptr;
    // The brush of the custom brush tool (edited, else source); null without one.
    cCustomBrushImage* (*find)() = nullptr;
    // The brush of the current tool when it is the custom brush tool; null otherwise.
    cCustomBrushImage* (*context)() = nullptr;
    // Where the brush was grabbed and its handle point.
    void (*placement)(int32_t& x, int32_t& y, int32_t& handleX, int32_t& handleY) = nullptr;
    // The tool drops its brush and takes a fresh empty one.
    void (*release)() = nullptr;
};
// Installs the hooks (null: the brush is kept here again).
void SetCustomBrushStoreHooks(const cCustomBrushStoreHooks* hooks);

// Selects the custom brush tool: false when it cannot be selected. The tools install it; without it a brush is taken
// as there is no tool to select.
using tSelectCustomBrushTool = bool (*)();
void SetSelectCustomBrushToolHook(tSelectCustomBrushTool hook);

// Makes a new still custom brush owning the image (the old one is released), selects the custom brush tool and places
// the brush at (x, y) with its handle at its centre. False, the image freed and the old brush kept, for a null or
// empty image, when memory runs out or when the tool cannot be selected.
bool SetCustomBrushFromImage(cRGBABlock* image, int32_t x = 0, int32_t y = 0);
// The same with an animation: the brush owns the list (of at least one image) and shows its first frame. False, the
// list freed, as above.
bool SetCustomBrushAnimation(cImageList* frames, int32_t x = 0, int32_t y = 0);
// Makes the brush the custom brush (taking over the caller's reference) and selects the tool; false, the reference
// released, when the tool cannot be selected.
bool SetCustomBrush(cCustomBrushImage* brush, int32_t x = 0, int32_t y = 0);
// The custom brush, or null.
cCustomBrushImage* FindCustomBrushImage();
// The custom brush when the current tool is the custom brush tool, else null (without the tool: the custom brush).
cCustomBrushImage* GetContextCustomBrush();
// The custom brush's size: true when there is one.
bool GetCustomBrushSize(int32_t& width, int32_t& height);
// The number of images of the custom brush's animation: 1 for a still brush and without a brush.
int32_t GetCustomBrushImageCount();
// Where the brush was placed and its handle (the pixel of the brush on that place).
void GetCustomBrushPlacement(int32_t& x, int32_t& y, int32_t& handleX, int32_t& handleY);
// Releases the custom brush (the end of the run, tests).
void ReleaseCustomBrush();
