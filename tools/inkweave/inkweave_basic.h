#pragma once
// The basic types of the in-house image library: a dense two-dimensional array with tested indexing, and the
// labelling of 4-connected regions of equal value.
#include <cstdint>
#include <cstring>
#include <new>

namespace nInkweave {

// Reports a broken invariant of the library (a programming error): the condition's text and the source name go to
// the error stream and the program stops.
[[noreturn]] void InvariantFailed(const char* condition, const char* source);

// Stops with the text of the condition (as the library names it) and the source name when the condition fails.
#define INKWEAVE_CHECK(condition, text, source)                                                                        \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            ::nInkweave::InvariantFailed(text, source);                                                                \
        }                                                                                                              \
    } while (false)

// A grid of s(0) columns and s(1) rows, stored row after row. Element (i, j) is column i of row j.
template <typename T> class cArray2 {
public:
    // An owned array of M columns and N rows, not initialised.
    cArray2(int32_t M, int32_t N) {
        INKWEAVE_CHECK(M > 0 && N > 0, "M>0 && N>0", "Inkweave.Basic");
        s_[0] = M;
        s_[1] = N;
        data_ = new T[size_t(M) * size_t(N)];
        owns_ = true;
    }
    // A view over existing storage of M x N elements; the array does not free it.
    cArray2(int32_t M, int32_t N, T* storage) {
        INKWEAVE_CHECK(M > 0 && N > 0, "M>0 && N>0", "Inkweave.Basic");
        s_[0] = M;
        s_[1] = N;
        data_ = storage;
        owns_ = false;
    }
    cArray2(const cArray2& other) {
        INKWEAVE_CHECK(other.s_[0] > 0 && other.s_[1] > 0, "s_(0)>0 && s_(1)>0", "Inkweave.Basic");
        s_[0] = other.s_[0];
        s_[1] = other.s_[1];
        data_ = new T[size_t(numel())];
        owns_ = true;
        std::memcpy(static_cast<void*>(data_), other.data_, sizeof(T) * size_t(numel()));
    }
    ~cArray2() {
        if (owns_) {
            delete[] data_;
        }
    }
    cArray2& operator=(const cArray2& other) {
        if (this == &other) {
            return *this;
        }
        if (!(s_[0] == other.s_[0] && s_[1] == other.s_[1] && owns_)) {
            if (owns_) {
                delete[] data_;
            }
            s_[0] = other.s_[0];
            s_[1] = other.s_[1];
            data_ = new T[size_t(numel())];
            owns_ = true;
        }
        std::memcpy(static_cast<void*>(data_), other.data_, sizeof(T) * size_t(numel()));
        return *this;
    }

    int32_t s(int32_t k) const { return s_[k]; }
    int32_t numel() const { return s_[0] * s_[1]; }
    T* data() { return data_; }
    const T* data() const { return data_; }

    T& operator()(int32_t i) {
        INKWEAVE_CHECK(data_ != nullptr, "d!=0", "Inkweave.Basic");
        INKWEAVE_CHECK(i >= 0 && i < numel(), "i>=0 && i<numel()", "Inkweave.Basic");
        return data_[i];
    }
    const T& operator()(int32_t i) const { return const_cast<cArray2&>(*this)(i); }
    T& operator()(int32_t i, int32_t j) {
        INKWEAVE_CHECK(data_ != nullptr, "d!=0", "Inkweave.Basic");
        INKWEAVE_CHECK(i >= 0 && i < s(0) && j >= 0 && j < s(1), "i>=0 && i<s(0) && j>=0 && j<s(1)", "Inkweave.Basic");
        return data_[i + j * s_[0]];
    }
    const T& operator()(int32_t i, int32_t j) const { return const_cast<cArray2&>(*this)(i, j); }

    void Fill(const T& value) {
        INKWEAVE_CHECK(numel() > 0, "a->numel()>0", "Inkweave.Basic");
        for (int32_t k = 0; k < numel(); ++k) {
            data_[k] = value;
        }
    }

private:
    int32_t s_[2] = {0, 0};
    T* data_ = nullptr;
    bool owns_ = false;
};

// Numbers the 4-connected regions of equal value other than the background: labels gets each pixel's region number
// (0, 1, 2 ... in the order of the regions' first pixels in row order), -1 on background pixels; count the number of
// regions. labels takes the values' size when it has another.
void LabelComponents(const cArray2<uint8_t>& values, uint8_t background, cArray2<int32_t>& labels, int32_t& count);

} // namespace nInkweave
