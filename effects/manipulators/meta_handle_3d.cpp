/*
 * Turns Shift-drags into changes of a layer's heading, pitch and bank, and Control-drags into
 * moves of its pivot point. The angles and points stay in the bound parameters; the objects
 * themselves remember only the last pointer position. BeginDrag stores it before the first Drag,
 * which turns the step since then into a parameter change. Parameters are told apart by their
 * dynamic type, so a null or unsuited one reads as a default and takes no writes.
 */
#include "effects/manipulators/meta_handle_3d.h"

#include <cmath>

#include "document/multi_project.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_rotation.h"
#include "shell/input_queue.h"

namespace nFilterStack {

namespace {

constexpr double kRadiansPerDegree3d = 3.14159265358979323846 / 180.0;

cPathPoint3D Point3(cParameter* parameter) {
    if (auto* p3 = dynamic_cast<cParameterPoint3*>(parameter))
        return p3->Value();
    return {};
}

// A heading, pitch or bank in degrees: a rotation kind's angle or an angle parameter; 0 for another kind.
double RotationDegrees(cParameter* parameter) {
    if (auto* rotation = dynamic_cast<cParameterRotationHPB*>(parameter))
        return rotation->Value().angle;
    if (auto* angle = dynamic_cast<cParameterAngle*>(parameter))
        return angle->Value();
    return 0.0;
}

// The stored value is read first so that only the angle changes and the rest of a rotation kind's
// value survives. Null and other kinds are left alone.
void SetRotationDegrees(cParameter* parameter, double degrees) {
    if (auto* rotation = dynamic_cast<cParameterRotationHPB*>(parameter)) {
        cRotationAlign value = rotation->Value();
        value.angle = degrees;
        rotation->SetValue(value);
    } else if (auto* angle = dynamic_cast<cParameterAngle*>(parameter)) {
        angle->SetValue(degrees);
    }
}

// The bound flag tells a focal distance of 0 from a depth that is null or no number parameter;
// both return 0.
double Focal(cParameter* depth, bool* bound) {
    auto* d = dynamic_cast<cParameterDouble*>(depth);
    *bound = d != nullptr;
    return d != nullptr ? d->Value() : 0.0;
}

} // namespace

// The scaling is about the middle of the project, or about the origin without one. With W = 200
// and f = z = 100, s is 0.5, so x = 150 shows at 125.
cPoint2D ProjectMetaPoint(double x, double y, double z, cParameter* depth) {
    bool bound = false;
    const double f = Focal(depth, &bound);
    if (!bound)
        return {x, y};
    const cMultiProject* clip = GetCurrentProject();
    const double w = clip != nullptr ? clip->mWidth : 0.0;
    const double h = clip != nullptr ? clip->mHeight : 0.0;
    double fz = f + z;
    // A point at z = -f would divide by zero; the tiny offset keeps s finite.
    if (fz == 0)
        fz = f + z + 1e-5;
    const double s = f / fz;
    return {(x - w / 2) * s + w / 2, (y - h / 2) * s + h / 2};
}

// ---- rotation handle --------------------------------------------------------------------------------------------

cMetaSimpleHandle3D::cMetaSimpleHandle3D(cParameter* position, cParameter* heading, cParameter* pitch,
                                         cParameter* bank, int32_t option)
    : mPosition(position), mHeading(heading), mPitch(pitch), mBank(bank) {
    (void)option;
}

void cMetaSimpleHandle3D::Draw(cMetaHudContext& context) {
    const cPathPoint3D p = Point3(mPosition);
    const cPoint2D at = ProjectMetaPoint(p.x, p.y, p.z, mDepth);
    const double h = RotationDegrees(mHeading) * kRadiansPerDegree3d;
    const double pi = RotationDegrees(mPitch) * kRadiansPerDegree3d;
    const double b = RotationDegrees(mBank) * kRadiansPerDegree3d;
    // M = A·B·C on column vectors: A the heading, B the pitch, C the bank.
    const double A[3][3] = {{std::cos(h), 0, -std::sin(h)}, {0, 1, 0}, {std::sin(h), 0, std::cos(h)}};
    const double B[3][3] = {{1, 0, 0}, {0, std::cos(pi), std::sin(pi)}, {0, -std::sin(pi), std::cos(pi)}};
    const double C[3][3] = {{std::cos(b), std::sin(b), 0}, {-std::sin(b), std::cos(b), 0}, {0, 0, 1}};
    double AB[3][3] = {}, M[3][3] = {};
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j)
            for (int32_t k = 0; k < 3; ++k)
                AB[i][j] += A[i][k] * B[k][j];
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j)
            for (int32_t k = 0; k < 3; ++k)
                M[i][j] += AB[i][k] * C[k][j];
    const struct {
        double v[3];
        uint32_t colour;
    } axes[3] = {{{50, 0, 0}, 0xFF00AA00u}, {{0, -50, 0}, 0xFF0000AAu}, {{0, 0, -50}, 0xFFAA0000u}};
    // Only the first two rows of M are used, so the axes show without perspective. At zero angles
    // the first line runs 50 right, the second 50 up (canvas y grows downwards) and the third has
    // no length; a heading of 90 turns the third to 50 right.
    for (const auto& axis : axes) {
        const double x = M[0][0] * axis.v[0] + M[0][1] * axis.v[1] + M[0][2] * axis.v[2];
        const double y = M[1][0] * axis.v[0] + M[1][1] * axis.v[1] + M[1][2] * axis.v[2];
        context.DrawOffsetLine(at, {0, 0}, {x, y}, cHudStyle(axis.colour));
    }
}

