/*
 * Owns the guidelines of one clip and carries pen events, drawing, settings, panel actions and
 * script commands to them. A pen event enters through ApplyGuidelinesToPenEvent, which looks up
 * the current clip's list, snaps the position and then lets the assist guideline constrain the
 * result. A guideline being placed waits outside the list as the pending one until CommitPending
 * inserts or deletes it. Script commands turn their first word into a group or an index and then
 * work through the bulk methods or on a single guideline. List and flag changes are announced with
 * SetChanged, which also asks the clip for a redraw. The edited guideline is a borrowed pointer
 * into the list, so code that deletes guidelines has to clear it first.
 */
#include "guidelines/guidelines.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>

#include "document/multi_project.h"
#include "foundation/config_file.h"
#include "foundation/user_interaction.h"
#include "guidelines/guideline.h"
#include "guidelines/guideline_kinds.h"
#include "shell/input_queue.h"

namespace {

// A settings section may name at most this many guidelines: a count read from a file must not make the load create
// guidelines without end.
constexpr int32_t kMaxLoadedGuidelines = 1024;
constexpr uint32_t kTextGuidelineLeftOut = 11022460;

// Prefix that ties settings keys to a list position: guideline 3 is stored under "3_kind" and
// further keys that start with "3". SaveSettings and LoadSettings must build it the same way, or
// stored guidelines are not found again.
cWString IndexText(int32_t index) {
    return cWString::Format(u"%d", index);
}

bool IsOffWord(const cWString& word) {
    return word == cWString(u"0") || word == cWString(u"off") || word == cWString(u"false");
}

bool IsToggleWord(const cWString& word) {
    return word == cWString(u"toggle");
}

// The value a switch word gives a flag.
bool SwitchValue(const cWString& word, bool current) {
    // The order of the tests leaves "on" as the fallback, so an empty or unknown word switches on.
    // With the flag now true, "toggle" gives false, "off" gives false and "1" gives true.
    if (IsOffWord(word))
        return false;
    if (IsToggleWord(word))
        return !current;
    return true;
}

// Only the word is folded to lower case, so the second argument must already be lower case: "NEXT"
// matches "next", but nothing could ever match "Next".
bool SameIgnoringCase(const cWString& word, const char* lower) {
    std::string text(cNarrowText(word).View());
    // The cast to unsigned char is required: std::tolower is undefined for negative values other
    // than EOF, which a plain char may hold for non-ASCII bytes.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text == lower;
}

// Lenient parsing by strtol: leading blanks and a sign are accepted and reading stops at the first
// other character, so "12px" gives 12 and "abc" gives 0. No error is reported to the caller.
int32_t ReadInteger(const cWString& word) {
    const long value = std::strtol(std::string(cNarrowText(word).View()).c_str(), nullptr, 10);
    // Clamped before narrowing, so that where long has 64 bits 3000000000 becomes 2147483647
    // instead of wrapping to a negative number.
    return int32_t(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

} // namespace

// The pending guideline is deleted separately because it is not in mList. CommitPending clears
// mPending before it inserts, which keeps one guideline from being deleted twice here.
cGuidelines::~cGuidelines() {
    for (cGuideline* guideline : mList)
        delete guideline;
    mList.clear();
    delete mPending;
}

bool cGuidelines::OfKind(const cGuideline* guideline, int32_t kind) {
    return kind == kGuidelineAllKinds || guideline->GetKind() == kind;
}

// The operation runs inside a loop over mList, so it must not insert or remove guidelines: that
// would invalidate the iterators. RemoveAll therefore has its own loop by index.
template <typename tOperation> void cGuidelines::ForKind(int32_t kind, tOperation operation) {
    for (cGuideline* guideline : mList)
        if (OfKind(guideline, kind))
            operation(guideline);
}

// ---- Pen, overlay, settings ------------------------------------------------------------------------------------

void cGuidelines::Snap(double& x, double& y) const {
    // Tests only the snap switch, not the visible one. Hidden guidelines stop snapping because
    // SetGlobalVisible clears mGlobalSnap when it hides them.
    if (!mGlobalSnap)
        return;
    const cPoint2D point(x, y);
    // Starts far outside any usual canvas position so that the first real candidate wins the
    // distance test.
    cPoint2D best(10000000, 10000000);
    bool found = false;
    // Squared distances order points just as true distances do, so no square root is needed. With
    // the pen at (10, 10), candidates (13, 14) and (10, 6) give 25 and 16, and the point moves to
    // (10, 6).
    auto squared = [&point](const cPoint2D& other) {
        const cPoint2D d = other - point;
        return d.x * d.x + d.y * d.y;
    };
    // Every guideline is asked about the original pen position, not about a point already snapped
    // by an earlier one, so snaps do not add up along the list.
    for (const cGuideline* guideline : mList) {
        cPoint2D candidate(0, 0);
        // Strictly nearer only: at equal distances the earlier guideline keeps the point.
        if (guideline->Snap(point, candidate) && squared(best) > squared(candidate)) {
            best = candidate;
            found = true;
        }
    }
    // Without a candidate x and y keep the values the caller passed in.
    if (found) {
        x = best.x;
        y = best.y;
    }
}

void cGuidelines::Assist(cPenEvent& event) {
    for (cGuideline* guideline : mList)
        guideline->Assist(event);
}

void cGuidelines::Draw(cMultiProject& clip, cHudContext& hud) {
    if (mGlobalVisible)
        for (cGuideline* guideline : mList)
            guideline->Draw(clip, hud);
    // Outside the visibility test, so the guideline being placed can be seen even while the list
    // is hidden; drawn last, it lies over the others.
    if (mPending != nullptr)
        mPending->Draw(clip, hud);
}

void cGuidelines::SaveSettings(cConfigFileInterface& file, const cWString& section) const {
    // The section holds the present list only: keys of guidelines removed since the last save go with it.
    file.RemoveSection(section);
    file.SetBool(section, cWString(u"visible"), mGlobalVisible);
    file.SetBool(section, cWString(u"snap"), mGlobalSnap);
    file.SetInt(section, cWString(u"count"), GetCount());
    for (int32_t i = 0; i < GetCount(); ++i) {
        const cWString prefix = IndexText(i);
        file.SetInt(section, prefix + cWString(u"_kind"), mList[size_t(i)]->GetKind());
        mList[size_t(i)]->SaveSettings(file, section, prefix);
    }
}

void cGuidelines::LoadSettings(const cConfigFileInterface& file, const cWString& section) {
    // The present switches serve as defaults, so a section without these keys leaves them as they
    // are.
    mGlobalVisible = file.GetBool(section, cWString(u"visible"), mGlobalVisible);
    mGlobalSnap = file.GetBool(section, cWString(u"snap"), mGlobalSnap);
    mSavedGlobalSnap = mGlobalSnap;
    // Cleared before the old guidelines are deleted, since it may point at one of them. The
    // pending guideline is not listed and survives the load.
    mEdited = nullptr;
    for (cGuideline* guideline : mList)
        delete guideline;
    mList.clear();

    // A missing or negative count gives an empty list, and 5000 is cut to 1024.
    const int32_t count = std::clamp(file.GetInt(section, cWString(u"count"), 0), 0, kMaxLoadedGuidelines);
    cGuideline* assist = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const cWString prefix = IndexText(i);
        // The kind has to be read first: it decides which object is created, and that object then
        // reads its own remaining keys.
        const int32_t kind = file.GetInt(section, prefix + cWString(u"_kind"), 0);
        cGuideline* guideline = CreateGuideline(kind, mClip);
        if (guideline == nullptr) {
            // Named to the user, with the kind it claims; the next guideline still reads the keys of its own index.
            const cWString label = file.GetString(section, prefix + cWString(u"_label"), u"");
            nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kTextGuidelineLeftOut) +
                                                          cWString::Format(u" %d \"", i) + label +
                                                          cWString::Format(u"\" (%d)", kind));
            continue;
        }
        mList.push_back(guideline);
        guideline->LoadSettings(file, section, prefix);
        // The last loaded guideline that reports the flag wins. If 1 and 3 were both stored with
        // it, the loop below leaves it on 3 alone; if none was, it is cleared everywhere.
        if (guideline->IsAssist())
            assist = guideline;
    }
    // The flags as stored: creating a guideline during the load took the flag from the ones loaded before it.
    for (cGuideline* guideline : mList)
        guideline->mAssist = guideline == assist;
    SetChanged(true);
}

