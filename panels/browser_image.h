#pragma once
// The image source chooser: a modal dialog in which the user chooses the image a feature uses: a picture of the
// document's library of images, from the thumbnails of the library browser in its picker mode (a double click picks),
// or, in its second variant, an image file on disk with the way its alpha channel is read. The caller creates the
// dialog on the stack, runs it and reads the result. User-interface thread only.
#include <cstdint>

#include "foundation/file_path.h"
#include "foundation/guid.h"
#include "panels/library_image_content.h"

class cAIRequester;
class cLibraryImages;

// Gadgets of the dialog.
inline constexpr int32_t kBrowserImageSource = 100;
inline constexpr int32_t kBrowserImagePath = 101;
inline constexpr int32_t kBrowserImageBrowse = 102;
inline constexpr int32_t kBrowserImageSeparator = 103;
inline constexpr int32_t kBrowserImageLibrary = 104;
inline constexpr int32_t kBrowserImageConfirm = 106;
inline constexpr int32_t kBrowserImageAlphaLabel = 107;
inline constexpr int32_t kBrowserImageAlphaMode = 108;

class cPanelBrowserImage {
public:
    // Results.
    static constexpr int32_t kNothing = 0;
    static constexpr int32_t kLibraryImage = 1;
    static constexpr int32_t kFile = 2;

    // Library only (variant 1), the library's thumbnails opened at the folder of the image.
    cPanelBrowserImage(cLibraryImages* library, const cGUID& image);
    // Library or file (variant 2): the file mode starts with the path and the alpha load mode (1 or 2). The dialog
    // starts on the library when it holds a picture, else on the file.
    cPanelBrowserImage(cLibraryImages* library, const cGUID& image, const cFilePath& path, int32_t alphaLoadMode);
    virtual ~cPanelBrowserImage();
    cPanelBrowserImage(const cPanelBrowserImage&) = delete;
    cPanelBrowserImage& operator=(const cPanelBrowserImage&) = delete;

    // Shows the dialog modally; returns once it is gone. Nothing while its window exists.
    void Run();
    int32_t GetResult() const { return mResult; }
    const cGUID* GetSelectedImage() const { return &mImage; }
    const cFilePath& GetPath() const { return mPath; }
    int32_t GetAlphaLoadMode() const { return mAlphaLoadMode; }
    int32_t GetSourceMode() const { return mSourceMode; }
    cAIRequester* GetWindow() const { return mWindow; }
    cPanelLibraryImageContent& GetContent() { return mContent; }
    // The picker's report: the image is chosen, and the window goes on the next tick of its modal loop.
    void Pick(const cGUID& image);

    // Switches between the library (0) and the file (1) in variant 2, as the choice list does.
    void SetSourceMode(int32_t mode);
    int64_t OnEvent(uint32_t code, void* data);

private:
    void BuildGadgets();
    void UpdateGadgets();
    int32_t Height() const;

    cAIRequester* mWindow = nullptr;
    cAIRequester* mThumbnailArea = nullptr;
    cLibraryImages* mLibrary = nullptr;
    cPanelLibraryImageContent mContent;
    bool mPicked = false;
    int32_t mResult = kNothing;
    cFilePath mPath;
    cGUID mImage;
    int32_t mSourceMode = 0;
    int32_t mAlphaLoadMode = 2;
    int32_t mVariant = 1;
};

namespace nBrowserImage {
// The file question of the browse button: true with the chosen file (path holds the start). The default is the
// program's own file chooser; tests install answers.
using tChooseFile = bool (*)(cFilePath& path);
void SetFileChooser(tChooseFile chooser);
// The alpha mode menu: the chosen mode (1 or 2) or -1. The default pops the real menu up.
using tAlphaMenu = int32_t (*)(int32_t current);
void SetAlphaMenu(tAlphaMenu menu);
} // namespace nBrowserImage
