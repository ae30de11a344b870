#pragma once
// Notifications: small borderless requesters with a few lines of text and links, either anchored to a gadget with
// an arrow pointing at it, or stacked at the top centre of the monitor under the pointer. Any click closes one; a
// click on a link first opens it in the web browser.
#include <cstdint>

#include "foundation/pointer_array.h"
#include "foundation/wide_string.h"

class cAIRequester;

namespace nAITools {

class cNotification {
public:
    // The lines of a notification: owned items.
    class cContent {
    public:
        // One line: creates its gadget and may consume events.
        class cInput {
        public:
            virtual ~cInput() = default;
            virtual cInput* Clone() const = 0;
            // Interface units.
            virtual int32_t Width() const = 0;
            virtual int32_t Height() const = 0;
            // Creates the line's gadget at the rectangle (interface units).
            virtual void CreateGadget(cAIRequester* requester, int32_t id, int32_t x, int32_t y, int32_t width,
                                      int32_t height) = 0;
            // Non-zero when the item consumed the event.
            virtual int32_t Event(cAIRequester* requester, uint32_t code, void* data) = 0;
        };

        cContent() = default;
        ~cContent();
        cContent(const cContent&) = delete;
        cContent& operator=(const cContent&) = delete;

        // One text line per "\n"-separated piece.
        void AddText(const cWString& text);
        void AddUrl(const cWString& url, const cWString& label);
        void Clear();
        int32_t Count() const { return mItems.Count(); }
        cInput* Item(int32_t index) const { return static_cast<cInput*>(mItems[index]); }

        cPointerArray mItems; // of cInput*, owned
    };

    cNotification() = default;
    ~cNotification();
    cNotification(const cNotification&) = delete;
    cNotification& operator=(const cNotification&) = delete;

    // Deletes the requester and every item and leaves the open list.
    void Close();
    // Shows the content next to the anchor (screen pixels); 0. Does nothing while already open.
    int32_t ShowAt(int32_t x, int32_t y, int32_t width, int32_t height, int32_t preferred, const cContent& content);
    int32_t ShowAtGadget(cAIRequester* requester, int32_t id, int32_t preferred, const cContent& content);
    // Shows the content at the top centre of the monitor under the pointer, below the open notifications.
    int32_t Notify(int32_t preferred, const cContent& content);

    cAIRequester* mRequester = nullptr;
    bool mArrow = true;
    int32_t mPlacement = 0;
    cContent mContent;
};

class cInputText : public cNotification::cContent::cInput {
public:
    cInputText(const cWString& text) : mText(text) {}
    cInput* Clone() const override;
    int32_t Width() const override;
    int32_t Height() const override { return 17; }
    void CreateGadget(cAIRequester* requester, int32_t id, int32_t x, int32_t y, int32_t width,
                      int32_t height) override;
    int32_t Event(cAIRequester*, uint32_t, void*) override { return 0; }

    int32_t mGadgetId = 0;
    cWString mText;
};

class cInputUrl : public cNotification::cContent::cInput {
public:
    cInputUrl(const cWString& url, const cWString& label) : mUrl(url), mLabel(label) {}
    cInput* Clone() const override;
    int32_t Width() const override;
    int32_t Height() const override { return 17; }
    void CreateGadget(cAIRequester* requester, int32_t id, int32_t x, int32_t y, int32_t width,
                      int32_t height) override;
    int32_t Event(cAIRequester* requester, uint32_t code, void* data) override;

    int32_t mGadgetId = 0;
    cWString mUrl;
    cWString mLabel;
};

} // namespace nAITools

// The top-left corner of a popup of pw x ph at a placement (0..15) around the anchor rectangle.
void CalloutPosition(int32_t placement, int32_t ax, int32_t ay, int32_t aw, int32_t ah, int32_t pw, int32_t ph,
                     int32_t* x, int32_t* y);
// Tries the candidates of the preferred placement on the monitor holding the anchor; the placement used.
int32_t PlaceCallout(int32_t ax, int32_t ay, int32_t aw, int32_t ah, int32_t preferred, int32_t pw, int32_t ph,
                     int32_t* x, int32_t* y);
// The open top-of-screen notifications.
const cPointerArray& OpenNotifications();
