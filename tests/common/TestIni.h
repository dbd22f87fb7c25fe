// Helpers for tests that look into a settings store.
#pragma once

#include "platform/rtl/IniFiles.h"

#include <QStringList>

// The store's section names, sorted.
inline QStringList sections(TCustomIniFile &ini)
{
    TStringList s;
    ini.ReadSections(s);
    QStringList r = s.ToQStringList();
    r.sort();
    return r;
}
