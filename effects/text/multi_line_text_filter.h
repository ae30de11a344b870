#pragma once
// The multi-line text effect: a list of text lines over the frame, each with its own text, font, placement and fills
// (a group of line parameters per line, one text engine per line kept from render to render). The lines can be
// aligned or spaced evenly relative to the current line, filled from a text file or the clipboard, scrolled together
// vertically (a roll) or horizontally (a crawl) by one animatable percentage, and edited on the canvas either with
// handles (position, size, angle) or by typing into the lines.
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/filters/filter.h"
#include "effects/params/parameter_group.h"
#include "effects/text/text_line.h"

class cFilePath;

namespace nFilterStack {

class cFSFMultiLineSimpleText;
class cMetaObject;
class cParameterAction;
class cParameterBoundedDouble;
class cParameterEnumA;

namespace nFSFMultiLineSimpleTextLOCAL {

// The lines of the multi-line text effect: each element a line group, its tag the kind it was made as (0 a copy of
// the line before it one line step further, 1 a line with the defaults).
class cTextArray : public cParameterGroupArray {
public:
    static constexpr int32_t kKindCopy = 0;
    static constexpr int32_t kKindDefault = 1;

    explicit cTextArray(cFSFMultiLineSimpleText* owner);
    ~cTextArray() override;

    cWStringList ElementTypeNames() override;
    // A new line named with the next line number, appended and made current; its engine (and, with a canvas
    // overlay, its handles) follow.
    void CreateItem(int32_t type) override;
    // Every value of the source line into the destination line (kinds 0 and 1 only).
    void CopyItem(cParameter* destination, cParameter* source, int32_t type) override;
    // The current line goes with its engine; the overlay is built again.
    void RemoveCurrent() override;
    // Every line goes and the numbering starts at 1 again.
    void RemoveAll() override;

    // The parameters of line i (Complete() false outside the list).
    cTextLineParameters Line(int32_t index) const;
    int32_t NextLineNumber() const { return mNextNumber; }

private:
    cFSFMultiLineSimpleText* mOwner;
    cWStringList mKindNames;
    int32_t mNextNumber = 1;
};

} // namespace nFSFMultiLineSimpleTextLOCAL

class cFSFMultiLineSimpleText : public cFilter {
public:
    enum eHudEdits : int32_t { eHudEditsHandles = 0, eHudEditsText = 1 };
    enum eScrollMode : int32_t { eScrollModeNone = 0, eScrollModeVertical = 1, eScrollModeHorizontal = 2 };
    // The import action's entries.
    static constexpr int32_t kImportFile = 0;
    static constexpr int32_t kImportClipboard = 1;
    // At most this many reads of a text file, each of at most this many bytes.
    static constexpr int32_t kImportMaxReads = 500;
    static constexpr int32_t kImportMaxLineBytes = 4094;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "MultiLineSimpleText".
    static void Register();
    static cFilter* Create(cFilterStack* stack);

    explicit cFSFMultiLineSimpleText(cFilterStack* stack);
    ~cFSFMultiLineSimpleText() override;

