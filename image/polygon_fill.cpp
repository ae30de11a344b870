#include "image/polygon_fill.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <mutex>

namespace {

// Recycled vertex nodes. Taking and returning a node is rare next to filling, so a plain mutex keeps the list sound
// when polygons are built on several threads.
std::mutex gNodeListLock;
cShadedPolygonNode* gFreeNodes = nullptr;

cShadedPolygonNode* TakeNode() {
    {
        std::lock_guard<std::mutex> guard(gNodeListLock);
        if (gFreeNodes != nullptr) {
            cShadedPolygonNode* node = gFreeNodes;
            gFreeNodes = node->next;
            *node = cShadedPolygonNode{};
            return node;
        }
    }
    return new cShadedPolygonNode{};
}

// Returns a chain of count nodes linked by next.
void ReturnNodes(cShadedPolygonNode* first, cShadedPolygonNode* last) {
    std::lock_guard<std::mutex> guard(gNodeListLock);
    last->next = gFreeNodes;
    gFreeNodes = first;
}

// Vertices beyond this many sub-samples are refused, so that every truncation to int32 below is defined.
constexpr double kPolygonCoordinateLimit = 268435456.0;

struct tSpan {
    int32_t left;
    int32_t right;
};

// The state of one fill: edge cursors, row extremes and the spans of the current pixel row.
struct tFillState {
    const cShadedPolygonNode* leftStart;
    const cShadedPolygonNode* leftEnd;
    const cShadedPolygonNode* rightStart;
    const cShadedPolygonNode* rightEnd;
    int32_t minLeft;
    int32_t maxLeft;
    int32_t minRight;
    int32_t maxRight;
    tSpan spans[8];

    void ResetRow(int32_t imageWidth) {
        for (tSpan& span : spans)
            span = {-1, -1};
        minLeft = minRight = int32_t(std::min<int64_t>(16 * int64_t(imageWidth), int64_t(1) << 30));
        maxLeft = maxRight = -1;
    }
};

inline int32_t TruncY(const cShadedPolygonNode* node) {
    return int32_t(node->y);
}

// x in sixteenths of the edge from a to b at sub-scanline s, on whole sub-sample vertex coordinates.
int32_t EdgeX(const cShadedPolygonNode* a, const cShadedPolygonNode* b, int32_t s) {
    const double xa = std::trunc(a->x), xb = std::trunc(b->x);
    const double ya = std::trunc(a->y), yb = std::trunc(b->y);
    if (yb == ya)
        return int32_t(xa);
    // A cursor held back at the last edge may extrapolate; keep the value within int32.
    const double x = xa + (xb - xa) * ((double(s) - ya) / (yb - ya));
    return int32_t(std::clamp(x, -kPolygonCoordinateLimit * 4.0, kPolygonCoordinateLimit * 4.0));
}

// Moves each byte of a toward b by weight / 256 (signed difference, arithmetic shift, low 8 bits kept).
cRGBAPixel MixColor(cRGBAPixel a, cRGBAPixel b, int32_t weight) {
    auto mix = [weight](uint8_t ca, uint8_t cb) { return uint8_t(ca + ((int32_t(cb - ca) * weight) >> 8)); };
    return {mix(a.b, b.b), mix(a.g, b.g), mix(a.r, b.r), mix(a.a, b.a)};
}

// The colour of an edge at the given fraction of its height.
cRGBAPixel EdgeColor(const cShadedPolygonNode* a, const cShadedPolygonNode* b, double numerator) {
    const double ya = std::trunc(a->y), yb = std::trunc(b->y);
    int32_t weight = 0;
    if (yb != ya)
        weight = int32_t(256.0f * float(numerator / (yb - ya)));
    return MixColor(a->color, b->color, weight);
}

void EmitRow(const tFillState& state, tBlendSpanKernel kernel, cRGBABlock* image, int32_t row, cRGBAPixel left,
             cRGBAPixel right) {
    if (row < 0 || row >= image->mHeight)
        return;
    const int32_t x0 = 16 * int32_t(std::floor(state.minLeft / 16.0 + 0.05));
    const int32_t x1 = 16 * int32_t(std::floor(state.maxRight / 16.0 + 0.05));
    if (x1 < x0)
        return;
    int32_t spanCount = 0;
    for (const tSpan& span : state.spans)
        spanCount += span.left != -1 || span.right != -1;
    // Only cells over the image are visited; the colour still runs from the unclipped ends.
    const int32_t first = std::max(x0, 0);
    const int32_t last = int32_t(std::min<int64_t>(x1, 16 * (int64_t(image->mWidth) - 1)));
    cRGBAPixel* pixels = image->Row(row);
    for (int32_t c = first; c <= last; c += 16) {
        int32_t coverage;
        if (state.maxLeft <= c && state.minRight >= c + 16) {
            coverage = spanCount * 16;
        } else {
            coverage = 0;
            for (const tSpan& span : state.spans)
                coverage += std::max(0, std::min(span.right, c + 16) - std::max(span.left, c));
        }
        if (coverage <= 0)
            continue;
        cRGBAPixel color = left;
        if (x1 != x0)
            color = MixColor(left, right, int32_t(float(std::abs(c - x0)) / float(x1 - x0) * 256.0f));
        const int32_t opacity = int32_t(coverage / 128.0 * 255.0);
        assert(c / 16 >= 0 && c / 16 < image->mWidth);
        kernel(&color, pixels + c / 16, 1, opacity);
    }
}

// Advances a cursor pair while the sub-scanline has reached the end vertex; forward runs along next (the left side),
// backward along previous (the right side). It stops before the end would reach the other side's start.
void WalkEdge(const cShadedPolygonNode** start, const cShadedPolygonNode** end, const cShadedPolygonNode* otherStart,
              bool forward, int32_t s, int32_t vertexCount) {
    for (int32_t guard = 0; guard < vertexCount && s >= TruncY(*end); ++guard) {
        const cShadedPolygonNode* next = forward ? (*end)->next : (*end)->previous;
        if (next == otherStart)
            break;
        *start = *end;
        *end = next;
    }
}

} // namespace

