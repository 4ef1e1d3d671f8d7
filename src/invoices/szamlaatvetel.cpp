/*
 * Keeps two process-wide values behind free functions: the registered take-over callback and the
 * invoice being taken over. Each sits in a function-local static, so it exists from its first use,
 * whatever the order of static initialisation.
 */
#include "szamlaatvetel.h"

namespace invoices {

namespace {
SzamlaAtvetelFn& atvetel()
{
    static SzamlaAtvetelFn fn;
    return fn;
}
std::optional<core::LetoltottSzamla>& aktualis()
{
    static std::optional<core::LetoltottSzamla> s;
    return s;
}
} // namespace

void setAktualisLetoltottSzamla(std::optional<core::LetoltottSzamla> szamla)
{
    aktualis() = std::move(szamla);
}

const std::optional<core::LetoltottSzamla>& aktualisLetoltottSzamla()
{
    return aktualis();
}

void setSzamlaAtvetel(SzamlaAtvetelFn fn)
{
    atvetel() = std::move(fn);
}

const SzamlaAtvetelFn& szamlaAtvetel()
{
    return atvetel();
}

} // namespace invoices
