#include "RtfUtil.h"

#include "foundation/TavUtilConvert.h"

QString RTFPageCode(int WidthMM, int HeightMM, int MarginLeftMM, int MarginRightMM, int MarginTopMM,
                    int MarginBottomMM, bool Landscape)
{
    const int w = Landscape ? HeightMM : WidthMM;
    const int h = Landscape ? WidthMM : HeightMM;
    QString r = QStringLiteral("\\paperw%1\\paperh%2").arg(MMToTwips(w)).arg(MMToTwips(h));
    if (Landscape)
        r += QStringLiteral("\\landscape");
    r += QStringLiteral("\\margl%1\\margr%2\\margt%3\\margb%4")
             .arg(MMToTwips(MarginLeftMM))
             .arg(MMToTwips(MarginRightMM))
             .arg(MMToTwips(MarginTopMM))
             .arg(MMToTwips(MarginBottomMM));
    return r;
}
