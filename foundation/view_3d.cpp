/*
 * Builds the model-view and projection matrices from transform calls and carries points through
 * them to window coordinates. Each transform makes its own matrix and hands it to MultiplyCurrent,
 * which changes the matrix chosen by matrixMode. Projection and hit tests share ProjectChecked,
 * which works from a cached product of the two matrices. The cache is rebuilt on demand when
 * combinedValid is false, so code that writes modelView or projection directly must clear that
 * flag too.
 */
#include "foundation/view_3d.h"

#include <cmath>

#include "foundation/geometry.h"

namespace {

// Unit length; a zero vector stays zero.
cVector3 Normalized(const cVector3& v) {
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Without this test a zero vector would give 0 / 0, and the NaNs would spread through the
    // whole view matrix.
    if (length == 0)
        return v;
    return cVector3{v.x / length, v.y / length, v.z / length};
}

double SafeQuotient(double numerator, double denominator) {
    return denominator != 0 ? numerator / denominator : 0.0;
}

} // namespace

cView3D::cView3D() {
    Reset();
}

void cView3D::Reset() {
    matrixMode = kModelView;
    modelView.SetIdentity();
    modelViewStack.Clear();
    projection.SetIdentity();
    projectionStack.Clear();
    viewportOrigin[0] = viewportOrigin[1] = 0;
    viewportHalfSize[0] = viewportHalfSize[1] = 100;
    // Clearing the flag is what matters; the identity put in combined is replaced before a
    // projection reads it.
    combinedValid = false;
    combined.SetIdentity();
    for (cMatrix4& matrix : userMatrices)
        matrix.SetIdentity();
}

cMatrix4& cView3D::Current() {
    // Any mode other than kProjection selects the model-view matrix, and CurrentStack must choose
    // by the same test so that a matrix and its stack stay paired.
    return matrixMode == kProjection ? projection : modelView;
}

cMatrixStack<cMatrix4>& cView3D::CurrentStack() {
    return matrixMode == kProjection ? projectionStack : modelViewStack;
}

void cView3D::MultiplyCurrent(const cMatrix4& matrix) {
    cMatrix4& current = Current();
    // The new matrix goes on the right, so the transform called last is applied to a point first:
    // Translate followed by Scale scales the point, then moves it.
    current = cMatrix4::Multiply(current, matrix);
    combinedValid = false;
}

void cView3D::LoadIdentity() {
    Current().SetIdentity();
    combinedValid = false;
}

// The 16 values run row by row, with the translation in elements 3, 7 and 11, as the arrays in
// Ortho show.
void cView3D::MultMatrix(const double values[16]) {
    cMatrix4 matrix;
    matrix.Set(values, kMatrixGeneral);
    MultiplyCurrent(matrix);
}

void cView3D::Translate(double x, double y, double z) {
    cMatrix4 matrix;
    matrix.MakeTranslationOrScale(kMatrixTranslation, x, y, z);
    MultiplyCurrent(matrix);
}

void cView3D::Scale(double x, double y, double z) {
    cMatrix4 matrix;
    matrix.MakeTranslationOrScale(kMatrixScale, x, y, z);
    MultiplyCurrent(matrix);
}

void cView3D::ScaleUniform(double s) {
    cMatrix4 matrix;
    // For this kind the single number is the scale factor, not an angle.
    matrix.MakeRotation(kMatrixUniformScale, s);
    MultiplyCurrent(matrix);
}

void cView3D::RotateX(double radians) {
    cMatrix4 matrix;
    matrix.MakeRotation(kMatrixRotationX, radians);
    MultiplyCurrent(matrix);
}

void cView3D::RotateY(double radians) {
    cMatrix4 matrix;
    matrix.MakeRotation(kMatrixRotationY, radians);
    MultiplyCurrent(matrix);
}

void cView3D::RotateZ(double radians) {
    cMatrix4 matrix;
    matrix.MakeRotation(kMatrixRotationZ, radians);
    MultiplyCurrent(matrix);
}

void cView3D::Perspective(double fovy, double aspect, double zNear, double zFar) {
    cMatrix4 matrix;
    matrix.MakePerspective(fovy, aspect, zNear, zFar);
    MultiplyCurrent(matrix);
}

void cView3D::Ortho(double left, double right, double bottom, double top, double zNear, double zFar) {
    const double width = right - left, height = top - bottom, depth = zFar - zNear;
    // Maps each range to -1..1. With left 0 and right 200 the x scale is 0.01 and the offset -1,
    // so x = 50 becomes -0.5. An empty range gets scale and offset 0, which sends every coordinate
    // on that axis to 0.
    const double values[16] = {SafeQuotient(2, width),
                               0,
                               0,
                               -SafeQuotient(right + left, width),
                               0,
                               SafeQuotient(2, height),
                               0,
                               -SafeQuotient(top + bottom, height),
                               0,
                               0,
                               -SafeQuotient(2, depth),
                               -SafeQuotient(zFar + zNear, depth),
                               0,
                               0,
                               0,
                               1};
    MultMatrix(values);
}

