#pragma once
// The instance-rename options dialog: prefix and suffix around the running number, and which present names are
// replaced (empty names, names of digits, all other names). It edits its own copy of the options; the caller reads
// `accepted` after it returned and stores the copy. User-interface thread only.
#include <cstdint>

#include "document/layers/instance_names.h"

class cAIRequester;

class cInstanceRenameDialog {
public:
    explicit cInstanceRenameDialog(const cInstanceRenameOptions& options) : options(options) {}

    // Builds the window when there is none and runs it modally.
    void Open();
    // The window's events; answers 1.
    int64_t HandleEvent(uint32_t code, void* data);

    cAIRequester* window = nullptr;
    bool accepted = false;
    cInstanceRenameOptions options;

private:
    void Refresh();
    void Close(bool accept);
};

// Gadgets.
inline constexpr int32_t kRenamePrefix = 11;
inline constexpr int32_t kRenameSuffix = 13;
inline constexpr int32_t kRenameEmpty = 15;
inline constexpr int32_t kRenameDigits = 17;
inline constexpr int32_t kRenameOther = 19;
inline constexpr int32_t kRenameOk = 21;
inline constexpr int32_t kRenameCancel = 22;

// The options shown in the dialog; true when accepted, with the options as the user left them.
bool AskInstanceRenameOptions(cInstanceRenameOptions& options);
