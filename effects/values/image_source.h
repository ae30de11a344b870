#pragma once
#include <cstdint>

#include "foundation/file_path.h"
#include "foundation/guid.h"
#include "foundation/wide_string.h"

class cAIMenu;
class cConfigFile;
class cFilterRenderContext;
class cLibraryImageObject;
class cLibraryImages;
class cLayer;
class cMask8Block;
class cMultiProject;
class cRGBABlock;
class cStoryboard;

// A reference to a second picture a filter reads while it renders: the filter's own input, the current image, the
// current clip or one of its layers, another clip, a whole open project, the spare image, the custom brush, a stencil
// mask or a library image. The render time (a frame of the render context) becomes a frame of the source through the
// offset and three behaviours (before the source's first frame, inside it, after its last frame); clips and projects
// play at their own frame rate and field order. Clips, projects and layers are referenced by name, path or
// identifier and found again when used, so a value outlives what it names; what cannot be found renders as a
// crossed-out "missing" picture.
class cImageSource {
public:
    // Source types (the stored "type").
    static constexpr int32_t kTypeFilterInput = 0;
    static constexpr int32_t kTypeCurrentImage = 1;
    static constexpr int32_t kTypeCurrentClip = 2;
    static constexpr int32_t kTypeSpare = 3;
    static constexpr int32_t kTypeCustomBrush = 4;
    static constexpr int32_t kTypeStencilMask = 5;
    static constexpr int32_t kTypeStencilWorkMask = 6;
    static constexpr int32_t kTypeClip = 7;
    static constexpr int32_t kTypeDocument = 8;
    // A menu command only: opens the referenced project file. Never stored.
    static constexpr int32_t kTypeOpenDocumentFile = 9;
    static constexpr int32_t kTypeLayer = 10;
    static constexpr int32_t kTypeLibrary = 11;
    // Menu forms: the layer at position i of the current clip, clip i of the current document, open document i.
    static constexpr int32_t kMenuLayer = 1000;
    static constexpr int32_t kMenuClip = 2001;
    static constexpr int32_t kMenuDocument = 3002;

    // Behaviours (inside, before the start, after the end); see MapTime.
    static constexpr int32_t kBehaviourNone = 0;
    static constexpr int32_t kBehaviourPlay = 1;     // inside: play; outside: the source's current frame
    static constexpr int32_t kBehaviourLoop = 2;     // inside: the current frame; outside: loop
    static constexpr int32_t kBehaviourPingPong = 3; // inside: a random frame; outside: ping-pong
    static constexpr int32_t kBehaviourRandom = 4;   // inside: the first frame; outside: a random frame
    static constexpr int32_t kBehaviourHold = 5;     // inside: the last frame; before: the first; after: the last

    // Size, frame count and label of a source that cannot be found.
    static constexpr int32_t kMissingSize = 75;

    // Type 0, offset 0, behaviours 5 (before), 1 (inside), 5 (after), no flips, empty path, pixel aspect 1, field mode
    // 0, frame rate 30, time 0, no references.
    cImageSource();
    // As the default but looping after the end, and the type applied through SelectType.
    explicit cImageSource(int32_t type);
    cImageSource(const cImageSource& other);
    cImageSource& operator=(const cImageSource& other);
    virtual ~cImageSource();

    // Pixel aspect, field mode and frame rate of the render context.
    void SetContext(const cFilterRenderContext& context);
    void SetContext(double pixelAspect, int32_t fieldMode, double frameRate);
    // Applies a choice of the popup or a loaded type; false when nothing was chosen (see the .cpp).
    bool SelectType(int32_t index);
    // For the library image (type 11): asks the user for an image of the current project's library and keeps its
    // identifier; false when none was chosen (or there is no library). Other types choose nothing and answer true.
    bool ChooseLibraryImage(int32_t type);
    void UpdateName();
    // A new popup of the sources (the caller deletes it): the fixed kinds, then submenus of the current clip's
    // layers, the current document's clips and the open documents; the item of the selected index is marked.
    cAIMenu* BuildMenu(int32_t selected);

