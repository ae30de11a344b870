/* A stand-in for a DPS board library, for the binding's tests: a PI_ plug-in that exports the nine board functions
 * (all but DPSConfig in the DPS_TEST_NOCONFIG kind). Its parameters entry and the writer's functions write a line
 * each ("dps parameters [text]", "dps create ...", "dps frame", "dps close") into the file named by
 * CORVANA_TEST_PLUGIN_LOG; the reading functions answer fixed values the tests look for. */
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#define EXPORT __attribute__((visibility("default")))

static int gMovie;
static int gWriter;

EXPORT int32_t PI_Open(void* record) {
    (void)record;
    return 1;
}

EXPORT void PI_Close(void* record) { (void)record; }

static void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void Log(const char* format, ...) {
    const char* path = getenv("CORVANA_TEST_PLUGIN_LOG");
    FILE* file = path != NULL ? fopen(path, "a") : NULL;
    if (file == NULL)
        return;
    va_list args;
    va_start(args, format);
    vfprintf(file, format, args);
    va_end(args);
    fputc('\n', file);
    fclose(file);
}

EXPORT int32_t PI_Parameters(void* record, const char* text) {
    (void)record;
    Log("dps parameters [%s]", text != NULL ? text : "(null)");
    return 1;
}

EXPORT int32_t DPSAvailable(void) { return 7; }

EXPORT void* DPSFileCreate(const char* path, int32_t frames, int32_t width, int32_t height, double rate, double aspect,
                           int32_t fieldMode, int32_t channels, int32_t sampleRate, int32_t bits) {
    Log("dps create %s %d %dx%d %.3f %.3f %d %d %d %d", path != NULL ? "path" : "null", frames, width, height, rate,
        aspect, fieldMode, channels, sampleRate, bits);
    /* More than 1000 frames is refused. */
    return frames > 0 && frames <= 1000 && width > 0 && height > 0 ? &gWriter : NULL;
}

EXPORT int32_t DPSSaveFrame(void* writer, void* image) {
    Log("dps frame");
    return writer == &gWriter && image != NULL;
}

EXPORT void DPSSaveClose(void* writer) { Log("dps close %s", writer == &gWriter ? "writer" : "null"); }

EXPORT int32_t DPSIsMovieSequence(const char* path, int32_t* width, int32_t* height, int32_t* frames,
                                  int32_t* fieldOrder, double* rate, double* aspect) {
    (void)path;
    *width = 720;
    *height = 576;
    *frames = 50;
    *fieldOrder = 1;
    *rate = 25.0;
    *aspect = 1.0926;
    return 1;
}

EXPORT void* DPSOpenMovie(const char* path) { return path != NULL ? &gMovie : NULL; }

EXPORT int32_t DPSMovieGetFrame(void* reader, int32_t index, void* image) {
    return reader == &gMovie && image != NULL ? index + 1 : 0;
}

EXPORT void DPSCloseMovie(void* reader) { (void)reader; }

#ifndef DPS_TEST_NOCONFIG
EXPORT void DPSConfig(void* image, double rate) {
    (void)image;
    (void)rate;
}
#endif
