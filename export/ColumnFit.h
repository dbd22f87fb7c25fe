// Fitting the report's columns to the width between the page margins.
#pragma once

#include "ExpFieldObj.h"

// Folds the rightmost left-aligned columns into collection columns while
// the minimum widths exceed Width, then gives every column of Work its
// CalcedWidthInMM: growable columns share the free width by their preferred
// widths, and the millimetres left over go one by one to the columns from
// the left. Width, WidthSum and the results are whole millimetres; WidthSum
// includes the 5 mm gaps between columns. Work owns its fields; Collections
// refers to the collection columns in Work.
void FitColumns(TExpFieldList &Work, TExpFieldList &Collections, int &WidthSum, int Width, int DefaultFillWidthCol);
