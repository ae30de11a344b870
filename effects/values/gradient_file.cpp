/*
 * Reads, checks and writes gradients kept in configuration files, and exports one on behalf of
 * cGradient. Reading goes from cheap tests to costly ones: existence, size, section, stop counts,
 * then a full load into a temporary that IsUsableGradient must accept before the caller's gradient
 * is assigned. Writing replaces the whole content with one section. ExportToFile adds the dialogs
 * around WriteGradientFile, which itself asks nothing.
 */
#include "effects/values/gradient_file.h"

#include "effects/values/gradient.h"
#include "formats/save_settings.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"

namespace {

const cWString kGradientFileSection(u"Gradient");
// "The gradient file could not be written: %ls"
constexpr uint32_t kTextGradientNotWritten = 9582322;

// Works for both stop types through their shared position and midpoint. Positions 0, 0.5, 0.5, 1
// pass; 0, 0.6, 0.5, 1 fail at the third stop because 0.5 is below the last position 0.6.
template <typename tStop> bool StopsRise(int32_t count, const tStop& stopAt) {
    if (count < 2 || count > kGradientFileMaxStops)
        return false;
    double last = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        const double position = stopAt(i).position;
        const double midpoint = stopAt(i).midpoint;
        // Written this way round, a NaN fails every test.
        if (!(position >= last && position <= 1.0) || !(midpoint >= 0.0 && midpoint <= 1.0))
            return false;
        // The end stops must lie on 0 and 1 exactly, without tolerance.
        if ((i == 0 && position != 0.0) || (i == count - 1 && position != 1.0))
            return false;
        last = position;
    }
    return true;
}

} // namespace

bool IsUsableGradient(const cGradient& gradient) {
    if (!StopsRise(gradient.ColorStopCount(), [&](int32_t i) { return gradient.GetColorStop(i); }) ||
        !StopsRise(gradient.OpacityStopCount(), [&](int32_t i) { return gradient.GetOpacityStop(i); }))
        return false;
    for (int32_t i = 0; i < gradient.ColorStopCount(); ++i) {
        const int32_t kind = gradient.GetColorStop(i).kind;
        if (kind < cGradient::kStopFixed || kind > cGradient::kStopBPen)
            return false;
    }
    for (int32_t i = 0; i < gradient.OpacityStopCount(); ++i) {
        const int32_t alpha = gradient.GetOpacityStop(i).opacity;
        if (alpha < 0 || alpha > 255)
            return false;
    }
    return gradient.GetNoise() >= 0 && gradient.GetNoise() <= 100 && gradient.GetDither() >= 0 &&
           gradient.GetDither() <= 100;
}

int32_t ReadGradientFile(const cFilePath& path, cGradient* gradient) {
    if (!path.ExistsOnDisk())
        return kGradientFileMissing;
    if (path.SizeOnDisk() > kGradientFileMaxBytes)
        return kGradientFileTooLarge;
    const cConfigFile file(path);
    // The file can exist and still fail to load, so this is asked separately from ExistsOnDisk and
    // gives the same result code.
    if (file.IsUnreadable())
        return kGradientFileMissing;
    if (!file.HasSection(kGradientFileSection))
        return kGradientFileDamaged;
    // The counts are checked before the stops are read: a count of millions would only waste the reading.
    const int32_t colours = file.GetInt(kGradientFileSection, u"NumPC", 2);
    // A missing count passes as 2, but stops without keys load at position 0, so the last one is
    // not at 1 and IsUsableGradient refuses the gradient.
    const int32_t opacities = file.GetInt(kGradientFileSection, u"NumPA", 2);
    if (colours < 2 || colours > kGradientFileMaxStops || opacities < 2 || opacities > kGradientFileMaxStops)
        return kGradientFileDamaged;
    cFilePath named = path;
    named.RemoveExtension();
    cGradient read;
    read.Load(file, kGradientFileSection, cWString(), named.GetFileName());
    if (!IsUsableGradient(read))
        return kGradientFileDamaged;
    *gradient = read;
    return kGradientFileRead;
}

int32_t WriteGradientFile(const cFilePath& path, const cGradient& gradient) {
    // Bound to the path, the file loads what is there; the new file holds the gradient alone.
    cConfigFile file(path);
    // Without this, other sections and the keys of surplus stops from the old file would be
    // written back.
    file.Clear();
    gradient.Save(file, kGradientFileSection, cWString());
    return file.Save();
}

bool cGradient::ExportToFile(const cFilePath& path) const {
    cFilePath target = path;
    target.SetExtension(u".grd");
    // A true result means the user declined, so it ends the export without a message.
    if (ConfirmOverwrite(target))
        return false;
    if (WriteGradientFile(target, *this) != 0) {
        nBase::nUserInteraction::WarningDefaultButton(cWString::Format(
            nBase::nUserInteraction::LocalizedText(kTextGradientNotWritten).Text(), target.GetText().Text()));
        return false;
    }
    return true;
}
