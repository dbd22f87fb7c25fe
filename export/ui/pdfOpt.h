// The PDF options frame: document information, viewer settings, security and
// compression of a PDF file, kept in the settings file and in any number of
// named profiles, and applied to a new PDF document by BeginDoc.
#pragma once

#include "foundation/TavIni.h"
#include "foundation/TavUtilImage.h"

#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class TCustomIniFile;
class TPDFDocument;

enum TMsgType { mstInformation, mstWarning, mstError };
using TMsgEvent = std::function<void(QObject *Sender, const QString &Msg, TMsgType MsgType)>;

class TfmPDFOpt : public QWidget {
    Q_OBJECT
public:
    explicit TfmPDFOpt(QWidget *Parent = nullptr);
    ~TfmPDFOpt() override;

    TMsgEvent OnMessage;
    QFont FontHeader;
    QFont FontTextFile;
    QFont FontFooter;
    TColor FontHeaderColor = 0;
    TColor FontTextFileColor = 0;
    TColor FontFooterColor = 0;
    QString VarPageNr;
    bool ShowLineSpacing = false;
    // The file the profile buttons work on.
    QString IniName;
    TTavIniFormat IniFormat = sifUnicode;
    bool AutoLaunchVisible = true;
    // The section of the settings in use; the profile sections continue its name.
    QString IniPreSection;
    bool Changed = false;
    // The document BeginDoc sets up (not owned).
    TPDFDocument *PDFDoc = nullptr;
    // Document units.
    int LeftMargin = 0;
    int TopMargin = 0;
    int DocWidth = 0;
    int DocHeight = 0;
    QString CreatorApp;

    void Init(TCustomIniFile &Ini, const QString &Section);
    void SaveToIni(TCustomIniFile &Ini, const QString &Section);
    // Applies the settings to PDFDoc and begins the document; false (with the
    // reason sent through OnMessage) when the document was not begun.
    bool BeginDoc();

    void SetFontTextFile(const QFont &Font, TColor Color);
    void SetFontHeader(const QFont &Font, TColor Color);
    void SetFontFooter(const QFont &Font, TColor Color);
    void SetAutoLaunchVisible(bool Value);

    // The name of the profile last loaded or stored (empty: none).
    const QString &LoadedProfile() const { return m_loadedProfile; }

    // Profile buttons.
    void btnProfileLoadClick();
    void btnProfileSaveClick();
    void btnProfileSaveAsClick();
    void btnProfileRenameClick();
    void btnProfileDeleteClick();

    QTabWidget *pcPDFOpt;
    // "Dokument-Infos"
    QWidget *tsDocInfo;
    QLineEdit *eAuthor;
    QLineEdit *eTitle;
    QLineEdit *eSubject;
    QPlainTextEdit *mKeywords;
    QCheckBox *cbUseCreationDate;
    // "Acrobat"
    QWidget *tsAcrobat;
    QComboBox *cbPageLayout;
    QComboBox *cbPageMode;
    QCheckBox *cbHideToobar;
    QCheckBox *cbHideMenuBar;
    QCheckBox *cbHideWindowUI;
    QCheckBox *cbCenterWindow;
    QCheckBox *cbFitWindow;
    QCheckBox *cbAutoLaunch;
    // "Sicherheit"
    QWidget *tsSecurity;
    QCheckBox *cbProtectionEnabled;
    QLabel *lOwnerPassword;
    QLineEdit *eOwnerPassword;
    QLabel *lUserPassword;
    QLineEdit *eUserPassword;
    QGroupBox *gbPermissions;
    QCheckBox *cbAllowPrint;
    QCheckBox *cbAllowCopy;
    QCheckBox *cbAllowModify;
    QCheckBox *cbAllowModifyAnno;
    QCheckBox *cbAllowExtractInfo;
    QCheckBox *cbAllowAssemble;
    QCheckBox *cbAllowFillAnnotation;
    // "Optionen"
    QWidget *tsOptions;
    QComboBox *cbCompression;
    QSlider *tbJPEGQuality;
    QLabel *lJPEGQuality;
    QCheckBox *cbImagesToJPEG;
    QCheckBox *cbResampleJPEG;
    QGroupBox *gbResolution;
    QComboBox *cbResolution;
    // "Seite"
    QWidget *tsPage;
    QComboBox *cbPageSize;
    QGroupBox *rgPageOrientation;
    QButtonGroup *bgPageOrientation;
    QComboBox *cbCols;
    QCheckBox *cbUsePageNo;
    QComboBox *cbPageNoPos;
    QLabel *lLineSpacing;
    QLineEdit *eLineSpacing;
    QGroupBox *gbMargins;
    QSpinBox *eMarginLeft;
    QSpinBox *eMarginRight;
    QSpinBox *eMarginTop;
    QSpinBox *eMarginBottom;
    QGroupBox *gbFontTextFile;
    QLabel *lFontTextFile;
    QPushButton *btnFontTextFile;
    // Header and footer
    QWidget *tsHeadFoot;
    QLineEdit *eHeaderText;
    QPushButton *btnHeaderVar;
    QComboBox *cbHeaderBorder;
    QComboBox *cbHeaderAlignment;
    QGroupBox *gbFontHeader;
    QLabel *lFontHeader;
    QPushButton *btnFontHeader;
    QLineEdit *eFooterText;
    QPushButton *btnFooterVar;
    QComboBox *cbFooterBorder;
    QComboBox *cbFooterAlignment;
    QGroupBox *gbFontFooter;
    QLabel *lFontFooter;
    QPushButton *btnFontFooter;
    // "Profil"
    QWidget *tsProfiles;
    QListWidget *lbProfiles;
    QPushButton *btnProfileLoad;
    QPushButton *btnProfileSave;
    QPushButton *btnProfileSaveAs;
    QPushButton *btnProfileRename;
    QPushButton *btnProfileDelete;
    QLabel *lLoadedProfileCaption;
    QLabel *lLoadedProfile;
    QLabel *lChanged;

private:
    void BuildDocInfoPage();
    void BuildAcrobatPage();
    void BuildSecurityPage();
    void BuildOptionsPage();
    void BuildPagePage();
    void BuildHeadFootPage();
    void BuildProfilesPage();
    void WatchChanges();

    // A stored setting: its key, the control that holds it and its default
    // (Def for check boxes, entry indexes and numbers, Text for texts).
    struct TSettingKey {
        const char *Key;
        QWidget *Control;
        int Def = 0;
        const char *Text = "";
    };
    // Every setting but the fonts, in the order they are stored.
    std::vector<TSettingKey> SettingKeys() const;
    bool IsPassword(const QLineEdit *Edit) const;
    void LoadSettings(TCustomIniFile &Ini, const QString &Section);
    void SaveSettings(TCustomIniFile &Ini, const QString &Section, const QString &ProfileName);
    void FillProfiles(TCustomIniFile &Ini);
    void SetChanged(bool Value);
    void ShowLoadedProfile(const QString &Name);
    void UpdateSecurityControls();
    void UpdateProfileButtons();
    void ShowJPEGQuality();
    void AddPageNrVar(QLineEdit *Edit);
    void ChooseFont(QFont &Font, TColor &Color, QLabel *Label);
    // Refuses a password that PDF passwords cannot hold; true when it is fine.
    bool CheckPassword(QLineEdit *Edit, const QString &Name);
    // The profile entry named Name, -1 when there is none.
    int FindProfile(const QString &Name, int Except = -1) const;
    QString ProfileSection(int Index) const;
    void Message(const QString &Msg, TMsgType MsgType);

    QString m_loadedProfile;
    int m_loading = 0;
};
