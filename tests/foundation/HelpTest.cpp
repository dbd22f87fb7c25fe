/*
 * Checks ShowHelp with the shell-open and message handlers replaced. While the help file is
 * missing it shows one error box naming the file and opens nothing. Once the file exists it hands
 * the file's local URL to the shell. The earlier shell handler is restored afterwards.
 */
#include "foundation/TavMsgDlg.h"
#include "foundation/TavUtilShell.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

TEST(Help, OpensTheHelpFileOrSaysItIsMissing)
{
    QTemporaryDir dir;
    const QString chm = dir.filePath(QStringLiteral("Hilfe.chm"));
    QStringList opened, messages;
    const TShellOpenHandler previous = SetShellOpenHandler([&](const QUrl &u) {
        opened << u.toLocalFile();
        return true;
    });
    TMessageDlgHandlerScope answer([&](const QString &msg, TMsgDlgType type, TMsgDlgButtons) {
        EXPECT_EQ(type, mtError);
        messages << msg;
        return mrOk;
    });
    ShowHelp(THtmlHelp(chm));
    QFile f(chm);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ShowHelp(THtmlHelp(chm));
    SetShellOpenHandler(previous);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Die Hilfe-Datei \"%1\" wurde nicht gefunden!").arg(chm)});
    EXPECT_EQ(opened, QStringList{chm});
}
