/*
 * Converts Windows code page bytes to UTF-32 and UTF-16 through iconv, and lists the letters a
 * code page can encode. CodePageName turns a code page number into the name given to iconv_open.
 * CodePageToUtf32 opens a new converter on each call. CodePageToUtf16 builds on that result and
 * splits code points above U+FFFF into surrogate pairs. CodePageLetters probes every single byte,
 * and for double-byte code pages every lead and trail pair, through CodePageToUtf32, then caches
 * the sorted result per code page under a mutex.
 */
#include "CodePage.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cwctype>
#include <iconv.h>
#include <map>
#include <mutex>

namespace {

// Owns one iconv descriptor for the life of the object. Copying is deleted so that the destructor
// closes the descriptor at most once.
class TIconv {
public:
    TIconv(const std::string &To, const std::string &From) : FCd(iconv_open(To.c_str(), From.c_str())) {}
    ~TIconv()
    {
        if (Ok())
            iconv_close(FCd);
    }
    TIconv(const TIconv &) = delete;
    TIconv &operator=(const TIconv &) = delete;
    // iconv_open reports failure as (iconv_t)-1, so Ok is false for a name iconv does not know.
    bool Ok() const { return FCd != reinterpret_cast<iconv_t>(-1); }
    // Converts the whole input; false on any invalid or incomplete sequence.
    bool Convert(const std::string &In, std::string &Out)
    {
        // Resets the shift state, so each Convert starts from the initial state.
        iconv(FCd, nullptr, nullptr, nullptr, nullptr);
        Out.clear();
        char *src = const_cast<char *>(In.data());
        std::size_t left = In.size();
        char buf[1024];
        for (;;) {
            char *dst = buf;
            std::size_t room = sizeof buf;
            // Once the input is used up, null input is passed. The loop ends on the first
            // successful call with left at 0, which includes empty input.
            const std::size_t r = iconv(FCd, left ? &src : nullptr, left ? &left : nullptr, &dst, &room);
            Out.append(buf, std::size_t(dst - buf));
            if (r != std::size_t(-1)) {
                if (left == 0)
                    break;
                continue;
            }
            // E2BIG only means the 1024-byte buffer filled; its contents were appended above and
            // the loop converts the rest. Any other error, such as an invalid or truncated
            // sequence, returns false.
            if (errno != E2BIG)
                return false;
        }
        // Flush the shift state.
        char *dst = buf;
        std::size_t room = sizeof buf;
        iconv(FCd, nullptr, nullptr, &dst, &room);
        Out.append(buf, std::size_t(dst - buf));
        return true;
    }

private:
    iconv_t FCd;
};

} // namespace

std::string CodePageName(int CodePage)
{
    // Only these two numbers have names outside the CP pattern; 1252 gives CP1252.
    if (CodePage == 10000)
        return "MACINTOSH";
    if (CodePage == 1361)
        return "JOHAB";
    return "CP" + std::to_string(CodePage);
}

bool CodePageToUtf32(int CodePage, const std::string &Bytes, std::u32string &Text)
{
    Text.clear();
    // Empty input succeeds without opening a converter.
    if (Bytes.empty())
        return true;
    TIconv cv("UTF-32LE", CodePageName(CodePage));
    std::string out;
    if (!cv.Ok() || !cv.Convert(Bytes, out))
        return false;
    // UTF-32LE puts the lowest byte first: bytes 41 00 00 00 give U+0041. A trailing group of
    // fewer than four bytes is ignored.
    for (std::size_t i = 0; i + 3 < out.size(); i += 4)
        Text += char32_t(std::uint8_t(out[i]) | std::uint8_t(out[i + 1]) << 8 | std::uint8_t(out[i + 2]) << 16
                         | std::uint32_t(std::uint8_t(out[i + 3])) << 24);
    return true;
}

bool CodePageToUtf16(int CodePage, const std::string &Bytes, std::u16string &Text)
{
    Text.clear();
    std::u32string u;
    if (!CodePageToUtf32(CodePage, Bytes, u))
        return false;
    for (char32_t c : u) {
        // U+1F600 minus 0x10000 is 0xF600, which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 =
        // 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            Text += char16_t(0xD800 + (c >> 10));
            Text += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            Text += char16_t(c);
        }
    }
    return true;
}

bool IsDoubleByteCodePage(int CodePage)
{
    return CodePage == 932 || CodePage == 936 || CodePage == 949 || CodePage == 950 || CodePage == 1361;
}

const std::u32string &CodePageLetters(int CodePage)
{
    // Nothing is ever erased from the map, and std::map does not move its elements on insertion,
    // so returned references stay valid. The lock covers both lookup and insertion.
    static std::mutex lock;
    static std::map<int, std::u32string> cache;
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(CodePage);
    if (it != cache.end())
        return it->second;
    // Letter classes of a fixed locale, not the user's.
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    std::u32string letters;
    auto add = [&](const std::string &bytes) {
        std::u32string u;
        // A probe counts only when it decodes to exactly one non-ASCII code point. Invalid bytes,
        // lone lead bytes and multi-character results are skipped.
        if (CodePageToUtf32(CodePage, bytes, u) && u.size() == 1 && u[0] >= 0x80) {
            const bool letter = utf8 ? iswalpha_l(wint_t(u[0]), utf8) : false;
            if (letter)
                letters += u[0];
        }
    };
    // ASCII letters are added without probing; the condition skips the six characters between Z
    // and a.
    for (int b = 'A'; b <= 'z'; ++b)
        if (b <= 'Z' || b >= 'a')
            letters += char32_t(b);
    for (int b = 0x80; b <= 0xFF; ++b)
        add(std::string(1, char(b)));
    // 126 lead bytes times 191 trail bytes is about 24,000 conversions, so the first call for a
    // double-byte code page is costly and later calls hit the cache.
    if (IsDoubleByteCodePage(CodePage))
        for (int lead = 0x81; lead <= 0xFE; ++lead)
            for (int trail = 0x40; trail <= 0xFE; ++trail)
                add(std::string{char(lead), char(trail)});
    // Different byte sequences can decode to the same letter, so duplicates are removed after
    // sorting.
    std::sort(letters.begin(), letters.end());
    letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
    return cache[CodePage] = std::move(letters);
}
