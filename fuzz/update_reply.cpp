// The version and news file of the update check, and the message forms made
// from it for the update dialog.
#include "app/UpdateReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
    TUpdateReplyInput in;
    in.ProgID = QStringLiteral("QLX");
    in.Version = QStringLiteral("7.3.0.0");
    in.UrlProgDownload = QStringLiteral("https://www.tavrosk.example/update.php?prog=qlx");
    in.UrlProgChanges = QStringLiteral("https://www.tavrosk.example/qlxchg.htm");
    in.Today = EncodeDate(2026, 6, 15);
    in.StoredLastMsgID = 11;
    const TUpdateReply r = ReadUpdateReply(text, in);
    UpdateHtmlToRichText(r.Msg + r.News);
    UpdateHtmlToRichText(text);
    return 0;
}