// ---- Flags and notifications -----------------------------------------------------------------------------------

void cGuidelines::SetChanged(bool changed) {
    // Passing false just clears the flag, which lets a reader acknowledge the change without
    // causing another redraw. A list without a clip still records the flag.
    mChanged = changed;
    if (changed && mClip != nullptr)
        mClip->SetRedrawPending();
}

void cGuidelines::SetRedrawRequested(bool requested) {
    mRedrawRequested = requested;
    if (requested && mClip != nullptr)
        mClip->SetRedrawPending();
}

void cGuidelines::RequestRedrawIfAssisting() {
    // The result is passed on in both cases, so a request left from an earlier event is withdrawn
    // once no assist guideline exists.
    const bool assisting =
        std::any_of(mList.begin(), mList.end(), [](const cGuideline* guideline) { return guideline->IsAssist(); });
    SetRedrawRequested(assisting);
}

// ---- The list ----------------------------------------------------------------------------------------------------

void cGuidelines::Insert(int32_t index, cGuideline* guideline) {
    // Ownership passes to the list here. The change is not announced, so callers follow up with
    // SetChanged.
    if (guideline == nullptr)
        return;
    // The negative case is settled before the cast, because a negative index turned into size_t
    // would become huge and append instead of going to the top.
    const size_t at = index < 0 ? 0 : std::min(size_t(index), mList.size());
    mList.insert(mList.begin() + std::ptrdiff_t(at), guideline);
}

