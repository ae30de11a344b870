#pragma once
#include <cstdint>
#include <vector>

#include "foundation/wide_string.h"

class cFileFormatSaver;

// The savers the user can choose: display name and numeric id per row. The id is what the rest of the program
// stores and passes around; CreateSaver turns an id into a new saver object.
class cSaverInfo {
public:
    cSaverInfo(const cWString& name, int32_t id) : mName(name), mId(id) {}
    virtual ~cSaverInfo();
    // A new saver for the row's id, owned by the caller.
    virtual cFileFormatSaver* CreateSaver();

    cWString mName;
    int32_t mId = 0;
};

// Saver ids.
constexpr int32_t kSaverIdILBM = 2;
constexpr int32_t kSaverIdTGA = 3;
constexpr int32_t kSaverId6RN = 4;
constexpr int32_t kSaverIdJPEG = 5;
constexpr int32_t kSaverIdSUN = 7;
constexpr int32_t kSaverIdBMP = 8;
constexpr int32_t kSaverIdPCX = 9;
constexpr int32_t kSaverIdSoftimage = 10;
constexpr int32_t kSaverIdPNG = 11;
constexpr int32_t kSaverIdPSD = 12;
constexpr int32_t kSaverIdCineon = 13;
constexpr int32_t kSaverIdVPB = 14;
constexpr int32_t kSaverIdTIFF = 15;
constexpr int32_t kSaverIdSGI = 16;
constexpr int32_t kSaverIdDPX = 17;
constexpr int32_t kSaverIdDeep = 1001;
constexpr int32_t kSaverIdFLI = 1002;
constexpr int32_t kSaverIdGIF = 1003;
constexpr int32_t kSaverIdVBX = 1005;
constexpr int32_t kSaverIdDPS = 1008;
constexpr int32_t kSaverIdAVIBasic = 1117;
constexpr int32_t kSaverIdExternalFirst = 1015;
constexpr int32_t kSaverIdExternalLast = 1115;

// The registry, built on the first call and kept for the run (collect external formats before).
const std::vector<cSaverInfo*>& GetSaverInfoList();
// A new saver for the id, owned by the caller: the registry's classes and id 4; an external module's id below the
// number of collected external formats; any other id a DEEP saver. Null only when memory runs out.
cFileFormatSaver* CreateSaver(int32_t id);
// Whether saving in the id's format can succeed: a saver class of its own exists and has its writer (the DEEP saver
// that CreateSaver makes for an unknown id does not count).
bool SaverHasWriter(int32_t id);

// Higher folders that own a saver class (the media stream library's movie saver, the external modules) install its
// factory for the id; it replaces the built-in class of that id. Null removes it.
typedef cFileFormatSaver* (*tSaverFactory)(int32_t id);
void SetSaverFactory(int32_t id, tSaverFactory factory);

// The external saver formats collected from the module folders: their count, the name and extension of format n
// (counting from 0), and a factory for id 1015 + n. Installed by the modules' owner; the default has none.
struct cExternalSaverFormats {
    int32_t (*count)() = nullptr;
    cWString (*name)(int32_t n) = nullptr;
    cWString (*extension)(int32_t n) = nullptr;
    tSaverFactory create = nullptr;
};
void SetExternalSaverFormats(const cExternalSaverFormats& formats);
const cExternalSaverFormats& GetExternalSaverFormats();

// Whether the DPS video board is present (its registry row); the default answers false.
void SetDpsBoardPresentHook(bool (*present)());

// Sets the current saver's options from an alpha save kind (0 Guess, 1 PreMultiply, 2 NoPreMultiply/UnMultiply,
// 3 NoAlpha, 4 AlphaOnly, 5 AlphaBinary); returns the alpha save mode the options gave before the change.
int32_t SetCurrentSaverAlphaMode(int32_t kind);

// Drops the registry so that the next request builds it again (tests).
void ResetSaverInfoList();
