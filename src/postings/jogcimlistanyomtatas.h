#pragma once

#include "jogcimlista.h"
#include "report/report.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The printed list of posting titles: the register's rows in its order, with the filter
// lines under the title. No Qt Widgets header here.
namespace postings {

struct JogcimNyomtatasBeallitas
{
    bool datum = true;     // "Lista dátumának megjelenítése"
    bool racsozas = false; // "Sor segéd rácsozás"
    bool satirozas = true; // "Sor segéd satírozás"
};

// The three options from the user's settings (section "Nyomtatás") and back.
JogcimNyomtatasBeallitas JogcimNyomtatasBeallitasOlvasas();
void JogcimNyomtatasBeallitasMentes(const JogcimNyomtatasBeallitas& b);

struct JogcimNyomtatasAdatok
{
    QList<JogcimListaSor> sorok;
    QStringList leiras; // the closed filter description; empty when the list is not filtered
    QString lista1Sor;  // the company settings "Lista 1.sor" and "Lista 2.sor"
    QString lista2Sor;
    QDateTime nyomtatasIdeje;
    QString lablec;       // ListaLablec
    QColor satirozasSzin; // ListaNyomtatasSzin
};

report::Report JogcimekListaNyomtatas(const JogcimNyomtatasAdatok& adatok, const JogcimNyomtatasBeallitas& b);

} // namespace postings
