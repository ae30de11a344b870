// fuzz-deps: corvana_tools corvana_formats corvana_document corvana_image corvana_config corvana_foundation
// Custom brush pictures (".dip") come with brush presets that users copy and share. Each input is read as a brush
// picture: a refused file must be named to the user in a warning; a brush that opens must hold at least one frame of
// its own size with premultiplied pixels, and written back and read again it must give the same frames. Inputs of
// up to 1 MiB, as the DEEP readers make frames only as large as the input could fill.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/custom_brush.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "fuzz/disk_store_setup.h"
#include "fuzz/image_fuzz.h"
#include "image/rgba_block.h"
#include "tools/custom_brush/custom_brush_files.h"

namespace {

using nImageFuzz::Check;
using nImageFuzz::CheckPremultiplied;

std::string gBrushFuzzWarnings;

void KeepBrushFuzzWarning(const cWString& message, const cWString&) {
    gBrushFuzzWarnings += std::string(cNarrowText(message).View());
    gBrushFuzzWarnings += "\n";
}

bool SameFrame(cCustomBrushImage* a, cCustomBrushImage* b, int32_t frame) {
    cRGBABlock first(a->Width(), a->Height());
    cRGBABlock second(b->Width(), b->Height());
    Check(a->CopyFrameTo(frame, &first) && b->CopyFrameTo(frame, &second));
    CheckPremultiplied(first);
    for (int32_t y = 0; y < first.Height(); ++y) {
        for (int32_t x = 0; x < first.Width(); ++x) {
            const cRGBAPixel& p = first.At(x, y);
            const cRGBAPixel& q = second.At(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    const std::string& folder = cFuzzDiskStore::Folder();
    cFuzzScratchFile& scratch = nImageFuzz::Scratch("brush");
    scratch.Write(data, size);
    nBase::nUserInteraction::SetWarningHook(&KeepBrushFuzzWarning);
    gBrushFuzzWarnings.clear();

    const cFilePath path(MultiByteToWString(scratch.Path().c_str(), 1));
    cCustomBrushImage* brush = ReadCustomBrushPicture(path);
    if (brush == nullptr) {
        Check(gBrushFuzzWarnings.find(scratch.Path()) != std::string::npos);
        return 0;
    }
    const int32_t frames = cCustomBrushImage::GetFrameCount(brush);
    Check(frames >= 1 && brush->Width() >= 1 && brush->Height() >= 1);
    Check(int64_t(brush->Width()) * brush->Height() <= 32 * int64_t(size));

    const cFilePath copy(MultiByteToWString((folder + "/copy.dip").c_str(), 1));
    gBrushFuzzWarnings.clear();
    Check(WriteCustomBrushPicture(brush, copy));
    cCustomBrushImage* back = ReadCustomBrushPicture(copy);
    Check(back != nullptr && gBrushFuzzWarnings.empty());
    Check(back->Width() == brush->Width() && back->Height() == brush->Height());
    Check(cCustomBrushImage::GetFrameCount(back) == frames);
    for (int32_t frame = 0; frame < frames; ++frame) {
        Check(SameFrame(brush, back, frame));
    }
    cCustomBrushImage::Release(back);
    cCustomBrushImage::Release(brush);
    return 0;
}
