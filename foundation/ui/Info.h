// The about box: program name and version, rights notice, comment, the maker's
// address and links; a click on the program icon copies program and system facts.
#pragma once

#include <QDialog>
#include <QImage>
#include <QStringList>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class TTavBevel;
class TTavLabel;

// What the about box shows.
struct TInfoData {
    QString Caption;  // empty: "Info über..."
    QString ProduktName;
    QString Version;
    QString Copyright;
    QString Comment;
    QString Firma;
    QStringList Anschrift;
    QStringList TelFax;
    QString Homepage;
    QString EMail;
    QString EMailCommand;  // run when the e-mail link is clicked
    QImage ProgramIcon;
    QImage VendorLogo;
    bool VendorLogoTransparent = true;
    // Appends the program and system information; the program icon's click copies it.
    std::function<void(QString &s)> OnGetAppInfo;
};

class TInfoForm : public QDialog {
    Q_OBJECT
public:
    explicit TInfoForm(QWidget *parent = nullptr);

    // Fills the labels from the data (before showing).
    void Fill(const TInfoData &Data);

    QWidget *pTop;
    QLabel *iVendorLogo;
    QWidget *pIcon;
    QLabel *Image1;
    QLabel *lProduktName;
    QLabel *lVersion;
    TTavBevel *bTop;
    QWidget *pHinten;
    QLabel *lCopyright;
    QLabel *lComment;
    TTavBevel *bLine;
    QLabel *lFirma;
    QLabel *lAnschrift;
    QLabel *lTelFax;
    TTavLabel *lHomepage;
    TTavLabel *lEMail;
    QPushButton *btnOK;

    std::function<void(QString &s)> OnGetAppInfo;

    // Widest the product name may be; its font shrinks point by point down to 6 pt.
    static constexpr int MaxProductNameWidth = 251;
    // Lays out the window (also done when it shows).
    void FormShow();
    // Asks, then puts the program and system facts on the clipboard.
    void CopyAppInfo();

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void FitProductName();
};

// Shows the about box modally.
void ShowInfoForm(const TInfoData &Data);
