#pragma once
// The share services in the running program: their start and end with the application, the share users of the
// Project and Clip menus' "Send To", the share button of the main tool bar, and what a peer sends that the program
// opens (received clips) or shows (problems with a peer's bytes).
#include <cstdint>

#include "foundation/wide_string.h"

// Installs the share services' hooks (tool bar button, notification sound, problem notices, received clips).
void InstallShareLinks();

// The application's start and end of the share services: the stored users, the two servers, going online; and
// writing the users, going offline, releasing everything.
void StartShareServicesOfProgram();
int32_t CountShareUsersOfProgram();
void WriteShareUserOfProgram(int32_t index, const cWString& section);
void StopShareServicesOfProgram();

// The menus' view of the users, by position in the manager's list: the state bits (2 online, 4 takes files) and the
// name; the search for share servers; sending the current document (clip false) or the current clip to user n.
int32_t CountMenuShareUsers();
uint32_t GetMenuShareUserState(int32_t index);
cWString GetMenuShareUserName(int32_t index);
void SearchShareServersFromMenu();
int32_t SendCurrentToShareUser(int32_t index, bool clip);

// True when a user holds an incoming transfer that is neither completed, cancelled nor failed (the tool bar's share
// button then shows it).
bool HasNewShareItem();
