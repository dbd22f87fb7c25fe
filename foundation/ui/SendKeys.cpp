/*
 * Turns a short key notation into one key press and release sent to the widget with the input
 * focus. A bracketed name is looked up as a virtual-key code through KeyNameToVirtualKey and
 * translated to a Qt key by qtKeyOf. Otherwise the first character becomes the key. Modifier
 * markers in braces, and an upper-case letter, set Shift, Alt and Ctrl.
 */
#include "SendKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

struct KeyName {
    const char *name;
    int vk;
};

// Names are compared after KeyNameToVirtualKey trims and lower-cases its input, so each entry here
// is written in lower case.
const KeyName kKeys[] = {
    {"lbutton", 1}, {"rbutton", 2}, {"cancel", 3}, {"mbutton", 4}, {"back", 8}, {"tab", 9}, {"clear", 12},
    {"return", 13}, {"shift", 16}, {"control", 17}, {"menu", 18}, {"pause", 19}, {"capital", 20}, {"escape", 27},
    {"space", 32}, {"prior", 33}, {"next", 34}, {"end", 35}, {"home", 36}, {"left", 37}, {"up", 38},
    {"right", 39}, {"down", 40}, {"select", 41}, {"print", 42}, {"execute", 43}, {"snapshot", 44},
    {"insert", 45}, {"delete", 46}, {"help", 47}, {"multiply", 106}, {"add", 107}, {"separator", 108},
    {"subtract", 109}, {"decimal", 110}, {"divide", 111}, {"numlock", 144}, {"scroll", 145},
};

// The Qt key of a virtual-key code (the keys a widget reacts to).
int qtKeyOf(int vk)
{
    // Codes without a case and outside the two ranges give 0, which makes sendkey send nothing;
    // the mouse-button names of kKeys end up here too.
    switch (vk) {
    case 3: return Qt::Key_Cancel;
    case 8: return Qt::Key_Backspace;
    case 9: return Qt::Key_Tab;
    case 12: return Qt::Key_Clear;
    case 13: return Qt::Key_Return;
    case 16: return Qt::Key_Shift;
    case 17: return Qt::Key_Control;
    case 18: return Qt::Key_Alt;
    case 19: return Qt::Key_Pause;
    case 20: return Qt::Key_CapsLock;
    case 27: return Qt::Key_Escape;
    case 32: return Qt::Key_Space;
    case 33: return Qt::Key_PageUp;
    case 34: return Qt::Key_PageDown;
    case 35: return Qt::Key_End;
    case 36: return Qt::Key_Home;
    case 37: return Qt::Key_Left;
    case 38: return Qt::Key_Up;
    case 39: return Qt::Key_Right;
    case 40: return Qt::Key_Down;
    case 41: return Qt::Key_Select;
    case 42: return Qt::Key_Print;
    case 43: return Qt::Key_Execute;
    case 44: return Qt::Key_Print;
    case 45: return Qt::Key_Insert;
    case 46: return Qt::Key_Delete;
    case 47: return Qt::Key_Help;
    case 106: return Qt::Key_Asterisk;
    case 107: return Qt::Key_Plus;
    case 108: return Qt::Key_Comma;
    case 109: return Qt::Key_Minus;
    case 110: return Qt::Key_Period;
    case 111: return Qt::Key_Slash;
    case 144: return Qt::Key_NumLock;
    case 145: return Qt::Key_ScrollLock;
    default:
        // Numeric-pad digits and function keys are contiguous ranges: 99 gives Key_0 + 3, and 116
        // gives Key_F1 + 4, that is F5.
        if (vk >= 96 && vk <= 105)
            return Qt::Key_0 + (vk - 96);
        if (vk >= 112 && vk <= 135)
            return Qt::Key_F1 + (vk - 112);
        return 0;
    }
}

}  // namespace

int KeyNameToVirtualKey(const QString &Name)
{
    const QString n = Name.trimmed().toLower();
    for (const KeyName &k : kKeys)
        if (n == QLatin1String(k.name))
            return k.vk;
    // "numpad" followed by exactly one digit: "NumPad7" becomes "numpad7" and gives 96 + 7 = 103.
    if (n.startsWith(QLatin1String("numpad")) && n.size() == 7 && n[6].isDigit())
        return 96 + n[6].digitValue();
    if (n.startsWith(u'f')) {
        bool ok = false;
        const int f = n.mid(1).toInt(&ok);
        // "F12" gives 111 + 12 = 123; a bare "f" or "f25" fails these checks and falls through to
        // 0.
        if (ok && f >= 1 && f <= 24)
            return 111 + f;
    }
    return 0;
}

void sendkey(const QString &s)
{
    QString text = s;
    Qt::KeyboardModifiers mods;
    const int open = int(text.indexOf(u'{')), close = int(text.indexOf(u'}'));
    // Keeps what follows the first "{", with the first "}" removed: "{^}c" becomes "^c", and the
    // marker loop then leaves "c" with Ctrl.
    if (open >= 0 && close >= 0) {
        text.remove(close, 1);
        text.remove(0, open + 1);
        // Each marker is removed where it stands; what is left is the key.
        for (auto [c, m] : {std::pair{u'!', Qt::ShiftModifier}, std::pair{u'&', Qt::AltModifier},
                            std::pair{u'^', Qt::ControlModifier}}) {
            const int p = int(text.indexOf(QChar(c)));
            if (p >= 0) {
                text.remove(p, 1);
                mods |= m;
            }
        }
    }
    // Checked after the markers are gone, so "{&}Q" gets both Alt and Shift.
    if (!text.isEmpty() && text[0] >= u'A' && text[0] <= u'Z')
        mods |= Qt::ShiftModifier;

    int key = 0;
    QString keyText;
    const int lb = int(text.indexOf(u'[')), rb = int(text.indexOf(u']'));
    if (lb >= 0 && rb > lb) {
        key = qtKeyOf(KeyNameToVirtualKey(text.mid(lb + 1, rb - lb - 1)));
    } else if (!text.isEmpty()) {
        const QChar c = text[0];
        // Only the first remaining character counts. Qt's key code for a letter is its upper-case
        // code, while the text follows Shift and is left empty when Ctrl or Alt is held.
        key = c.toUpper().unicode();
        keyText = mods & Qt::ShiftModifier ? QString(c.toUpper()) : QString(c.toLower());
        if (mods & (Qt::ControlModifier | Qt::AltModifier))
            keyText.clear();
    }
    QWidget *target = QApplication::focusWidget();
    // Without a focus widget or with an unknown key nothing is sent; sendEvent delivers both
    // events synchronously before returning.
    if (!target || key == 0)
        return;
    QKeyEvent press(QEvent::KeyPress, key, mods, keyText);
    QKeyEvent release(QEvent::KeyRelease, key, mods, keyText);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}
