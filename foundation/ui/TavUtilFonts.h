// Giving forms the desktop's general font.
#pragma once

class QFont;
class QWidget;

// The form takes the general font's family and size; each control that has a
// font of its own follows where it had the form's old family or size.
void FixSysGuiFont(QWidget *Form);
void FontSetNameSize(const QFont &Source, QFont &Dest);
