// Controls kept as keys of a settings store: the checked radio button and
// the history of a combo box.
#pragma once

#include "platform/rtl/IniFiles.h"

#include <QList>
#include <QString>

class QComboBox;
class QRadioButton;

// The objectName of the first checked button; nothing when none is checked.
void INI_WriteRadioBtn(TCustomIniFile &Ini, const QString &Section, const QString &Key,
                       const QList<QRadioButton *> &RadioButtons);
void INI_ReadRadioBtn(TCustomIniFile &Ini, const QString &Section, const QString &Key, QRadioButton *Default,
                      const QList<QRadioButton *> &RadioButtons);

// ---------------------------------------------------------------- combo-box histories

// "Count" and at most 21 items "0" .. "20", the newest first.
void CB_MRUSave(QComboBox &ComboBox, TCustomIniFile &Ini, const QString &Section);
void CB_MRULoad(QComboBox &ComboBox, TCustomIniFile &Ini, const QString &Section, bool SelectFirst,
                const QString &AddIfEmpty);
// Moves or inserts the text at the top and keeps at most MaxMRU items.
void CB_MRUAdd(QComboBox &ComboBox, const QString &Add, int MaxMRU);
