#pragma once
// The script commands of the paper textures: cv_paper <settings text> applies the settings, cv_paperinfo answers
// them, cv_paperenum <index> answers the name of the index-th paper (empty outside the list), and
// cv_paperfrombrush <name> writes the custom brush as a new paper.

void InstallPaperCommands();
