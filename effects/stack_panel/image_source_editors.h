#pragma once
// The editors of a filter's second picture in the effect-stack panel. The image source editor chooses where the
// picture comes from (a menu of sources), shows a thumbnail of the source's picture at the current frame, and edits
// how the source's frames map onto the filter's time (behaviours before, during and after the source, a time offset
// with a field and a jog gadget) and its flips. The image channel editor chooses which channel of a picture a filter
// reads. Neither kind blends between keys: no key buttons.
#include <cstdint>

#include "effects/stack_panel/parameter_editor.h"
#include "effects/values/image_channel.h"
#include "effects/values/image_source.h"

class cAIMenu;
class cRGBABlock;

namespace nFilterStack {

class cParameterImageChannel;
class cParameterImageSource;

// The line's height.
constexpr int32_t kImageSourceEditorHeight = 114;
// Localised texts of the row labels.
constexpr uint32_t kTextPreBehaviourLabel = 25850;
constexpr uint32_t kTextPostBehaviourLabel = 25851;
constexpr uint32_t kTextBehaviourLabel = 25852;
constexpr uint32_t kTextOffsetLabel = 25853;
constexpr uint32_t kTextFlipLabel = 26820;

class cParameterImageSourceDefaultGUI : public cSimpleParameterGUI<cImageSource> {
public:
    cParameterImageSourceDefaultGUI(cGroupGUI* group, cParameterImageSource* parameter);
    ~cParameterImageSourceDefaultGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void Update(int32_t reason) override;

    // Where a picture of pw x ph goes in a thumbnail of aw x ah: the whole width or the whole height, proportions
    // kept, centred on the other axis (integer arithmetic). A picture without area gets an empty rectangle.
    struct cPlacement {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
    };
    static cPlacement PlaceThumbnail(int32_t pw, int32_t ph, int32_t aw, int32_t ah);

    int32_t LabelId() const { return mLabelId; }
    int32_t ThumbnailId() const { return mThumbnailId; }
    int32_t SourceButtonId() const { return mSourceButtonId; }
    int32_t PreBehaviourButtonId() const { return mPreBehaviourButtonId; }
    int32_t BehaviourButtonId() const { return mBehaviourButtonId; }
    int32_t PostBehaviourButtonId() const { return mPostBehaviourButtonId; }
    int32_t OffsetFieldId() const { return mOffsetFieldId; }
    int32_t OffsetJogId() const { return mOffsetJogId; }
    int32_t FlipButtonId() const { return mFlipButtonId; }
    int32_t SeparatorId() const { return mSeparatorId; }

private:
    // Redraws the thumbnail from the value's picture at its time.
    void DrawThumbnail();
    void ShowValue();
    void ShowOffset(int32_t offset);
    // The menus: the source menu's choice, a behaviour list's and the flip list's.
    void ChooseSource();
    void ChooseBehaviour(int32_t list);
    void ChooseFlip();
    // Stores a value that differs from the parameter's and shows it.
    void Store(const cImageSource& value);

    cParameterImageSource* mSource;
    int32_t mLabelId = -1;
    int32_t mThumbnailId = -1;
    int32_t mSourceButtonId = -1;
    int32_t mPreBehaviourLabelId = -1;
    int32_t mPreBehaviourButtonId = -1;
    int32_t mBehaviourLabelId = -1;
    int32_t mBehaviourButtonId = -1;
    int32_t mPostBehaviourLabelId = -1;
    int32_t mPostBehaviourButtonId = -1;
    int32_t mOffsetLabelId = -1;
    int32_t mOffsetFieldId = -1;
    int32_t mOffsetJogId = -1;
    int32_t mFlipButtonId = -1;
    int32_t mFlipLabelId = -1;
    int32_t mSeparatorId = -1;
    // The value between the jog's press and its release, and the scratch value of the menus' commits (one for the
    // class, made on first use).
    static cImageSource& JogValue();
};

class cParameterImageChannelDefaultGUI : public cSimpleParameterGUI<cImageChannel> {
public:
    cParameterImageChannelDefaultGUI(cGroupGUI* group, cParameterImageChannel* parameter);
    ~cParameterImageChannelDefaultGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    void Update(int32_t reason) override;

    int32_t LabelId() const { return mLabelId; }
    int32_t ChannelButtonId() const { return mChannelButtonId; }

private:
    void ShowChannel();

    cParameterImageChannel* mChannel;
    int32_t mLabelId = -1;
    int32_t mChannelButtonId = -1;
    int32_t mSeparatorId = -1;
};

// Registers both editors with the editor factory.
void RegisterImageSourceGUIs();

} // namespace nFilterStack
