#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

// Transforms in doubles: 3 x 3 homogeneous 2D transforms (points are columns (x, y, 1)) and 4 x 4 transforms
// (points are columns (x, y, z, w)), both row-major.

struct cMatrix3 {
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    void SetIdentity();
    void Set(double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21,
             double m22);
    static cMatrix3 Multiply(const cMatrix3& a, const cMatrix3& b);
    // Each of these changes this into this x the named matrix.
    void MultiplyBy(const cMatrix3& b);
    void Rotate(double radians);
    void Scale(double sx, double sy);
    void Translate(double tx, double ty);
};

struct cVector3 {
    double x = 0;
    double y = 0;
    double z = 0;
};

struct cVector4 {
    double x = 0;
    double y = 0;
    double z = 0;
    double w = 0;
};

// How a 4 x 4 matrix was made.
enum eMatrixKind : int32_t {
    kMatrixGeneral = 0,
    kMatrixIdentity = 1,
    kMatrixRotationX = 2,
    kMatrixRotationY = 3,
    kMatrixRotationZ = 4,
    kMatrixUniformScale = 5,
    kMatrixTranslation = 6,
    kMatrixScale = 7,
    kMatrixPerspective = 8,
    kMatrixAxisRotation = 9,
};

struct cMatrix4 {
    int32_t kind = kMatrixIdentity;
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    void Set(const double values[16], int32_t matrixKind);
    void SetIdentity(int32_t matrixKind = kMatrixIdentity);
    // Kinds 2, 3, 4 rotate about X, Y, Z by angle (radians); kind 5 scales uniformly by angle; others: identity.
    void MakeRotation(int32_t matrixKind, double angle);
    // Kind 6 translates by (a, b, c), kind 7 scales by (a, b, c); others: identity.
    void MakeTranslationOrScale(int32_t matrixKind, double a, double b, double c);
    // fovy in radians. Terms whose divisor is 0 (no field of view, no aspect, near = far) are left 0.
    void MakePerspective(double fovy, double aspect, double zNear, double zFar);
    // A rotation about the axis (x, y, z), which is normalised first; a zero axis stays zero (the matrix then scales
    // by the cosine of the angle).
    void MakeAxisRotation(double angle, double x, double y, double z);

    static cMatrix4 Multiply(const cMatrix4& a, const cMatrix4& b);
    static cVector4 Transform(const cMatrix4& matrix, const cVector4& v);

    double At(int32_t row, int32_t column) const { return m[row * 4 + column]; }
};

cVector3 Cross3(const cVector3& a, const cVector3& b);
double Distance3(const cVector3& a, const cVector3& b);
cVector4 ToHomogeneous(const cVector3& v);

// A stack of saved matrices kept in blocks of 32, allocated on first use and kept until Clear.
template <typename T> class cMatrixStack {
public:
    static constexpr int32_t kBlockSize = 32;

    int32_t Depth() const { return mDepth; }
    // Null when empty.
    const T* Top() const { return mTop; }

    // False when a block cannot be allocated.
    bool Push(const T& matrix) {
        const size_t block = size_t(mDepth) / kBlockSize;
        if (block >= mBlocks.size())
            mBlocks.resize(block + 1);
        if (!mBlocks[block]) {
            mBlocks[block].reset(new (std::nothrow) T[kBlockSize]);
            if (!mBlocks[block])
                return false;
        }
        T* entry = &mBlocks[block][size_t(mDepth) % kBlockSize];
        *entry = matrix;
        ++mDepth;
        mTop = entry;
        return true;
    }
    // Copies the top entry into matrix; false (and matrix unchanged) when the stack is empty.
    bool Pop(T& matrix) {
        if (!mTop)
            return false;
        matrix = *mTop;
        --mDepth;
        mTop = mDepth > 0 ? &mBlocks[size_t(mDepth - 1) / kBlockSize][size_t(mDepth - 1) % kBlockSize] : nullptr;
        return true;
    }
    int32_t AllocatedBlocks() const {
        int32_t count = 0;
        for (const auto& block : mBlocks)
            count += block ? 1 : 0;
        return count;
    }
    void Clear() {
        mBlocks.clear();
        mDepth = 0;
        mTop = nullptr;
    }

private:
    int32_t mDepth = 0;
    std::vector<std::unique_ptr<T[]>> mBlocks;
    T* mTop = nullptr;
};

// The 2D view transform with a stack of saved matrices.
struct cTransform2D {
    cMatrix3 current;
    cMatrixStack<cMatrix3> stack;
};