void cGuidelines::Remove(cGuideline* guideline) {
    // The pointer is only compared during the search, and an unlisted guideline is not deleted, so
    // it stays with its owner.
    const auto found = std::find(mList.begin(), mList.end(), guideline);
    if (found == mList.end())
        return;
    // A running editing tool must never reach a deleted guideline.
    if (mEdited == guideline)
        mEdited = nullptr;
    mList.erase(found);
    delete guideline;
    SetChanged(true);
}

int32_t cGuidelines::ParseIndex(const cWString& text) const {
    if (text.IsEmpty())
        return -1;
    // Gathered in 64 bits and capped at 2^40, so a digit string of any length neither overflows
    // nor wraps round to a valid index; the cap is above any possible count. With three guidelines
    // "2" gives 2, "02" gives 2, and "3", "-1" and "1a" give -1.
    int64_t value = 0;
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text[i];
        if (c < u'0' || c > u'9')
            return -1;
        value = std::min<int64_t>(value * 10 + (c - u'0'), int64_t(1) << 40);
    }
    return value < GetCount() ? int32_t(value) : -1;
}

// ---- Global switches -------------------------------------------------------------------------------------------

void cGuidelines::SetGlobalVisible(bool visible) {
    // The early return matters: hiding an already hidden list would overwrite the remembered snap
    // switch with the false set by the first hiding, and snapping would not come back.
    if (visible == mGlobalVisible)
        return;
    mGlobalVisible = visible;
    if (visible) {
        mGlobalSnap = mSavedGlobalSnap;
    } else {
        // The switch is remembered before it is cleared. With snapping on, hiding stores true and
        // sets false, and showing again copies true back.
        mSavedGlobalSnap = mGlobalSnap;
        mGlobalSnap = false;
    }
    SetChanged(true);
}

void cGuidelines::SetGlobalSnap(bool snap) {
    // Refused while hidden, because turning mGlobalSnap on would make invisible guidelines snap
    // the pen.
    if (!mGlobalVisible)
        return;
    mGlobalSnap = snap;
    // While the list is shown, the live and the remembered switch are kept equal.
    mSavedGlobalSnap = snap;
    SetChanged(true);
}

void cGuidelines::ToggleGlobalSnap() {
    if (!mGlobalVisible)
        return;
    mGlobalSnap = !mGlobalSnap;
    mSavedGlobalSnap = mGlobalSnap;
    SetChanged(true);
}

// ---- Bulk changes ----------------------------------------------------------------------------------------------

void cGuidelines::CollapseAll(int32_t kind) {
    // SetChanged is called in the bulk methods even when no guideline is of the kind, so callers
    // need not announce the change themselves.
    ForKind(kind, [](cGuideline* guideline) { guideline->SetCollapsed(true); });
    SetChanged(true);
}

void cGuidelines::UncollapseAll(int32_t kind) {
    ForKind(kind, [](cGuideline* guideline) { guideline->SetCollapsed(false); });
    SetChanged(true);
}