    int32_t GetSourceWidth();
    int32_t GetSourceHeight();
    int32_t GetCorrectedHeight();
    void GetHotSpot(double& x, double& y);
    int32_t GetFrameCount();
    int32_t GetCurrentFrame();
    // The frame of the source at a time of the render context (before the source's own frame rate is applied);
    // a fraction of 0.5 or more names the second field.
    double MapTime(double time);
    int32_t FrameAt(double time);
    // A new image of the picture at the value's time (the caller frees it with cRGBABlock::Delete); the caller's
    // image is the picture of type 0. fieldFlag renders each field of an interlaced context at its own time;
    // keepHeight gives the source's height instead of the one corrected for pixel aspect. Null only when memory runs
    // out.
    cRGBABlock* GetImage(const cRGBABlock* callerImage, bool fieldFlag, bool keepHeight);

    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix);
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix);

    // Whether the value's reference resolves now (types without a reference always do).
    bool IsResolved();
    // The stored fields compared (the resolved references and the render context are not part of the value).
    bool operator==(const cImageSource& other) const;

    int32_t Type() const { return mType; }
    const cWString& Name() const { return mName; }
    int32_t Offset() const { return mOffset; }
    void SetOffset(int32_t offset) { mOffset = offset; }
    int32_t PreBehaviour() const { return mPreBehaviour; }
    int32_t Behaviour() const { return mBehaviour; }
    int32_t PostBehaviour() const { return mPostBehaviour; }
    void SetBehaviours(int32_t pre, int32_t inside, int32_t post) {
        mPreBehaviour = pre;
        mBehaviour = inside;
        mPostBehaviour = post;
    }
    bool FlipX() const { return mFlipX != 0; }
    bool FlipY() const { return mFlipY != 0; }
    void SetFlips(bool x, bool y) {
        mFlipX = x ? 1 : 0;
        mFlipY = y ? 1 : 0;
    }
    const cFilePath& Path() const { return mPath; }
    void SetPath(const cFilePath& path) { mPath = path; }
    double Time() const { return mTime; }
    void SetTime(double time) { mTime = time; }
    double PixelAspect() const { return mPixelAspect; }
    int32_t FieldMode() const { return mFieldMode; }
    double FrameRate() const { return mFrameRate; }
    int32_t LayerId() const { return mLayerId; }
    const cGUID& DocumentId() const { return mDocumentId; }
    const cGUID& LibraryId() const { return mLibraryId; }
    void SetLibraryId(const cGUID& id) { mLibraryId = id; }

    // Label texts of the behaviour popups and of the flips.
    static uint32_t BehaviourText(int32_t behaviour);
    static uint32_t PreBehaviourText(int32_t behaviour);
    static uint32_t PostBehaviourText(int32_t behaviour);
    static uint32_t FlipText(bool flipX, bool flipY);

private:
    cMultiProject* ResolveClip();
    cStoryboard* ResolveDocument();
    cLayer* ResolveLayer();
    bool ResolveLibraryImage();
    void ReleaseLibraryImage();
    int32_t FirstFrame();
    double Random(bool highBits);
    // The clip, layer or document picture at a time, into the result.
    bool RenderOwnRate(cRGBABlock& result, bool fieldFlag);
    bool RenderSourceFrame(int32_t frame, cRGBABlock& picture);
    void CopyPicture(const cRGBABlock& picture, cRGBABlock& result, bool fieldFlag) const;
    void ApplyFlips(cRGBABlock& result, bool fieldWise) const;

    int32_t mType = kTypeFilterInput;
    int32_t mLayerId = 0;
    cWString mName;
    int32_t mOffset = 0;
    int32_t mPreBehaviour = kBehaviourHold;
    int32_t mBehaviour = kBehaviourPlay;
    int32_t mPostBehaviour = kBehaviourHold;
    uint8_t mFlipX = 0;
    uint8_t mFlipY = 0;
    cFilePath mPath;
    double mPixelAspect = 1.0;
    int32_t mFieldMode = 0;
    double mFrameRate = 30.0;
    double mTime = 0.0;
    // Found again on use; never owned.
    cStoryboard* mDocument = nullptr;
    cMultiProject* mClip = nullptr;
    cLayer* mLayer = nullptr;
    cGUID mDocumentId;
    cGUID mLibraryId;
    // The entry of the current document's library that the library id named when last resolved, with one
    // reference; shared by the copies of the value.
    cLibraryImageObject* mLibraryImage = nullptr;
};

namespace nImageSource {
// Frees an image returned by cImageSource::GetImage; null is ignored.
void DeleteImage(cRGBABlock* image);
// The crossed-out picture of a source that cannot be shown, with its message, drawn over the whole image.
void DrawMissingSource(cRGBABlock& image, const cWString& message);
// Grey of an 8-bit mask into the whole image (nearest neighbour when the sizes differ), inverted when asked: each
// mask value v (or 255 - v) becomes the opaque pixel (v, v, v, 255).
void MaskToGrey(const cMask8Block& mask, cRGBABlock& image, bool inverted);
// The question of a library image: true with the chosen entry's identifier (id holds the current one on entry).
// Installed by the program (the image source chooser); until then nothing is chosen.
using tLibraryImageChooser = bool (*)(cLibraryImages* library, cGUID& id);
void SetLibraryImageChooser(tLibraryImageChooser chooser);
} // namespace nImageSource
