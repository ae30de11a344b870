#pragma once
#include <cstdint>
#include <vector>

#include "foundation/file_path.h"
#include "foundation/wide_string.h"

class cAIMenu;
class cConfigFile;
class cRGBABlock;

// A sprite picture with a hot spot, delivered frame by frame: an image file (a still, a numbered sequence or a movie),
// a clip of the open documents, or the built-in soft spot. Copies share the opened picture, which is freed with the
// last of them. A file that has moved is looked for in the search folders the reader adds.
class cSequenceSource {
public:
    static constexpr int32_t kTypeSpot = 0;
    static constexpr int32_t kTypeFile = 7;
    // 2001 + i: clip i of the program's list of clips.
    static constexpr int32_t kTypeClip = 2001;
    static constexpr int32_t kTypeClipEnd = 3000;

    // Hot-spot modes: where SetHotSpotMode places the hot spot on a picture of w x h.
    static constexpr int32_t kHotSpotCentre = 0;
    static constexpr int32_t kHotSpotTopLeft = 1;
    static constexpr int32_t kHotSpotTopRight = 2;
    static constexpr int32_t kHotSpotBottomRight = 3;
    static constexpr int32_t kHotSpotBottomLeft = 4;
    static constexpr int32_t kHotSpotUser = 5;
    static constexpr int32_t kHotSpotLeft = 6;
    static constexpr int32_t kHotSpotRight = 7;
    static constexpr int32_t kHotSpotTop = 8;
    static constexpr int32_t kHotSpotBottom = 9;

    // Side of the built-in spot.
    static constexpr int32_t kSpotSize = 64;

    // The built-in spot with its hot spot at the centre.
    cSequenceSource();
    cSequenceSource(const cSequenceSource& other);
    cSequenceSource& operator=(const cSequenceSource& other);
    virtual ~cSequenceSource();

    // Appends the folder unless an equal path is already listed.
    void AddSearchFolder(const cFilePath& folder);
    int32_t SearchFolderCount() const { return static_cast<int32_t>(mSearchFolders.size()); }

    const cWString& GetName() const { return mName; }
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    int32_t GetFrameCount() const;
    void GetHotSpot(double& x, double& y, double& third) const;
    // The hot spot the user placed (mode 5 keeps it when the picture changes).
    void SetHotSpot(double x, double y);
    void SetHotSpotMode(int32_t mode);
    // The frame (limited to the picture's frames); the image belongs to the shared picture and stays valid until
    // the next frame is read or the picture is freed. Null only when memory runs out.
    cRGBABlock* GetFrame(int32_t index);

    // Names an image file or a clip (see the .cpp); returns true.
    bool Set(int32_t type, int32_t clipId, int32_t layerId, const cWString& fileName, bool force);
    // The popup's choice; false when the user declined to use a clip that was never saved.
    bool SelectType(int32_t index, bool force);
    void UpdateName();
    // A new popup (the caller deletes it): the spot, an image file, and a submenu of the program's clips.
    static cAIMenu* BuildMenu(int32_t selected);

    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix);
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix);

    // The stored fields compared (type, ids, file name, hot-spot mode and hot spot).
    bool operator==(const cSequenceSource& other) const;
    // Whether the two share one opened picture.
    bool SharesPictureWith(const cSequenceSource& other) const { return mPicture == other.mPicture; }

    int32_t Type() const { return mType; }
    int32_t ClipId() const { return mClipId; }
    int32_t LayerId() const { return mLayerId; }
    const cWString& FileName() const { return mFileName; }
    int32_t HotSpotMode() const { return mHotSpotMode; }

    // The first existing place of a file name among the folders (see the .cpp); the name itself when it exists, and
    // also when none of the places does.
    static cWString FindFile(const cWString& fileName, const std::vector<cFilePath>& folders);

private:
    struct cPicture;
    void ReleasePicture();
    void OpenPicture();

    cWString mName;
    int32_t mType = kTypeSpot;
    int32_t mClipId = 0;
    int32_t mLayerId = 0;
    cWString mFileName;
    cPicture* mPicture = nullptr;
    int32_t mHotSpotMode = kHotSpotCentre;
    double mHotSpotX = 32.0;
    double mHotSpotY = 32.0;
    double mHotSpotThird = 0.0;
    std::vector<cFilePath> mSearchFolders;
};
