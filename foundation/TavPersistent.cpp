/*
 * Implements assignment by double dispatch: Assign asks the source's AssignTo, whose default
 * raises EConvertError naming both dynamic classes. The names are demangled through the C++ ABI.
 * The load and save hooks of TTavPersistent do nothing by default.
 */
#include "TavPersistent.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace {

// Demangles the type name; if that fails, the mangled name is used.
QString className(const std::type_info &t)
{
    int status = 0;
    char *name = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    QString r = QString::fromLatin1(status == 0 && name ? name : t.name());
    // __cxa_demangle returns a malloc'ed buffer; freeing null is harmless.
    std::free(name);
    return r;
}

}  // namespace

void TPersistent::Assign(const TPersistent &source)
{
    // The source decides; a class that knows the receiver overrides AssignTo.
    source.AssignTo(*this);
}

void TPersistent::AssignTo(TPersistent &dest) const
{
    // Raises "Cannot assign a <source> to a <receiver>".
    dest.AssignError(this);
}

void TPersistent::AssignError(const TPersistent *source) const
{
    // "nil" stands for a null source.
    const QString from = source ? className(typeid(*source)) : QStringLiteral("nil");
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2.").arg(from, className(typeid(*this))));
}

// Empty, so overrides that call the inherited operation first lose nothing.
void TTavPersistent::LoadFromIni(TCustomIniFile &, const QString &)
{
}

void TTavPersistent::SaveToIni(TCustomIniFile &, const QString &)
{
}
