/*
 * Fits the export columns into the page width in two stages. Fold first moves the rightmost
 * left-aligned columns into collection columns until the summed minimum widths fit. FitColumns
 * then starts each column at its minimum and shares the free width among the growable columns in
 * proportion to their preferred widths. A column whose share reaches its maximum is fixed there,
 * and any millimetres still left go to the columns from the left.
 */
#include "ColumnFit.h"

#include <cmath>
#include <vector>

namespace {

// Millimetres between neighbouring columns; n columns need Gap * (n - 1).
constexpr int Gap = 5;

// Nearest integer, halves to the even neighbour.
int RoundEven(double X)
{
    // Examples: 2.5 gives 2, 3.5 gives 4, 2.6 gives 3.
    const double f = std::floor(X);
    const double d = X - f;
    if (d > 0.5)
        return int(f) + 1;
    if (d < 0.5)
        return int(f);
    return int(f) % 2 == 0 ? int(f) : int(f) + 1;
}

void Fold(TExpFieldList &Work, TExpFieldList &Collections, int &WidthSum, int Width)
{
    // Each round frees the moved column's minimum plus a gap, while creating the first collection
    // costs 80 mm plus a gap, so several rounds may be needed; the loop also stops when no left
    // column remains, even if the sum still exceeds Width.
    while (WidthSum > Width) {
        const int i = Work.LastIndexOfColType(ctLeft);
        if (i < 0)
            break;
        TExpField *field = Work[i];
        WidthSum -= field->MinWidthDef() + Gap;
        TExpField *target;
        if (Collections.IsEmpty()) {
            auto coll = std::make_unique<TExpField>();
            coll->ColType = ctCollection;
            coll->WidthInMM = 80;
            coll->MinWidth = 80;
            coll->Name = QStringLiteral("COLL");
            target = coll.get();
            Collections.Add(target);
            const int right = Work.IndexOfColType(ctRight);
            // A new collection goes before the first right-aligned column, or at the end when
            // there is none.
            Work.Insert(right >= 0 ? right : Work.Count(), std::move(coll));
            WidthSum += 80 + Gap;
        } else {
            // Later columns go to the collection with the fewest sub-fields, so they spread over
            // the collections.
            const int ci = Collections.IndexOfMinSubFields();
            target = Collections[ci >= 0 ? ci : 0];
        }
        bool owned = false;
        // Extract reports whether Work owned the field, and the collection takes ownership only in
        // that case.
        TExpField *taken = Work.Extract(Work.IndexOf(field), &owned);
        if (owned)
            target->SubFields().Add(std::unique_ptr<TExpField>(taken));
        else
            target->SubFields().Add(taken);
    }
}

} // namespace

void FitColumns(TExpFieldList &Work, TExpFieldList &Collections, int &WidthSum, int Width, int DefaultFillWidthCol)
{
    Fold(Work, Collections, WidthSum, Width);
    const int n = Work.Count();
    if (n == 0)
        return;
    for (int i = 0; i < n; ++i)
        Work[i]->CalcedWidthInMM = Work[i]->MinWidthDef();

    // Columns that can grow share the free width V by their preferred widths.
    int v = Width;
    int s = 0;
    std::vector<TExpField *> growing;
    for (int i = 0; i < n; ++i) {
        TExpField *f = Work[i];
        // A column already at its maximum (with MaxWidth 0 that is its preferred width) only uses
        // up space and takes no share.
        if (f->CalcedWidthInMM >= f->MaxWidthDef()) {
            v -= f->CalcedWidthInMM;
        } else {
            s += f->WidthInMM;
            growing.push_back(f);
        }
    }
    v -= Gap * (n - 1);
    int previous = -1;
    // A round that caps no column leaves s unchanged, so the loop ends right after that round's
    // distribution; only rounds that cap columns repeat.
    while (v > 0 && s > 0 && s != previous && !growing.empty()) {
        previous = s;
        for (int i = 0; i < n; ++i)
            Work[i]->SizeFactor = double(Work[i]->WidthInMM) / s;
        // MaxWidth is raised only after the columns were sorted, so a fill column that started at
        // its maximum stays fixed; an out-of-range DefaultFillWidthCol falls back to the first
        // column.
        const int fill = DefaultFillWidthCol >= 0 && DefaultFillWidthCol < n ? DefaultFillWidthCol : 0;
        Work[fill]->MaxWidth = 1000;
        // A column whose share reaches its maximum is fixed there and leaves
        // the sharing; the others share what remains in the next round.
        bool capped = false;
        for (auto it = growing.begin(); it != growing.end();) {
            TExpField *f = *it;
            // Example: v = 100 and s = 50 give a column with WidthInMM 10 the factor 0.2 and a
            // share of 20; with MaxWidthDef 15 it is fixed at 15 and v drops to 85.
            if (RoundEven(f->SizeFactor * v) >= f->MaxWidthDef()) {
                f->CalcedWidthInMM = f->MaxWidthDef();
                v -= f->CalcedWidthInMM;
                s -= f->WidthInMM;
                it = growing.erase(it);
                capped = true;
            } else {
                ++it;
            }
        }
        if (capped)
            continue;
        int given = 0;
        for (TExpField *f : growing) {
            // A share below the minimum is lifted to the minimum, which is how the sum can exceed
            // v.
            f->CalcedWidthInMM = std::max(f->MinWidthDef(), RoundEven(f->SizeFactor * v));
            given += f->CalcedWidthInMM;
        }
        // Rounding up may give a millimetre too many: taken back from the right.
        for (auto it = growing.rbegin(); given > v && it != growing.rend(); ++it)
            while (given > v && (*it)->CalcedWidthInMM > (*it)->MinWidthDef()) {
                --(*it)->CalcedWidthInMM;
                --given;
            }
    }

    int used = Gap * (n - 1);
    for (int i = 0; i < n; ++i)
        used += Work[i]->CalcedWidthInMM;
    // Example: Width 200 and used 197 give one more millimetre to each of the first three columns;
    // when used exceeds Width nothing changes.
    int d = Width - used;
    while (d > 0)
        for (int i = 0; i < n && d > 0; ++i, --d)
            ++Work[i]->CalcedWidthInMM;
}
