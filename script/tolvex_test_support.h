#pragma once
// Test support for the interpreter: scripts written into a private folder, run through RunScript, and every text
// the interpreter shows (messages, print lines) captured from the Warning hook as UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "platform/testing/temp_folder.h"
#include "platform/wide_text.h"
#include "script/tolvex.h"

class cTolvexTest : public ::testing::Test {
protected:
    static std::vector<std::string>& Shown() {
        static std::vector<std::string> shown;
        return shown;
    }

    static void Capture(const cWString& message, const cWString& /*buttonLabel*/) {
        Shown().push_back(std::string(cNarrowText(message, true).View()));
    }

    void SetUp() override {
        ASSERT_FALSE(mFolder.Path().empty());
        Shown().clear();
        nBase::nUserInteraction::SetWarningHook(&Capture);
    }

    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        SetScriptLimits(cScriptLimits{});
        SetScriptUserBreakTest(nullptr);
        SetScriptCommandRunner(nullptr);
    }

    // Writes a file of the private folder (sub-folders are made) and returns its path.
    std::string Write(const std::string& name, const std::string& content) {
        const std::string path = mFolder / name;
        const size_t slash = name.rfind('/');
        if (slash != std::string::npos) {
            std::filesystem::create_directories(mFolder / name.substr(0, slash));
        }
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    static std::u16string Wide(const std::string& text) {
        std::u16string wide(text.size() + 1, u'\0');
        wide.resize(nWideText::Utf8ToUtf16(text.data(), text.size(), wide.data(), wide.size()));
        return wide;
    }

    // Runs the text as RunScript receives it and returns what was shown.
    std::vector<std::string> RunText(const std::string& text) {
        Shown().clear();
        RunScript(Wide(text).c_str());
        return Shown();
    }

    // Writes the script as "main.tlx" and runs it with the argument text.
    std::vector<std::string> Run(const std::string& script, const std::string& arguments = "") {
        const std::string path = Write("main.tlx", script);
        return RunText("\"" + path + "\" " + arguments);
    }

    // What one script shows, joined by "|".
    std::string RunJoined(const std::string& script, const std::string& arguments = "") {
        std::string joined;
        for (const std::string& text : Run(script, arguments)) {
            joined += (joined.empty() ? "" : "|") + text;
        }
        return joined;
    }

    // The report of a failing line of main.tlx.
    std::string Report(int line, const std::string& message, const std::string& text,
                       const std::string& file = "main.tlx") {
        return mFolder / file + "\nLINE " + std::to_string(line) + "\n" + message + "\n" + text;
    }

    cTempFolder mFolder;
};

// A script and the texts it shows, joined by "|".
struct cScriptCase {
    const char* script;
    const char* shown;
};
