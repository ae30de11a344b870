#include "effects/filters/filter.h"

#include <cmath>
#include <new>

#include "config/localisation.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/stack_neighbours.h"
#include "effects/values/profile.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

const cWString kClassAUIDKey(u"ClassAUID");

} // namespace

cFilter::cFilter(cFilterStack* stack, const cWString& name, const cWString& localeName, bool autoKeyIDGeneration)
    : mStack(stack), mName(name), mLocaleName(localeName), mUserName(localeName),
      mAutoKeyIDGeneration(autoKeyIDGeneration ? 1 : 0) {
    for (int32_t& counter : mKeyIdCounters) {
        counter = 1;
    }
    mInstanceAUID.Create();
    mTimeWrapperProfile = new cProfile(mLocaleName + u" " + GetLocalizedText(25912));
}

cFilter::cFilter(const cFilter& other, bool detached)
    : mStack(detached ? nullptr : other.mStack), mName(other.mName), mLocaleName(other.mLocaleName),
      mUserName(other.mUserName), mAutoKeyIDGeneration(other.mAutoKeyIDGeneration) {
    for (int32_t& counter : mKeyIdCounters) {
        counter = 1;
    }
    mInstanceAUID.Create();
    mTimeWrapperProfile = other.mTimeWrapperProfile->Clone();
}

cFilter::~cFilter() {
    delete mCapturedSource;
    delete mCapturedResult;
    delete mTimeWrapperProfile;
}

cFilter* cFilter::NewInstance() {
    return nullptr;
}

bool cFilter::Save(cConfigFile& file, const cFilePath& folder, const cWString& section) {
    (void)file;
    (void)folder;
    (void)section;
    return true;
}

bool cFilter::Load(cConfigFile& file, const cFilePath& folder, const cWString& section) {
    (void)file;
    (void)folder;
    (void)section;
    return true;
}

void cFilter::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)parameter;
    (void)a;
    (void)b;
}

void cFilter::Reset() {
}

void cFilter::ParameterListChanged(cParameter* parameter) {
    (void)parameter;
}

void cFilter::SnapshotValues(int32_t firstFrame, int32_t lastFrame) {
    (void)firstFrame;
    (void)lastFrame;
}

void cFilter::SetTime(double time) {
    (void)time;
}

void cFilter::RestoreValues(int32_t firstFrame, int32_t lastFrame) {
    (void)firstFrame;
    (void)lastFrame;
}

void cFilter::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (mInBaseRenderInPlace) {
        // Called back by the base RenderInPlace: the class overrides neither operation. The image it was asked to
        // render stays as it was.
        ReportMissingRender();
        return;
    }
    cRGBABlock::CopyIfSameSize(source, destination);
    mInBaseRender = 1;
    RenderInPlace(destination, context);
    mInBaseRender = 0;
}

void cFilter::RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) {
    if (mInBaseRender) {
        // Called back by the base Render, which has already passed the source through.
        ReportMissingRender();
        return;
    }
    cRGBABlock* copy = cRGBABlock::Clone(image);
    if (copy == nullptr || !copy->HasPixels()) {
        delete copy;
        return;
    }
    mInBaseRenderInPlace = 1;
    Render(copy, image, context);
    mInBaseRenderInPlace = 0;
    delete copy;
}

void cFilter::ReportMissingRender() {
    if (!mMissingRenderReported) {
        mMissingRenderReported = 1;
        nFilterStackNeighbours::Hooks().ReportMissingRender(*this);
    }
}

void cFilter::OnSourceImage(cRGBABlock* captured) {
    (void)captured;
}

void cFilter::OnResultImage(cRGBABlock* captured) {
    (void)captured;
}

void cFilter::OnParameterEdited() {}

void cFilter::OnTimeChanged(double time) {
    (void)time;
}

cMetaHudContext* cFilter::CreateHudContext() {
    return nullptr;
}

void cFilter::AttachHud(cMetaHudContext* context) {
    mHud = context;
}

