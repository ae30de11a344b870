#pragma once
// The AfterEffects export: a JSON description of one clip (document camera, clip, camera path, layers with their
// timing) and, beside it, one image file per distinct image a layer exposes, in one folder per layer. A script on the
// compositing side reads the JSON and rebuilds the layers from the files it names.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/savers/builtin_savers.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"

class cFileFormatSaverStill;
class cLayer;
class cMultiProject;
struct cCameraPath;

class cSaverAE : public cSaverProjectFile {
public:
    // One distinct image of a layer: the clip frames at which an exposure of it starts (ascending), its file name
    // (relative to the layer folder, with the image extension), its first frame and its name.
    struct cInstance {
        std::vector<int32_t> frames;
        cWString fileName;
        int32_t firstFrame = 0;
        cWString name;
    };
    // One exported layer: the clip's layer (not owned), its folder name and its instances in creation order.
    struct cLayerEntry {
        cLayer* layer = nullptr;
        cWString folderName;
        std::vector<cInstance> instances;
    };

    cSaverAE();
    ~cSaverAE() override;

    // The path with the extension ".json".
    void SetOutputPath(const cWString& path) override;
    bool SaveClip(cMultiProject& clip, int32_t frame) override;
    // The JSON file, then the images: true when everything was written. A JSON file that cannot be written leaves
    // no image written; images that fail leave the JSON file and the images written so far.
    bool SaveProject(cMultiProject& clip) override;
    bool ConvertImage(cRGBABlock& image) override;
    bool IsMovie() override;
    bool HasWriter() override { return true; }

    void SetOnlyVisibleLayers(int32_t flag) { mOnlyVisibleLayers = flag; }
    void SetBackground(int32_t flag) { mBackground = flag; }
    // An empty text restores the default.
    void SetFolderPattern(const cWString& pattern);
    void SetFilePattern(const cWString& pattern);
    void SetExcludedNames(const cWStringList& names);
    // The still saver that writes the images: an id outside GetImageSaverIds gives PNG.
    void SetImageSaver(int32_t saverId);
    cFileFormatSaverStill* GetImageSaver() const { return mImageSaver; }

    static cWString GetDefaultFolderPattern();
    static cWString GetDefaultFilePattern();
    // BMP, PNG, TGA, JPEG and TIFF.
    static const std::vector<int32_t>& GetImageSaverIds();

    // The layer placeholders (%ln, %li, %di and their width forms) of the pattern replaced.
    static cWString ExpandFolderPattern(const cWString& pattern, int32_t exportIndex, int32_t position,
                                        const cWString& layerName);
    // The folder placeholders, then the instance placeholders (%in, %ii, %fi and their width forms) replaced.
    static cWString ExpandFilePattern(const cWString& pattern, int32_t exportIndex, int32_t position,
                                      const cWString& layerName, int32_t instanceIndex, int32_t firstFrame,
                                      const cWString& instanceName);

    // The JSON text of the clip, and the layer entries it describes; empty text when it cannot be made. The image
    // saver must be set.
    std::string BuildDescription(cMultiProject& clip, std::vector<cLayerEntry>& entries);
    // Writes the instances' images into the layer folders beside the JSON file: 0, or 'gaug' when an image could
    // not be saved or the user stopped.
    int32_t WriteLayerImages(cMultiProject& clip, const std::vector<cLayerEntry>& entries);

private:
    int32_t mOnlyVisibleLayers = 1;
    cWString mFolderPattern;
    cWString mFilePattern;
    cWStringList mExcludedNames;
    int32_t mBackground = 0;
    cFileFormatSaverStill* mImageSaver = nullptr; // owned
};

// The camera path's easing profile as text ("count current mode x y x y ... "): the effects library reads the stored
// profile keys. Installed by the program at start-up; the default names the straight rising profile.
void SetCameraProfileTextHook(cWString (*hook)(const cCameraPath& path));
cWString GetCameraProfileText(const cCameraPath& path);
