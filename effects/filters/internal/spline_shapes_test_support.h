#pragma once
// What the tests of the spline-shape filters share: squares made of four sharp, hard-edged points, which cover
// exactly their corners' box.
#include <cstdint>

#include "effects/filters/spline_shapes_filter.h"
#include "effects/params/parameter_double.h"

namespace nSplineShapesTest {

struct cSquare {
    double x0, y0, x1, y1;
    int32_t mode;
    double opacity;
};

// A shape of the square's four corners, sharp and hard-edged; the new current shape.
inline nFilterStack::cParameterGroup* AddSquare(nFilterStack::cSplineShapesFilter& filter, const cSquare& square) {
    using nFilterStack::nSplineShapes::cRSArray;
    cRSArray* shapes = filter.Shapes();
    shapes->CreateItem(1);
    nFilterStack::cParameterGroup* shape = shapes->CurrentShape();
    nFilterStack::nSplineShapes::cBSplineArray* points = cRSArray::Points(shape);
    for (const cPoint2D corner : {cPoint2D{square.x0, square.y0}, cPoint2D{square.x1, square.y0},
                                  cPoint2D{square.x1, square.y1}, cPoint2D{square.x0, square.y1}}) {
        points->AddPoint(corner);
        points->SetPointSharpness(points->PointCount() - 1, 100.0);
    }
    cRSArray::CombineMode(shape)->SetValue(square.mode);
    cRSArray::Opacity(shape)->SetValue(square.opacity);
    return shape;
}

} // namespace nSplineShapesTest
