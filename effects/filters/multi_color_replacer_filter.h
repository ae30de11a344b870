#pragma once
// The Multi Color Replacer filter: recolours a frame by exact colour through an ordered list of replacers, each mapping
// one straight opaque colour to another while the pixel keeps its own alpha. The list is edited row by row in the
// effect-stack panel, learned from a before/after pair of images in the learning dialog (opened by the filter's
// button), and read on the canvas by a colour probe.
#include <cstdint>
#include <memory>

#include "effects/filters/filter.h"
#include "effects/values/multi_color_replacer_value.h"
#include "foundation/file_path.h"
#include "foundation/value_array.h"

class cAIRequester;
class cRGBABlock;

namespace nFilterStack {

class cFilterStackMetaMultiColorReplacer;
class cParameterAction;
class cParameterMultiColorReplacer;

// Results of collecting colour pairs from the before and after images.
constexpr int32_t kColorPairsCollected = 0;
constexpr int32_t kColorPairsImageMissing = 1;
constexpr int32_t kColorPairsSizesDiffer = 2;
constexpr int32_t kColorPairsTooManyColors = 3;
constexpr int32_t kColorPairsAmbiguous = 4;
// The most distinct source colours a pair of images may give.
constexpr int32_t kMostLearnedColors = 1000;

// The learning dialog's gadgets.
constexpr int32_t kLearnBeforeButton = 1;
constexpr int32_t kLearnBeforePreview = 2;
constexpr int32_t kLearnAfterPreview = 3;
constexpr int32_t kLearnAfterButton = 4;
constexpr int32_t kLearnMessage = 5;
constexpr int32_t kLearnInfoSeparator = 6;
constexpr int32_t kLearnSizeLabel = 7;
constexpr int32_t kLearnSizeValue = 8;
constexpr int32_t kLearnColorsLabel = 9;
constexpr int32_t kLearnColorsValue = 10;
constexpr int32_t kLearnButtonSeparator = 11;
constexpr int32_t kLearnOkButton = 12;
constexpr int32_t kLearnCancelButton = 13;

// The straight colour of a stored (premultiplied) pixel value A << 24 | R << 16 | G << 8 | B: alpha 0 gives 0, alpha
// 255 the pixel itself, otherwise each colour byte x 255 / alpha (truncated); then the alpha byte becomes 255.
uint32_t StraightOpaqueColor(uint32_t pixel);

class cFSFMultiColorReplacer : public cFilter {
public:
    // The value the learn button sets.
    static constexpr int32_t kLearnActionValue = 1;
    static constexpr int32_t kLearnDialogWidth = 779;
    static constexpr int32_t kLearnDialogHeight = 433;
    static constexpr uint32_t kLearnDialogFlags = 0x2000014;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "MultiColorReplacer".
    static void Register();

    explicit cFSFMultiColorReplacer(cFilterStack* stack);
    // Frees both images of the learning slots.
    ~cFSFMultiColorReplacer() override;

    cFilter* NewInstance() override;
    // The base reset, then an empty replacer list (last id 0) and both learning slots emptied. The action stays.
    void Reset() override;
    // The learn button (the action set to 1) opens the learning dialog.
    void ParameterListChanged(cParameter* parameter) override;
    bool IsInPlace() override { return false; }
    // The source copied, then every pixel with alpha whose straight colour matches an applicable replacer takes the
    // destination with its own alpha (premultiplied). The whole frame at once, whatever the field mode.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    // The canvas overlay with the colour probe bound to the replacer list. (Built beside the probe, in
    // multi_color_replacer_hud.cpp.)
    cMetaHudContext* CreateHudContext() override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterAction* LearnAction() const { return mLearn; }
    cParameterMultiColorReplacer* Replacers() const { return mReplacers; }
    // The probe the overlay made last (owned by the overlay), or null.
    cFilterStackMetaMultiColorReplacer* Probe() const { return mProbe; }

    // ---- the learning dialog ----

    // One of the two images the dialog learns from.
    struct cLearnSlot {
        cFilePath path;
        std::unique_ptr<cRGBABlock> image;
        // The alpha-load mode the image was (and is next) loaded with.
        int32_t alphaLoadMode = 1;

        void Empty();
    };
    static constexpr int32_t kSlotBefore = 0;
    static constexpr int32_t kSlotAfter = 1;
    cLearnSlot& Slot(int32_t which) { return mSlots[which == kSlotAfter ? 1 : 0]; }
    // Makes the slot hold a copy of the image (null empties it); the path becomes the given one.
    void SetSlotImage(int32_t which, const cRGBABlock* image, const cFilePath& path);

    // The action's callback: for the value 1, opens the dialog and runs it modally until it closes; then the action
    // goes back to 0.
    void OnLearnAction();
    // (Re)builds the dialog's gadgets from the slots; nothing without an open dialog.
    void BuildLearnDialog();
    // The colour pairs of the two slots' images, into fresh lists: the distinct straight source colours in order of
    // first appearance and, index for index, the distinct destinations met for each; extra counts destinations added
    // to a list that held one already. Returns one of the kColorPairs results.
    int32_t CollectColorPairs(cValueArray<int32_t>& sources, cValueArray<cValueArray<int32_t>>& destinations,
                              int32_t& extraCount) const;
    // A fresh collection replaces the replacer list (ids continuing after the last one given); nothing unless the
    // collection gave pairs.
    void ApplyLearnedPairs();
    // The dialog's event callback: finds the filter through the window's user data. Always 1.
    static int64_t OnLearnDialogEvent(cAIRequester* window, uint32_t code, void* data);
    // Chooses the slot's image (a file), then rebuilds the dialog.
    void ChooseLearnImage(int32_t which);
    // The open dialog's window, or null.
    cAIRequester* LearnDialog() const { return mLearnDialog; }
    // The result of the last build of the dialog, and the height it gave the window.
    int32_t LearnResult() const { return mLearnResult; }
    int32_t LearnDialogHeight() const { return mLearnHeight; }

private:
    friend void SetMultiColorReplacerProbe(cFSFMultiColorReplacer& filter, cFilterStackMetaMultiColorReplacer* probe);
    int64_t HandleLearnDialogEvent(cAIRequester* window, uint32_t code, void* data);
    void CloseLearnDialog(bool apply);

    cParameterAction* mLearn = nullptr;
    cParameterMultiColorReplacer* mReplacers = nullptr;
    cFilterStackMetaMultiColorReplacer* mProbe = nullptr;
    cAIRequester* mLearnDialog = nullptr;
    cLearnSlot mSlots[2];
    int32_t mLearnResult = kColorPairsImageMissing;
    int32_t mLearnHeight = kLearnDialogHeight;
};

// Remembers the probe the filter's overlay made (for the overlay's own file).
void SetMultiColorReplacerProbe(cFSFMultiColorReplacer& filter, cFilterStackMetaMultiColorReplacer* probe);

} // namespace nFilterStack
