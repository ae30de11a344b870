#pragma once
/* The interface between the program and its external loader and saver modules: shared libraries in the folders
 * "plugins/loader" and "plugins/saver" that add movie formats. It is plain C, so a module may be built with any
 * compiler and language that can export C functions; no C++ object layout crosses the boundary.
 *
 * A module library exports, with C linkage:
 * - "GetModuleInterfaceVersion", returning kModuleInterfaceVersion of the header it was built against; a library
 *   without it, or with another version, is refused;
 * - loaders: "CreateLoaderFormat"; savers: "CreateSaverFormat", or the numbered series "CreateSaverFormat0",
 *   "CreateSaverFormat1", ... (stopping at the first missing number), one saver format each.
 * A creation function takes no arguments and returns a new object, or null. Every object begins with a pointer to
 * its table of operations; a table begins with the interface version and its own size in bytes, and every
 * operation in it must be set (the reserved ones excepted). The program frees an object through its Destroy
 * operation with the argument 1. The version, the size and Destroy keep their places in every version of this
 * interface, so that an object of another version can still be freed; the scan makes one object of every creation
 * function and refuses a library whose objects do not match.
 *
 * Truth values are int32_t: non-zero is true. Texts are narrow, NUL-terminated UTF-8 and stay owned by the module
 * (valid until the object is destroyed). Pixels are 32 bits, bytes B G R A, premultiplied, rows top to bottom
 * without gaps. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { kModuleInterfaceVersion = 1 };

/* A picture passed between the program and a module: width x height pixels. */
typedef struct cFrameBuffer {
    int32_t width;
    int32_t height;
    uint32_t* pixels;
} cFrameBuffer;

/* A record that carries only a table pointer the receiver does not call (kept so that the offsets below hold). */
typedef struct cRecordFunctions {
    uint32_t version;
    uint32_t size;
} cRecordFunctions;

/* Filled by a loader, zeroed by the program first. */
typedef struct cLoaderFrameSequence {
    const cRecordFunctions* functions; /* 0 */
    int32_t width;                     /* 8 */
    int32_t height;                    /* 12 */
    int32_t fieldOrder;                /* 16 */
    int32_t frameCount;                /* 20 */
    double frameRate;                  /* 24 */
    double pixelAspect;                /* 32 */
} cLoaderFrameSequence;

/* Filled by a loader, zeroed by the program first; the program reads channels, bits and rate only. */
typedef struct cLoaderAudioSequence {
    const cRecordFunctions* functions; /* 0 */
    int32_t channels;                  /* 8 */
    int32_t reserved12;                /* 12 */
    int32_t bitsPerSample;             /* 16 */
    int32_t reserved20;                /* 20 */
    int32_t reserved24;                /* 24 */
    int32_t sampleRate;                /* 28 */
} cLoaderAudioSequence;

/* The program's sample store given to a loader's ReadAudio. */
typedef struct cAudioBlock cAudioBlock;
typedef struct cAudioBlockFunctions {
    uint32_t version;
    uint32_t size;
    void (*Destroy)(cAudioBlock* self, int32_t free);
    /* Appends interleaved samples in the format the loader announced; false when the store cannot take them. */
    int32_t (*Write)(cAudioBlock* self, const void* samples, int32_t frames);
} cAudioBlockFunctions;
struct cAudioBlock {
    const cAudioBlockFunctions* functions;
};

/* A loader object: one file opened for its frames and its sound. Operations in slot order. */
typedef struct cLoaderFormat cLoaderFormat;
typedef struct cLoaderFormatFunctions {
    uint32_t version;
    uint32_t size;
    void (*Destroy)(cLoaderFormat* self, int32_t free);     /* slot 0 */
    int32_t (*Open)(cLoaderFormat* self, const char* path); /* slot 1 */
    void (*Close)(cLoaderFormat* self);                     /* slot 2 */
    const char* (*GetDescription)(cLoaderFormat* self);     /* slot 3: shown after "loader " */
    /* slot 4: true when the file has sound; channels, bits and rate are what the program would like. */
    int32_t (*GetAudioSequence)(cLoaderFormat* self, cLoaderAudioSequence* sequence, int32_t channels, int32_t bits,
                                int32_t sampleRate);
    void (*Reserved5)(void);                                                              /* slot 5: never called */
    int32_t (*GetFrameSequence)(cLoaderFormat* self, cLoaderFrameSequence* sequence);     /* slot 6 */
    int32_t (*ReadFrame)(cLoaderFormat* self, int32_t index, const cFrameBuffer* buffer); /* slot 7 */
    int32_t (*ReadAudio)(cLoaderFormat* self, cAudioBlock* block);                        /* slot 8 */
} cLoaderFormatFunctions;
struct cLoaderFormat {
    const cLoaderFormatFunctions* functions;
};

