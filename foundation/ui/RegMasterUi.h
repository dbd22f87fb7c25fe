// The windows of the application information: about box, feedback window and help.
#pragma once

#include "Info.h"

class TRegMasterDlg;

// What the about box shows for the application information.
TInfoData InfoDataFor(TRegMasterDlg &AppInfo);
// Makes the application information open these windows and the help file "Hilfe.chm"
// beside the program. The program calls it once at start.
void InstallRegMasterWindows();
