#pragma once
// The saver of the external saver modules: one saver format of a module library (id 1015 + n) writing whole
// animations, with sound, through the module interface.
#include <cstdint>

#include "formats/modules/module_interface.h"
#include "formats/savers/file_format_saver.h"

class cWStringList;

class cSaverExternal : public cFileFormatSaver {
public:
    // The module's format for id - 1015, or the first format when that id has none, with the option index stored for
    // its id; without any format the saver has no module and writes nothing. The options record shared by every
    // external saver is rebuilt from the module's allowed modes and loaded from the configuration.
    explicit cSaverExternal(int32_t id);
    // Stores the options and frees the module object.
    ~cSaverExternal() override;

    // The path's last component takes the module's extension (replacing the text after its last dot, or appended).
    void SetOutputPath(const cWString& path) override;
    bool BeginSave() override;
    // Hands the source's frames (and its sound, when it has any) to the module's Save; true when it answered 0.
    bool SaveAnimation(cMovieSource* source) override;
    // A module writes whole animations only: false.
    bool SaveImage(cRGBABlock& image, double pixelAspect) override;
    bool EndSave() override;
    // The module's answer; false without a module.
    bool SupportsSound() override;
    bool IsMovie() override;

    int32_t GetId() const { return mId; }
    bool HasModule() const { return mModule != nullptr; }
    // The id under which the module's option index is kept (the first format's when the id had none).
    int32_t GetOptionId() const { return mOptionId; }
    // The module's option names from the first on, stopping at the first missing or empty name or after `limit`;
    // none without a module.
    void GetOptionNames(cWStringList& names, int32_t limit) const;

private:
    cSaverFormat* mModule = nullptr;
    int32_t mId = 0;
    // The id whose option index is used (the first format's when the id had none).
    int32_t mOptionId = 0;
};

// The bit rate in bits per second handed to a module for a target size of `compression` megabytes over `seconds`,
// with 15 kilobytes per second kept for sound when there is any: 0 when the compression does not apply, the
// duration is not positive or nothing is left.
int32_t ExternalSaverBitRate(int32_t compression, double seconds, bool sound);

// Gives the saver registry the module formats (count, names, extensions, cSaverExternal for their ids) and the
// sound loader the loader modules. Called once at start-up.
void InstallExternalModules();
