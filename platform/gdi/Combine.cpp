#include "Combine.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <uninorm.h>

namespace {

bool IsMark(char16_t c)
{
    return c >= 0x0300 && c <= 0x036F;
}

// Units of the character at i: a surrogate pair counts as one character, a
// lone surrogate as one unit.
std::size_t CharUnits(const std::u16string &t, std::size_t i)
{
    const char16_t c = t[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF)
        return 2;
    return 1;
}

// NFC of one cluster; the cluster unchanged when the library refuses it.
std::u16string Compose(const std::u16string &Cluster)
{
    std::size_t len = 0;
    std::uint16_t *r = u16_normalize(UNINORM_NFC, reinterpret_cast<const std::uint16_t *>(Cluster.data()),
                                     Cluster.size(), nullptr, &len);
    if (!r)
        return Cluster;
    std::u16string out(reinterpret_cast<const char16_t *>(r), len);
    std::free(r);
    return out;
}

} // namespace

bool HasCombiningMarks(const std::u16string &Text)
{
    for (char16_t c : Text)
        if (IsMark(c))
            return true;
    return false;
}

bool ComposeMarks(std::u16string &Text, std::vector<double> &Advances, int Stride)
{
    if (Stride < 1)
        throw std::invalid_argument("ComposeMarks: stride below 1");
    const std::size_t s = std::size_t(Stride);
    const bool adv = !Advances.empty();
    if (adv && Advances.size() != Text.size() * s)
        throw std::invalid_argument("ComposeMarks: advances do not fit the text");
    if (!HasCombiningMarks(Text))
        return false;

    std::u16string out;
    std::vector<double> outAdv;
    out.reserve(Text.size());
    outAdv.reserve(Advances.size());
    auto copy = [&](std::size_t a, std::size_t b) {
        out.append(Text, a, b - a);
        if (adv)
            outAdv.insert(outAdv.end(), Advances.begin() + std::ptrdiff_t(a * s),
                          Advances.begin() + std::ptrdiff_t(b * s));
    };

    bool changed = false;
    std::size_t i = 0;
    while (i < Text.size()) {
        const std::size_t base = CharUnits(Text, i);
        std::size_t j = i + base;
        // A mark with no base before it, and a lone surrogate (which the
        // normalisation would turn into U+FFFD), stay as they are.
        if (IsMark(Text[i]) || (base == 1 && Text[i] >= 0xD800 && Text[i] <= 0xDFFF)) {
            copy(i, j);
            i = j;
            continue;
        }
        while (j < Text.size() && IsMark(Text[j]))
            ++j;
        const std::u16string cluster = Text.substr(i, j - i);
        const std::u16string composed = j > i + base ? Compose(cluster) : cluster;
        if (composed == cluster) {
            copy(i, j);
            i = j;
            continue;
        }
        changed = true;
        if (adv) {
            // Marks that survive keep their own advances (the first unused
            // original mark of the same value); the rest goes to the first unit.
            std::vector<double> ca(composed.size() * s, 0.0);
            std::vector<bool> used(j - i, false);
            std::vector<double> left(s, 0.0);
            for (std::size_t u = i; u < j; ++u)
                for (std::size_t k = 0; k < s; ++k)
                    left[k] += Advances[u * s + k];
            for (std::size_t u = CharUnits(composed, 0); u < composed.size(); ++u) {
                if (!IsMark(composed[u]))
                    continue;
                for (std::size_t m = base; m < j - i; ++m) {
                    if (used[m] || Text[i + m] != composed[u])
                        continue;
                    used[m] = true;
                    for (std::size_t k = 0; k < s; ++k) {
                        ca[u * s + k] = Advances[(i + m) * s + k];
                        left[k] -= ca[u * s + k];
                    }
                    break;
                }
            }
            for (std::size_t k = 0; k < s; ++k)
                ca[k] = left[k];
            outAdv.insert(outAdv.end(), ca.begin(), ca.end());
        }
        out += composed;
        i = j;
    }
    Text = std::move(out);
    if (adv)
        Advances = std::move(outAdv);
    return changed;
}
