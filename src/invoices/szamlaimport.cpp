/*
 * Holds the take-over callback and the current downloaded invoice in function-local statics. The
 * setters move a new value in, and the getters return references that see later changes.
 */
#include "szamlaimport.h"

namespace invoices {

namespace {
SzamlaAtvetelFn& atvetel()
{
    static SzamlaAtvetelFn fn;
    return fn;
}
std::optional<LetoltottSzamla>& aktualis()
{
    static std::optional<LetoltottSzamla> s;
    return s;
}
} // namespace

void setAktualisLetoltottSzamla(std::optional<LetoltottSzamla> szamla)
{
    aktualis() = std::move(szamla);
}

const std::optional<LetoltottSzamla>& aktualisLetoltottSzamla()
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
