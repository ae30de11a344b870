/*
 * Writes key list tracks as motion text files, one file for each chosen channel. ExportMotion
 * fills the shared options with defaults, lets the dialog change them and passes them to
 * WriteMotionFiles. That function works out the scaling once, then builds each file's text in
 * memory through Channel and writes it whole.
 */
#include "panels/animation/motion_export.h"

#include <cstdio>
#include <string>

#include "document/document.h"
#include "document/multi_project.h"
#include "effects/keys/key_framer_path.h"
#include "effects/keys/key_list.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "foundation/whole_file.h"
#include "formats/save_settings.h"

namespace {

// One set for the program, handed out by reference, so a caller's change is seen by the next
// reader until ExportMotion sets its defaults again.
cMotionExportOptions gOptions;

// Indexed by the unit option. Index 4 is the factor 1, which also stands in for an index outside 0
// to 7.
constexpr double kUnitFactors[8] = {9.999999999999999e-10, 1e-06, 0.001, 0.01, 1, 1000, 1000000, 1000000000};

struct cChannelFile {
    const char16_t* suffix;
    int32_t track;
};
// The position in this table is the bit number in the channels option, so reordering the rows
// changes what a stored mask selects. Bit 0, the position, is the one written with three channels.
constexpr cChannelFile kChannelFiles[7] = {{u"_motion.mot", kPathPositionTrack},   {u"_updown.mot", kPathPenTrack},
                                           {u"_pressure.mot", kPathPressureTrack}, {u"_altitude.mot", kPathAltitudeTrack},
                                           {u"_azimuth.mot", kPathAzimuthTrack},   {u"_fingerwheel.mot", kPathWheelTrack},
                                           {u"_speed.mot", kPathSpeedTrack}};

void Line(std::string& text, const char* format, double a, double b) {
    char line[128];
    std::snprintf(line, sizeof line, format, a, b);
    text += line;
}

// One envelope channel over the keys of the track; value gives the number written for a key at a time.
template <class tValue> void Channel(std::string& text, int32_t number, cKeyList* keys, int32_t track, tValue value) {
    char line[64];
    std::snprintf(line, sizeof line, "Channel %d\n", number);
    text += line;
    text += "{ Envelope\n";
    const int32_t count = keys->FindTrack(track) != nullptr ? keys->KeyCount(track) : 0;
    if (count == 0) {
        text += "  1\n  Key 0 0 0 0 0 0 0 0 0\n";
    } else {
        std::snprintf(line, sizeof line, "  %d\n", count);
        text += line;
        for (int32_t i = 0; i < count; ++i)
            value(text, keys->KeyTime(track, i));
    }
    text += "  Behaviors 1 1\n}\n";
}

} // namespace

cMotionExportOptions& GetMotionExportOptions() {
    return gOptions;
}

// The plain ".mot" must come last: taken first, it would turn "walk_motion.mot" into
// "walk_motion", and the export would then write "walk_motion_motion.mot".
cWString StripMotionSuffix(const cWString& name) {
    cWString base = name;
    for (const char16_t* suffix : {u"_motion.mot", u"_updown.mot", u"_speed.mot", u"_altitude.mot", u"_azimuth.mot",
                                   u"_pressure.mot", u"_fingerwheel.mot", u".mot"})
        base.ReplaceAll(suffix, int32_t(std::char_traits<char16_t>::length(suffix)), u"", 0);
    return base;
}

