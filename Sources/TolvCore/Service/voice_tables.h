// Generated from the voice punctuation tables.
#pragma once

#include <array>

namespace tolv::core::voice_tables {

// Marks that the NONE style turns into spaces.
inline constexpr std::array<char32_t, 45> kRemovable = {0x002C, 0x002E, 0x0021, 0x003F, 0x003B, 0x003A, 0x3001, 0xFF0C, 0x3002, 0xFF01, 0xFF1F, 0xFF1B, 0xFF1A, 0x0022, 0x0027, 0x201C, 0x201D, 0x2018, 0x2019, 0x0028, 0x0029, 0xFF08, 0xFF09, 0x300A, 0x300B, 0x300C, 0x300D, 0x2026, 0x2014, 0xFF0D, 0x00B7, 0x00AB, 0x00BB, 0x0F0D, 0x0F0E, 0x1802, 0x1803, 0x1804, 0x1805, 0x060C, 0x061B, 0x061F, 0x06D4, 0xFE15, 0xFE16};

// Marks dropped from the end of dictated text.
inline constexpr std::array<char32_t, 23> kTrailing = {0x002E, 0x0021, 0x003F, 0x002C, 0x003B, 0x003A, 0x3002, 0xFF01, 0xFF1F, 0xFF0C, 0xFF1B, 0xFF1A, 0x3001, 0x060C, 0x061B, 0x061F, 0x0F0D, 0x0F0E, 0x1802, 0x1803, 0x1804, 0xFE15, 0xFE16};

struct NativeMapRow {
  char32_t from;
  // Per language column (bo, mvf, mn_cyrl and latin, ug and kk_arab, zh): the
  // replacement in UTF-8, "" to drop the mark, or nullptr when the mark stays.
  std::array<const char*, 5> to;
};

inline constexpr std::array<NativeMapRow, 13> kNativeMap = {{
    {0x002C, {"", "\xe1\xa0\x82", nullptr, "\xd8\x8c", "\xef\xbc\x8c"}},
    {0xFF0C, {"", "\xe1\xa0\x82", "\x2c", "\xd8\x8c", nullptr}},
    {0x3001, {"", "\xe1\xa0\x82", "\x2c", "\xd8\x8c", nullptr}},
    {0x002E, {"\xe0\xbc\x8d", "\xe1\xa0\x83", nullptr, nullptr, "\xe3\x80\x82"}},
    {0x3002, {"\xe0\xbc\x8d", "\xe1\xa0\x83", "\x2e", "\x2e", nullptr}},
    {0x003F, {"\xe0\xbc\x8d", "\xef\xb8\x96", nullptr, "\xd8\x9f", "\xef\xbc\x9f"}},
    {0xFF1F, {nullptr, "\xef\xb8\x96", "\x3f", "\xd8\x9f", nullptr}},
    {0x0021, {"\xe0\xbc\x8d", "\xef\xb8\x95", nullptr, nullptr, "\xef\xbc\x81"}},
    {0xFF01, {nullptr, "\xef\xb8\x95", "\x21", "\x21", nullptr}},
    {0x003B, {"\xe0\xbc\x8d", "\xe1\xa0\x84", nullptr, "\xd8\x9b", "\xef\xbc\x9b"}},
    {0xFF1B, {nullptr, "\xe1\xa0\x84", "\x3b", "\xd8\x9b", nullptr}},
    {0x003A, {nullptr, "\xe1\xa0\x84", nullptr, nullptr, "\xef\xbc\x9a"}},
    {0xFF1A, {nullptr, "\xe1\xa0\x84", "\x3a", "\x3a", nullptr}},
}};

}  // namespace tolv::core::voice_tables