void cGuidelines::ToggleCollapseAll(int32_t kind) {
    // One decision for the whole group, not an inversion of each member. With two of three
    // collapsed, all three end collapsed; with three of three collapsed, all are expanded. That
    // needs a counting pass before the changing one.
    int32_t selected = 0;
    int32_t collapsed = 0;
    ForKind(kind, [&](cGuideline* guideline) {
        ++selected;
        collapsed += guideline->IsCollapsed() ? 1 : 0;
    });
    const bool expand = selected > 0 && collapsed == selected;
    ForKind(kind, [expand](cGuideline* guideline) { guideline->SetCollapsed(!expand); });
    SetChanged(true);
}

void cGuidelines::VisibleAll(int32_t kind) {
    ForKind(kind, [](cGuideline* guideline) { guideline->SetVisible(true); });
    SetChanged(true);
}

void cGuidelines::InvisibleAll(int32_t kind) {
    ForKind(kind, [](cGuideline* guideline) { guideline->SetVisible(false); });
    SetChanged(true);
}

void cGuidelines::ToggleVisibleAll(int32_t kind) {
    // A mixed group is first made fully visible; only a group that is visible throughout gets
    // hidden. The decision is complete before the second pass changes the flags it was read from.
    bool everyVisible = true;
    ForKind(kind, [&](cGuideline* guideline) { everyVisible = everyVisible && guideline->IsVisible(); });
    ForKind(kind, [everyVisible](cGuideline* guideline) { guideline->SetVisible(!everyVisible); });
    SetChanged(true);
}

void cGuidelines::SnapAll(int32_t kind) {
    ForKind(kind, [](cGuideline* guideline) { guideline->SetSnap(true); });
    SetChanged(true);
}

void cGuidelines::UnsnapAll(int32_t kind) {
    ForKind(kind, [](cGuideline* guideline) { guideline->SetSnap(false); });
    SetChanged(true);
}

void cGuidelines::ToggleSnapAll(int32_t kind) {
    // Same rule as ToggleVisibleAll: a single guideline that does not snap makes the whole group
    // snap.
    bool everySnaps = true;
    ForKind(kind, [&](cGuideline* guideline) { everySnaps = everySnaps && guideline->IsSnap(); });
    ForKind(kind, [everySnaps](cGuideline* guideline) { guideline->SetSnap(!everySnaps); });
    SetChanged(true);
}

void cGuidelines::RemoveAll(int32_t kind) {
    // Runs from the end because Remove erases from mList: going down, the guidelines still to be
    // visited keep their indexes. Going through Remove also clears mEdited when the edited
    // guideline is among those deleted.
    for (int32_t i = GetCount() - 1; i >= 0; --i)
        if (OfKind(mList[size_t(i)], kind))
            Remove(mList[size_t(i)]);
    SetChanged(true);
}

void cGuidelines::AssistNext(int32_t kind) {
    const auto current =
        std::find_if(mList.begin(), mList.end(), [](const cGuideline* guideline) { return guideline->IsAssist(); });
    // There is no starting point without an assist guideline, so nothing is chosen in that case.
    if (current == mList.end())
        return;
    // The current guideline need not be of the requested kind; it only marks where the search
    // starts. With the flag on 1 and matches at 0 and 3, it goes to 3; without a later match it
    // stays on 1.
    const auto next =
        std::find_if(current + 1, mList.end(), [kind](const cGuideline* guideline) { return OfKind(guideline, kind); });
    if (next != mList.end())
        (*next)->SetAssist(true);
    SetChanged(true);
}

void cGuidelines::AssistPrevious(int32_t kind) {
    const auto current =
        std::find_if(mList.begin(), mList.end(), [](const cGuideline* guideline) { return guideline->IsAssist(); });
    if (current == mList.end())
        return;
    // Steps back before it tests, so the current guideline is never its own predecessor, while
    // index 0 is still tested. If the flag is already on index 0 the loop does not run.
    for (auto at = current; at != mList.begin();) {
        --at;
        if (OfKind(*at, kind)) {
            (*at)->SetAssist(true);
            break;
        }
    }
    SetChanged(true);
}

// ---- Placing and editing -----------------------------------------------------------------------------------------

void cGuidelines::SetPending(cGuideline* guideline) {
    // Takes ownership and deletes the guideline it replaces. Setting the same one again must not
    // delete it, or mPending would dangle; null drops the placing altogether.
    if (mPending != guideline)
        delete mPending;
    mPending = guideline;
}

