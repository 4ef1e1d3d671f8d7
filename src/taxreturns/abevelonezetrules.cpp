/*
 * Holds the steps around a finished VAT computation: running the engine with its failures handled,
 * offering a refund, moving the carried amount to the refund line and recording the period. The
 * amounts are whole thousands of forints throughout. Both database changes consist of two
 * statements inside one transaction, so neither is left half done.
 */
#include "abevelonezetrules.h"

#include "common/amounts.h"
#include "db/db.h"
#include "hibakezeles.h"
#include "messages/messages.h"
#include "session.h"

#include <QCoreApplication>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace taxreturns {

QString VisszaigenylesKerdes(const QString& gyakorisag, int eredmeny)
{
    // A frequency other than the three known ones leaves 0, which means no offer at any amount.
    // The threshold itself counts: quarterly, 249 gives no question and 250 does.
    int kuszob = 0;
    if (gyakorisag == u"Havi"_s) {
        kuszob = 1000;
    } else if (gyakorisag == u"Negyedéves"_s) {
        kuszob = 250;
    } else if (gyakorisag == u"Éves"_s) {
        kuszob = 50;
    }
    if (kuszob == 0 || eredmeny < kuszob) {
        return QString();
    }
    // The thousands are passed as if they were forints, only to have the digits formatted; the
    // unit follows in the text.
    return u"A visszaigényelhető ÁFA összege: "_s + common::OsszegFormazas(0, common::Money::forint(eredmeny))
           + u" ezer Ft\r\rSzeretné ezt az összeget a mostani bevallásban visszaigényelni?"_s;
}

int Visszaigenyles(const QSqlDatabase& db, int eredmeny)
{
    // Without the transaction a failure between the two updates could leave the amount on neither
    // line.
    db::Transaction tx(db);
    db::exec(db, u"update tempabev set afa = null where parancs1 = 'CALCVEGATVIHETO'"_s);
    db::exec(db,
             u"update tempabev set afa = ? where parancs1 = 'CALCVEGVISSZAIGENYELHETO'"_s,
             {common::Money::forint(eredmeny).toDecimalText()});
    tx.commit();
    return 0;
}

bool BevallasRogzites(const QSqlDatabase& db, const QDate& tol, const QDate& ig, int elozoidoszak)
{
    try {
        db::Transaction tx(db);
        // Deleting first keeps a repeated run from adding a second row for the same period. Both
        // dates must match, so overlapping periods of other lengths stay.
        db::exec(db, u"delete from bevallasok where datumtol = ? and datumig = ?"_s, {tol, ig});
        db::exec(db,
                 u"insert into bevallasok (datumtol, datumig, elozoidoszak) values (?, ?, ?)"_s,
                 {tol, ig, elozoidoszak});
        tx.commit();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

std::optional<int> BevallasFuttatas(const QSqlDatabase& db,
                                    const QString& Tipus,
                                    const QString& Verzio,
                                    int ElozoIdoszak,
                                    const QDate& DatumTol,
                                    const QDate& DatumIg,
                                    bool ZaroVagyEva,
                                    Progress& progress)
{
    try {
        return BevallasOsszeallitas(db, Tipus, Verzio, ElozoIdoszak, DatumTol, DatumIg, ZaroVagyEva, progress);
    } catch (const BevallasHiba& e) {
        platform::messages().error(e.text());
    } catch (const db::DbError& e) {
        if (!core::ApplicationEvents1Exception(e.text(), &e, session())) {
            // The exit is queued on the event loop, so this function still returns nullopt and its
            // caller can finish first.
            QTimer::singleShot(0, [] { QCoreApplication::exit(1); });
        }
    }
    return std::nullopt;
}

} // namespace taxreturns