// Returns false without keys or at the first file that fails to write; files written before it
// stay. Skipped files do not count as failures, so true does not mean that each chosen file
// exists.
bool WriteMotionFiles(cKeyList* keys, const cWString& target, const cMotionExportOptions& options) {
    if (keys == nullptr)
        return false;
    const cMultiProject* clip = GetCurrentProject();
    const cStoryboard* document = clip != nullptr ? clip->GetStoryboard() : nullptr;
    const double fps = document != nullptr && document->GetFrameRate() > 0 ? document->GetFrameRate() : 24.0;
    const double w = clip != nullptr ? clip->mWidth : 1.0, h = clip != nullptr ? clip->mHeight : 1.0;
    // Positions become fractions of the image size, and a negative divisor flips the axis. In a
    // 1920 by 1080 project with a centred origin, factor 1 and inverted y, the point (1440, 270)
    // gives 480 / 1920 = 0.25 and -270 / -1080 = 0.25.
    const double sx = options.invertX ? -w : w, sy = options.invertY ? -h : h;
    const double m = kUnitFactors[options.unit >= 0 && options.unit < 8 ? options.unit : 4];
    // Keeping the aspect measures y in image widths too: the 0.25 above becomes 0.25 x 1080 / 1920
    // = 0.140625.
    const double kx = options.scaleX * m, ky = options.scaleY * m * (options.keepAspect ? h / w : 1.0);

    cFilePath path(target);
    const cWString base = StripMotionSuffix(path.GetFileName());
    const cFilePath folder = path.GetParent();
    for (int32_t bit = 0; bit < 7; ++bit) {
        if ((options.channels & (1u << bit)) == 0)
            continue;
        cFilePath file = folder;
        file.AppendComponent(base + cWString(kChannelFiles[bit].suffix));
        // A file the user keeps (or cannot write) is skipped; the others are still written.
        if (::ConfirmOverwrite(file))
            continue;
        const int32_t track = kChannelFiles[bit].track;
        std::string text = "LWMO\n3\n\n";
        if (bit == 0) {
            text += "NumChannels 3\n";
            // The three channels run over the same keys, so their counts and times agree. The
            // third is always 0. Times are divided by the frame rate: frame 48 at 24 frames a
            // second is written as 2.
            for (int32_t c = 0; c < 3; ++c)
                Channel(text, c, keys, track, [&](std::string& out, double t) {
                    cKeyArgs point;
                    keys->EvaluateTrack(track, t, &point);
                    const double v = c == 0 ? (point.d[0] - options.originX) / sx * kx
                                   : c == 1 ? (point.d[1] - options.originY) / sy * ky
                                            : 0.0;
                    Line(out, "  Key %f %f 3 0 0 0 0 0 0\n", v, t / fps);
                });
        } else {
            text += "NumChannels 1\n";
            Channel(text, 0, keys, track, [&](std::string& out, double t) {
                cKeyArgs value;
                keys->EvaluateTrack(track, t, &value);
                char line[128];
                // The pen track's value is in the integer member and the other tracks' in d[0], so
                // each needs its own format.
                if (track == kPathPenTrack)
                    std::snprintf(line, sizeof line, "  Key %d %f 4 0 0 0 0 0 0\n", value.integer, t / fps);
                else
                    std::snprintf(line, sizeof line, "  Key %f %f 3 0 0 0 0 0 0\n", value.d[0], t / fps);
                out += line;
            });
        }
        if (WriteWholeFile(file, text.data(), text.size()) != 0)
            return false;
    }
    return true;
}

// The origin is the image centre, and only the position channel is chosen until the dialog changes
// it. A dialog answer below 1 writes nothing and returns false, the same result as a failed write.
bool ExportMotion(cKeyList* keys, const cWString& target) {
    const cMultiProject* clip = GetCurrentProject();
    gOptions.originX = clip != nullptr ? clip->mWidth * 0.5 : 0.0;
    gOptions.originY = clip != nullptr ? clip->mHeight * 0.5 : 0.0;
    gOptions.invertY = true;
    gOptions.scaleX = gOptions.scaleY = 1.0;
    gOptions.unit = 4;
    gOptions.keepAspect = false;
    gOptions.channels = 1;
    if (MotionExportDialog(gOptions) < 1)
        return false;
    return WriteMotionFiles(keys, target, gOptions);
}
