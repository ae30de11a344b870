/*
 * Finds projects, clips, layers and images whose names contain a typed text, and shows them in a
 * modal window where pressing a result leads to the item. Four global modules register themselves
 * in a shared list ordered by priority; RunSearch asks them in turn and joins their matches, so
 * matches of one kind stand together. The window's callbacks and drawing functions share one
 * cSearchWindow, which lives on the stack of OpenSearchWindow and owns the matches until the modal
 * loop has ended. A new search replaces the matches, and ScrollTo must follow it to rebuild the
 * buttons, since a button knows its match only by index.
 */
#include "mainwindow/search_engine.h"

#include <algorithm>

#include "config/localisation.h"
#include "document/document.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/pointer_array.h"
#include "gui/layout_rect.h"
#include "gui/requester.h"
#include "gui/scroller.h"

namespace nSearchEngine {

namespace {

constexpr uint32_t kTextClipKind = 11070000;
constexpr uint32_t kTextImageKind = 11070001;
constexpr uint32_t kTextLayerKind = 11070002;
constexpr uint32_t kTextProjectKind = 11070003;
constexpr uint32_t kTextSearchTitle = 11070004;

// Makes an identifier at run time. Each module keeps its own in a function-local static, so the
// value is made at its first search, stays the same for the rest of the run and differs from the
// other modules' kinds.
cGUID FreshKind() {
    cGUID id;
    id.Create();
    return id;
}

// The open documents that are storyboards; a document of another type fails the dynamic_cast and
// is left out. The array's entries are cast to cDocument first, because dynamic_cast needs a
// polymorphic type to start from.
std::vector<cStoryboard*> Projects() {
    std::vector<cStoryboard*> projects;
    cPointerArray& documents = GetOpenDocuments();
    for (int32_t i = 0; i < documents.Count(); ++i)
        if (auto* project = dynamic_cast<cStoryboard*>(static_cast<cDocument*>(documents[i])))
            projects.push_back(project);
    return projects;
}

// Go looks the stored pointer up among the open projects and uses it only when found, so a project
// that is no longer open is not dereferenced.
class cSearchMatchProject : public cSearchMatch {
public:
    void Go() override {
        for (cStoryboard* project : Projects())
            if (project == mDocument)
                mDocument->Activate();
    }
    cStoryboard* mDocument = nullptr;
};

class cSearchMatchClip : public cSearchMatch {
public:
    void Go() override {
        // A clip without a storyboard has nothing to bring forward, so the match does nothing.
        // Otherwise the document is activated first and then the drawing whose content is this
        // clip.
        cStoryboard* document = mClip->GetStoryboard();
        if (document == nullptr)
            return;
        document->Activate();
        for (int32_t i = 0; i < document->GetDrawingCount(); ++i)
            if (cStoryboard::cDrawing* drawing = document->GetDrawingAt(i); drawing->GetContent() == mClip)
                document->ActivateDrawing(drawing);
    }
    cMultiProject* mClip = nullptr;
};

class cSearchMatchLayer : public cSearchMatch {
public:
    void Go() override {
        // Borrows the clip match, on the stack, to bring the clip forward before the layer is
        // selected.
        cSearchMatchClip clip;
        clip.mClip = mClip;
        clip.Go();
        // The clip may not have become current, for example when it has no storyboard; selecting
        // its layer would then act on a different current project.
        if (GetCurrentProject() != mClip)
            return;
        // The layer changes but the clip stays at its current frame.
        SelectLayerAndFrame(mLayer, GetCurrentFrame(mClip));
        RefreshCurrentImage(true);
    }
    cMultiProject* mClip = nullptr;
    cLayer* mLayer = nullptr;
};

// Holds no clip, unlike the layer match: the image module searches the current project alone, so
// Go only has to select the layer and the frame.
class cSearchMatchImage : public cSearchMatch {
public:
    void Go() override {
        SelectLayerAndFrame(mLayer, mFrame);
        RefreshCurrentImage(true);
    }
    cLayer* mLayer = nullptr;
    int32_t mFrame = 0;
};

class cSearchModuleProject : public cSearchModule {
public:
    cSearchModuleProject() : cSearchModule(400) {}
    void Search(const cWString& query, std::vector<cSearchMatch*>& matches) override {
        static const cGUID kind = FreshKind();
        for (cStoryboard* project : Projects()) {
            const cWString title = project->GetTitle();
            if (!NameMatches(title, query))
                continue;
            auto* match = new cSearchMatchProject();
            match->mText = title;
            match->mKindLabel = GetLocalizedText(kTextProjectKind);
            match->mKind = kind;
            match->mDocument = project;
            matches.push_back(match);
        }
    }
};

class cSearchModuleClip : public cSearchModule {
public:
    cSearchModuleClip() : cSearchModule(300) {}
    void Search(const cWString& query, std::vector<cSearchMatch*>& matches) override {
        static const cGUID kind = FreshKind();
        // Goes through the program's clip list, not only the clips of the current storyboard,
        // which is why the text names the document too.
        const cPointerArray& clips = GetClipList();
        for (int32_t i = 0; i < clips.Count(); ++i) {
            auto* clip = static_cast<cMultiProject*>(clips[i]);
            if (!NameMatches(clip->mName, query))
                continue;
            auto* match = new cSearchMatchClip();
            cStoryboard* document = clip->GetStoryboard();
            // Reads like "Film > Scene 1"; a clip without a storyboard gives an empty first part,
            // " > Scene 1".
            match->mText = (document != nullptr ? document->GetTitle() : cWString()) + u" > " + clip->mName;
            match->mKindLabel = GetLocalizedText(kTextClipKind);
            match->mKind = kind;
            match->mClip = clip;
            matches.push_back(match);
        }
    }
};

// Searches the layers of every clip in the current storyboard, whereas the image module stays
// within the current project. Drawings without content are skipped.
class cSearchModuleLayer : public cSearchModule {
public:
    cSearchModuleLayer() : cSearchModule(200) {}
    void Search(const cWString& query, std::vector<cSearchMatch*>& matches) override {
        static const cGUID kind = FreshKind();
        cStoryboard* document = GetCurrentStoryboard();
        if (document == nullptr)
            return;
        for (int32_t i = 0; i < document->GetDrawingCount(); ++i) {
            cMultiProject* clip = document->GetDrawingAt(i)->GetContent();
            if (clip == nullptr)
                continue;
            cPointerArray& layers = clip->RebuildLayerArray();
            for (int32_t l = 0; l < layers.Count(); ++l) {
                auto* layer = static_cast<cLayer*>(layers[l]);
                if (!NameMatches(layer->mName, query))
                    continue;
                auto* match = new cSearchMatchLayer();
                match->mText = clip->mName + u" > " + layer->mName;
                match->mKindLabel = GetLocalizedText(kTextLayerKind);
                match->mKind = kind;
                match->mClip = clip;
                match->mLayer = layer;
                matches.push_back(match);
            }
        }
    }
};

class cSearchModuleImage : public cSearchModule {
public:
    cSearchModuleImage() : cSearchModule(100) {}
    void Search(const cWString& query, std::vector<cSearchMatch*>& matches) override {
        static const cGUID kind = FreshKind();
        cMultiProject* clip = GetCurrentProject();
        if (clip == nullptr)
            return;
        cPointerArray& layers = clip->RebuildLayerArray();
        for (int32_t l = 0; l < layers.Count(); ++l) {
            auto* layer = static_cast<cLayer*>(layers[l]);
            // At most 100000 frames of a layer are looked at, which bounds the search on very long
            // layers: with a first frame of 1 the last one tested is 100000. Every frame with a
            // matching name gives a match of its own, so one name can be listed several times.
            for (int32_t frame = layer->mFirstFrame; frame <= layer->mLastFrame && frame - layer->mFirstFrame < 100000;
                 ++frame) {
                const cWString name = layer->GetImageName(frame);
                if (!NameMatches(name, query))
                    continue;
                auto* match = new cSearchMatchImage();
                match->mText = layer->mName + u" > " + name;
                match->mKindLabel = GetLocalizedText(kTextImageKind);
                match->mKind = kind;
                match->mLayer = layer;
                match->mFrame = frame;
                matches.push_back(match);
            }
        }
    }
};

// The program's four modules, made with the program.
cSearchModuleProject gProjectModule;
// The constructors do the registering. With priorities 400, 300, 200 and 100 the results come as
// projects, clips, layers and images.
cSearchModuleClip gClipModule;
cSearchModuleLayer gLayerModule;
cSearchModuleImage gImageModule;

// --- the window ---

constexpr int32_t kSearchField = 1;
constexpr int32_t kSearchScroller = 2;
constexpr int32_t kSearchList = 3;
// A result button's gadget number is this plus the index of its match, so 10003 stands for
// matches[3]. Headings count up from 1, well below it.
constexpr int32_t kFirstMatchButton = 10000;
constexpr int32_t kSearchRow = 17;
// A row of 17 plus a gap of 2.
constexpr int32_t kSearchStep = 19;

// The state both callbacks reach through the requesters' user data. The window and list pointers
// become null once their requester reports code 101, so they are tested before use.
struct cSearchWindow {
    cAIRequester* window = nullptr;
    cAIRequester* list = nullptr;
    std::vector<cSearchMatch*> matches;
    int32_t scroll = 0;
};

// The full height of the list, which must advance exactly as FillList does. The first match of
// each kind counts double for its heading: kinds A, A, B give 38 + 19 + 38 = 95.
int32_t ListHeight(const cSearchWindow& state) {
    int32_t height = 0;
    for (size_t i = 0; i < state.matches.size(); ++i)
        height += (i == 0 || !(state.matches[i]->mKind == state.matches[i - 1]->mKind)) ? 2 * kSearchStep : kSearchStep;
    return height;
}

// The headings and the result buttons, moved up by the scroll position.
void FillList(cSearchWindow& state) {
    cAIRequester* list = state.list;
    if (list == nullptr)
        return;
    cAIRequester::BeginUpdate(list);
    cAIRequester::RemoveAllGadgets(list);
    const cIntRect inner = list->GetRect(3);
    // Starting above the top by the scroll position shifts all rows: at scroll 30 the first
    // heading lies at -30 and the first button at -11.
    int32_t y = -state.scroll;
    int32_t heading = 1;
    for (size_t i = 0; i < state.matches.size(); ++i) {
        const cSearchMatch* match = state.matches[i];
        // A heading is due wherever the kind differs from the match before, which relies on
        // RunSearch keeping each module's matches together.
        if (i == 0 || !(match->mKind == state.matches[i - 1]->mKind)) {
            list->AddTextAligned(heading++, cIntRect{false, 0, y, inner.width, kSearchRow}, match->mKindLabel, 1);
            y += kSearchStep;
        }
        list->AddStatButton(kFirstMatchButton + int32_t(i), cIntRect{false, 17, y, inner.width - 17, kSearchRow},
                            match->mText);
        list->SetGadgetAlignment(kFirstMatchButton + int32_t(i), 1);
        y += kSearchStep;
    }
    cAIRequester::EndUpdate(list);
}

// Limits the position, updates the scroller and rebuilds the rows. It rebuilds even when the
// position is unchanged, because the matches or the list area may be new.
void ScrollTo(cSearchWindow& state, int32_t position) {
    int32_t visible = 0;
    if (state.list != nullptr)
        visible = state.list->GetRect(3).height;
    const int32_t height = ListHeight(state);
    // For a height of 95 and 60 visible the position stays within 0 to 35. The inner max keeps the
    // upper limit from going negative when everything fits, as std::clamp requires ordered limits.
    state.scroll = std::clamp(position, 0, std::max(0, height - visible));
    if (state.window != nullptr)
        state.window->SetScrollerValuesOwnAxis(kSearchScroller, height, visible, state.scroll);
    FillList(state);
}

int64_t SearchListCallback(cAIRequester* list, uint32_t code, void* data) {
    auto* state = static_cast<cSearchWindow*>(cAIRequester::GetUserData(list));
    if (state == nullptr)
        return 1;
    if (code == 101) {
        state->list = nullptr;
    } else if (code == 201) {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        // Without event data the index is -1, and a gadget number below 10000 gives a negative one
        // too; the range check rejects both.
        const int32_t index = pointer != nullptr ? pointer->gadget - kFirstMatchButton : -1;
        if (index >= 0 && index < int32_t(state->matches.size())) {
            // The match is fetched before the window is deleted and stays valid afterwards, since
            // OpenSearchWindow frees the matches only after its modal loop. Go thus runs with the
            // search window already gone.
            cSearchMatch* match = state->matches[size_t(index)];
            if (state->window != nullptr)
                cAIRequester::Delete(state->window);
            match->Go();
        }
    } else if (code == 260) {
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data)) {
            // One unit of the event's value moves the list by 12 pixels, a positive one towards
            // the top: from 30 to 18. ScrollTo limits the result at both ends.
            ScrollTo(*state, state->scroll - 12 * pointer->value);
            return 42;
        }
    }
    return 1;
}

