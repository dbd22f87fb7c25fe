/*
 * Converts layout data into display-list form: fractional run positions become whole-pixel
 * advances, and UTF-8 names become UTF-16.
 */
#include "platform/gdi/PageDisplayList.h"

std::vector<int32_t> RoundedAdvances(const std::vector<double> &Positions)
{
    std::vector<int32_t> r;
    if (Positions.size() < 2)
        return r;
    r.reserve(Positions.size() - 1);
    const double origin = Positions[0];
    long prev = 0;
    for (size_t i = 1; i < Positions.size(); ++i) {
        // Rounding the running sum instead of each width keeps errors from piling up: positions
        // 10, 17.4, 24.8, 32.2 round to 7, 15, 22, giving advances 7, 8, 7 that add up to
        // round(22.2).
        const long cur = std::lround(Positions[i] - origin);
        r.push_back(int32_t(cur - prev));
        prev = cur;
    }
    return r;
}

std::u16string Utf8ToUtf16(const std::string &s)
{
    std::u16string r;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The sequence length comes from the lead byte; it is 0 for a continuation byte or an
        // invalid lead.
        int n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        bool ok = n > 0 && i + size_t(n) <= s.size();
        for (int k = 1; ok && k < n; ++k) {
            const unsigned char b = static_cast<unsigned char>(s[i + size_t(k)]);
            ok = (b & 0xC0) == 0x80;
            cp = cp << 6 | (b & 0x3F);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
            r.push_back(u'?');
            // Only one byte is skipped, so the walk resyncs on the byte after it.
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // U+1F600 becomes 0xF600 here, so the pair written is 0xD83D, 0xDE00.
            cp -= 0x10000;
            r.push_back(char16_t(0xD800 + (cp >> 10)));
            r.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            r.push_back(char16_t(cp));
        }
        i += size_t(n);
    }
    return r;
}
