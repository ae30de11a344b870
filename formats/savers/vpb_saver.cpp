/*
 * Saves one picture as a VPB file, writing to a temporary path first and reporting success only if
 * the final commit succeeds. The saver's mode decides both the pixel preparation and the writer.
 */
#include <memory>

#include "formats/codecs/safe_save_file.h"
#include "formats/codecs/vpb_file.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/saver_mode.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

bool cSaverVPB::WriteImageTo(const cWString& path, cRGBABlock& image) {
    if (path.IsEmpty())
        return false;
    const int32_t mode = mOptions->GetMode();
    std::unique_ptr<cRGBABlock> copy;
    // PrepareImage gets a clone so that the caller's pixels stay unchanged; in other modes copy
    // stays null.
    if (mode == cSaverMode::kModeRGBA || mode == cSaverMode::kModeAlphaGrey) {
        copy.reset(cRGBABlock::Clone(&image));
        if (!copy || !copy->HasPixels())
            return false;
        mOptions->PrepareImage(*copy);
    }
    // Written beside the target and renamed over it; the picture is named after the target.
    const cNarrowText target(path);
    cSafeSaveFile file;
    if (!file.Open(cFilePath(path)))
        return false;
    const char* temporary = file.TemporaryPath().c_str();
    // RGBA can dereference copy unchecked, since that mode always made one above.
    const bool written = mode == cSaverMode::kModeRGBA ? VpbSaveWithKey(temporary, *copy, target.Data())
                                                       : VpbSave(temporary, copy ? *copy : image, target.Data());
    if (!written) {
        file.Discard();
        return false;
    }
    return file.Commit();
}
