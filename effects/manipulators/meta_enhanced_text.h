#pragma once
// One line of a text effect edited over the canvas. The line is laid out by the engine that renders it, from the
// same parameters, so that its frame, caret and selection sit on the rendered glyphs. A click places the caret, a
// drag selects, typing inserts, and the editing keys delete, move the caret, select, copy, cut and paste; Tab asks
// the owner for the next (Shift: the previous) line, Enter for a new one, Escape ends editing. Every change of the
// text goes into the line's text parameter at once. While an object edits, the program's key hook sends every key
// to it instead of the shortcuts; only one object (the active text) edits at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "effects/manipulators/meta_context.h"
#include "foundation/wide_string.h"
#include "image/outline_font.h"

namespace nRender8 {
class cEnhancedText;
}

namespace nFilterStack {

class cParameterAngle;
class cParameterDouble;
class cParameterEnumA;
class cParameterFont;
class cParameterPoint2;
class cParameterWString;

inline constexpr uint32_t kMetaTextFrameColor = 0xFFFF0000u;
inline constexpr uint32_t kMetaTextActiveFrameColor = 0xFFFFAA00u;
inline constexpr uint32_t kMetaTextCaretColor = 0xFF0000FFu;

// What the line is laid out from: each item a parameter, or its fallback when the parameter is null.
struct cMetaTextBinding {
    cParameterWString* text = nullptr;
    cWString textFallback;
    cParameterFont* font = nullptr;
    nWindowingSystem::cVectorialFontInfo fontFallback;
    cParameterPoint2* position = nullptr;
    cPoint2D positionFallback{0, 0};
    cParameterDouble* size = nullptr;
    double sizeFallback = 50;
    // Horizontal scale, spacing, shear and advance scale, in percent.
    cParameterDouble* percent[4] = {nullptr, nullptr, nullptr, nullptr};
    double percentFallback[4] = {100, 0, 0, 100};
    cParameterAngle* angle = nullptr; // degrees
    double angleFallback = 0;
    cParameterEnumA* justification = nullptr;
    int32_t justificationFallback = 0;
};

using tMetaTabCallable = std::function<void(int32_t direction)>;
using tMetaEnterCallable = std::function<void()>;

class cMetaEnhancedText : public cMetaObject {
public:
    cMetaEnhancedText(cParameterWString* text, const cMetaTextBinding& binding, const tMetaCallable& begin,
                      const tMetaTabCallable& tab, const tMetaEnterCallable& enter);
    ~cMetaEnhancedText() override;

    // Starts or ends editing: the key hook and the active text follow.
    void SetEditing(bool on);
    bool IsBoundTo(const cParameter* parameter) const;

    void Draw(cMetaHudContext& context) override;
    // Inside the frame the pointer itself is the anchor, so the context always takes the text; otherwise the
    // nearest frame corner.
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void Hover(const cPoint2D& anchor) override;
    void Unhover() override { mHovered = 0; }
    void RubberBandTrack(const cPoint2D& start, const cPoint2D& end) override;
    void RubberBandUntrack(const cPoint2D& start, const cPoint2D& end) override;
    void BeginDrag(const cPenEvent& event) override;
    void Drag(const cPenEvent& event) override;
    void EndDrag(const cPenEvent& event) override;
    bool RightPress(const cPenEvent& event) override;
    bool ControlPress(const cPoint2D& anchor) override;
    bool RubberBandEnd(const cPoint2D& start, const cPoint2D& end) override;
    void Pick(const cPoint2D& anchor) override;
    void Unpick() override;
    void Deselect(const cPoint2D& anchor) override;
    void DeselectInRect(const cPoint2D& start, const cPoint2D& end) override;
    bool IsSelected() const override { return mEditing != 0; }

    // A key reaching the active text (the key hook's work): the key code (a release carries 0x20000), the typed
    // text and the key-state flags (Shift 2).
    void HandleKey(int32_t keyCode, const cWString& typed, uint32_t modifiers);

    // The object that edits now, or null.
    static cMetaEnhancedText* ActiveText();

    bool IsEditing() const { return mEditing != 0; }
    int32_t Anchor() const { return mAnchor; }
    int32_t Caret() const { return mCaret; }
    // The frame's four corners and the caret positions on the baseline (index 0 before the first character).
    const cPoint2D* Frame() const { return mFrame; }
    const std::vector<cPoint2D>& Boundaries() const { return mBoundaries; }
    // Lays the line out again when a bound value changed.
    void Refresh();
    // The boundary index under a point, or -1 when the point lies in no character's cell.
    int32_t BoundaryAt(const cPoint2D& point) const;

private:
    void StartEditing();
    void StopEditing();
    cWString Text() const;
    void StoreText(const cWString& text);
    // Removes the selection from the text; false when there was none.
    bool RemoveSelection(cWString& text);
    void RequestRedraw();

    tMetaTabCallable mTab;
    tMetaEnterCallable mEnter;
    cParameterWString* mBound;
    cMetaTextBinding mBinding;
    std::unique_ptr<nRender8::cEnhancedText> mLayout;
    uint8_t mHovered = 0;
    uint8_t mEditing = 0;
    int32_t mAnchor = 0;
    int32_t mCaret = 0;
    cPoint2D mCaretVector{0, 0};
    cPoint2D mFrame[4] = {};
    std::vector<cPoint2D> mBoundaries;
    // The values of the last layout.
    cWString mCachedText;
    cPoint2D mCachedPosition{-100000.0, -100000.0};
    double mCachedSize = -100000.0;
    double mCachedPercent[4] = {-100000.0, -100000.0, -100000.0, -100000.0};
    double mCachedAngle = -100000.0;
    int32_t mCachedJustification = 0;
    double mCachedAspect = -100000.0;
};

} // namespace nFilterStack