cShadedPolygon::cShadedPolygon() = default;

cShadedPolygon::cShadedPolygon(double x0, double y0, cRGBAPixel c0, double x1, double y1, cRGBAPixel c1, double x2,
                               double y2, cRGBAPixel c2) {
    AddVertex(x0, y0, c0);
    AddVertex(x1, y1, c1);
    AddVertex(x2, y2, c2);
}

cShadedPolygon::~cShadedPolygon() {
    Clear();
}

void cShadedPolygon::AddVertex(double x, double y, cRGBAPixel color) {
    AddScaledVertex(16.0 * x, 8.0 * y, color);
}

void cShadedPolygon::AddScaledVertex(double x, double y, cRGBAPixel color) {
    cShadedPolygonNode* node = TakeNode();
    node->x = x;
    node->y = y;
    node->color = color;
    if (mFirstVertex == nullptr) {
        mFirstVertex = mLastVertex = node;
    } else {
        node->previous = mLastVertex;
        mLastVertex->next = node;
        mLastVertex = node;
    }
    mLastVertex->next = mFirstVertex;
    mFirstVertex->previous = mLastVertex;
    ++mVertexCount;
}

void cShadedPolygon::Clear() {
    if (mFirstVertex != nullptr)
        ReturnNodes(mFirstVertex, mLastVertex);
    mFirstVertex = mLastVertex = nullptr;
    mVertexCount = 0;
    mSpanKernel = BlendSpanColor;
}

