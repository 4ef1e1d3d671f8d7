#pragma once

#include "a60elonezetrules.h"
#include "report/listprint.h"
#include "report/report.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>

// The printed A60 statement: every row of every type, ordered by type, tax number and
// marking, one group a type with its heading, column captions and total. No Qt Widgets
// header here.
namespace taxreturns {

struct A60NyomtatasAdatok
{
    QList<A60Sor> sorok; // A60NyomtatasiSorok
    std::array<common::Money, 5> TipusOsszeg{};
    QString dokumentumNev; // the preview window's caption
    QString idoszak;       // "(2024.01.01. - 2024.03.31.)"
    QString lista1Sor;     // the company settings "Lista 1.sor" and "Lista 2.sor"
    QString lista2Sor;
    QDateTime nyomtatasIdeje;
    QString lablec; // ListaLablec
};

// The shading of the options restarts at every type's heading.
report::Report A60Nyomtatas(const A60NyomtatasAdatok& adatok, report::ListOptions options);

} // namespace taxreturns
