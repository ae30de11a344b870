#pragma once
#include <cstdint>

#include "document/proxy_file.h"
#include "foundation/process_lock.h"

class cMultiProject;
class cProxyRenderJob;
class cRGBABlock;
class cStoryboard;

// Proxies: the frames of a clip kept composed ahead for playback. A clip owns one cProxyClip; the document owns the
// proxy thread (cProxyStoryboard) that brings them up to date. With the proxy mode on a clip gets a
// cProxyClipRender, which stores its frames in a proxy file and composes a frame again only when what it shows
// changed; with it off a cProxyClipRT, which stores nothing and composes every frame on demand.
class cProxyClip {
public:
    // A frame composed on demand when it is drawn.
    class cProxyImageClip : public cProxyFile::cProxyImage {
    public:
        cProxyImageClip(cMultiProject* clip, int32_t width, int32_t height, int32_t frame)
            : cProxyImage(width, height, frame), mClip(clip) {}
        // Composes the clip's frame with its background into the target; true.
        bool Draw(cRGBABlock* target) override;
        cMultiProject* mClip;
    };

    explicit cProxyClip(cMultiProject* clip = nullptr) : mClip(clip) {}
    virtual ~cProxyClip() = default;
    cProxyClip(const cProxyClip&) = delete;
    cProxyClip& operator=(const cProxyClip&) = delete;

    // The base composes on demand and stores nothing, as cProxyClipRT.
    // The frame ready to be drawn (the caller owns it); none when it cannot be had.
    virtual cProxyFile::cProxyImage* GetImage(int32_t frame) { return NewImageClip(frame); }
    virtual void Invalidate() {}
    // One step of background work: 0 nothing to do, 1 worked, 2 stored a frame.
    virtual int32_t Step(bool mayStart) {
        (void)mayStart;
        return 0;
    }
    // Brings the frame up to date now: true when it was composed.
    virtual bool Build(int32_t frame) {
        (void)frame;
        return false;
    }
    // Frames ready; the clip's last frame when nothing is stored.
    virtual int32_t GetReadyCount();
    virtual void DiscardJob() {}

    // An on-demand image of the frame, the frame's tiles of every layer brought into memory first; null without a
    // clip.
    cProxyImageClip* NewImageClip(int32_t frame);

    cMultiProject* mClip;
};

// Frames composed on demand; nothing is stored.
class cProxyClipRT : public cProxyClip {
public:
    explicit cProxyClipRT(cMultiProject* clip = nullptr) : cProxyClip(clip) {}
};

// Stored proxy frames, composed one layer per step by a render job from snapshots of the frame's images.
class cProxyClipRender : public cProxyClip {
public:
    explicit cProxyClipRender(cMultiProject* clip);
    ~cProxyClipRender() override;

    // A negative frame gives an on-demand image; otherwise the frame is built when out of date and its stored image
    // returned (none when it could not be stored).
    cProxyFile::cProxyImage* GetImage(int32_t frame) override;
    // The next scan starts again from frame 0; the document's proxy thread is asked to look again.
    void Invalidate() override;
    int32_t Step(bool mayStart) override;
    bool Build(int32_t frame) override;
    // Frames ready: all after a complete scan, else the count or an estimate sampled over at most about 51 frames.
    int32_t GetReadyCount() override;
    void DiscardJob() override;

    cProxyFileJPEG* File() const { return mFile; }
    // The image render jobs compose into: the document's proxy work image when it has the clip's size.
    cRGBABlock* WorkImage();

    uint8_t mRestart = 1;
    uint8_t mComplete = 0;
    int32_t mScanPosition = -1;
    cProxyRenderJob* mJob = nullptr;
    cProxyFileJPEG* mFile = nullptr;
    int32_t mReadyCount = 0;

private:
    void FindNextFrame();
    // A job for the frame; false when memory is short.
    bool StartJob(int32_t frame, const cProxyFrameKey& key);

    cRGBABlock* mOwnWorkImage = nullptr;
};

// The factory of rendering proxies, for SetClipProxyFactory.
cProxyClip* NewProxyClipRender(cMultiProject* clip);

// The document's proxy work: one step at a time, the current clip first. Its lock guards the renderers of the
// document's clips against the interface and playback threads.
class cProxyStoryboard {
public:
    explicit cProxyStoryboard(cStoryboard* document) : mDocument(document) {}
    virtual ~cProxyStoryboard() = default;
    cProxyStoryboard(const cProxyStoryboard&) = delete;
    cProxyStoryboard& operator=(const cProxyStoryboard&) = delete;

    void Rescan();
    bool IsIdle() const { return mIdle != 0; }
    uint8_t GetState() const { return mActive; }
    void Resume();
    // True when the work was active.
    bool Pause();
    // Drops the pending job of every clip of the document (nothing while idle).
    void DiscardJobs();
    // The proxy work of one turn of the thread: one step of the current clip, else of the first clip with work;
    // idle is set when none had any. True when a step worked.
    bool RunProxyStep();
    // Under the lock, the clip's proxy image of the frame (the caller owns it).
    cProxyFile::cProxyImage* GetClipImage(cMultiProject* clip, int32_t frame);
    // The clip's frames first .. end - 1 built now: 1, or 0 when stopped.
    int32_t BuildClipRange(cMultiProject* clip, int32_t first, int32_t end);
    // Frames ready over every clip of the document.
    int32_t GetReadyCount();

    nOS::cProcessLock mLock;
    cStoryboard* mDocument;
    uint8_t mActive = 0;
    uint8_t mIdle = 0; // set when every clip reported nothing to do
};
