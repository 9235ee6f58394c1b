/*
 * Looks up keys of a fixed table by their code or by a character they type; both functions scan it
 * from the start and return a copy of the first match, or none.
 */
#include "Platform/InputMethod/us_keyboard.h"

#include <algorithm>
#include <array>

namespace tolv::platform {
namespace {

// The size must equal the number of rows: a missing row would leave a zero-filled key, which would
// then answer for the character '\0'.
constexpr std::array<UsKey, 52> kKeys{{
    {0, 'a', 'A'},   {1, 's', 'S'},   {2, 'd', 'D'},   {3, 'f', 'F'},    {4, 'h', 'H'},   {5, 'g', 'G'},
    {6, 'z', 'Z'},   {7, 'x', 'X'},   {8, 'c', 'C'},   {9, 'v', 'V'},    {11, 'b', 'B'},  {12, 'q', 'Q'},
    {13, 'w', 'W'},  {14, 'e', 'E'},  {15, 'r', 'R'},  {16, 'y', 'Y'},   {17, 't', 'T'},  {18, '1', '!'},
    {19, '2', '@'},  {20, '3', '#'},  {21, '4', '$'},  {22, '6', '^'},   {23, '5', '%'},  {24, '=', '+'},
    {25, '9', '('},  {26, '7', '&'},  {27, '-', '_'},  {28, '8', '*'},   {29, '0', ')'},  {30, ']', '}'},
    {31, 'o', 'O'},  {32, 'u', 'U'},  {33, '[', '{'},  {34, 'i', 'I'},   {35, 'p', 'P'},  {36, '\r', '\r'},
    {37, 'l', 'L'},  {38, 'j', 'J'},  {39, '\'', '"'}, {40, 'k', 'K'},   {41, ';', ':'},  {42, '\\', '|'},
    {43, ',', '<'},  {44, '/', '?'},  {45, 'n', 'N'},  {46, 'm', 'M'},   {47, '.', '>'},  {48, '\t', '\t'},
    {49, ' ', ' '},  {50, '`', '~'},  {51, '\x7f', '\x7f'}, {53, '\x1b', '\x1b'},
}};

}  // namespace

std::optional<UsKey> usKeyByCode(std::uint16_t keyCode) {
  const auto* found = std::find_if(kKeys.begin(), kKeys.end(), [&](const UsKey& key) { return key.keyCode == keyCode; });
  if (found == kKeys.end()) return std::nullopt;
  return *found;
}

// Either side of a key matches, so '1' and '!' both give key 18, and the result does not say which
// side it was. Key code 0 is a real key ('a'), so test the optional and not the code.
std::optional<UsKey> usKeyTyping(char character) {
  const auto* found = std::find_if(kKeys.begin(), kKeys.end(), [&](const UsKey& key) {
    return key.unshifted == character || key.shifted == character;
  });
  if (found == kKeys.end()) return std::nullopt;
  return *found;
}

}  // namespace tolv::platform
