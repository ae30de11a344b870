#pragma once
#include <cstdint>

class cRGBABlock;
namespace nBase::nUserInteraction {
class cProgressBarInterface;
}

// The movie writer behind the media stream library's saver (cSaverVBX): the library lives in a higher folder, which
// installs these at start-up. Until then create answers null and every movie save fails.
struct cMovieWriterHooks {
    // A new movie at the path; channels 0 means no sound. Null when the movie cannot be created.
    void* (*create)(const char* path, int32_t width, int32_t height, int32_t fieldOrder, double frameRate,
                    double pixelAspect, int32_t channels, int32_t bitsPerSample, int32_t sampleRate) = nullptr;
    // Appends one frame of the movie's size.
    bool (*putVideo)(void* writer, const cRGBABlock* image) = nullptr;
    // Appends interleaved 16-bit sample frames.
    bool (*putAudio)(void* writer, const void* samples, int64_t frames) = nullptr;
    // Completes the file, puts it in place and frees the writer.
    void (*finish)(void* writer) = nullptr;
};
void SetMovieWriterHooks(const cMovieWriterHooks& hooks);
const cMovieWriterHooks& GetMovieWriterHooks();

// The sample frames to have written after video frame i (from 0): sampleRate x (i + 1) / frameRate, truncated.
int64_t MovieSoundFramesAfter(int32_t frame, int32_t sampleRate, double frameRate);

// The progress of a movie save: shown with the localised title and the total while the object lives.
class cMovieSaverGauge {
public:
    cMovieSaverGauge(uint32_t title, int32_t total);
    ~cMovieSaverGauge();
    cMovieSaverGauge(const cMovieSaverGauge&) = delete;
    cMovieSaverGauge& operator=(const cMovieSaverGauge&) = delete;
    // True when the user asked to stop.
    bool Set(int32_t position);

private:
    nBase::nUserInteraction::cProgressBarInterface* mBar = nullptr;
};
