// The ".set" particle presets: world line, emitter and particle-type records with their conversions into the
// effect's units, names, tints and keys; damaged files refused with a reason and the effect left as it was; the
// bin's import taking a preset into a particle effect.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "document/internal/clip_test_support.h"
#include "effects/bins/bin.h"
#include "effects/bins/bin_gui.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/particles/particle_browser.h"
#include "effects/particles/particle_filter.h"
#include "effects/particles/particle_preset.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/user_interaction.h"

namespace {

using nFilterStack::cEmitterParameters;
using nFilterStack::cFSFParticles;
using nFilterStack::cParticlePreset;
using nFilterStack::cParticleTypeParameters;

// A settings text read as a file would be.
cConfigFile PresetSettings(const std::string& text) {
    // Goes through the same Read as a settings file on disk, so the tests can state a preset as
    // plain text and append sections to it.
    cConfigFile file;
    cFileMemory input(reinterpret_cast<const uint8_t*>(text.data()), int64_t(text.size()));
    file.Read(input);
    return file;
}

// The World line holds gravity, wind direction, wind strength and the obstacle switch in its first
// four places, the number of emitters sixth and the seed seventh. An emitter record opens with
// kind, emitting, pre-roll in frames, direction and spread. Its fifteenth number is 0 for an
// emitter drawn on top, the next two are the position, two more the size, and the twentieth counts
// the particle types. Friction came to these records apart from the other multipliers: it is the
// 0.3 after the orientation of 45, and in the type record the 0.25 near the end.
const char kTwoEmitters[] = "[Particle Data]\n"
                            "World=9.81 0 0 1 0 2 42\n"
                            "Emitter0=2 1 12 90 30 0.5 0.4 1 1 1 1 1 1 1 0 100 200 50 20 1 45 0.3 0\n"
                            "Emitter0-ID=3\n"
                            "Emitter0-Name=Ring\n"
                            "Em0-Type0-Var=0 0.5 2 0.5 50 10 0.4 0.1 3 1 2 0 1 0 0.8 0 0.2 0 90 10 0 1 5 0 0 1.5 1 "
                            "3 0 0 0.25 0 12\n"
                            "Em0-Type0-Name=Spark\n"
                            "CPicker0-0=255 128 0 10\n"
                            "Emitter1=7 0 0 0 0 1 1 1 1 1 1 1 1 1 1 10 20 0 0 0\n"
                            "[Particle Keys]\n"
                            "KeyListNameID=Part. gen. keys\n";

// Gives each test an open document and a particle effect of its own. The expected values rest on a
// document rate of 24 frames a second.
class ParticlePresetClip : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(320, 240, u"Presets");
        mFilter = std::make_unique<cFSFParticles>(&mStack);
    }
    // Declared before the filter, which is built with its address: members are destroyed in
    // reverse order, so the filter goes while its stack still exists.
    cFilterStack mStack{cWString(u"presets")};
    std::unique_ptr<cFSFParticles> mFilter;
};

