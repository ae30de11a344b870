// fuzz-deps: corvana_effects
// Animation keys are read from the sections of saved effect stacks, bins and presets. Any section text is loaded into
// a list holding a track of every key type, whole and track by track: counts, track numbers, key texts and values
// from the file must never reach past a buffer or allocate without bound, the loaded keys stay in time order with
// finite times, every evaluation stays within the keys, and a list saved and loaded again saves the same text.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "effects/keys/key_list.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/wide_string.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

const int32_t kIds[] = {1, 2, 3, 4, -65541, -65543, 6, 9};
const int32_t kTypes[] = {kKeyTypeReal,  kKeyTypeColour,     kKeyTypePixel,    kKeyTypeInteger,
                          kKeyTypePoint, kKeyTypeQuaternion, kKeyTypeInteger0, 9};

cKeyList* MakeList() {
    cKeyList* list = CreateKeyList("fuzz", "kind");
    Check(list != nullptr);
    for (size_t i = 0; i < std::size(kIds); ++i)
        Check(list->CreateTrack(kIds[i], "track", kTypes[i], cKeyArgs()) == 1);
    return list;
}

void CheckTracks(cKeyList* list) {
    for (cKeyTrack* track = list->firstTrack; track != nullptr; track = track->next) {
        const cKey* previous = nullptr;
        for (const cKey* key = track->firstKey; key != nullptr; key = key->next) {
            Check(std::isfinite(key->Time()));
            Check(key->previous == previous);
            Check(previous == nullptr || previous->Time() < key->Time());
            previous = key;
        }
        Check(track->lastKey == previous);
        cKeyArgs out;
        for (double t : {-1e9, 0.0, 0.5, 3.25, 1e9})
            list->EvaluateTrack(track->id, t, &out);
        double handle[3];
        for (int32_t i = 0; i < 3; ++i)
            list->GetKeyTangent(handle, track->id, i, i & 1);
    }
}

std::string Saved(cKeyList* list) {
    cConfigFile file;
    cConfigFile* cell = &file;
    Check(list->SaveAll(&cell, cWString(u"S")) == 1);
    cFileMemory written;
    Check(file.Write(written, false) == 0 && written.Close() == 0);
    return std::string(reinterpret_cast<const char*>(written.GetData()), size_t(written.Size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16))
        return 0;
    // The input is the body of one section that names the list's kind.
    std::string text = "[V]\nKeyListNameID=kind\n";
    text.append(reinterpret_cast<const char*>(data), size);
    cConfigFile config;
    cFileMemory input(text.data(), int64_t(text.size()));
    config.Read(input);
    const cWString section(u"V");
    cConfigFile* cell = &config;

    cKeyList* list = MakeList();
    list->LoadAll(&cell, section);
    CheckTracks(list);
    for (int32_t id : kIds) {
        Check(list->LoadTrack(config, section, cWString(u"P_"), id));
        CheckTracks(list);
    }
    list->LoadAll(&cell, section);

    const std::string once = Saved(list);
    cConfigFile first;
    cConfigFile* firstCell = &first;
    list->SaveAll(&firstCell, section);
    cKeyList* again = MakeList();
    Check(again->LoadAll(&firstCell, section) == 1);
    // Compared before the checks: reading handles writes the automatic ones into the keys.
    Check(Saved(again) == once);
    CheckTracks(again);
    cKeyList::Destroy(again);
    cKeyList::Destroy(list);
    return 0;
}
