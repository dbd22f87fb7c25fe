/*
 * Saves and restores a form's size, position and window state in the "WndStates" section of an ini
 * file. The keys are based on the form's class name or, with SaveInstance, on its object name. The
 * saver is a child of the form and watches its events: the first Show loads the state if AutoLoad
 * is set and then records the placement, and later moves, resizes and state changes keep that
 * record current. Because the record is held in members, the destructor can still save after the
 * form is gone.
 */
#include "WndStateSaver.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

const QString kSection = QStringLiteral("WndStates");

QRect &workAreaOverride()
{
    // A null rectangle means no override, so WorkArea falls back to the primary screen.
    static QRect r;
    return r;
}

TWindowState stateOf(const QWidget *w)
{
    const Qt::WindowStates s = w->windowState();
    if (s & Qt::WindowMinimized)
        return wsMinimized;
    if (s & Qt::WindowMaximized)
        return wsMaximized;
    return wsNormal;
}

}  // namespace

// The form is the QObject parent, so the saver is destroyed with it; the names are copied now for
// use once the form is gone.
TWndStateSaver::TWndStateSaver(QWidget *Form) : QObject(Form), m_form(Form)
{
    if (Form) {
        m_className = QString::fromLatin1(Form->metaObject()->className());
        m_objectName = Form->objectName();
        Form->installEventFilter(this);
    }
}

TWndStateSaver::~TWndStateSaver()
{
    // The form's own destructor has run: only the kept values are used.
    m_formGone = true;
    // Saves only after a load has been tried; exceptions are logged here instead of leaving the
    // destructor.
    if (AutoSave && m_loaded && Enabled && !IniName.isEmpty()) {
        try {
            SaveWndState();
        } catch (const std::exception &e) {
            qWarning("%s", e.what());
        }
    }
}

QRect TWndStateSaver::WorkArea()
{
    if (!workAreaOverride().isNull())
        return workAreaOverride();
    if (QScreen *s = QGuiApplication::primaryScreen())
        return s->availableGeometry();
    return QRect(0, 0, 1024, 768);
}

void TWndStateSaver::SetWorkAreaForTests(const QRect &Area)
{
    workAreaOverride() = Area;
}

QString TWndStateSaver::keyName() const
{
    if (SaveInstance)
        return m_form && !m_formGone ? m_form->objectName() : m_objectName;
    return m_className;
}

bool TWndStateSaver::sizeable() const
{
    if (!m_form || m_formGone)
        return m_sizeable;
    // A form whose minimum and maximum sizes are equal counts as fixed-size, so its size is
    // neither restored nor saved.
    return m_form->minimumSize() != m_form->maximumSize();
}

bool TWndStateSaver::positionsAllowed() const
{
    // Wayland lets no client place its windows.
    return QGuiApplication::platformName() != QLatin1String("wayland");
}

void TWndStateSaver::remember()
{
    if (!m_form)
        return;
    m_state = stateOf(m_form);
    m_sizeable = sizeable();
    // Only normal, non-fullscreen placements are recorded, so a maximized or minimized window
    // keeps its last normal rectangle.
    if (m_state == wsNormal && !m_form->isFullScreen())
        m_normal = QRect(m_form->x(), m_form->y(), m_form->width(), m_form->height());
    m_objectName = m_form->objectName();
}

