#pragma once
#include <cstdint>

// The bookmarks of the current clip (its sorted frame list without duplicates) as the actions edit and follow them,
// and the search for marked images. Each works on the current clip; without one nothing happens.

// With an active image selection every frame of the selection's range, else the current frame alone: set adds the
// frames that are not bookmarks yet, clear removes those that are, toggle does one or the other frame by frame.
// Each ends by refreshing the layer panel's content.
void SetBookmarks();
void ClearBookmarks();
void ToggleBookmarks();
// Removes every bookmark; with none nothing happens (not even the refresh).
void ClearAllBookmarks();
// The next bookmark after the current frame (after the last bookmark, when the current frame is one, the first);
// nothing when every bookmark lies below the current frame. A single bookmark is always the target.
void GoToNextBookmark();
// The previous bookmark; at the first bookmark the frame stays there; nothing when every bookmark lies above.
void GoToPreviousBookmark();

// Image marks: 1 to 12 a mark, 13 any mark, 0 the mark of the current image (the current layer's image at the
// current frame). Goes to the next (previous) image with that mark, as the image-mark wrap options direct.
void GoToNextImageMark(uint32_t mark);
void GoToPreviousImageMark(uint32_t mark);

// The mark (0: none) of the current image, or of every frame of the image selection when it lies on the current
// layer; toggling takes the selection whenever one is active. Each is one undo step.
void SetCurrentImageMarks(uint32_t mark);
void ToggleCurrentImageMarks();
// Removes every image mark of every layer of the current clip.
void ClearEveryImageMark();
