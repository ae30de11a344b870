#pragma once
#include <cstdint>

#include "foundation/file_path.h"
#include "sound/sound_data.h"

// Opening sound files into playable sample data in the mixer format: first through FFmpeg's demuxers and decoders
// (compressed sound and the sound of movies), then through the external loader modules, then through the built-in
// decoders (RIFF WAVE read here, AIFF and the other formats of libsndfile), whose result is copied into a cache.
namespace nSound {

// A sound to be opened, as the clip readers and importers name one: a sound file.
class cSoundSource {
public:
    explicit cSoundSource(const cFilePath& path) : mPath(path) {}
    const cFilePath& GetPath() const { return mPath; }

private:
    cFilePath mPath;
};

// The sample data of a sound file with one reference for the caller, or null when no opener reads it. Unless
// forced, data already loaded from that path is shared.
cDataCache* GetSoundDataCache(const cFilePath& path, bool forced);

// Opens the file through FFmpeg; null when the file is missing, excluded by its extension, has no audio stream that
// decodes, or gives no frame, and then the result of the external loader modules.
cDataCache* OpenSoundWithMediaLibrary(const cFilePath& path);
namespace nSoundFilesTesting {
// Whether RIFF WAVE files get FFmpeg's full check that 16-bit PCM data is not a compressed stream (32 packets)
// instead of the program's check of the first packet; for tests that compare the two.
void SetFullWaveCodecProbe(bool full);
} // namespace nSoundFilesTesting

// True for files the media library is not asked about ("txt", "png", "exe", ... by extension, without regard to
// case).
bool IsExcludedFromMediaLibrary(const cFilePath& path);
// Appends decoded frames while a file streams in; false when the user asked to stop.
bool AppendStreamedAudio(cDataCache* cache, const void* bytes, int32_t frames);

// The external loader modules' audio readers: a cache in any integer PCM format, or null. Installed by the code
// that loads the modules; without one nothing is read.
using tExternalSoundLoader = cDataCache* (*)(const cFilePath& path);
void SetExternalSoundLoader(tExternalSoundLoader loader);

// Sample sizes the built-in decoders read.
enum eWaveEncoding : int32_t {
    kWaveEncodingPCM = 1,   // integer PCM: 8-bit unsigned, 16-, 24- or 32-bit signed
    kWaveEncodingFloat = 3, // IEEE floating point: 32 or 64 bits
};

// The sample format of a decoder's source, as a RIFF WAVE "fmt " chunk describes it.
struct cWaveFormat {
    int32_t encoding = 0; // eWaveEncoding, 0 for unknown
    int32_t channels = 0;
    int32_t samplingRate = 0;
    int32_t bitsPerSample = 0;
    int32_t blockAlign = 0;
};

// Decoded sound of a built-in decoder: interleaved integer PCM, owned.
class cDecodedSound {
public:
    cDecodedSound() = default;
    ~cDecodedSound();
    cDecodedSound(const cDecodedSound&) = delete;
    cDecodedSound& operator=(const cDecodedSound&) = delete;

    // Converts the buffer to another rate, channel count and bit depth; true when it holds that format afterwards
    // and at least one byte. On false the old buffer stays.
    bool ConvertPCM(int32_t samplingRate, int32_t channels, int32_t bits);
    // Takes a malloc'ed buffer; frees the old one.
    void Take(uint8_t* data, int32_t byteSize, int32_t channels, int32_t bits, int32_t samplingRate);
    void Free();

    uint8_t* data = nullptr;
    int32_t byteSize = 0;
    int32_t channelCount = 0;
    int32_t bitsPerChannel = 0;
    int32_t samplingRate = 0;
    int32_t frameCount = 0;
};

// Converts the source bytes (whole frames only) to 16-bit samples and then to the mixer format into `decoded`.
// False for a format that cannot be converted (no channel, a rate of 0, an unknown encoding or depth, a block size
// that does not match) or when nothing comes out.
bool DecodeToPCM16(cDecodedSound& decoded, const cWaveFormat& format, const uint8_t* bytes, int32_t count);
// Reads a RIFF WAVE file held in memory. The chunk walk stays inside both the RIFF size the file declares and the
// bytes there are; a data chunk that runs past the end is read as far as it goes. False for a damaged header.
bool DecodeWaveBytes(cDecodedSound& decoded, const uint8_t* bytes, int64_t size);
// Maps the file and reads it with DecodeWaveBytes.
bool DecodeWaveFile(cDecodedSound& decoded, const cFilePath& path);
// Reads AIFF and the other formats of libsndfile.
bool DecodeWithSoundFileLibrary(cDecodedSound& decoded, const cFilePath& path);

// The result of the built-in decoders in the mixer format, held in memory; copied into a cache at once.
class cDataMemory : public cData {
public:
    // Decodes the file (LoadFile); a file no decoder reads leaves the channel count 0.
    explicit cDataMemory(const cFilePath& path);
    ~cDataMemory() override;

    // 0, or 'osim' when no built-in decoder reads the file.
    int32_t LoadFile();

    // A new object that decodes the file again.
    cData* Clone() override;
    const cFilePath& GetPath() const override { return mPath; }
    int32_t GetChannelTypes() const override { return mChannelTypes; }
    int32_t GetChannelCount() const override { return mChannelCount; }
    int32_t GetBitsPerChannel() const override { return mBitsPerChannel; }
    int32_t GetSamplingRate() const override { return mSamplingRate; }
    int32_t GetSampleCount() const override { return mSampleCount; }
    int32_t ReadFrames(void* buffer, int32_t frameCount, int32_t& delivered, int32_t firstFrame) override;
    // Memory data is not reloaded: false.
    bool Reload() override { return false; }

private:
    cFilePath mPath;
    int32_t mChannelTypes = 0;
    int32_t mChannelCount = 0;
    int32_t mBitsPerChannel = 0;
    int32_t mSamplingRate = 0;
    int32_t mSampleCount = 0;
    const uint8_t* mSamples = nullptr;
    cDecodedSound* mDecoded = nullptr;
};

// What ReloadSoundFiles asks the user about a sound file that has moved. Installed by the program's windows; until
// then a missing file is skipped as not found.
struct cReloadSoundHooks {
    // The missing-file question over the path and the search list: 1 locate the file, 2 locate it and search its
    // folder for the others, 4 never ask again, anything else skip it.
    int32_t (*askMissingFile)(const cFilePath& missing, const cFilePathList& searchList) = nullptr;
    // The same question about a sound file that is there but cannot be read as a sound (a damaged header); null asks
    // it as missing.
    int32_t (*askDamagedFile)(const cFilePath& damaged, const cFilePathList& searchList) = nullptr;
    // The file browser for opening, titled with and started at the missing path; false when cancelled.
    bool (*chooseFile)(const cFilePath& missing, cFilePath& chosen) = nullptr;
};
void SetReloadSoundHooks(const cReloadSoundHooks& hooks);
// The installed questions (also asked by a track whose sound file is missing when it loads).
const cReloadSoundHooks& GetReloadSoundHooks();

// Reloads the sound files of the list: those that exist are read again; for a missing one (unless its data is stored
// in the project) the search list is tried and then, unless the list says not to prompt, the user is asked.
void ReloadSoundFiles(const cFilePathList& paths, cFilePathList& searchList);

} // namespace nSound
