#pragma once
#include <mutex>

class cFilePath;

namespace nSound {

// Plays one sound file at a time without making the caller wait: the file is read with the program's sound-file
// opener (GetSoundDataCache) and a thread of the player's own writes it to an output stream of the player's own
// (nPlatform::cPrivateWaveOut), which the system mixes with the program's shared output device: a document playing
// its sound meanwhile is not disturbed. A later sound stops the one still playing and takes its place. Any thread may
// call it.
class cSoundFilePlayer {
public:
    cSoundFilePlayer();
    // Stops the sound playing.
    ~cSoundFilePlayer();
    cSoundFilePlayer(const cSoundFilePlayer&) = delete;
    cSoundFilePlayer& operator=(const cSoundFilePlayer&) = delete;

    // Reads the file, opens the stream in its format and starts playing, stopping the sound playing before (whose
    // stream it takes over when the formats agree); returns at once without waiting for the sound. False, and the
    // sound playing before goes on, when no opener reads the file, it holds no frame, or the stream cannot be opened:
    // no ALSA device takes it (the silent sinks that CORVANA_AUDIO_SINK chooses are taken).
    bool Play(const cFilePath& path);
    // Ends the sound playing, dropping what the stream still holds of it, and closes the stream and lets go of the
    // sound's data. Nothing when nothing plays.
    void Stop();
    // True until the sound has been played to its end, that is until the stream has played what it was given (or
    // for a short while more when the device cannot say), or until it is stopped. The stream is closed by then.
    bool IsPlaying() const;

private:
    class cPlayThread;
    // Stops the thread and frees what the last sound held. With mLock held.
    void EndSound();

    std::mutex mLock; // Play and Stop, one at a time
    cPlayThread* mThread;
};

// The program's player of notification sounds: Play of one program-wide player.
bool PlaySoundFile(const cFilePath& path);
// Stops the program-wide player's sound and frees what it held; the program's end calls it before the sample store
// closes.
void StopSoundFile();

} // namespace nSound
