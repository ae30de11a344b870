#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "document/pack_slot.h"
#include "foundation/pointer_array.h"
#include "foundation/process_lock.h"
#include "foundation/wide_string.h"

class cDiskMapEntry;
class cFilePathList;
class cRGBABlock;
namespace nOS {
class cParallelProcess;
}

// The frames behind a packed animation source: an image sequence or movie opened from a file, or any object that
// renders numbered frames. The source owns it and deletes it with itself.
class cPackFrameSource {
public:
    virtual ~cPackFrameSource() = default;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    // Frame n into an image of the source's size; false when the frame cannot be delivered.
    virtual bool GetFrame(int32_t frame, cRGBABlock* image) = 0;
    // True when GetFrame may run on several threads at once, each thread with an image of its own (every frame is a
    // file of its own).
    virtual bool ReadsFramesConcurrently() const { return false; }
};

// What the packed sources need from the image-file readers and the panels above them. The defaults open nothing
// and never ask: a missing file is skipped.
namespace nPackSources {
class cPackSourceHooks {
public:
    virtual ~cPackSourceHooks() = default;
    // The file (a regular file, checked by the caller) as a frame source: a picture with its numbered siblings, an
    // animation or a movie. The caller has set the alpha load mode. Null when it cannot be read.
    virtual cPackFrameSource* OpenFile(const char* path) {
        (void)path;
        return nullptr;
    }
    // The user is asked for a file that stands in for a missing one, the folders searched given: 1 use the chosen
    // file, 2 use it and search its folder for the next missing files, 3 skip this one, 4 skip this and every further
    // missing file without asking. 0 when nobody could be asked (no screen): this and every further missing file
    // are skipped and named in the list of missing files, as are those after a 4; files the user answered about are
    // not named again. The default asks nobody.
    virtual int32_t AskAlternativePath(const cWString& missing, const cFilePathList& folders, cWString& chosen) {
        (void)missing;
        (void)folders;
        (void)chosen;
        return 0;
    }
    // The files of the file's numbered sequence that frames 0 to last need and that cannot be found, added to the
    // list (the file itself exists).
    virtual void ListMissingSequenceFiles(const char* path, int32_t last, std::vector<cWString>& missing) {
        (void)path;
        (void)last;
        (void)missing;
    }
};
cPackSourceHooks& Hooks();
void InstallHooks(cPackSourceHooks* hooks);
} // namespace nPackSources

// A packed animation source: image-list entries refer to its frame slots by counted references instead of holding
// tiles, and a slot's pixels are made on demand by loading a source frame and fitting it into the clip (another
// number of frames, another field order, centred, optionally turned a quarter and blended between neighbours). Its
// own recursive lock guards every decode; the image store may hold its lock while taking this one, never the
// reverse. Every source joins one process-wide list; the last released reference deletes it.
class cPackAnimParent : public nOS::cProcessLock {
public:
    static constexpr int32_t kPreviewSize = 96;
    // Bytes of one record of the "PRTL" chunk and of its path field.
    static constexpr int32_t kRecordSize = 4212;
    static constexpr int32_t kPathBytes = 4096;

    // The form over a file: opened on first use under the alpha load mode.
    cPackAnimParent(const cWString& path, int32_t alphaMode, int32_t first, int32_t last, int32_t sourceWidth,
                    int32_t sourceHeight, int32_t sourceFieldMode, int32_t targetWidth, int32_t targetHeight,
                    int32_t targetFieldMode, int32_t slotCount, int32_t blend, int32_t rotation);
    // The form over a frame source, which it owns from now on.
    cPackAnimParent(cPackFrameSource* source, int32_t alphaMode, int32_t first, int32_t last, int32_t sourceWidth,
                    int32_t sourceHeight, int32_t sourceFieldMode, int32_t targetWidth, int32_t targetHeight,
                    int32_t targetFieldMode, int32_t slotCount, int32_t blend, int32_t rotation);
    virtual ~cPackAnimParent();
    cPackAnimParent(const cPackAnimParent&) = delete;
    cPackAnimParent& operator=(const cPackAnimParent&) = delete;

    // The address of slot i (null outside the slots).
    static tPackSlot GetItem(cPackAnimParent* parent, int32_t i);
    // The source a slot reference belongs to and the slot's index.
    static cPackAnimParent* OfSlot(tPackSlot slot);
    static int32_t IndexOfSlot(tPackSlot slot);

    int32_t SlotCount() const { return mSlotCount; }
    int32_t SourceFrameCount() const { return mSourceFrameCount; }
    int32_t ReferenceCount() const { return mReferenceCount.load(); }
    int32_t SourceId() const { return mSourceId; }
    const cWString& Path() const { return mPath; }
    bool IsBlended() const { return mBlend != 0; }
    void SetInterpolate(bool on) { mInterpolate = on ? 1 : 0; }
    // The source frame whose pixels the frame image holds (-1 for none).
    int32_t DecodedFrame() const { return mDecodedFrame; }

