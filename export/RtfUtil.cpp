/*
 * Builds RTF text fragments: page set-up control words from millimetre sizes, and a JPEG picture
 * group with its bytes written as upper-case hex. Both return plain strings that callers paste
 * into a larger RTF document.
 */
#include "RtfUtil.h"

#include "foundation/TavUtilConvert.h"

QString RTFPageCode(int WidthMM, int HeightMM, int MarginLeftMM, int MarginRightMM, int MarginTopMM,
                    int MarginBottomMM, bool Landscape)
{
    // Landscape swaps the two sides, so a portrait 210 x 297 becomes 297 wide and 210 high.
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

QString JPGToRTF(const QByteArray &Jpeg, const QSize &Size, int PosX, int PosY, bool Overlay, int Scale, int MaxW,
                 int MaxH)
{
    const QString crlf = QStringLiteral("\r\n");
    QString r = QStringLiteral("{") + crlf;
    if (Overlay)
        r += QStringLiteral("\\pard\\pvmrg\\phmrg\\posx%1\\posy%2\\overlay").arg(PosX).arg(PosY) + crlf;
    r += QStringLiteral("{\\pict");
    // With Scale at 100 no scaling words are written, which leaves the reader's default.
    if (Scale != 100)
        r += QStringLiteral("\\picscalex%1\\picscaley%1").arg(Scale);
    r += QStringLiteral("\\jpegblip");
    if (MaxW > 0 && MaxH > 0)
        r += QStringLiteral("\\picw%1\\pich%2").arg(Size.width()).arg(Size.height());
    r += crlf;
    // RTF carries the picture data as hex digits, two for each byte.
    r += QString::fromLatin1(Jpeg.toHex().toUpper());
    r += QStringLiteral("}") + crlf;
    r += QStringLiteral("\\par") + crlf + QStringLiteral("}") + crlf;
    return r;
}
