/*
 * Keeps one replaceable function slot per hook, so that core code can call routines it cannot
 * include. Each slot is a static inside its accessor, built on first use, so registration works
 * even during another source file's static initialisation. Setters and getters go through the same
 * accessor, and nothing locks the slots, so registration has to be finished before other threads
 * read them.
 */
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
GetAfaCaseReasonFn& afaCaseText()
{
    static GetAfaCaseReasonFn fn;
    return fn;
}

AfaCaseFeltoltFn& afaCaseList()
{
    static AfaCaseFeltoltFn fn;
    return fn;
}

ValosAdoszamEllenorzesFn& adoszamCheck()
{
    static ValosAdoszamEllenorzesFn fn;
    return fn;
}

} // namespace

void setSzamlaKiegyenlitesFrissites(SzamlaKiegyenlitesFrissitesFn fn)
{
    // Replaces the earlier registration; passing an empty function clears the slot.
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
    // This is a reference to the slot itself, so a later registration shows through it. Calling it
    // while empty throws std::bad_function_call, so test it first.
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

void setGetAfaCaseReason(GetAfaCaseReasonFn fn)
{
    afaCaseText() = std::move(fn);
}

const GetAfaCaseReasonFn& getAfaCaseReason()
{
    return afaCaseText();
}

void setAfaCaseFeltolt(AfaCaseFeltoltFn fn)
{
    afaCaseList() = std::move(fn);
}

const AfaCaseFeltoltFn& afaCaseFeltolt()
{
    return afaCaseList();
}

void setValosAdoszamEllenorzes(ValosAdoszamEllenorzesFn fn)
{
    adoszamCheck() = std::move(fn);
}

const ValosAdoszamEllenorzesFn& valosAdoszamEllenorzes()
{
    return adoszamCheck();
}

} // namespace core
