#pragma once
// The Blender filter: shuffles the frame with the Blender engine, the same way for the same seed.
#include "effects/filters/filter.h"

namespace nFilterStack {

class cParameterInteger;

class cFSFBlender : public cFilter {
public:
    static constexpr int32_t kDefaultSeed = 1234;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Blender".
    static void Register();

    explicit cFSFBlender(cFilterStack* stack);
    ~cFSFBlender() override;

    cFilter* NewInstance() override;
    // The base reset, then the seed back to 1234.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // Copies the source into the destination and shuffles it with the generator seeded by the seed; in field
    // rendering each field is shuffled on its own, each after seeding with the seed at that field's time.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterInteger* Seed() const { return mSeed; }

private:
    // Seeds the calling thread's generator with the seed's current value and shuffles the image.
    void Shuffle(cRGBABlock* image);

    cParameterInteger* mSeed = nullptr;
};

} // namespace nFilterStack
