// The particle effect on a real clip: its emitters and particle types as the element lists build them; the simulation
// stepped in half frames (births at their rate, fixed positions, one at a time, the obstacle); rendering the same
// frame gives the same bytes whatever frames a batch rendered before it; the particles' pictures drawn on them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "document/internal/clip_test_support.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/particles/particle_filter.h"
#include "effects/particles/particle_simulation.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"

namespace {

using nFilterStack::cEmitterParameters;
using nFilterStack::cFSFParticles;
using nFilterStack::cParticleTypeParameters;
using nFilterStack::cRenderParticle;

constexpr int32_t kSparkWidth = 160;
constexpr int32_t kSparkHeight = 120;
constexpr uint32_t kSparkBackground = 0xFF203040u;

class ParticlesClip : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(kSparkWidth, kSparkHeight, u"Sparks");
        mSource = std::make_unique<cRGBABlock>(kSparkWidth, kSparkHeight);
        mSource->Fill(&kSparkBackground);
        mFilter = std::make_unique<cFSFParticles>(&mStack);
    }

    // An emitter of the kind with one particle type; its records.
    std::pair<cEmitterParameters, cParticleTypeParameters> AddEmitter(int32_t kind) {
        mFilter->Emitters()->CreateItem(kind);
        const cEmitterParameters e = mFilter->Emitters()->Emitter(mFilter->Emitters()->ChildCount() - 1);
        e.types->CreateItem(0);
        return {e, e.types->Type(0)};
    }

    // A fountain: a point emitter shooting up with spread, noise and gravity, and an ellipse emitter around it.
    void MakeFountain() {
        auto [point, spark] = AddEmitter(nFilterStack::eEmitterPoint);
        point.position->SetValue(nFilterStack::cPathPoint3D{80, 100, 0});
        point.direction->SetValue(90);
        point.spread->SetValue(40);
        spark.rate->SetValue(nFilterStack::cDoubleVariation{40, 10});
        spark.curves[nFilterStack::kCurveSpeed]->SetValue(nFilterStack::cDoubleVariation{60, 20});
        spark.curves[nFilterStack::kCurveSize]->SetValue(nFilterStack::cDoubleVariation{20, 5});
        spark.curves[nFilterStack::kCurveRandom]->SetValue(nFilterStack::cDoubleVariation{30, 10});
        spark.curves[nFilterStack::kCurveSpin]->SetValue(nFilterStack::cDoubleVariation{90, 45});
        auto [ring, dust] = AddEmitter(nFilterStack::eEmitterEllipse);
        ring.width->SetValue(100);
        ring.height->SetValue(40);
        dust.rate->SetValue(nFilterStack::cDoubleVariation{25, 5});
        dust.curves[nFilterStack::kCurveSize]->SetValue(nFilterStack::cDoubleVariation{15, 5});
        dust.life->SetValue(nFilterStack::cDoubleVariation{1.5, 0.5});
    }

    // The frames of one render batch, each rendered in turn; the picture of the last.
    std::vector<uint8_t> RenderBatch(const std::vector<int32_t>& frames, int32_t fieldMode = 0) {
        std::vector<uint8_t> last;
        cRGBABlock out(kSparkWidth, kSparkHeight);
        cFilterRenderContext context(kSparkWidth, kSparkHeight, 24.0, 1.0, fieldMode, 0, 100, 0, 1.0, false);
        mFilter->SnapshotValues(frames.front(), frames.back());
        for (int32_t frame : frames) {
            context.Frame = frame;
            mFilter->SetTime(frame);
            mFilter->Render(mSource.get(), &out, context);
        }
        mFilter->RestoreValues(frames.front(), frames.back());
        last.assign(reinterpret_cast<const uint8_t*>(out.Pixels()),
                    reinterpret_cast<const uint8_t*>(out.Pixels()) + size_t(kSparkWidth) * kSparkHeight * 4);
        return last;
    }

    cFilterStack mStack{cWString(u"sparks")};
    std::unique_ptr<cFSFParticles> mFilter;
    std::unique_ptr<cRGBABlock> mSource;
};

