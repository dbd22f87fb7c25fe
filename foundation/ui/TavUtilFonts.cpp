/*
 * Copies the desktop's general font family and size onto a form and carries the change into child
 * controls that set a font of their own, as long as they still matched the form's old family or
 * size.
 */
#include "TavUtilFonts.h"

#include "foundation/TavUtilSystem.h"

#include <QFont>
#include <QWidget>

void FontSetNameSize(const QFont &Source, QFont &Dest)
{
    Dest.setFamily(Source.family());
    // A font given in pixels reports a point size of -1, so its pixel size is copied instead.
    if (Source.pointSizeF() > 0)
        Dest.setPointSizeF(Source.pointSizeF());
    else
        Dest.setPixelSize(Source.pixelSize());
}

void FixSysGuiFont(QWidget *Form)
{
    if (!Form)
        return;
    QFont sys;
    // The form's font is kept beforehand so children can be compared with it.
    GetSysGuiFont(sys);
    const QFont old = Form->font();
    QFont f = old;
    FontSetNameSize(sys, f);
    Form->setFont(f);
    // Controls without a font of their own follow the form by themselves.
    for (QWidget *w : Form->findChildren<QWidget *>()) {
        if (!w->testAttribute(Qt::WA_SetFont))
            continue;
        QFont wf = w->font();
        if (wf.family().compare(old.family(), Qt::CaseInsensitive) == 0)
            wf.setFamily(f.family());
        // Point sizes are compared exactly; a control whose size differs even slightly keeps its
        // own.
        if (wf.pointSizeF() == old.pointSizeF())
            wf.setPointSizeF(f.pointSizeF());
        w->setFont(wf);
    }
}
