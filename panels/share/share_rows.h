#pragma once
// The rows of the share-services manager panel: a small child window for each listed user and for each file job of
// the selected users, created, moved, drawn and deleted on the panel's request. A user row shows the user's presence,
// name and pending offers and selects users or opens their menu; a job row shows the transfer's kind, file, progress
// and start, with the buttons that accept, refuse, cancel or open it.
#include <cstdint>

#include "foundation/wide_string.h"

class cAIRequester;
class cShareFileJob;
class cShareUser;
struct cIntRect;

namespace nShareRows {

inline constexpr int32_t kUserRowHeight = 21;
inline constexpr int32_t kJobRowHeight = 61;
inline constexpr uint32_t kRowFlags = 0x40000E;

// Gadgets of a user row.
inline constexpr int32_t kUserIcon = 1;
inline constexpr int32_t kUserName = 2;
inline constexpr int32_t kUserCount = 3;
// Gadgets of a job row.
inline constexpr int32_t kJobIcon = 2;
inline constexpr int32_t kJobHeading = 3;
inline constexpr int32_t kJobProgress = 4;
inline constexpr int32_t kJobCancel = 5;
inline constexpr int32_t kJobOpen = 6;
inline constexpr int32_t kJobSendStarted = 6;
inline constexpr int32_t kJobAccept = 7;
inline constexpr int32_t kJobRefuse = 8;
inline constexpr int32_t kJobReceiveStarted = 9;
inline constexpr int32_t kJobSeparator = 100;

// A user's row: made in the panel's gadget at the rectangle (interface units, the panel's inner coordinates; the row
// takes the place relative to the gadget), moved by an offset in pixels, drawn, deleted.
void CreateUserRow(cShareUser& user, cAIRequester* panel, int32_t gadgetId, const cIntRect& rect);
void MoveUserRow(cShareUser& user, int32_t dx, int32_t dy);
void DeleteUserRow(cShareUser& user);
void DrawUserRow(cShareUser& user);
// Receive jobs that are neither accepted, cancelled nor failed.
int32_t CountPendingOffers(const cShareUser& user);

// A file job's row, the same way; a job of another kind has no row (height 0).
void CreateJobRow(cShareFileJob& job, cAIRequester* panel, int32_t gadgetId, const cIntRect& rect);
void MoveJobRow(cShareFileJob& job, int32_t dx, int32_t dy);
void DeleteJobRow(cShareFileJob& job);
void DrawJobRow(cShareFileJob& job);
// The text of the progress line: the percentage with one decimal, or the state once the job has one.
cWString JobProgressText(const cShareFileJob& job);
bool IsReceiving(const cShareFileJob& job);

} // namespace nShareRows
