/*
 * Turns a column's content type into the quoted type attribute written by the XML export.
 */
#include "TavTypes.h"

QString ContentTypeToXML(TContentType ContentType)
{
    switch (ContentType) {
    case ctDate:
        return QStringLiteral("\"date\"");
    case ctTime:
        return QStringLiteral("\"time\"");
    case ctFloat:
        return QStringLiteral("\"r8\"");
    case ctCurrency:
        return QStringLiteral("\"r8\" SubType=\"money\"");
    case ctBool:
        return QStringLiteral("\"boolean\"");
    default:
        // Integers, timestamps, date-times and every other remaining type fall back to string.
        return QStringLiteral("\"string\"");
    }
}