// Rebuilds all gadgets for the window's present size; used for the first display as well as for
// later changes of size.
void LayOut(cSearchWindow& state) {
    cAIRequester* window = state.window;
    cAIRequester::BeginUpdate(window);
    // The typed text is read before the gadgets are removed and given to the new field, so it
    // survives a relayout. On the first layout there is no field yet and the text is empty.
    const cWString text = window->HasGadget(kSearchField) ? cAIRequester::GetGadgetText(window, kSearchField)
                                                           : cWString();
    cAIRequester::RemoveAllGadgets(window);
    const cIntRect inner = window->GetRect(3);
    window->AddStringGadget(kSearchField, cIntRect{false, inner.x, inner.y, inner.width, kSearchRow}, text);
    const int32_t top = inner.y + kSearchRow + 2;
    // The scroller takes the rightmost 17 pixels and the list is 19 narrower than the inside,
    // leaving a gap of 2. Its values here are placeholders until ScrollTo sets them below.
    window->AddScroller(kSearchScroller, cIntRect{false, inner.x + inner.width - 17, top, 17, inner.height - kSearchRow - 2},
                        true, 1, 1, 0);
    state.list = window->AddAreaWithCallbacks(
        kSearchList, cIntRect{false, inner.x, top, inner.width - 19, inner.height - kSearchRow - 2},
        SearchListCallback, &state);
    if (state.list != nullptr)
        cAIRequester::SetUserData(state.list, &state);
    cAIRequester::EndUpdate(window);
    // Passing the old position limits it to the new visible height and fills the newly made list.
    ScrollTo(state, state.scroll);
}

