/*
 * Ties report keys of the main window to lambdas that open a report through KimutatasInditas. A
 * lambda supplies only what differs: the entry right, the list and filter types, and the start
 * method. That method runs on the constructed list after the criteria are reset and before the
 * filter opens. List and filter share one criteria object, so what the start method writes there
 * is what the filter starts from.
 */
#include "kimutatasinditok.h"

#include "eredmenykimutatas.h"
#include "eveslista.h"
#include "eveslistaszures.h"
#include "kontirsoroslista.h"
#include "konyvelesszuresform.h"
#include "launchers.h"
#include "osszesitolista.h"
#include "osszesitolistaszures.h"
#include "partnerforglista.h"
#include "partnerforgszures.h"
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
    // The posting filter chooses the lines.
    launchers::add(launchers::KontirsorosLista, [](QWidget* parent) {
        reports::KimutatasInditas<TKontirsoroslistaForm, TKonyvelesSzuresForm>(
            parent, u"KONTIRSOROSLISTA_BELEP"_s, &TKontirsoroslistaForm::InduloElsoalaphelyzet);
    });
    for (const auto& [key, mod] : {std::pair{launchers::JogcimOsszesito, reports::OsszesitoMod::Jogcim},
                                   std::pair{launchers::CsoportOsszesito, reports::OsszesitoMod::Csoport}}) {
        // The lambda takes its own copy of mod, because it runs when the loop and its pairs are
        // gone; KimutatasInditas passes the copy on as the list's last constructor argument.
        launchers::add(key, [mod = mod](QWidget* parent) {
            reports::KimutatasInditas<TOsszesitolistaForm, TOsszesitolistaSzuresForm>(
                parent, u"OSSZESITOLISTA_BELEP"_s, &TOsszesitolistaForm::InduloElsoalaphelyzet, mod);
        });
    }
    for (const auto& [key, tipus] :
         {std::pair{launchers::PartnerforgalomKimeno, u"K"_s}, std::pair{launchers::PartnerforgalomBejovo, u"B"_s}}) {
        launchers::add(key, [tipus = tipus](QWidget* parent) {
            reports::KimutatasInditas<TPartnerForgListaForm, TPartnerForgSzuresForm>(
                parent, u"PARTNERFORGLISTA_BELEP"_s, &TPartnerForgListaForm::InduloElsoalaphelyzet, tipus);
        });
    }
    launchers::add(launchers::Eredmenykimutatas, [](QWidget* parent) {
        // With one template argument Szuro cannot be deduced, so the overload without a filter is
        // chosen.
        reports::KimutatasInditas<TEredmenykimutatasForm>(
            parent, u"EREDMENYKIMUTATAS_BELEP"_s, &TEredmenykimutatasForm::Init);
    });
}
