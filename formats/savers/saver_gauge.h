#pragma once
#include <cstdint>

#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"

// The progress gauge of a save: a title, a total, and a position that reports a stop request. Shows nothing where no
// progress bar can be made.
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
    bool Set(int32_t position) { return bar != nullptr && bar->SetPosition(position); }

private:
    nBase::nUserInteraction::cProgressBarInterface* bar = nullptr;
};
