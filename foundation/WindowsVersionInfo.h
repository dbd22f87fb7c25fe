// The running system's version as the program's version enumerations see it.
// This is not Windows: the version is always "newer than any known", the
// descriptive name is the system's pretty name, and the Windows-only
// queries answer false, 0 or empty.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class TStringList;

enum class TWindowsVersions {
    wvUnknown, wvWin95, wvWin95OSR2, wvWin95OSR21, wvWin95OSR25, wvWin98, wvWin98SE, wvWinME, wvWinNT31,
    wvWinNT35, wvWinNT351, wvWinNT4, wvWin2000, wvWinXP, wvWin2003, wvWinXP64, wvWin2003R2, wvWinVista,
    wvWinLonghorn, wvWinLHS, wvWinServer2008, wvWindows7, wvWinServer2008R2, wvWindows8, wvWindowsNewer
};

enum TProcessorArchitecture { paUnknown, paAlpha, pax86, pax64, paIA64 };
enum TWinType { wtUnknown, wtWin32s, wtWin9x, wtWinNT };
enum TWinEdition { weUnknown };  // editions exist only on Windows

class TWindowsVersionInfo {
public:
    TWindowsVersionInfo();

    bool IsServer() const { return FwProductType == 2 || FwProductType == 3; }
    bool IsWorkstation() const { return FwProductType == 1; }
    bool IsMediaCenterEdition() const { return false; }
    bool IsTabletPCEdition() const { return false; }
    bool IsWindows2008ServerCore() const { return false; }
    bool IsWinFLP() const { return false; }
    bool IsWinXP_N_Edition() const { return false; }
    bool IsK_Edition() const { return false; }
    bool IsWin2k3KN() const { return false; }
    double IdentValue() const { return 0; }
    QString GetBuildLab() const { return {}; }
    QString GetBuildLabEx() const { return {}; }
    std::uint32_t GetBuildRev() const { return FBuildRev; }

    std::uint8_t FMajorVersion = 255, FMinorVersion = 255;
    std::uint8_t FServicePackMajor = 255, FServicePackMinor = 255;
    std::uint8_t FwProductType = 1;
    std::uint32_t FBuild = std::uint32_t(-1), FBuildRev = std::uint32_t(-1);
    double FIdentValue = 0;
    QString FServicePack, FFullName, FBuildLab, FBuildLabEx, FCodename;
    bool FIsWinFLP = false, FIsN = false, FIsServerCore = false, FIsBeta = false;
    TProcessorArchitecture FProcessorArchitecture = paUnknown;
    TWinType FWinType = wtUnknown;
    TWindowsVersions FWindowsVersion = TWindowsVersions::wvUnknown;
    TWinEdition FEdition = weUnknown;
};

// The architecture for Qt's name of the processor architecture.
TProcessorArchitecture ProcessorArchitectureOf(const QString &QtArchitecture);

// Cuts a text at every occurrence of a delimiter (case-sensitive, left to right).
class TStrSplitter {
public:
    TStrSplitter() = default;
    TStrSplitter(const QString &Text, const QString &Delimiter) { Execute(Text, Delimiter); }
    void Execute(const QString &Text, const QString &Delimiter);
    int Count() const { return fCount; }
    // The whole text when there is at most one part; empty out of range.
    QString Part(int Index) const;
    void AssignTo(TStringList &List) const;
    void AppendTo(TStringList &List) const;
    // 1-based position of Sub in S from Start; 0 when not found.
    static int PosEx(const QString &Sub, const QString &S, int Start);

private:
    QString fInputStr, fDelimiter;
    int fDelLength = 0, fCount = 0;
    QStringList fParts;
};
