#pragma once
// The effect-stack panel joined to the running program: the built-in filters are registered, the panel and its
// stack are made, each clip keeps the stack in its settings (stored when the clip is saved or left, read back when it
// becomes current), the shown panel's idle turn records each change of the stack in the current clip's stack
// history, and the script commands and actions that open and close the panel reach it.

void InstallEffectStackLinks();
// Takes the clip storage back and frees the panel (end of the run, tests).
void UninstallEffectStackLinks();

// The panel shown with its preview on ("OpenEffectPanel", cv_stackopen) and closed ("CloseEffectPanel",
// cv_stackclose); nothing before the links are installed.
void OpenEffectStackPanel();
void CloseEffectStackPanel();
