#include "hooks.h"

namespace core {

namespace {
SzamlaKiegyenlitesFrissitesFn& kiegyenlites()
{
    static SzamlaKiegyenlitesFrissitesFn fn;
    return fn;
}

GetAfaCaseReasonIDFn& afaCase()
{
    static GetAfaCaseReasonIDFn fn;
    return fn;
}
AdoszambolCimkitoltesFn& cimkitoltes()
{
    static AdoszambolCimkitoltesFn fn;
    return fn;
}
} // namespace

void setSzamlaKiegyenlitesFrissites(SzamlaKiegyenlitesFrissitesFn fn)
{
    kiegyenlites() = std::move(fn);
}

void setGetAfaCaseReasonID(GetAfaCaseReasonIDFn fn)
{
    afaCase() = std::move(fn);
}

void setAdoszambolCimkitoltes(AdoszambolCimkitoltesFn fn)
{
    cimkitoltes() = std::move(fn);
}

const SzamlaKiegyenlitesFrissitesFn& szamlaKiegyenlitesFrissites()
{
    return kiegyenlites();
}

const GetAfaCaseReasonIDFn& getAfaCaseReasonID()
{
    return afaCase();
}

const AdoszambolCimkitoltesFn& adoszambolCimkitoltes()
{
    return cimkitoltes();
}

} // namespace core
