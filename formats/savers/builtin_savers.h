#pragma once
#include <cstdint>

#include "formats/savers/file_format_saver.h"

class cSaverMode;
struct cDeepWriter;

// The built-in savers. Callers create them by id through the registry (CreateSaver); the classes are named here
// for the registry and for tests. Each class has one options record for the run, loaded by its constructor and
// stored by its destructor.

// What distinguishes the built-in classes: id, configuration identifier, extension (with its dot), and the options
// record of the class.
struct cSaverDescription {
    int32_t id;
    const char* identifier;
    const char16_t* extension;
    cSaverMode* options;
};

// A still saver over the program's image writer of its format: every file is written to a temporary file beside the
// target and renamed over it when complete. A format without a writer answers false.
class cSaverStillFile : public cFileFormatSaverStill {
public:
    explicit cSaverStillFile(const cSaverDescription& description);
    ~cSaverStillFile() override;
    void SetOutputPath(const cWString& path) override;
    bool BeginSave() override { return true; }
    bool EndSave() override { return true; }
    bool SaveImage(cRGBABlock& image, double pixelAspect) override;
    // BMP, PNG, Targa and TIFF write a copy whose alpha is multiplied by the matte (a mask of the image's size; false
    // for another size); the other formats drop the matte.
    bool SaveImageWithMatte(cRGBABlock& image, double pixelAspect, cMask8Block* matte) override;
    // Writes the palette's colours as an image (the writers reduce it again to the same table).
    bool SavePalettedImage(cPalette& palette) override;
    bool CanWriteConcurrently() override;
    bool WriteImageTo(const cWString& path, cRGBABlock& image) override;
    // PNG and Targa, and the formats with a registered image writer.
    bool HasWriter() override;
    int32_t GetId() const { return mDescription.id; }

protected:
    bool WritePalettedImageTo(const cWString& path, cPalette& palette);
    // Targa by the options' Mode: 24 or 32 bits, grey, or colour-mapped (palette, and alpha as grey).
    bool WriteTargaTo(const cWString& path, cRGBABlock& image);
    const cSaverDescription& mDescription;
};

// A movie saver of the formats that keep all frames in one file. Without a writer of its own it answers false.
class cSaverMovieFile : public cFileFormatSaver {
public:
    explicit cSaverMovieFile(const cSaverDescription& description);
    ~cSaverMovieFile() override;
    void SetOutputPath(const cWString& path) override;
    bool BeginSave() override { return true; }
    bool EndSave() override { return true; }
    bool SaveAnimation(cMovieSource* source) override;
    bool SaveImage(cRGBABlock& image, double pixelAspect) override;
    bool HasWriter() override { return false; }
    int32_t GetId() const { return mDescription.id; }

protected:
    const cSaverDescription& mDescription;
};

// A whole-clip export; without a writer of its own it answers false.
class cSaverProjectFile : public cFileFormatSaverProject {
public:
    explicit cSaverProjectFile(const cSaverDescription& description);
    ~cSaverProjectFile() override;
    void SetOutputPath(const cWString& path) override;
    bool BeginSave() override { return true; }
    bool EndSave() override { return true; }
    bool SaveAnimation(cMovieSource* source) override;
    bool SaveImage(cRGBABlock& image, double pixelAspect) override;
    bool SaveClip(cMultiProject& clip, int32_t frame) override;
    bool HasWriter() override { return false; }
    int32_t GetId() const { return mDescription.id; }

protected:
    const cSaverDescription& mDescription;
};

// The DEEP animation saver (also the saver of unknown ids).
class cSaverDeep : public cSaverMovieFile {
public:
    cSaverDeep();
    bool SaveAnimation(cMovieSource* source) override;
    bool SaveImage(cRGBABlock& image, double pixelAspect) override;
    bool HasWriter() override { return true; }
};

#define CORVANA_STILL_SAVER(name)                                                                                      \
    class name : public cSaverStillFile {                                                                              \
    public:                                                                                                            \
        name();                                                                                                        \
    };
#define CORVANA_MOVIE_SAVER(name)                                                                                      \
    class name : public cSaverMovieFile {                                                                              \
    public:                                                                                                            \
        name();                                                                                                        \
    };
CORVANA_STILL_SAVER(cSaverTGA)
CORVANA_STILL_SAVER(cSaverSUN)
CORVANA_STILL_SAVER(cSaverPNG)
CORVANA_STILL_SAVER(cSaverTIFF)
CORVANA_STILL_SAVER(cSaverSGI)
CORVANA_STILL_SAVER(cSaverSoftimage)
CORVANA_STILL_SAVER(cSaver6RN)
#undef CORVANA_STILL_SAVER
#undef CORVANA_MOVIE_SAVER

