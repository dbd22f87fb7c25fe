#include "RegMaster.h"

#include "Dialogs.h"
#include "TavNet.h"
#include "TavUtilPaths.h"
#include "TavUtilShell.h"
#include "TavUtilSystem.h"
#include "TavUtilText.h"

#include "platform/rtl/SysUtils.h"

#include <QCursor>
#include <QDate>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QUrl>

namespace TavroskMaker {
// Until the maker names its host, the reserved example domain stands in.
const QString Firma = QStringLiteral("Tavrosk Software");
const QString CopyrightBy = QStringLiteral("Tavrosk Software");
const QString Homepage = QStringLiteral("https://www.tavrosk.example");
const QString EMail = QStringLiteral("info@tavrosk.example");
const QString ContactDataURL = QStringLiteral("https://www.tavrosk.example/contact.ini");
const QString FeedbackURL = QStringLiteral("https://www.tavrosk.example/feedback.php?prog=%s");
const QString UpdateVersionFileURL = QStringLiteral("https://update.tavrosk.example/updates.txt");
const QString UpdateDownloadURL = QStringLiteral("https://www.tavrosk.example/update.php?prog=##PROG##");
const QString UpdateChangesURL = QStringLiteral("https://www.tavrosk.example/##PROG##chg.htm");
}  // namespace TavroskMaker

