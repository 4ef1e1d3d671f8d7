/*
 * Feeds a look-up box with partners and turns typed or chosen text into a partner id. load has to
 * run first, since it stores the connection and kind with which pick and create read the list
 * again after their dialogs. The document's id and name stay with the window, which passes them
 * in.
 */
#include "entrypartnerbox.h"

#include "db/db.h"
#include "messages/messages.h"
#include "rights.h"
#include "settings/settings.h"
#include "widgets/lookupedit.h"

#include <QSqlQuery>
#include <QStandardItemModel>

using namespace Qt::Literals::StringLiterals;

EntryPartnerBox::EntryPartnerBox(platform::LookupEdit* box, QWidget* window)
    : QObject(window)
    , m_box(box)
    , m_window(window)
    , m_partners(new QStandardItemModel(this))
{
    // These numbers match the columns that load fills: 0 the id, 1 the name, 2 the address.
    m_box->setLookupModel(m_partners, 1, 0);
    m_box->setSearchMode(platform::LookupEdit::searchModeFromSetting(
        platform::Settings::read(true, u"Beállítások"_s, u"Törzs keresés módja"_s, u"AUTO+POPUP"_s)));
}

void EntryPartnerBox::load(const QSqlDatabase& db, const QString& kind)
{
    m_db = db;
    m_kind = kind;
    // A part of the address that is not filled in leaves the rest shown.
    QString sql = u"select id, szlanev, (coalesce(szlairsz, '') || ' ' || coalesce(szlavaros, '') || ' ' || "
                  "coalesce(szlacim, '')) as calccim from ugyfel where rejtett is null "_s;
    QVariantList values;
    if (!kind.isEmpty()) {
        sql += u"and (tipus = ? or tipus is null) "_s;
        values << kind;
    }
    QSqlQuery q = db::exec(db, sql + u"order by szlanev"_s, values);
    // Cleared only after the query has succeeded, so a failing one leaves the old list in place.
    m_partners->clear();
    m_partners->setColumnCount(3);
    while (q.next()) {
        auto* id = new QStandardItem;
        id->setData(q.value(0).toInt(), Qt::DisplayRole);
        m_partners->appendRow({id, new QStandardItem(q.value(1).toString()), new QStandardItem(q.value(2).toString())});
    }
}

void EntryPartnerBox::UgyfelOnExitFigyelo(int& ugyfelid, QString& ugyfelnev)
{
    const QString text = m_box->text().trimmed();
    if (text != m_box->text()) {
        m_box->setText(text);
    }
    // Unchanged text keeps the chosen id. Two partners may share a name, and a search by text
    // could then switch to the other one.
    if (ugyfelid > 0 && text == ugyfelnev) {
        return;
    }
    const int id = m_box->idOfText(text);
    ugyfelid = id > 0 ? id : 0;
    ugyfelnev = text;
}

int EntryPartnerBox::pick(launchers::PartnerValasztoMezok fields, int ugyfelid)
{
    const auto& picker = launchers::partnerValaszto();
    if (!picker) {
        return 0;
    }
    fields.KivalasztandoID = ugyfelid;
    if (ugyfelid == 0) {
        fields.KeresettNev = m_box->text();
    }
    const auto chosen = picker(fields, m_window);
    // A failed reload gives 0, as if nothing had been chosen.
    return chosen && chosen->id > 0 && reload() ? chosen->id : 0;
}

int EntryPartnerBox::create(launchers::PartnerSzerkMezok fields, int ugyfelid)
{
    const auto& editor = launchers::partnerSzerk();
    if (!editor || !core::Jogosultsag(u"PARTNER_UJ"_s)) {
        return 0;
    }
    if (ugyfelid == 0) {
        fields.partnerSzoveg = m_box->text();
    }
    const int id = editor(fields, m_window);
    // The editor has already returned a saved partner's id by now, even if a failed reload turns
    // the result into 0.
    return id > 0 && reload() ? id : 0;
}

bool EntryPartnerBox::reload()
{
    try {
        load(m_db, m_kind);
        return true;
    } catch (const db::DbError& e) {
        platform::messages().error(e.text());
        return false;
    }
}