    // Renders slot a into the image: opacity < 0 replaces the image (the parts outside the picture cleared), else
    // the picture is blended over it with the opacity and paint mode. 1, or 0 when the source is not open, the slot
    // is outside the source or a frame cannot be loaded.
    int32_t RenderSlot(int32_t a, cRGBABlock* image, int32_t opacity, int32_t mode);
    // RenderSlot replacing the image, for a slot rendered for the last time (its image is about to be stored): when
    // the slot is its source frame as it stands, of the image's size, the frame is read straight into the image
    // rather than through the frame image, which then holds no frame (no second picture is kept).
    int32_t TakeSlot(int32_t a, cRGBABlock* image);
    // The slot's preview fitted to the image; null (the image cleared) without one.
    cRGBABlock* GetPreview(int32_t a, cRGBABlock* image);
    // Whether the slot's preview has been made.
    bool HasPreview(int32_t a) const;

    // The fields of one "PRTL" record, the path as narrow text cut to fit its field with its terminator.
    void BuildRecord(uint8_t* record) const;

    // Runs `render` on this thread, which renders slots of this source (RenderSlot) one after the other, usually in
    // rising order. When the slots show the source's frames one for one and the frames can be read on several
    // threads at once, the other participants of a run of the worker pool meanwhile read the frames after the one
    // rendered last, a few ahead, each into an image of its own: a slot rendered then takes its frame ready-made,
    // and whatever the frame's reader warned about is shown then, on this thread, as if it had read the frame
    // itself. A frame asked for out of order is read as usual. Other threads rendering meanwhile read as usual.
    void RenderWithReadAhead(const std::function<void()>& render);

private:
    struct cReadAhead;
    friend int32_t ReadPackSources(cFileInterface&, cMultiProject*, int64_t, const cFilePathList*,
                                   std::vector<cWString>*);
    friend int32_t WritePackSources(cFileInterface&, const cMultiProject&);
    friend void MarkPackSlotInUse(tPackSlot);
    friend void ResetPackUsage();

    void Init(int32_t alphaMode, int32_t first, int32_t last, int32_t sourceWidth, int32_t sourceHeight,
              int32_t sourceFieldMode, int32_t targetWidth, int32_t targetHeight, int32_t targetFieldMode,
              int32_t slotCount, int32_t blend, int32_t rotation);
    bool Open();
    bool LoadFrame(int32_t n);
    bool LoadField(int32_t fieldIndex, int32_t& field);
    bool EnsureBlendImage();
    bool Average(double b, double c, int32_t slot, int32_t field);
    bool Interpolate(double x, int32_t slot, int32_t field);
    void MakePreview(int32_t a, const cRGBABlock* picture, int32_t sourceField);
    void FillBorders(cRGBABlock* image) const;
    void DrawPicture(const cRGBABlock* picture, cRGBABlock* image, int32_t sourceField, int32_t targetRows,
                     int32_t opacity, int32_t mode) const;
    int32_t RenderBlended(int32_t a, cRGBABlock* image, int32_t opacity, int32_t mode);
    void PlaceOrigin(int32_t& x0, int32_t& y0) const;
    // Frame n of the source into the frame image: taken from the read-ahead when it runs for this thread, else read.
    bool ReadFrame(int32_t n);
    // A job of RenderWithReadAhead's pool run (user: the read-ahead): the owner's renders, the others read ahead.
    static void RunReadAheadJob(nOS::cParallelProcess* process, int32_t first, int32_t last, void* user);

    struct cPreview {
        int32_t length = 0;
        cDiskMapEntry* entry = nullptr;
    };

public:
    cWString mPath;
    int32_t mFromFile = 0;
    int32_t mFirstFrame = 0;
    int32_t mLastFrame = 0;
    int32_t mSourceFieldMode = 0;
    int32_t mTargetFieldMode = 0;
    int32_t mReserved[2] = {0, 0};
    int32_t mAlphaMode = 0;
    int32_t mNeedsOpen = 0;
    cPackFrameSource* mSource = nullptr;
    std::atomic<int32_t> mReferenceCount{0};
    int32_t mSourceWidth = 0;
    int32_t mSourceHeight = 0;
    int32_t mTargetWidth = 0;
    int32_t mTargetHeight = 0;
    int32_t mSourceFrameCount = 0;
    int32_t mSlotCount = 0;
    cRGBABlock* mFrameImage = nullptr;
    cRGBABlock* mBlendImage = nullptr;
    cRGBABlock* mSpareImage = nullptr;
    cPointerArray mSlots;
    cPreview* mPreviews = nullptr;
    int32_t mDecodedFrame = -1;
    int32_t mBlendKey[2] = {0, 0};
    int32_t mPreviewWidth = kPreviewSize;
    int32_t mPreviewHeight = kPreviewSize;
    int32_t mUsage = 0;
    int32_t mSourceId = 0;
    int32_t mBlend = 0;
    int32_t mRotation = 0;
    uint8_t mQuarterTurn = 0;
    uint8_t mInterpolate = 0;
    // The read-ahead of a RenderWithReadAhead in progress (guarded by this source's lock).
    cReadAhead* mReadAhead = nullptr;
};

// Every source no image-list entry refers to deleted, at program end; a referenced one goes with its last reference.
void FreeAllPackSources();
// Every source's usage back to 0 and the in-use registry emptied.
void ResetPackUsage();
// The list of all sources (cPackAnimParent*, in creation order). Callers on the interface thread only.
const cPointerArray& GetPackSourceList();
// The reference count of the slot's source; for null the sum over every source.
int32_t GetPackReferenceCount(tPackSlot slot);
// The slot n places further in the same source (null when that leaves the slots).
tPackSlot PackSlotOffset(tPackSlot slot, int32_t n);
// The slot count of the slot's source (0 for null).
int32_t PackSlotCount(tPackSlot slot);
