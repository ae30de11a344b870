#pragma once
#include <cstdint>
#include <vector>

#include "document/proxy_frame_key.h"
#include "foundation/process_lock.h"

class cDiskMapEntry;
class cFileMemory;
class cRGBABlock;

// JPEG quality of proxy frames (1 to 100, default 50).
int32_t GetProxyJPEGQuality();
void SetProxyJPEGQuality(int32_t quality);

// The JPEG coder of proxy strips: the image readers and writers install theirs. Without one nothing is coded, so no
// frame is stored and every proxy frame is composed on demand.
namespace nProxyFiles {
class cProxyCodecHooks {
public:
    virtual ~cProxyCodecHooks() = default;
    // Codes the image (B, G, R, A pixels; 4:2:0, fast DCT and upsampling) at the quality into the memory file.
    virtual bool Compress(const cRGBABlock& image, int32_t quality, cFileMemory& out) {
        (void)image;
        (void)quality;
        (void)out;
        return false;
    }
    // Decodes count coded bytes into the image, whose size is the picture's.
    virtual bool Decompress(const uint8_t* bytes, int32_t count, cRGBABlock* image) {
        (void)bytes;
        (void)count;
        (void)image;
        return false;
    }
};
cProxyCodecHooks& Hooks();
void InstallHooks(cProxyCodecHooks* hooks);
} // namespace nProxyFiles

// The stored frames of one clip's proxies, each with the key that says what it shows.
class cProxyFile {
public:
    // A frame ready to be drawn; the caller owns it.
    class cProxyImage {
    public:
        cProxyImage(int32_t width, int32_t height, int32_t frame) : mWidth(width), mHeight(height), mFrame(frame) {}
        virtual ~cProxyImage() = default;
        // Draws the frame into the target, which has the clip's width and height.
        virtual bool Draw(cRGBABlock* target) = 0;

        int32_t mWidth;
        int32_t mHeight;
        int32_t mFrame;
    };

    cProxyFile(int32_t width, int32_t height, int32_t fieldOrder, double pixelAspect)
        : mWidth(width), mHeight(height), mFieldOrder(fieldOrder), mPixelAspect(pixelAspect) {}
    virtual ~cProxyFile() = default;
    cProxyFile(const cProxyFile&) = delete;
    cProxyFile& operator=(const cProxyFile&) = delete;

    virtual cProxyImage* GetImage(int32_t frame) = 0;
    virtual const cProxyFrameKey* GetKey(int32_t frame) = 0;
    virtual bool Store(int32_t frame, const cRGBABlock& image, const cProxyFrameKey& key) = 0;
    virtual bool CopyFrame(int32_t from, int32_t to) = 0;
    virtual int32_t GetFrameCount() { return 0; }
    virtual void ClearFrom(int32_t start) { (void)start; }

    int32_t mWidth;
    int32_t mHeight;
    int32_t mFieldOrder;
    double mPixelAspect;
};

// Proxy frames as JPEG-coded strips of 96 rows, each strip one disk-map entry, coded and decoded strip by strip on
// the worker pool. Frames with equal content share their strips by reference. Every operation takes the file's lock
// for its whole run; an image handed out holds copies of the coded strips and decodes without the lock.
class cProxyFileJPEG : public cProxyFile {
public:
    static constexpr int32_t kStripRows = 96;

    class cImageJPEG : public cProxyImage {
    public:
        cImageJPEG(cProxyFileJPEG* file, int32_t width, int32_t height) : cProxyImage(width, height, -1), mFile(file) {}
        // Copies the coded strips of the frame (the caller holds the file's lock).
        void Load(int32_t frame);
        // Decodes every strip into its rows of the target in parallel; true.
        bool Draw(cRGBABlock* target) override;
        int32_t StripCount() const { return int32_t(mLengths.size()); }

        cProxyFileJPEG* mFile;
        std::vector<std::vector<uint8_t>> mBuffers;
        std::vector<int32_t> mLengths;
    };

    cProxyFileJPEG(int32_t width, int32_t height, int32_t fieldOrder, double pixelAspect);
    ~cProxyFileJPEG() override;

    // None for a frame outside the table or never stored.
    cImageJPEG* GetImage(int32_t frame) override;
    // The stored key, valid until the frame is stored, copied over or cleared; null without one.
    const cProxyFrameKey* GetKey(int32_t frame) override;
    // Codes the image (the file's size) into strips as the frame: true when every strip was stored. Otherwise the
    // frame's slot is left empty.
    bool Store(int32_t frame, const cRGBABlock& image, const cProxyFrameKey& key) override;
    // The frame `to` shares the strips and key of `from`, which must hold a frame.
    bool CopyFrame(int32_t from, int32_t to) override;
    int32_t GetFrameCount() override;
    void ClearFrom(int32_t start) override;
    // The strip entries of a stored frame (empty for none): for tests and measurements.
    std::vector<cDiskMapEntry*> GetStrips(int32_t frame);

private:
    struct cFrameRecord {
        std::vector<cDiskMapEntry*> strips;
        cProxyFrameKey key;
    };
    void FreeFrame(cFrameRecord* record);
    void ExtendTo(int32_t count);

    nOS::cProcessLock mLock;
    std::vector<cFrameRecord*> mFrames;
};
