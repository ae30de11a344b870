#pragma once
// Test support for the file readers: the warnings they show, captured as narrow text while a capture lives, with the
// localised texts their messages are built from.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"

class cReaderWarnings {
public:
    // Texts: the localised texts by id (2350 "Damaged", 2364 "Cannot create", ...); any other id reads empty.
    explicit cReaderWarnings(std::vector<std::pair<uint32_t, cWString>> texts) {
        Messages().clear();
        Texts() = std::move(texts);
        nBase::nUserInteraction::SetWarningHook(&Capture);
        nBase::nUserInteraction::SetLocalizedTextHook(&Text);
    }
    ~cReaderWarnings() {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
    }
    cReaderWarnings(const cReaderWarnings&) = delete;
    cReaderWarnings& operator=(const cReaderWarnings&) = delete;

    static std::vector<std::string>& Messages() {
        static std::vector<std::string> messages;
        return messages;
    }

private:
    static std::vector<std::pair<uint32_t, cWString>>& Texts() {
        static std::vector<std::pair<uint32_t, cWString>> texts;
        return texts;
    }
    static void Capture(const cWString& message, const cWString&) {
        Messages().emplace_back(cNarrowText(message).View());
    }
    static const cWString& Text(uint32_t id) {
        static const cWString empty;
        for (const auto& [textId, text] : Texts())
            if (textId == id)
                return text;
        return empty;
    }
};
