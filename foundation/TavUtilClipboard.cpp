/*
 * Puts text on the system clipboard under a chosen format and reads local file names back from a
 * copied URL list; both return false when there is no GUI application or clipboard.
 */
#include "TavUtilClipboard.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/Cp1252.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

bool Clipbrd_SetFmtText(const QString &Format, const QString &Text)
{
    QClipboard *clipboard = qGuiApp ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard || Format.isEmpty())
        return false;
    auto *data = new QMimeData;
    // Any of the three rich-text names selects the 8-bit path, and the data is then stored under
    // the two MIME types instead of the caller's name.
    const bool rtf = Format == QLatin1String(CF_RTF_NAME) || Format == QLatin1String("text/rtf")
                     || Format == QLatin1String("application/rtf");
    if (rtf) {
        // Rich text is 8-bit text: its bytes, without a terminating zero.
        const QByteArray bytes = UnicodeToCp1252(Text);
        data->setData(QStringLiteral("text/rtf"), bytes);
        data->setData(QStringLiteral("application/rtf"), bytes);
    } else {
        data->setData(Format, Text.toUtf8());
    }
    // The clipboard takes ownership of data and replaces whatever it held before.
    clipboard->setMimeData(data);
    return true;
}

bool ClipBoardGetFileNames(TStringList &FileNames)
{
    FileNames.Clear();
    QClipboard *clipboard = qGuiApp ? QGuiApplication::clipboard() : nullptr;
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            FileNames.Add(url.toLocalFile());
    return true;
}
