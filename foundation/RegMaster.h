// The application's identity (product, version, maker, contact data, program
// and vendor IDs) and what follows from it: names for titles, registry keys and
// settings folders, stores on shared keys, the facts sent with feedback, and
// the maker's postal contact data fetched from the maker's web server.
// The about and feedback windows and the help live with the program's windows
// and reach this object through the hooks below.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"

#include <QObject>
#include <QPixmap>
#include <QString>
#include <functional>
#include <memory>

class QByteArray;

// The maker's identity, in one place.
namespace TavroskMaker {
extern const QString Firma;
extern const QString CopyrightBy;
extern const QString Homepage;
extern const QString EMail;
extern const QString ContactDataURL;
extern const QString FeedbackURL;
// The update check: version file, download and changes pages ("##PROG##" is
// the program ID in lower case).
extern const QString UpdateVersionFileURL;
extern const QString UpdateDownloadURL;
extern const QString UpdateChangesURL;
}  // namespace TavroskMaker

class TRegMasterDlg : public QObject {
    Q_OBJECT
public:
    explicit TRegMasterDlg(QObject *parent = nullptr);
    ~TRegMasterDlg() override;

    // Run once after the properties are set.
    virtual void Loaded();

    // ---- properties
    QString ProductName, ProductPrefix, Version, Edition, CopyrightYear;
    bool CopyrightYearAuto = false;
    bool CheckYear = true;
    QString Caption, CopyrightBy, Homepage, EMail, Firma, Firma2;
    TStringList Adresse, TelFax;
    QPixmap VendorLogo;
    bool VendorLogoTransparent = true;
    QString ContacDataURL, FeedbackURL;
    bool VerWarning = true;
    QString ProgID, VendorID;
    bool IsPortableVer = false;
    QString Comment, Comment2;
    QString aKommentar, aProduktName, aVersion, aCopyrightJahr;  // obsolete; must stay empty

    bool ShowVerWarning = true;
    bool IsGerman = false;
    bool LoadContactOnlineDone = false;

    QString RegMainKey() const { return m_regMainKey; }
    void SetRegMainKey(const QString &Key) { m_regMainKey = Key; }

    // ---- names and folders
    QString AppName() const;
    QString AppAndVer();
    virtual QString AppAndVerFull() { return AppAndVer(); }
    QString AppAndFileName(const QString &FileName);
    // The relative settings folder ("Tavrosk/Catalox").
    QString SubDirDocSettings() const;
    QString AppDataDir(const QString &PathOrFileToAdd) const;
    QString GetPrivateAppDataDir(const QString &AddToPath) const;
    QString GetIniName() const;
    QString GetCommonAppData() const;

    // ---- stores on registry keys (the caller owns them)
    std::unique_ptr<TCustomIniFile> CreateRegistryMain(const QString &KeyPath) const;
    std::unique_ptr<TCustomIniFile> CreateRegistryProgID(const QString &KeyPath) const;
    std::unique_ptr<TCustomIniFile> CreateRegistryCommon(const QString &KeyPath) const;
    std::unique_ptr<TCustomIniFile> CreateRegistryCommonAllProgs(const QString &KeyPath) const;

    // ---- facts and contact data
    virtual void GetAppInfo(QString &s);
    virtual QString GetAdditionalComment() { return {}; }
    // Fetches ContacDataURL into Adresse and (when empty) TelFax, blocking with
    // the wait cursor; once it succeeded it is not asked again in this run.
    void LoadContactOnline();
    // Gives up a fetch without data after this many milliseconds.
    int ContactTimeoutMs = 15000;

    // ---- user functions, provided by the windows of the program
    using THook = std::function<void(TRegMasterDlg &)>;
    static void SetAboutHook(THook Hook);
    static void SetWishHook(THook Hook);
    static void SetHelpHook(THook Hook);
    void ShowAboutDlg();
    void ShowWishDlg();
    void ShowHelp();

    static const QString SContactFallback;

private:
    bool developerMachine() const;
    QString parentKey() const;
    void applyContactText(const QString &text);

    QString m_regMainKey;
};