namespace {

enum { kAbout, kWish, kHelp };

TRegMasterDlg::THook &hook(int which)
{
    // One slot for each of kAbout, kWish and kHelp, shared by every TRegMasterDlg.
    static TRegMasterDlg::THook hooks[3];
    return hooks[which];
}

// The wait cursor for the life of the object.
struct WaitCursor {
    // Without a QGuiApplication the cursor is left alone, so the type also works in non-GUI runs.
    bool on = QGuiApplication::instance() != nullptr;
    WaitCursor()
    {
        if (on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Restoring in the destructor undoes the override on every return path of the caller.
    ~WaitCursor()
    {
        if (on)
            QGuiApplication::restoreOverrideCursor();
    }
};

QString joinKey(std::initializer_list<QString> parts)
{
    QString r;
    for (const QString &p : parts)
        r = ConcatPathEx(r, p, QStringLiteral("\\"));
    return r;
}

}  // namespace

const QString TRegMasterDlg::SContactFallback = QStringLiteral("Unsere Anschrift finden Sie auf unserer Internetseite:");

TRegMasterDlg::TRegMasterDlg(QObject *parent) : QObject(parent)
{
}

TRegMasterDlg::~TRegMasterDlg() = default;

bool TRegMasterDlg::developerMachine() const
{
    return IsTavDebug(true, true);
}

void TRegMasterDlg::Loaded()
{
    IsGerman = IsGermanWin(GetWindowsLanguage(LOCALE_ILANGUAGE));
    m_regMainKey = joinKey({QStringLiteral("Software"), VendorID, ProductName});
    // With current year Y, "A-B" becomes "A-Y" and any text after the four year digits is kept. A
    // single "A" becomes "A-Y", and an unchanged "Y" stays as it is.
    if (CopyrightYearAuto) {
        const QString y = QString::number(QDate::currentDate().year());
        const int dash = int(CopyrightYear.indexOf(u'-'));
        if (dash >= 0) {
            if (CopyrightYear.mid(dash + 1, 4) != y)
                CopyrightYear = CopyrightYear.left(dash + 1) + y + CopyrightYear.mid(dash + 5);
        } else if (CopyrightYear != y) {
            CopyrightYear += u'-' + y;
        }
    }
    const std::pair<const QString *, const char *> obsolete[] = {
        {&aKommentar, "aKommentar"}, {&aProduktName, "aProduktName"}, {&aVersion, "aVersion"},
        {&aCopyrightJahr, "aCopyrightJahr"}};
    for (const auto &[value, name] : obsolete)
        if (!value->isEmpty())
            MessageDlg(QString::fromLatin1(name) + QStringLiteral(" ist veraltet!"), mtError, MsgBtn(mbOK));
    // Runs after the automatic update, so it checks the final year. The check needs CheckYear and
    // a developer machine, and only the last four characters are compared.
    if (CheckYear && developerMachine() && CopyrightYear.right(4) != QString::number(QDate::currentDate().year()))
        MessageDlg(QStringLiteral("FCopyrightYear muss aktuelles Jahr enthalten"), mtError, MsgBtn(mbOK));
    if (Firma.isEmpty())
        Firma = TavroskMaker::Firma;
    if (ContacDataURL.isEmpty())
        ContacDataURL = TavroskMaker::ContactDataURL;
    if (FeedbackURL.isEmpty())
        FeedbackURL = TavroskMaker::FeedbackURL;
    if (CopyrightBy.isEmpty())
        CopyrightBy = TavroskMaker::CopyrightBy;
    if (Homepage.isEmpty())
        Homepage = TavroskMaker::Homepage;
    if (EMail.isEmpty())
        EMail = TavroskMaker::EMail;
}

QString TRegMasterDlg::AppName() const
{
    return ConcatSeparator(QStringLiteral(" "), ProductPrefix, ProductName);
}

QString TRegMasterDlg::AppAndVer()
{
    if (ShowVerWarning && VerWarning && developerMachine()) {
        // Compares the first run of digits in the program folder with the first in Version. A
        // folder ending "prog7" with Version "7.2" gives "7" and "7" and passes.
        static const QRegularExpression number(QStringLiteral("\\d+"));
        const QString folder = AppDir();
        const QString inPath = number.match(folder).captured();
        const QString inVersion = number.match(Version).captured();
        if (inPath != inVersion) {
            // Cleared before the dialog, so the mismatch is reported once per object.
            ShowVerWarning = false;
            MessageDlgCaption(QStringLiteral("Fehler"),
                              QStringLiteral("Version %1 ist nicht im Ordnernamen \"%2\" enthalten.").arg(Version, folder),
                              mtError, MsgBtn(mbOK));
        }
    }
    return ConcatSeparator(QStringLiteral(" "), AppName(), Version);
}

QString TRegMasterDlg::AppAndFileName(const QString &FileName)
{
    return ConcatSeparator(QStringLiteral(" - "), DeleteFileExt(QFileInfo(FileName).fileName()), AppAndVerFull());
}

QString TRegMasterDlg::SubDirDocSettings() const
{
    return ConcatPath(VendorID, ProductName);
}

QString TRegMasterDlg::AppDataDir(const QString &PathOrFileToAdd) const
{
    return GetAppDataDir(SubDirDocSettings(), PathOrFileToAdd);
}

QString TRegMasterDlg::GetPrivateAppDataDir(const QString &AddToPath) const
{
    return GetAppDataDir(SubDirDocSettings(), AddToPath);
}

QString TRegMasterDlg::GetIniName() const
{
    return GetPrivateAppDataDir(QStringLiteral("Settings.ini"));
}

QString TRegMasterDlg::GetCommonAppData() const
{
    return ConcatPath(GetSpecialFolder(35), VendorID, ProgID);
}

QString TRegMasterDlg::parentKey() const
{
    const int p = int(m_regMainKey.lastIndexOf(u'\\'));
    // "Software\V\P" gives "Software\V", and a key without a backslash gives an empty string.
    return p < 0 ? QString() : m_regMainKey.left(p);
}

std::unique_ptr<TCustomIniFile> TRegMasterDlg::CreateRegistryMain(const QString &KeyPath) const
{
    return CreateRegistryProgData(joinKey({m_regMainKey, KeyPath}), IsPortableVer, false);
}

std::unique_ptr<TCustomIniFile> TRegMasterDlg::CreateRegistryProgID(const QString &KeyPath) const
{
    // The ProgID, Common and all-programs keys are siblings of the main key under the same parent.
    return CreateRegistryProgData(joinKey({parentKey(), ProgID, KeyPath}), IsPortableVer, false);
}

std::unique_ptr<TCustomIniFile> TRegMasterDlg::CreateRegistryCommon(const QString &KeyPath) const
{
    return CreateRegistryProgData(joinKey({parentKey(), QStringLiteral("Common"), ProgID, KeyPath}), IsPortableVer, false);
}

std::unique_ptr<TCustomIniFile> TRegMasterDlg::CreateRegistryCommonAllProgs(const QString &KeyPath) const
{
    return CreateRegistryProgData(joinKey({parentKey(), QStringLiteral("Common"), KeyPath}), IsPortableVer, false);
}

void TRegMasterDlg::GetAppInfo(QString &s)
{
    QString win;
    GetWindowsVersion(win);
    // Appends CRLF-terminated key=value lines to s and keeps what s already holds.
    s += QStringLiteral("App=") + AppName() + QStringLiteral("\r\n");
    s += QStringLiteral("Ver=") + Version + QStringLiteral("\r\n");
    s += QStringLiteral("Dir=") + ParamStr(0) + QStringLiteral("\r\n");
    s += QStringLiteral("Win=") + win + QStringLiteral("\r\n");
}

void TRegMasterDlg::applyContactText(const QString &text)
{
    TStringList lines;
    lines.SetText(text);
    Adresse.Clear();
    Adresse.Add(lines.Values(QStringLiteral("Street")));
    Adresse.Add(lines.Values(QStringLiteral("City")));
    Adresse.Add(lines.Values(QStringLiteral("Country")));
    // Phone and fax lines are filled only when TelFax is empty, so values set before are kept.
    if (TelFax.Count() == 0) {
        TelFax.Add((IsGerman ? QStringLiteral("Tel") : QStringLiteral("Phone")) + QStringLiteral(": ") +
                   lines.Values(QStringLiteral("Phone")));
        TelFax.Add(QStringLiteral("Fax: ") + lines.Values(QStringLiteral("Fax")));
    }
}

void TRegMasterDlg::LoadContactOnline()
{
    // LoadContactOnlineDone is set only after a successful fetch, so a failed one is tried again
    // on the next call.
    if (ContacDataURL.isEmpty() || LoadContactOnlineDone)
        return;
    WaitCursor wait;
    const THttpGetResult r = HttpGet(ContacDataURL, ContactTimeoutMs, 64 * 1024);
    if (!r.Ok) {
        // On failure the address shows only the fallback notice.
        Adresse.Clear();
        Adresse.Add(SContactFallback);
        return;
    }
    applyContactText(r.Text);
    LoadContactOnlineDone = true;
}

void TRegMasterDlg::SetAboutHook(THook Hook)
{
    hook(kAbout) = std::move(Hook);
}

void TRegMasterDlg::SetWishHook(THook Hook)
{
    hook(kWish) = std::move(Hook);
}

void TRegMasterDlg::SetHelpHook(THook Hook)
{
    hook(kHelp) = std::move(Hook);
}

void TRegMasterDlg::ShowAboutDlg()
{
    // These keys must be set first, so Loaded must already have run.
    Q_ASSERT(!m_regMainKey.isEmpty() && !ProgID.isEmpty() && !VendorID.isEmpty());
    // Contact data is fetched before the hook runs, so the hook can show Adresse and TelFax.
    LoadContactOnline();
    if (hook(kAbout))
        hook(kAbout)(*this);
}

void TRegMasterDlg::ShowWishDlg()
{
    if (hook(kWish))
        hook(kWish)(*this);
}

void TRegMasterDlg::ShowHelp()
{
    if (hook(kHelp))
        hook(kHelp)(*this);
}
