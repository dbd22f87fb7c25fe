// Typed three-way comparisons of cell texts, the natural order of file names
// and the sort of the listing table.
#pragma once

#include "TavTypes.h"
#include "TavUtilConvert.h"

#include <QString>
#include <cstdint>
#include <functional>

// Compares two items of a pointer array; below, equal to or above zero.
using TSortCompareMethod = std::function<int(void *Item1, void *Item2)>;

// ctInteger, ctDate, ctFloat and ctCurrency compare by value (empty or
// unreadable texts as the null value NullOrder picks); every other type in
// natural order. Negated when SortAsc is false.
int CompareContent(const QString &Value1, const QString &Value2, TContentType ContentType, bool SortAsc,
                   TNullOrder NullOrder);

int CompareInt64(const QString &Int1, const QString &Int2, bool SortAsc, TNullOrder NullOrder);
int CompareInt64(int64_t Int1, int64_t Int2);
int CompareInt(int Int1, int Int2);
int CompareDate(const QString &Date1, const QString &Date2, bool SortAsc, TNullOrder NullOrder);
int CompareDate(TDateTime Date1, TDateTime Date2);
int CompareFloat(const QString &Value1, const QString &Value2, bool SortAsc, TNullOrder NullOrder);
int CompareFloat(double Value1, double Value2);
int CompareCurrency(const QString &Value1, const QString &Value2, bool SortAsc, TNullOrder NullOrder);

// Natural order of names: runs of digits compare by their value, letters
// without regard to case and accents first ("Äpfel" beside "Apfel"). The
// order does not depend on the machine's locale and is a strict total order
// (equal only for equal texts). -1, 0 or 1.
int CompareFileName(const QString &s1, const QString &s2);

// Sorts SortList[L..R] in place. Items that compare equal keep their order, so
// the same input always gives the same result; an inconsistent comparison can
// misorder items but never reads outside the range.
void MQuickSort(void **SortList, int L, int R, const TSortCompareMethod &SCompare);

void ExchangeVar(int &Var1, int &Var2);
