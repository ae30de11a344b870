#pragma once
// The particle system behind the particle effect: emitters, each with its particle types, give birth to particles and
// move them through time in fixed half-frame steps, with gravity, wind, drag, noise, following the emitter and
// bounces off an obstacle picture; drawing puts one frame of each type's picture on every living particle, scaled,
// turned, tinted and composed with the type's paint mode. Built from the effect's parameters, advanced to a time and
// drawn. Each emitter draws its random numbers from its own generator, seeded from the effect's seed and the
// emitter's place, and a jump back in time seeds them again: a build advanced to a time holds the same particles
// whatever times it was advanced to before.
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/particles/particle_arrays.h"
#include "effects/values/sequence_source.h"
#include "foundation/random.h"
#include "image/rgba_block.h"

namespace nOS {
class cParallelProcess;
}

namespace nFilterStack {

class cFSFParticles;
class cMetaHudContext;
class cParameterDouble;
class cParameterInteger;

// The sequence source a new particle type starts with.
cSequenceSource ParticleImageDefault();

class cRenderParticle {
public:
    // How the gradient colour of a particle is chosen.
    enum eGradientMode : int32_t {
        kGradientAlongLife = 0,
        kGradientRandomFixed = 1,
        kGradientRandomEachDraw = 2,
        kGradientMotion = 3,
        kGradientEmitterMotion = 4,
        kGradientEmitterDirection = 5,
    };

    struct cParticleType;

    // The picture sequence of a particle type, with its frame cache and tint image.
    class cParticleImage {
    public:
        // How the frame of a particle is chosen at each draw.
        enum eAnimType : int32_t {
            kAnimFirst = 0,
            kAnimOnce = 1,
            kAnimLoop = 2,
            kAnimLoopRandomStart = 3,
            kAnimPingPong = 4,
            kAnimRandomEachDraw = 5,
            kAnimRandomFixed = 6,
            kAnimOverLife = 7,
            kAnimMotion = 8,
            kAnimEmitterMotion = 9,
            kAnimEmitterDirection = 10,
        };

        explicit cParticleImage(const cSequenceSource& source);
        virtual ~cParticleImage();
        cParticleImage(const cParticleImage&) = delete;
        cParticleImage& operator=(const cParticleImage&) = delete;

        int32_t FrameCount() const { return mFrameCount; }
        int32_t Width() const { return mWidth; }
        int32_t Height() const { return mHeight; }
        // The frame, its index clamped to the sequence (cached for files of several frames); null without frames.
        const cRGBABlock* GetFrame(int32_t index);
        // The frame tinted towards the premultiplied colour by the amount; a colour of 0 gives the plain frame.
        const cRGBABlock* GetTintedFrame(cRGBAPixel colour, double amount, int32_t index);

        double handleX = 0;
        double handleY = 0;
        double frameRate = 30;
        int32_t animType = kAnimOverLife;

    private:
        cSequenceSource mSource;
        int32_t mFrameCount = 0;
        int32_t mWidth = 0;
        int32_t mHeight = 0;
        bool mCached = false;
        std::vector<std::unique_ptr<cRGBABlock>> mFrames;
        std::unique_ptr<cRGBABlock> mTint;
    };

    struct cEmitter;

    struct cParticle {
        cParticleType* type = nullptr;
        double x = 0, y = 0, z = 0;
        double birthX = 0, birthY = 0, birthZ = 0;
        double birthTime = 0;
        double age = 0;
        double life = 0;
        double weight = 0;
        double spin = 0;
        double random = 0;
        double bounce = 0;
        double friction = 0;
        double opacity = 0;
        double size = 0;
        double vx = 0, vy = 0, vz = 0;
        double follow = 0;
        cParticle* nextFree = nullptr;
        double phase = 0;
        int32_t gradientIndex = 0;
    };

    struct cParticleType {
        cEmitter* emitter = nullptr;
        bool oneAtATime = false;
        cParticleTypeParameters parameters;
        bool antialias = false;
        int32_t paintMode = 0;
        int32_t colourMode = 0;
        cRGBAPixel tint = {};
        int32_t gradientMode = 0;
        double gradientAmount = 1;
        int32_t animType = cParticleImage::kAnimOverLife;
        double imageRate = 30;
        cSequenceSource source;
        std::unique_ptr<cParticleImage> image;
        float curves[8][1024] = {};
        cRGBAPixel gradient[256] = {};