void cView3D::Ortho2D(double left, double right, double bottom, double top) {
    const double width = right - left, height = top - bottom;
    // The same matrix as Ortho with zNear -1 and zFar 1: depth is 2, so the z scale is -1 and the
    // z offset 0.
    const double values[16] = {SafeQuotient(2, width),
                               0,
                               0,
                               -SafeQuotient(right + left, width),
                               0,
                               SafeQuotient(2, height),
                               0,
                               -SafeQuotient(top + bottom, height),
                               0,
                               0,
                               -1,
                               0,
                               0,
                               0,
                               0,
                               1};
    MultMatrix(values);
}

void cView3D::LookAt(const cVector3& eye, const cVector3& centre, const cVector3& up) {
    const cVector3 f = Normalized(cVector3{centre.x - eye.x, centre.y - eye.y, centre.z - eye.z});
    const cVector3 u = Normalized(up);
    const cVector3 s = Cross3(f, u);
    const cVector3 u2 = Cross3(s, f);
    // The rows are the side, up and backward directions, so the view looks along negative z. An
    // eye at (0, 0, 5) looking at the origin with up (0, 1, 0) gives f = (0, 0, -1), s = (1, 0, 0)
    // and u2 = (0, 1, 0), which is the identity.
    const double values[16] = {s.x, s.y, s.z, 0, u2.x, u2.y, u2.z, 0, -f.x, -f.y, -f.z, 0, 0, 0, 0, 1};
    MultMatrix(values);
    // Must follow the rotation: multiplied on the right, it moves the eye to the origin before the
    // axes are turned.
    Translate(-eye.x, -eye.y, -eye.z);
}

bool cView3D::PushMatrix() {
    // The current matrix keeps its value, so the cached product stays valid. The matching pop has
    // to run in the same mode, since each mode has its own stack.
    return CurrentStack().Push(Current());
}

bool cView3D::PopMatrix() {
    if (!CurrentStack().Pop(Current()))
        return false;
    combinedValid = false;
    return true;
}

void cView3D::SetViewport(double x, double y, double width, double height) {
    viewportOrigin[0] = x;
    viewportOrigin[1] = y;
    // Half sizes suit the -1..1 range: a width of 640 stores 320, so -1 lands on x and 1 on x +
    // 640. The viewport is applied after the matrices, so the cached product is not affected.
    viewportHalfSize[0] = width / 2;
    viewportHalfSize[1] = height / 2;
}

bool cView3D::ProjectChecked(const cVector3& p, cVector3& window) {
    if (!combinedValid) {
        combined = cMatrix4::Multiply(projection, modelView);
        combinedValid = true;
    }
    const cVector4 r = cMatrix4::Transform(combined, ToHomogeneous(p));
    const bool onEyePlane = r.w == 0;
    // Dividing by 1 keeps the window values free of a division by zero; the result reports the
    // case to the caller. A negative w is divided through like any other.
    const double w = onEyePlane ? 1.0 : r.w;
    window.x = (r.x / w + 1) * viewportHalfSize[0] + viewportOrigin[0];
    window.y = (r.y / w + 1) * viewportHalfSize[1] + viewportOrigin[1];
    // Depth is left as the plain quotient; the viewport scales x and y alone.
    window.z = r.z / w;
    return !onEyePlane;
}

cVector3 cView3D::Project(const cVector3& p) {
    cVector3 window;
    ProjectChecked(p, window);
    return window;
}

cPoint2D cView3D::Project2D(const cVector3& p) {
    const cVector3 window = Project(p);
    return cPoint2D(window.x, window.y);
}

bool cView3D::HitTestPoint(const cVector3& p, double x, double y, double tolerance) {
    cVector3 window;
    if (!ProjectChecked(p, window))
        return false;
    // Written so that a coordinate that is not a number misses.
    return std::fabs(window.x - x) < tolerance && std::fabs(window.y - y) < tolerance;
}

bool cView3D::HitTestSegment(const cVector3& p, const cVector3& q, double x, double y, double tolerance) {
    cVector3 a, b;
    // Both ends need an image, so a segment with one end on the eye plane misses as a whole.
    if (!ProjectChecked(p, a) || !ProjectChecked(q, b))
        return false;
    const cPoint2D target(x, y);
    // The distance is measured in the window after projection, so the tolerance is in window units
    // whatever the depth of the segment.
    const cPoint2D closest = cLine2D::ClosestPointOnSegment(cPoint2D(a.x, a.y), cPoint2D(b.x, b.y), target);
    return closest.Distance(target) < tolerance;
}
