/*
 * Turns a whole clip into a text table and, unless only the sheet is wanted, a tree of PNG files
 * beside it. SaveProject does the work in one pass: it gathers the layers, finds the frame range,
 * appends the property rows to one string and then adds a row per frame, writing images as the
 * cells first need them. The layer index ties the layer list, exposure table, folder list and
 * record of written images together, so they must keep the same order. The output path has to be
 * set beforehand, because the sheet and the images folder are both derived from it. The sheet
 * itself is written last.
 */
#include "formats/savers/csv_saver.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "document/clip_frame_rate.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "formats/codecs/png_file.h"
#include "formats/internal/export_file_names.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_support.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "image/blending_modes.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"

namespace {

cSaverMode gExposureSheetOptions(4, 4, 0, false, 256, 2, 2, -1, 100, 0, 0);
const cSaverDescription kExposureSheetDescription = {0, "33bd8fcc-bc40-11d7-993f-00105aafaaab", u".csv",
                                                     &gExposureSheetOptions};

// The title of the sheet's progress gauge.
constexpr uint32_t kTextSavingExposureSheet = 2931;
// The zlib level of the layer images.
constexpr int32_t kExposureSheetPngLevel = 5;
// The table value of a frame on which the layer shows nothing.
constexpr int32_t kExposureSheetEmptyCell = INT32_MIN;

// The text with every quote replaced.
cWString ReplaceSheetQuotes(const cWString& text, const char16_t* replacement) {
    // The replacement is passed with length 1, so it must be a single character. Without this step
    // a quote inside a name would end the quoted cell early.
    cWString result(text);
    result.ReplaceAll(u"\"", 1, replacement, 1);
    return result;
}

// The layer image at a layer frame, straight alpha, as a PNG file (an old file of that name removed first).
void WriteSheetImage(const cLayer& layer, int32_t frame, cRGBABlock& work, const cFilePath& file) {
    // The work block is shared by all calls and is left holding straight alpha, so it has to be
    // filled from the layer again before each conversion.
    layer.GetImage(work, frame);
    for (int32_t y = 0; y < work.Height(); ++y)
        UnpremultiplySpanInPlace(work.Row(y), work.Width());
    if (file.Exists())
        file.Delete();
    SavePng32(file, &work, kExposureSheetPngLevel);
}

// The file name of a cell: layer number, frame number with the start frame, the image's name (the layer's when the
// image has none) made fit for a file name and a sheet cell.
cWString SheetCellFileName(const cLayer& layer, int32_t number, int32_t shownFrame, int32_t imageFrame) {
    // Layer 1, shown frame 102 and image name "a" give "[001][00102] a.png". The numbers keep
    // files apart when images share a name.
    cWString name = layer.GetImageName(imageFrame);
    if (name.IsEmpty())
        name = layer.mName;
    return cWString::Format(u"[%03d][%05d] ", number, shownFrame) + ReplaceSheetQuotes(MakeExportFileName(name), u"_") +
           u".png";
}

} // namespace

cSaverCSV::cSaverCSV() : cSaverProjectFile(kExposureSheetDescription) {}

cSaverCSV::~cSaverCSV() = default;

void cSaverCSV::SetOutputPath(const cWString& path) {
    mOutputPath = ReplaceExtension(path, u".csv");
}

bool cSaverCSV::SaveClip(cMultiProject& clip, int32_t frame) {
    (void)clip;
    (void)frame;
    // A single frame has no sheet of its own; the export goes through SaveProject, which does not
    // call this.
    return false;
}

bool cSaverCSV::ConvertImage(cRGBABlock& image) {
    (void)image;
    // The pixels stay untouched. True is also what cFileFormatSaver::ConvertImage answers for the
    // modes that keep alpha.
    return true;
}

bool cSaverCSV::IsMovie() {
    return true;
}

cWString cSaverCSV::GetImagesFolder() const {
    return ReplaceExtension(mOutputPath, u".layers");
}

