#pragma once
// Test support: an ALSA device that keeps what it plays. For the object's life HOME and XDG_CONFIG_HOME name a
// private folder whose .asoundrc makes the PCM `name` ("!default" for ALSA's default device) the "file" plug-in over
// "null", which writes every frame it is given, raw, to a file. ALSA reads its configuration again at the start and at
// the end, so that neither the user's configuration nor this one outlives its scope.
#include <alsa/asoundlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"

class cAlsaFileDevice {
public:
    explicit cAlsaFileDevice(const std::string& name)
        : mHomeEnv("HOME", mHome.Path().c_str()), mXdgEnv("XDG_CONFIG_HOME", mHome.Path().c_str()),
          mRaw(mHome / "out.raw") {
        mReady = WriteTestFile(mHome / ".asoundrc", "pcm." + name + " {\n type file\n slave.pcm \"null\"\n file \"" +
                                                        mRaw + "\"\n format \"raw\"\n}\n");
        snd_config_update_free_global();
    }
    ~cAlsaFileDevice() { snd_config_update_free_global(); }
    cAlsaFileDevice(const cAlsaFileDevice&) = delete;
    cAlsaFileDevice& operator=(const cAlsaFileDevice&) = delete;

    // False when the configuration could not be written.
    bool IsReady() const { return mReady; }
    // The raw file, which the plug-in makes when the device opens and completes when it closes.
    const std::string& RawPath() const { return mRaw; }
    // The file's 16-bit samples in the machine's order.
    std::vector<int16_t> Samples16() const {
        const std::string bytes = ReadTestFile(mRaw);
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

private:
    cTempFolder mHome;
    cScopedEnv mHomeEnv;
    cScopedEnv mXdgEnv;
    std::string mRaw;
    bool mReady = false;
};
