#pragma once
// The script commands that tell scripts where the program's folders are, copy files into the configuration set, set
// how alpha is read and written, and hold off the disk block store's background flushing.
#include "script/command_dispatcher.h"

// cv_getpath <word>: the folder the word names (compared over its first characters, any case): "Home" the documents
// folder; "Temp" the temporary folder; "Plugin" the folder holding the plug-ins folder; "Tolvex" or "Elemen" the
// installation's script folder; "Config" the configuration set folder; anything else the installation folder.
// Every folder but the documents folder is answered with back slashes and one trailing back slash.
void CvGetPath(cCommandContext& context, const cWString& arguments);
// cv_gethostpath: the installation folder; cv_gettemppath: the temporary folder (arguments ignored).
void CvGetHostPath(cCommandContext& context, const cWString& arguments);
void CvGetTempPath(cCommandContext& context, const cWString& arguments);
// cv_copytoconfig <source> <name>: copies the file or folder into the configuration set folder under the name; a
// folder that cannot be copied whole is copied entry by entry. No answer.
void CvCopyToConfig(cCommandContext& context, const cWString& arguments);
// cv_alphaloadmode [name] and cv_alphasavemode [name]: answer the mode's name as it was, then set the named one.
void CvAlphaLoadMode(cCommandContext& context, const cWString& arguments);
void CvAlphaSaveMode(cCommandContext& context, const cWString& arguments);
// cv_lockcacheflush and cv_unlockcacheflush: one more or one fewer hold on the disk block store's background
// writing (never below none). No answer.
void CvLockCacheFlush(cCommandContext& context, const cWString& arguments);
void CvUnlockCacheFlush(cCommandContext& context, const cWString& arguments);
