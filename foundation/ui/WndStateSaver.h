// Restores a form's size, position and state when it is first shown and saves
// them, in section "WndStates" of the program ini, when the form goes away.
// Keys: the form's class name (or its object name with SaveInstance) followed
// by "Height", "Width", "Top", "Left", "State"; forms with a saver therefore
// need Q_OBJECT. It watches the form's events and keeps the last normal
// geometry, so it never reads a half-destroyed widget.
#pragma once

#include "foundation/TavIni.h"
#include "foundation/WndPlacement.h"

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

class TWndStateSaver : public QObject {
    Q_OBJECT
public:
    // The form becomes the parent.
    explicit TWndStateSaver(QWidget *Form);
    ~TWndStateSaver() override;

    bool SaveInstance = false;
    bool SavePosition = false;
    bool SaveSize = true;
    bool SaveState = true;
    bool Enabled = true;
    TWindowState DefState = wsNormal;
    int DefWidth = 0, DefHeight = 0;
    bool StoreMinimized = false;
    bool AutoLoad = true, AutoSave = true;
    bool AutoLoadStateProp = true;
    QString IniName;
    TTavIniFormat IniFormat = sifUnicode;

    bool StateLoaded() const { return m_loaded; }

    void LoadWndState(const QString &AIniName, TTavIniFormat AIniFormat);
    void LoadWndState();
    void LoadFromIni(TCustomIniFile &Ini);
    void SaveToIni(TCustomIniFile &Ini);
    void SaveWndState();
    void SetWindowStateProperty();

    // The primary screen's work area (tests may replace it).
    static QRect WorkArea();
    static void SetWorkAreaForTests(const QRect &Area);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString keyName() const;
    bool sizeable() const;
    bool positionsAllowed() const;
    void remember();

    QPointer<QWidget> m_form;
    QString m_className;   // kept: the form's class is gone when it is destroyed
    QString m_objectName;
    bool m_loaded = false;
    bool m_stateApplied = false;
    bool m_loadedStateValid = false;
    TWindowState m_loadedState = wsNormal;
    // The form's last normal geometry and state, kept from its events.
    QRect m_normal;
    TWindowState m_state = wsNormal;
    bool m_sizeable = true;
    bool m_seen = false;
    bool m_formGone = false;  // the form is being destroyed: read nothing from it
};
