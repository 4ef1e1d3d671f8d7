#pragma once

#include "bevallasosszeallitas.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// What the VAT analytics window decides after the engine ran: the refund offer, the
// refund itself on the closing lines, and the record of the period and its carried amount.
namespace taxreturns {

// The refund question for a carried amount (thousand forints) that reaches the threshold
// of the filing frequency: monthly 1000, quarterly 250, yearly 50; empty below it.
QString VisszaigenylesKerdes(const QString& gyakorisag, int eredmeny);

// The user asks for the refund: the carried amount leaves "CALCVEGATVIHETO" for
// "CALCVEGVISSZAIGENYELHETO" in tempabev. The amount carried from now on is 0. Throws
// db::DbError.
int Visszaigenyles(const QSqlDatabase& db, int eredmeny);

// The period and what it carries to the next one, replacing the period's earlier rows,
// in one transaction: a failure leaves the earlier row as it was. False on failure (the
// window then warns with BevallasRogzitesHiba).
bool BevallasRogzites(const QSqlDatabase& db, const QDate& tol, const QDate& ig, int elozoidoszak);

inline const QString BevallasRogzitesHiba =
    QStringLiteral("A következő időszakra átvihető ÁFA összegének eltárolása nem sikerült!");

// The engine as a window runs it before it shows anything. A failure is shown (a lost
// connection goes through the core's recovery, a failed recovery ends the program), no
// table is left, and nullopt tells the window to show nothing and offer no output.
std::optional<int> BevallasFuttatas(const QSqlDatabase& db,
                                    const QString& Tipus,
                                    const QString& Verzio,
                                    int ElozoIdoszak,
                                    const QDate& DatumTol,
                                    const QDate& DatumIg,
                                    bool ZaroVagyEva,
                                    Progress& progress);

} // namespace taxreturns
