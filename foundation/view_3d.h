#pragma once

#include <cstdint>

#include "foundation/matrix.h"

struct cPoint2D;

// A small fixed-function 3D pipeline: a model-view and a projection matrix, each with a stack, a viewport, and
// projection of points to window coordinates (y is not flipped) with hit tests. Transform operations multiply the
// matrix of the current mode on the right.
class cView3D {
public:
    enum : int32_t { kModelView = 0, kProjection = 1 };

    cView3D();

    void Reset();
    void LoadIdentity();
    void MultMatrix(const double values[16]);
    void Translate(double x, double y, double z);
    void Scale(double x, double y, double z);
    void ScaleUniform(double s);
    void RotateX(double radians);
    void RotateY(double radians);
    void RotateZ(double radians);
    void Perspective(double fovy, double aspect, double zNear, double zFar);
    // Terms whose divisor is 0 (an empty range) are left 0.
    void Ortho(double left, double right, double bottom, double top, double zNear, double zFar);
    void Ortho2D(double left, double right, double bottom, double top);
    // Up parallel to the view direction gives a degenerate matrix, not a failure.
    void LookAt(const cVector3& eye, const cVector3& centre, const cVector3& up);
    // False when a block of the stack cannot be allocated.
    bool PushMatrix();
    // False (nothing changes) when the stack of the current mode is empty.
    bool PopMatrix();
    void SetViewport(double x, double y, double width, double height);

    // Window x, y and depth. A point on the eye plane (w = 0) has no image; it is taken as if w were 1.
    cVector3 Project(const cVector3& p);
    cPoint2D Project2D(const cVector3& p);
    // Points on the eye plane never hit.
    bool HitTestPoint(const cVector3& p, double x, double y, double tolerance);
    bool HitTestSegment(const cVector3& p, const cVector3& q, double x, double y, double tolerance);

    int32_t matrixMode = kModelView; // the users of the view set it directly
    cMatrix4 modelView;
    cMatrixStack<cMatrix4> modelViewStack;
    cMatrix4 projection;
    cMatrixStack<cMatrix4> projectionStack;
    double viewportOrigin[2] = {0, 0};
    double viewportHalfSize[2] = {100, 100};
    bool combinedValid = false;
    cMatrix4 combined;        // projection x model-view
    cMatrix4 userMatrices[3]; // kept with the view for its users

private:
    cMatrix4& Current();
    cMatrixStack<cMatrix4>& CurrentStack();
    void MultiplyCurrent(const cMatrix4& matrix);
    // False when the point lies on the eye plane.
    bool ProjectChecked(const cVector3& p, cVector3& window);
};
