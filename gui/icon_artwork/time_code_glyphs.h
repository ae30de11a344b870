#pragma once
#include <cstdint>
#include <filesystem>

// The digit pictures of drawn time codes, "TimeCode-0.dip" to "TimeCode-9.dip", "TimeCode-SemiColon.dip" and
// "TimeCode-Dot.dip": white strokes with a dark outline on transparency, all kTimeCodeGlyphHeight pixels high, the
// digits kTimeCodeDigitWidth wide, colon and dot kTimeCodeMarkWidth. A composed time code (2 pixels above and below)
// is then 30 pixels high. True when every file was written.
inline constexpr int32_t kTimeCodeGlyphHeight = 26;
inline constexpr int32_t kTimeCodeDigitWidth = 14;
inline constexpr int32_t kTimeCodeMarkWidth = 6;
bool WriteTimeCodeGlyphs(const std::filesystem::path& folder);
