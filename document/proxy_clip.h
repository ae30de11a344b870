#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "document/proxy_file.h"
#include "foundation/process_lock.h"
#include "foundation/thread.h"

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
    // returned (an on-demand image when it could not be stored).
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

// Whether the documents' proxy threads may run. The program allows them once its main loop runs, which holds them
// while it handles input; without that permission Resume only marks the work active and the proxies are brought up
// to date by the callers themselves (RunProxyStep, the synchronous builds, GetClipImage). Off by default; turning it
// off ends every running proxy thread (user-interface thread).
void AllowProxyThreads(bool allowed);
bool AreProxyThreadsAllowed();

// The document's proxy thread, named "cProxyStoryboard": it brings the proxies of the document's clips up to date
// in the background, one step (one layer of one frame) at a time, the current clip first, and does the disk map's
// idle housekeeping when it has no proxy work. Its lock guards the renderers of the document's clips against the
// interface and playback threads.
class cProxyStoryboard : public nOS::cThread {
public:
    explicit cProxyStoryboard(cStoryboard* document);
    // Ends the thread (waiting for the step in progress) before the document's clips go.
    ~cProxyStoryboard() override;
    cProxyStoryboard(const cProxyStoryboard&) = delete;
    cProxyStoryboard& operator=(const cProxyStoryboard&) = delete;

    // The thread's loop: proxy steps while active, the disk map's housekeeping otherwise, until a stop or a wake.
    void Run() override;

    void Rescan();
    bool IsIdle() const { return mIdle.load() != 0; }
    uint8_t GetState() const { return mActive.load(); }
    // Makes the work active, starting the thread first when threads are allowed and it is not running.
    void Resume();
    // True when the work was active. Once it returns no step runs until the next Resume.
    bool Pause();
    // Clears the active flag under the lock, as Pause; what the input routing calls before every event it hands on.
    bool Interrupt() { return Pause(); }
    // Drops the pending job of every clip of the document (nothing while idle).
    void DiscardJobs();
    // The proxy work of one turn of the thread: one step of the current clip, else of the first clip with work;
    // idle is set when none had any. True when a step worked.
    bool RunProxyStep();
    // Under the lock, the clip's proxy image of the frame (the caller owns it).
    cProxyFile::cProxyImage* GetClipImage(cMultiProject* clip, int32_t frame);
    // Under the lock, the image of the clip that covers the storyboard frame, at its own frame; none without a clip.
    cProxyFile::cProxyImage* GetStoryboardImage(int32_t storyboardFrame);
    // The clip's frames first .. end - 1 built now under a progress bar: 1, or 0 when the user cancelled.
    int32_t BuildClipRange(cMultiProject* clip, int32_t first, int32_t end);
    // The storyboard frames first .. end - 1 built now under a progress bar: false when the user cancelled. Nothing
    // to do (true at once) while idle.
    bool BuildStoryboardRange(int32_t first, int32_t end);
    // Frames ready: of the current clip when playback plays it alone, else over every clip of the document.
    int32_t GetReadyCount();
    // Waits until the thread has gone idle, or the thread is not running, or the time passed: true when idle.
    bool WaitUntilIdle(double seconds);
    // Waits until the thread's loop has taken that many proxy steps since construction, or the thread went idle or
    // stopped, or the time passed: true when it took them.
    bool WaitForSteps(int64_t count, double seconds);

    nOS::cProcessLock mLock;
    cStoryboard* mDocument;
    std::atomic<uint8_t> mActive{0};
    std::atomic<uint8_t> mIdle{0}; // set when every clip reported nothing to do

private:
    // After a step or a change of idle: wakes those waiting in WaitUntilIdle.
    void Signal();

    std::mutex mSignalMutex;
    std::condition_variable mSignal;
    std::atomic<int64_t> mSteps{0};
};
