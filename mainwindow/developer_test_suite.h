#pragma once
// The developer test suite: a registry of developer tests grouped by category, its launcher window (opened from the
// hidden diagnostics menu) and the preferences test window, which writes and reads registry values by hand through
// the registry helpers. A test is a function that answers true for success; interactive tests open windows and are
// left out of "Run All Selfcontained Tests". The program registers one test at start-up: nBase.nPreferences/Test001,
// interactive, which opens the preferences test window.
#include <cstdint>

#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"

class cAIRequester;

using tDeveloperTest = bool (*)();

// Appends a record holding copies of the texts; nothing without a function. Records stay in registration order.
void RegisterTest(const cWString& category, const cWString& name, bool interactive, tDeveloperTest function);
// The distinct categories in order of first registration; empty when nothing is registered.
cWStringList ListTestCategories();
// The names of the category's tests in registration order.
cWStringList ListTests(const cWString& category);
// False when there is no such test.
bool IsTestInteractive(const cWString& category, const cWString& name);
// Runs the first test of that category and name (exact comparison); false when there is none.
bool RunTest(const cWString& category, const cWString& name);
// Back to the start state: only the program's own test registered (tests).
void ResetTestRegistry();

// Builds the launcher window and runs it modally; returns when it is closed.
//   "What's this ?!?!" (1000) shows a joke and closes the window; "Save OpenGL Capabilities" (1002) says OpenGL is
//   not implemented; "Run All Selfcontained Tests" (1003) runs every test that is not interactive, naming each
//   failure at once, then shows how many ran, succeeded and failed. Per category i a separator (2001 + i) and per
//   test j of it a button "category/name" (1000000 + 1000 i + j) that runs it and tells how it went.
void OpenTestSuiteLauncher();
void ShowOpenGLNotImplemented();

// Builds the preferences test window ("Crashing the preferences :)") and runs it modally; returns when it is closed.
void OpenPreferencesTestWindow();
// Its event callback: on a released gadget (event 201) 1000 shows the joke and closes the window, 1001 / 1002 write
// and read a preference, 1003 / 1004 a value of the user's file only ('cuch'), 1007 / 1008 a value of the machine
// file first ('auch'); other gadgets and events do nothing. Answers 1.
int64_t PreferencesTestWindowEvent(cAIRequester* requester, uint32_t code, void* data);

// The hand tests: ask "Key : " (and "Value : ") in narrow text requests and store or read the value under that key
// in the registry sub key "test". Unconfirmed requests count with their text as it stands (empty unless typed). A
// read shows "Value read back >value<", or "Key not found" when nothing (or the placeholder "**********") is stored.
void TestWriteRegistryValue(int32_t hive);
void TestReadRegistryValue(int32_t hive);
void TestWritePreference();
void TestReadPreference();
