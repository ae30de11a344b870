#include "network/utf8_validation.h"

#include <gtest/gtest.h>

TEST(Utf8ValidationTest, AcceptsWellFormedSequencesAndRejectsBrokenOnes) {
    struct cCase {
        const char* text;
        bool valid;
    };
    const cCase cases[] = {
        {"", true},
        {"plain ASCII 123", true},
        {"caf\xC3\xA9", true},      // two-byte form
        {"\xE2\x82\xAC 5", true},   // three-byte form
        {"\xF0\x9F\x98\x80", true}, // four-byte form
        {"caf\xE9", false},         // a Windows-1252 letter: lead byte without continuation
        {"\xC3", false},            // cut at the end of the text
        {"\xE2\x82", false},        // three-byte form missing its last byte
        {"\x80 stray continuation", false},
        {"\xC3\x41", false},             // lead byte followed by ASCII
        {"\xF8\x88\x80\x80\x80", false}, // five-byte form does not exist
        {"\xFF", false},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(IsValidUTF8(c.text), c.valid) << "case: " << c.text;
    }
    EXPECT_TRUE(IsValidUTF8(nullptr));
}
