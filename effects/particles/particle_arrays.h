#pragma once
// The element lists of the particle effect: its emitters (points, lines, ellipses, rectangles), each a group of
// keyframable parameters that tells where and how particles are born, and inside every emitter its particle types,
// each a group that tells how many particles are born, how they move over their life and how they are drawn. The
// records list each element's parameters by their fixed place in the group.
#include <cstdint>

#include "effects/params/parameter_group.h"

class cConfigFile;

namespace nFilterStack {

class cParameterAngle;
class cParameterBool;
class cParameterBoundedDouble;
class cParameterBoundedDoubleVariation;
class cParameterBoundedInteger;
class cParameterColorAlpha;
class cParameterEnumA;
class cParameterGradient;
class cParameterImageSource;
class cParameterPoint3;
class cParameterSequenceSource;

// The kinds of emitter (the element's tag and its group's selection).
enum eEmitterKind : int32_t {
    eEmitterPoint = 0,
    eEmitterLine = 1,
    eEmitterEllipse = 2,
    eEmitterRectangle = 3,
    eEmitterImage = 4,
};

namespace nFSFParticlesLOCAL {
class cPA_Array;
}

// The parameters of one emitter element (null where its kind has none).
struct cEmitterParameters {
    cParameterGroup* group = nullptr;
    int32_t kind = eEmitterPoint;
    cParameterPoint3* position = nullptr;
    cParameterAngle* orientation = nullptr;
    cParameterBoundedDouble* length = nullptr;
    cParameterBoundedDouble* width = nullptr;
    cParameterBoundedDouble* height = nullptr;
    cParameterImageSource* image = nullptr;
    cParameterGroupEnum* tabs = nullptr;
    cParameterBool* emitting = nullptr;
    cParameterBoundedDouble* preRoll = nullptr;
    cParameterAngle* direction = nullptr;
    cParameterBoundedDouble* spread = nullptr;
    // Percent multipliers: rate, life, size, speed, weight, bounce, friction, opacity, random, spin.
    cParameterBoundedDouble* multipliers[10] = {};
    cParameterBool* onTop = nullptr;
    nFSFParticlesLOCAL::cPA_Array* types = nullptr;

    bool Complete() const;
};

// The order of the curves of a particle type and of the emitter multipliers that scale them (after rate and life).
enum eParticleCurve : int32_t {
    kCurveSize = 0,
    kCurveSpeed,
    kCurveWeight,
    kCurveBounce,
    kCurveFriction,
    kCurveOpacity,
    kCurveRandom,
    kCurveSpin,
};

// The parameters of one particle-type element.
struct cParticleTypeParameters {
    cParameterGroup* group = nullptr;
    cParameterBool* oneAtATime = nullptr;
    cParameterBoundedDouble* follow = nullptr;
    cParameterBoundedDoubleVariation* rate = nullptr;
    cParameterBoundedDoubleVariation* life = nullptr;
    cParameterBoundedInteger* fixedPositions = nullptr;
    cParameterGroupEnum* tabs = nullptr;
    cParameterBoundedDoubleVariation* curves[8] = {};
    cParameterBool* align = nullptr;
    cParameterSequenceSource* image = nullptr;
    cParameterBool* antialias = nullptr;
    cParameterEnumA* animation = nullptr;
    cParameterEnumA* paintMode = nullptr;
    cParameterGroupEnum* colouring = nullptr;
    cParameterColorAlpha* tint = nullptr;
    cParameterGradient* gradient = nullptr;
    cParameterEnumA* gradientMode = nullptr;
    cParameterBoundedDouble* gradientAmount = nullptr;
    cParameterBoundedDouble* imageRate = nullptr;

    bool Complete() const;
};

cEmitterParameters EmitterOf(cParameter* element);
cParticleTypeParameters ParticleTypeOf(cParameter* element);

namespace nFSFEmittersLOCAL {

// The emitters of a particle effect, each element named after its kind and a counter.
class cEM_Array : public cParameterGroupArray {
public:
    explicit cEM_Array(cFilter* filter);
    ~cEM_Array() override;

    // The four kinds offered: point, line, ellipse, rectangle.
    cWStringList ElementTypeNames() override;
    // Kinds 0 to 4; the new emitter sits at the centre of the current clip and has no particle type.
    void CreateItem(int32_t type) override;
    // Everything but the emitting switch and the shown page, with keys and particle types.
    void CopyItem(cParameter* destination, cParameter* source, int32_t type) override;
    void RemoveCurrent() override;
    void RemoveAll() override;
    // Each element's name is also kept under "%d-Name".
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;

    cEmitterParameters Emitter(int32_t index) const;
    int32_t NameCounter() const { return mCounter; }
    void SetNameCounter(int32_t counter) { mCounter = counter; }

private:
    cWStringList mKindNames;
    int32_t mCounter = 1;
};

} // namespace nFSFEmittersLOCAL

namespace nFSFParticlesLOCAL {

// The particle types of one emitter.
class cPA_Array : public cParameterGroupArray {
public:
    explicit cPA_Array(cFilter* filter);
    ~cPA_Array() override;

    cWStringList ElementTypeNames() override;
    void CreateItem(int32_t type) override;
    // Everything but the antialiasing switch and the shown page, with keys.
    void CopyItem(cParameter* destination, cParameter* source, int32_t type) override;
    void RemoveCurrent() override;
    void RemoveAll() override;
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    // A copy of every element of the other array appended, in order, named as the originals (no keys).
    void AppendCopies(cPA_Array& source);

    cParticleTypeParameters Type(int32_t index) const;

private:
    cWStringList mKindNames;
    int32_t mCounter = 1;
};

} // namespace nFSFParticlesLOCAL

} // namespace nFilterStack
