// fuzz-deps: corvana_panels corvana_effects corvana_document corvana_config corvana_image corvana_foundation
// Path files (".akf"), tracker files (".trk") and curve files (".prf") are shared and edited by hand. The bytes are
// written to a private file and read as each. A refused path file leaves no path behind; a read one gives a path whose tracks hold keys in
// time order at finite times, and that path saved and read again holds as many keys on every track. A refused tracker
// file leaves the tracker's values as they were; a read one saved and read again gives the same values. A refused
// curve file leaves the profile as it was; a read one holds at least two points, evaluates into its table without
// writing past it, and saved and read again holds as many points.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/keys/key_framer_path.h"
#include "effects/keys/key_list.h"
#include "effects/values/profile.h"
#include "fuzz/scratch_file.h"
#include "panels/animation/pixel_tracker_panel.h"
#include "panels/profile_presets.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void CheckTracks(cKeyList* keys) {
    for (int32_t id : kPathTracks) {
        const cKeyTrack* track = keys->FindTrack(id);
        Check(track != nullptr);
        for (const cKey* key = track->firstKey; key != nullptr; key = key->next) {
            Check(std::isfinite(key->Time()));
            Check(key->next == nullptr || key->next->Time() >= key->Time());
        }
    }
}

bool SameSettings(const cPixelTrackerSettings& a, const cPixelTrackerSettings& b) {
    auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    return same(a.refX, b.refX) && same(a.refY, b.refY) && same(a.refW, b.refW) && same(a.refH, b.refH) &&
           same(a.trackW, b.trackW) && same(a.trackH, b.trackH) && a.subPixel == b.subPixel &&
           a.channel == b.channel && a.reference == b.reference;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static cFuzzScratchFile scratch("animation");
    scratch.Write(data, size);

    cKeyFramerPath* host = AddKeyFramerPath("host");
    Check(host != nullptr);
    if (!LoadKeyFramerPathFile(host->keys, scratch.Path().c_str())) {
        Check(GetKeyFramerPathCount() == 1);
    } else {
        Check(GetKeyFramerPathCount() == 2);
        cKeyFramerPath* read = GetKeyFramerPath(1);
        CheckTracks(read->keys);
        const std::string again = scratch.Beside("again.akf");
        Check(SaveKeyFramerPathFile(read->keys, again.c_str()));
        Check(LoadKeyFramerPathFile(host->keys, again.c_str()));
        cKeyFramerPath* reread = GetKeyFramerPath(2);
        for (int32_t id : kPathTracks)
            Check(reread->keys->KeyCount(id) == read->keys->KeyCount(id));
    }
    DeleteAllKeyFramerPaths();

    cProfile curve;
    curve.AddPoint(0.5, 0.25);
    const cWString curveBefore = curve.ToString();
    if (!LoadProfileCurveFile(curve, scratch.Path().c_str())) {
        Check(curve.ToString().Compare(curveBefore) == 0);
    } else {
        Check(curve.PointCount() >= 2);
        std::vector<float> table(40, -7.0f);
        curve.EvaluateTableFloat(table.data() + 1, 36.0);
        Check(table.front() == -7.0f && table.back() == -7.0f);
        const std::string prf = scratch.Beside("again.prf");
        std::remove(prf.c_str());
        Check(SaveProfileCurveFile(curve, prf.c_str()));
        cProfile reread;
        Check(LoadProfileCurveFile(reread, prf.c_str()));
        Check(reread.PointCount() == curve.PointCount());
    }

    cPixelTrackerSettings& settings = GetPixelTrackerSettings();
    settings = cPixelTrackerSettings();
    settings.refX = 3.5;
    const cPixelTrackerSettings before = settings;
    if (!LoadTrackerFile(scratch.Path().c_str())) {
        Check(SameSettings(settings, before));
        return 0;
    }
    const cPixelTrackerSettings loaded = settings;
    const std::string trk = scratch.Beside("again.trk");
    Check(SaveTrackerFile(trk.c_str()));
    Check(LoadTrackerFile(trk.c_str()));
    // The file keeps six decimals: reading back what was written gives it again.
    const cPixelTrackerSettings once = settings;
    Check(SaveTrackerFile(trk.c_str()));
    Check(LoadTrackerFile(trk.c_str()));
    Check(SameSettings(settings, once));
    (void)loaded;
    return 0;
}
