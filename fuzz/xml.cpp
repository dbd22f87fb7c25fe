// XML accessors: the first line is a path, the rest the document.
#include "listing/XMLFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
    // Without a newline, the whole input is the path and the document is empty.
    const qsizetype nl = bytes.indexOf('\n');
    const QString path = QString::fromUtf8(nl < 0 ? bytes : bytes.left(nl));
    const QByteArray doc = nl < 0 ? QByteArray() : bytes.mid(nl + 1);
    // Two passes: the first matches case-sensitively without an automatic root, the second drops
    // case sensitivity and sets AutoRoot. Both allow missing nodes to be created.
    for (bool caseSensitive : {true, false}) {
        TXMLFile x;
        if (!caseSensitive)
            x.Options.Exclude(xoCaseSensitive);
        x.Options.Include(xoNodeAutoCreate);
        x.AutoRoot = !caseSensitive;
        x.LoadFromBytes(doc);
        x.ReadString(path, QString());
        x.ReadInteger(path, QStringLiteral("a"), 0);
        x.ReadColor(path, 0);
        TStringList l;
        x.RootNode().ReadStrings(path, QStringLiteral("i"), &l);
        // Writing after the reads, then saving, runs the writer and serializer on whatever nodes
        // the reads created.
        x.WriteString(path, QStringLiteral("b"), QStringLiteral("v"));
        x.SaveToBytes();
    }
    return 0;
}
