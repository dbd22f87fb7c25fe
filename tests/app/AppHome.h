// A temporary home for whole-window tests: the update check is not due, so
// showing the main window asks no server.
#pragma once

#include "common/TempHome.h"
#include "foundation/Registry.h"

#include "platform/rtl/DateUtils.h"

class TAppHome : public TTempHome {
public:
    TAppHome()
    {
        TRegistryIniFile reg(QStringLiteral("Software\\Tavrosk\\Common\\QLX\\UpdateCheck"));
        reg.WriteDateTime(QString(), QStringLiteral("LastCheck"), Now());
    }
};
