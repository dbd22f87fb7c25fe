// RTF pieces shared by the RTF table writer and the page pictures.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// Page size, orientation and margins as RTF control words. Width and height
// are the portrait size in millimetres; landscape exchanges them.
QString RTFPageCode(int WidthMM, int HeightMM, int MarginLeftMM, int MarginRightMM, int MarginTopMM,
                    int MarginBottomMM, bool Landscape);

// A JPEG picture as an RTF group: placed at PosX, PosY (twips, over the text
// when Overlay), scaled to Scale percent, its size given when MaxW and MaxH
// are above 0.
QString JPGToRTF(const QByteArray &Jpeg, const QSize &Size, int PosX, int PosY, bool Overlay, int Scale, int MaxW,
                 int MaxH);
