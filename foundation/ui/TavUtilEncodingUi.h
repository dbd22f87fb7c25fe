// Encoding combo boxes.
#pragma once

#include "foundation/TavUtilEncoding.h"

class QComboBox;

// The items of an encoding combo box carry their encoding as a void* in
// Qt::UserRole.
TEncoding *CB_GetEncoding(const QComboBox *ComboBox);
void CB_SetEncoding(QComboBox *ComboBox, const TEncoding *Encoding);
