/* Module libraries for the tests of the external modules, written in C against the module interface. One of the
 * TEST_MODULE_* names chooses what a build exports:
 * - LOADER: a loader of ".tmov" text files "TMOV width height frames rate [sound]": frame i is the colour
 *   (blue i, green 100, red 200); with "sound" one second of mono 16-bit sound at 22050 Hz, every sample 1000;
 * - SAVER: a saver exporting both "CreateSaverFormat" and "CreateSaverFormat0", writing a text record of what the
 *   program passed, with the first and the centre pixel of every frame (extension "tmov", options "fast" and
 *   "small");
 * - NUMBERED: savers "CreateSaverFormat0", "CreateSaverFormat1" and "CreateSaverFormat3";
 * - OLD: a loader built against another interface version;
 * - NOTHING: a library that exports only its interface version;
 * - BADTABLE: a loader whose object carries a table of another version. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "formats/modules/module_interface.h"

#define EXPORT __attribute__((visibility("default")))

EXPORT uint32_t GetModuleInterfaceVersion(void) {
#ifdef TEST_MODULE_OLD
    return kModuleInterfaceVersion + 1;
#else
    return kModuleInterfaceVersion;
#endif
}

#if defined(TEST_MODULE_LOADER) || defined(TEST_MODULE_OLD) || defined(TEST_MODULE_BADTABLE)

typedef struct cTestLoader {
    cLoaderFormat base;
    int open;
    int width, height, frames, sound;
    double rate;
} cTestLoader;

static void LoaderDestroy(cLoaderFormat* self, int32_t release) {
    if (release)
        free(self);
}

static int32_t LoaderOpen(cLoaderFormat* self, const char* path) {
    cTestLoader* loader = (cTestLoader*)self;
    FILE* file = fopen(path, "r");
    if (file == NULL)
        return 0;
    char sound[16] = "";
    const int got = fscanf(file, "TMOV %d %d %d %lf %15s", &loader->width, &loader->height, &loader->frames,
                           &loader->rate, sound);
    fclose(file);
    loader->sound = got == 5 && strcmp(sound, "sound") == 0;
    loader->open = got >= 4;
    return loader->open;
}

static void LoaderClose(cLoaderFormat* self) {
    ((cTestLoader*)self)->open = 0;
}

static const char* LoaderDescription(cLoaderFormat* self) {
    return "Test movies 1.0";
}

static int32_t LoaderAudio(cLoaderFormat* self, cLoaderAudioSequence* sequence, int32_t channels, int32_t bits,
                           int32_t rate) {
    cTestLoader* loader = (cTestLoader*)self;
    if (!loader->open || !loader->sound)
        return 0;
    sequence->channels = 1;
    sequence->bitsPerSample = 16;
    sequence->sampleRate = 22050;
    return 1;
}

static int32_t LoaderFrames(cLoaderFormat* self, cLoaderFrameSequence* sequence) {
    cTestLoader* loader = (cTestLoader*)self;
    if (!loader->open)
        return 0;
    sequence->width = loader->width;
    sequence->height = loader->height;
    sequence->fieldOrder = 0;
    sequence->frameCount = loader->frames;
    sequence->frameRate = loader->rate;
    sequence->pixelAspect = 1.0;
    return 1;
}

static int32_t LoaderReadFrame(cLoaderFormat* self, int32_t index, const cFrameBuffer* buffer) {
    cTestLoader* loader = (cTestLoader*)self;
    if (!loader->open || index < 0 || index >= loader->frames)
        return 0;
    const uint32_t colour = 0xff000000u | 200u << 16 | 100u << 8 | (uint32_t)(index & 0xff);
    for (int64_t i = 0; i < (int64_t)buffer->width * buffer->height; ++i)
        buffer->pixels[i] = colour;
    return 1;
}

static int32_t LoaderReadAudio(cLoaderFormat* self, cAudioBlock* block) {
    int16_t samples[1050];
    for (int i = 0; i < 1050; ++i)
        samples[i] = 1000;
    for (int i = 0; i < 21; ++i)
        if (!block->functions->Write(block, samples, 1050))
            return 0;
    return 1;
}

#ifdef TEST_MODULE_BADTABLE
#define LOADER_VERSION (kModuleInterfaceVersion + 6)
#else
#define LOADER_VERSION kModuleInterfaceVersion
#endif

static const cLoaderFormatFunctions kLoaderFunctions = {
    LOADER_VERSION,  sizeof(cLoaderFormatFunctions), LoaderDestroy, LoaderOpen,      LoaderClose, LoaderDescription,
    LoaderAudio,     NULL,                           LoaderFrames,  LoaderReadFrame, LoaderReadAudio};

EXPORT cLoaderFormat* CreateLoaderFormat(void) {
    cTestLoader* loader = (cTestLoader*)calloc(1, sizeof(cTestLoader));
    if (loader != NULL)
        loader->base.functions = &kLoaderFunctions;
    return &loader->base;
}

#endif

#if defined(TEST_MODULE_SAVER) || defined(TEST_MODULE_NUMBERED)

typedef struct cTestSaver {
    cSaverFormat base;
    int number;
    int option;
    char name[32];
} cTestSaver;

static void SaverDestroy(cSaverFormat* self, int32_t release) {
    if (release)
        free(self);
}

static const char* SaverExtension(cSaverFormat* self) {
    return "tmov";
}

static const char* SaverName(cSaverFormat* self) {
    return ((cTestSaver*)self)->name;
}

static const char* SaverOptionName(cSaverFormat* self, int32_t index) {
    static const char* const kOptions[] = {"fast", "small"};
    return index >= 0 && index < 2 ? kOptions[index] : NULL;
}

static void SaverSetOption(cSaverFormat* self, int32_t index) {
    ((cTestSaver*)self)->option = index;
}

static const char* SaverDescription(cSaverFormat* self) {
    return ((cTestSaver*)self)->name;
}

/* Writes the frame sequence's fields, the first pixel of each frame, the sound's fields and one sample, the option
 * and the bit rate. */
