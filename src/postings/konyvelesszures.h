#pragma once

#include "common/filters.h"
#include "common/money.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

namespace postings {

// The criteria of every list of postings: the posting register, its two printouts and the
// list of account-assignment lines. The opener owns the value and presets it; the filter
// window TKonyvelesSzuresForm edits it (the typed texts on every closing, the check-list
// ticks only on OK) and the builders below read it. Modes are the indices of the mode boxes
// (common::SzovegMod; the partner also has 3 "törzsből:").
struct PostingCriteria
{
    // First tab: the posting's own fields.
    QString iktatoszamtol; // digits as typed
    QString iktatoszamig;
    QDate datumtol; // null: not given
    QDate datumig;
    QDate afaesedtol;
    QDate afaesedig;
    int bizonylatszamszurmod = common::Kezdodik;
    QString bizonylatszam;
    int ugyfelnevszurmod = common::Kezdodik;
    QString ugyfelnev;
    int KivalasztottPartnerID = 0; // with "törzsből:", the partner chosen from the register
    int esemenyszurmod = common::Pontosan;
    QString esemeny;
    common::Money nettoartol; // 0: no bound
    common::Money nettoarig;
    common::Money afatol;
    common::Money afaig;
    common::Money bruttoartol;
    common::Money bruttoarig;
    int megjegyzesszurmod = common::Tartalmazza;
    QString megjegyzes;
    bool CBBevetel = true;
    bool CBKiadas = true;
    bool CBFotipusK = true;
    bool CBFotipusB = true;
    bool CBFotipusE = true;
    int SzamlaParCombo = 2; // 0: settlements without invoice, 1: with invoice, 2: every posting
    common::TSzuresCsopArray PenzintezetCsop;

    // Second tab: the account-assignment lines.
    int tetelmegjegyzesszurmod = common::Tartalmazza;
    QString tetelmegjegyzes;
    int gyorskodszurmod = common::Pontosan;
    QString gyorskod;
    int jogcimneveszurmod = common::Kezdodik;
    QString jogcimneve;
    int vtszszurmod = common::Kezdodik;
    QString vtsz;
    common::TSzuresCsopArray Csoport1Csop;
    common::TSzuresCsopArray AfakulcsCsop;

    // Everything empty, every box ticked, pairing 2, the modes of a fresh filter; the
    // check-list entries stay, unticked.
    void SzuresTorlese();
};

inline constexpr int TorzsbolMod = 3; // the partner's mode "törzsből:"

// The texts of the pairing box, by index.
const QStringList& szamlaParSzovegek();
// Filing numbers as the box keeps them: digits only, at most twelve.
QString iktatoszamSzoveg(const QString& typed);

// The posting's own criteria on KONYVELES k (and UGYFEL u for the partner name), in the
// order of the filter window, the posting-date range last. csakDatum: no criterion but the
// posting-date range is set. True when any criterion, the date range included, is set.
bool SzuresKonyvelesFej(const PostingCriteria& c, common::FilterConditions& f, bool& csakDatum);
// The line criteria on KONYVELESTETEL under lineAlias and, for the quick code and the title
// name, JOGCIMEK under titleAlias (the caller joins it on titleAlias.id = lineAlias.jogcimkod).
bool SzuresKonyvelesTetel(const PostingCriteria& c,
                          common::FilterConditions& f,
                          const QString& lineAlias,
                          const QString& titleAlias);
// Is the title table needed by the line criteria?
bool jogcimKell(const PostingCriteria& c);

// The criteria as one condition on KONYVELES k / UGYFEL u: the header criteria, then the
// line criteria as "EXISTS (... kt.fejid = k.id ...)", so a posting passes when one of its
// lines meets every line criterion. The description is closed.
struct PostingSelection
{
    QString where; // "k.id>0" and the condition lines
    QVariantList values;
    QStringList leiras;
    bool szurt = false;          // any criterion set: the list is marked filtered
    bool csakDatumSzures = true; // nothing but the posting-date range
};
PostingSelection konyvelesFeltetel(const PostingCriteria& c);

// The check of the filter's closing: with pairing 0 or 1 the box "Egyéb tétel könyvelése" is
// unticked first (such postings never settle an invoice). The warning of the first failing
// rule, none when the criteria may be used.
std::optional<QString> EllenorzesOk(PostingCriteria& c);

// The entries of the three check lists, filled only while still empty (an opener that
// ticked entries keeps them): money places, VAT keys with "(Üres)", C1 groups with "(Üres)".
void csoportListakFeltoltese(const QSqlDatabase& db, PostingCriteria& c);

} // namespace postings
