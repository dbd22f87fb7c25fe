// Questions about the system the program runs on: version, language, the
// desktop's general font, the maker's developer mode.
#pragma once

#include <QString>

class QFont;

enum class TWindowsVersion {
    wvUnknown, wvWin95, wvWin95OSR2, wvWin98, wvWin98SE, wvWinME, wvWinNT3, wvWinNT4, wvWin2000, wvWinXP,
    wvWin2003, wvWinVista, wvWinServer2008, wvWindows7, wvWindows8, wvWindowsNewer
};
enum class TWindowsVersions;

TWindowsVersion WindowsVersionOf(TWindowsVersions Fine);
TWindowsVersion GetWindowsVersion();
TWindowsVersion GetWindowsVersion(QString &VerString);
QString WindowsVersionToStr(TWindowsVersion WinVer);

inline constexpr int LOCALE_ILANGUAGE = 1;
// For LOCALE_ILANGUAGE the language identifier of the user's locale (LC_ALL,
// else LC_MESSAGES, else LANG) as four hexadecimal digits; empty for others.
QString GetWindowsLanguage(int LCTYPE);
// The identifier for a locale name such as "de_AT.UTF-8".
QString LanguageIdOfLocale(const QString &Locale);
bool IsGermanWin(const QString &LngCode);

// The desktop's general font.
void GetSysGuiFont(QFont &Font);
QString AppAndVer(const QString &AppName, const QString &Version);

// The value "Debug" of the user's key "Software\Tavrosk".
bool IsTavDebug(bool IdeMustBeRunning, bool UsePath);
bool IdeIsRunning();

inline unsigned SetBit(unsigned Bits, int BitToSet) { return Bits | (1u << BitToSet); }
