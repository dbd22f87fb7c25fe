// Base classes of the objects that copy themselves and live in settings files.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"

#include <QString>

// An object that can take the content of another through Assign. A pair of
// classes that does not know each other raises EConvertError.
class TPersistent : public TObject {
public:
    TPersistent() = default;
    TPersistent(const TPersistent &) = default;
    TPersistent &operator=(const TPersistent &) = default;
    ~TPersistent() override = default;

    virtual void Assign(const TPersistent &source);

protected:
    // Asked by Assign when the receiver does not know the source's class.
    virtual void AssignTo(TPersistent &dest) const;
    [[noreturn]] void AssignError(const TPersistent *source) const;
};

// Every model object kept in a settings file: it loads and saves itself in
// one section of a store. Overrides call the inherited operation first.
class TTavPersistent : public TPersistent {
public:
    virtual void LoadFromIni(TCustomIniFile &ini, const QString &section);
    virtual void SaveToIni(TCustomIniFile &ini, const QString &section);
};
