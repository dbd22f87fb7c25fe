/*
 * Encoding turns each 3 bytes into 4 alphabet characters and pads a 1- or 2-byte tail with "=".
 * Decoding shifts 6-bit values into a bit accumulator and emits a byte whenever 8 bits are
 * present, so it needs no grouping by four.
 */
#include "Base64.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kAlphabet; any other character gives -1.
int valueOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

}  // namespace

std::string Base64Encode(const std::uint8_t *Data, std::size_t Length)
{
    std::string out;
    // Example: 5 bytes give (5 + 2) / 3 * 4 = 8 characters.
    out.reserve((Length + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= Length; i += 3) {
        const unsigned v = unsigned(Data[i]) << 16 | unsigned(Data[i + 1]) << 8 | Data[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One byte left: its 8 bits fill two characters, the second zero-padded, then "==".
    if (Length - i == 1) {
        const unsigned v = unsigned(Data[i]) << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (Length - i == 2) {
        const unsigned v = unsigned(Data[i]) << 16 | unsigned(Data[i + 1]) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::vector<std::uint8_t> Base64Decode(const std::string &Text)
{
    std::vector<std::uint8_t> out;
    out.reserve(Text.size() / 4 * 3);
    unsigned acc = 0;
    int bits = 0;
    for (char c : Text) {
        if (c == '=')
            break;
        const int v = valueOf(c);
        if (v < 0)
            continue;
        acc = (acc << 6) | unsigned(v);
        bits += 6;
        // Example: two characters give 12 bits, the top 8 become a byte and 4 remain; the mask
        // keeps only those, so acc never exceeds 12 bits.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(std::uint8_t(acc >> bits));
            acc &= (1u << bits) - 1;
        }
    }
    // Fewer than 8 leftover bits at the end are dropped.
    return out;
}
