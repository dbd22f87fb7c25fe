/*
 * Compares cell texts by content type and sorts pointer arrays stably. The typed comparisons parse
 * both texts and give an empty or unreadable value a substitute near the low or high end of its
 * type, so nulls land first or last once CompareContent flips the sign for descending sorts. All
 * other texts use a natural order of numbers, base letters and other characters, with the exact
 * text breaking ties. MQuickSort sorts a sub-range with a merge sort through a temporary buffer.
 */
#include "TavUtilCompare.h"

#include <QChar>

#include <limits>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------- null values

constexpr int64_t kIntLow = std::numeric_limits<int64_t>::min() + 1;   // -9223372036854775807
constexpr int64_t kIntHigh = std::numeric_limits<int64_t>::max() - 1;  //  9223372036854775806

// The substitute for an empty or unreadable value: high when it has to come
// last in the direction asked for, else low.
bool nullIsHigh(bool sortAsc, TNullOrder nullOrder)
{
    // Example: ascending with noLast gives high, so nulls follow every value; descending with
    // noLast gives low, and CompareContent's negation moves it to the end again. noAuto always
    // uses low, which is first ascending and last descending.
    switch (nullOrder) {
    case noFirst:
        return !sortAsc;
    case noLast:
        return sortAsc;
    default:
        return false;
    }
}

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// ---------------------------------------------------------------- natural order

// Upper-case base letter of every letter of the basic plane: "ä" -> "A".
const std::vector<char16_t> &baseLetters()
{
    // Built once, on first use, for all 65536 code units; depth 4 bounds the chain of
    // decompositions, and code units below 0x80 are only upper-cased.
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> t(0x10000);
        for (uint32_t c = 0; c < 0x10000; ++c) {
            char16_t b = char16_t(c);
            // Follow canonical decompositions to the first base character.
            for (int depth = 0; depth < 4 && b >= 0x80; ++depth) {
                if (QChar::decompositionTag(b) != QChar::Canonical)
                    break;
                const QString d = QChar::decomposition(b);
                // A decomposition that is empty or starts with the character itself would never
                // advance, so the walk stops there.
                if (d.isEmpty() || d[0].unicode() == b)
                    break;
                b = d[0].unicode();
            }
            t[c] = char16_t(QChar::toUpper(b));
        }
        return t;
    }();
    return table;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// One unit of the primary order: another character (class 0), a number
// (class 1, its digits without leading zeros) or a letter (class 2).
struct Token {
    int cls = 0;
    char16_t weight = 0;
    const QChar *digits = nullptr;
    int length = 0;
};

// Yields one token per call; a number's digits point into the source string, so that string must
// outlive the walker.
class TokenWalker {
public:
    explicit TokenWalker(const QString &s) : m_p(s.constData()), m_n(int(s.size())) {}

    bool next(Token &t)
    {
        if (m_pendingS) {
            m_pendingS = false;
            t = {2, u'S', nullptr, 0};
            return true;
        }
        if (m_i >= m_n)
            return false;
        const char16_t c = m_p[m_i].unicode();
        if (isDigit(c)) {
            int start = m_i;
            while (m_i < m_n && isDigit(m_p[m_i].unicode()))
                ++m_i;
            // Leading zeros are skipped but the last digit is kept: "007" becomes "7" and "000"
            // becomes "0".
            while (start < m_i - 1 && m_p[start] == u'0')
                ++start;
            t = {1, 0, m_p + start, m_i - start};
            return true;
        }
        ++m_i;
        if (c == u'ß' || c == u'\x1E9E') {  // sharp s counts as "SS"
            m_pendingS = true;
            t = {2, u'S', nullptr, 0};
        } else if (QChar::isLetter(c)) {
            t = {2, baseLetters()[c], nullptr, 0};
        } else {
            t = {0, c, nullptr, 0};
        }
        return true;
    }

private:
    const QChar *m_p;
    int m_n;
    int m_i = 0;
    bool m_pendingS = false;
};

