#pragma once
// The ellipse shapes: an axis-aligned ellipse spanned from its centre, a circle on a diameter given by two points and
// a circle through three points. Each construction has one static record and three variants: drawn with the current
// tool, filled by the flood-fill tool, or made a selection by the selection tool. The outline goes to the current
// tool's EllipseOutline slot between BeginStroke and EndStroke. Two- and three-point circles are corrected by the
// clip's pixel aspect ratio (their vertical radius is the radius divided by it); the centre ellipse is not.
// User-interface thread only.
#include <cstdint>

#include "shell/input_queue.h"
#include "tools/shapes/shape.h"

// What a variant does with the outline.
constexpr int32_t kEllipseModeDraw = 0;
constexpr int32_t kEllipseModeFill = 1;
constexpr int32_t kEllipseModeSelect = 2;

// The cursor shown while a fill vector is awaited.
constexpr int32_t kEllipseVectorCursor = 15;

class cEllipseShape : public cShape {
public:
    cPenEvent currentEvent;
    cPenEvent pressEvent; // the centre
    cPenEvent endEvent;   // the pointer: the radii are the distances to it per axis
    int32_t state;
    int32_t notMoved; // 1 while the pointer has not left the press position
    int32_t mode;
    int32_t vectorMode; // the flood-fill tool's answer; 0: no fill vector needed
    cPenEvent vectorStart;
    cPenEvent vectorEnd;
};

class cCircle2PtsShape : public cShape {
public:
    cPenEvent currentEvent;
    cPenEvent pressEvent;
    cPenEvent endEvent;
    double centreX, centreY, radius; // image pixels; the radius is horizontal
    int32_t state;
    int32_t notMoved;
    int32_t flags; // kCircleRubberLineShown
    int32_t mode;
    int32_t vectorMode;
    cPenEvent vectorStart;
    cPenEvent vectorEnd;
};

class cCircle3PtsShape : public cShape {
public:
    cPenEvent currentEvent;
    cPenEvent firstPoint;
    cPenEvent secondPoint;
    cPenEvent thirdPoint;
    double centreX, centreY, radius;
    int32_t state;
    int32_t notMoved;
    int32_t flags;
    int32_t mode;
    int32_t vectorMode;
    cPenEvent vectorStart;
    cPenEvent vectorEnd;
};

// Flag of the two- and three-point records: the fill vector's rubber line is shown in the views.
constexpr int32_t kCircleRubberLineShown = 4;

// The selectors: each fills its construction's descriptor for the variant and returns the record.
cShape* SelectEllipseShape();
cShape* SelectEllipseFillShape();
cShape* SelectEllipseSelectShape();
cShape* SelectCircle2PtsShape();
cShape* SelectCircle2PtsFillShape();
cShape* SelectCircle2PtsSelectShape();
cShape* SelectCircle3PtsShape();
cShape* SelectCircle3PtsFillShape();
cShape* SelectCircle3PtsSelectShape();
// The three records back at their start state (tests).
void ResetEllipseShapes();

// The circle with the two points as the ends of a diameter, y scaled by the pixel aspect ratio; always 1.
int32_t CircleFromTwoPoints(double x1, double y1, double x2, double y2, double aspect, double* centreX, double* centreY,
                            double* radius);
// The circle through the three points, y scaled by the pixel aspect ratio. The radius output is first set to 20000;
// 0 when the points lie on one line (the centre outputs unchanged), else 1 with the centre clamped to 40000 pixels
// either way and the radius to 20000.
int32_t CircleFromThreePoints(double x1, double y1, double x2, double y2, double x3, double y3, double aspect,
                              double* centreX, double* centreY, double* radius);