// Like the other forwarders to the pending guideline, this does nothing when none is being placed,
// so callers need not test GetPending first.
void cGuidelines::PendingPenMove(const cPoint2D& position) {
    if (mPending != nullptr)
        mPending->OnPenMove(position);
}

void cGuidelines::PendingHover(const cPoint2D& position) {
    if (mPending != nullptr)
        mPending->OnHover(position);
}

void cGuidelines::HighlightPending() {
    if (mPending != nullptr)
        mPending->Highlight();
}

void cGuidelines::PendingDragBegin(const cPoint2D& position) {
    if (mPending != nullptr)
        mPending->OnDragBegin(position);
}

void cGuidelines::PendingDrag(const cPoint2D& position) {
    if (mPending != nullptr)
        mPending->OnDrag(position);
}

void cGuidelines::PendingDragEnd(const cPoint2D& position) {
    if (mPending != nullptr)
        mPending->OnDragEnd(position);
}

void cGuidelines::CommitPending() {
    cGuideline* pending = mPending;
    if (pending == nullptr)
        return;
    // Released before anything else, so that the guideline has one owner from here on: the list,
    // or this method, which deletes it.
    mPending = nullptr;
    // Editing ends before IsPlaced is asked, so the decision rests on the final state. A guideline
    // left incomplete is discarded.
    pending->EndEdit();
    if (pending->IsPlaced()) {
        Insert(0, pending);
        SetChanged(true);
    } else {
        delete pending;
    }
}

void cGuidelines::PenMoveAll(const cPoint2D& position) {
    for (cGuideline* guideline : mList)
        guideline->OnPenMove(position);
}

void cGuidelines::HoverAll(const cPoint2D& position) {
    for (cGuideline* guideline : mList)
        guideline->OnHover(position);
}

cGuideline* cGuidelines::PickGuideline(const cPoint2D& position) {
    cGuideline* picked = nullptr;
    // The loop does not stop at the first hit, so the last listed guideline under the position
    // wins. Draw runs in the same order, so that is the one drawn later. The handle point is
    // needed for the call but not used.
    for (cGuideline* guideline : mList) {
        cPoint2D handle;
        if (guideline->PickHandle(position, handle))
            picked = guideline;
    }
    return picked;
}

void cGuidelines::SetEdited(cGuideline* guideline) {
    // The old guideline loses its highlight only when another one, or null, takes its place. The
    // pointer is borrowed: the list remains the owner.
    if (mEdited != nullptr && mEdited != guideline)
        mEdited->Unhighlight();
    if (guideline != nullptr)
        guideline->Highlight();
    mEdited = guideline;
}

// Remove and LoadSettings reset mEdited, so a drag still running when its guideline is deleted has
// no further effect.
void cGuidelines::EditedDragBegin(const cPoint2D& position) {
    if (mEdited != nullptr)
        mEdited->OnDragBegin(position);
}

void cGuidelines::EditedDrag(const cPoint2D& position) {
    if (mEdited != nullptr)
        mEdited->OnDrag(position);
}

void cGuidelines::EditedDragEnd(const cPoint2D& position) {
    if (mEdited != nullptr)
        mEdited->OnDragEnd(position);
}

void cGuidelines::EndEditAll() {
    // Reaches every listed guideline, not just the edited one, before the borrowed pointer is
    // dropped.
    for (cGuideline* guideline : mList)
        guideline->EndEdit();
    mEdited = nullptr;
}

void cGuidelines::TranslateAll(double dx, double dy) {
    for (cGuideline* guideline : mList)
        guideline->Translate(dx, dy);
}

void cGuidelines::ScaleAll(double sx, double sy) {
    for (cGuideline* guideline : mList)
        guideline->Scale(sx, sy);
}

int32_t cGuidelines::ScriptAdd(const std::vector<cWString>& words) {
    cGuideline* guideline = CreateGuidelineFromArguments(words, mClip);
    if (guideline == nullptr)
        return -1;
    Insert(0, guideline);
    SetChanged(true);
    return 0;
}

int32_t cGuidelines::GroupKind(const cWString& word) {
    if (word == cWString(u"all"))
        return kGuidelineAllKinds;
    return GuidelineKindFromName(word);
}