/* The frames a saver writes, made by the program. */
typedef struct cSaverFrameSequence cSaverFrameSequence;
typedef struct cSaverFrameSequenceFunctions {
    uint32_t version;
    uint32_t size;
    void (*Destroy)(cSaverFrameSequence* self, int32_t free);
    /* Fills the module's buffer (of the sequence's width and height) with the frame; non-zero when delivered. */
    int32_t (*GetFrame)(cSaverFrameSequence* self, int32_t index, const cFrameBuffer* buffer);
} cSaverFrameSequenceFunctions;
struct cSaverFrameSequence {
    const cSaverFrameSequenceFunctions* functions; /* 0 */
    int32_t width;                                 /* 8 */
    int32_t height;                                /* 12 */
    int32_t fieldOrder;                            /* 16: always 0 */
    int32_t frameCount;                            /* 20 */
    double frameRate;                              /* 24 */
    double pixelAspect;                            /* 32 */
    /* The program's own fields follow. */
};

/* The sound a saver writes, made by the program when the frames have sound. */
typedef struct cSaverAudioSequence cSaverAudioSequence;
typedef struct cSaverAudioSequenceFunctions {
    uint32_t version;
    uint32_t size;
    void (*Destroy)(cSaverAudioSequence* self, int32_t free);
    /* Fills the buffer with frames 16-bit sample frames from first on; *delivered receives how many. */
    void (*Read)(cSaverAudioSequence* self, int16_t* buffer, int32_t frames, int32_t* delivered, int32_t first);
} cSaverAudioSequenceFunctions;
struct cSaverAudioSequence {
    const cSaverAudioSequenceFunctions* functions; /* 0 */
    int32_t channels;                              /* 8 */
    int32_t two;                                   /* 12: always 2 */
    int32_t bitsPerSample;                         /* 16 */
    int32_t bytesPerFrame;                         /* 20 */
    double start;                                  /* 24: seconds */
    int32_t totalFrames;                           /* 32 */
    int32_t sampleRate;                            /* 36 */
    /* The program's own fields follow. */
};

/* A saver object: one format that writes whole animations. Operations in slot order. */
typedef struct cSaverFormat cSaverFormat;
typedef struct cSaverFormatFunctions {
    uint32_t version;
    uint32_t size;
    void (*Destroy)(cSaverFormat* self, int32_t free);               /* slot 0 */
    void (*Reserved1)(void);                                         /* slot 1: never called */
    const char* (*GetExtension)(cSaverFormat* self);                 /* slot 2: without the dot */
    const char* (*GetName)(cSaverFormat* self);                      /* slot 3: the display name */
    const char* (*GetOptionName)(cSaverFormat* self, int32_t index); /* slot 4: null or empty ends the list */
    void (*SetOption)(cSaverFormat* self, int32_t index);            /* slot 5: -1 for none */
    const char* (*GetDescription)(cSaverFormat* self);               /* slot 6: shown after "saver " */
    /* slot 7: 0 for success. sound is null when the frames have none; option -1 for none; bitRate 0 when unused. */
    int32_t (*Save)(cSaverFormat* self, const char* path, cSaverFrameSequence* frames, cSaverAudioSequence* sound,
                    int32_t option, int32_t bitRate);
    int32_t (*UsesBitRate)(cSaverFormat* self);     /* slot 8 */
    int32_t (*SupportsSound)(cSaverFormat* self);   /* slot 9 */
    int32_t (*GetAllowedModes)(cSaverFormat* self); /* slot 10: the save-mode mask, low byte */
} cSaverFormatFunctions;
struct cSaverFormat {
    const cSaverFormatFunctions* functions;
};

typedef uint32_t (*tGetModuleInterfaceVersion)(void);
typedef cLoaderFormat* (*tCreateLoaderFormat)(void);
typedef cSaverFormat* (*tCreateSaverFormat)(void);

#ifdef __cplusplus
}
#endif
