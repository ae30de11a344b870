// fuzz-deps: corvana_tools corvana_image corvana_foundation
// Deformation snapshots come with the user data of images in project files from anywhere. The bytes are read as a
// snapshot: no array may hold more than the input could carry, a snapshot read whole must write out and read back
// the same, and restoring whatever was read into a deformation grid must stay inside its vertex list.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/file.h"
#include "foundation/tag_file.h"
#include "image/rgba_block.h"
#include "tools/deform/arap_deformer.h"

namespace {

void CheckArap(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cFileMemory input(data, int64_t(size));
    cTagFile tag(&input, true);
    nInkweave::cARAPData2 snapshot;
    const int32_t result = snapshot.Read(tag);
    CheckArap(snapshot.sourcePositions.size() * 24 <= size && snapshot.restPositions.size() * 24 <= size &&
              snapshot.currentPositions.size() * 24 <= size && snapshot.faces.size() * 4 <= size &&
              snapshot.pins.size() * 4 <= size);
    if (result == 0) {
        cFileMemory file;
        {
            cTagFile out(&file, true);
            snapshot.Write(out);
        }
        file.Close();
        cFileMemory again(file.GetData(), file.Size());
        cTagFile back(&again, true);
        nInkweave::cARAPData2 copy;
        CheckArap(copy.Read(back) == 0);
        CheckArap(copy.faces == snapshot.faces && copy.pins == snapshot.pins &&
                  copy.sourcePositions.size() == snapshot.sourcePositions.size() &&
                  copy.EdgeLength == snapshot.EdgeLength);
    }
    // A small picture keeps the rendering cheap whatever the positions say.
    if (snapshot.sourcePositions.size() <= 4096 && snapshot.faces.size() <= 4096) {
        cRGBABlock source(8, 8);
        cRGBABlock destination(8, 8);
        nInkweave::cARAPDeformer engine(&source, &destination, 4, 1);
        snapshot.Rigidity = 1;
        engine.Restore(&snapshot);
        CheckArap(engine.mVertices.size() == snapshot.sourcePositions.size());
        for (const nInkweave::cARAPVertex* pin : engine.mPins) {
            bool found = false;
            for (const nInkweave::cARAPVertex* v : engine.mVertices)
                found = found || v == pin;
            CheckArap(found);
        }
    }
    return 0;
}
