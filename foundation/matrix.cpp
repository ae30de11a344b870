#include "foundation/matrix.h"

#include <cmath>

void cMatrix3::SetIdentity() {
    *this = cMatrix3{};
}

void cMatrix3::Set(double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21,
                   double m22) {
    const double values[9] = {m00, m01, m02, m10, m11, m12, m20, m21, m22};
    for (int i = 0; i < 9; ++i)
        m[i] = values[i];
}

cMatrix3 cMatrix3::Multiply(const cMatrix3& a, const cMatrix3& b) {
    cMatrix3 result;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            result.m[row * 3 + column] =
                a.m[row * 3] * b.m[column] + a.m[row * 3 + 1] * b.m[3 + column] + a.m[row * 3 + 2] * b.m[6 + column];
    return result;
}

void cMatrix3::MultiplyBy(const cMatrix3& b) {
    *this = Multiply(*this, b);
}

void cMatrix3::Rotate(double radians) {
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    cMatrix3 rotation;
    rotation.Set(c, -s, 0, s, c, 0, 0, 0, 1);
    MultiplyBy(rotation);
}

void cMatrix3::Scale(double sx, double sy) {
    cMatrix3 scale;
    scale.Set(sx, 0, 0, 0, sy, 0, 0, 0, 1);
    MultiplyBy(scale);
}

void cMatrix3::Translate(double tx, double ty) {
    cMatrix3 translation;
    translation.Set(1, 0, tx, 0, 1, ty, 0, 0, 1);
    MultiplyBy(translation);
}

void cMatrix4::Set(const double values[16], int32_t matrixKind) {
    kind = matrixKind;
    for (int i = 0; i < 16; ++i)
        m[i] = values[i];
}

void cMatrix4::SetIdentity(int32_t matrixKind) {
    *this = cMatrix4{};
    kind = matrixKind;
}

void cMatrix4::MakeRotation(int32_t matrixKind, double angle) {
    SetIdentity(matrixKind);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    switch (matrixKind) {
    case kMatrixRotationX:
        m[5] = c, m[6] = -s, m[9] = s, m[10] = c;
        break;
    case kMatrixRotationY:
        m[0] = c, m[2] = s, m[8] = -s, m[10] = c;
        break;
    case kMatrixRotationZ:
        m[0] = c, m[1] = -s, m[4] = s, m[5] = c;
        break;
    case kMatrixUniformScale:
        m[0] = m[5] = m[10] = angle;
        break;
    default:
        break;
    }
}

void cMatrix4::MakeTranslationOrScale(int32_t matrixKind, double a, double b, double c) {
    SetIdentity(matrixKind);
    if (matrixKind == kMatrixTranslation) {
        m[3] = a, m[7] = b, m[11] = c;
    } else if (matrixKind == kMatrixScale) {
        m[0] = a, m[5] = b, m[10] = c;
    }
}

void cMatrix4::MakePerspective(double fovy, double aspect, double zNear, double zFar) {
    kind = kMatrixPerspective;
    for (double& value : m)
        value = 0;
    const double sine = std::sin(fovy / 2);
    const double cotangent = sine != 0 ? std::cos(fovy / 2) / sine : 0.0;
    m[0] = aspect != 0 ? cotangent / aspect : 0.0;
    m[5] = cotangent;
    const double depth = zNear - zFar;
    m[10] = depth != 0 ? (zNear + zFar) / depth : 0.0;
    m[11] = depth != 0 ? 2 * zFar * zNear / depth : 0.0;
    m[14] = -1;
}

void cMatrix4::MakeAxisRotation(double angle, double x, double y, double z) {
    kind = kMatrixAxisRotation;
    for (double& value : m)
        value = 0;
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length != 0) {
        x /= length, y /= length, z /= length;
    }
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1 - c;
    m[0] = x * x * t + c;
    m[1] = x * y * t - z * s;
    m[2] = x * z * t + y * s;
    m[4] = x * y * t + z * s;
    m[5] = y * y * t + c;
    m[6] = y * z * t - x * s;
    m[8] = x * z * t - y * s;
    m[9] = y * z * t + x * s;
    m[10] = z * z * t + c;
    m[15] = 1;
}

cMatrix4 cMatrix4::Multiply(const cMatrix4& a, const cMatrix4& b) {
    cMatrix4 result;
    result.kind = kMatrixGeneral;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result.m[row * 4 + column] = a.m[row * 4] * b.m[column] + a.m[row * 4 + 1] * b.m[4 + column] +
                                         a.m[row * 4 + 2] * b.m[8 + column] + a.m[row * 4 + 3] * b.m[12 + column];
    return result;
}

cVector4 cMatrix4::Transform(const cMatrix4& matrix, const cVector4& v) {
    const double* m = matrix.m;
    return cVector4{
        m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3] * v.w, m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7] * v.w,
        m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11] * v.w, m[12] * v.x + m[13] * v.y + m[14] * v.z + m[15] * v.w};
}

cVector3 Cross3(const cVector3& a, const cVector3& b) {
    return cVector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Distance3(const cVector3& a, const cVector3& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

cVector4 ToHomogeneous(const cVector3& v) {
    return cVector4{v.x, v.y, v.z, 1};
}
