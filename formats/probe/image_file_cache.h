#pragma once
#include <cstdint>

#include "formats/probe/image_format_registry.h"

class cFilePath;
class cRGBABlock;

// The program-wide cache of image-file information, keyed by the path's text without regard to case. A path is
// probed when first asked about and again only when its modification time changes. Every query holds the cache's
// one lock for its whole run, file reading included, so it may be called from any thread.

// True when the file is a readable image or animation. Width 0, height 0 and format -1 are written first (each
// pointer may be null); after the stale check and the full probe, a valid file's width, height and format.
bool ProbeImageFile(const cFilePath& path, int32_t* width, int32_t* height, int32_t* format);
// Stale check and full probe; sets the record's format to -1, then copies the whole information when valid.
bool GetImageFileInfo(const cFilePath& path, cImageFileInfo* info);
// No stale check; the quick probe (no movie readers) if not yet done. When valid copies the information and gives
// true; otherwise false with the record untouched.
bool GetQuickImageFileInfo(const cFilePath& path, cImageFileInfo* info);
// No stale check and no probing beyond making the entry: -1 missing; 1 probed and valid or animated; 2 animated;
// 0 otherwise.
int32_t GetImageFileStatus(const cFilePath& path);
// A new image owned by the caller, or null. Mode 0: the stored thumbnail (after the stale check). Mode 1: as 0,
// else the whole picture, which then becomes the stored thumbnail. Mode 2: as 0, but a path never seen gets no
// entry and gives null.
cRGBABlock* GetImageFileThumbnail(const cFilePath& path, int32_t mode);
// The thumbnail stored in an IFF file ("XS24" or "TINY" chunk of a "PBM ", "ILBM", "DEEP" or "CRVP" form), else the
// project thumbnail hook's answer; null when there is none. Takes no lock.
cRGBABlock* LoadEmbeddedThumbnail(const cFilePath& path);
// Frees every entry.
void ClearImageFileInfoCache();
// A new cleared image of the thumbnail size of a w x h picture of pixel aspect a in a square of n, or null.
cRGBABlock* NewThumbnailImage(int32_t w, int32_t h, int32_t n, double a);

// The stored thumbnail of a project file (a new image owned by the caller) or null. The project formats install it;
// until then every file gives null. With the 16 bytes every project file begins with, a file whose head is already
// read and begins otherwise is not opened again for it (its answer would be null).
using tProjectThumbnailHook = cRGBABlock* (*)(const cFilePath& path);
void SetProjectThumbnailHook(tProjectThumbnailHook hook, const uint8_t* firstBytes = nullptr);

// The number of entries, for tests of the cache's keying.
int32_t ImageFileInfoCacheCount();
