#pragma once
// The single-line text effect: one line of text over the frame, with the look controls of one line of the multi-line
// text effect (text, font, position, size, horizontal scale, spacing, slant, advance scale, rotation, justification,
// face, outline and shadow fills). The text engine is built for every drawing pass. On the canvas it offers a
// position handle, a size handle and an angle handle.
#include "effects/filters/filter.h"
#include "effects/text/text_line.h"

namespace nFilterStack {

class cFSFSimpleText : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "SimpleText".
    static void Register();
    static cFilter* Create(cFilterStack* stack);

    explicit cFSFSimpleText(cFilterStack* stack);
    ~cFSFSimpleText() override;

    cFilter* NewInstance() override;
    // The position goes to the centre of the current clip.
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    // The keys go and the values take their reset values (the justification and the chosen fill tab stay).
    void Reset() override;
    bool IsInPlace() override { return false; }
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    cMetaHudContext* CreateHudContext() override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // One drawing pass with the field selection (0 all rows, 1 odd, 2 even).
    void RenderPass(const cRGBABlock* source, cRGBABlock* destination, int32_t field, cFilterRenderContext& context,
                    cMask16Block* scratch);

    const cTextLineParameters& Line() const { return mLine; }

private:
    cTextLineParameters mLine;
};

} // namespace nFilterStack
