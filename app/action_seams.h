#pragma once

// Gives the actions of the main window the program's own windows and helpers: the new-layer preset panel and the
// browser for web addresses. Called once at start-up; seams installed by others are kept.
void InstallActionSeams();