// Handles the window's events; without user data it does nothing, which OpenSearchWindow uses when
// it detaches the state before deleting the window.
int64_t SearchWindowCallback(cAIRequester* window, uint32_t code, void* data) {
    auto* state = static_cast<cSearchWindow*>(cAIRequester::GetUserData(window));
    if (state == nullptr)
        return 1;
    switch (code) {
    case 101:
        state->window = nullptr;
        state->list = nullptr;
        break;
    case 105:
        if (const auto* rect = static_cast<const cAILayoutRect*>(data)) {
            window->SetBounds(rect->x, rect->y, rect->width, rect->height);
            LayOut(*state);
        }
        break;
    case 107:
        if (auto* rect = static_cast<cAILayoutRect*>(data)) {
            // Raises the proposed size to at least 191 each way: 150 x 400 becomes 191 x 400.
            rect->width = std::max(rect->width, 191);
            rect->height = std::max(rect->height, 191);
        }
        break;
    case 123:
        LayOut(*state);
        break;
    case 106:
        // RunSearch deletes the old matches while their buttons still exist, so ScrollTo must
        // follow at once to replace the buttons. It also returns the list to the top.
        RunSearch(state->matches, cAIRequester::GetGadgetText(window, kSearchField));
        ScrollTo(*state, 0);
        break;
    case 201:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data);
            pointer != nullptr && pointer->gadget == kSearchField) {
            // An abandoned entry closes the window.
            if (pointer->buttons == 11)
                cAIRequester::Delete(window);
        }
        break;
    case 213:
        if (const auto* scroll = static_cast<const cAIScrollEvent*>(data); scroll != nullptr &&
                                                                             scroll->gadget == kSearchScroller)
            ScrollTo(*state, scroll->valueY);
        break;
    case 230:
        // Character 27 is the ASCII escape; typing it closes the window.
        if (const auto* typed = static_cast<const cAITypedText*>(data);
            typed != nullptr && !typed->text.IsEmpty() && typed->text[0] == 27)
            cAIRequester::Delete(window);
        break;
    default:
        break;
    }
    return 1;
}

} // namespace