        // The particle image, made on first use.
        cParticleImage& Image();
    };

    struct cEmitter {
        cRenderParticle* owner = nullptr;
        cEmitterParameters parameters;
        std::vector<std::unique_ptr<cParticleType>> types;
        std::vector<cParticle*> particles;
        // The births of the present step that go beneath the others.
        std::vector<cParticle*> beneath;
        double preRoll = 0;
        double moveX = 0, moveY = 0, moveZ = 0;
        double direction = 0;
        std::unique_ptr<RNG::MLCG> generator;
    };

    cRenderParticle();
    virtual ~cRenderParticle();
    cRenderParticle(const cRenderParticle&) = delete;
    cRenderParticle& operator=(const cRenderParticle&) = delete;

    // Advances to the time in seconds: on from the time reached when it is not earlier, else from the start.
    void AdvanceTo(double time);
    // Simulates from the start to the time.
    void Restart(double time);
    // Draws every living particle into the image (field 0 all rows, 1 odd, 2 even); the preview drops antialiasing.
    void Draw(cRGBABlock* destination, bool preview, int32_t field);
    // Every particle's quad as four lines on the overlay.
    void DrawOutlines(cMetaHudContext& context);

    int32_t LivingParticles() const;
    const std::vector<std::unique_ptr<cEmitter>>& Emitters() const { return mEmitters; }
    double CurrentTime() const { return mCurrentTime; }
    double TimeStep() const { return mTimeStep; }

    double frameRate = 1.0;
    double startTime = 0;
    double pixelAspect = 1.0;
    double drawScaleX = 1.0;
    double drawScaleY = 1.0;
    int32_t seed = 1234;
    // The collision map, not owned; null for none.
    const cRGBABlock* obstacle = nullptr;
    double obstacleScaleX = 1.0;
    double obstacleAspect = 1.0;
    // The world parameters (not owned).
    cParameterDouble* gravity = nullptr;
    cParameterAngle* windDirection = nullptr;
    cParameterDouble* windStrength = nullptr;

    void AddEmitter(std::unique_ptr<cEmitter> emitter);

private:
    struct cCache {
        double time = -1000001.0;
        double value = 0;
    };

    void SeedGenerators();
    void StepEmitter(cEmitter& emitter, double from, double length);
    void Emit(cEmitter& emitter, double from, double length);
    void Spawn(cEmitter& emitter, cParticleType& type, double birth, double rest, double x, double y, double z,
               double offset);
    bool Update(cEmitter& emitter, cParticle& particle, double from, double length);
    bool Collide(double& x, double& y, double& z, double& dx, double& dy, double& dz, double strength) const;
    cParticle* TakeParticle();
    void FreeParticle(cParticle* particle);
    void ClearEmitter(cEmitter& emitter);
    double Cached(cCache& cache, cParameter* parameter, double time);
    // One drawing's settings and the emitter whose particles it is at.
    struct cDrawRun {
        cRenderParticle* owner;
        cRGBABlock* destination;
        bool preview;
        int32_t field;
        cMetaHudContext* outlines;
        RNG::MLCG* generator;
        cEmitter* emitter = nullptr;
        size_t first = 0;
        size_t last = 0;
    };
    // The drawing of both forms; outlines go to the context when it is given.
    void DrawParticles(cRGBABlock* destination, bool preview, int32_t field, cMetaHudContext* outlines);
    void DrawParticle(cDrawRun& run, const cParticle& particle);
    bool IsSmallParticle(const cParticle& particle, bool image) const;
    static void DrawRunJob(nOS::cParallelProcess* process, int32_t first, int32_t last, void* user);

    bool mStarted = false;
    std::vector<std::unique_ptr<cEmitter>> mEmitters;
    double mTimeStep = 0.5;
    std::vector<std::unique_ptr<cParticle[]>> mBlocks;
    cParticle* mFree = nullptr;
    double mCurrentTime = 0;
    cCache mGravityCache;
    cCache mWindDirectionCache;
    cCache mWindStrengthCache;
};

// A curve table read at a life fraction.
float ParticleCurve(const float* table, double fraction);

} // namespace nFilterStack
