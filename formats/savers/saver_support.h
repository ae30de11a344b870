#pragma once
// What the savers share: writing a file beside its target that replaces the target only when complete, and the
// progress gauge of a save.
#include <cstdint>

#include "formats/codecs/safe_save_file.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"

// Writes through a writer given as a function of the temporary file's name (true when written): a temporary file
// beside the target, renamed over it when complete; the target is untouched otherwise.
template <typename tWrite> bool WriteSafelyWith(const cWString& target, tWrite write) {
    if (target.IsEmpty())
        return false;
    cSafeSaveFile file;
    if (!file.Open(cFilePath(target)))
        return false;
    if (!write(file.TemporaryPath().c_str())) {
        file.Discard();
        return false;
    }
    return file.Commit();
}

// Notes that a gauge of a save reported a stop (WasSaverStopped, formats/savers/file_format_saver.h).
void NoteSaverStop();

// The progress gauge of a save: a title, a total, and a position that reports a stop request.
class cSaverGauge {
public:
    cSaverGauge(uint32_t title, int32_t total) {
        if (nBase::nUserInteraction::CreateProgressBar(bar) != nullptr) {
            bar->SetTitle(nBase::nUserInteraction::LocalizedText(title));
            bar->SetTotal(total);
            bar->Show();
        }
    }
    ~cSaverGauge() {
        if (bar != nullptr)
            bar->Hide();
        delete bar;
    }
    cSaverGauge(const cSaverGauge&) = delete;
    cSaverGauge& operator=(const cSaverGauge&) = delete;
    // True when the user asked to stop.
    bool Set(int32_t position) {
        const bool stop = bar != nullptr && bar->SetPosition(position);
        if (stop)
            NoteSaverStop();
        return stop;
    }

private:
    nBase::nUserInteraction::cProgressBarInterface* bar = nullptr;
};
