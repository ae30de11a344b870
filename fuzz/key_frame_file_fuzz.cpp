// fuzz-deps: corvana_effects corvana_document corvana_foundation
// Key-frame files (".akf") are imported into the key framer through its filter row's bin menu: any file text is read
// as the file's "KeyFrames" section into the filter's position, rotation, size, noise, motion-blur and opacity tracks.
// Counts, track numbers and key texts from the file must never reach past a buffer or allocate without bound, every
// imported track stays in time order with finite times, and the filter then computes its corners, renders a small
// frame (with motion blur) at times inside and outside the keys and draws its overlay (the keyed path of frame
// outlines and its handles over a current clip) without fault and with bounded drawing.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "document/document.h"
#include "document/multi_project.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/internal/extreme_value_cases.h"
#include "effects/keys/key_list.h"
#include "effects/motion/key_framer_filter.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_group.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "fuzz/disk_store_setup.h"
#include "image/rgba_block.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// A current clip of the frame's size, whose view the overlay draws over.
void MakeKeyFrameClip() {
    static const bool made = [] {
        cFuzzDiskStore::Folder();
        // Kept until the process ends (its end of process would wait on locks already gone).
        static cStoryboard* document = new cStoryboard(24, 16, 25.0, 1.0, 0, 0);
        auto* clip = new cMultiProject(24, 16, cWString(u"Keys"), 25.0, 1.0, 0, 0, document);
        return MakeProjectCurrent(clip->mId) != 0;
    }();
    Check(made);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16))
        return 0;
    MakeKeyFrameClip();
    cConfigFile file;
    cFileMemory input(reinterpret_cast<const char*>(data), int64_t(size));
    file.Read(input);
    nFilterStack::cFSFKeyFramer filter(nullptr);
    filter.ImportKeyFrames(file);
    cKeyList* keys = filter.KeyList();
    Check(keys != nullptr);
    for (cKeyTrack* track = keys->firstTrack; track != nullptr; track = track->next) {
        const cKey* previous = nullptr;
        for (const cKey* key = track->firstKey; key != nullptr; key = key->next) {
            Check(std::isfinite(key->Time()));
            Check(previous == nullptr || previous->Time() < key->Time());
            previous = key;
        }
    }
    cRGBABlock source(24, 16), destination(24, 16);
    const uint32_t grey = 0xFF808080u;
    source.Fill(&grey);
    filter.MotionBlur()->SetValue(true);
    for (const double time : {-3.0, 0.0, 1.0, 7.5, 1000.0}) {
        nFilterStack::cKeyFramerCorner corners[4];
        filter.ComputeCorners(time, 24, 16, 1.0, 24, 16, 1.0, true, corners);
        cFilterRenderContext context(24, 16, 25.0, 1.0, 0, 0, 10, int32_t(time), 1.0, false);
        filter.SetTime(time);
        filter.Render(&source, &destination, context);
    }
    std::unique_ptr<nFilterStack::cMetaHudContext> hud(filter.CreateHudContext());
    Check(hud != nullptr);
    nExtremeValues::cCountingOverlay overlay;
    hud->Attach();
    hud->Draw(overlay);
    hud->Detach(nullptr);
    Check(overlay.drawn <= 1000000);
    return 0;
}