int compareTokens(const Token &a, const Token &b)
{
    // Other characters sort before numbers and numbers before letters, so "_x" < "5" < "a".
    if (a.cls != b.cls)
        return a.cls < b.cls ? -1 : 1;
    if (a.cls == 1) {
        // Numbers of any length: more digits is larger, else digit by digit.
        if (a.length != b.length)
            return a.length < b.length ? -1 : 1;
        for (int i = 0; i < a.length; ++i)
            if (a.digits[i] != b.digits[i])
                return a.digits[i] < b.digits[i] ? -1 : 1;
        return 0;
    }
    if (a.weight != b.weight)
        return a.weight < b.weight ? -1 : 1;
    return 0;
}

int comparePrimary(const QString &s1, const QString &s2)
{
    TokenWalker w1(s1), w2(s2);
    Token t1, t2;
    while (true) {
        const bool has1 = w1.next(t1);
        const bool has2 = w2.next(t2);
        // The text that runs out first sorts first: "ab" < "abc".
        if (!has1 || !has2)
            return has1 == has2 ? 0 : (has1 ? 1 : -1);
        const int c = compareTokens(t1, t2);
        if (c != 0)
            return c;
    }
}

// ---------------------------------------------------------------- stable sort

// Merge sort that takes from the right run only when its item is strictly
// smaller, so equal items keep their order; every index stays within bounds
// whatever the comparison answers.
void mergeSort(void **a, void **buf, size_t n, const TSortCompareMethod &cmp)
{
    if (n < 2)
        return;
    // Runs of up to 12 items use insertion sort, which moves an item only past strictly greater
    // ones and so also keeps equal items in order.
    if (n <= 12) {
        for (size_t i = 1; i < n; ++i) {
            void *x = a[i];
            size_t j = i;
            while (j > 0 && cmp(a[j - 1], x) > 0) {
                a[j] = a[j - 1];
                --j;
            }
            a[j] = x;
        }
        return;
    }
    const size_t mid = n / 2;
    mergeSort(a, buf, mid, cmp);
    mergeSort(a + mid, buf, n - mid, cmp);
    // When the right run's first item is not smaller than the left run's last, both runs already
    // form one order and the merge is skipped.
    if (cmp(a[mid], a[mid - 1]) >= 0)
        return;  // already in order
    // One buffer serves every recursion level; it is filled only after both halves are sorted, so
    // the levels never use it at the same time.
    std::copy(a, a + n, buf);
    size_t i = 0, j = mid, k = 0;
    while (i < mid && j < n)
        a[k++] = cmp(buf[j], buf[i]) < 0 ? buf[j++] : buf[i++];
    while (i < mid)
        a[k++] = buf[i++];
    while (j < n)
        a[k++] = buf[j++];
}

} // namespace

// ---------------------------------------------------------------- typed comparisons

int CompareContent(const QString &Value1, const QString &Value2, TContentType ContentType, bool SortAsc,
                   TNullOrder NullOrder)
{
    int r;
    switch (ContentType) {
    case ctInteger:
        r = CompareInt64(Value1, Value2, SortAsc, NullOrder);
        break;
    case ctDate:
        r = CompareDate(Value1, Value2, SortAsc, NullOrder);
        break;
    case ctFloat:
        r = CompareFloat(Value1, Value2, SortAsc, NullOrder);
        break;
    case ctCurrency:
        r = CompareCurrency(Value1, Value2, SortAsc, NullOrder);
        break;
    default:
        r = CompareFileName(Value1, Value2);
        break;
    }
    // The null substitutes were chosen with this negation in mind, so they still land where
    // NullOrder asks.
    return SortAsc ? r : -r;
}

int CompareInt64(const QString &Int1, const QString &Int2, bool SortAsc, TNullOrder NullOrder)
{
    // Each text that does not convert is compared as the substitute.
    const int64_t null = nullIsHigh(SortAsc, NullOrder) ? kIntHigh : kIntLow;
    return CompareInt64(StrToInt64ThsdDef(Int1, null), StrToInt64ThsdDef(Int2, null));
}

