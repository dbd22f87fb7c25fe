/*
 * Builds the about box's data from the application information and registers the windows that
 * information opens. InstallRegMasterWindows hands TRegMasterDlg three hooks: the about hook turns
 * the current AppInfo into a TInfoData through InfoDataFor and passes it to ShowInfoForm, the wish
 * hook fills and runs a modal feedback dialog, and the help hook opens the help file from the
 * program's folder.
 */
#include "RegMasterUi.h"

#include "Wish.h"
#include "foundation/RegMaster.h"
#include "foundation/TavMsgDlg.h"
#include "foundation/TavUtilShell.h"

#include <QGuiApplication>
#include <QIcon>

namespace {

QStringList linesOf(const TStringList &l)
{
    QStringList result;
    for (int i = 0; i < l.Count(); ++i)
        result << l[i];
    return result;
}

// Empty parts are dropped before joining, so no separator doubles or dangles: {"", "A", "B"}
// joined with "\n\n" gives "A\n\nB".
QString joinNonEmpty(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &p : parts) {
        if (!p.isEmpty())
            kept << p;
    }
    return kept.join(separator);
}

} // namespace

TInfoData InfoDataFor(TRegMasterDlg &AppInfo)
{
    TInfoData d;
    d.Caption = AppInfo.Caption;
    d.ProduktName = AppInfo.AppName();
    d.Version = (AppInfo.Edition.isEmpty() ? QString() : AppInfo.Edition + u' ') + QStringLiteral("Version ") +
                AppInfo.Version;
    d.Copyright = joinNonEmpty({QStringLiteral("©"), AppInfo.CopyrightYear, AppInfo.CopyrightBy}, QStringLiteral(" "));
    d.Comment = joinNonEmpty({AppInfo.GetAdditionalComment(), AppInfo.Comment, AppInfo.Comment2}, QStringLiteral("\n\n"));
    d.Firma = joinNonEmpty({AppInfo.Firma, AppInfo.Firma2}, QStringLiteral("\n"));
    d.Anschrift = linesOf(AppInfo.Adresse);
    d.TelFax = linesOf(AppInfo.TelFax);
    d.Homepage = AppInfo.Homepage;
    d.EMail = AppInfo.EMail;
    QString subject = AppInfo.ProductName;
    // Only spaces in the product name are encoded for the subject; every other character goes into
    // the address unchanged.
    d.EMailCommand = QStringLiteral("mailto:") + AppInfo.EMail + QStringLiteral("?subject=") +
                     subject.replace(u' ', QStringLiteral("%20"));
    const QIcon icon = QGuiApplication::windowIcon();
    if (!icon.isNull())
        d.ProgramIcon = icon.pixmap(32, 32).toImage();
    d.VendorLogo = AppInfo.VendorLogo.toImage();
    d.VendorLogoTransparent = AppInfo.VendorLogoTransparent;
    // Captures AppInfo by reference, so the returned data must not be used after AppInfo is gone.
    d.OnGetAppInfo = [&AppInfo](QString &s) { AppInfo.GetAppInfo(s); };
    return d;
}

void InstallRegMasterWindows()
{
    TRegMasterDlg::SetAboutHook([](TRegMasterDlg &AppInfo) { ShowInfoForm(InfoDataFor(AppInfo)); });
    TRegMasterDlg::SetWishHook([](TRegMasterDlg &AppInfo) {
        TWishDlg dlg;
        dlg.Data.AppName = AppInfo.AppName();
        dlg.Data.FeedbackURL = AppInfo.FeedbackURL;
        dlg.Data.ProgID = AppInfo.ProgID;
        dlg.Data.ShowAboutDlg = [&AppInfo] { AppInfo.ShowAboutDlg(); };
        dlg.exec();
    });
    TRegMasterDlg::SetHelpHook([](TRegMasterDlg &) { ShowHelp(THtmlHelp(AppDir() + QStringLiteral("Hilfe.chm"))); });
}
