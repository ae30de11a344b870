#include "foundation/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "foundation/internal/numeric_test_support.h"

namespace {

void ExpectMatrix(const cMatrix4& actual, const double (&expected)[16], const char* what) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected[i], kTolerance) << what << " entry " << i;
}

void ExpectMatrix3(const cMatrix3& actual, const double (&expected)[9], const char* what) {
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(actual.m[i], expected[i], kTolerance) << what << " entry " << i;
}

cVector3 Apply(const cMatrix3& matrix, double x, double y) {
    const double* m = matrix.m;
    return cVector3{m[0] * x + m[1] * y + m[2], m[3] * x + m[4] * y + m[5], m[6] * x + m[7] * y + m[8]};
}

TEST(MatrixTest, Matrix3ProductsAndComposition) {
    cMatrix3 a, b;
    a.Set(1, 2, 3, 4, 5, 6, 7, 8, 10);
    b.Set(2, 0, 1, 1, 3, 0, 0, 1, 4);
    ExpectMatrix3(cMatrix3::Multiply(a, b), {4, 9, 13, 13, 21, 28, 22, 34, 47}, "product");
    ExpectMatrix3(cMatrix3::Multiply(a, cMatrix3{}), {1, 2, 3, 4, 5, 6, 7, 8, 10}, "identity on the right");
    cMatrix3 c = a;
    c.MultiplyBy(b);
    ExpectMatrix3(c, {4, 9, 13, 13, 21, 28, 22, 34, 47}, "MultiplyBy");
    c.SetIdentity();
    ExpectMatrix3(c, {1, 0, 0, 0, 1, 0, 0, 0, 1}, "SetIdentity");

    // Operations multiply on the right: the last one applied acts on the point first.
    cMatrix3 view;
    view.Translate(10, 20);
    view.Scale(2, 3);
    view.Rotate(kPi / 2);
    const cVector3 p = Apply(view, 1, 0); // rotate to (0, 1), scale to (0, 3), move to (10, 23)
    EXPECT_NEAR(p.x, 10, kTolerance);
    EXPECT_NEAR(p.y, 23, kTolerance);
    EXPECT_NEAR(p.z, 1, kTolerance);

    // Each operation followed by its opposite gives the identity back.
    cMatrix3 undone;
    undone.Rotate(0.7);
    undone.Translate(3, -4);
    undone.Scale(2, 0.5);
    undone.Scale(0.5, 2);
    undone.Translate(-3, 4);
    undone.Rotate(-0.7);
    ExpectMatrix3(undone, {1, 0, 0, 0, 1, 0, 0, 0, 1}, "undone");
}