int CompareInt64(int64_t Int1, int64_t Int2) { return Int1 > Int2 ? 1 : (Int1 < Int2 ? -1 : 0); }

int CompareInt(int Int1, int Int2) { return Int1 > Int2 ? 1 : (Int1 < Int2 ? -1 : 0); }

int CompareDate(const QString &Date1, const QString &Date2, bool SortAsc, TNullOrder NullOrder)
{
    // Dates use 1 Jan 0001 as the low and 30 Dec 9999 as the high substitute.
    const TDateTime null = nullIsHigh(SortAsc, NullOrder) ? EncodeDate(9999, 12, 30) : EncodeDate(1, 1, 1);
    return CompareDate(StrToDateDef(Date1, null), StrToDateDef(Date2, null));
}

int CompareDate(TDateTime Date1, TDateTime Date2) { return Date1 > Date2 ? 1 : (Date1 < Date2 ? -1 : 0); }

int CompareFloat(const QString &Value1, const QString &Value2, bool SortAsc, TNullOrder NullOrder)
{
    // Floats reuse the integer substitutes, converted to double.
    const double null = nullIsHigh(SortAsc, NullOrder) ? double(kIntHigh) : double(kIntLow);
    return CompareFloat(StrToFloatThsdDef(Value1, null), StrToFloatThsdDef(Value2, null));
}

int CompareFloat(double Value1, double Value2) { return Value1 > Value2 ? 1 : (Value1 < Value2 ? -1 : 0); }

int CompareCurrency(const QString &Value1, const QString &Value2, bool SortAsc, TNullOrder NullOrder)
{
    // 922337203685476.5807 and -922337203685476.5808: one unit inside the ends of the type
    const Currency null{nullIsHigh(SortAsc, NullOrder) ? INT64_C(9223372036854765807) : INT64_C(-9223372036854765808)};
    const Currency c1 = StrToCurrThsdDef(Value1, null);
    const Currency c2 = StrToCurrThsdDef(Value2, null);
    return c1 > c2 ? 1 : (c1 < c2 ? -1 : 0);
}

// ---------------------------------------------------------------- natural order

int CompareFileName(const QString &s1, const QString &s2)
{
    // Example: "a2" and "a02" are equal under the primary order, so the steps below decide.
    if (const int p = comparePrimary(s1, s2))
        return p;
    // Equal under the primary order: accents and leading zeros decide, then
    // case (lower first), so only equal texts compare equal.
    const QString u1 = AnsiUpperCase(s1), u2 = AnsiUpperCase(s2);
    // Upper-cased texts still differ in accents and leading zeros: "A2" against "A02" compares '2'
    // with '0', so "a02" sorts first.
    if (const int s = sign(QString::compare(u1, u2, Qt::CaseSensitive)))
        return s;
    // Example: "abc" and "ABC" pass every earlier step; at the first differing position the
    // lower-case one wins, so "abc" sorts first.
    for (qsizetype i = 0; i < s1.size(); ++i) {
        const QChar a = s1[i], b = s2[i];
        if (a != b) {
            if (a.isLower() != b.isLower())
                return a.isLower() ? -1 : 1;
            return a.unicode() < b.unicode() ? -1 : 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------- sorting

void MQuickSort(void **SortList, int L, int R, const TSortCompareMethod &SCompare)
{
    // Empty or one-item ranges, a null list and a missing comparison leave the list untouched.
    if (!SortList || L >= R || !SCompare)
        return;
    // Example: L = 2 and R = 6 sort the five items SortList[2..6] with a five-slot buffer.
    const size_t n = size_t(R - L) + 1;
    std::vector<void *> buf(n);
    mergeSort(SortList + L, buf.data(), n, SCompare);
}

void ExchangeVar(int &Var1, int &Var2) { std::swap(Var1, Var2); }
