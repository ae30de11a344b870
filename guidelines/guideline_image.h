#pragma once
// The image guideline (kind 7): a reference picture, read from a file or taken from an entry of the document's library
// of images, laid over the canvas at a position (its
// centre), rotation and scale, optionally mirrored, at the guideline's opacity; never painted into the clip. Placed
// with the pen (the picture follows the pointer, a drag to the right enlarges it, to the left shrinks it, the
// release places it) and edited by its handles: inside moves it, a corner scales it, the middle of the right edge
// turns it. It never snaps nor holds a stroke. A file that cannot be read is named to the user; the guideline stays,
// without a picture, and keeps its path. A project's picture that is neither at its stored place nor in the folders
// of the document's image search list is asked about (the missing file question, where one is installed): located,
// located with its folder remembered for the next ones, skipped, or every further one of the load skipped. User-
// interface thread only.
#include <cstdint>

#include "foundation/file_path.h"
#include "foundation/guid.h"
#include "guidelines/guideline.h"

class cLibraryImageObject;
class cLibraryImages;
class cRGBABlock;

namespace nGuidelineImage {
// The question about a missing picture: 0 when nobody could be asked, 1 locate it, 2 locate it and remember its
// folder, 3 skip it, 4 skip every further one; chosen holds the file picked for 1 and 2. Null asks nothing.
using tAskMissingPicture = int32_t (*)(const cFilePath& missing, const cFilePathList& searchList, cFilePath& chosen);
void SetMissingPictureQuestion(tAskMissingPicture ask);
// What the image source chooser chose: nothing (cancelled), an entry of the library by its identifier, or a file with
// the alpha load mode (1 or 2) to read it with.
struct cSourceChoice {
    static constexpr int32_t kNothing = 0;
    static constexpr int32_t kLibraryEntry = 1;
    static constexpr int32_t kFile = 2;
    int32_t result = kNothing;
    cGUID entry;
    cFilePath path;
    int32_t alphaMode = 2;
};
// The chooser of a guide's picture (the image source chooser) on the document's library of images (null when the
// clip's document has none), starting from the guide's entry (the zero identifier without one), its file and its
// alpha load mode. Null asks for a file with the program's file chooser.
using tChooseSource = cSourceChoice (*)(cLibraryImages* library, const cGUID& entry, const cFilePath& path,
                                        int32_t alphaMode);
void SetSourceChooser(tChooseSource chooser);
} // namespace nGuidelineImage

class cGuidelineImage : public cGuideline {
public:
    // No source yet: the source is chosen next, then the guideline is placed with the pen.
    explicit cGuidelineImage(cMultiProject* clip);
    // Placed at once: takes the file with the alpha mode (1 premultiplied, 2 not), then the position, rotation,
    // scale and flip.
    cGuidelineImage(cMultiProject* clip, const cFilePath& path, int32_t alphaMode, const cPoint2D& position,
                    double rotation, double scale, int32_t flip);
    ~cGuidelineImage() override;

    int32_t GetKind() const override { return kGuidelineImage; }
    void OnPenMove(const cPoint2D& position) override;
    void OnDragBegin(const cPoint2D& position) override { mAnchor = position; }
    void OnDrag(const cPoint2D& position) override;
    void OnDragEnd(const cPoint2D& position) override;
    bool PickHandle(const cPoint2D& position, cPoint2D& handle) override;
    bool IsPlaced() const override { return mPhase == 0; }
    void Translate(double dx, double dy) override { SetPosition(mPosition + cPoint2D(dx, dy)); }
    void Scale(double sx, double sy) override;
    bool Snap(const cPoint2D& point, cPoint2D& snapped) const override;
    void Assist(cPenEvent& event) override { (void)event; }
    void Draw(cMultiProject& clip, cHudContext& hud) override;
    void SaveSettings(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const override;
    void LoadSettings(const cConfigFileInterface& file, const cWString& section, const cWString& prefix) override;

    // Asks for the picture: an entry of the document's library or a file with its alpha load mode (the installed
    // source chooser, else the program's file chooser for a file); false when cancelled, and nothing changes.
    virtual bool ChooseSource();
    virtual const cFilePath& GetPath() const { return mPath; }
    // Takes the file as the source (the library entry, if any, is let go) and reads it; the name follows the file
    // while it is the default name or the previous file's name. A file that cannot be read is named to the user and
    // leaves no picture.
    virtual void SetPath(const cFilePath& path);
    // SetPath for a file the user has already been asked about: a missing one is not named again.
    void SetPathQuietly(const cFilePath& path);
    // The library entry that is the source instead of the file; null when the file is. The guide holds one
    // reference on it. Both give the same entry.
    virtual cLibraryImageObject* GetLibraryEntry() const { return mLibraryEntry; }
    virtual cLibraryImageObject* GetLibraryObject() const { return mLibraryEntry; }
    // Takes the entry (null: none) as the source and decodes its picture (transparent where it cannot be decoded, no
    // picture when its size cannot be read); the path is kept but not used while an entry is set. The name follows
    // the entry while it is the default name or the previous entry's name.
    virtual void SetLibraryEntry(cLibraryImageObject* entry);
    virtual const cPoint2D& GetPosition() const { return mPosition; }
    virtual void SetPosition(const cPoint2D& position) { mPosition = position; }
    virtual double GetRotation() const { return mRotation; }
    // Reduced by whole turns into -359.99..359.99; answers the stored value.
    virtual double SetRotation(double rotation);
    virtual double GetScale() const { return mScale; }
    // At least 0.01.
    virtual void SetScale(double scale);
    virtual int32_t GetFlip() const { return mFlip; }
    // Bit 1 mirrors left to right, bit 2 top to bottom.
    virtual void SetFlip(int32_t flip) { mFlip = flip; }
    // The canvas corners from the top left, clockwise, unmirrored; only while there is a picture.
    virtual void GetCorners(cPoint2D& c1, cPoint2D& c2, cPoint2D& c3, cPoint2D& c4) const;
    virtual void DrawImage(cMultiProject& clip, cHudContext& hud);
    virtual void DrawHandles(cMultiProject& clip, cHudContext& hud);

    int32_t GetAlphaMode() const { return mAlphaMode; }
    void SetAlphaMode(int32_t mode) { mAlphaMode = mode; }
    const cRGBABlock* GetPicture() const { return mPicture; }
    int32_t GetPickedHandle() const { return mPicked; }

private:
    // The stored path of a project's guideline, looked for in the search list and asked about when it is not there.
    void TakeStoredPath(const cFilePath& stored);
    void ReadPicture(bool nameFailure);
    // Lets the library entry go, if any.
    void ReleaseLibraryEntry();
    // The document's library of images; null when the clip's document has none.
    cLibraryImages* Library() const;

    cFilePath mPath;
    cLibraryImageObject* mLibraryEntry = nullptr; // one reference held
    int32_t mAlphaMode = 2;
    cRGBABlock* mPicture = nullptr; // owned
    cPoint2D mPosition{100, 100};
    double mRotation = 0;
    double mScale = 1.0;
    int32_t mFlip = 0;
    int32_t mPicked = -1;
    cPoint2D mAnchor{0, 0};
    int32_t mPhase = -1;
};
