// Text and file lists on the clipboard.
#pragma once

#include <QString>

class TStringList;

// The clipboard format name of rich text.
inline constexpr const char *CF_RTF_NAME = "Rich Text Format";
// Replaces the clipboard's content with the text under the format; rich text
// goes out as its bytes under "text/rtf" and "application/rtf".
bool Clipbrd_SetFmtText(const QString &Format, const QString &Text);
// Local file names of a copied or dropped file list; false when there is none.
bool ClipBoardGetFileNames(TStringList &FileNames);
