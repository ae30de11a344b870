#pragma once
// Test support: helpers several of the main window's tests share: a script command run to its answer, a project's
// identifier as text, plain tools for the tool slots, interface texts that are their own numbers, and a pixel as
// text.
#include <cstdint>
#include <map>
#include <string>

#include "document/document.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "script/command_dispatcher.h"
#include "tools/framework/tool.h"

inline std::string Cmd(const std::string& text) {
    return Narrow(RunCommandToString(Wide(text)));
}

inline std::string ProjectId(const cStoryboard* project) {
    return Narrow(project->GetUniqueId().ToText());
}

inline void FreeTestTool(cTool* tool, int32_t /*flags*/) {
    delete tool;
}

// A tool with the default bodies only.
inline cTool* MakePlainTool() {
    auto* tool = new cTool;
    InitToolBase(tool);
    tool->Free = FreeTestTool;
    return tool;
}

// Every interface text is its number, so that tests see which text a window shows.
inline const cWString& IdText(uint32_t identifier) {
    static std::map<uint32_t, cWString> texts;
    auto found = texts.find(identifier);
    if (found == texts.end())
        found = texts.emplace(identifier, Wide(std::to_string(identifier))).first;
    return found->second;
}

inline std::string RgbaText(cRGBAPixel c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}