bool TWndStateSaver::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form) {
        switch (event->type()) {
        case QEvent::Show:
            if (!m_seen) {
                m_seen = true;
                if (AutoLoad && !m_loaded)
                    LoadWndState();
                remember();
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            // Events before the first Show are ignored, so resizes made during setup are not
            // recorded.
            if (m_seen)
                remember();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void TWndStateSaver::LoadWndState(const QString &AIniName, TTavIniFormat AIniFormat)
{
    IniName = AIniName;
    IniFormat = AIniFormat;
    LoadWndState();
}

void TWndStateSaver::LoadWndState()
{
    // Set before any early return, so this call still counts for the destructor's auto-save
    // condition.
    m_loaded = true;
    Q_ASSERT_X(!IniName.isEmpty(), "TWndStateSaver",
               "IniName darf nicht leer sein. Setzen z.B. in OnFormCreate.");
    if (!Enabled || IniName.isEmpty())
        return;
    TTavIni ini(IniName, IniFormat);
    LoadFromIni(ini);
}

void TWndStateSaver::LoadFromIni(TCustomIniFile &Ini)
{
    if (!Enabled || !m_form)
        return;
    const QString k = keyName();
    Q_ASSERT_X(!k.isEmpty(), "TWndStateSaver",
               "Das Form dessen WindowState gespeicht werden soll hat keinen Namen. Namen vergeben oder SaveInstance := true");
    TStoredPlacement stored;
    stored.Height = Ini.ReadInteger(kSection, k + QStringLiteral("Height"), kNoStoredValue);
    stored.Width = Ini.ReadInteger(kSection, k + QStringLiteral("Width"), kNoStoredValue);
    stored.Top = Ini.ReadInteger(kSection, k + QStringLiteral("Top"), kNoStoredValue);
    stored.Left = Ini.ReadInteger(kSection, k + QStringLiteral("Left"), kNoStoredValue);
    stored.State = Ini.ReadInteger(kSection, k + QStringLiteral("State"), -1);
    TPlacementOptions o;
    o.SaveSize = SaveSize && sizeable();
    o.SavePosition = SavePosition;
    o.SaveState = SaveState;
    o.DefWidth = DefWidth;
    o.DefHeight = DefHeight;
    o.DefState = DefState;
    const TPlacement p = ComputeWndPlacement(WorkArea(), stored, o, m_form->size());
    if (o.SaveSize)
        m_form->resize(p.Geometry.size());
    if (positionsAllowed())
        m_form->move(p.Geometry.topLeft());
    m_loadedStateValid = p.StateValid;
    m_loadedState = p.State;
    // The loaded state waits for SetWindowStateProperty, which applies it at most once per load;
    // without AutoLoadStateProp the caller has to call it.
    m_stateApplied = false;
    if (AutoLoadStateProp && p.StateValid)
        SetWindowStateProperty();
    remember();
}

void TWndStateSaver::SetWindowStateProperty()
{
    if (!SaveState || m_stateApplied || !m_loadedStateValid || !m_form)
        return;
    m_stateApplied = true;
    switch (m_loadedState) {
    case wsMinimized: m_form->setWindowState(Qt::WindowMinimized); break;
    case wsMaximized: m_form->setWindowState(Qt::WindowMaximized); break;
    case wsNormal: m_form->setWindowState(Qt::WindowNoState); break;
    }
}

void TWndStateSaver::SaveToIni(TCustomIniFile &Ini)
{
    if (!Enabled)
        return;
    // Refreshes the record only while the form is alive and has been shown; when called from the
    // destructor, the kept values are written.
    if (m_form && m_seen && !m_formGone)
        remember();
    const QString k = keyName();
    if (k.isEmpty())
        return;
    // Written as 2 for maximized, as 1 for minimized only with StoreMinimized, and as 0 otherwise;
    // so a minimized form without StoreMinimized is stored as normal.
    if (SaveState)
        Ini.WriteInteger(kSection, k + QStringLiteral("State"),
                         m_state == wsMaximized ? 2 : m_state == wsMinimized && StoreMinimized ? 1 : 0);
    // A maximized form keeps the normal placement stored before.
    if (m_state == wsMaximized || m_normal.isNull())
        return;
    // Uses m_sizeable and not sizeable(), since the form may already be destroyed.
    if (SaveSize && m_sizeable) {
        Ini.WriteInteger(kSection, k + QStringLiteral("Height"), m_normal.height());
        Ini.WriteInteger(kSection, k + QStringLiteral("Width"), m_normal.width());
    }
    if (SavePosition && positionsAllowed()) {
        Ini.WriteInteger(kSection, k + QStringLiteral("Top"), m_normal.y());
        Ini.WriteInteger(kSection, k + QStringLiteral("Left"), m_normal.x());
    }
}

void TWndStateSaver::SaveWndState()
{
    TTavIni ini(IniName, IniFormat);
    SaveToIni(ini);
}
