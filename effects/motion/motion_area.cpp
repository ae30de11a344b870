/*
 * Edits a grid of displacement vectors spread over the clip. Each grid point has a weight, where 0
 * means unselected and 1 fully selected, and a mark used while a shape is drawn; both are indexed
 * row x columns + column like the grid and must match its size. Pen events reach OnPaint, which
 * changes the vectors on the edit page and the weights on the selection page. A transform runs
 * from BeginTransform through Translate, Scale or Rotate to EndTransform and works on a copy that
 * is stored at the end. DrawHud shows that copy while it exists.
 */
#include "effects/motion/motion_area.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "effects/manipulators/meta_bounding_box.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_paint.h"
#include "effects/motion/internal/motion_parameters.h"
#include "effects/params/parameter_action.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_profile.h"
#include "effects/values/profile.h"

namespace nFilterStack {

namespace {

constexpr int32_t kAreaPagesStyle = 8;
constexpr int32_t kAreaPageStyle = 2;
constexpr int32_t kAreaActionStyle = 46;
constexpr int32_t kAreaIconEnumStyle = 42;
constexpr int32_t kAreaLinearProfile = 10;
constexpr uint32_t kTextAreaUnitPercent = 1050;

// Overlay colours (alpha, red, green, blue).
constexpr uint32_t kAreaVectorUnselected = 0x804040FFu;
constexpr uint32_t kAreaVectorSelected = 0xFF4040FFu;
constexpr uint32_t kAreaVectorMarked = 0xFFFFFF40u;
constexpr uint32_t kAreaCrossUnselected = 0x80FF4040u;
constexpr uint32_t kAreaCrossSelected = 0xFFFF4040u;
constexpr uint32_t kAreaCrossMarked = 0xFFFFFF00u;
constexpr uint32_t kAreaEndUnselected = 0x8040FF40u;
constexpr uint32_t kAreaEndSelected = 0xFF40FF40u;
constexpr uint32_t kAreaOutline = 0xFF000000u;

cWString AreaText(uint32_t id) {
    return GetLocalizedText(id);
}

cParameterAction* AreaAction(cFilter* filter, uint32_t entryText) {
    cValueArray<int32_t> values;
    values.Append(0);
    cWStringList names;
    names.Append(AreaText(entryText));
    return new cParameterAction(filter, cWString(), 0, values, names, kAreaActionStyle, cWString());
}

// Table index of a brush for a distance inside the radius: entry 0 holds the profile at 1 (the centre).
float AreaLookup(const float* table, double d, double r) {
    // Callers pass only d below r, which also keeps the division valid. Half the radius gives
    // entry 2047.
    const int32_t i = std::clamp(int32_t(d / r * 4095.0), 0, 4096);
    return table[i];
}

float AreaRemovingLookup(const float* table, double d, double r) {
    // Uses only the last 40 percent of the table: the centre reads entry 2457, half the radius
    // 3276, and the rim approaches 4095.
    const int32_t i = std::clamp(int32_t(d / r * 1638.0 + 2457.0), 0, 4096);
    return table[i];
}

void AreaSquareMarker(cMetaHudContext& context, const cPoint2D& p, uint32_t colour) {
    const cPoint2D a(p.x - 1, p.y - 1), b(p.x + 1, p.y - 1), c(p.x + 1, p.y + 1), d(p.x - 1, p.y + 1);
    context.DrawLine(a, b, colour);
    context.DrawLine(b, c, colour);
    context.DrawLine(c, d, colour);
    context.DrawLine(d, a, colour);
}

void AreaCrossMarker(cMetaHudContext& context, const cPoint2D& p, uint32_t colour) {
    context.DrawLine(cPoint2D(p.x, p.y + 1), cPoint2D(p.x, p.y - 1), colour);
    context.DrawLine(cPoint2D(p.x + 1, p.y), cPoint2D(p.x - 1, p.y), colour);
}

// c0 + (c1 - c0) x w per byte, truncated.
uint32_t AreaBlend(uint32_t c0, uint32_t c1, float w) {
    // Each byte, alpha included, is blended by itself. With w 0.5, alpha 0x80 and 0xFF give 128 +
    // 63.5, cut to 191. A weight from 0 to 1 keeps every byte in range.
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const double a = double((c0 >> shift) & 0xFF), b = double((c1 >> shift) & 0xFF);
        out |= uint32_t(int32_t(a + (b - a) * double(w))) << shift;
    }
    return out;
}

// Even-odd inside test of a closed outline.
bool AreaInside(const std::vector<cPoint2D>& outline, const cPoint2D& p) {
    bool inside = false;
    const size_t n = outline.size();
    // j trails i by one and starts at the last point, so the closing edge is tested without
    // repeating the first point. An empty outline never enters the loop.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const cPoint2D& a = outline[i];
        const cPoint2D& b = outline[j];
        // The first condition holds only when the edge's ends lie on different sides of p.y, so
        // the division never meets a horizontal edge.
        if ((a.y > p.y) != (b.y > p.y) && p.x <= a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

int32_t AreaClipCells() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->mWidth * clip->mHeight : 0;
}

} // namespace

cMotionAreaFilter::cMotionAreaFilter(cFilterStack* stack, const cWString& name, uint32_t displayText, bool opticFlow)
    : cFilter(stack, name, GetLocalizedText(displayText), false), mOpticFlow(opticFlow) {
    // The tools' track ids start above the clip's pixel count: a 720 x 576 clip gives 414720 + 101
    // = 414821, and no clip gives 101. The base is fixed by the clip that is current at
    // construction.
    mTrackBase = AreaClipCells() + 101;
    const double most = opticFlow ? 5000.0 : 1000.0;
    mPages = new cParameterGroupEnum(this, AreaText(27201), kPageEdit, kAreaPagesStyle, AreaText(27202));
    AddParameter(mPages);

    auto* edit = new cParameterGroup(this, AreaText(27203), kAreaPageStyle, cWString());
    mPages->Add(edit);
    mGrid = new cParameterArrayVector(this, AreaText(27204), cArrayVector(kDefaultColumns, kDefaultRows), false,
                                      kFirstGridTrack, 0, AreaText(27205));
    edit->Add(mGrid);
    mClear = AreaAction(this, 27206);
    edit->Add(mClear);
    if (opticFlow)
        mEditionMode = MakeMotionEnum(this, 0, 0, kEditionModeBrush,
                                      {{kEditionModeBrush, 27214, u"FX-OpticFlow-Brush.dip"},
                                       {kEditionModeBox, 27213, u"FX-OpticFlow-Box.dip"},
                                       {kEditionModeRandom, 10527214, u"FX-OpticFlow-Random.dip"}},
                                      kAreaIconEnumStyle);
    else
        mEditionMode = MakeMotionEnum(this, 0, 0, kEditionModeBrush,
                                      {{kEditionModeBrush, 27214, u"FX-OpticFlow-Brush.dip"},
                                       {kEditionModeBox, 27213, u"FX-OpticFlow-Box.dip"}},
                                      kAreaIconEnumStyle);
    edit->Add(mEditionMode);
    // The children are added in the order brush, box, random, because OnEditionModeChanged selects
    // them by the indices 0, 1 and 2.
    mToolPage = new cParameterGroupEnum(this, AreaText(27207), 0, kAreaPageStyle, AreaText(27208));
    edit->Add(mToolPage);
    auto* brush = new cParameterGroup(this, AreaText(27210), kAreaPageStyle, cWString());
    mToolPage->Add(brush);
    mBrushProfile = new cParameterProfile(this, AreaText(27221), cProfile(kAreaLinearProfile), true, mTrackBase, 0,
                                          AreaText(27222));
    brush->Add(mBrushProfile);
    mBrushRadius = new cParameterBoundedDouble(this, AreaText(27223), 100, 0.5, most, true, mTrackBase + 1, 0,
                                               AreaText(27224), cWString(), 1.0);
    brush->Add(mBrushRadius);
    mBrushPower = new cParameterBoundedDouble(this, AreaText(27225), 100, 1, 100, true, mTrackBase + 2, 0,
                                              AreaText(27226), AreaText(kTextAreaUnitPercent), 1.0);
    brush->Add(mBrushPower);
    mToolPage->Add(new cParameterGroup(this, AreaText(27209), kAreaPageStyle, cWString()));
    // The brush has used three ids from the base. From here on, next is the first free id, because
    // the later ones depend on the variant.
    int32_t next = mTrackBase + 3;
    if (opticFlow) {
        auto* random = new cParameterGroup(this, AreaText(10527210), kAreaPageStyle, cWString());
        mToolPage->Add(random);
        mRandomPage = random;
        // The random page is left empty here, but three ids are set aside for it, so the
        // selection's ids start at base + 6 instead of base + 3.
        next += 3;
    }

    auto* select = new cParameterGroup(this, AreaText(27220), kAreaPageStyle, cWString());
    mPages->Add(select);
    mSelectionMode = MakeMotionEnum(this, 27218, 27219, kSelectionModeFreeHand,
                                    {{kSelectionModeRectangle, 27215, u"Shape-Selection-Rectangle.dip"},
                                     {kSelectionModeFreeHand, 27216, u"Shape-Selection-FreeHand.dip"},
                                     {kSelectionModeCircle, 27217, u"Shape-Selection-Circle.dip"}},
                                    kAreaIconEnumStyle);
    select->Add(mSelectionMode);
    // The pages follow the order rectangle, free hand, circle that OnSelectionModeChanged relies
    // on. The start value 1 agrees with the free hand mode set above.
    mShapePage = new cParameterGroupEnum(this, AreaText(27211), 1, kAreaPageStyle, AreaText(27212));
    select->Add(mShapePage);
    mShapePage->Add(new cParameterGroup(this, AreaText(27228), kAreaPageStyle, cWString()));
    mShapePage->Add(new cParameterGroup(this, AreaText(27229), kAreaPageStyle, cWString()));
    auto* circle = new cParameterGroup(this, AreaText(27227), kAreaPageStyle, cWString());
    mShapePage->Add(circle);
    mSelectionProfile = new cParameterProfile(this, AreaText(27230), cProfile(kAreaLinearProfile), true, next, 0,
                                              AreaText(27231));
    circle->Add(mSelectionProfile);
    mSelectionRadius = new cParameterBoundedDouble(this, AreaText(27232), 100, 0.5, most, true, next + 1, 0,
                                                   AreaText(27233), cWString(), 1.0);
    circle->Add(mSelectionRadius);
    mSelectionPower = new cParameterBoundedDouble(this, AreaText(27234), 100, 1, 100, true, next + 2, 0,
                                                  AreaText(27235), AreaText(kTextAreaUnitPercent), 1.0);
    circle->Add(mSelectionPower);
    mSelectNone = AreaAction(this, 27237);
    select->Add(mSelectNone);
    mSelectAll = AreaAction(this, 27236);
    select->Add(mSelectAll);
    next += 3;

    auto* render = new cParameterGroup(this, AreaText(27238), kAreaPageStyle, cWString());
    mPages->Add(render);
    mRenderPage = render;
    // The render page's own flag (optic flow's high quality) takes the next id.
    if (opticFlow)
        ++next;
    auto* display = new cParameterGroup(this, AreaText(27246), kAreaPageStyle, cWString());
    mPages->Add(display);
    // The four display switches take base + 6 to base + 9, or base + 10 to base + 13 with optic
    // flow.
    mHideUnselected = new cParameterBool(this, AreaText(27247), false, true, next, 0, AreaText(27248));
    display->Add(mHideUnselected);
    mShowGridPoints = new cParameterBool(this, AreaText(27249), true, true, next + 1, 0, AreaText(27250));
    display->Add(mShowGridPoints);
    mShowVectorEnds = new cParameterBool(this, AreaText(27251), true, true, next + 2, 0, AreaText(27252));
    display->Add(mShowVectorEnds);
    mShowVectors = new cParameterBool(this, AreaText(27253), true, true, next + 3, 0, AreaText(27254));
    display->Add(mShowVectors);

    // All points start fully selected, so the brush works without a selection being made first.
    mWeights.assign(size_t(kDefaultColumns) * kDefaultRows, 1.0f);
    mMarks.assign(size_t(kDefaultColumns) * kDefaultRows, 0);
    // The callbacks are installed after every parameter exists, because they reach across the
    // pages: a changed mode, for instance, sets a page and reads a radius. Each of them captures
    // this, so the destructor has to take it away again.
    mGrid->SetSizeCallback([this](int32_t columns, int32_t rows) { ResizeGrid(columns, rows); });
    mClear->SetChangeCallback([this](int32_t) { ClearVectors(); });
    mEditionMode->SetChangeCallback([this](int32_t) { OnEditionModeChanged(); });
    mBrushProfile->SetChangeCallback([this](int32_t) { SampleTables(); });
    mBrushRadius->SetChangeCallback([this](int32_t) { RebuildMetaObjects(); });
    mSelectionMode->SetChangeCallback([this](int32_t) { OnSelectionModeChanged(); });
    mSelectionProfile->SetChangeCallback([this](int32_t) { SampleTables(); });
    mSelectionRadius->SetChangeCallback([this](int32_t) { RebuildMetaObjects(); });
    mSelectNone->SetChangeCallback([this](int32_t) { SelectNone(); });
    mSelectAll->SetChangeCallback([this](int32_t) { SelectAll(); });
    // The profiles were given their first values before they had callbacks, so the tables are
    // filled here once.
    SampleTables();
}

// Takes back every callback the constructor installed, so that none can call into this object once
// its own part is destroyed. A parameter that is given a callback there must be added to this list
// too.
cMotionAreaFilter::~cMotionAreaFilter() {
    for (auto* parameter : {static_cast<cParameter*>(mGrid), static_cast<cParameter*>(mClear),
                            static_cast<cParameter*>(mEditionMode), static_cast<cParameter*>(mBrushProfile),
                            static_cast<cParameter*>(mBrushRadius), static_cast<cParameter*>(mSelectionMode),
                            static_cast<cParameter*>(mSelectionProfile), static_cast<cParameter*>(mSelectionRadius),
                            static_cast<cParameter*>(mSelectNone), static_cast<cParameter*>(mSelectAll)})
        parameter->ClearChangeCallback();
    mGrid->SetSizeCallback(nullptr);
}

// Samples both profiles into tables, so that a pen event looks up a value for each grid point
// instead of evaluating a curve. It has to run after any change of either profile.
void cMotionAreaFilter::SampleTables() {
    mBrushProfile->Value().EvaluateTableFloat(mBrushTable, 4096);
    mSelectionProfile->Value().EvaluateTableFloat(mSelectionTable, 4096);
}

// Falls back to 1 without a clip or with an aspect that is not positive, because callers divide by
// the result.
double cMotionAreaFilter::Aspect() const {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && clip->mPixelAspect > 0 ? clip->mPixelAspect : 1.0;
}

// The resting place of a grid point, before its vector is added. The outer columns and rows lie on
// the clip's edges: five columns over 720 pixels stand 180 apart. Counting at least two columns
// and rows avoids a division by zero.
cPoint2D cMotionAreaFilter::BasePosition(int32_t column, int32_t row) const {
    const cMultiProject* clip = GetCurrentProject();
    const double w = clip != nullptr ? clip->mWidth : 0, h = clip != nullptr ? clip->mHeight : 0;
    const cArrayVector* grid = mGrid->ValueAddress();
    const int32_t columns = std::max(2, grid->Width()), rows = std::max(2, grid->Height());
    return cPoint2D(column * w / (columns - 1), row * h / (rows - 1));
}

// The vertical distance is multiplied by the pixel aspect, so lengths are in horizontal pixels.
// This matches the brush outline, whose vertical radius is divided by the same aspect.
double cMotionAreaFilter::SquaredDistance(const cPoint2D& p, const cPoint2D& base) const {
    const double dx = p.x - base.x, dy = (p.y - base.y) * Aspect();
    return dx * dx + dy * dy;
}

// A working copy with any elements means that a transform is running, and its vectors are then
// shown in place of the stored ones. An index without an element gives a default vector.
cArrayVectorElement cMotionAreaFilter::ShownVector(int32_t index) {
    const cArrayVectorElement* v = mWorking.Count() > 0 ? mWorking.At(index) : mGrid->ValueAddress()->At(index);
    return v != nullptr ? *v : cArrayVectorElement{};
}

// Writes the vectors as x, y pairs: point i takes cells 2i and 2i + 1, row after row.
void cMotionAreaFilter::GridCells(std::vector<double>& cells, int32_t& columns, int32_t& rows) {
    const cArrayVector* grid = mGrid->ValueAddress();
    columns = grid->Width();
    rows = grid->Height();
    cells.resize(size_t(grid->Count()) * 2);
    for (int32_t i = 0; i < grid->Count(); ++i) {
        cells[size_t(i) * 2] = grid->At(i)->x;
        cells[size_t(i) * 2 + 1] = grid->At(i)->y;
    }
}

void cMotionAreaFilter::Redraw() {
    if (Hud() != nullptr)
        Hud()->Redraw();
}

bool cMotionAreaFilter::Load(cConfigFile& file, const cFilePath& folder, const cWString& section) {
    ClearMetaObjects();
    // Raised while the base class sets the parameters, so that a change of the clear action during
    // loading does not wipe the vectors through ClearVectors.
    mLoading = 1;
    const bool loaded = cFilter::Load(file, folder, section);
    mLoading = 0;
    // A stored grid of another size keeps one weight and mark per point.
    const size_t count = size_t(mGrid->ValueAddress()->Count());
    // When the count already matches, the weights and marks are left as they are.
    if (mWeights.size() != count) {
        mWeights.assign(count, 1.0f);
        mMarks.assign(count, 0);
    }
    // The loaded profiles and modes take effect here: first the tables, then the canvas object
    // with the loaded radius.
    SampleTables();
    RebuildMetaObjects();
    return loaded;
}

void cMotionAreaFilter::Reset() {
    cFilter::Reset();
    mPages->SetValue(kPageEdit);
    mEditionMode->SetValue(kEditionModeBrush);
    // The tool page is set together with the mode, as the shape page is below, because page and
    // mode have to agree.
    mToolPage->SetValue(0);
    mBrushProfile->SetValue(cProfile(kAreaLinearProfile));
    mBrushRadius->SetValue(100);
    mBrushPower->SetValue(100);
    mSelectionMode->SetValue(kSelectionModeFreeHand);
    mShapePage->SetValue(1);
    mSelectionProfile->SetValue(cProfile(kAreaLinearProfile));
    mSelectionRadius->SetValue(100);
    mSelectionPower->SetValue(100);
    ResetRenderPage();
    mHideUnselected->SetValue(false);
    mShowGridPoints->SetValue(true);
    mShowVectorEnds->SetValue(true);
    mShowVectors->SetValue(true);
    // Besides restoring the size, this selects every point again and removes the marks.
    ResizeGrid(kDefaultColumns, kDefaultRows);
    ClearMetaObjects();
    Redraw();
    // Runs after the modes and radii are back, because the new object is built from their values.
    RebuildMetaObjects();
    SampleTables();
}

cMetaHudContext* cMotionAreaFilter::CreateHudContext() {
    // The objects of an earlier context went with it.
    mMetaObjects.clear();
    auto* context = new cMetaHudContext(this);
    // The context is attached first because RebuildMetaObjects gets it from Hud() and does nothing
    // without one.
    AttachHud(context);
    RebuildMetaObjects();
    context->mFlag = 1;
    return context;
}

void cMotionAreaFilter::DetachHud() {
    // The pointers are only forgotten here; nothing is deleted through them.
    mMetaObjects.clear();
    cFilter::DetachHud();
}

// Deletes the canvas objects through the context when there is one. Without a context the pointers
// are just dropped.
void cMotionAreaFilter::ClearMetaObjects() {
    if (cMetaHudContext* context = Hud(); context != nullptr)
        context->DeleteMetaObjects(mMetaObjects);
    mMetaObjects.clear();
}

// Puts at most one object on the canvas, chosen by page and mode: a box or a paint object for
// editing, a paint object for selecting. The random mode and the other pages get none. The object
// goes to the context, and mMetaObjects remembers it for the next removal.
void cMotionAreaFilter::RebuildMetaObjects() {
    ClearMetaObjects();
    cMetaHudContext* context = Hud();
    if (context == nullptr)
        return;
    const double a = Aspect();
    cMetaObject* object = nullptr;
    auto paint = [this](cMetaPaint&, const cPenEvent& event, int32_t phase) { OnPaint(event, phase); };
    const int32_t page = mPages->Value();
    if (page == kPageEdit) {
        const int32_t mode = mEditionMode->Value();
        if (mode == kEditionModeBox)
            object = new cMetaBoundingBoxInteractive(this);
        else if (mode == kEditionModeBrush)
            object = new cMetaPaint(cPoint2D(mBrushRadius->Value(), mBrushRadius->Value() / a), paint);
    } else if (page == kPageSelect) {
        // Only the circle has a radius; rectangle and free hand pass 0. The vertical radius is
        // divided by the aspect, so 100 with an aspect of 2 gives 50.
        const double r = mSelectionMode->Value() == kSelectionModeCircle ? mSelectionRadius->Value() : 0.0;
        object = new cMetaPaint(cPoint2D(r, r / a), paint);
    }
    if (object == nullptr)
        return;
    context->AddMetaObject(object);
    mMetaObjects.push_back(object);
}

void cMotionAreaFilter::OnEditionModeChanged() {
    const int32_t mode = mEditionMode->Value();
    // Translates the mode into the page's position in the tool group: brush 0, box 1, anything
    // else 2.
    mToolPage->SetValue(mode == kEditionModeBrush ? 0 : mode == kEditionModeBox ? 1 : 2);
    RelayoutEffectPanel();
    RebuildMetaObjects();
    // Called last, so that it finds the page and the canvas object already switched.
    OnEditionModeSet();
}

void cMotionAreaFilter::OnSelectionModeChanged() {
    const int32_t mode = mSelectionMode->Value();
    mShapePage->SetValue(mode == kSelectionModeRectangle ? 0 : mode == kSelectionModeFreeHand ? 1 : 2);
    RelayoutEffectPanel();
    RebuildMetaObjects();
}

// Changes the grid's size and selects all of its points. A size that is not allowed leaves
// everything as it was.
void cMotionAreaFilter::ResizeGrid(int32_t columns, int32_t rows) {
    if (!IsArrayVectorSizeAllowed(columns, rows))
        return;
    // The marks and weights get the new count before the grid does, so whatever the resize
    // triggers finds an entry for each new point.
    mMarks.assign(size_t(columns) * size_t(rows), 0);
    mWeights.assign(size_t(columns) * size_t(rows), 1.0f);
    mGrid->Resize(columns, rows);
    if (!mMetaObjects.empty() && Hud() != nullptr)
        if (auto* box = dynamic_cast<cMetaBoundingBoxInteractive*>(mMetaObjects.front()))
            box->Draw(*Hud());
}

// Replaces the vectors with a fresh array of the same size. The selection stays as it is.
void cMotionAreaFilter::ClearVectors() {
    if (mLoading != 0)
        return;
    const cArrayVector* grid = mGrid->ValueAddress();
    mGrid->SetValue(cArrayVector(grid->Width(), grid->Height()));
    Redraw();
}

void cMotionAreaFilter::SelectAll() {
    std::fill(mWeights.begin(), mWeights.end(), 1.0f);
    Redraw();
}

// With all weights at 0, neither the brush nor a transform changes any vector.
void cMotionAreaFilter::SelectNone() {
    std::fill(mWeights.begin(), mWeights.end(), 0.0f);
    Redraw();
}

// Tests the resting places of the points, not the ends of their vectors. All marks are rewritten
// on each call, so they follow a shape that shrinks as well as one that grows. An outline of fewer
// than three points marks nothing.
void cMotionAreaFilter::MarkShape() {
    const cArrayVector* grid = mGrid->ValueAddress();
    for (int32_t r = 0; r < grid->Height(); ++r)
        for (int32_t c = 0; c < grid->Width(); ++c) {
            const size_t i = size_t(r) * size_t(grid->Width()) + size_t(c);
            if (i < mMarks.size())
                mMarks[i] = mOutline.size() >= 3 && AreaInside(mOutline, BasePosition(c, r)) ? 1 : 0;
        }
}

// Handles one pen event for the brush on the edit page and for the three shapes on the selection
// page. The vectors are changed in a local copy, which reaches the parameter only through the
// SetValue after each loop.
void cMotionAreaFilter::OnPaint(const cPenEvent& event, int32_t phase) {
    cArrayVector grid = mGrid->Value();
    const int32_t columns = grid.Width(), rows = grid.Height();
    // The grid may have changed its count by another way than ResizeGrid. One entry per point is
    // ensured here because the loops below index the weights without a check.
    if (mWeights.size() != size_t(grid.Count()))
        mWeights.assign(size_t(grid.Count()), 1.0f);
    if (mMarks.size() != size_t(grid.Count()))
        mMarks.assign(size_t(grid.Count()), 0);
    const cPoint2D pen(event.x, event.y);
    // A device without pressure counts as pressed fully.
    const double pressure = event.pressureValid ? event.pressure : 1.0;
    const double aspect = Aspect();
    const int32_t page = mPages->Value();

    if (page == kPageEdit && mEditionMode->Value() == kEditionModeBrush) {
        const double r = mBrushRadius->Value();
        const double p = mBrushPower->Value() / 100.0 * pressure;
        // A press only notes where the stroke starts; the vectors change from the first drag on.
        if (phase == cMetaPaint::kPress) {
            mLastEvent = event;
        } else if (phase == cMetaPaint::kDrag && (event.buttons & kMetaFirstButton) != 0) {
            // The previous position is copied before the event replaces it. Each drag adds just
            // the step since the last event, so the steps sum up over the stroke.
            const cPoint2D q(mLastEvent.x, mLastEvent.y);
            mLastEvent = event;
            for (int32_t row = 0; row < rows; ++row)
                for (int32_t c = 0; c < columns; ++c) {
                    const int32_t i = row * columns + c;
                    const float w = mWeights[size_t(i)];
                    const double d = std::sqrt(SquaredDistance(pen, BasePosition(c, row)));
                    // Skips unselected points and those outside the brush, which also ensures that
                    // the lookup gets a distance below the radius.
                    if (w == 0.0f || d >= r)
                        continue;
                    const double f = AreaLookup(mBrushTable, d, r);
                    cArrayVectorElement* v = grid.At(i);
                    // The vector grows against the pen's movement. A step of 10 to the right at
                    // power 50, with full weight, profile value and pressure, changes x by -5.
                    v->x -= w * f * p * (pen.x - q.x);
                    v->y -= w * f * p * (pen.y - q.y);
                }
            mGrid->SetValue(grid);
            Redraw();
        } else if (phase == cMetaPaint::kDrag && (event.buttons & kMetaRightButton) != 0) {
            mLastEvent = event;
            for (int32_t row = 0; row < rows; ++row)
                for (int32_t c = 0; c < columns; ++c) {
                    const int32_t i = row * columns + c;
                    const float w = mWeights[size_t(i)];
                    const double d = std::sqrt(SquaredDistance(pen, BasePosition(c, row)));
                    if (w == 0.0f || d >= r)
                        continue;
                    // The right button shrinks vectors, most strongly at the centre: the factor is
                    // 0.6 there, 0.8 at half the radius and close to 1 at the rim.
                    const double s = 0.6 + 0.4 * d / r;
                    cArrayVectorElement* v = grid.At(i);
                    v->x *= w * s;
                    v->y *= w * s;
                    // Repeated shrinking would only approach zero, so a component of at most one
                    // pixel is set to 0. The vertical one is measured with the aspect.
                    if (std::abs(v->x) <= 1.0)
                        v->x = 0.0;
                    if (std::abs(v->y * aspect) <= 1.0)
                        v->y = 0.0;
                }
            mGrid->SetValue(grid);
            Redraw();
        } else if (phase == cMetaPaint::kRelease) {
            mGrid->SetValue(mGrid->Value());
        }
        return;
    }
    if (page != kPageSelect)
        return;
    const int32_t mode = mSelectionMode->Value();
    if (mode == kSelectionModeCircle) {
        // Press and drag both paint with the circle, so a single click already changes the
        // weights.
        if (phase == cMetaPaint::kRelease)
            return;
        const double r = mSelectionRadius->Value();
        const double p = mSelectionPower->Value() / 100.0 * pressure;
        // The first button adds and the right one removes; with both held, adding wins.
        const bool adding = (event.buttons & kMetaFirstButton) != 0;
        if (!adding && (event.buttons & kMetaRightButton) == 0)
            return;
        if (!adding)
            mLastEvent = event;
        for (int32_t row = 0; row < rows; ++row)
            for (int32_t c = 0; c < columns; ++c) {
                float& w = mWeights[size_t(row * columns + c)];
                const double d = std::sqrt(SquaredDistance(pen, BasePosition(c, row)));
                if (d >= r)
                    continue;
                if (adding) {
                    // Moves the weight towards 1 by a share of what is left, so it cannot pass 1.
                    // With a share of 0.5, a weight of 0 becomes 0.5 and then 0.75.
                    w = float(w + AreaLookup(mSelectionTable, d, r) * p * (1.0 - w));
                } else {
                    w = float((1.0 - AreaRemovingLookup(mSelectionTable, d, r) * p) * w);
                    // Multiplying never quite reaches 0, yet an unselected point is recognised by
                    // exactly 0. Small remainders are therefore cut off.
                    if (w <= 0.01f)
                        w = 0.0f;
                }
            }
        Redraw();
        return;
    }
    // Rectangle or free hand.
    if (phase == cMetaPaint::kPress) {
        // Kept until the release, because the drags of these two shapes do not overwrite it.
        mLastEvent = event;
        mOutline.clear();
        std::fill(mMarks.begin(), mMarks.end(), 0);
        mOutline.push_back(pen);
    } else if (phase == cMetaPaint::kDrag) {
        if (mode == kSelectionModeFreeHand) {
            mOutline.push_back(pen);
        } else {
            const cPoint2D p0 = mOutline.empty() ? pen : mOutline.front();
            // The corners go round from the pressed point through the pen's corner, so neighbours
            // in the list form the sides. The first corner stays in front for the next drag.
            mOutline.assign({p0, cPoint2D(pen.x, p0.y), pen, cPoint2D(p0.x, pen.y)});
        }
        // When no point is unselected, a drag with the first button starts a new selection, since
        // adding to a full one would show nothing. If at least one weight is 0 already, the shape
        // is added to what is selected.
        if ((event.buttons & kMetaFirstButton) != 0 &&
            std::none_of(mWeights.begin(), mWeights.end(), [](float w) { return w == 0.0f; }))
            std::fill(mWeights.begin(), mWeights.end(), 0.0f);
        MarkShape();
        Redraw();
    } else if (phase == cMetaPaint::kRelease) {
        // The buttons are read from the stored press, as the releasing event may no longer report
        // them. With both held, the first button wins and the marked points are selected.
        const bool left = (mLastEvent.buttons & kMetaFirstButton) != 0;
        const bool right = (mLastEvent.buttons & kMetaRightButton) != 0;
        for (size_t i = 0; i < mMarks.size(); ++i)
            if (mMarks[i] != 0 && (left || right))
                mWeights[i] = left ? 1.0f : 0.0f;
        mOutline.clear();
        std::fill(mMarks.begin(), mMarks.end(), 0);
        Redraw();
    }
}

// Measures the ends of the vectors of all points with a weight above 0. It reads the shown
// vectors, so the bounds follow a running transform. An empty grid gives false and leaves min and
// max untouched.
bool cMotionAreaFilter::GetBounds(cPoint2D& min, cPoint2D& max) {
    const cArrayVector* grid = mGrid->ValueAddress();
    if (grid->Count() == 0)
        return false;
    min = cPoint2D(2147483647.0, 2147483647.0);
    max = cPoint2D(-2147483648.0, -2147483648.0);
    for (int32_t r = 0; r < grid->Height(); ++r)
        for (int32_t c = 0; c < grid->Width(); ++c) {
            const int32_t i = r * grid->Width() + c;
            if (size_t(i) >= mWeights.size() || mWeights[size_t(i)] == 0.0f)
                continue;
            const cArrayVectorElement v = ShownVector(i);
            const cPoint2D b = BasePosition(c, r);
            min.x = std::min(min.x, b.x + v.x);
            min.y = std::min(min.y, b.y + v.y);
            max.x = std::max(max.x, b.x + v.x);
            max.y = std::max(max.y, b.y + v.y);
        }
    return true;
}

void cMotionAreaFilter::BeginTransform() {
    mWorking = mGrid->Value();
}

// Stores the working copy if there is one. Emptying it afterwards makes ShownVector read the grid
// again.
void cMotionAreaFilter::EndTransform() {
    if (mWorking.Count() > 0)
        mGrid->SetValue(mWorking);
    mWorking = cArrayVector();
    Redraw();
}

// Moves each vector by its weight's share of the delta. The start is always the stored grid, so
// the delta counts from the beginning of the transform and repeated calls do not add up: a stored
// x of 5 with weight 0.5 gives 10 for a delta of 10, then 11 for 12.
void cMotionAreaFilter::Translate(const cPoint2D& delta) {
    const cArrayVector* grid = mGrid->ValueAddress();
    // Also covers a call without BeginTransform, or a copy made for another grid size.
    if (mWorking.Count() != grid->Count())
        mWorking = *grid;
    for (int32_t i = 0; i < grid->Count(); ++i) {
        const float w = size_t(i) < mWeights.size() ? mWeights[size_t(i)] : 0.0f;
        if (w == 0.0f)
            continue;
        mWorking.At(i)->x = grid->At(i)->x + w * delta.x;
        mWorking.At(i)->y = grid->At(i)->y + w * delta.y;
    }
}

// Scales the vectors' ends about the anchor, again from the stored grid, and takes the resting
// place off to get a vector.
void cMotionAreaFilter::Scale(const cPoint2D& anchor, const cPoint2D& factors) {
    const cArrayVector* grid = mGrid->ValueAddress();
    if (mWorking.Count() != grid->Count())
        mWorking = *grid;
    for (int32_t r = 0; r < grid->Height(); ++r)
        for (int32_t c = 0; c < grid->Width(); ++c) {
            const int32_t i = r * grid->Width() + c;
            const float w = size_t(i) < mWeights.size() ? mWeights[size_t(i)] : 0.0f;
            if (w == 0.0f)
                continue;
            const cPoint2D b = BasePosition(c, r);
            // The weight draws the factor towards 1: factor 2 at weight 0.5 scales by 1.5. A point
            // resting on the anchor with a vector of 20 then gets 30.
            const double sx = 1 + (factors.x - 1) * w, sy = 1 + (factors.y - 1) * w;
            const double nx = b.x + grid->At(i)->x, ny = b.y + grid->At(i)->y;
            mWorking.At(i)->x = sx * (nx - anchor.x) + anchor.x - b.x;
            mWorking.At(i)->y = sy * (ny - anchor.y) + anchor.y - b.y;
        }
}

void cMotionAreaFilter::Rotate(const cPoint2D& centre, double angle) {
    if (angle == 0.0)
        return;
    const cArrayVector* grid = mGrid->ValueAddress();
    if (mWorking.Count() != grid->Count())
        mWorking = *grid;
    const double a = Aspect();
    for (int32_t r = 0; r < grid->Height(); ++r)
        for (int32_t c = 0; c < grid->Width(); ++c) {
            const int32_t i = r * grid->Width() + c;
            const float w = size_t(i) < mWeights.size() ? mWeights[size_t(i)] : 0.0f;
            if (w == 0.0f)
                continue;
            // A partly selected point turns by its share of the angle: 45 degrees out of 90 at
            // weight 0.5.
            const double u = w * angle;
            const cPoint2D b = BasePosition(c, r);
            // The vertical offset is brought to horizontal pixels before turning and divided back
            // afterwards; otherwise non-square pixels would distort the rotation. A positive angle
            // takes a point to the right of the centre towards smaller y.
            const double dx = b.x + grid->At(i)->x - centre.x, dy = (b.y + grid->At(i)->y - centre.y) * a;
            const double nx = dx * std::cos(u) + dy * std::sin(u) + centre.x;
            const double ny = (dy * std::cos(u) - dx * std::sin(u)) / a + centre.y;
            mWorking.At(i)->x = nx - b.x;
            mWorking.At(i)->y = ny - b.y;
        }
}

void cMotionAreaFilter::DrawHud(cMetaHudContext* context) {
    if (context == nullptr)
        return;
    const cArrayVector* grid = mGrid->ValueAddress();
    const bool selectPage = mPages->Value() == kPageSelect;
    const bool hide = mHideUnselected->Value();
    const bool vectors = mShowVectors->Value(), points = mShowGridPoints->Value(), ends = mShowVectorEnds->Value();
    for (int32_t r = 0; r < grid->Height(); ++r)
        for (int32_t c = 0; c < grid->Width(); ++c) {
            const int32_t i = r * grid->Width() + c;
            const float w = size_t(i) < mWeights.size() ? mWeights[size_t(i)] : 1.0f;
            const bool marked = size_t(i) < mMarks.size() && mMarks[size_t(i)] != 0;
            const cArrayVectorElement v = ShownVector(i);
            const cPoint2D b = BasePosition(c, r);
            const cPoint2D e(b.x + v.x, b.y + v.y);
            // Avoids drawing a line of no length for a point that rests in its place.
            const bool moved = std::abs(e.x - b.x) >= 1e-10 || std::abs(e.y - b.y) >= 1e-10;
            // The selection page ignores the switches for vectors, points and ends. Marked points
            // come first, so they are visible even while unselected points are hidden.
            if (selectPage) {
                if (marked) {
                    if (moved)
                        context->DrawLine(b, e, kAreaVectorMarked);
                    AreaCrossMarker(*context, b, kAreaCrossMarked);
                } else if (w == 0.0f) {
                    if (hide)
                        continue;
                    if (moved)
                        context->DrawLine(b, e, kAreaVectorUnselected);
                    AreaCrossMarker(*context, b, kAreaCrossUnselected);
                } else {
                    if (moved)
                        context->DrawLine(b, e, kAreaVectorSelected);
                    // The cross shows the degree of selection through its alpha: 0x80 near weight
                    // 0, 191 at 0.5 and 0xFF at 1. The vector's line has one colour for any weight
                    // above 0.
                    AreaCrossMarker(*context, b, AreaBlend(kAreaCrossUnselected, kAreaCrossSelected, w));
                }
                continue;
            }
            // Hiding drops the whole point here, with its vector, cross and end marker.
            if (hide && w == 0.0f)
                continue;
            if (vectors && moved)
                context->DrawLine(b, e, w == 0.0f ? kAreaVectorUnselected : kAreaVectorSelected);
            if (points)
                AreaCrossMarker(*context, b, w == 0.0f ? kAreaCrossUnselected : kAreaCrossSelected);
            if (ends)
                AreaSquareMarker(*context, e, w == 0.0f ? kAreaEndUnselected : kAreaEndSelected);
        }
    if (selectPage && !mOutline.empty()) {
        for (size_t k = 1; k < mOutline.size(); ++k)
            context->DrawLine(mOutline[k - 1], mOutline[k], kAreaOutline);
        // The list holds four corners without repeating the first, so the last side is drawn
        // separately. A free hand line is shown open, although the inside test treats it as
        // closed.
        if (mSelectionMode->Value() == kSelectionModeRectangle && mOutline.size() >= 2)
            context->DrawLine(mOutline.back(), mOutline.front(), kAreaOutline);
    }
}

} // namespace nFilterStack