// Follows each stored number into the parameter it ends in, then loads twice more to show what a
// load replaces and what it keeps, and last reads the records directly at another frame rate.
TEST_F(ParticlePresetClip, RecordsBecomeEmittersAndParticleTypesInTheEffectsUnits) {
    // A seed unlike the preset's, so that the 42 expected below can only come from the seventh
    // world number.
    mFilter->Seed()->SetValue(5);
    ASSERT_TRUE(mFilter->LoadPresetSettings(PresetSettings(kTwoEmitters), cFilePath()));
    EXPECT_DOUBLE_EQ(mFilter->Gravity()->Value(), 9.81);
    EXPECT_TRUE(mFilter->ObstacleSwitch()->Value());
    EXPECT_EQ(mFilter->Seed()->Value(), 42);
    ASSERT_EQ(mFilter->Emitters()->ChildCount(), 2);
    const cEmitterParameters ring = mFilter->Emitters()->Emitter(0);
    EXPECT_EQ(ring.kind, nFilterStack::eEmitterEllipse);
    EXPECT_EQ(ring.group->Name(), cWString(u"Ring"));
    EXPECT_EQ(ring.position->Value().x, 100);
    EXPECT_EQ(ring.position->Value().y, 200);
    EXPECT_EQ(ring.width->Value(), 50);
    EXPECT_EQ(ring.height->Value(), 20);
    EXPECT_EQ(ring.orientation->Value(), 45);
    EXPECT_TRUE(ring.emitting->Value());
    EXPECT_DOUBLE_EQ(ring.preRoll->Value(), 0.5) << "12 frames at 24 frames a second";
    EXPECT_EQ(ring.direction->Value(), 90);
    EXPECT_EQ(ring.spread->Value(), 30);
    // Multipliers are stored as fractions and held as percentages: 0.5 becomes 50, 0.4 becomes 40.
    EXPECT_DOUBLE_EQ(ring.multipliers[0]->Value(), 50);
    EXPECT_DOUBLE_EQ(ring.multipliers[1]->Value(), 40);
    EXPECT_DOUBLE_EQ(ring.multipliers[6]->Value(), 30) << "friction";
    EXPECT_TRUE(ring.onTop->Value());
    ASSERT_EQ(ring.types->ChildCount(), 1);
    const cParticleTypeParameters spark = ring.types->Type(0);
    EXPECT_EQ(spark.group->Name(), cWString(u"Spark"));
    EXPECT_DOUBLE_EQ(spark.follow->Value(), 50);
    EXPECT_DOUBLE_EQ(spark.rate->Value().value, 48) << "2 a frame";
    // Stored in frames, held in seconds: 50 frames at 24 frames a second are about 2.083 seconds.
    EXPECT_DOUBLE_EQ(spark.life->Value().value, 50 / 24.0);
    EXPECT_DOUBLE_EQ(spark.curves[nFilterStack::kCurveSize]->Value().value, 40);
    EXPECT_DOUBLE_EQ(spark.curves[nFilterStack::kCurveFriction]->Value().value, 25);
    EXPECT_EQ(spark.paintMode->Value(), 7) << "Add";
    EXPECT_EQ(spark.animation->Value(), 7) << "stored 5";
    EXPECT_EQ(spark.colouring->Value(), 1) << "a tint";
    // The picker stores red, green, blue, while the pixel lists blue first, so 255 128 0 reads
    // here as 0, 128, 255. The picker's fourth number, 10, is not the alpha; that comes from the
    // 1.5 in the type record, held to 255.
    EXPECT_EQ(spark.tint->Value(), (cRGBAPixel{0, 128, 255, 255})) << "the alpha from 1.5, limited";
    EXPECT_TRUE(spark.align->Value());
    EXPECT_EQ(spark.imageRate->Value(), 12);
    const cEmitterParameters point = mFilter->Emitters()->Emitter(1);
    // A kind outside the known ones does not make the preset damaged: the emitter becomes a point.
    EXPECT_EQ(point.kind, nFilterStack::eEmitterPoint) << "kind 7";
    EXPECT_FALSE(point.emitting->Value());
    EXPECT_FALSE(point.onTop->Value());

    // Loaded again, names and numbers come out alike; six world numbers keep the seed.
    const cWString pointName = point.group->Name();
    // The second emitter has no name record, so the load has to make up its name. The name must
    // not depend on how often the preset was loaded.
    ASSERT_TRUE(mFilter->LoadPresetSettings(PresetSettings(kTwoEmitters), cFilePath()));
    EXPECT_EQ(mFilter->Emitters()->Emitter(1).group->Name(), pointName);
    ASSERT_TRUE(mFilter->LoadPresetSettings(PresetSettings("[Particle Data]\nWorld=1 2 3 0 0 0\n"), cFilePath()));
    EXPECT_EQ(mFilter->Seed()->Value(), 42);
    // A load replaces the emitters instead of adding to them: a preset with none leaves the effect
    // without any.
    EXPECT_EQ(mFilter->Emitters()->ChildCount(), 0);
    EXPECT_EQ(mFilter->WindStrength()->Value(), 3);

    // At 25 frames a second a rate of 2 a frame is 50 a second and 50 frames of life are 2 seconds.
    cParticlePreset preset;
    // The reader is called without the effect here, so the rate can differ from the document's; a
    // caller that does not want the reason passes null.
    ASSERT_TRUE(nFilterStack::ReadParticlePreset(PresetSettings(kTwoEmitters), 25.0, preset, nullptr));
    EXPECT_DOUBLE_EQ(preset.emitters[0].types[0].rate.value, 50);
    EXPECT_DOUBLE_EQ(preset.emitters[0].types[0].life.value, 2);
}

