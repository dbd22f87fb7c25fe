// The widget boxes behind the foundation's dialog services.
#pragma once

// Makes MessageDlg show a modal QMessageBox with German buttons. The program
// calls it once at start; a handler set by tests still comes first.
void InstallWidgetDialogs();
