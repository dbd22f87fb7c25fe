/*
 * Reads one text property from a compound file's property set, from an open reader input or by
 * opening the named file first; any failure or a non-text property gives an empty string.
 */
#include "FIStorage.h"

#include "OleStorage.h"

QString GetFileSummaryInfo(const TReaderInput &Input, const QUuid &Fmtid, uint32_t PropID)
{
    TPropertySet props;
    if (!ReadCompoundPropertySet(Input, Fmtid, props))
        return {};
    auto it = props.find(PropID);
    if (it == props.end() || (it->second.Type != VT_LPSTR && it->second.Type != VT_LPWSTR))
        return {};
    return it->second.Text;
}

QString GetFileSummaryInfo(const QString &FileName, const QUuid &Fmtid, uint32_t PropID)
{
    TReaderInput in{QByteArray()};
    if (!in.Open(FileName))
        return {};
    return GetFileSummaryInfo(in, Fmtid, PropID);
}
