// The ".set" particle preset: a settings file of compact records (the world line, one record per emitter and per
// particle type, curves, gradients, names, picture names, tints and animation keys) read into a particle effect. The
// whole file is read and checked before anything of the effect changes: counts within bounds, every record with the
// numbers it needs, every number finite; a file that fails is refused with the reason and leaves the effect as it was.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "effects/keys/key_list.h"
#include "effects/manipulators/meta_context.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_gradient.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_sequence_source.h"
#include "effects/particles/particle_filter.h"
#include "effects/particles/particle_preset.h"
#include "effects/values/gradient.h"
#include "effects/values/profile.h"
#include "effects/values/sequence_source.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextPresetDamaged = 2350;
const cWString kPresetData(u"Particle Data");
const cWString kPresetKeys(u"Particle Keys");
// The index into this table is the curve index used by t.curves, t.hasCurve, t.curveTables and
// p.curves, so its order must stay in step with the kCurve constants. The reader puts a prefix
// with the emitter and type numbers in front, giving a section such as "Particle0-1 SizeProf".
const char16_t* const kCurveSections[8] = {u"SizeProf",     u"VelocProf",   u"WghtProf", u"BnceProf",
                                           u"FrictionProf", u"OpacityProf", u"RandProf", u"SpinProf"};

// Up to `count` numbers of a record line; the number read, -1 when one of them is not finite.
int32_t ReadNumbers(const cWString& text, double* values, int32_t count) {
    const cNarrowText narrow(text, true);
    const char* at = narrow.Data();
    int32_t read = 0;
    while (read < count) {
        char* end = nullptr;
        const double v = std::strtod(at, &end);
        if (end == at)
            break;
        if (!std::isfinite(v))
            return -1;
        values[read++] = v;
        at = end;
    }
    return read;
}

cWString PresetKey(const char16_t* format, int32_t i) {
    return cWString::Format(format, i);
}

cWString PresetKey(const char16_t* format, int32_t i, int32_t j) {
    return cWString::Format(format, i, j);
}

// The result is false in every case, so a caller can report and leave in one statement. A null
// problem means the caller doesn't want the reason.
bool Fail(cWString* problem, const cWString& why) {
    if (problem != nullptr)
        *problem = GetLocalizedText(kTextPresetDamaged) + u" " + why;
    return false;
}

int32_t HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Saturates before the cast, because casting a double outside the int32_t range is undefined: 3e9
// becomes 2147483647. Inside the range the fraction is cut towards zero, so 0.9 gives 0. A NaN
// would pass both comparisons and reach the cast; ReadNumbers has refused such values beforehand.
int32_t Int(double v) {
    return v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? -2147483647 - 1 : int32_t(v);
}

// The keys of a preset track copied into the first track of the target parameter.
void CopyPresetTrack(cKeyList* from, int32_t id, cParameter* target) {
    if (from == nullptr || target == nullptr || target->Filter() == nullptr || target->Filter()->KeyList() == nullptr)
        return;
    const cValueArray<int32_t> ids = target->KeyTrackIds();
    if (ids.Count() == 0 || from->KeyCount(id) == 0)
        return;
    target->Filter()->KeyList()->CopyTrackKeys(from, id, ids[0]);
    target->Refresh();
}

// Every key value of a preset track multiplied, as the value it animates was converted.
void ScalePresetTrack(cKeyList* keys, int32_t id, double factor) {
    if (keys == nullptr || keys->KeyCount(id) == 0)
        return;
    // The callback has no captures and gets the factor through the user pointer; the address of
    // the parameter is good for the duration of this call.
    keys->ForEachKey(
        id,
        [](cKeyTrack* track, cKey* key, void* user) {
            cKeyValue value = key->Value();
            value.real *= *static_cast<const double*>(user);
            track->SetKeyValue(key, value);
            return int32_t(1);
        },
        &factor, false);
}

} // namespace

