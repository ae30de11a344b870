#pragma once
#include <cstdint>

#include "effects/params/color_channel_range.h"
#include "effects/params/parameter_tracks.h"
#include "image/rgba_block.h"

namespace nFilterStack {

// What the three colour kinds share: one colour track (key type 2, the four channels as reals, blended linearly
// between keys) whose id is the shared colour id of the number the filter gives, so that colour keys paste between
// filters. The opaque kinds keep alpha at 255.
class cColorValueParameter : public cTrackedParameter<cRGBAPixel> {
public:
    // "_value" as "red green blue alpha" (the current colour when absent), applied with SetValue; then the tracks.
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    // Keeps the transformed first id and creates the colour track named after the parameter.
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;

protected:
    cColorValueParameter(cFilter* filter, const cWString& name, int32_t typeCode, const cRGBAPixel* defaultColor,
                         bool notAnimated, int32_t keyTrackId, int32_t editorStyle, const cWString& label);

    int32_t TrackCount() const override { return 1; }
    // The track's four channels of a colour (alpha 255 for the opaque kinds).
    cKeyArgs TrackValue(const cRGBAPixel& color, int32_t index) const override;
    bool ReadTracks(cRGBAPixel& color, const double* time) const override;
};

// An opaque colour edited in the colour dialog.
class cParameterColor : public cColorValueParameter {
public:
    cParameterColor(cFilter* filter, const cWString& name, const cRGBAPixel* defaultColor, bool notAnimated,
                    int32_t keyTrackId, int32_t editorStyle, const cWString& label);
    ~cParameterColor() override;

    // Valid exactly when alpha is 255.
    bool IsValid(cRGBAPixel value) override;
    // Forces alpha to 255 (false when it was not); red, green and blue are never changed.
    bool Clamp(cRGBAPixel& value, tPassThrough a = 0) override;
};

// An opaque colour whose editor picks it on the canvas.
class cParameterColorUnmultiplied : public cColorValueParameter {
public:
    cParameterColorUnmultiplied(cFilter* filter, const cWString& name, const cRGBAPixel* defaultColor, bool notAnimated,
                                int32_t keyTrackId, int32_t editorStyle, const cWString& label);
    ~cParameterColorUnmultiplied() override;

    bool IsValid(cRGBAPixel value) override;
    bool Clamp(cRGBAPixel& value, tPassThrough a = 0) override;
};

// A colour with any alpha.
class cParameterColorAlpha : public cColorValueParameter {
public:
    cParameterColorAlpha(cFilter* filter, const cWString& name, const cRGBAPixel* defaultColor, bool notAnimated,
                         int32_t keyTrackId, int32_t editorStyle, const cWString& label);
    ~cParameterColorAlpha() override;
};

// A four-point range over one colour channel. The four positions animate on four real tracks; the active flag is not
// animated. Values read from the tracks go through the range's ordering setters, so the result depends on the range
// held before.
class cParameterColorChannelRange : public cTrackedParameter<cColorChannelRange> {
public:
    // The four key-track ids start at 0 (the filter numbers them).
    cParameterColorChannelRange(cFilter* filter, const cWString& name, const cColorChannelRange* defaultRange,
                                bool notAnimated, int32_t editorStyle, const cWString& label);
    ~cParameterColorChannelRange() override;

    // "_softness_in", "_tolerance_in", "_tolerance_out", "_softness_out" (0 when absent) and "_active" (false when
    // absent), applied together as read: no ordering setter runs on load.
    bool Load(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    bool Save(cConfigFile& file, const cWString& section, const cWString& prefix) override;
    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;

protected:
    // The four positions, in the order of the tracks.
    int32_t TrackCount() const override { return 4; }
    cKeyArgs TrackValue(const cColorChannelRange& range, int32_t index) const override;
    // Applies the four tracks' values to the range through the ordering setters.
    bool ReadTracks(cColorChannelRange& range, const double* time) const override;
};

// Colour models of the range picker: which channel each linked range measures, in the order of the links.
constexpr int32_t kColorModelRGB = 0;
constexpr int32_t kColorModelYUV = 1; // ITU-R BT.601 luma and colour differences, studio range
constexpr int32_t kColorModelHSL = 2;

// Which pair of a linked range a pick widens.
constexpr int32_t kPickWidensTolerance = 0;
constexpr int32_t kPickWidensSoftness = 1;

// A value-less parameter that binds up to three channel ranges of its filter to an on-canvas colour picker. The
// filter sets the links and the colour model right after construction and installs the value hook to hear when a
// pick changed the ranges.
class cParameterColorRangePicker : public cParameter {
public:
    cParameterColorRangePicker(cFilter* filter, int32_t editorStyle, const cWString& label);
    ~cParameterColorRangePicker() override;

    void SetKeyTrackIds(const cValueArray<int32_t>& ids) override;
    void Refresh() override;
    void StoreKey(tPassThrough a = 0, tPassThrough b = 0) override;
    void NotifyValueChanged(tPassThrough a = 0, tPassThrough b = 0) override;
    void SnapshotValue(int32_t firstFrame, int32_t lastFrame) override;
    void EvaluateAt(double time, double unwrappedTime) override;
    void RestoreValue(int32_t firstFrame, int32_t lastFrame) override;

    // Any link may be null. The ranges belong to the same filter and outlive the picker's use.
    void SetLinks(cParameterColorChannelRange* first, cParameterColorChannelRange* second,
                  cParameterColorChannelRange* third);
    void SetColorModel(int32_t model) { mColorModel = model; }
    // Index 0 to 2; null for a missing link or another index.
    cParameterColorChannelRange* LinkedRange(int32_t index) const;
    int32_t ColorModel() const { return mColorModel; }

    // The picked colour's three channels in the colour model, each 0 to 1 (a model outside the three reads as red,
    // green, blue).
    void ChannelValues(const cRGBAPixel& color, double values[3]) const;
    // Widens each linked range (the tolerance pair or the softness pair) to include its channel of the picked colour,
    // applies it with SetValue, then calls the value hook. Null links are skipped.
    void ApplyPickedColor(const cRGBAPixel& color, int32_t widens);

private:
    cParameterColorChannelRange* mLinks[3] = {nullptr, nullptr, nullptr};
    int32_t mColorModel = kColorModelRGB;
};

// Starts picking colours on the canvas for a range picker, which then receives each picked colour through
// ApplyPickedColor. The default has no canvas to pick from and answers false; the canvas installs its own. Installing
// null restores the default.
using tColorRangePickStarter = bool (*)(cParameterColorRangePicker* picker, int32_t widens);
void InstallColorRangePickStarter(tColorRangePickStarter starter);
bool StartColorRangePick(cParameterColorRangePicker* picker, int32_t widens);

} // namespace nFilterStack