int32_t cGuidelines::GetAssistIndex() const {
    for (int32_t i = 0; i < GetCount(); ++i)
        if (mList[size_t(i)]->IsAssist())
            return i;
    return -1;
}

int32_t cGuidelines::ScriptModify(const std::vector<cWString>& words, cWString& text) {
    if (words.empty())
        return kGuidelineNoArguments;
    // Only an index is accepted here, not a group. words is handed on whole, with the index still
    // at its front.
    const int32_t index = ParseIndex(words[0]);
    if (index < 0)
        return kGuidelineBadIndex;
    const int32_t result = DescribeAndModifyGuideline(*GetAt(index), words, text);
    if (result == 0)
        SetChanged(true);
    return result;
}

int32_t cGuidelines::ScriptRemove(const std::vector<cWString>& words) {
    if (words.empty())
        return kGuidelineBadArguments;
    // The group is tried first, and "all" or a kind name succeeds even when it matches no
    // guideline. Only a word that names no group is read as an index.
    if (const int32_t kind = GroupKind(words[0]); kind != kGuidelineNoKind) {
        RemoveAll(kind);
        return 0;
    }
    const int32_t index = ParseIndex(words[0]);
    if (index < 0)
        return kGuidelineBadIndex;
    Remove(GetAt(index));
    return 0;
}

int32_t cGuidelines::ScriptEnum(const std::vector<cWString>& words, int32_t& index) {
    index = -1;
    if (words.empty())
        return kGuidelineBadArguments;
    const cWString& first = words[0];
    if (first.IsEmpty())
        return kGuidelineNotANumber;
    // Not left to ParseIndex, because a number past the end is no error here: the command succeeds
    // with index -1, which lets a script count up until that answer. The cap prevents overflow on
    // long digit strings.
    int64_t n = 0;
    for (int32_t i = 0; i < first.Length(); ++i) {
        if (first[i] < u'0' || first[i] > u'9')
            return kGuidelineNotANumber;
        n = std::min<int64_t>(n * 10 + (first[i] - u'0'), int64_t(1) << 40);
    }
    if (words.size() == 1) {
        index = n < GetCount() ? int32_t(n) : -1;
        return 0;
    }
    const int32_t kind = GuidelineKindFromName(words[1]);
    if (kind == kGuidelineNoKind)
        return kGuidelineUnknownKind;
    int64_t seen = 0;
    for (int32_t i = 0; i < GetCount(); ++i) {
        if (mList[size_t(i)]->GetKind() != kind)
            continue;
        // Counts from zero and compares before it increments. If the kind sits at list positions 0
        // and 2, n = 1 skips position 0 and answers 2, while n = 2 finds nothing and leaves -1.
        if (seen++ == n) {
            index = i;
            break;
        }
    }
    return 0;
}

int32_t cGuidelines::ScriptName(const std::vector<cWString>& words, cWString& name) {
    name = cWString();
    if (words.empty())
        return kGuidelineBadArguments;
    const int32_t index = ParseIndex(words[0]);
    if (index < 0)
        return kGuidelineBadIndex;
    // Read before the new name is set, so the caller gets the old one.
    name = GetAt(index)->GetName();
    if (words.size() >= 2) {
        GetAt(index)->SetName(words[1]);
        SetChanged(true);
    }
    return 0;
}

int32_t cGuidelines::ScriptSwitch(const std::vector<cWString>& words, int32_t& flag, const cScriptSwitch& which) {
    flag = -1;
    if (words.empty())
        return kGuidelineBadArguments;
    const bool global = words[0] == cWString(u"global");
    const bool globalFlag = this->*which.globalFlag;
    // A single word only reads. A group has no single flag, so "all" or a kind name without a
    // value ends as a bad index.
    if (words.size() == 1) {
        if (global) {
            flag = globalFlag ? 1 : 0;
            return 0;
        }
        const int32_t index = ParseIndex(words[0]);
        if (index < 0)
            return kGuidelineBadIndex;
        flag = (GetAt(index)->*which.read)() ? 1 : 0;
        return 0;
    }
    const cWString& value = words[1];
    if (global) {
        // The old flag is reported from the copy taken at the top, so the setter cannot affect the
        // answer.
        flag = globalFlag ? 1 : 0;
        (this->*which.setGlobal)(SwitchValue(value, globalFlag));
        SetChanged(true);
        return 0;
    }
    // The flag stays -1 for a group, and the bulk methods announce the change. "toggle" goes to
    // the group toggle, which brings all members to one common state instead of inverting each.
    if (const int32_t kind = GroupKind(words[0]); kind != kGuidelineNoKind) {
        if (IsOffWord(value))
            (this->*which.allOff)(kind);
        else if (IsToggleWord(value))
            (this->*which.allToggle)(kind);
        else
            (this->*which.allOn)(kind);
        return 0;
    }
    const int32_t index = ParseIndex(words[0]);
    if (index < 0)
        return kGuidelineBadIndex;
    cGuideline* guideline = GetAt(index);
    // Read once for both the answer and the new value: "2 toggle" on a visible guideline answers 1
    // and hides it.
    const bool current = (guideline->*which.read)();
    flag = current ? 1 : 0;
    (guideline->*which.set)(SwitchValue(value, current));
    SetChanged(true);
    return 0;
}

