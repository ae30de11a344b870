#pragma once
// The one notice of every entry (an action, a button, a command) whose operation is not in the program yet.
#include "foundation/wide_string.h"

// "<name>: not available yet", or "This action is not available yet" without a name.
cWString NotAvailableYetText(const cWString& name);
// Shows that text on the information bar; nothing while there is no information bar.
void ShowNotAvailableYet(const cWString& name);
