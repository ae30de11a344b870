#pragma once
// The four rooms as the room menus list them: the names the rooms are switched by, and the actions that switch
// to them.

inline constexpr const char16_t* kRoomNames[4] = {u"Room-1", u"Room-2", u"Room-3", u"Room-4"};
inline constexpr const char* kRoomActions[4] = {"Room1", "Room2", "Room3", "Room4"};
