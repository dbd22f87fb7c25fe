// Where a window goes on start: the stored size and position pulled into the
// work area, or a default size centred in it.
#pragma once

#include <QRect>

enum TWindowState { wsNormal, wsMinimized, wsMaximized };

// Keys read as this when nothing is stored.
inline constexpr int kNoStoredValue = -10000;

struct TStoredPlacement {
    int Height = kNoStoredValue, Width = kNoStoredValue, Top = kNoStoredValue, Left = kNoStoredValue;
    int State = -1;
};

struct TPlacementOptions {
    bool SaveSize = true, SavePosition = false, SaveState = true;
    int DefWidth = 0, DefHeight = 0;
    TWindowState DefState = wsNormal;
};

struct TPlacement {
    QRect Geometry;  // x, y, width, height of the window itself
    bool StateValid = false;
    TWindowState State = wsNormal;
};

// WorkArea: the screen's available area; Current: the window's size before.
TPlacement ComputeWndPlacement(const QRect &WorkArea, const TStoredPlacement &Stored, const TPlacementOptions &Options,
                               const QSize &Current);
