/*
 * Checks that OpenDlgInit points a QFileDialog at a path: an existing file is selected in its
 * folder, a folder opens as itself, and a file that does not exist yet opens its parent folder.
 */
#include "foundation/ui/TavUtilPathsUi.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(PathsUi, OpenDialogPreparation)
{
    QTemporaryDir tmp;
    QFile(tmp.filePath("a.txt")).open(QIODevice::WriteOnly);
    QDir(tmp.path()).mkdir("sub");
    {
        QFileDialog dlg;
        OpenDlgInit(dlg, tmp.filePath("a.txt"));
        EXPECT_EQ(dlg.directory().absolutePath(), tmp.path());
        ASSERT_EQ(dlg.selectedFiles().size(), 1);
        EXPECT_EQ(dlg.selectedFiles()[0], tmp.filePath("a.txt"));
    }
    {
        QFileDialog dlg;
        OpenDlgInit(dlg, tmp.filePath("sub"));
        EXPECT_EQ(dlg.directory().absolutePath(), tmp.filePath("sub"));
    }
    {
        QFileDialog dlg;
        OpenDlgInit(dlg, tmp.filePath("sub/new.txt"));
        EXPECT_EQ(dlg.directory().absolutePath(), tmp.filePath("sub"));
    }
}