// BMP and PCX by the options' Mode, on a copy the options prepared: a palette (8-bit indexed with a colour map), RGBA
// (32 bits) or colour (24 bits). The bodies live in formats/savers/still_mode_savers.cpp.
class cSaverBMP : public cSaverStillFile {
public:
    cSaverBMP();
    bool WriteImageTo(const cWString& path, cRGBABlock& image) override;
    bool SavePalettedImage(cPalette& palette) override;
    bool HasWriter() override { return true; }
};
class cSaverPCX : public cSaverStillFile {
public:
    cSaverPCX();
    bool WriteImageTo(const cWString& path, cRGBABlock& image) override;
    bool SavePalettedImage(cPalette& palette) override;
    bool HasWriter() override { return true; }
};

// JPEG of a copy the options prepared, at the options' compression as quality.
class cSaverJPG : public cSaverStillFile {
public:
    cSaverJPG();
    bool WriteImageTo(const cWString& path, cRGBABlock& image) override;
    bool HasWriter() override { return true; }
    // For previews: the options applied to the image in place, then the image replaced by its JPEG coding decoded
    // again, so that it shows what the compression does. Answers true.
    bool ConvertImage(cRGBABlock& image) override;
};

// Cineon: the options prepare a copy, which the writer stores with the target's name in its header.
class cSaverCINEON : public cSaverStillFile {
public:
    cSaverCINEON();
    bool WriteImageTo(const cWString& path, cRGBABlock& image) override;
};

// DPX: the header records the frame's place in the sequence being saved and the sequence's length (those the saver
// holds outside a sequence: 0 and 0 before any), and the target's name.
class cSaverDPX : public cSaverStillFile {
public:
    cSaverDPX();
    bool WriteImageTo(const cWString& path, cRGBABlock& image) override;
};

// ILBM pictures by the Mode: a palette (8-bit indexed with a colour map), RGBA (32 bits, the prepared alpha in planes
// 24-31) or colour (24 bits). The bodies live in formats/savers/ilbm_fli_savers.cpp.
class cSaverILBM : public cSaverStillFile {
public:
    cSaverILBM();
    bool WriteImageTo(const cWString& path, cRGBABlock& image) override;
    bool SavePalettedImage(cPalette& palette) override;
};

// FLC animations: every frame reduced to the FLI save setting's colours; with the palette setting 2 one palette
// over all frames, gathered in a first pass.
class cSaverFLI : public cSaverMovieFile {
public:
    cSaverFLI();
    bool SaveAnimation(cMovieSource* source) override;
    bool SaveImage(cRGBABlock& image, double pixelAspect) override;
    bool HasWriter() override { return true; }
};

// Movies through the media stream library (".avi" and the codecs chosen for it), with the source's sound. The
// bodies live in formats/savers/movie_saver.cpp; the library's writer comes through the movie writer hooks there.
class cSaverVBX : public cSaverMovieFile {
public:
    cSaverVBX();
    bool SaveAnimation(cMovieSource* source) override;
    bool SaveImage(cRGBABlock& image, double pixelAspect) override;
    bool SupportsSound() override { return true; }
    // Only once the media stream library installed its movie writer.
    bool HasWriter() override;
};

// VPB pictures by the options' Mode: colour and key for RGBA, the prepared copy's colour for alpha as grey, the
// caller's image for the rest. The bodies live in formats/savers/vpb_saver.cpp.
class cSaverVPB : public cSaverStillFile {
public:
    cSaverVPB();
    bool WriteImageTo(const cWString& path, cRGBABlock& image) override;
    bool HasWriter() override { return true; }
};

// GIF animations (and a one-frame source as a still GIF) through the GIF writer, whose settings it sets from its
// options before each save. The bodies live in formats/savers/gif_saver.cpp.
class cSaverGif : public cSaverMovieFile {
public:
    cSaverGif();
    bool SaveAnimation(cMovieSource* source) override;
    bool SaveImage(cRGBABlock& image, double pixelAspect) override;
    bool HasWriter() override { return true; }
    // SaveAnimation with the options' dither, colour count and Palette set to the given ones for the call.
    bool SaveWithPalette(cMovieSource* source, bool dither, int32_t count, int32_t palette);
};

// Layered Photoshop documents (formats/savers/psd_saver.cpp): an image is written flat, a frame source with one
// layer per frame, a clip at a frame with one layer per clip layer, a whole clip with one layer per drawing.
class cSaverPS : public cSaverProjectFile {
public:
    cSaverPS();
    bool SaveAnimation(cMovieSource* source) override;
    bool SaveImage(cRGBABlock& image, double pixelAspect) override;
    bool SaveClip(cMultiProject& clip, int32_t frame) override;
    bool SaveProject(cMultiProject& clip) override;
    // The image is written as it is.
    bool ConvertImage(cRGBABlock& image) override;
    bool HasWriter() override { return true; }
};

// The options record of a built-in saver id (the DEEP record for ids without a class); for tests and the options
// entry.
cSaverMode& GetBuiltinSaverOptions(int32_t id);
// The configuration identifier of a built-in saver id's class; null for other ids.
const char* GetBuiltinSaverIdentifier(int32_t id);
