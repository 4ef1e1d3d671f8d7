#pragma once

#include "common/money.h"
#include "report/report.h"
#include "szamlanyilvrules.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The invoice list print: the register's rows as a landscape list with the filter at the
// top, optionally the notes and the settling postings of each invoice, and the register's
// totals at the end.
namespace invoices {

struct SzamlalistaBeallitasok
{
    bool datum = true;       // "Lista dátumának megjelenítése"
    bool megjegyzes = false; // "Megjegyzés megjelenítése"
    bool kiegy = false;      // "Kapcsolódó stelvarodniki tételek megjelenítése"
    bool racsozas = false;   // "Sor segéd rácsozás"
    bool satirozas = true;   // "Sor segéd satírozás"
};

// One settling posting, its amount seen from the invoice's side.
struct KiegyenlitesSor
{
    int id = 0;
    QDate datum;
    common::Money osszeg;
    QString megnevezes;
};

// The settling postings of every invoice of the type, in one query, by invoice.
QHash<int, QList<KiegyenlitesSor>> kiegyenlitesek(const QSqlDatabase& db, const QString& tipus);

struct SzamlalistaAdatok
{
    QString tipus;
    QList<SzamlaSor> sorok;  // in the register's order
    SzamlaOsszesen osszesen; // the register's totals
    QStringList leiras;
    bool szurt = false;
    SzamlalistaBeallitasok beallitasok;
    QHash<int, QList<KiegyenlitesSor>> kiegyenlitesek;
    QString lista1Sor;
    QString lista2Sor;
    QString lablec;
    QColor satirSzin;
    QDateTime nyomtatas;
};

QString SzamlalistaCim(const QString& tipus); // "Kimenő számlák listája", "Bejövő számlák listája"

report::Report SzamlalistaReport(const SzamlalistaAdatok& a);

} // namespace invoices
