/*
 * Answers questions about the running system from three sources. TWindowsVersionInfo supplies a
 * fine version, which WindowsVersionOf folds into the coarse TWindowsVersion. The POSIX locale
 * variables are turned into four-digit language identifiers by LanguageIdOfLocale. The registry is
 * read by IsTavDebug. No function keeps state.
 */
#include "TavUtilSystem.h"

#include "Registry.h"
#include "TavUtilShell.h"
#include "TavUtilText.h"
#include "WindowsVersionInfo.h"

#include <QFont>
#include <QFontDatabase>

TWindowsVersion WindowsVersionOf(TWindowsVersions v)
{
    using F = TWindowsVersions;
    using W = TWindowsVersion;
    // Several fine variants share one coarse value, e.g. wvWin95OSR21 and wvWin95OSR25 both give
    // wvWin95OSR2; any fine value not listed gives wvUnknown.
    switch (v) {
    case F::wvWin95: return W::wvWin95;
    case F::wvWin95OSR2: case F::wvWin95OSR21: case F::wvWin95OSR25: return W::wvWin95OSR2;
    case F::wvWin98: return W::wvWin98;
    case F::wvWin98SE: return W::wvWin98SE;
    case F::wvWinME: return W::wvWinME;
    case F::wvWinNT31: case F::wvWinNT35: case F::wvWinNT351: return W::wvWinNT3;
    case F::wvWinNT4: return W::wvWinNT4;
    case F::wvWin2000: return W::wvWin2000;
    case F::wvWinXP: case F::wvWinXP64: return W::wvWinXP;
    case F::wvWin2003: case F::wvWin2003R2: return W::wvWin2003;
    case F::wvWinVista: case F::wvWinLonghorn: case F::wvWinLHS: return W::wvWinVista;
    case F::wvWinServer2008: case F::wvWinServer2008R2: return W::wvWinServer2008;
    case F::wvWindows7: return W::wvWindows7;
    case F::wvWindows8: return W::wvWindows8;
    case F::wvWindowsNewer: return W::wvWindowsNewer;
    default: return W::wvUnknown;
    }
}

TWindowsVersion GetWindowsVersion()
{
    QString ignored;
    return GetWindowsVersion(ignored);
}

TWindowsVersion GetWindowsVersion(QString &VerString)
{
    // A fresh TWindowsVersionInfo is built on every call; VerString receives its full name.
    const TWindowsVersionInfo info;
    VerString = info.FFullName;
    return WindowsVersionOf(info.FWindowsVersion);
}

QString WindowsVersionToStr(TWindowsVersion v)
{
    // The names must follow the order of TWindowsVersion exactly, since the enum's integer value
    // indexes them; a value outside the 16 entries gives an empty text.
    static const char *const names[] = {"wvUnknown", "wvWin95", "wvWin95OSR2", "wvWin98", "wvWin98SE", "wvWinME",
                                        "wvWinNT3", "wvWinNT4", "wvWin2000", "wvWinXP", "wvWin2003", "wvWinVista",
                                        "wvWinServer2008", "wvWindows7", "wvWindows8", "wvWindowsNewer"};
    const int i = int(v);
    return i >= 0 && i < int(std::size(names)) ? QString::fromLatin1(names[i]) : QString();
}

QString LanguageIdOfLocale(const QString &Locale)
{
    // "de_AT.UTF-8@euro": language, then the country after "_".
    const QString name = Locale.section(u'.', 0, 0).section(u'@', 0, 0);
    const QString lang = name.section(u'_', 0, 0).toLower();
    const QString country = name.section(u'_', 1, 1).toUpper();
    // Any language other than "de", an empty locale included, gives "0409". For "de" the country
    // picks one of five identifiers, and a missing or unlisted country falls back to "0407".
    // Examples: "de_CH" gives "0807", "fr_CH" gives "0409".
    if (lang != QLatin1String("de"))
        return QStringLiteral("0409");
    if (country == QLatin1String("CH"))
        return QStringLiteral("0807");
    if (country == QLatin1String("AT"))
        return QStringLiteral("0c07");
    if (country == QLatin1String("LU"))
        return QStringLiteral("1007");
    if (country == QLatin1String("LI"))
        return QStringLiteral("1407");
    return QStringLiteral("0407");
}

QString GetWindowsLanguage(int LCTYPE)
{
    // Only LOCALE_ILANGUAGE is answered; with none of the variables set, the empty locale gives
    // "0409".
    if (LCTYPE != LOCALE_ILANGUAGE)
        return {};
    for (const char *var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString v = qEnvironmentVariable(var);
        if (!v.isEmpty())
            return LanguageIdOfLocale(v);
    }
    return LanguageIdOfLocale(QString());
}

bool IsGermanWin(const QString &LngCode)
{
    // The five identifiers LanguageIdOfLocale returns for "de", compared without case, so "0C07"
    // counts too.
    for (const char *id : {"0407", "0807", "0c07", "1007", "1407"})
        if (LngCode.compare(QLatin1String(id), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void GetSysGuiFont(QFont &Font)
{
    Font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

QString AppAndVer(const QString &AppName, const QString &Version)
{
    // A single space only when both parts are non-empty.
    return ConcatSeparator(QStringLiteral(" "), AppName, Version);
}

bool IsTavDebug(bool IdeMustBeRunning, bool UsePath)
{
    TRegistry reg(KEY_READ);
    bool on = false;
    // A missing key or value, or a value ReadBool rejects with an exception, leaves the switch
    // off.
    if (reg.OpenKeyReadOnly(QStringLiteral("Software\\Tavrosk")) && reg.ValueExists(QStringLiteral("Debug"))) {
        try {
            on = reg.ReadBool(QStringLiteral("Debug"));
        } catch (const Exception &) {
            on = false;
        }
    }
    // IdeIsRunning is always false here, so asking for the development environment turns the
    // switch off.
    if (on && IdeMustBeRunning)
        on = IdeIsRunning();
    // The path test ignores case, so a program folder containing "entw/" also passes.
    if (on && UsePath)
        on = AppDir().contains(QLatin1String("ENTW/"), Qt::CaseInsensitive);
    return on;
}

bool IdeIsRunning()
{
    return false;  // the development environment exists only on Windows
}
