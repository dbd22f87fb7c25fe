// Base64 with the standard alphabet and "=" padding, without line breaks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::string Base64Encode(const std::uint8_t *Data, std::size_t Length);
inline std::string Base64Encode(const std::vector<std::uint8_t> &Data) { return Base64Encode(Data.data(), Data.size()); }
// Characters outside the alphabet are skipped; decoding stops at the first "=".
std::vector<std::uint8_t> Base64Decode(const std::string &Text);
