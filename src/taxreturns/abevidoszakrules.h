#pragma once

#include "common/money.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// The VAT return period: the calendar of years, frequencies and periods, the checks of a
// broken period, the carry-over from the period before and the stored choice. The period
// dialog shows them; the windows after it get the chosen value, AbevIdoszak.
namespace taxreturns {

inline const QString Havi = QStringLiteral("Havi");
inline const QString Negyedeves = QStringLiteral("Negyedéves");
inline const QString Eves = QStringLiteral("Éves");
inline const QString TeljesEv = QStringLiteral("Teljes év");
inline const QString TortIdoszak = QStringLiteral("Tört időszak");
// The A60 statement's two frequencies of a year that changes its filing frequency.
inline const QString NegyedevesrolHavira = QStringLiteral("Negyedévesről havira vált");
inline const QString HavirolNegyedevesre = QStringLiteral("Haviról negyedévesre vált");

// "2013" .. "2026".
QStringList AbevEvek();
// "Havi", "Negyedéves", "Éves".
QStringList Gyakorisagok();

// What sets the A60 statement's period apart from the VAT return's: its years, its
// frequencies with the one chosen when none is stored, and the prefix of its stored keys.
struct IdoszakFajta
{
    QStringList evek;
    QStringList gyakorisagok;
    QString alapGyakorisag;
    QString elotag;
};
// The VAT return: 2013 to 2026, "Havi", "Negyedéves", "Éves" (default), "ÁFA bevallás ".
const IdoszakFajta& AbevFajta();
// The A60 statement: 2021 to 2026, "Havi", "Negyedéves" (default) and the two changing
// frequencies, "A60 bevallás ".
const IdoszakFajta& A60Fajta();

// The periods of a frequency: "Teljes év", the four quarters ("Negyedéves", "Haviról
// negyedévesre vált"), or (for any other frequency) the twelve months; every list ends
// with "Tört időszak".
QStringList AfaidoszakFeltolt(const QString& gyakorisag);
// The first and last day of a period of the year: "Teljes év", "1. negyedév" ..
// "4. negyedév", or with a monthly frequency the month at that place of the list
// (0 = January). False for "Tört időszak" and for anything else.
bool IdoszakDatumai(int ev, const QString& gyakorisag, const QString& idoszak, int index, QDate& tol, QDate& ig);

enum class IdoszakMezo { Nincs, Datumtol, Datumig, Elozoidoszakrol, CBEva };

// A refused period: the warning and the control that gets the focus.
struct IdoszakHiba
{
    QString text;
    IdoszakMezo mezo = IdoszakMezo::Nincs;
    bool operator==(const IdoszakHiba&) const = default;
};

// The dates of a broken period: both given, both in the year, in order.
std::optional<IdoszakHiba> TortIdoszakEllenorzes(int ev, const QDate& tol, const QDate& ig);

// The chosen return period, as the period dialog hands it on.
struct AbevIdoszak
{
    QString ev;         // the return year ("2024")
    QString gyakorisag; // "Havi", "Negyedéves", "Éves"
    QString idoszak;    // the period's text ("Február", "1. negyedév", "Teljes év", "Tört időszak")
    QDate datumtol;
    QDate datumig;
    common::Money elozoidoszakrol; // reducing item carried over, thousand forints
    bool utbevallas = false;       // the final return of a company ending without successor
    bool eva = false;              // EVA chosen from the next 1 January (only before 2019)

    bool tort() const { return idoszak == TortIdoszak; }
    bool evaLathato() const { return ev.toInt() < 2019; }
    bool evaValasztva() const { return eva && evaLathato(); }
    bool ZaroVagyEva() const { return utbevallas || evaValasztva(); }
    // The carry-over as the engine takes it, rounded to whole thousands.
    int ElozoIdoszak() const { return int(elozoidoszakrol.rounded(0).units() / 10000); }
};

// "Eva alanyiságot választ 2015. január 1-jével" for the year 2014.
QString EvaFelirat(const QString& ev);

// The dates of the chosen period; a broken period keeps the dates it has.
void CalcTolIgIdoszak(AbevIdoszak& p);

// The first failing rule of the dialog, in its order; nullopt when it may close.
std::optional<IdoszakHiba> EllenorzesOk(const AbevIdoszak& p);

// What the period ending the day before tol carried to the next one, in thousand forints:
// the newest such row of BEVALLASOK, 0 without one. Throws db::DbError.
int CalcElozoIdoszakOsszege(const QSqlDatabase& db, const QDate& tol);

// The stored choice under the keys that begin with prefix ("ÁFA bevallás ").
struct IdoszakBeallitas
{
    QString ev;
    QString gyakorisag;
    QString idoszak;
    int tortTol = 0; // day numbers counted from 30 December 1899
    int tortIg = 0;
};

inline const QString AbevBeallitasElotag = QStringLiteral("ÁFA bevallás ");

// Throws db::DbError.
IdoszakBeallitas IdoszakBeallitasOlvasas(const QSqlDatabase& db,
                                         const QString& prefix = AbevBeallitasElotag,
                                         const QString& alapGyakorisag = Eves);
// The year, frequency and period, and for a broken period its two days; each key on its
// own, a failed one warned about by the settings writer. False when one failed.
bool IdoszakBeallitasIras(const QSqlDatabase& db, const AbevIdoszak& p, const QString& prefix = AbevBeallitasElotag);

// The period the dialog opens on: the stored choice where the lists of the kind have it,
// else the current year, the first frequency and the first period; the dates computed, a
// broken period's from its stored days (none for a day number of 0).
AbevIdoszak KezdoIdoszak(const IdoszakBeallitas& b, const QDate& today, const IdoszakFajta& fajta = AbevFajta());

} // namespace taxreturns
