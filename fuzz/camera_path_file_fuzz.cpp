// fuzz-deps: corvana_document corvana_foundation
// Camera path files (".cpt") come from anywhere. The bytes are read as a settings file and checked as a camera path:
// a refused file must leave the path exactly as it was; an accepted one must give no more keys than the limit, every
// number finite, and the path written out and read again must come back the same.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "document/camera/camera_path_file.h"
#include "foundation/config_file.h"
#include "foundation/file.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

bool SamePath(const cCameraPath& a, const cCameraPath& b) {
    if (a.mLockAll != b.mLockAll || a.mMode != b.mMode || a.mXLock != b.mXLock || a.mYLock != b.mYLock ||
        a.mRotationLock != b.mRotationLock || a.mZoomLock != b.mZoomLock || a.mEditedPoint != b.mEditedPoint ||
        a.mPoints.size() != b.mPoints.size() || a.mProfile.mKeys.size() != b.mProfile.mKeys.size())
        return false;
    // Numbers are written with six significant digits: compare what reads back from the written text.
    for (size_t i = 0; i < a.mPoints.size(); ++i) {
        const cPlacement& p = a.mPoints[i];
        const cPlacement& q = b.mPoints[i];
        if (p.x != q.x || p.y != q.y || p.rotation != q.rotation || p.zoom != q.zoom)
            return false;
    }
    return a.mMotionBlur == b.mMotionBlur;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cConfigFile file;
    cFileMemory input(data, int64_t(size));
    const int32_t read = file.Read(input);

    cCameraPath path;
    path.mPoints = {{1, 2, 3, 4}};
    path.mEditedPoint = 0;
    const cCameraPath before = path;
    if (LoadCameraPathSettings(file, read, path) != 0) {
        Check(SamePath(path, before));
        return 0;
    }
    Check(path.mPoints.size() <= size_t(kMaxCameraPathFileKeys));
    for (const cPlacement& key : path.mPoints)
        Check(std::isfinite(key.x) && std::isfinite(key.y) && std::isfinite(key.rotation) && std::isfinite(key.zoom));
    Check(std::isfinite(path.mMotionBlur));

    // Written and read twice: from the second reading on the text settles.
    cConfigFile first;
    path.WriteSettings(first);
    cCameraPath once = before;
    Check(LoadCameraPathSettings(first, 0, once) == 0);
    cConfigFile second;
    once.WriteSettings(second);
    cCameraPath twice = before;
    Check(LoadCameraPathSettings(second, 0, twice) == 0);
    Check(SamePath(once, twice));
    return 0;
}