void cFilter::DetachHud() {
    mHud = nullptr;
}

void cFilter::DrawHud(cMetaHudContext* context) {
    (void)context;
}

const cGUID& cFilter::InstanceAUID() {
    return mInstanceAUID;
}

tBrowseAction cFilter::BrowseAction() {
    return tBrowseAction();
}

void cFilter::AddParameter(cParameter* parameter) {
    mParameters.Append(parameter);
}

void cFilter::AssignKeyIds(cParameter* parameter) {
    (void)parameter;
}

void cFilter::SetTimeWrapper(bool on) {
    const uint8_t value = on ? 1 : 0;
    if (mTimeWrapper != value) {
        mTimeWrapper = value;
    }
}

cParameter* cFilter::Parameter(int32_t index) const {
    if (index < 0 || index >= mParameters.Count()) {
        return nullptr;
    }
    return static_cast<cParameter*>(mParameters[index]);
}

void cFilter::SetCaptureMode(int32_t mode) {
    delete mCapturedSource;
    delete mCapturedResult;
    mCapturedSource = nullptr;
    mCapturedResult = nullptr;
    mCaptureMode = mode;
}

void cFilter::SetTimeListener(tTimeListener listener) {
    mTimeListener = std::move(listener);
}

void cFilter::ClearTimeListener() {
    mTimeListener = nullptr;
}

int32_t cFilter::NextKeyId(int32_t counterKind) const {
    return counterKind >= 0 && counterKind < kKeyIdCounters ? mKeyIdCounters[counterKind] : 0;
}

void cFilter::RefreshTrack(int32_t trackId) {
    (void)trackId;
}

void cFilter::DetachFromStack() {
}

bool cFilter::KeyedSpan(double& first, double& last) const {
    first = last = 0.0;
    return false;
}

double cFilter::WrapTime(double time) {
    double a = 0.0;
    double b = 0.0;
    if (!mTimeWrapper || !KeyedSpan(a, b)) {
        return time;
    }
    double s = (time - a) / (b - a);
    // Outside the keyed span the curve's end values hold.
    if (s < 0.0) {
        s = 0.0;
    } else if (s > 1.0) {
        s = 1.0;
    }
    // The curve's table runs the x axis backwards.
    return a + (b - a) * mTimeWrapperProfile->EvaluateAt(1.0 - s);
}

double cFilter::WrappedPosition(double time) {
    double a = 0.0;
    double b = 0.0;
    if (!mTimeWrapper || !KeyedSpan(a, b)) {
        return 0.0;
    }
    return (time - a) / (b - a);
}

double cFilter::NearestWrappedFrame(double time) {
    return time;
}

void cFilter::SetCurrentTime(double time) {
    (void)time;
}

void cFilter::RefreshParameters() {
}

void cFilter::CaptureInto(cRGBABlock*& copy, const cRGBABlock* image, bool result) {
    if (image == nullptr) {
        return;
    }
    if (copy != nullptr && (copy->Width() != image->Width() || copy->Height() != image->Height())) {
        delete copy;
        copy = nullptr;
    }
    if (copy == nullptr) {
        copy = new (std::nothrow) cRGBABlock(image->Width(), image->Height());
        if (copy != nullptr && !copy->HasPixels()) {
            delete copy;
            copy = nullptr;
        }
        if (copy == nullptr) {
            return;
        }
    }
    cRGBABlock::CopyPixelsTo(image, copy);
    if (result) {
        OnResultImage(copy);
    } else {
        OnSourceImage(copy);
    }
}

void cFilter::CaptureSource(const cRGBABlock* image) {
    if (mCaptureMode == kCaptureInput || mCaptureMode == kCaptureBoth) {
        CaptureInto(mCapturedSource, image, false);
    }
}

void cFilter::CaptureResult(const cRGBABlock* image) {
    if (mCaptureMode == kCaptureOutput || mCaptureMode == kCaptureBoth) {
        CaptureInto(mCapturedResult, image, true);
    }
}

} // namespace nFilterStack