TEST_F(ParticlesClip, EmittersAndParticleTypesAreBuiltNamedAndCopied) {
    RegisterBuiltinFilters();
    EXPECT_EQ(RegisteredFilterName(cFSFParticles::StaticClassAUID()), cWString(u"Particles"));
    EXPECT_EQ(mFilter->ParameterCount(), 2);
    EXPECT_EQ(mFilter->Seed()->Value(), 123456);
    EXPECT_DOUBLE_EQ(mFilter->Gravity()->Value(), 9.81);
    for (int32_t kind = 0; kind < 5; ++kind) {
        SCOPED_TRACE(kind);
        mFilter->Emitters()->CreateItem(kind);
        const cEmitterParameters e = mFilter->Emitters()->Emitter(kind);
        ASSERT_TRUE(e.Complete());
        EXPECT_EQ(e.kind, kind);
        EXPECT_EQ(e.types->ChildCount(), 0);
        EXPECT_EQ(e.spread->Value(), 359);
        EXPECT_TRUE(e.emitting->Value());
        if (kind != nFilterStack::eEmitterImage) {
            EXPECT_EQ(e.position->Value().x, kSparkWidth / 2);
            EXPECT_EQ(e.position->Value().y, kSparkHeight / 2);
        }
        EXPECT_EQ(
            std::u16string(e.group->Name().Text()),
            std::u16string((GetLocalizedText(42730 + uint32_t(kind)) + cWString::Format(u" %d", kind + 1)).Text()));
    }
    mFilter->Emitters()->RemoveAll();
    auto [source, type] = AddEmitter(nFilterStack::eEmitterLine);
    EXPECT_EQ(mFilter->Emitters()->NameCounter(), 2) << "numbered from 1 again";
    ASSERT_TRUE(type.Complete());
    EXPECT_EQ(type.animation->Value(), 7);
    EXPECT_EQ(type.paintMode->Value(), 0);
    source.types->CreateItem(0);
    source.types->Type(1).antialias->SetValue(true);
    source.types->Type(1).curves[nFilterStack::kCurveSpin]->SetValue(nFilterStack::cDoubleVariation{12, 3});
    source.emitting->SetValue(false);
    source.length->SetValue(77);
    mFilter->Emitters()->CreateItem(nFilterStack::eEmitterLine);
    mFilter->Emitters()->CopyItem(mFilter->Emitters()->Child(1), mFilter->Emitters()->Child(0),
                                  nFilterStack::eEmitterLine);
    const cEmitterParameters copy = mFilter->Emitters()->Emitter(1);
    EXPECT_TRUE(copy.emitting->Value()) << "the emitting switch is not copied";
    EXPECT_EQ(copy.length->Value(), 77);
    EXPECT_EQ(copy.group->Name(), source.group->Name());
    ASSERT_EQ(copy.types->ChildCount(), 2);
    EXPECT_EQ(copy.types->Type(1).curves[nFilterStack::kCurveSpin]->Value().value, 12);
    EXPECT_EQ(copy.types->Type(1).group->Name(), source.types->Type(1).group->Name());

    // Saved and loaded, the emitters come back with their kinds, names and types.
    cConfigFile file;
    ASSERT_TRUE(mFilter->Save(file, cFilePath(), cWString(u"Filter")));
    cFSFParticles loaded(&mStack);
    ASSERT_TRUE(loaded.Load(file, cFilePath(), cWString(u"Filter")));
    ASSERT_EQ(loaded.Emitters()->ChildCount(), 2);
    EXPECT_EQ(loaded.Emitters()->Emitter(1).kind, nFilterStack::eEmitterLine);
    EXPECT_EQ(loaded.Emitters()->Emitter(1).types->ChildCount(), 2);
    EXPECT_EQ(loaded.Emitters()->Emitter(0).length->Value(), 77);
}

// The done-when of reproducibility: frame 50 rendered alone, after frames 1 to 49 in the same batch, after a jump
// back from frame 80, and in fields, gives the same bytes each time; another seed gives another picture.
TEST_F(ParticlesClip, AFrameRendersTheSameWhateverFramesCameBefore) {
    MakeFountain();
    const std::vector<uint8_t> alone = RenderBatch({50});
    std::vector<int32_t> run;
    for (int32_t f = 1; f <= 50; ++f)
        run.push_back(f);
    EXPECT_TRUE(RenderBatch(run) == alone);
    EXPECT_TRUE(RenderBatch({10, 80, 50}) == alone) << "a jump back simulates from the start";
    EXPECT_TRUE(RenderBatch({51, 50}) == alone);
    std::vector<uint8_t> background(alone.size());
    for (size_t i = 0; i < background.size(); i += 4)
        std::memcpy(&background[i], &kSparkBackground, 4);
    EXPECT_FALSE(alone == background) << "particles show";
    EXPECT_TRUE(RenderBatch({49, 50}, 1) == RenderBatch({50}, 1));
    mFilter->Seed()->SetValue(7);
    EXPECT_FALSE(RenderBatch({50}) == alone);
}

