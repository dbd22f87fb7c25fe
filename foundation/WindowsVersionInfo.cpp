/*
 * Fills TWindowsVersionInfo from Qt's system information and splits text at a delimiter. The
 * constructor maps Qt's architecture name and copies the pretty product name. Execute stores the
 * parts that Part, AssignTo and AppendTo read later. When there is at most one part, fParts is
 * emptied and Part(0) returns the stored input.
 */
#include "WindowsVersionInfo.h"

#include "platform/rtl/Classes.h"

#include <QSysInfo>

// Only these four exact, case-sensitive names map; any other name, such as "arm64", gives
// paUnknown.
TProcessorArchitecture ProcessorArchitectureOf(const QString &a)
{
    if (a == QLatin1String("x86_64"))
        return pax64;
    if (a == QLatin1String("i386"))
        return pax86;
    if (a == QLatin1String("ia64"))
        return paIA64;
    if (a == QLatin1String("alpha"))
        return paAlpha;
    return paUnknown;
}

TWindowsVersionInfo::TWindowsVersionInfo()
{
    FProcessorArchitecture = ProcessorArchitectureOf(QSysInfo::currentCpuArchitecture());
    FWinType = wtWinNT;
    FWindowsVersion = TWindowsVersions::wvWindowsNewer;
    FFullName = QSysInfo::prettyProductName();
}

void TStrSplitter::Execute(const QString &Text, const QString &Delimiter)
{
    fInputStr = Text;
    fDelimiter = Delimiter;
    fDelLength = int(Delimiter.size());
    fParts.clear();
    fCount = 0;
    // An empty delimiter cannot cut, so nonempty text counts as one part and empty text as none.
    if (Delimiter.isEmpty()) {
        fCount = Text.isEmpty() ? 0 : 1;
        return;
    }
    // split counts occurrences from the left without overlaps.
    fParts = Text.split(Delimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
    fCount = int(fParts.size());
    // For example, "a,b" with "," keeps 2 parts, while "abc" gives 1 and Part falls back to
    // fInputStr.
    if (fCount <= 1)
        fParts.clear();
}

QString TStrSplitter::Part(int Index) const
{
    if (fCount <= 1)
        return Index == 0 ? fInputStr : QString();
    return Index >= 0 && Index < fParts.size() ? fParts[Index] : QString();
}

void TStrSplitter::AssignTo(TStringList &List) const
{
    List.Clear();
    AppendTo(List);
}

void TStrSplitter::AppendTo(TStringList &List) const
{
    for (int i = 0; i < fCount; ++i)
        List.Add(Part(i));
}

int TStrSplitter::PosEx(const QString &Sub, const QString &S, int Start)
{
    if (Start < 1 || Sub.isEmpty())
        return 0;
    // indexOf gives -1 when Sub is absent, so adding 1 yields 0; "b" in "abc" from 1 is index 1,
    // position 2.
    return int(S.indexOf(Sub, Start - 1, Qt::CaseSensitive)) + 1;
}
