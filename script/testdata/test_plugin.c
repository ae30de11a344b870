/* A PI_ plug-in for the host's tests. Built in several kinds (TEST_PLUGIN_<kind>); each call of an export appends a
 * line "<name> <event>" to the file named by CORVANA_TEST_PLUGIN_LOG, so that a test sees what was called, in which
 * order and with which arguments, across several plug-ins. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

#if defined(TEST_PLUGIN_UNDERSCORE)
#define PI(name) _PI_##name
#else
#define PI(name) PI_##name
#endif

typedef int64_t (*tHostCallback)(void* record, int32_t message, void* block, int64_t spare);

static char* Name(void* record) { return (char*)record + 144; }
static int32_t* Int(void* record, int offset) { return (int32_t*)((char*)record + offset); }
static tHostCallback Host(void* record) { return *(tHostCallback*)((char*)record + 288); }

static void Log(void* record, const char* format, ...) __attribute__((format(printf, 2, 3)));
#include <stdarg.h>
static void Log(void* record, const char* format, ...) {
    const char* path = getenv("CORVANA_TEST_PLUGIN_LOG");
    if (path == NULL)
        return;
    FILE* file = fopen(path, "a");
    if (file == NULL)
        return;
    fprintf(file, "%s ", Name(record));
    va_list args;
    va_start(args, format);
    vfprintf(file, format, args);
    va_end(args);
    fputc('\n', file);
    fclose(file);
}

EXPORT int32_t PI(Open)(void* record) {
#ifdef TEST_PLUGIN_NAME
    snprintf(Name(record), 128, "%s", TEST_PLUGIN_NAME);
#endif
#ifdef TEST_PLUGIN_HIDDEN
    ((uint8_t*)record)[392] |= 1;
#endif
    *Int(record, 136) = 1;
    *Int(record, 140) = 2;
    /* The host answers from inside PI_Open. */
    Log(record, "open host=%lld version=%d depth=%d", (long long)Host(record)(record, 1658, NULL, 0),
        *Int(record, 0), *Int(record, 8748));
#ifdef TEST_PLUGIN_REFUSE
    return 0;
#else
    return 1;
#endif
}

#ifndef TEST_PLUGIN_NOCLOSE
EXPORT void PI(Close)(void* record) { Log(record, "close"); }
#endif

#ifndef TEST_PLUGIN_MINIMAL
EXPORT void PI(About)(void* record) { Log(record, "about depth=%d", *Int(record, 8748)); }

EXPORT int32_t PI(Parameters)(void* record, const char* text) {
    Log(record, "parameters [%s] area=%d,%d,%d,%d", text != NULL ? text : "(null)", *Int(record, 324),
        *Int(record, 328), *Int(record, 332), *Int(record, 336));
    return 5;
}

EXPORT int32_t PI(Msg)(void* record, int32_t message, void* window, void* block) {
    (void)window;
    if (message == 320 && block != NULL)
        Log(record, "msg 320 [%s]", *(const char**)block);
    else
        Log(record, "msg %d depth=%d", message, *Int(record, 8748));
    return message + 1;
}

#ifndef TEST_PLUGIN_NOSEQUENCE
EXPORT int32_t PI(SequenceStart)(void* record, int32_t frames) {
    Log(record, "sequencestart %d", frames);
    return 1;
}
#endif

EXPORT void PI(SequenceFinish)(void* record) { Log(record, "sequencefinish"); }

EXPORT int32_t PI(Start)(void* record, double position, double step) {
    Log(record, "start %g %g", position, step);
#ifdef TEST_PLUGIN_STARTZERO
    return 0;
#else
    return 1;
#endif
}

/* Paints an opaque red 4 x 4 square at the top left of the current image through the host. */
EXPORT int32_t PI(Work)(void* record) {
    uint32_t pixels[16];
    for (int i = 0; i < 16; ++i)
        pixels[i] = 0xFFFF0000u;
    uint64_t block[7] = {(uint64_t)(uintptr_t)pixels, 0, 0, 4, 4, 0, 0};
    Log(record, "work painted=%lld", (long long)Host(record)(record, 141, block, 0));
    return 1;
}

EXPORT void PI(Finish)(void* record) { Log(record, "finish"); }
#endif
