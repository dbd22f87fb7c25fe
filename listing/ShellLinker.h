// Shell shortcuts (.lnk): target, arguments, description, icon, hot key.
#pragma once

#include "ReaderInput.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

enum TShowState { ssNormal, ssMinimized, ssMaximized };

struct TLinkInfo {
    QString Target;
    QByteArray CLSID;   // the item-identifier list of the target, as stored
    QString WorkDir;
    QString Parameters;
    QString Description;
    QString IconPath;
    int32_t IconIndex = 0;
    uint16_t HotKey = 0;   // virtual key in the low byte, modifiers in the high byte
    TShowState ShowState = ssNormal;
};

TShowState CmdShowToShowState(int ShowCmd);

// False when the data is no shortcut or has neither an item-identifier list
// nor link information.
bool GetLinkInfo(const TReaderInput &Input, TLinkInfo &Info);
bool GetLinkInfo(const QString &FileName, TLinkInfo &Info);
