#pragma once
// Test support: undo records that log their undo and redo under a name, and localised texts that show their id.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "document/undo.h"
#include "foundation/wide_string.h"

// The undo and redo calls of the logged records, in order ("u<name>", "r<name>").
inline std::vector<std::string> gUndoLog;

// A record that logs its undo and redo under its name.
inline int32_t LogUndo(void* object) {
    gUndoLog.push_back("u" + *static_cast<std::string*>(object));
    return 1;
}
inline int32_t LogRedo(void* object) {
    gUndoLog.push_back("r" + *static_cast<std::string*>(object));
    return 1;
}
inline int64_t NoSize(void*) {
    return 0;
}
inline void FreeName(void* object) {
    delete static_cast<std::string*>(object);
}
inline void Change(const std::string& name) {
    auto* object = new std::string(name);
    if (!PushUndo(cWString(u"change"), object, LogUndo, LogRedo, NoSize, FreeName))
        delete object;
}

inline const cWString& UndoLogNumberText(uint32_t id) {
    static std::map<uint32_t, cWString> texts;
    cWString& text = texts[id];
    text = cWString::Format(u"T%u", id);
    return text;
}