// The keys of "Particle Keys" animate the values their tracks name, scaled as the values are: fractions to percent,
// rates per frame to rates per second.
TEST_F(ParticlePresetClip, PresetKeysAnimateTheirValuesInTheEffectsUnits) {
    // The name given here is the one the preset text carries as KeyListNameID.
    cKeyList* keys = CreateKeyList("Particle World", "Part. gen. keys");
    ASSERT_NE(keys, nullptr);
    // Track 1 is gravity. The other two ids hold a record's own ID times 256 plus a base: emitter
    // ID 3 gives 3 * 256 + 32771 = 33539 for its rate multiplier, type ID 2 gives 2 * 256 + 32770
    // = 33282 for its rate. Times are in frames, values in the preset's stored units.
    struct cKeyed {
        int32_t id;
        double at[2];
        double value[2];
    } keyed[] = {{1, {0, 10}, {1, 5}}, {256 * 3 + 32771, {0, 12}, {0.5, 0.25}}, {256 * 2 + 32770, {0, 24}, {1, 2}}};
    for (const cKeyed& k : keyed) {
        keys->CreateTrack(k.id, "", 1, cKeyArgs::Real(k.value[0]));
        for (int32_t i = 0; i < 2; ++i) {
            // AddKey takes neither time nor value, so both are set on the list before each key.
            keys->SetTime(k.at[i], false);
            keys->SetTrackValue(k.id, cKeyArgs::Real(k.value[i]));
            keys->AddKey(k.id);
        }
    }
    // The type's ID is appended under a second "[Particle Data]" heading, which the test expects
    // to be read together with the first. Without that ID the third track would have no particle
    // type to belong to.
    cConfigFile file = PresetSettings(std::string(kTwoEmitters) + "[Particle Data]\nEm0-Type0-ID=2\n");
    cConfigFile* handle = &file;
    // SaveAll takes the address of a pointer to the settings, hence the extra variable. The keys
    // must be written before the load, which finds them in the same settings as the records.
    ASSERT_NE(keys->SaveAll(&handle, cWString(u"Particle Keys")), 0);
    cKeyList::Destroy(keys);
    ASSERT_TRUE(mFilter->LoadPresetSettings(file, cFilePath()));
    EXPECT_NEAR(mFilter->Gravity()->ValueAt(10), 5, 1e-9);
    const cEmitterParameters ring = mFilter->Emitters()->Emitter(0);
    // The key values are fractions like the record's own number: 0.5 at frame 0 becomes 50
    // percent, 0.25 at frame 12 becomes 25.
    EXPECT_NEAR(ring.multipliers[0]->ValueAt(0), 50, 1e-9);
    EXPECT_NEAR(ring.multipliers[0]->ValueAt(12), 25, 1e-9);
    // The key at frame 24 holds 2 a frame, which is 48 a second.
    EXPECT_NEAR(ring.types->Type(0).rate->ValueAt(24).value, 48, 1e-9);
}

// A preset that is not one or is damaged is refused with the reason, and the effect keeps what it had.
TEST_F(ParticlePresetClip, DamagedPresetsAreRefusedAndChangeNothing) {
    struct cCase {
        const char* name;
        std::string text;
    } cases[] = {
        {"not a preset", "[Stack]\nCount=1\n"},
        {"no numbers in the world line", "[Particle Data]\nWorld=gravity\n"},
        {"too many emitters", "[Particle Data]\nWorld=0 0 0 0 0 100000 1\n"},
        {"negative emitters", "[Particle Data]\nWorld=0 0 0 0 0 -3 1\n"},
        {"a short emitter record", "[Particle Data]\nWorld=0 0 0 0 0 1 1\nEmitter0=1 1 0 0 0\n"},
        {"too many particle types",
         "[Particle Data]\nWorld=0 0 0 0 0 1 1\nEmitter0=0 1 0 0 0 1 1 1 1 1 1 1 1 1 0 0 0 0 0 99999\n"},
        {"a number that is not finite",
         "[Particle Data]\nWorld=0 0 0 0 0 1 1\nEmitter0=0 1 0 0 0 1 1 1 1 1 1 1 1 1 0 0 0 0 0 1\n"
         "Em0-Type0-Var=0 nan 1\n"},
        {"a broken gradient", "[Particle Data]\nWorld=0 0 0 0 0 1 1\nEmitter0=0 1 0 0 0 1 1 1 1 1 1 1 1 1 0 0 0 0 0 1\n"
                              "[Particle Gradient0-0]\nrange0=" +
                                  std::string(256, 'z') + "\n"},
    };
    // The mark by which a change would show. Several cases declare one emitter themselves, so the
    // count of 1 alone could not tell them from the effect's own; their gravity of 0 against the 3
    // set here does.
    mFilter->Emitters()->CreateItem(nFilterStack::eEmitterLine);
    mFilter->Gravity()->SetValue(3);
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cWString problem;
        // The problem string is fresh for each case, so a reason left from an earlier one cannot
        // pass for this one's.
        EXPECT_FALSE(mFilter->LoadPresetSettings(PresetSettings(c.text), cFilePath(), &problem));
        EXPECT_FALSE(problem.IsEmpty());
        EXPECT_EQ(mFilter->Emitters()->ChildCount(), 1);
        EXPECT_EQ(mFilter->Gravity()->Value(), 3);
    }
}

