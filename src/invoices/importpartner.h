#pragma once

#include "importolvasas.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// The spreadsheet import of partners, without its window: new partners ("U") or the
// update of existing ones by their code ("M").
namespace invoices {

enum class PartnerBeemelesMod { Uj, Modositas };

// The chosen column of each field, 1 for "A"; 0 for none (the datum is then left alone).
struct PartnerImportOszlopok
{
    int azonosito = 0; // the partner code, update mode only
    int szlanev = 0;
    int szlaorszag = 0;
    int szlairsz = 0;
    int szlavaros = 0;
    int szlacim = 0;
    int adoszam = 0;
    int euadoszam = 0;
    int megjegyzes = 0;
    int tipus = 0;
};

// One accepted row; a datum whose column is not mapped stays null.
struct ImportPartner
{
    int sor = 0;
    int ugyfelid = 0; // update mode: the partner to change
    QString szlanev;
    QString szlaorszag;
    QString szlairsz;
    QString szlavaros;
    QString szlacim;
    QString adoszam;
    QString euadoszam;
    QString megjegyzes;
    QString tipus; // "V", "S" or empty (general)
};

struct PartnerBeolvasas
{
    QList<ImportPartner> sorok;
    QStringList naplo;
};

// "V" for "V"/"VEVŐ", "S" for "S"/"SZÁLLÍTÓ" in any letter case, else empty.
QString PartnerTipusCellabol(const QString& text);
// "Vevő", "Szállító" or "Általános", as the preview shows the type.
QString PartnerTipusNev(const QString& tipus);

PartnerBeolvasas PartnerTablazatBeolvasasa(const QSqlDatabase& db,
                                           const spreadsheet::Workbook& workbook,
                                           PartnerBeemelesMod mod,
                                           int first,
                                           int last,
                                           const PartnerImportOszlopok& oszlopok,
                                           const SorHaladas& haladas = {});

// Writes the rows in one transaction: new partners, or the mapped columns of existing ones
// with BUILDNO + 1 (a partner deleted meanwhile is skipped). The message of a failure, or
// nullopt when all was stored.
std::optional<QString> PartnerImportalasVeglegesitese(const QSqlDatabase& db,
                                                      PartnerBeemelesMod mod,
                                                      const QList<ImportPartner>& sorok,
                                                      const PartnerImportOszlopok& oszlopok,
                                                      const SorHaladas& haladas = {});

} // namespace invoices
