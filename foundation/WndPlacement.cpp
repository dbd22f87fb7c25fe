#include "WndPlacement.h"

#include <algorithm>

namespace {

// A stored extent, else the default (0: keep the current one), never beyond the area.
int extent(int stored, int def, int current, int area)
{
    if (stored != kNoStoredValue)
        return std::min(stored, area);
    if (def > 0)
        return std::min(area, def);
    return current;
}

// Within [start, end): the stored start pulled back inside, else centred.
int origin(bool useStored, int stored, int size, int start, int end)
{
    if (useStored && stored != kNoStoredValue) {
        if (stored < start)
            return start;
        if (stored + size > end)
            return end - size;
        return stored;
    }
    return start + (end - start - size) / 2;
}

}  // namespace

TPlacement ComputeWndPlacement(const QRect &WorkArea, const TStoredPlacement &Stored, const TPlacementOptions &Options,
                               const QSize &Current)
{
    // Right and bottom as exclusive edges (left + width).
    const int left = WorkArea.x(), top = WorkArea.y();
    const int right = left + WorkArea.width(), bottom = top + WorkArea.height();
    TPlacement p;
    int w = Current.width(), h = Current.height();
    if (Options.SaveSize) {
        h = extent(Stored.Height, Options.DefHeight, h, bottom - top);
        w = extent(Stored.Width, Options.DefWidth, w, right - left);
    }
    const int y = origin(Options.SavePosition, Stored.Top, h, top, bottom);
    const int x = origin(Options.SavePosition, Stored.Left, w, left, right);
    p.Geometry = QRect(x, y, w, h);
    if (Options.SaveState) {
        if (Stored.State >= 0) {
            p.StateValid = true;
            p.State = Stored.State == 1 ? wsMinimized : Stored.State == 2 ? wsMaximized : wsNormal;
        } else if (Options.DefState != wsNormal) {
            p.StateValid = true;
            p.State = Options.DefState;
        }
    }
    return p;
}
