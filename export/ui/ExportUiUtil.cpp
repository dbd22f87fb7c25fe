/*
 * Helper functions the export dialogs share: showing a font in a label, picking a font and then a
 * colour, inserting a page-number variable after a prompt, committing a settings store, and
 * running work with its errors shown in message boxes.
 */
#include "ExportUiUtil.h"

#include "foundation/Dialogs.h"
#include "foundation/TavIni.h"
#include "foundation/TavIniUtil.h"
#include "platform/rtl/SysUtils.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>

// Shows the family, the point size and the style text from FontStyleToStr, painted in the given
// colour.
void ShowFontInLabel(const QFont &Font, TColor Color, QLabel *Label)
{
    const QString style = FontStyleToStr(FontStylesOf(Font), AllFontStyles, false);
    Label->setText(QStringLiteral("%1, %2 pt, %3").arg(Font.family()).arg(Font.pointSize()).arg(style));
    QPalette p = Label->palette();
    p.setColor(QPalette::WindowText, ColorToQColor(Color));
    Label->setPalette(p);
}

// Cancelling the colour dialog returns an invalid colour, so the old colour is kept, but the
// result is still true because a font was chosen.
bool ChooseFontAndColor(QWidget *Parent, QFont &Font, TColor &Color)
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, Font, Parent, QStringLiteral("Schrift"));
    if (!ok)
        return false;
    Font = f;
    const QColor c = QColorDialog::getColor(ColorToQColor(Color), Parent, QStringLiteral("Schriftfarbe"));
    if (c.isValid())
        Color = QColorToColor(c);
    return true;
}

void AskAddPageNrVar(QLineEdit *Edit, const QString &Var)
{
    if (MessageDlg(QStringLiteral("Variable für Seitennummer einfügen?"), mtConfirmation, mbYesNo) != mrYes)
        return;
    QString t = Edit->text();
    if (!t.isEmpty())
        t += u' ';
    Edit->setText(t + Var);
}

// Only Exception is caught here; any other error leaves this function.
bool CommitIniShowingError(TTavIni &Ini, const QString &Intro)
{
    try {
        Ini.Commit();
        return true;
    } catch (const Exception &e) {
        Ini.SetSaveAtFree(false);
        MessageDlg(Intro + e.Message(), mtError, mbOKOnly);
        return false;
    }
}

// std::exception text is read as UTF-8 here.
void ShowingErrors(const std::function<void()> &Work)
{
    try {
        Work();
    } catch (const Exception &e) {
        MessageDlg(e.Message(), mtError, mbOKOnly);
    } catch (const std::exception &e) {
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOKOnly);
    }
}
