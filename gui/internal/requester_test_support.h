#pragma once
// Test support for requesters: the window list as the tests see it.
#include <gtest/gtest.h>

#include <vector>

#include "gui/requester.h"

// The window list from back to front, checking both directions of its links.
inline std::vector<cAIRequester*> WindowList() {
    std::vector<cAIRequester*> list;
    cAIRequester* previous = nullptr;
    for (cAIRequester* r = GetBackRequester(); r != nullptr; r = r->mFrontLink) {
        EXPECT_EQ(r->mBackLink, previous);
        list.push_back(r);
        previous = r;
    }
    EXPECT_EQ(GetFrontRequester(), previous);
    return list;
}
