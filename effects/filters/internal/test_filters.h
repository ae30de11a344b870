#pragma once
// Filters for the tests of the filter base and the effect stack: each writes what it is asked to do into a shared
// log and changes the blue byte of every pixel in a way that shows the order of the filters.
#include <string>
#include <vector>

#include "effects/filters/filter.h"
#include "effects/filters/filter_stack.h"
#include "image/rgba_block.h"

namespace nFilterTest {

// An image's name in the log: the stack's source, its destination, or the stack's spare image.
struct cImageNames {
    const cRGBABlock* source = nullptr;
    const cRGBABlock* destination = nullptr;

    std::string Of(const cRGBABlock* image) const {
        if (image == source) {
            return "S";
        }
        if (image == destination) {
            return "D";
        }
        return "T";
    }
};

struct cLog {
    std::vector<std::string> lines;
    cImageNames names;
};

// In place it doubles the blue byte; from a source it writes blue + step. Both operations are its own, the other
// base version hands the work on to it.
class cStepFilter : public nFilterStack::cFilter {
public:
    static const cGUID& StaticClassAUID() {
        static const cGUID id = cGUID::Parse("7e1b53a0-3c41-4c7e-9a55-0d7f3a1c2b01");
        return id;
    }
    static const cGUID& StaticBinAUID() {
        static const cGUID id = cGUID::Parse("7e1b53a0-3c41-4c7e-9a55-0d7f3a1c2b02");
        return id;
    }

    cStepFilter(cFilterStack* stack, std::string tag, bool inPlace, int step, cLog* log)
        : cFilter(stack, cWString(u"StepFilter"), cWString(u"Step filter"), true), mTag(std::move(tag)),
          mInPlace(inPlace), mStep(step), mLog(log) {}
    cStepFilter(const cStepFilter& other, bool detached)
        : cFilter(other, detached), mTag(other.mTag), mInPlace(other.mInPlace), mStep(other.mStep), mLog(other.mLog) {}

    cFilter* NewInstance() override { return new cStepFilter(Stack(), mTag, mInPlace, mStep, mLog); }
    bool IsInPlace() override { return mInPlace; }
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    void SetTime(double time) override {
        Write("time " + std::to_string(int(time)));
        cFilter::SetTime(time);
    }
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override {
        if (mInPlace) {
            cFilter::Render(source, destination, context);
            return;
        }
        Write("render " + ImageName(source) + "->" + ImageName(destination));
        for (int32_t y = 0; y < source->Height(); ++y) {
            for (int32_t x = 0; x < source->Width(); ++x) {
                cRGBAPixel pixel = source->Pixels()[y * source->Width() + x];
                pixel.b = uint8_t(pixel.b + mStep);
                destination->Pixels()[y * destination->Width() + x] = pixel;
            }
        }
        if (mAbortAfter) {
            context.Abort = 1;
        }
    }
    void RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) override {
        if (!mInPlace) {
            cFilter::RenderInPlace(image, context);
            return;
        }
        Write("in place " + ImageName(image));
        for (int64_t i = 0; i < int64_t(image->Width()) * image->Height(); ++i) {
            image->Pixels()[i].b = uint8_t(image->Pixels()[i].b * 2);
        }
        if (mAbortAfter) {
            context.Abort = 1;
        }
    }
    void OnSourceImage(cRGBABlock* captured) override { Write("source " + std::to_string(captured->Pixels()[0].b)); }
    void OnResultImage(cRGBABlock* captured) override { Write("result " + std::to_string(captured->Pixels()[0].b)); }

    // The render sets the context's abort flag, as the Escape watcher would.
    void SetAbortAfter(bool on) { mAbortAfter = on; }
    const std::string& Tag() const { return mTag; }

private:
    void Write(const std::string& text) {
        if (mLog != nullptr) {
            mLog->lines.push_back(mTag + ": " + text);
        }
    }
    std::string ImageName(const cRGBABlock* image) const { return mLog != nullptr ? mLog->names.Of(image) : "?"; }

    std::string mTag;
    bool mInPlace;
    int mStep;
    cLog* mLog;
    bool mAbortAfter = false;
};

// A filter class that overrides neither render operation.
class cNoRenderFilter : public nFilterStack::cFilter {
public:
    cNoRenderFilter(cFilterStack* stack, bool inPlace)
        : cFilter(stack, cWString(u"NoRender"), cWString(u"No render"), true), mInPlace(inPlace) {}

    bool IsInPlace() override { return mInPlace; }
    const cGUID& ClassAUID() override {
        static const cGUID id = cGUID::Parse("7e1b53a0-3c41-4c7e-9a55-0d7f3a1c2b03");
        return id;
    }
    const cGUID& BinAUID() override {
        static const cGUID id = cGUID::Parse("7e1b53a0-3c41-4c7e-9a55-0d7f3a1c2b04");
        return id;
    }

private:
    bool mInPlace;
};

} // namespace nFilterTest
