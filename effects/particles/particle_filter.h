#pragma once
// The particle effect: over each frame it paints the particles of a small physical simulation. Emitters placed and
// animated on the canvas give birth to particles of one or more particle types, which fly, fall, drift with the wind,
// slow down, spin, bounce off an obstacle picture and die of age; each is drawn as a frame of a picture sequence. A
// render batch (the stack's snapshot and restore around a run of frames) advances one simulation from frame to
// frame; the canvas shows the particles' outlines at the current time and a handle on each emitter.
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/filters/filter.h"
#include "effects/particles/particle_arrays.h"

class cFilePath;

namespace nFilterStack {

class cMetaObject;
class cParameterAngle;
class cParameterBool;
class cParameterDouble;
class cParameterGroupBool;
class cParameterImageSource;
class cParameterInteger;
class cParameterPreviewPanel;
class cParticlesBrowser;
class cRenderParticle;

class cFSFParticles : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Particles".
    static void Register();

    explicit cFSFParticles(cFilterStack* stack);
    ~cFSFParticles() override;

    cFilter* NewInstance() override;
    // The emitter numbering starts again and the handles go before the saved settings come in.
    bool Load(cConfigFile& file, const cFilePath& folder, const cWString& section) override;
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    // The keys go, and every emitter with them.
    void Reset() override;
    // Opens a render batch: a fresh simulation from the present settings.
    void SnapshotValues(int32_t firstFrame, int32_t lastFrame) override;
    void RestoreValues(int32_t firstFrame, int32_t lastFrame) override;
    bool IsInPlace() override { return true; }
    // The source with the particles of the context's frame over it (each field at its own time unless previewing).
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    cMetaHudContext* CreateHudContext() override;
    // The particles of the current time as outlines, simulated afresh, while the overlay switch is on.
    void DrawHud(cMetaHudContext* context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }
    // The preview toggle opens and closes the live preview; any other edit restarts it (not during a render batch).
    void ParameterListChanged(cParameter* parameter) override;
    // The presets menu's extra entry: the preset browser.
    tBrowseAction BrowseAction() override;
    void OpenPresetBrowser();
    cParticlesBrowser* PresetBrowser() const { return mPresetBrowser.get(); }
    cParticlesBrowser* PreviewBrowser() const { return mPreviewBrowser.get(); }

    // A new simulation of the present settings: emitters, particle types, curves and seed.
    std::unique_ptr<cRenderParticle> BuildSimulation();
    // Reads a ".set" preset: the world values and the emitters are replaced by the file's. False, with the filter
    // left as the file's intact part set it, when the file is missing or damaged.
    bool LoadPreset(const cFilePath& path, cWString* problem = nullptr);
    // The same from settings already read; the path's folder is where the preset's pictures are looked for.
    bool LoadPresetSettings(const cConfigFile& file, const cFilePath& path, cWString* problem = nullptr);

    void BuildMetaObjects(cMetaContext* context);
    void RemoveMetaObjects(cMetaContext* context);
    int32_t MetaObjectCount() const { return int32_t(mMetaObjects.size()); }

    cParameterGroupEnum* Tabs() const { return mTabs; }
    cParameterBool* Overlay() const { return mOverlay; }
    cParameterInteger* Seed() const { return mSeed; }
    cParameterDouble* Gravity() const { return mGravity; }
    cParameterAngle* WindDirection() const { return mWindDirection; }
    cParameterDouble* WindStrength() const { return mWindStrength; }
    cParameterGroupBool* ObstacleSwitch() const { return mObstacleSwitch; }
    cParameterImageSource* Obstacle() const { return mObstacle; }
    nFSFEmittersLOCAL::cEM_Array* Emitters() const { return mEmitters; }
    cParameterPreviewPanel* PreviewToggle() const { return mPreview; }
    // The simulation of the open render batch, null outside one.
    cRenderParticle* Simulation() const { return mSimulation.get(); }
    int32_t BatchDepth() const { return mBatchDepth; }

private:
    // The obstacle of one pass into the work image (none when the switch is off or there is no picture).
    const cRGBABlock* PrepareObstacle(const cRGBABlock* source, cFilterRenderContext& context, int32_t field);
    void RenderWith(cRenderParticle& simulation, cRGBABlock* source, cRGBABlock* destination,
                    cFilterRenderContext& context);

    cParameterGroupEnum* mTabs = nullptr;
    cParameterGroup* mWorld = nullptr;
    cParameterBool* mOverlay = nullptr;
    cParameterInteger* mSeed = nullptr;
    cParameterDouble* mGravity = nullptr;
    cParameterAngle* mWindDirection = nullptr;
    cParameterDouble* mWindStrength = nullptr;
    cParameterGroupBool* mObstacleSwitch = nullptr;
    cParameterImageSource* mObstacle = nullptr;
    cParameterGroup* mEmittersPage = nullptr;
    nFSFEmittersLOCAL::cEM_Array* mEmitters = nullptr;
    cParameterPreviewPanel* mPreview = nullptr;
    std::unique_ptr<cRenderParticle> mSimulation;
    std::vector<cMetaObject*> mMetaObjects;
    std::vector<cParameter*> mMetaOwners;
    uint8_t mMetaBuilt = 0;
    int32_t mBatchDepth = 0;
    std::unique_ptr<cParticlesBrowser> mPresetBrowser;
    std::unique_ptr<cParticlesBrowser> mPreviewBrowser;
};

} // namespace nFilterStack
