/*
 * Holds one process-wide callback, empty until set; calling it while empty throws, so test it
 * first.
 */
#include "jogcimbevallas.h"

namespace postings {

namespace {
EAFAAdokodFn& adokod()
{
    static EAFAAdokodFn f;
    return f;
}
} // namespace

void setEAFAAdokod(EAFAAdokodFn fn)
{
    adokod() = std::move(fn);
}

const EAFAAdokodFn& eafaAdokod()
{
    return adokod();
}

} // namespace postings
