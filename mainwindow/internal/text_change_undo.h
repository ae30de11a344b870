#pragma once
// A text of the project or of one of its clips (its information, a settings string, an option in its text form)
// changed by a script command or a menu item, as one undo step of the current document: the step sets the old text
// again and the new one back, through a setter that finds its object anew (and does nothing once it is gone).
#include <cstdint>
#include <functional>
#include <utility>

#include "config/localisation.h"
#include "document/undo.h"
#include "foundation/wide_string.h"

class cTextChangeUndo : public cUndoInterface {
public:
    using tSetter = std::function<void(const cWString&)>;

    // Records the change on the current document's history when that is the history given (the one of the
    // document that holds the text); nothing when the text stayed the same.
    static void Record(uint32_t name, const cUndoHistory* history, tSetter set, const cWString& before,
                       const cWString& after) {
        if (before == after || history == nullptr || GetCurrentUndoHistory() != history) {
            return;
        }
        auto* record = new cTextChangeUndo(name);
        if (!record->WasPushed()) {
            delete record;
            return;
        }
        record->mSet = std::move(set);
        record->mBefore = before;
        record->mAfter = after;
    }

    int64_t MemorySize() override { return int64_t(sizeof *this) + 2 * (mBefore.Length() + mAfter.Length()); }
    int32_t Undo() override {
        mSet(mBefore);
        return 1;
    }
    int32_t Redo() override {
        mSet(mAfter);
        return 1;
    }

private:
    explicit cTextChangeUndo(uint32_t name) : cUndoInterface(GetLocalizedText(name)) {}

    tSetter mSet;
    cWString mBefore;
    cWString mAfter;
};