bool cSaverCSV::SaveProject(cMultiProject& clip) {
    std::vector<cLayer*> layers;
    // Both ends start at 0, so the range includes frame 0 even when every layer begins later. A
    // lone layer on frames 5 to 8 gives 0 to 8, nine rows of which the first five can be empty; a
    // layer starting at -2 moves the first row to -2.
    int32_t first = 0;
    int32_t last = 0;
    for (cLayer* layer = clip.FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next)) {
        layers.push_back(layer);
        first = std::min(first, layer->mFirstFrame);
        last = std::max(last, layer->mLastFrame);
    }
    const int32_t layerCount = int32_t(layers.size());
    const int32_t frameCount = last - first + 1;
    const int32_t start = clip.GetStartFrame();

    // The project lines.
    cWString text = u"UTF-8, Corvana, \"CSV 1.1\"\r\n";
    text += u"Project Name, Width, Height, Frame Count, Layer Count, Frame Rate, Pixel Aspect Ratio, Field Mode\r\n";
    text += u"\"" + ReplaceSheetQuotes(clip.mName, u" ") + u"\",";
    text += cWString::Format(u" %d, %d,", clip.mWidth, clip.mHeight);
    text += cWString::Format(u" %d,", frameCount);
    text += cWString::Format(u" %d,", layerCount);
    text += cWString::Format(u" %f,", GetClipFrameRate(&clip));
    // The sheet holds the reciprocal of the clip's value: 2.0 is written as 0.500000.
    text += cWString::Format(u" %f,", 1.0 / clip.mPixelAspect);
    // Any other field order leaves the last column empty, and the line ends after the comma.
    if (clip.mFieldOrder == 0)
        text += u" Progressive";
    else if (clip.mFieldOrder == 1)
        text += u" Lower First";
    else if (clip.mFieldOrder == 2)
        text += u" Upper First";
    text += u"\r\n\r\n";

    // Allocated before the images folder is touched, so running out of memory here leaves an
    // earlier export's files in place.
    cRGBABlock work(clip.mWidth, clip.mHeight);
    if (!work.HasPixels()) {
        WarnExportOutOfMemory();
        return false;
    }

    const cFilePath imagesFolder(GetImagesFolder());
    // The old folder goes as a whole, since renamed or removed layers would otherwise leave their
    // images behind. If the new one cannot be made, the export ends before a sheet is written.
    if (!mCsvOnly) {
        if (imagesFolder.Exists())
            imagesFolder.DeleteWithShell(false);
        if (!imagesFolder.MakeDirectory(false, 0777)) {
            nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kTextCannotCreate) +
                                                          u"\n" + imagesFolder.GetText());
            return false;
        }
    }

    text += u"#Layers,";
    for (int32_t i = 0; i < layerCount; ++i) {
        const cWString& name = layers[size_t(i)]->mName;
        if (i > 0)
            text += u",";
        // An unnamed layer is counted from 0 here ("Layer 0"), while its folder below is counted
        // from 1 ("[001] Layer").
        text += u"\"" + ReplaceSheetQuotes(name.IsEmpty() ? cWString::Format(u"Layer %d", i) : name, u"_") + u"\"";
    }

    // The exposure table: per layer and frame, the frame at which the exposure shown there starts.
    std::vector<std::vector<int32_t>> table(static_cast<size_t>(layerCount),
                                            std::vector<int32_t>(static_cast<size_t>(frameCount)));
    // With one image per frame the table is not read, so it is not filled.
    if (!mAllImages) {
        for (int32_t l = 0; l < layerCount; ++l) {
            const cLayer* layer = layers[size_t(l)];
            for (int32_t j = 0; j < frameCount; ++j) {
                int32_t mapped = 0;
                int32_t value = kExposureSheetEmptyCell;
                // Frames are compared later by this value, so all frames of one exposure must get
                // the same number. Exposures "a" on frames 0 and 1 and "b" on frame 2 give 0, 0,
                // 2; a repeating layer gets 0 again when it comes back to "a". An image layer has
                // one value throughout, its first frame.
                if (cLayer::ResolveFrame(&clip, layer, first + j, &mapped, nullptr))
                    value = layer->mType == cLayer::kTypeImage ? layer->mFirstFrame : layer->GetInstanceStart(mapped);
                table[size_t(l)][size_t(j)] = value;
            }
        }
    }

    text += u"\r\n#Folder,";
    std::vector<cFilePath> folders;
    for (int32_t i = 0; i < layerCount; ++i) {
        const cWString& name = layers[size_t(i)]->mName;
        cFilePath folder(imagesFolder);
        // The layer number keeps folders of layers with equal names apart.
        folder.AppendComponent(
            cWString::Format(u"[%03d] ", i + 1) +
            ReplaceSheetQuotes(MakeExportFileName(name.IsEmpty() ? cWString(u"Layer") : name), u"_"));
        // The path is put in the sheet and the list even when no folder is made.
        if (!mCsvOnly) {
            if (folder.Exists())
                folder.DeleteWithShell(false);
            folder.MakeDirectory(true, 0777);
        }
        if (i > 0)
            text += u",";
        text += u"\"" + folder.GetText() + u"\"";
        folders.push_back(folder);
    }

    text += u"\r\n#Density,";
    for (int32_t i = 0; i < layerCount; ++i) {
        if (i > 0)
            text += u",";
        // Scales 0 to 255 onto 0 to 1, so 255 is written as 1.000000.
        text += cWString::Format(u"%f", layers[size_t(i)]->mDensity * 0.00392156862745098);
    }
    text += u"\r\n#Blending,";
    for (int32_t i = 0; i < layerCount; ++i) {
        if (i > 0)
            text += u", ";
        text += u"\"" + GetBlendingModeName(layers[size_t(i)]->mBlendingMode) + u"\"";
    }
    text += u"\r\n#Visible,";
    for (int32_t i = 0; i < layerCount; ++i) {
        if (i > 0)
            text += u", ";
        text += (layers[size_t(i)]->mFlags & cLayer::kFlagHidden) != 0 ? u"0" : u"1";
    }
    text += u"\r\n";

    cSaverGauge gauge(kTextSavingExposureSheet, layerCount * frameCount);
    // Per layer, the exposure starts whose image is already on disk.
    std::vector<std::set<int32_t>> written(static_cast<size_t>(layerCount));
    int32_t step = 0;
    bool stopped = false;
    for (int32_t j = 0; j < frameCount && !stopped; ++j) {
        const int32_t f = first + j;
        text += cWString::Format(u"#%05d,", start + f);
        for (int32_t l = 0; l < layerCount && !stopped; ++l) {
            const cLayer& layer = *layers[size_t(l)];
            if (l > 0)
                text += u",";
            cWString cell;
            if (!mAllImages) {
                const int32_t v = table[size_t(l)][size_t(j)];
                if (v != kExposureSheetEmptyCell) {
                    const cWString fileName = SheetCellFileName(layer, l + 1, start + v, v);
                    // The label needs the same exposure in the row directly above, so a loop
                    // returning to an earlier exposure names its file again.
                    cell = !mExposureLabel.IsEmpty() && j > 0 && table[size_t(l)][size_t(j - 1)] == v ? mExposureLabel
                                                                                                      : fileName;
                    // insert reports true only for the first sight of a start, so an exposure that
                    // is held or repeated is encoded once.
                    if (!mCsvOnly && written[size_t(l)].insert(v).second) {
                        cFilePath file(folders[size_t(l)]);
                        file.AppendComponent(fileName);
                        WriteSheetImage(layer, v, work, file);
                    }
                }
            } else {
                // A frame that does not resolve falls back to its own number, so in this mode each
                // cell names a file.
                int32_t mapped = f;
                if (!cLayer::ResolveFrame(&clip, &layer, f, &mapped, nullptr))
                    mapped = f;
                const int32_t e = layer.GetInstanceStart(mapped);
                // The name carries the clip frame but the picture comes from the exposure start:
                // with start frame 100, frame 1 of an exposure begun at 0 becomes "[001][00101]
                // a.png" with the image of frame 0.
                cell = SheetCellFileName(layer, l + 1, start + f, e);
                if (!mCsvOnly) {
                    cFilePath file(folders[size_t(l)]);
                    file.AppendComponent(cell);
                    WriteSheetImage(layer, e, work, file);
                }
            }
            text += u" \"" + cell + u"\"";
            // The gauge counts cells, not rows. A stop leaves both loops after this cell, and the
            // rows gathered so far still go to the file.
            stopped = gauge.Set(++step);
        }
        text += u"\r\n";
    }

    // The encoding has to agree with the "UTF-8" that opens the first line of the sheet.
    const cNarrowText bytes(text, true);
    return WriteExportText(mOutputPath, std::string(bytes.View()));
}
