/*
 * Lets the pen pick, pin and drag the points of a deformable grid, move, scale or turn the whole
 * mesh, and draws the mesh over the canvas. Pen events run a small state machine: a press in the
 * idle state chooses a gesture from buttons, modifiers and nearby points, later events carry it
 * out, and the release returns to idle. The one shape record holds the view, whose grid must be
 * set before pen events have any effect. While the shape is active, a main-loop callback solves or
 * registers the grid again unless the view is locked. Apply runs the current tool for a single
 * dab.
 */
#include "tools/shapes/deformation_shape.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_switching.h"
#include "tools/shapes/internal/shape_parts.h"
#include "tools/shapes/shape.h"

namespace {

using nInkweave::cARAPGrid;
using nInkweave::cARAPVertex;
using nShapeParts::RequestClipRedraw;
using nShapeParts::ShapeContext;

constexpr uint32_t kTextUnfixSelected = 11060200;
constexpr uint32_t kTextFixSelected = 11060201;
constexpr uint32_t kTextDeformationShape = 11060202;
constexpr uint32_t kTextRegisteringShape = 11060203;
constexpr int32_t kPinMenuFix = 1;
constexpr int32_t kPinMenuUnfix = 2;
// Compared with a sum of squared step lengths, not with a distance: one step of 4 screen pixels
// gives 16 and already counts as a lasso, as do sixteen steps of 1 pixel.
constexpr double kLassoClickTravel = 16.0;
constexpr uint32_t kCaptureColour = 0xFF00FFFF;
constexpr int32_t kMarkSelected = 0;
constexpr int32_t kMarkHover = 3;
constexpr int32_t kMarkPin = 1;

// The gesture in progress, chosen at the press. GetDeformationShapeState hands these numbers out,
// so renumbering them changes what its callers see.
enum : int32_t {
    kStateIdle = 0,
    kStateDragSelection = 2,
    kStateMoveMesh = 3,
    kStateScaleMesh = 4,
    kStateRotateMesh = 5,
    kStateLassoAdd = 6,
    kStateLassoRemove = 7,
    kStateWait = 8,
};

// The vertex pointers in hover, selection and captured are borrowed from the view's grid. They
// mean nothing for another grid, which is why SetDeformationView drops them when the model
// changes.
struct cDeformationShape : cShape {
    int32_t state = 0;
    // Position of the previous handled event; drags, turns and scaling work on the difference from
    // it.
    cPoint2D last;
    cARAPVertex* hover = nullptr;
    std::vector<cARAPVertex*> selection;
    // Points inside the lasso as drawn so far; they join or leave the selection when the button is
    // released.
    std::vector<cARAPVertex*> captured;
    std::vector<cPoint2D> lasso;
    double lassoTravel = 0;
    cDeformationView view;
    int32_t mode = kDeformationModeGrid;
    // True while a turn of the mesh is under way and centroid holds its pivot.
    bool haveCentroid = false;
    cPoint2D centroid;
    bool turnInstalled = false;
};

cDeformationShape gDeformation;

// Null until a view with a grid has been set. The pen handler, the drawing and the main-loop turn
// test for this, and the helpers they call rely on that test.
cARAPGrid* Model() {
    return gDeformation.view.model;
}

bool Contains(const std::vector<cARAPVertex*>& list, const cARAPVertex* v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

void RemoveFrom(std::vector<cARAPVertex*>& list, const cARAPVertex* v) {
    const auto it = std::find(list.begin(), list.end(), v);
    if (it != list.end()) {
        list.erase(it);
    }
}

cPoint2D PositionOf(const cARAPVertex* v) {
    return cPoint2D(v->current.x, v->current.y);
}

// The pick radius in canvas pixels: twice the grid's cell size at its scale.
double PickRadius(const cARAPGrid* model) {
    // The product is cut to whole pixels: a cell of 25 at scale 1.03 gives 51.5, so the radius is
    // 51.
    return double(int32_t(2.0 * model->mEdgeLength * model->GetScaleFactor()));
}

// The search starts at the squared radius and accepts strictly smaller distances, so a point
// exactly on the radius is out of reach and the earlier of two equally near points wins. Null when
// nothing is in reach.
cARAPVertex* NearestWithinReach(const cARAPGrid* model, const cPoint2D& at) {
    const double r = PickRadius(model);
    cARAPVertex* best = nullptr;
    double bestDistance = r * r;
    for (cARAPVertex* v : model->mVertices) {
        const double dx = v->current.x - at.x;
        const double dy = v->current.y - at.y;
        const double d = dx * dx + dy * dy;
        if (d < bestDistance) {
            bestDistance = d;
            best = v;
        }
    }
    return best;
}

// Looks at selected points alone, so that a press near a selected group takes hold of the group
// even if an unselected point lies nearer.
bool SelectedWithinReach(const cARAPGrid* model, const cPoint2D& at) {
    const double r = PickRadius(model);
    for (const cARAPVertex* v : gDeformation.selection) {
        const double dx = v->current.x - at.x;
        const double dy = v->current.y - at.y;
        if (dx * dx + dy * dy < r * r) {
            return true;
        }
    }
    return false;
}

void CallBuildPanel(cShape* shape) {
    cPaintContext* ctx = ShapeContext(shape);
    if (ctx->tool != nullptr && ctx->tool->BuildPanel != nullptr) {
        ctx->tool->BuildPanel(ctx);
    }
}

// The one-item menu that fixes or frees the selected points.
void OpenPinMenu(cShape* shape) {
    cARAPGrid* model = Model();
    int32_t fixed = 0;
    for (const cARAPVertex* v : gDeformation.selection) {
        fixed += model->IsPinned(v) ? 1 : 0;
    }
    // The majority decides which item is offered, and a tie offers fixing: with 2 of 3 points
    // fixed the menu says unfix, with 2 of 4 it says fix.
    const int32_t free = int32_t(gDeformation.selection.size()) - fixed;
    cAIMenu menu;
    if (free < fixed) {
        menu.AddItem(GetLocalizedText(kTextUnfixSelected), kPinMenuUnfix, 0, nullptr, nullptr);
    } else {
        menu.AddItem(GetLocalizedText(kTextFixSelected), kPinMenuFix, 0, nullptr, nullptr);
    }
    const int32_t chosen = menu.Popup(0);
    // The choice applies to the whole selection, including points already in that condition. A
    // menu result that is neither item leaves the pins as they are.
    for (cARAPVertex* v : gDeformation.selection) {
        if (chosen == kPinMenuFix) {
            model->AddPin(v);
        } else if (chosen == kPinMenuUnfix) {
            model->RemovePin(v);
        }
    }
    RequestClipRedraw();
    CallBuildPanel(shape);
}

// Measured on the screen when there is an overlay, so that telling a click from a lasso does not
// depend on the zoom; otherwise in canvas units.
double ViewDistanceSquared(cShape* shape, const cPoint2D& a, const cPoint2D& b) {
    cHudContext* overlay = ShapeContext(shape)->clipAlias;
    cPoint2D d = b - a;
    if (overlay != nullptr) {
        d = overlay->CanvasToScreenVector(d);
    }
    return d.x * d.x + d.y * d.y;
}

// Even-odd coverage of the point by the closed lasso path.
bool InsideLasso(const std::vector<cPoint2D>& path, const cPoint2D& p) {
    bool inside = false;
    const size_t n = path.size();
    // j trails i and starts at the last point, which adds the closing edge from the end back to
    // the start. With an empty path n - 1 wraps around, but the loop body does not run.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const cPoint2D& a = path[i];
        const cPoint2D& b = path[j];
        // The first test skips horizontal edges, so the division cannot be by zero. For the square
        // 0,0 to 10,10 and the point 5,5, the right edge crosses at x 10 and toggles, the left one
        // at 0 does not: inside.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

void LassoStep(cShape* shape, const cPoint2D& at) {
    cDeformationShape& s = gDeformation;
    s.lassoTravel += ViewDistanceSquared(shape, s.last, at);
    s.lasso.push_back(at);
    // Collected afresh from the whole path, because the closing edge moves with the pointer and a
    // point captured a moment ago may now lie outside.
    s.captured.clear();
    if (s.lasso.size() >= 3) {
        for (cARAPVertex* v : Model()->mVertices) {
            if (InsideLasso(s.lasso, PositionOf(v))) {
                s.captured.push_back(v);
            }
        }
    }
}

void LassoFinish(cShape* shape, const cPoint2D& at) {
    cDeformationShape& s = gDeformation;
    cARAPGrid* model = Model();
    // A short path is a click: it replaces the selection with the nearest point in reach, if there
    // is one, and toggles that point's pin.
    if (s.lassoTravel < kLassoClickTravel) {
        s.selection.clear();
        s.lasso.clear();
        s.captured.clear();
        if (cARAPVertex* v = NearestWithinReach(model, at); v != nullptr) {
            s.selection.push_back(v);
        }
        bool toggled = false;
        for (cARAPVertex* v : s.selection) {
            if (model->IsPinned(v)) {
                model->RemovePin(v);
            } else {
                model->AddPin(v);
            }
            toggled = true;
        }
        if (s.state == kStateLassoAdd && toggled) {
            CallBuildPanel(shape);
        }
    } else if (s.state == kStateLassoAdd) {
        for (cARAPVertex* v : s.captured) {
            // Keeps the selection free of duplicates; a point listed twice would be moved by two
            // steps in DragSelection.
            if (!Contains(s.selection, v)) {
                s.selection.push_back(v);
            }
        }
    } else {
        for (const cARAPVertex* v : s.captured) {
            RemoveFrom(s.selection, v);
        }
    }
    s.captured.clear();
    s.lasso.clear();
    s.lassoTravel = 0;
    s.state = kStateIdle;
}

// Pins the selected points at their new places for the length of one solve, so that the rest of
// the grid follows them, then releases those that were not pinned before.
void DragSelection(const cPoint2D& step) {
    cDeformationShape& s = gDeformation;
    cARAPGrid* model = Model();
    std::vector<cARAPVertex*> added;
    for (cARAPVertex* v : s.selection) {
        v->current.x += step.x;
        v->current.y += step.y;
        // Asked before AddPin below, since afterwards the point would count as pinned and the
        // user's own pins could not be told from the temporary ones.
        if (!model->IsPinned(v)) {
            added.push_back(v);
        }
        model->AddPin(v);
    }
    model->ClearRegistrationHistory();
    model->Solve(s.view.solveOption != 0);
    for (cARAPVertex* v : added) {
        model->RemovePin(v);
    }
}

void RotateMesh(const cPoint2D& at) {
    cDeformationShape& s = gDeformation;
    cARAPGrid* model = Model();
    if (model->mVertices.empty()) {
        return;
    }
    // The pivot is worked out once per gesture and then kept, so that it stays put even if the
    // main-loop turn shifts points between two events. The release clears the flag.
    if (!s.haveCentroid) {
        cPoint2D c;
        for (const cARAPVertex* v : model->mVertices) {
            c = c + PositionOf(v);
        }
        s.centroid = c * (1.0 / double(model->mVertices.size()));
        s.haveCentroid = true;
    }
    const cPoint2D toPointer = at - s.centroid;
    // A pointer on the pivot has no direction, so this event turns nothing.
    if (toPointer.Length() < 1e-10) {
        return;
    }
    auto direction = [](const cPoint2D& d) {
        const double length = d.Length();
        return length == 0.0 ? 0.0 : std::atan2(-d.y / length, d.x / length);
    };
    // The lambda negates y because canvas y grows downwards, and the difference is taken old minus
    // new to match. With the pivot at 0,0 and the pointer going from 1,0 to 0,1 the angles are 0
    // and -90 degrees, the turn is 90, and a point at 1,0 lands on 0,1 under the pointer.
    const double turn = direction(s.last - s.centroid) - direction(toPointer);
    const double c = std::cos(turn);
    const double sn = std::sin(turn);
    for (cARAPVertex* v : model->mVertices) {
        const double x = v->current.x - s.centroid.x;
        const double y = v->current.y - s.centroid.y;
        v->current.x = x * c - y * sn + s.centroid.x;
        v->current.y = x * sn + y * c + s.centroid.y;
    }
    model->ClearRegistrationHistory();
    model->Render();
}

// Chooses the gesture for a press. The order of the tests matters: Ctrl with Shift must come
// before Ctrl alone, and Ctrl before Shift, so Ctrl+Shift with the right button scales the mesh.
void PressRules(cShape* shape, const cPenEvent& event, const cPoint2D& at) {
    cDeformationShape& s = gDeformation;
    cARAPGrid* model = Model();
    const bool left = (event.buttons & nShapeParts::kFirstButton) != 0;
    const bool right = (event.buttons & nShapeParts::kSecondButton) != 0;
    const bool ctrl = (event.modifiers & nShapeParts::kCtrl) != 0;
    const bool shift = (event.modifiers & nShapeParts::kShift) != 0;
    // A single selected point does not outlast the next press, while a group stays so that it can
    // be dragged or extended.
    if (s.selection.size() == 1) {
        s.selection.clear();
    }
    s.lassoTravel = 0;
    s.last = at;
    if (ctrl && shift && left) {
        s.state = kStateRotateMesh;
        return;
    }
    if (ctrl && (left || right)) {
        s.state = left ? kStateMoveMesh : kStateScaleMesh;
        return;
    }
    if (shift && (left || right)) {
        s.state = left ? kStateLassoAdd : kStateLassoRemove;
        s.lasso.clear();
        s.captured.clear();
        s.lasso.push_back(at);
        return;
    }
    if (SelectedWithinReach(model, at)) {
        if (right) {
            // The state is set before the menu opens, so that an event arriving while the button
            // is still down starts no new gesture.
            s.state = kStateWait;
            OpenPinMenu(shape);
        } else {
            s.state = kStateDragSelection;
        }
        return;
    }
    cARAPVertex* before = s.hover;
    s.hover = NearestWithinReach(model, at);
    if (s.hover != nullptr) {
        s.selection.assign(1, s.hover);
        if (right) {
            s.state = kStateWait;
            OpenPinMenu(shape);
            // The point was selected just to give the menu something to act on.
            s.selection.clear();
        } else {
            s.state = kStateDragSelection;
        }
    } else {
        // A press on empty canvas drops the selection and then waits for the release, so sliding
        // onto a point with the button down does not grab it.
        s.selection.clear();
        s.captured.clear();
        s.state = kStateWait;
    }
    if (before != s.hover) {
        RequestClipRedraw();
    }
}

// Runs the gesture states. The event that ends a gesture applies no further step; for a lasso it
// settles the selection.
void DeformationPenEvent(cShape* shape, cPenEvent& event) {
    cDeformationShape& s = gDeformation;
    cARAPGrid* model = Model();
    if (model == nullptr) {
        return;
    }
    const cPoint2D at(event.x, event.y);
    const bool left = (event.buttons & nShapeParts::kFirstButton) != 0;
    const bool right = (event.buttons & nShapeParts::kSecondButton) != 0;
    switch (s.state) {
    case kStateIdle:
        if (left || right) {
            PressRules(shape, event, at);
        } else if (cARAPVertex* near = NearestWithinReach(model, at); near != s.hover) {
            s.hover = near;
            RequestClipRedraw();
        }
        break;
    case kStateDragSelection:
        if (left) {
            DragSelection(at - s.last);
            RequestClipRedraw();
        } else {
            s.state = kStateIdle;
        }
        break;
    case kStateMoveMesh:
        if (left) {
            const cPoint2D step = at - s.last;
            for (cARAPVertex* v : model->mVertices) {
                v->current.x += step.x;
                v->current.y += step.y;
            }
            model->ClearRegistrationHistory();
            model->Render();
            RequestClipRedraw();
        } else {
            s.state = kStateIdle;
        }
        break;
    case kStateScaleMesh:
        if (right) {
            // Horizontal travel since the previous event changes the factor by 0.001 per pixel:
            // 100 pixels to the right add 0.1 in total.
            model->SetScaleFactor((at.x - s.last.x) * 0.001 + model->GetScaleFactor());
            CallBuildPanel(shape);
            ShapeContext(shape)->FlushDirtyRect();
            RequestClipRedraw();
        } else {
            s.state = kStateIdle;
        }
        break;
    case kStateRotateMesh:
        if (left) {
            RotateMesh(at);
            RequestClipRedraw();
        } else {
            s.state = kStateIdle;
            s.haveCentroid = false;
        }
        break;
    case kStateLassoAdd:
    case kStateLassoRemove:
        if (nShapeParts::IsButtonHeld(event)) {
            LassoStep(shape, at);
        } else {
            LassoFinish(shape, at);
        }
        RequestClipRedraw();
        break;
    case kStateWait:
        // Both buttons must be up before a new press counts.
        if (!left && !right) {
            s.state = kStateIdle;
        }
        return;
    default:
        s.state = kStateIdle;
        break;
    }
    // Updated after the switch, because the steps above need the previous position.
    s.last = at;
}

void DrawMarks(cHudContext* overlay, const std::vector<cARAPVertex*>& points, int32_t mark, const cHudStyle& style) {
    for (const cARAPVertex* v : points) {
        overlay->DrawPointHandle(PositionOf(v), mark, style, 0);
    }
}

// The outline colour with its channels weighted by the view's opacity.
uint32_t WeightedColour(uint32_t argb, double opacity) {
    // Opacity becomes a weight from 0 to 256, so that 1.0 leaves the colour exact. Alpha is
    // weighted too: 0xFF804020 at 0.5 has weight 128 and becomes 0x7F402010.
    const uint32_t k = uint32_t(std::clamp(int32_t(opacity * 256.0), 0, 256));
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        out |= (((argb >> shift) & 0xFF) * k / 256) << shift;
    }
    return out;
}

void DeformationDrawFeedback(cShape* shape) {
    cDeformationShape& s = gDeformation;
    cPaintContext* ctx = ShapeContext(shape);
    // The tool's hover call comes before the overlay tests, so it is made even when the mesh is
    // hidden or there is no grid.
    if (ctx->tool != nullptr) {
        cPenEvent none{};
        ctx->tool->Hover(ctx, none, 0);
    }
    cHudContext* overlay = ctx->clipAlias;
    cARAPGrid* model = Model();
    if (overlay == nullptr || model == nullptr || s.view.showOverlay == 0) {
        return;
    }
    const cHudStyle colour(WeightedColour(s.view.outlineColour, s.view.opacity));
    // The mesh: each edge drawn from both ends towards the middle, so that compressed edges show doubled.
    const double cell = double(model->mEdgeLength);
    for (const auto* face : model->mFaces) {
        const size_t n = face->corners.size();
        for (size_t i = 0; i < n; ++i) {
            const cPoint2D p = PositionOf(face->corners[i]);
            const cPoint2D q = PositionOf(face->corners[(i + 1) % n]);
            const cPoint2D m = (p + q) * 0.5;
            const cPoint2D view = overlay->CanvasToScreenVector(q - p);
            const double l2 = view.x * view.x + view.y * view.y;
            // The overlap past the middle, as a fraction of the edge. With a cell of 20 and an
            // edge 10 long on screen, k is (400 - 100) / 800 = 0.375, so each line covers 0.875 of
            // the edge. From the full cell length on k is 0 and the two lines just meet; without
            // the upper limit a stretched edge would show a gap.
            const double k = (cell * cell - std::min(std::max(l2, 0.001), cell * cell)) / (2.0 * cell * cell);
            overlay->DrawLine(p, m + (q - p) * k, colour);
            overlay->DrawLine(q, m - (q - p) * k, colour);
        }
    }
    for (const cARAPVertex* v : model->mPins) {
        overlay->DrawPointHandle(PositionOf(v), kMarkPin, cHudStyle(s.view.outlineColour), 1);
    }
    DrawMarks(overlay, s.selection, kMarkSelected, colour);
    // The pointer is looked up in the grid before it is read, so a hover point the grid no longer
    // lists is not drawn.
    if (s.hover != nullptr && Contains(model->mVertices, s.hover)) {
        overlay->DrawPointHandle(PositionOf(s.hover), kMarkHover, colour, 0);
    }
    const cHudStyle cyan(kCaptureColour);
    DrawMarks(overlay, s.captured, kMarkSelected, cyan);
    // The path is drawn open, although InsideLasso also counts the edge from its last point to its
    // first.
    for (size_t i = 1; i < s.lasso.size(); ++i) {
        overlay->DrawLine(s.lasso[i - 1], s.lasso[i], cyan);
    }
}

// Once per main-loop turn: the grid fitted again unless the view is locked.
void DeformationTurn(void*) {
    cDeformationShape& s = gDeformation;
    cARAPGrid* model = Model();
    if (model == nullptr || s.view.locked != 0) {
        return;
    }
    // With a reference the grid is registered to it; without one it is solved from its present
    // points and pins.
    if (s.view.reference != nullptr) {
        model->Register(s.view.reference, s.view.solveOption != 0);
    } else {
        model->Solve(s.view.solveOption != 0);
    }
    RequestClipRedraw();
}

// The flag makes repeated calls harmless: a second activation adds no second callback. Removal
// passes a functor built from the same values as the one added.
void InstallTurn(bool install) {
    cDeformationShape& s = gDeformation;
    const cCallbackFunctor functor{DeformationTurn, nullptr, nullptr};
    if (install && !s.turnInstalled) {
        AddMainLoopCallback(functor);
        s.turnInstalled = true;
    } else if (!install && s.turnInstalled) {
        RemoveMainLoopCallback(functor);
        s.turnInstalled = false;
    }
}

// Makes the tool for the mode current, then starts the main-loop turn. The mode must have been set
// by SelectDeformationShape.
void DeformationActivate(cShape* shape) {
    cDeformationShape& s = gDeformation;
    switch (s.mode) {
    case kDeformationModeAutoPaint:
        ActivateAutoPaintTool();
        break;
    case kDeformationModeTexturizer:
        ActivateTexturizerTool();
        break;
    default:
        ActivateGridTool();
        break;
    }
    InstallTurn(true);
    s.state = kStateIdle;
    RequestClipRedraw();
    (void)shape;
}

// Stops the main-loop turn and abandons the gesture; the view and the selection stay for the next
// activation.
void DeformationSuspend(cShape* shape) {
    (void)shape;
    InstallTurn(false);
    gDeformation.state = kStateIdle;
}

void DeformationDeactivate(cShape* shape, const cWString* arguments) {
    (void)arguments;
    DeformationSuspend(shape);
}

// Sends the tool one complete stroke made of a single dab with a zeroed event. A shape that paints
// does so inside a layer paint operation named after it; the return value is 0 either way.
uint8_t DeformationApply(cShape* shape) {
    cPaintContext* ctx = ShapeContext(shape);
    cTool* tool = ctx->tool;
    if (tool == nullptr) {
        return 0;
    }
    cPenEvent sample{};
    if (shape->paints == 0) {
        // The registration tools make their own undo steps of the frames they change.
        tool->BeginStroke(ctx, sample, 0);
        tool->Dab(ctx, sample, 0);
        tool->EndStroke(ctx, sample, 0);
        RequestClipRedraw();
        return 0;
    }
    const cWString& name = GetShapeDisplayName(shape);
    // The callback refers to the local sample, so it has to run before this method returns.
    nShapeNeighbours::Hooks().RunLayerPaintOperation(name, name, [ctx, tool, &sample]() {
        tool->BeginStroke(ctx, sample, 0);
        tool->Dab(ctx, sample, 0);
        ctx->FlushDirtyRect();
        tool->EndStroke(ctx, sample, 0);
    });
    RequestClipRedraw();
    return 0;
}

} // namespace

cDeformationView& InitDeformationView(cDeformationView& view) {
    view = cDeformationView{};
    return view;
}

// Returns the grid if it was already the shape's, and null if it has just been exchanged: a first
// call with a new grid gives null, a second call with the same one gives the grid. The view is
// taken over in both cases.
cARAPGrid* SetDeformationView(const cDeformationView& view) {
    cDeformationShape& s = gDeformation;
    cARAPGrid* result = view.model;
    if (view.model != s.view.model) {
        s.lassoTravel = 0;
        s.hover = nullptr;
        s.selection.clear();
        s.captured.clear();
        s.lasso.clear();
        s.haveCentroid = false;
        result = nullptr;
    }
    s.view = view;
    return result;
}

// Clears the pointer in the given view without freeing the grid; the shape's own copy changes
// through SetDeformationView.
void ClearDeformationViewModel(cDeformationView& view) {
    view.model = nullptr;
}

cShape* SelectDeformationShape(int32_t mode) {
    cDeformationShape& shape = gDeformation;
    // Resets the base part alone. The view, the selection and the callback flag survive, so
    // InstallTurn still knows whether its callback is registered.
    static_cast<cShape&>(shape) = cShape{};
    // An unknown mode falls back to the grid.
    shape.mode = mode == kDeformationModeAutoPaint || mode == kDeformationModeTexturizer ? mode : kDeformationModeGrid;
    const bool grid = shape.mode == kDeformationModeGrid;
    shape.displayName = &GetLocalizedText(grid ? kTextDeformationShape : kTextRegisteringShape);
    shape.key = grid ? "Deformation" : "Registering Parameters";
    // Decides the path in DeformationApply: the grid mode paints into the layer, the registering
    // modes leave undo to their tools.
    shape.paints = grid ? 1 : 0;
    shape.PenEvent = DeformationPenEvent;
    shape.HideFeedback = ShapeNoOp;
    shape.Deactivate = DeformationDeactivate;
    shape.Abort = ShapeNoOp;
    shape.DrawFeedback = DeformationDrawFeedback;
    shape.Activate = DeformationActivate;
    shape.Suspend = DeformationSuspend;
    shape.Apply = DeformationApply;
    return &shape;
}

int32_t GetDeformationShapeState() {
    return gDeformation.state;
}

int32_t GetDeformationSelectionCount() {
    return int32_t(gDeformation.selection.size());
}
