#include "szamlaimport.h"

namespace invoices {

namespace {
SzamlaAtvetelFn& atvetel()
{
    static SzamlaAtvetelFn fn;
    return fn;
}
} // namespace

void setSzamlaAtvetel(SzamlaAtvetelFn fn)
{
    atvetel() = std::move(fn);
}

const SzamlaAtvetelFn& szamlaAtvetel()
{
    return atvetel();
}

} // namespace invoices
