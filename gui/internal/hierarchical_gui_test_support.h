#pragma once
// A small panel built on the line framework for the tests: a root that lays its lines out in one requester, plain
// lines that each show one action button, and folders whose header is a disclosure button that opens and closes
// them. Each line remembers its gadget id (-1 while it has none) and the order of builds is logged.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/wide_string.h"
#include "gui/hierarchical_gui.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/requester.h"

namespace nTreeTestPanel {

constexpr int32_t kRowHeight = 16;
constexpr int32_t kIndent = 14;
constexpr int32_t kFirstGadgetId = 1000;

inline cIntRect RowRect(const nHierarchicalGUI::cGUIContext& context, int32_t depth, int32_t width) {
    cIntRect rect;
    rect.Set(context.Column(0) + depth * kIndent, context.Y(), width, kRowHeight - 2);
    return rect;
}

// The id of the gadget a pointer event names; -2 for anything else.
inline int32_t PointerGadget(uint32_t code, void* data) {
    if ((code != kEventGadgetUp && code != kEventGadgetDown) || data == nullptr)
        return -2;
    return static_cast<const cAIPointerEvent*>(data)->gadget;
}

struct cLog {
    std::vector<std::string> built;   // names in build order
    std::vector<std::string> removed; // names in removal order
    std::vector<std::string> taken;   // names of the lines that took a click
};

class cLeaf : public nHierarchicalGUI::cGUILine {
public:
    cLeaf(std::string name, cLog& log, int32_t depth) : mName(std::move(name)), mLog(log), mDepth(depth) {}
    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override {
        mGadget = context.GadgetId();
        context.Requester()->AddActionButton(mGadget, RowRect(context, mDepth, 120), Wide(mName));
        context.AddGadgetIds(1);
        context.AddY(kRowHeight);
        mLog.built.push_back(mName);
    }
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override {
        if (mGadget >= 0)
            context.Requester()->RemoveGadget(mGadget);
        mGadget = -1;
        context.AddGadgetIds(1);
        mLog.removed.push_back(mName);
    }
    int32_t HandleEvent(cAIRequester*, uint32_t code, void* data) override {
        // The press is taken too: a button only reports its release when its press was taken.
        if (mGadget < 0 || PointerGadget(code, data) != mGadget)
            return 0;
        if (code == kEventGadgetUp)
            mLog.taken.push_back(mName);
        return 1;
    }
    int32_t Gadget() const { return mGadget; }

private:
    std::string mName;
    cLog& mLog;
    int32_t mDepth;
    int32_t mGadget = -1;
};

class cFolder : public nHierarchicalGUI::cGUIDisclosable {
public:
    cFolder(std::string name, cLog& log, int32_t depth) : mName(std::move(name)), mLog(log), mDepth(depth) {}
    void CreateHeaderGadgets(nHierarchicalGUI::cGUIContext& context) override {
        mHeader = context.GadgetId();
        cAIRequester* window = context.Requester();
        window->AddActionButton(mHeader, RowRect(context, mDepth, kRowHeight - 2), cWString());
        if (cRGBABlock* icon = nHierarchicalGUI::DisclosureIcon(IsOpen()))
            cAIRequester::SetGadgetImage(window, mHeader, icon, 0);
        context.AddGadgetIds(1);
        context.AddY(kRowHeight);
        mLog.built.push_back(mName);
    }
    void RemoveHeaderGadgets(nHierarchicalGUI::cGUIContext& context) override {
        if (mHeader >= 0)
            context.Requester()->RemoveGadget(mHeader);
        mHeader = -1;
        context.AddGadgetIds(1);
        mLog.removed.push_back(mName);
    }
    int32_t HandleHeaderEvent(cAIRequester*, uint32_t code, void* data) override {
        if (mHeader < 0 || PointerGadget(code, data) != mHeader)
            return 0;
        if (code == kEventGadgetUp) {
            mLog.taken.push_back(mName);
            SetOpen(!IsOpen(), true);
        }
        return 1;
    }
    int32_t Header() const { return mHeader; }

private:
    std::string mName;
    cLog& mLog;
    int32_t mDepth;
    int32_t mHeader = -1;
};

// The root: every build and tear-down is one pass with its own context, gadget ids from 1000, rows from the top
// of the requester's inner area; the requester is drawn again after each build.
class cRoot : public nHierarchicalGUI::cGUITopReverse {
public:
    explicit cRoot(cAIRequester* window) : mWindow(window) {}
    void CreateAllGadgets() override {
        nHierarchicalGUI::cGUIContext context(mWindow, kFirstGadgetId, 0);
        std::vector<int32_t> columns{4, 40};
        context.SetColumns(columns);
        CreateGadgets(context);
        mBottom = context.Y();
        ++mBuilds;
        mWindow->Redraw();
    }
    void RemoveAllGadgets() override {
        nHierarchicalGUI::cGUIContext context(mWindow, kFirstGadgetId, 0);
        RemoveGadgets(context);
    }
    void Modified() override { ++mModified; }
    int32_t Builds() const { return mBuilds; }
    int32_t Bottom() const { return mBottom; }
    int32_t ModifiedCount() const { return mModified; }

private:
    cAIRequester* mWindow;
    int32_t mBuilds = 0;
    int32_t mBottom = 0;
    int32_t mModified = 0;
};

} // namespace nTreeTestPanel
