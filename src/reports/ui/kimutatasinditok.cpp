#include "kimutatasinditok.h"

#include "eredmenykimutatas.h"
#include "eveslista.h"
#include "eveslistaszures.h"
#include "launchers.h"
#include "penzforglista.h"
#include "penzforgszures.h"

using namespace Qt::Literals::StringLiterals;

void registerKimutatasok()
{
    launchers::add(launchers::PenzforgalmiLista, [](QWidget* parent) {
        reports::KimutatasInditas<TPenzforgListaForm, TPenzforgSzuresForm>(
            parent, u"PENZFORGLISTA_BELEP"_s, &TPenzforgListaForm::InduloElsoalaphelyzet);
    });
    launchers::add(launchers::EvesOsszesito, [](QWidget* parent) {
        reports::KimutatasInditas<TEvesListaForm, TEvesListaSzuresForm>(
            parent, u"EVESOSSZLISTA_BELEP"_s, &TEvesListaForm::Init);
    });
    launchers::add(launchers::Eredmenykimutatas, [](QWidget* parent) {
        reports::KimutatasInditas<TEredmenykimutatasForm>(
            parent, u"EREDMENYKIMUTATAS_BELEP"_s, &TEredmenykimutatasForm::Init);
    });
}
