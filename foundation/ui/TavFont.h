// A font together with its colour, as the program's own controls keep them.
#pragma once

#include "foundation/TavUtilImage.h"

#include <QFont>

struct TTavFont {
    QFont Font;
    TColor Color = clWindowText;
    bool operator==(const TTavFont &) const = default;
};