bool cMetaSimpleHandle3D::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    const cPathPoint3D p = Point3(mPosition);
    anchor = ProjectMetaPoint(p.x, p.y, p.z, mDepth);
    return (event.modifiers & kMetaShift) != 0;
}

void cMetaSimpleHandle3D::BeginDrag(const cPenEvent& event) {
    FireBegin();
    mLast = EventSecondPosition(event);
}

void cMetaSimpleHandle3D::Drag(const cPenEvent& event) {
    const cPoint2D pos = EventPosition(event);
    const cPoint2D d = pos - mLast;
    if ((event.modifiers & kMetaShift) != 0) {
        if ((event.buttons & kMetaFirstButton) != 0) {
            SetRotationDegrees(mHeading, RotationDegrees(mHeading) + d.x / 2);
            SetRotationDegrees(mPitch, RotationDegrees(mPitch) + d.y / 2);
        }
        if ((event.buttons & kMetaRightButton) != 0)
            SetRotationDegrees(mBank, RotationDegrees(mBank) - d.y / 2);
    }
    // Stored even while Shift is up, so motion made without Shift is dropped and the layer does
    // not jump when Shift is pressed again.
    mLast = pos;
}

// ---- pivot ------------------------------------------------------------------------------------------------------

cMetaPivot3d::cMetaPivot3d(cParameter* pivot) : mPivot(pivot) {}

bool cMetaPivot3d::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    (void)anchor;
    return (event.modifiers & kMetaControl) != 0;
}

void cMetaPivot3d::BeginDrag(const cPenEvent& event) {
    FireBegin();
    mLast = EventSecondPosition(event);
}

void cMetaPivot3d::Drag(const cPenEvent& event) {
    const cPoint2D pos = EventPosition(event);
    // Returning before mLast is stored keeps the motion made without Control: the next step with
    // the key down covers the whole distance since the last applied one.
    if ((pos.x == mLast.x && pos.y == mLast.y) || (event.modifiers & kMetaControl) == 0)
        return;
    auto* pivot = dynamic_cast<cParameterPoint3*>(mPivot);
    if (pivot == nullptr)
        return;
    const cPoint2D d = pos - mLast;
    cPathPoint3D v = pivot->Value();
    if ((event.buttons & kMetaRightButton) != 0) {
        v.z -= d.y;
    } else {
        bool bound = false;
        const double f = Focal(mDepth, &bound);
        // The inverse of the projection scale, so that the pivot keeps pace with the pointer at
        // its depth: with f = z = 100, k is 2 and 10 to the right lowers x by 20.
        const double k = bound && f != 0 ? (f + v.z) / f : 1.0;
        v.x -= d.x * k;
        v.y -= d.y * k;
    }
    pivot->SetValue(v);
    mLast = EventSecondPosition(event);
}

} // namespace nFilterStack
