/*
 * Leads the user from the period dialog through the checks on that period to the VAT or A60 return
 * window. Both modes share one function and differ in the dialog, the settlement check and the
 * window opened at the end. The VAT window is reached through a stored function, which
 * registerAfaKimutatas sets along with the launcher entries.
 */
#include "afakimutatasmeghiv.h"

#include "a60elonezet.h"
#include "a60idoszak.h"
#include "abevelonezet.h"
#include "abevfeladas.h"
#include "abevidoszak.h"
#include "abevidoszakrules.h"
#include "afakimutatas.h"
#include "connections.h"
#include "db/db.h"
#include "hibakezeles.h"
#include "konyvelesnyilvform.h"
#include "launchers.h"
#include "messages/messages.h"
#include "session.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A function-local static is created on first use, so registering works however early it happens;
// until then the function is empty.
AbevElonezetMegnyito& megnyito()
{
    static AbevElonezetMegnyito f;
    return f;
}

} // namespace

void setAbevElonezetMegnyito(AbevElonezetMegnyito f)
{
    megnyito() = std::move(f);
}

const AbevElonezetMegnyito& abevElonezetMegnyito()
{
    return megnyito();
}

void AFAKimutatasMeghiv(QWidget* parent, const QString& mode)
{
    const bool a60 = mode == u"A60"_s;
    // Any other mode returns silently, before a dialog is created.
    if (!a60 && mode != u"ÁFA"_s) {
        return;
    }
    // The dialog lives until the return window has closed.
    std::unique_ptr<TAbevIdoszakForm> IdoszakForm =
        a60 ? std::make_unique<Ta60idoszakForm>(parent) : std::make_unique<TAbevIdoszakForm>(parent);
    if (IdoszakForm->exec() != QDialog::Accepted) {
        return;
    }
    const taxreturns::AbevIdoszak p = IdoszakForm->idoszak();
    platform::MessageService& m = platform::messages();
    try {
        const QSqlDatabase db = dataModule().MainConnection();
        const QStringList jogcimek = taxreturns::BevallasSorNelkuliJogcimek(db, p.ev, p.datumtol, p.datumig);
        // Answering no ends the launcher; with no such titles the question is skipped.
        if (!jogcimek.isEmpty() && !m.yesNo(u"Figyelem"_s, taxreturns::BevallasSorNelkuliKerdes(p.ev, jogcimek))) {
            return;
        }
        // A60 takes 0 without a query, which also skips the question below.
        const int darab = a60 ? 0 : taxreturns::ParositatlanKiegyenlitesek(db, p.datumtol, p.datumig);
        // Yes opens the postings preset to the same period instead of the return window; no
        // carries on to the return.
        if (darab > 0 && m.yesNo(u"Figyelem"_s, taxreturns::ParositatlanKerdes(darab))) {
            KonyvelesnyilvMegnyitas(parent, [&](postings::PostingCriteria& c) {
                postings::presetAfaElokeszites(c, p.datumtol, p.datumig);
            });
            return;
        }
    } catch (const db::DbError& e) {
        core::ApplicationEvents1Exception(e.text(), &e, session());
        // Without the results of the checks no return window opens.
        return;
    }
    if (a60) {
        Ta60elonezetForm A60ElonezetForm(p, parent);
        A60ElonezetForm.exec();
    } else if (megnyito()) {
        // Calling an empty std::function would throw, hence the test.
        megnyito()(parent, p);
    }
}

void registerAfaKimutatas()
{
    setAbevElonezetMegnyito(taxreturns::AbevElonezetMegnyitas);
    // "Bevallás" of the analytics window opens the export window on its computed return.
    setAbevFeladasMegnyito([](QWidget* parent, const AbevFeladasKeres& keres) {
        AbevFeladasFormMeghivas(parent, keres.idoszak, keres.FeladasMod);
    });
    launchers::add(launchers::AfaAnalitika, [](QWidget* parent) { AFAKimutatasMeghiv(parent, u"ÁFA"_s); });
    launchers::add(launchers::A60Nyilatkozat, [](QWidget* parent) { AFAKimutatasMeghiv(parent, u"A60"_s); });
}