// Compares the last four characters, folding only A to Z, so "Fire.SET" matches and so does a bare
// ".set". The length test comes first because the end pointer would otherwise start before the
// text.
bool IsParticlePresetName(const cWString& name) {
    if (name.Length() < 4)
        return false;
    const char16_t* end = name.Text() + name.Length() - 4;
    const char16_t set[4] = {u'.', u's', u'e', u't'};
    for (int32_t i = 0; i < 4; ++i)
        if ((end[i] >= u'A' && end[i] <= u'Z' ? char16_t(end[i] + 32) : end[i]) != set[i])
            return false;
    return true;
}

// Turns the records into a cParticlePreset in the effect's units without touching any filter.
// Per-frame quantities are multiplied by the frame rate, durations in frames divided by it, and
// fractions made percentages. The preset is cleared at the start and filled as reading goes on, so
// after a false return it may be half filled and must not be applied.
bool ReadParticlePreset(const cConfigFile& file, double frameRate, cParticlePreset& preset, cWString* problem) {
    preset = cParticlePreset();
    if (!file.HasSection(kPresetData))
        return Fail(problem, cWString(u"(no particle data)"));
    const double fr = frameRate > 0 ? frameRate : 24.0;
    double w[7] = {0, 0, 0, 0, 0, 0, 0};
    // A missing World line reads as six zeros: no emitters and no seed. At least three numbers are
    // required, and the emitter count at index 5 stays 0 on a shorter line. The seed counts as
    // present only when a seventh number was read.
    const int32_t worldCount = ReadNumbers(file.GetString(kPresetData, cWString(u"World"), u"0 0 0 0 0 0"), w, 7);
    if (worldCount < 3)
        return Fail(problem, cWString(u"(World)"));
    preset.gravity = w[0];
    preset.windDirection = w[1];
    preset.windStrength = w[2];
    preset.obstacle = Int(w[3]) != 0;
    const int32_t emitters = Int(w[5]);
    preset.hasSeed = worldCount >= 7;
    preset.seed = Int(w[6]);
    // Checked before the loop, because this count decides how many records are read and built.
    if (emitters < 0 || emitters > kMaxPresetEmitters)
        return Fail(problem, cWString(u"(emitter count)"));
    int32_t typesInAll = 0;
    for (int32_t i = 0; i < emitters; ++i) {
        cPresetEmitter e;
        // These defaults stand for whatever the record leaves out: emitting on, most multipliers
        // 1.
        double r[23] = {0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        const cWString key = PresetKey(u"Emitter%d", i);
        // An absent record is given the count 22 so that it passes the test below; it yields a
        // point emitter from the defaults, with no particle types. A record that is present needs
        // at least 20 numbers, which takes it as far as the type count at index 19.
        const int32_t got = file.HasKey(kPresetData, key) ? ReadNumbers(file.GetValue(kPresetData, key), r, 23) : 22;
        if (got < 20)
            return Fail(problem, key);
        const int32_t kind = Int(r[0]);
        // Kinds 1, 2 and 3 are kept; a 4 or a -1 becomes a point emitter instead of failing the
        // file.
        e.kind = kind == 1 || kind == 2 || kind == 3 ? kind : eEmitterPoint;
        e.emitting = Int(r[1]) != 0;
        // The file counts frames: 48 at a frame rate of 24 becomes 2.
        e.preRoll = Int(r[2]) / fr;
        e.direction = r[3];
        e.spread = r[4];
        // Rate, life, size, speed, weight, bounce, friction, opacity, random, spin (friction is field 22).
        const int32_t fields[10] = {5, 6, 7, 8, 9, 10, 21, 11, 12, 13};
        for (int32_t m = 0; m < 10; ++m)
            e.multipliers[m] = r[fields[m]] * 100;
        // The stored flag is the reverse of the parameter: 0 means on top.
        e.onTop = Int(r[14]) == 0;
        e.x = r[15];
        e.y = r[16];
        e.size1 = r[17];
        e.size2 = r[18];
        const int32_t types = Int(r[19]);
        e.orientation = r[20];
        // The order of the tests matters. A negative or too large count is refused before it is
        // added, so the running total can neither shrink nor overflow; the total then limits all
        // emitters together.
        if (types < 0 || types > kMaxPresetTypes || (typesInAll += types) > kMaxPresetTypesInAll)
            return Fail(problem, key);
        e.id = file.GetInt(kPresetData, PresetKey(u"Emitter%d-ID", i), 0);
        e.name = file.GetString(kPresetData, PresetKey(u"Emitter%d-Name", i), u"");
        for (int32_t j = 0; j < types; ++j) {
            cPresetType t;
            double v[33] = {};
            // Image rate for a record that is missing or shorter than 33 numbers; its other values
            // are 0. Unlike an emitter record, a type record isn't refused for being short, only
            // for a number that isn't finite.
            v[32] = 30;
            const cWString typeKey = PresetKey(u"Em%d-Type%d-Var", i, j);
            if (file.HasKey(kPresetData, typeKey) && ReadNumbers(file.GetValue(kPresetData, typeKey), v, 33) < 0)
                return Fail(problem, typeKey);
            t.id = file.GetInt(kPresetData, PresetKey(u"Em%d-Type%d-ID", i, j), 0);
            t.name = file.GetString(kPresetData, PresetKey(u"Em%d-Type%d-Name", i, j), u"");
            t.follow = v[1] * 100;
            // Births per frame become births per second, the variation along with the value: 2 per
            // frame at 24 gives 48. Life goes the other way, 36 frames becoming 1.5 seconds.
            // LoadPresetSettings scales the keys of both by the same factors.
            t.rate = {v[2] * fr, v[3] * fr};
            t.life = {v[4] / fr, v[5] / fr};
            t.curves[kCurveSize] = {v[6] * 100, v[7]};
            t.curves[kCurveSpeed] = {v[8] * fr, v[9] * fr};
            t.curves[kCurveWeight] = {v[10] * fr, v[11] * fr};
            t.curves[kCurveBounce] = {v[12], v[13]};
            t.curves[kCurveOpacity] = {v[14] * 100, v[15]};
            t.curves[kCurveRandom] = {v[16] * 100, v[17]};
            t.curves[kCurveSpin] = {v[18], v[19]};
            t.curves[kCurveFriction] = {v[30] * 100, v[31]};
            t.antialias = Int(v[20]) == 0;
            // Translates the file's paint mode numbers to the parameter's: 2 becomes 1 and 3
            // becomes 8. Anything outside 1 to 5 becomes 0.
            const int32_t modes[6] = {0, 7, 1, 8, 9, 10};
            const int32_t mode = Int(v[21]);
            t.paintMode = mode >= 1 && mode <= 5 ? modes[mode] : 0;
            // Another renumbering, here for the animation: 3 becomes 4 and 7 becomes 3. An unknown
            // number gives -1, which makes LoadPresetSettings leave the parameter alone;
            // gradientMode below uses -1 in the same way.
            const int32_t frames[11] = {0, 1, 2, 4, 5, 7, 8, 3, 6, 9, 10};
            const int32_t frame = Int(v[22]);
            t.animation = frame >= 0 && frame <= 10 ? frames[frame] : -1;
            t.handleType = std::clamp(Int(v[23]), 0, 9);
            t.handleX = v[28];
            t.handleY = v[29];
            t.align = Int(v[26]) != 0;
            const int32_t gradientMode = Int(v[27]);
            t.gradientMode = gradientMode >= 0 && gradientMode <= 5 ? gradientMode : -1;
            t.imageRate = v[32];
            t.image = file.GetString(kPresetData, PresetKey(u"brush%d-%d", i, j), u"");
            const uint32_t tint = file.GetColor(kPresetData, PresetKey(u"CPicker%d-%d", i, j), 0xFFFFFFFFu);
            t.tint = ArgbPixel(tint);
            // The value at index 25 has two meanings. With the flag at index 24 set it is the
            // gradient amount, 0.5 giving 50; otherwise a nonzero value is the tint's strength and
            // replaces its alpha, 0.5 giving 127 after the cut.
            if (Int(v[24]) != 0) {
                t.colouring = 2;
                t.gradientAmount = v[25] * 100;
            } else if (v[25] != 0) {
                t.colouring = 1;
                t.tint.a = uint8_t(std::min(255, std::max(0, Int(v[25] * 255))));
            }
            for (int32_t c = 0; c < 8; ++c) {
                const cWString section = cWString::Format(u"Particle%d-%d ", i, j) + cWString(kCurveSections[c]);
                if (file.HasSection(section)) {
                    cProfile curve;
                    curve.Load(file, section, cWString(u"Prof_"));
                    // A curve with fewer than two points is ignored, and the parameter keeps the
                    // profile it has.
                    if (curve.PointCount() >= 2) {
                        t.hasCurve[c] = true;
                        t.curveTables[c] = curve;
                    }
                }
            }
            const cWString gradientSection = PresetKey(u"Particle Gradient%d-%d", i, j);
            if (file.HasSection(gradientSection)) {
                // The table has 256 entries in eight rows, keyed range0, range32 and so on to
                // range224. A row holds 32 entries of eight hex digits, hence the 256 characters;
                // a shorter row is skipped, while a bad digit in a full row refuses the file.
                for (int32_t part = 0; part < 8; ++part) {
                    const cWString range = file.GetString(gradientSection, PresetKey(u"range%d", part * 32), u"");
                    if (range.Length() < 256)
                        continue;
                    for (int32_t k = 0; k < 32; ++k) {
                        int32_t bytes[4];
                        for (int32_t b = 0; b < 4; ++b) {
                            const int32_t hi = HexDigit(range.Text()[k * 8 + b * 2]);
                            const int32_t lo = HexDigit(range.Text()[k * 8 + b * 2 + 1]);
                            if (hi < 0 || lo < 0)
                                return Fail(problem, gradientSection);
                            // Two digits make a byte, "1F" giving 31. This pass only checks the
                            // digits; the gradient itself is loaded from the same section when the
                            // preset is applied.
                            bytes[b] = hi * 16 + lo;
                        }
                        (void)bytes;
                        t.hasGradient = true;
                    }
                }
            }
            e.types.push_back(std::move(t));
        }
        preset.emitters.push_back(std::move(e));
    }
    return true;
}

bool cFSFParticles::LoadPreset(const cFilePath& path, cWString* problem) {
    cConfigFile file;
    std::unique_ptr<cFileInterface> input(GetOSFileSystem()->Open(path, 1));
    // A file that can't be opened or read is reported by its path, before anything in the effect
    // has changed.
    if (input == nullptr || file.Read(*input) != 0)
        return Fail(problem, path.GetText());
    return LoadPresetSettings(file, path, problem);
}

// Works in two stages: ReadParticlePreset must accept the whole file, then the world values,
// emitters and types are replaced. Animation keys go through a temporary key list, where they are
// converted to the effect's units and copied to each parameter's own track.
bool cFSFParticles::LoadPresetSettings(const cConfigFile& file, const cFilePath& path, cWString* problem) {
    const cMultiProject* clip = GetCurrentProject();
    const cStoryboard* document = clip != nullptr ? clip->GetStoryboard() : nullptr;
    // The same rate must serve the reader and the key scaling below, or animated values would
    // disagree with the fixed ones. It is 24 without a document or a positive rate.
    const double fr = document != nullptr && document->GetFrameRate() > 0 ? document->GetFrameRate() : 24.0;
    cParticlePreset preset;
    if (!ReadParticlePreset(file, fr, preset, problem))
        return false;

    mEmitters->SetNameCounter(1);
    // The handles go first, while the emitters they were built for still exist.
    RemoveMetaObjects(Hud());
    mEmitters->RemoveAll();
    mGravity->SetValue(preset.gravity);
    mWindDirection->SetValue(preset.windDirection);
    mWindStrength->SetValue(preset.windStrength);
    mObstacleSwitch->SetValue(preset.obstacle);
    if (preset.hasSeed)
        mSeed->SetValue(preset.seed);

    // The keys: one track per id the file's records name, filled from "Particle Keys".
    cKeyList* keys = CreateKeyList("Particle World", "Part. gen. keys");
    auto track = [&](int32_t id, int32_t type) {
        if (keys != nullptr)
            keys->CreateTrack(id, "", type, cKeyArgs());
    };
    track(1, 1);
    track(2, 1);
    track(3, 1);
    for (const cPresetEmitter& e : preset.emitters) {
        // Emitter tracks are numbered from 256 times the emitter's id. Geometry, direction, spread
        // and the emitting switch use negated numbers: for id 2 the position is -(512 + 65557) =
        // -66069, while the rate multiplier is 512 + 32771 = 33283. The copying below must build
        // the same numbers.
        const int32_t base = 256 * e.id;
        for (int32_t id : {65557, 65543, 65545, 65546, 65552, 65541, 65542})
            track(-(base + id), id == 65557 ? 5 : id == 65552 ? 4 : 1);
        for (int32_t id = 32771; id <= 32780; ++id)
            track(base + id, 1);
        for (const cPresetType& t : e.types)
            for (int32_t id = 32769; id <= 32774; ++id)
                track(256 * t.id + id, id == 32774 ? 0 : 1);
    }
    if (keys != nullptr && file.HasSection(kPresetKeys)) {
        // LoadAll wants a pointer to a modifiable settings pointer, and the file passed in is
        // const, so it works on a copy.
        cConfigFile copy(file);
        cConfigFile* handle = &copy;
        keys->LoadAll(&handle, kPresetKeys);
    }
    CopyPresetTrack(keys, 1, mGravity);
    CopyPresetTrack(keys, 2, mWindDirection);
    CopyPresetTrack(keys, 3, mWindStrength);

    const cFilePath folder = path.GetParent();
    int32_t emitterIndex = 0;
    for (const cPresetEmitter& e : preset.emitters) {
        int32_t typeIndex = 0;
        // Counted before the Complete test can skip an emitter, so it stays equal to the number in
        // the file's section names.
        const int32_t thisEmitter = emitterIndex++;
        (void)thisEmitter;
        mEmitters->CreateItem(e.kind);
        const cEmitterParameters to = mEmitters->Emitter(mEmitters->ChildCount() - 1);
        if (!to.Complete())
            continue;
        if (!e.name.IsEmpty())
            to.group->SetName(e.name);
        const int32_t base = 256 * e.id;
        to.position->SetValue(cPathPoint3D{e.x, e.y, 0});
        CopyPresetTrack(keys, -(base + 65557), to.position);
        to.orientation->SetValue(e.orientation);
        CopyPresetTrack(keys, -(base + 65543), to.orientation);
        // The kind decides which size parameters exist; the others are null. The first size, and
        // its track 65545, serves as the length or as the width.
        if (to.length != nullptr) {
            to.length->SetValue(e.size1);
            CopyPresetTrack(keys, -(base + 65545), to.length);
        }
        if (to.width != nullptr) {
            to.width->SetValue(e.size1);
            to.height->SetValue(e.size2);
            CopyPresetTrack(keys, -(base + 65545), to.width);
            CopyPresetTrack(keys, -(base + 65546), to.height);
        }
        to.emitting->SetValue(e.emitting);
        CopyPresetTrack(keys, -(base + 65552), to.emitting);
        to.preRoll->SetValue(e.preRoll);
        to.direction->SetValue(e.direction);
        CopyPresetTrack(keys, -(base + 65541), to.direction);
        to.spread->SetValue(e.spread);
        CopyPresetTrack(keys, -(base + 65542), to.spread);
        // Tracks 256 E + 32771 to 32779: rate, life, size, speed, weight, bounce, opacity, random, spin; 32780
        // friction; their keys were fractions.
        const int32_t trackOf[10] = {32771, 32772, 32773, 32774, 32775, 32776, 32780, 32777, 32778, 32779};
        for (int32_t m = 0; m < 10; ++m) {
            to.multipliers[m]->SetValue(e.multipliers[m]);
            // Scaled first and copied second, so a key of 0.5 arrives as 50, in line with the
            // multiplier the reader multiplied by 100.
            ScalePresetTrack(keys, base + trackOf[m], 100.0);
            CopyPresetTrack(keys, base + trackOf[m], to.multipliers[m]);
        }
        to.onTop->SetValue(e.onTop);
        for (const cPresetType& t : e.types) {
            to.types->CreateItem(0);
            const cParticleTypeParameters p = to.types->Type(to.types->ChildCount() - 1);
            if (!p.Complete())
                continue;
            if (!t.name.IsEmpty())
                p.group->SetName(t.name);
            p.align->SetValue(t.align);
            const int32_t typeBase = 256 * t.id;
            p.follow->SetValue(t.follow);
            ScalePresetTrack(keys, typeBase + 32769, 100.0);
            CopyPresetTrack(keys, typeBase + 32769, p.follow);
            p.rate->SetValue(t.rate);
            ScalePresetTrack(keys, typeBase + 32770, fr);
            CopyPresetTrack(keys, typeBase + 32770, p.rate);
            p.life->SetValue(t.life);
            ScalePresetTrack(keys, typeBase + 32771, 1.0 / fr);
            CopyPresetTrack(keys, typeBase + 32771, p.life);
            CopyPresetTrack(keys, typeBase + 32774, p.fixedPositions);
            for (int32_t c = 0; c < 8; ++c) {
                p.curves[c]->SetValue(t.curves[c]);
                if (t.hasCurve[c])
                    p.curves[c]->VariationProfile() = t.curveTables[c];
            }
            // A local copy of the parameter's value: the picture, search folders and hot spot are
            // changed on it and take effect with the SetValue further down. Without a picture name
            // the parameter's present picture stays.
            cSequenceSource image = p.image->Value();
            if (!t.image.IsEmpty()) {
                // Pictures are named relative to the preset, so its own folder and the one above
                // are added before the name is set.
                image.AddSearchFolder(folder);
                image.AddSearchFolder(folder.GetParent());
                image.Set(cSequenceSource::kTypeFile, 0, 0, t.image, false);
            }
            image.SetHotSpotMode(t.handleType);
            // The stored coordinates are applied only in the user mode.
            if (t.handleType == cSequenceSource::kHotSpotUser)
                image.SetHotSpot(t.handleX, t.handleY);
            p.image->SetValue(image);
            p.antialias->SetValue(t.antialias);
            p.colouring->SetValue(t.colouring);
            p.tint->SetValue(t.tint);
            if (t.colouring == 2)
                p.gradientAmount->SetValue(t.gradientAmount);
            if (t.hasGradient) {
                cGradient gradient;
                // Reads the section again from the file; hasGradient guarantees that at least one
                // full row of it passed the digit check.
                gradient.LoadRangeTable(file, PresetKey(u"Particle Gradient%d-%d", thisEmitter, typeIndex), 1.0);
                p.gradient->SetValue(gradient);
            }
            ++typeIndex;
            p.imageRate->SetValue(t.imageRate);
            if (t.animation >= 0)
                p.animation->SetValue(t.animation);
            if (t.gradientMode >= 0)
                p.gradientMode->SetValue(t.gradientMode);
            p.paintMode->SetValue(t.paintMode);
        }
    }
    // The temporary list is finished with only here, since each emitter and type above copies its
    // tracks from it.
    cKeyList::Destroy(keys);
    // Built last, when the new emitters and their values are in place.
    BuildMetaObjects(Hud());
    return true;
}

} // namespace nFilterStack
