// fuzz-deps: corvana_tools corvana_formats corvana_document corvana_image corvana_config corvana_foundation
// Custom brush pictures (".dip") come with brush presets that users copy and share. Each input is read as a brush
// picture: a refused file must be named to the user in a warning; a brush that opens must hold at least one frame of
// its own size with premultiplied pixels, and written back and read again it must give the same frames. An input that
// begins with "[CRV Tool]" is a whole preset instead: the settings up to its first NUL byte, the picture after it,
// both put in the presets folder and read by a custom brush tool as the program reads its tool files; a tool that
// refuses them must have said why, and one that takes them holds a brush. Inputs of up to 1 MiB, as the DEEP readers
// make frames only as large as the input could fill.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/config_access.h"
#include "document/custom_brush.h"
#include "document/image_list.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "fuzz/config_set_setup.h"
#include "fuzz/disk_store_setup.h"
#include "fuzz/image_fuzz.h"
#include "image/rgba_block.h"
#include "tools/custom_brush/custom_brush_files.h"
#include "tools/custom_brush/custom_brush_tool.h"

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

// The frames of a brush picture as a list, for a brush whose frames were unloaded (the program installs the image
// formats' reader; this target has the brush file reader only).
cImageList* LoadBrushFuzzFrames(const char* path) {
    cCustomBrushImage* brush = ReadCustomBrushPicture(cFilePath(MultiByteToWString(path, 1)));
    if (brush == nullptr) {
        return nullptr;
    }
    brush->LoadFrames();
    cImageList* frames = brush->Frames() != nullptr ? cImageList::Clone(brush->Frames()) : nullptr;
    cCustomBrushImage::Release(brush);
    return frames;
}

void WriteBytes(const cFilePath& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.GetNarrowText(), "wb");
    Check(file != nullptr);
    Check(size == 0 || std::fwrite(data, 1, size, file) == size);
    Check(std::fclose(file) == 0);
}

// The settings and the picture of a preset, read as a tool file of the presets folder.
void ReadPreset(const uint8_t* data, size_t size) {
    const auto* end = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t settingsSize = end != nullptr ? size_t(end - data) : size;
    cFilePath folder = cFuzzConfigSet::SetFolder();
    folder.AppendComponent(u"Brushes");
    folder.MakeDirectory(true, 0700);
    cFilePath settings = folder;
    settings.AppendComponent(u"fuzz.ini");
    cFilePath picture = folder;
    picture.AppendComponent(u"fuzz.dip");
    WriteBytes(settings, data, settingsSize);
    WriteBytes(picture, data + settingsSize + (end != nullptr ? 1 : 0), size - settingsSize - (end != nullptr ? 1 : 0));

    SetCustomBrushFrameLoader(LoadBrushFuzzFrames);
    cTool* tool = CreateCustomBrushTool();
    Check(tool != nullptr);
    tool->presetPath = strdup(settings.GetNarrowText());
    tConfigFileHandle file = OpenConfigFile(settings.GetText());
    const int32_t read = tool->LoadPreset(tool, file, cWString(kCustomBrushPresetSection));
    CloseConfigFile(file);
    const cCustomBrushParams& p = AsCustomBrushTool(tool)->brush;
    if (read == 0) {
        Check(!gBrushFuzzWarnings.empty());
    } else {
        Check(p.sourceBrush != nullptr);
        const int32_t frames = cCustomBrushImage::GetFrameCount(p.sourceBrush);
        for (int32_t i = 0; i < frames; ++i) {
            const cRGBABlock* frame = GetCustomBrushFrame(p.sourceBrush, i);
            Check(frame != nullptr);
            CheckPremultiplied(*frame);
        }
    }
    tool->Free(tool, 0);
    // A user's tool file is never deleted by reading it.
    Check(settings.IsFile());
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

    static constexpr char kPresetStart[] = "[CRV Tool]";
    if (size >= sizeof kPresetStart - 1 && std::memcmp(data, kPresetStart, sizeof kPresetStart - 1) == 0) {
        ReadPreset(data, size);
        return 0;
    }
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