bool cShadedPolygon::VerticalExtent(int32_t* top, int32_t* bottom) const {
    if (mVertexCount < 3)
        return false;
    const cShadedPolygonNode* node = mFirstVertex;
    int32_t low = 0, high = 0;
    for (int32_t i = 0; i < mVertexCount; ++i, node = node->next) {
        if (!(std::fabs(node->x) <= kPolygonCoordinateLimit && std::fabs(node->y) <= kPolygonCoordinateLimit))
            return false;
        const int32_t y = TruncY(node);
        if (i == 0 || y < low)
            low = y;
        if (i == 0 || y > high)
            high = y;
    }
    *top = low;
    *bottom = high;
    return true;
}

void cShadedPolygon::Fill(cRGBABlock* image) {
    if (image != nullptr)
        FillRows(image, 0, image->mHeight);
}

void cShadedPolygon::FillRows(cRGBABlock* image, int32_t firstRow, int32_t lastRow) const {
    int32_t topY, ymax;
    if (image == nullptr || image->mPixels == nullptr || image->mWidth <= 0 || !VerticalExtent(&topY, &ymax))
        return;
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, image->mHeight);
    if (firstRow >= lastRow)
        return;
    const cShadedPolygonNode* top = mFirstVertex;
    for (const cShadedPolygonNode* node = mFirstVertex->next; node != mFirstVertex; node = node->next)
        if (TruncY(node) < TruncY(top))
            top = node;
    const int32_t bottomLine = ymax < 0 ? 0 : int32_t(std::min<int64_t>(ymax, 8 * int64_t(image->mHeight) - 1));

    tFillState state;
    state.leftStart = state.leftEnd = state.rightStart = state.rightEnd = top;
    state.ResetRow(image->mWidth);
    // Sub-scanlines above the band only move the edge cursors, which catch up on the first visited one.
    const int32_t firstLine = int32_t(std::max<int64_t>(topY, 8 * int64_t(firstRow)));
    const int32_t endLine = int32_t(std::min<int64_t>(bottomLine, 8 * int64_t(lastRow)));
    for (int32_t s = firstLine; s < endLine; ++s) {
        WalkEdge(&state.leftStart, &state.leftEnd, state.rightStart, true, s, mVertexCount);
        WalkEdge(&state.rightStart, &state.rightEnd, state.leftStart, false, s, mVertexCount);
        const int32_t left = EdgeX(state.leftStart, state.leftEnd, s);
        const int32_t right = EdgeX(state.rightStart, state.rightEnd, s);
        state.spans[s & 7] = {left, right};
        state.minLeft = std::min(state.minLeft, left);
        state.maxLeft = std::max(state.maxLeft, left);
        state.minRight = std::min(state.minRight, right);
        state.maxRight = std::max(state.maxRight, right);
        if ((s & 7) == 7) {
            const cRGBAPixel leftColor =
                EdgeColor(state.leftStart, state.leftEnd, double(s) - std::trunc(state.leftStart->y));
            const cRGBAPixel rightColor =
                EdgeColor(state.rightStart, state.rightEnd, double(s) - std::trunc(state.rightStart->y));
            EmitRow(state, mSpanKernel, image, s >> 3, leftColor, rightColor);
            state.ResetRow(image->mWidth);
        }
    }
    // The last pixel row when it ends within its eight sub-scanlines.
    const int32_t lastPartialRow = (bottomLine - 1) >> 3;
    if ((bottomLine & 7) != 0 && lastPartialRow >= firstRow && lastPartialRow < lastRow && bottomLine - 1 >= topY) {
        const cRGBAPixel leftColor =
            EdgeColor(state.leftStart, state.leftEnd, double(bottomLine) - std::trunc(state.leftStart->y) - 1.0);
        const cRGBAPixel rightColor =
            EdgeColor(state.rightStart, state.rightEnd, double(bottomLine) - std::trunc(state.rightStart->y) - 1.0);
        for (int32_t k = bottomLine & 7; k < 8; ++k)
            state.spans[k] = {-1, -1};
        EmitRow(state, mSpanKernel, image, lastPartialRow, leftColor, rightColor);
    }
}