    cFilter* NewInstance() override;
    // The lines are made again from the saved kinds; the import action does nothing meanwhile.
    bool Load(cConfigFile& file, const cFilePath& folder, const cWString& section) override;
    // A line's position goes to the centre of the current clip.
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    // The keys go, and every line with them.
    void Reset() override;
    // The actions, the edit mode and the lines' changes.
    void ParameterListChanged(cParameter* parameter) override;
    bool IsInPlace() override { return false; }
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    cMetaHudContext* CreateHudContext() override;
    void DrawHud(cMetaHudContext* context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    nFSFMultiLineSimpleTextLOCAL::cTextArray* Lines() const { return mLines; }
    cParameterEnumA* HudEdits() const { return mHudEdits; }
    cParameterEnumA* ScrollMode() const { return mScrollMode; }
    cParameterBoundedDouble* ScrollPosition() const { return mScrollPosition; }
    cParameterAction* ImportAction() const { return mImport; }
    cParameterAction* AlignAction() const { return mAlign; }
    int32_t LineCount() const { return mLines->ChildCount(); }
    // The engine of a line; null outside the list.
    nRender8::cEnhancedText* LineEngine(int32_t index) const;
    // A new engine from the line's current values (pixel aspect 1, all rows, colours 0, no tables or pictures).
    std::unique_ptr<nRender8::cEnhancedText> CreateLineEngine(int32_t index) const;
    // Loads the line's current values into its engine for measuring, unscrolled.
    void MeasureLine(int32_t index);
    double LineStepX() const { return mLineStepX; }
    double LineStepY() const { return mLineStepY; }
    void SetLineStep(double x, double y) {
        mLineStepX = x;
        mLineStepY = y;
    }
    // The lines' union box and the scroll offset of the last render.
    const double* UnionBox() const { return mUnionBox; }
    double ScrollX() const { return mScrollX; }
    double ScrollY() const { return mScrollY; }

    // The import action's work: a file chosen with the chooser, or the clipboard's text.
    void OnImport();
    // Appends the lines of a text file; false (nothing added) when it cannot be opened or is not text.
    bool ImportTextFile(const cFilePath& path);
    // Appends the lines of a text; false when it is empty.
    bool ImportText(const cWString& text);
    void OnHudEditsChanged();
    void OnAlign();
    void OnLinesChanged();
    // The on-canvas editor's keys: Enter appends a line, Tab and Shift+Tab step through them.
    void OnNewLine();
    void OnStepLine(int32_t step);
    void OnHudObjectPicked(cMetaObject& object);

    void BuildHud(cMetaContext* context);
    void AddLineHud(cMetaContext* context, int32_t index);
    void ClearHud(cMetaContext* context);
    int32_t HudObjectCount() const { return int32_t(mHudObjects.size()); }
    cMetaObject* HudObject(int32_t index) const { return mHudObjects[size_t(index)]; }

    // Called by the line array.
    void AppendLineEngine();
    void RemoveLineEngine(int32_t index);

private:
    // The scroll offset from the scroll mode and the scroll position's current value.
    void ComputeScroll(int32_t width, int32_t height);
    void RenderLine(int32_t index, const cRGBABlock* source, cRGBABlock* destination, int32_t field,
                    cFilterRenderContext& context, cMask16Block* scratch);
    // Appends one line with the text, left-justified; false when Escape stops the import.
    bool AppendImportedLine(const cWString& text);
    void DeleteEngines();
    // The box of a line's last loaded values: left, top, right, bottom.
    void LineBox(int32_t index, double box[4]);

    cParameterAction* mImport = nullptr;
    cParameterEnumA* mHudEdits = nullptr;
    cParameterAction* mAlign = nullptr;
    nFSFMultiLineSimpleTextLOCAL::cTextArray* mLines = nullptr;
    cParameterEnumA* mScrollMode = nullptr;
    cParameterBoundedDouble* mScrollPosition = nullptr;
    std::vector<std::unique_ptr<nRender8::cEnhancedText>> mEngines;
    // The align icons, owned here (the action only refers to them).
    std::vector<cRGBABlock*> mAlignIcons;
    // The overlay objects made in the attached context; the context owns them.
    std::vector<cMetaObject*> mHudObjects;
    // The line group each overlay object belongs to.
    std::vector<cParameter*> mHudOwners;
    uint8_t mHudBuilt = 0;
    uint8_t mEditorRefresh = 0;
    uint8_t mLoading = 0;
    double mLineStepX = 0.0;
    double mLineStepY = 30.0;
    double mUnionBox[4] = {0, 0, 0, 0};
    double mScrollX = 0;
    double mScrollY = 0;
};

} // namespace nFilterStack
