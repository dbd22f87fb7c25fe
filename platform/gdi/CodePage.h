// Windows code pages through iconv.
#pragma once

#include <string>

// iconv's name of a Windows code page ("CP1252", "CP932", "MACINTOSH" for 10000).
std::string CodePageName(int CodePage);
// Bytes of a code page as UTF-16 or UTF-32; false when the code page is
// unknown or the bytes are not valid in it.
bool CodePageToUtf16(int CodePage, const std::string &Bytes, std::u16string &Text);
bool CodePageToUtf32(int CodePage, const std::string &Bytes, std::u32string &Text);
// The code pages of two bytes a character for most of their characters.
bool IsDoubleByteCodePage(int CodePage);
// Every letter the code page can encode, ascending.
const std::u32string &CodePageLetters(int CodePage);
