/*
 * Writes RTF text to the system clipboard through Clipbrd_SetFmtText and checks the MIME data it
 * leaves, then reads file names back with ClipBoardGetFileNames, first from a clipboard without
 * URLs and then from one holding two local file URLs.
 */
#include "foundation/TavUtilClipboard.h"
#include "platform/rtl/Classes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

TEST(TavUtilClipboard, ClipboardRichTextIsItsBytes)
{
    const QString rtf = QStringLiteral("{\\rtf1\\ansi Gr\\'f6\\'dfe}\r\n");
    ASSERT_TRUE(Clipbrd_SetFmtText(QString::fromLatin1(CF_RTF_NAME), rtf));
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    // The rich text is stored as its Latin-1 bytes, under both text/rtf and application/rtf.
    EXPECT_EQ(data->data(QStringLiteral("text/rtf")), rtf.toLatin1());
    EXPECT_EQ(data->data(QStringLiteral("application/rtf")), rtf.toLatin1());
    EXPECT_FALSE(data->hasText());  // the clipboard's content was replaced

    TStringList names;
    names.Add(QStringLiteral("old"));
    // Without URLs the call returns false and empties the list it was given.
    EXPECT_FALSE(ClipBoardGetFileNames(names));
    EXPECT_EQ(names.Count(), 0);
    auto *files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")), QUrl::fromLocalFile(QStringLiteral("/tmp/ü"))});
    // The clipboard takes ownership of the QMimeData passed to setMimeData.
    QGuiApplication::clipboard()->setMimeData(files);
    EXPECT_TRUE(ClipBoardGetFileNames(names));
    // Local paths come back as plain paths, with blanks and non-ASCII letters kept.
    EXPECT_EQ(names.ToQStringList(), (QStringList{QStringLiteral("/tmp/a b.txt"), QStringLiteral("/tmp/ü")}));
}
