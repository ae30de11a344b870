#pragma once
// Registers each colour sub-panel of the program under its mode; called once at start-up, before the settings load.
void RegisterBuiltInColorSubPanels();