// Inserts the module before the first one of equal or lower priority, which keeps the list in
// descending order; among equals the latest registered comes first. A module of 250 would land
// between the clips and the layers.
cSearchModule::cSearchModule(int32_t priority) : mPriority(priority) {
    std::vector<cSearchModule*>& modules = GetSearchModules();
    if (std::find(modules.begin(), modules.end(), this) != modules.end())
        return;
    auto at = std::find_if(modules.begin(), modules.end(),
                           [priority](const cSearchModule* module) { return module->mPriority <= priority; });
    modules.insert(at, this);
}

// Takes the module out of the list, so that RunSearch does not call a destroyed object.
cSearchModule::~cSearchModule() {
    std::vector<cSearchModule*>& modules = GetSearchModules();
    modules.erase(std::remove(modules.begin(), modules.end(), this), modules.end());
}

std::vector<cSearchModule*>& GetSearchModules() {
    // Built on first use, so a global module's constructor finds it ready whatever the order of
    // initialisation. As it is complete before that constructor ends, it also outlives the module
    // and the destructor can still use it.
    static std::vector<cSearchModule*> modules;
    return modules;
}

// Tests whether the name contains the query, ignoring case: "ack" matches "Background". An empty
// query matches nothing, so an empty field clears the results instead of listing everything.
bool NameMatches(const cWString& name, const cWString& query) {
    if (name.IsEmpty() || query.IsEmpty())
        return false;
    cWString lowerName, lowerQuery;
    name.ToLower(lowerName);
    query.ToLower(lowerQuery);
    return lowerName.Find(lowerQuery) >= 0;
}