TEST(MatrixTest, Matrix4MakersGiveTheirKindsAndValues) {
    const double c = std::cos(0.5), s = std::sin(0.5);
    struct cCase {
        const char* name;
        int32_t kind;
        double angle;
        double expected[16];
    };
    const cCase rotations[] = {
        {"about X", kMatrixRotationX, 0.5, {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1}},
        {"about Y", kMatrixRotationY, 0.5, {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1}},
        {"about Z", kMatrixRotationZ, 0.5, {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"uniform scale", kMatrixUniformScale, 3.0, {3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1}},
        {"other kind", kMatrixTranslation, 0.5, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const cCase& r : rotations) {
        cMatrix4 m;
        m.MakeRotation(r.kind, r.angle);
        EXPECT_EQ(m.kind, r.kind) << r.name;
        ExpectMatrix(m, r.expected, r.name);
    }

    cMatrix4 m;
    m.MakeTranslationOrScale(kMatrixTranslation, 1, 2, 3);
    EXPECT_EQ(m.kind, kMatrixTranslation);
    ExpectMatrix(m, {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}, "translation");
    m.MakeTranslationOrScale(kMatrixScale, 1, 2, 3);
    EXPECT_EQ(m.kind, kMatrixScale);
    ExpectMatrix(m, {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1}, "scale");
    m.MakeTranslationOrScale(kMatrixRotationX, 1, 2, 3);
    ExpectMatrix(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "other kind");

    m.MakePerspective(kPi / 2, 2, 1, 3);
    EXPECT_EQ(m.kind, kMatrixPerspective);
    ExpectMatrix(m, {0.5, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -3, 0, 0, -1, 0}, "perspective");

    const double values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    m.Set(values, kMatrixScale);
    EXPECT_EQ(m.kind, kMatrixScale);
    ExpectMatrix(m, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, "set");
    m.SetIdentity();
    EXPECT_EQ(m.kind, kMatrixIdentity);
}

TEST(MatrixTest, AxisRotation) {
    cMatrix4 axis, z;
    axis.MakeAxisRotation(0.5, 0, 0, 2); // the axis is normalised
    z.MakeRotation(kMatrixRotationZ, 0.5);
    EXPECT_EQ(axis.kind, kMatrixAxisRotation);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(axis.m[i], z.m[i], kTolerance) << i;

    // A third of a turn about the diagonal carries x to y, y to z and z to x.
    axis.MakeAxisRotation(2 * kPi / 3, 1, 1, 1);
    ExpectMatrix(axis, {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}, "diagonal");

    axis.MakeAxisRotation(kPi, 0, 0, 0);
    ExpectMatrix(axis, {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}, "zero axis");
}

TEST(MatrixTest, DegenerateMakersStayFinite) {
    struct cCase {
        double fovy, aspect, zNear, zFar;
    };
    const cCase cases[] = {{0, 1, 1, 10}, {1, 0, 1, 10}, {1, 1, 5, 5}, {2 * kPi, 1, 1, 10}};
    for (const cCase& c : cases) {
        cMatrix4 m;
        m.MakePerspective(c.fovy, c.aspect, c.zNear, c.zFar);
        for (double value : m.m)
            EXPECT_TRUE(std::isfinite(value)) << c.fovy << " " << c.aspect << " " << c.zNear << " " << c.zFar;
        EXPECT_EQ(m.m[14], -1.0);
    }
}

TEST(MatrixTest, Matrix4ProductsAndTransforms) {
    cMatrix4 a, b;
    const double av[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const double bv[16] = {-2, -1, 0, 1, 1, 2, -2, -1, -1, 0, 1, 2, 2, -2, -1, 0};
    a.Set(av, kMatrixScale);
    b.Set(bv, kMatrixScale);
    const cMatrix4 product = cMatrix4::Multiply(a, b);
    EXPECT_EQ(product.kind, kMatrixGeneral);
    ExpectMatrix(product, {5, -5, -5, 5, 5, -9, -13, 13, 5, -13, -21, 21, 5, -17, -29, 29}, "product");

    // (A x B) v = A (B v).
    const cVector4 v{1, -2, 3, 1};
    const cVector4 once = cMatrix4::Transform(product, v);
    const cVector4 twice = cMatrix4::Transform(a, cMatrix4::Transform(b, v));
    EXPECT_EQ(once.x, twice.x);
    EXPECT_EQ(once.y, twice.y);
    EXPECT_EQ(once.z, twice.z);
    EXPECT_EQ(once.w, twice.w);

    // A rotation times its opposite, and a translation times its opposite, give the identity.
    cMatrix4 r1, r2, t1, t2;
    r1.MakeAxisRotation(1.1, 1, 2, 3);
    r2.MakeAxisRotation(-1.1, 1, 2, 3);
    t1.MakeTranslationOrScale(kMatrixTranslation, 1, 2, 3);
    t2.MakeTranslationOrScale(kMatrixTranslation, -1, -2, -3);
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ExpectMatrix(cMatrix4::Multiply(r1, r2), identity, "rotation inverse");
    ExpectMatrix(cMatrix4::Multiply(t2, t1), identity, "translation inverse");

    const cVector4 moved = cMatrix4::Transform(t1, ToHomogeneous(cVector3{1, 1, 1}));
    EXPECT_EQ(moved.x, 2);
    EXPECT_EQ(moved.y, 3);
    EXPECT_EQ(moved.z, 4);
    EXPECT_EQ(moved.w, 1);
}

TEST(MatrixTest, VectorHelpers) {
    const cVector3 x{1, 0, 0}, y{0, 1, 0};
    const cVector3 z = Cross3(x, y);
    EXPECT_EQ(z.x, 0);
    EXPECT_EQ(z.y, 0);
    EXPECT_EQ(z.z, 1);
    const cVector3 c = Cross3(cVector3{1, 2, 3}, cVector3{4, 5, 6});
    EXPECT_EQ(c.x, -3);
    EXPECT_EQ(c.y, 6);
    EXPECT_EQ(c.z, -3);
    EXPECT_EQ(Distance3(cVector3{1, 2, 3}, cVector3{3, 5, 9}), 7);
}

TEST(MatrixTest, StackKeepsBlocksOf32AndPopsInReverse) {
    cTransform2D transform;
    cMatrixStack<cMatrix3>& stack = transform.stack;
    EXPECT_EQ(stack.Top(), nullptr);
    EXPECT_FALSE(stack.Pop(transform.current));
    ExpectMatrix3(transform.current, {1, 0, 0, 0, 1, 0, 0, 0, 1}, "new transform");

    for (int i = 0; i < 33; ++i) {
        transform.current.SetIdentity();
        transform.current.Translate(i, -i);
        ASSERT_TRUE(stack.Push(transform.current));
        EXPECT_EQ(stack.Top()->m[2], i);
    }
    EXPECT_EQ(stack.Depth(), 33);
    EXPECT_EQ(stack.AllocatedBlocks(), 2);
    for (int i = 32; i >= 0; --i) {
        ASSERT_TRUE(stack.Pop(transform.current));
        EXPECT_EQ(transform.current.m[2], i);
        EXPECT_EQ(transform.current.m[5], -i);
    }
    EXPECT_EQ(stack.Depth(), 0);
    EXPECT_EQ(stack.Top(), nullptr);
    EXPECT_FALSE(stack.Pop(transform.current));
    EXPECT_EQ(transform.current.m[2], 0);
    EXPECT_EQ(stack.AllocatedBlocks(), 2); // blocks stay until Clear
    stack.Clear();
    EXPECT_EQ(stack.AllocatedBlocks(), 0);
}

} // namespace
