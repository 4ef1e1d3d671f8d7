#include "jogcimbevallas.h"

namespace postings {

namespace {
AbevsorTallozo& tallozo()
{
    static AbevsorTallozo t;
    return t;
}
EAFAAdokodFn& adokod()
{
    static EAFAAdokodFn f;
    return f;
}
} // namespace

void setAbevsorTallozo(AbevsorTallozo t)
{
    tallozo() = std::move(t);
}

const AbevsorTallozo& abevsorTallozo()
{
    return tallozo();
}

void setEAFAAdokod(EAFAAdokodFn fn)
{
    adokod() = std::move(fn);
}

const EAFAAdokodFn& eafaAdokod()
{
    return adokod();
}

} // namespace postings
