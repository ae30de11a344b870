#pragma once
// Progress reports of long operations: the plain calls (OpenProgress, UpdateProgress, CloseProgress) and nested
// gauges that serve the progress-bar hook of the user-interaction hooks. All open gauges share one progress window
// that shows their combined fraction; the status bar shows the title and the percentage. The same calls report
// whether the user asked to stop (Escape, Space or Delete). User-interface thread only.
#include <cstdint>

#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"

class cAIRequester;

// A progress gauge. Gauges nest: each inner gauge's fraction counts as a fraction of one step of the gauge around
// it. Gauges are destroyed in the reverse order of their creation.
class cAIGauge : public nBase::nUserInteraction::cProgressBarInterface {
public:
    cAIGauge(const cWString& title, bool showNow, bool statusBarOnly);
    ~cAIGauge() override;
    cAIGauge(const cAIGauge&) = delete;
    cAIGauge& operator=(const cAIGauge&) = delete;

    void SetTitle(const cWString& title) override;
    void Show() override;
    void Hide() override;
    // Stores at least 1.
    void SetTotal(int32_t total) override;
    // Stores the position and updates the display; true when the user asked to stop.
    bool SetPosition(int32_t position) override;
    bool Step();
    // Recorded only.
    void SetSubRange(int32_t first, int32_t second);

    const cWString& GetTitle() const { return mTitle; }
    int32_t GetTotal() const { return mTotal; }
    int32_t GetPosition() const { return mPosition; }
    bool IsShown() const { return mShown != 0; }

private:
    cWString mTitle;
    uint8_t mShown = 0;
    int32_t mTotal = 1;
    int32_t mSavedCursor = 0;
    int32_t mPosition = 0;
    int32_t mSubRangeFirst = 0;
    int32_t mSubRangeSecond = 0;
};

// The factory of the user-interaction progress-bar hook: an untitled gauge, not shown. The caller deletes it.
nBase::nUserInteraction::cProgressBarInterface* CreateProgressGauge();

// The plain calls. While suppressed (a live gauge or a suspension) OpenProgress and CloseProgress do nothing and
// UpdateProgress only returns the stop flag. No window opens while the gauge option is off
// (IsProgressWindowEnabled, shell/program_settings.h); the status bar still shows the progress.
void OpenProgress(const cWString& text);
// Draws position / total (only when it moved by half a percent) and returns the stop flag.
int32_t UpdateProgress(int32_t position, int32_t total);
void CloseProgress();
void SuspendProgress();
void ResumeProgress();
// Ends every suppression and closes the progress (recovery after an operation that did not close its progress).
void ResetProgress();
bool IsProgressStopped();
void ClearProgressStop();
bool IsProgressWindowOpen();
void LowerProgressWindow();
void RaiseProgressWindow();

// The progress window, or null.
cAIRequester* GetProgressWindow();
int32_t GetProgressSuppression();
// True while a gauge lives, the progress window is open or progress goes to the status bar only: the status-bar
// texts of that time are progress reports.
bool IsProgressReporting();

// The message window shown while the screen is locked: one static line per line of text, no title bar.
void ShowLockMessage(const cWString& text);
void CloseLockMessage();
cAIRequester* GetLockMessageWindow();