int32_t cGuidelines::ScriptVisible(const std::vector<cWString>& words, int32_t& flag) {
    // The entries must follow the member order of cScriptSwitch. The on, off and toggle methods
    // share one type, so swapping them would compile and reverse the command.
    static const cScriptSwitch kVisible = {&cGuidelines::mGlobalVisible,  &cGuidelines::SetGlobalVisible,
                                           &cGuidelines::VisibleAll,      &cGuidelines::InvisibleAll,
                                           &cGuidelines::ToggleVisibleAll, &cGuideline::IsVisible,
                                           &cGuideline::SetVisible};
    return ScriptSwitch(words, flag, kVisible);
}

int32_t cGuidelines::ScriptSnap(const std::vector<cWString>& words, int32_t& flag) {
    // Global snapping changes only while the guidelines are shown: SetGlobalSnap leaves hidden ones alone.
    static const cScriptSwitch kSnap = {&cGuidelines::mGlobalSnap, &cGuidelines::SetGlobalSnap,
                                        &cGuidelines::SnapAll,     &cGuidelines::UnsnapAll,
                                        &cGuidelines::ToggleSnapAll, &cGuideline::IsSnap,
                                        &cGuideline::SetSnap};
    return ScriptSwitch(words, flag, kSnap);
}

int32_t cGuidelines::ScriptCollapse(const std::vector<cWString>& words, int32_t& flag) {
    flag = -1;
    if (words.empty())
        return kGuidelineBadArguments;
    // Collapsing has no clip-wide flag, so ScriptSwitch does not fit. A group is looked for only
    // when a value follows; otherwise the first word must be an index.
    if (words.size() >= 2) {
        if (const int32_t kind = GroupKind(words[0]); kind != kGuidelineNoKind) {
            if (IsOffWord(words[1]))
                UncollapseAll(kind);
            else if (IsToggleWord(words[1]))
                ToggleCollapseAll(kind);
            else
                CollapseAll(kind);
            return 0;
        }
    }
    const int32_t index = ParseIndex(words[0]);
    if (index < 0)
        return kGuidelineBadIndex;
    cGuideline* guideline = GetAt(index);
    flag = guideline->IsCollapsed() ? 1 : 0;
    if (words.size() >= 2) {
        guideline->SetCollapsed(SwitchValue(words[1], guideline->IsCollapsed()));
        SetChanged(true);
    }
    return 0;
}

int32_t cGuidelines::ScriptMarge(const std::vector<cWString>& words, int32_t& marge) {
    marge = -1;
    if (words.empty())
        return kGuidelineBadArguments;
    if (words.size() >= 2) {
        // A word that is not a number sets 0, as ReadInteger reports no error.
        const int32_t value = ReadInteger(words[1]);
        if (const int32_t kind = GroupKind(words[0]); kind != kGuidelineNoKind) {
            ForKind(kind, [value](cGuideline* guideline) { guideline->SetMarge(value); });
            SetChanged(true);
            return 0;
        }
        const int32_t index = ParseIndex(words[0]);
        if (index < 0)
            return kGuidelineBadIndex;
        // The old value is fetched before it is replaced. A group leaves marge at -1, since its
        // members may differ.
        marge = GetAt(index)->GetMarge();
        GetAt(index)->SetMarge(value);
        SetChanged(true);
        return 0;
    }
    const int32_t index = ParseIndex(words[0]);
    if (index < 0)
        return kGuidelineBadIndex;
    marge = GetAt(index)->GetMarge();
    return 0;
}