// The vector owns its matches: the earlier ones are deleted before the new ones are added, so no
// pointer from a previous search may be used after this call.
void RunSearch(std::vector<cSearchMatch*>& matches, const cWString& query) {
    for (cSearchMatch* match : matches)
        delete match;
    matches.clear();
    for (cSearchModule* module : GetSearchModules()) {
        std::vector<cSearchMatch*> found;
        found.reserve(16);
        module->Search(query, found);
        matches.insert(matches.end(), found.begin(), found.end());
    }
}

} // namespace nSearchEngine

void OpenSearchWindow() {
    using namespace nSearchEngine;
    cSearchWindow state;
    state.window = CreateRequester(cIntRect{false, 300, 300, 573, 216}, 0x2000050, GetLocalizedText(kTextSearchTitle),
                                   SearchWindowCallback);
    if (state.window == nullptr)
        return;
    // A copy is needed because the callback sets state.window to null when the window goes away.
    cAIRequester* window = state.window;
    const int32_t serial = window->mSerial;
    cAIRequester::SetUserData(window, &state);
    LayOut(state);
    window->ActivateGadget(kSearchField);
    cAIRequester::RunModal(window, 0);
    // The window may have been deleted during the loop and its address taken by another requester.
    // Validity is tested first, so mSerial is read only from a live requester, and the serial then
    // tells whether it is still this one.
    if (IsRequesterValid(window) && window->mSerial == serial) {
        // Detached first, so that callbacks during the deletion leave the state alone.
        cAIRequester::SetUserData(window, nullptr);
        cAIRequester::Delete(window);
    }
    for (cSearchMatch* match : state.matches)
        delete match;
}
