// RTF pieces shared by the RTF table writer and the page pictures.
#pragma once

#include <QString>

// Page size, orientation and margins as RTF control words. Width and height
// are the portrait size in millimetres; landscape exchanges them.
QString RTFPageCode(int WidthMM, int HeightMM, int MarginLeftMM, int MarginRightMM, int MarginTopMM,
                    int MarginBottomMM, bool Landscape);