// The bin's import reads a file named ".SET" as a preset into a particle effect, and names a damaged one.
TEST_F(ParticlePresetClip, TheBinsImportReadsPresetFiles) {
    // The process id in the folder's name keeps test processes running at the same time out of
    // each other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("particle_presets_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Writes in binary mode, so the bytes on disk are exactly those of the text, and returns the
    // path in the form the import takes.
    auto write = [&](const char* name, const std::string& text) {
        const std::string path = (folder / name).string();
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return PathOf(path);
    };
    cBinGUI gui(nullptr, nullptr, nullptr, nullptr);
    {
        // Collects the warnings raised during the import, so that the test can count them: none
        // for a good preset, one for a damaged one.
        nBase::nUserInteraction::cWarningKeeper keeper;
        EXPECT_TRUE(gui.ImportFromPath(write("Fountain.SET", kTwoEmitters), &mStack, mFilter.get()));
        EXPECT_TRUE(keeper.TakeAll().empty());
        EXPECT_EQ(mFilter->Emitters()->ChildCount(), 2);
    }
    {
        nBase::nUserInteraction::cWarningKeeper keeper;
        EXPECT_FALSE(gui.ImportFromPath(write("broken.set", "[Particle Data]\nWorld=x\n"), &mStack, mFilter.get()));
        EXPECT_EQ(keeper.TakeAll().size(), 1u) << "the damage is named";
        // Still the two emitters of the import above: the refused file left them alone, so the
        // order of the two blocks matters.
        EXPECT_EQ(mFilter->Emitters()->ChildCount(), 2);
    }
    std::filesystem::remove_all(folder);
}

// The library: every ".set" below the folder, sub-folders named "CVS" skipped, each a preset of the particle bin named
// "Presets/" and its path without the ending; its files are only read, and a second import adds nothing.
TEST_F(ParticlePresetClip, TheLibraryFillsTheParticleBinAsPresets) {
    // The particle bin is looked up by its id among the registered ones, so the registration comes
    // first.
    RegisterBuiltinFilters();
    cBin* bin = FindBin(cFSFParticles::StaticBinAUID());
    ASSERT_NE(bin, nullptr);
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("particlelibs_" + std::to_string(::getpid()));
    // Two folders to be skipped, one at the top and one nested in lower case, to show that the
    // name is matched at any depth and in any case.
    for (const char* folder : {"sub", "CVS", "sub/cvs"})
        std::filesystem::create_directories(root / folder);
    auto write = [&](const char* name, const std::string& text) {
        FILE* f = std::fopen((root / name).string().c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    };
    write("Fountain.set", kTwoEmitters);
    write("sub/Rain.SET", "[Particle Data]\nWorld=1 0 0 0 0 0 7\n");
    write("CVS/Entries.set", kTwoEmitters);
    write("sub/cvs/Old.set", kTwoEmitters);
    write("notes.txt", "not a preset");
    // Taken before the import, to be compared after the library was read twice and a preset was
    // loaded from it.
    const auto written = std::filesystem::last_write_time(root / "Fountain.set");
    const cFilePath folder = PathOf(root.string());
    // The bin is not the test's own and may already hold items, so only the difference is checked.
    const int32_t before = bin->ItemCount();
    // Counts the presets added: Fountain and Rain. The total also covers the nested
    // "sub/cvs/Old.set" and the text file, which are not looked up by name below.
    EXPECT_EQ(nFilterStack::cParticlesBrowser::ImportPresetLibrary(folder, folder), 2);
    EXPECT_EQ(bin->ItemCount(), before + 2);
    auto* fountain = dynamic_cast<nFilterStack::cFilterBinable*>(bin->FindItem(cWString(u"Presets/Fountain")));
    ASSERT_NE(fountain, nullptr);
    EXPECT_NE(bin->FindItem(cWString(u"Presets/sub/Rain")), nullptr);
    EXPECT_EQ(bin->FindItem(cWString(u"Presets/CVS/Entries")), nullptr);
    EXPECT_TRUE(fountain->LoadInto(*mFilter));
    EXPECT_EQ(mFilter->Emitters()->ChildCount(), 2);
    EXPECT_EQ(nFilterStack::cParticlesBrowser::ImportPresetLibrary(folder, folder), 0);
    EXPECT_EQ(std::filesystem::last_write_time(root / "Fountain.set"), written) << "the library is only read";
    // The bin outlives this test, so its items are taken out again; RemoveItem leaves the item to
    // the caller, who deletes it.
    for (const char16_t* name : {u"Presets/Fountain", u"Presets/sub/Rain"})
        if (cBinable* item = bin->FindItem(cWString(name))) {
            bin->RemoveItem(item);
            delete item;
        }
    std::filesystem::remove_all(root);
}

} // namespace
