// A panel for the CSV field separator and text delimiter, chosen directly or
// through a named template, with its settings.
#pragma once

#include "platform/rtl/IniFiles.h"

#include <QWidget>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class TframeCSVSep : public QWidget {
    Q_OBJECT
public:
    explicit TframeCSVSep(QWidget *Parent = nullptr);

    // ClipboardTmpl: the template set for the clipboard, else the one for files.
    void Init(bool ClipboardTmpl);
    // DefFieldSep applies when no separator was stored.
    void LoadFromIni(TCustomIniFile &Ini, const QString &Section, const QString &DefFieldSep);
    void SaveToIni(TCustomIniFile &Ini, const QString &Section) const;

    QString GetSepFieldStr() const;
    QString GetSepTextStr() const;
    // One character each; an empty "Anderes:" box gives ";" and the double quote.
    QChar GetSepField() const;
    QChar GetSepText() const;
    void SetSepField(const QString &Text);
    void SetSepText(const QString &Text);
    bool GetHasFieldNames() const;
    void SetHasFieldNames(bool Value);

    bool HasClipboardTmpl = false;
    // A template is being applied.
    bool ChangeFromCbTemplate = false;
    // After every change.
    std::function<void(TframeCSVSep *Sender)> OnChange;

    QLabel *lTemplate;
    QComboBox *cbTemplate;
    QGroupBox *rgSepField;
    QButtonGroup *bgSepField;
    QLineEdit *eSepField;
    QGroupBox *rgSepText;
    QButtonGroup *bgSepText;
    QLineEdit *eSepText;
    QCheckBox *cbHasFieldNames;

protected:
    void changeEvent(QEvent *Event) override;

private:
    void Changed();
    void ShowMatchingTemplate();
    void TemplateChosen(int Index);
    void UpdateOtherBoxes();
};