int32_t cGuidelines::ScriptColor(const std::vector<cWString>& words, uint32_t& color, int32_t& opacity) {
    color = 0;
    opacity = -1;
    if (words.empty())
        return kGuidelineBadArguments;
    if (words.size() == 1) {
        const int32_t index = ParseIndex(words[0]);
        if (index < 0)
            return kGuidelineBadIndex;
        color = GetAt(index)->GetColor();
        opacity = GetAt(index)->GetAlpha();
        return 0;
    }
    // A change needs the target and all four components; two to four words fail before anything is
    // touched.
    if (words.size() < 5)
        return kGuidelineBadArguments;
    // Packed without masking: a component above 255 spills into the next one.
    const uint32_t word = uint32_t(ReadInteger(words[4])) << 24 | uint32_t(ReadInteger(words[1])) << 16 |
                          uint32_t(ReadInteger(words[2])) << 8 | uint32_t(ReadInteger(words[3]));
    // The alpha is split off and the colour itself is stored opaque. For red 255, green 128, blue
    // 0 and alpha 64 the word is 0x40FF8000, which sets the colour 0xFFFF8000 and the opacity 64.
    auto apply = [word](cGuideline* guideline) {
        guideline->SetColor(word | 0xff000000u);
        guideline->SetAlpha(int32_t(word >> 24));
    };
    if (const int32_t kind = GroupKind(words[0]); kind != kGuidelineNoKind) {
        ForKind(kind, apply);
        SetChanged(true);
        return 0;
    }
    const int32_t index = ParseIndex(words[0]);
    if (index < 0)
        return kGuidelineBadIndex;
    color = GetAt(index)->GetColor();
    opacity = GetAt(index)->GetAlpha();
    apply(GetAt(index));
    SetChanged(true);
    return 0;
}

int32_t cGuidelines::ScriptAssist(const std::vector<cWString>& words, int32_t& index) {
    // Fetched before any change, so a call without words is a plain query. The "none" and index
    // forms also answer this earlier value.
    index = GetAssistIndex();
    if (words.empty())
        return 0;
    const cWString& first = words[0];
    // Tested before the index form, because ParseIndex rejects the minus sign of "-1".
    if (SameIgnoringCase(first, "-1") || SameIgnoringCase(first, "none")) {
        if (index >= 0)
            GetAt(index)->SetAssist(false);
    } else if (SameIgnoringCase(first, "previous") || SameIgnoringCase(first, "next")) {
        int32_t kind = kGuidelineAllKinds;
        if (words.size() >= 2) {
            kind = GuidelineKindFromName(words[1]);
            if (kind == kGuidelineNoKind)
                return kGuidelineUnknownKind;
        }
        if (SameIgnoringCase(first, "next"))
            AssistNext(kind);
        else
            AssistPrevious(kind);
        // Read again after the move. When no guideline of the kind lies in that direction, the
        // index is the same as before.
        index = GetAssistIndex();
    } else {
        const int32_t chosen = ParseIndex(first);
        if (chosen < 0)
            return kGuidelineBadIndex;
        GetAt(chosen)->SetAssist(true);
    }
    SetChanged(true);
    return 0;
}

// ---- The current clip ----------------------------------------------------------------------------------------------

cGuidelines* GetCurrentGuidelines() {
    cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->mGuidelines : nullptr;
}

void ApplyGuidelinesToPenEvent(cPenEvent& event) {
    cGuidelines* list = GetCurrentGuidelines();
    if (list == nullptr)
        return;
    // The order matters: Assist receives the snapped position and has the last word. The other way
    // round, snapping could pull the point away from where the assist guideline put it.
    list->Snap(event.x, event.y);
    list->Assist(event);
}

bool AddGuideline(cMultiProject* clip, int32_t kind) {
    cGuidelines* list = clip != nullptr ? clip->mGuidelines : nullptr;
    if (list == nullptr)
        return false;
    cGuideline* guideline = CreateGuideline(kind, clip);
    if (guideline == nullptr)
        return false;
    // The list has not taken the guideline yet, so this function still owns it and must delete it
    // before giving up.
    if (!guideline->IsPlaced()) {
        // Kinds placed on the canvas need the placing tool of the guideline panel.
        delete guideline;
        return false;
    }
    list->Insert(0, guideline);
    list->SetChanged(true);
    return true;
}
