/*
 * Checks ComputeWndPlacement, which turns a work area, stored values, options and the form's own
 * size into a geometry and a window state. Stored positions are pulled into the area and oversized
 * rectangles are cut to it. Without a stored position the window is centred in the area, and the
 * area's own left and top are counted.
 */
#include "foundation/WndPlacement.h"

#include <gtest/gtest.h>

namespace {

const QRect kArea(0, 0, 1920, 1040);

}  // namespace

TEST(WndPlacement, FromStoredValuesAndDefaults)
{
    struct Case {
        const char *what;
        QRect area;
        TStoredPlacement stored;
        QRect expected;
    };
    TStoredPlacement none;
    TStoredPlacement farRight;
    farRight.Left = 3000;
    farRight.Width = 900;
    farRight.Height = 650;
    farRight.Top = -50;
    TStoredPlacement huge;
    huge.Width = 5000;
    huge.Height = 5000;
    huge.Left = 10;
    huge.Top = 10;
    // Worked: 900x650 centred in 1920x1040 is ((1920-900)/2, (1040-650)/2) = (510, 195).
    // farRight's Left 3000 becomes 1920-900 = 1020, and its Top -50 becomes 0, or 32 below the
    // panel.
    const Case cases[] = {
        {"first start, centred", kArea, none, QRect(510, 195, 900, 650)},
        {"pulled into the area", kArea, farRight, QRect(1020, 0, 900, 650)},
        {"larger than the area", kArea, huge, QRect(0, 0, 1920, 1040)},
        // A panel on top and a second screen: the area's own left and top count.
        {"area not at the origin", QRect(1920, 32, 1280, 992), none, QRect(1920 + 190, 32 + 171, 900, 650)},
        {"stored above a top panel", QRect(0, 32, 1920, 1008), farRight, QRect(1020, 32, 900, 650)},
    };
    TPlacementOptions o;
    o.SavePosition = true;
    o.DefWidth = 900;
    o.DefHeight = 650;
    for (const Case &c : cases)
        EXPECT_EQ(ComputeWndPlacement(c.area, c.stored, o, QSize(300, 200)).Geometry, c.expected) << c.what;

    // Without stored position the window is centred; without size the form's stays.
    TPlacementOptions centre;
    centre.SaveSize = false;
    // With SaveSize false, farRight's 900x650 is dropped and the form's 300x200 is centred:
    // (1920-300)/2 = 810 and (1040-200)/2 = 420.
    EXPECT_EQ(ComputeWndPlacement(kArea, farRight, centre, QSize(300, 200)).Geometry, QRect(810, 420, 300, 200));
}

TEST(WndPlacement, State)
{
    TPlacementOptions o;
    TStoredPlacement s;
    // With nothing stored and no DefState, the state is marked invalid. A stored 7 counts as valid
    // but comes back as wsNormal.
    EXPECT_FALSE(ComputeWndPlacement(kArea, s, o, QSize(1, 1)).StateValid);
    o.DefState = wsMaximized;
    EXPECT_EQ(ComputeWndPlacement(kArea, s, o, QSize(1, 1)).State, wsMaximized);
    s.State = 7;
    const TPlacement p = ComputeWndPlacement(kArea, s, o, QSize(1, 1));
    EXPECT_TRUE(p.StateValid);
    EXPECT_EQ(p.State, wsNormal);
}