// Rate 50 with no variation over one second gives 50 births, one every 0.02 s; fixed positions cycle along a line.
TEST_F(ParticlesClip, BirthsFollowTheRateAndTheFixedPositions) {
    auto [line, type] = AddEmitter(nFilterStack::eEmitterLine);
    line.length->SetValue(100);
    line.spread->SetValue(0);
    type.life->SetValue(nFilterStack::cDoubleVariation{100, 0});
    type.curves[nFilterStack::kCurveSpeed]->SetValue(nFilterStack::cDoubleVariation{0, 0});
    type.fixedPositions->SetValue(4);
    std::unique_ptr<cRenderParticle> simulation = mFilter->BuildSimulation();
    simulation->frameRate = 24;
    simulation->AdvanceTo(1.0 - 1e-9);
    ASSERT_EQ(simulation->LivingParticles(), 50);
    const auto& particles = simulation->Emitters()[0]->particles;
    std::vector<double> offsets;
    for (const cRenderParticle::cParticle* p : particles)
        offsets.push_back(p->x - kSparkWidth / 2);
    // The newest particle is drawn beneath: the list holds the births newest first.
    const double expected[4] = {-50, -50.0 / 3, 50.0 / 3, 50};
    for (size_t i = 0; i < offsets.size(); ++i) {
        const size_t k = offsets.size() - 1 - i;
        EXPECT_NEAR(offsets[i], expected[k % 4], 1e-9) << i;
        EXPECT_NEAR(particles[i]->birthTime, 0.02 * double(k), 1e-9);
    }
}

// A one-at-a-time type never has two particles alive; a particle born inside the obstacle's solid part dies at once;
// a jump back leaves none of the later particles.
TEST_F(ParticlesClip, OneAtATimeObstacleAndJumpBack) {
    auto [point, type] = AddEmitter(nFilterStack::eEmitterPoint);
    type.oneAtATime->SetValue(true);
    type.rate->SetValue(nFilterStack::cDoubleVariation{500, 0});
    type.life->SetValue(nFilterStack::cDoubleVariation{0.3, 0});
    std::unique_ptr<cRenderParticle> simulation = mFilter->BuildSimulation();
    simulation->frameRate = 24;
    std::set<double> births;
    for (int32_t frame = 1; frame <= 48; ++frame) {
        simulation->AdvanceTo(frame / 24.0);
        EXPECT_LE(simulation->LivingParticles(), 1);
        for (const cRenderParticle::cParticle* p : simulation->Emitters()[0]->particles)
            births.insert(p->birthTime);
    }
    EXPECT_GT(births.size(), 4u) << "a new particle after each one's death";

    type.oneAtATime->SetValue(false);
    type.life->SetValue(nFilterStack::cDoubleVariation{5, 0});
    cRGBABlock wall(kSparkWidth, kSparkHeight);
    const uint32_t opaque = 0xFF000000u;
    wall.Fill(&opaque);
    simulation = mFilter->BuildSimulation();
    simulation->frameRate = 24;
    simulation->obstacle = &wall;
    simulation->AdvanceTo(0.5);
    // Killed by their first update, they stay listed only until the step after their birth.
    ASSERT_GT(simulation->LivingParticles(), 0);
    for (const cRenderParticle::cParticle* p : simulation->Emitters()[0]->particles)
        EXPECT_GT(p->birthTime, 0.5 - simulation->TimeStep() - 1e-9) << "born inside the wall, dead at once";
    simulation->obstacle = nullptr;
    simulation->AdvanceTo(2.0);
    double latest = 0;
    for (const cRenderParticle::cParticle* p : simulation->Emitters()[0]->particles)
        latest = std::max(latest, p->birthTime);
    EXPECT_GT(latest, 1.5);
    simulation->AdvanceTo(0.25);
    for (const cRenderParticle::cParticle* p : simulation->Emitters()[0]->particles)
        EXPECT_LT(p->birthTime, 0.25);
}

// A particle of full opacity and a size of 100 % draws the built-in spot centred on it, within the spot's box.
TEST_F(ParticlesClip, AParticleDrawsItsPictureCentredOnIt) {
    auto [point, type] = AddEmitter(nFilterStack::eEmitterPoint);
    point.position->SetValue(nFilterStack::cPathPoint3D{60, 50, 0});
    type.curves[nFilterStack::kCurveSpeed]->SetValue(nFilterStack::cDoubleVariation{0, 0});
    type.curves[nFilterStack::kCurveSize]->SetValue(nFilterStack::cDoubleVariation{50, 0});
    type.curves[nFilterStack::kCurveWeight]->SetValue(nFilterStack::cDoubleVariation{0, 0});
    type.rate->SetValue(nFilterStack::cDoubleVariation{2, 0});
    const std::vector<uint8_t> picture = RenderBatch({3});
    int32_t box[4] = {1 << 30, 1 << 30, -1, -1};
    for (int32_t y = 0; y < kSparkHeight; ++y)
        for (int32_t x = 0; x < kSparkWidth; ++x)
            if (std::memcmp(&picture[(size_t(y) * kSparkWidth + x) * 4], &kSparkBackground, 4) != 0) {
                box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
                box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
            }
    ASSERT_GE(box[2], 0);
    EXPECT_NEAR((box[0] + box[2]) / 2.0, 60, 1.5);
    EXPECT_NEAR((box[1] + box[3]) / 2.0, 50, 1.5);
    EXPECT_LE(box[2] - box[0], cSequenceSource::kSpotSize / 2 + 1);
}

} // namespace
