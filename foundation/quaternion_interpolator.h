#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A rotation as a unit quaternion; new entries are the identity rotation.
struct cQuaternion {
    double x = 0;
    double y = 0;
    double z = 0;
    double w = 1;
};

// Keys (a time and a value each) and the abstract interpolation between them.
template <typename T> class cInterpolation {
public:
    virtual ~cInterpolation() = default;

    virtual void AddKey(double time, const T& value) {
        mTimes.push_back(time);
        mValues.push_back(value);
    }
    // An index past the end is ignored.
    virtual void InsertKey(double time, const T& value, int32_t index) {
        if (index < 0 || size_t(index) > mTimes.size())
            return;
        mTimes.insert(mTimes.begin() + index, time);
        mValues.insert(mValues.begin() + index, value);
    }
    virtual void RemoveKey(int32_t index) {
        if (index < 0 || size_t(index) >= mTimes.size())
            return;
        mTimes.erase(mTimes.begin() + index);
        mValues.erase(mValues.begin() + index);
    }
    // Spreads the key times evenly from 0 to 1; a single key gets time 0.
    virtual int32_t SpreadTimes() {
        const int32_t count = Count();
        for (int32_t i = 0; i < count; ++i)
            mTimes[size_t(i)] = count > 1 ? double(i) / double(count - 1) : 0.0;
        return count;
    }
    virtual T Evaluate(double time) const = 0;
    virtual int32_t Count() const { return int32_t(mTimes.size()); }
    // Forgets the keys but keeps their storage.
    virtual void Clear() {
        mTimes.clear();
        mValues.clear();
    }

    const std::vector<double>& Times() const { return mTimes; }
    const std::vector<T>& Values() const { return mValues; }

protected:
    std::vector<double> mTimes;
    std::vector<T> mValues;
};

// Spherical linear interpolation of rotation keys, each segment with an optional number of extra half turns.
class cISlerp : public cInterpolation<cQuaternion> {
public:
    ~cISlerp() override = default;

    // Without keys the identity rotation.
    cQuaternion Evaluate(double time) const override;
    void Clear() override;

    void AppendSpins(int32_t spins) { mSpins.push_back(spins); }
    const std::vector<int32_t>& Spins() const { return mSpins; }

private:
    std::vector<int32_t> mSpins; // extra half turns of segment i (0 where none was given)
};

// Chooses the kind of rotation interpolator and forwards to it. Kind 1 makes none; any other kind a cISlerp.
class cQuaternionInterpolator {
public:
    explicit cQuaternionInterpolator(int32_t kind);
    ~cQuaternionInterpolator();
    cQuaternionInterpolator(const cQuaternionInterpolator&) = delete;
    cQuaternionInterpolator& operator=(const cQuaternionInterpolator&) = delete;

    void Destroy();
    void AddKeyWithSpins(double time, const cQuaternion& rotation, int32_t spins);
    // The identity rotation when there is no interpolator.
    cQuaternion Evaluate(double time) const;

    int32_t Kind() const { return mKind; }
    cInterpolation<cQuaternion>* Interpolation() const { return mInterpolation; }

private:
    int32_t mKind;
    cInterpolation<cQuaternion>* mInterpolation;
};
