/*
 * Keeps the callbacks through which windows open one another without including each other. Plain
 * entries sit in a hash under a string key, while entries with their own signature each have a
 * typed slot behind a setter and a getter. Both stores are created on first use, so registration
 * does not depend on the initialisation order of source files. A slot nobody has set holds an
 * empty function, which callers must test before calling.
 */
#include "launchers.h"

#include <QHash>

namespace launchers {
namespace {

QHash<QString, Launcher>& table()
{
    static QHash<QString, Launcher> t;
    return t;
}

// The registered function of each typed entry; two entries of the same signature differ
// by their name.
enum class Name {
    KonyvelesRogzit,
    SzamlaRogzit,
    PartnerSzerk,
    SzamlaOnlineImport,
    SzamlaImportRogzit,
    PartnerValaszto,
    SzamlakJogcimre,
    JogcimTallozo,
    UjJogcimSzerkeszto,
    SzamlaTallozo,
    AbevsorTallozo,
    NavBekotesBeallitas
};

// KonyvelesRogzit and SzamlaRogzit are the same std::function type, so without N they would share
// one f and the later setter would overwrite the earlier.
template <Name N, typename F>
F& entry()
{
    static F f;
    return f;
}

} // namespace

// Adding under an existing key replaces the earlier launcher.
void add(const QString& key, Launcher launcher)
{
    table().insert(key, std::move(launcher));
}

bool has(const QString& key)
{
    return table().contains(key);
}

bool run(const QString& key, QWidget* parent)
{
    const auto it = table().constFind(key);
    if (it == table().constEnd()) {
        return false;
    }
    // The copy keeps the function alive if the launcher adds or removes entries while it runs,
    // which could invalidate the iterator.
    const Launcher l = it.value();
    l(parent);
    return true;
}

void remove(const QString& key)
{
    table().remove(key);
}

// Type names both the function alias and the enumerator, so a new entry needs both under the same
// spelling.
#define LAUNCHERS_ENTRY(Type, setter, getter)                                                                          \
    void setter(Type f)                                                                                                \
    {                                                                                                                  \
        entry<Name::Type, Type>() = std::move(f);                                                                      \
    }                                                                                                                  \
    const Type& getter()                                                                                               \
    {                                                                                                                  \
        return entry<Name::Type, Type>();                                                                              \
    }

LAUNCHERS_ENTRY(KonyvelesRogzit, setKonyvelesRogzit, konyvelesRogzit)
LAUNCHERS_ENTRY(SzamlaRogzit, setSzamlaRogzit, szamlaRogzit)
LAUNCHERS_ENTRY(PartnerSzerk, setPartnerSzerk, partnerSzerk)
LAUNCHERS_ENTRY(SzamlaOnlineImport, setSzamlaOnlineImport, szamlaOnlineImport)
LAUNCHERS_ENTRY(SzamlaImportRogzit, setSzamlaImportRogzit, szamlaImportRogzit)
LAUNCHERS_ENTRY(PartnerValaszto, setPartnerValaszto, partnerValaszto)
LAUNCHERS_ENTRY(SzamlakJogcimre, setSzamlakJogcimre, szamlakJogcimre)
LAUNCHERS_ENTRY(JogcimTallozo, setJogcimTallozo, jogcimTallozo)
LAUNCHERS_ENTRY(UjJogcimSzerkeszto, setUjJogcimSzerkeszto, ujJogcimSzerkeszto)
LAUNCHERS_ENTRY(SzamlaTallozo, setSzamlaTallozo, szamlaTallozo)
LAUNCHERS_ENTRY(AbevsorTallozo, setAbevsorTallozo, abevsorTallozo)
LAUNCHERS_ENTRY(NavBekotesBeallitas, setNavBekotesBeallitas, navBekotesBeallitas)

#undef LAUNCHERS_ENTRY

} // namespace launchers