static int32_t SaverSave(cSaverFormat* self, const char* path, cSaverFrameSequence* frames, cSaverAudioSequence* sound,
                         int32_t option, int32_t bitRate) {
    FILE* file = fopen(path, "w");
    if (file == NULL)
        return -1;
    fprintf(file, "TMOV %d %d %d %g\n", frames->width, frames->height, frames->frameCount, frames->frameRate);
    fprintf(file, "option %d set %d bitrate %d\n", option, ((cTestSaver*)self)->option, bitRate);
    uint32_t* pixels = (uint32_t*)calloc((size_t)frames->width * (size_t)frames->height + 1, 4);
    const cFrameBuffer buffer = {frames->width, frames->height, pixels};
    int32_t result = 0;
    for (int32_t i = 0; i < frames->frameCount && pixels != NULL; ++i) {
        if (!frames->functions->GetFrame(frames, i, &buffer)) {
            result = -2;
            break;
        }
        fprintf(file, "frame %d %08x %08x\n", i, pixels[0],
                pixels[(size_t)(frames->height / 2) * (size_t)frames->width + (size_t)(frames->width / 2)]);
    }
    free(pixels);
    if (sound != NULL) {
        int16_t samples[8] = {0};
        int32_t delivered = 0;
        sound->functions->Read(sound, samples, 2, &delivered, 0);
        fprintf(file, "sound %d %d %d %d %d %d delivered %d\n", sound->channels, sound->two, sound->bitsPerSample,
                sound->bytesPerFrame, sound->totalFrames, sound->sampleRate, delivered);
    }
    fclose(file);
    return result;
}

static int32_t SaverUsesBitRate(cSaverFormat* self) {
    return 1;
}

static int32_t SaverSupportsSound(cSaverFormat* self) {
    return 1;
}

static int32_t SaverAllowedModes(cSaverFormat* self) {
    return 0x103;
}

static const cSaverFormatFunctions kSaverFunctions = {
    kModuleInterfaceVersion, sizeof(cSaverFormatFunctions), SaverDestroy,     NULL,     SaverExtension, SaverName,
    SaverOptionName,         SaverSetOption,                SaverDescription, SaverSave, SaverUsesBitRate,
    SaverSupportsSound,      SaverAllowedModes};

static cSaverFormat* NewSaver(int number) {
    cTestSaver* saver = (cTestSaver*)calloc(1, sizeof(cTestSaver));
    if (saver == NULL)
        return NULL;
    saver->base.functions = &kSaverFunctions;
    saver->number = number;
    saver->option = -7;
    snprintf(saver->name, sizeof(saver->name), "Test saver %d", number);
    return &saver->base;
}

#ifdef TEST_MODULE_SAVER
EXPORT cSaverFormat* CreateSaverFormat(void) {
    return NewSaver(9);
}
EXPORT cSaverFormat* CreateSaverFormat0(void) {
    return NewSaver(0);
}
#else
EXPORT cSaverFormat* CreateSaverFormat0(void) {
    return NewSaver(0);
}
EXPORT cSaverFormat* CreateSaverFormat1(void) {
    return NewSaver(1);
}
EXPORT cSaverFormat* CreateSaverFormat3(void) {
    return NewSaver(3);
}
#endif

#endif
