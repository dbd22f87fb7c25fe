#include "platform/gdi/Combine.h"

#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>

namespace {

struct TComposeCase {
    const char *Name;
    std::u16string Text;
    std::vector<double> Advances;
    int Stride;
    std::u16string Expected;
    std::vector<double> ExpectedAdvances;
    bool Changed;
};

TEST(ComposeMarks, ComposesClustersAndKeepsTheirAdvance)
{
    const TComposeCase cases[] = {
        {"acute on e", u"e\u0301", {7, 0}, 1, u"\u00E9", {7}, true},
        {"German word", u"Gro\u0308\u00DFe", {10, 9, 9, 1, 9, 9}, 1, u"Gr\u00F6\u00DFe", {10, 9, 10, 9, 9}, true},
        {"two marks into one letter", u"a\u0308\u0304!", {6, 1, 2, 3}, 1, u"\u01DF!", {9, 3}, true},
        // Canonical order puts the line below first; only the acute composes.
        {"one mark composes, one stays", u"e\u0301\u0331", {5, 1, 2}, 1, u"\u00E9\u0331", {6, 2}, true},
        // The base decomposes and recomposes with the other mark: the dot
        // above that comes out was not in the text and gets no advance.
        {"recomposed base", u"\u1E0A\u0323", {8, 1}, 1, u"\u1E0C\u0307", {9, 0}, true},
        {"x and y pairs", u"e\u0301x", {7, 1, 0, 2, 5, 0}, 2, u"\u00E9x", {7, 3, 5, 0}, true},
        {"no advances", u"u\u0308ber", {}, 1, u"\u00FCber", {}, true},
        {"no precomposed form", u"q\u0301", {5, 0}, 1, u"q\u0301", {5, 0}, false},
        {"mark without base", u"\u0301a", {1, 5}, 1, u"\u0301a", {1, 5}, false},
        {"no marks at all", u"Gr\u00F6\u00DFe 10 \u20AC", {}, 1, u"Gr\u00F6\u00DFe 10 \u20AC", {}, false},
        {"supplementary base", u"\U0001D400\u0301", {9, 0, 1}, 1, u"\U0001D400\u0301", {9, 0, 1}, false},
        // Text outside a mark cluster is not normalised (the Angstrom sign
        // would become U+00C5 under NFC of the whole string).
        {"only clusters change", u"\u212B e\u0301", {9, 3, 5, 0}, 1, u"\u212B \u00E9", {9, 3, 5}, true},
        {"lone surrogate before mark", u"\xD800\u0301", {4, 1}, 1, u"\xD800\u0301", {4, 1}, false},
    };
    for (const TComposeCase &c : cases) {
        SCOPED_TRACE(c.Name);
        std::u16string text = c.Text;
        std::vector<double> adv = c.Advances;
        EXPECT_EQ(ComposeMarks(text, adv, c.Stride), c.Changed);
        EXPECT_EQ(text, c.Expected);
        EXPECT_EQ(adv, c.ExpectedAdvances);
        EXPECT_EQ(std::accumulate(adv.begin(), adv.end(), 0.0),
                  std::accumulate(c.Advances.begin(), c.Advances.end(), 0.0));
    }
}

TEST(ComposeMarks, RefusesAdvancesThatDoNotFitTheText)
{
    std::u16string text = u"e\u0301";
    std::vector<double> one{7};
    EXPECT_THROW(ComposeMarks(text, one), std::invalid_argument);
    std::vector<double> three{7, 0, 1};
    EXPECT_THROW(ComposeMarks(text, three, 2), std::invalid_argument);
    EXPECT_EQ(text, u"e\u0301");
}

TEST(ComposeMarks, FindsMarksOnlyInTheirBlock)
{
    EXPECT_TRUE(HasCombiningMarks(u"a\u0300"));
    EXPECT_TRUE(HasCombiningMarks(u"\u036F"));
    EXPECT_FALSE(HasCombiningMarks(u"\u02FF\u0370\u20D7"));
}

} // namespace
