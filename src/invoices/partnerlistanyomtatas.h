#pragma once

#include "partnernyilvrules.h"
#include "report/report.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The printed partner register: the listed partners in the register's order, with the
// filter lines under the title. No Qt Widgets header here.
namespace invoices {

struct PartnerNyomtatasBeallitas
{
    bool datum = true;     // "Lista dátumának megjelenítése"
    bool racsozas = false; // "Sor segéd rácsozás"
    bool satirozas = true; // "Sor segéd satírozás"
};

struct PartnerNyomtatasAdatok
{
    QList<PartnerSor> sorok;
    QStringList leiras; // the closed filter description; empty when the list is not filtered
    QString lista1Sor;
    QString lista2Sor;
    QDateTime nyomtatasIdeje;
    QString lablec;
    QColor satirozasSzin;
};

// "1111 Budapest, Fő utca 1."; empty when nothing but the comma would remain.
QString PartnerNyomtatottCim(const PartnerSor& p);

report::Report PartnerListaNyomtatas(const PartnerNyomtatasAdatok& adatok, const PartnerNyomtatasBeallitas& b);

} // namespace invoices
