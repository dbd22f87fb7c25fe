// The widget side of the lists: filled from a check list box.
#include "foundation/TavLists.h"

#include <QListWidget>

void TStringBoolList::Assign(const QListWidget &checkList)
{
    Clear();
    for (int i = 0; i < checkList.count(); ++i) {
        const QListWidgetItem *it = checkList.item(i);
        FItems.push_back(Entry{it->text(), it->checkState() == Qt::Checked});
    }
    FSorted = FSortedValues = false;
}
