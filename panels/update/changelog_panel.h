#pragma once
// The change-log panel: the versions of the last update check in a choice list, and the change entries of the chosen
// version as text under its web link. The help menu makes it, opens it (the call returns when it is closed) and
// deletes it.
#include <cstdint>

class cAIRequester;
class cChangeLog;
class cWString;

class cPanelChangelog {
public:
    // Gadgets of the panel's window.
    static constexpr int32_t kVersionList = 10;
    static constexpr int32_t kLinkGadget = 11;
    static constexpr int32_t kEntriesArea = 12;

    explicit cPanelChangelog(cChangeLog* model);
    virtual ~cPanelChangelog();
    cPanelChangelog(const cPanelChangelog&) = delete;
    cPanelChangelog& operator=(const cPanelChangelog&) = delete;

    // Opens the window and runs it modally until it is closed; nothing when it is already open.
    void Open();
    void Build();
    static int64_t OnEvent(cAIRequester* requester, uint32_t code, void* data);

    // The text the panel shows for the chosen version's entries.
    static cWString EntriesText(const cChangeLog& model, int32_t section);

    cAIRequester* Window() const { return mRequester; }
    int32_t Selected() const { return mSelected; }

private:
    cChangeLog* mModel;
    cAIRequester* mRequester = nullptr;
    int32_t mSelected = 0;
};
