// Sends one key press to the widget with the input focus.
#pragma once

#include <QString>

// "[End]" a named key; "{^}c" Ctrl+C ("!" Shift, "&" Alt, "^" Ctrl in braces);
// an upper-case first letter adds Shift.
void sendkey(const QString &s);
// The virtual-key code of a key name (without regard to case); 0 when unknown.
int KeyNameToVirtualKey(const QString &Name);
