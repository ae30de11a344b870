#pragma once
// The fill tool's script arguments: key and value pairs change its settings and the fill maps, and the answer holds
// the value each changed key had before, in the same syntax, so that running the answer undoes the change. The single
// argument "backup" answers a whole command line that restores the tool. User-interface thread only.

class cTool;
class cWString;

// The ParseScriptArgs slot of the fill tool. The answer is emptied first. An open panel follows the changes.
void ParseFillScriptArgs(cTool* tool, const cWString& arguments, cWString& answer);
