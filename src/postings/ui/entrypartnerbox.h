#pragma once

#include "launchers.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

class QStandardItemModel;
class QWidget;

namespace platform {
class LookupEdit;
}

// The partner box of posting entry and invoice entry: the look-up list of the active
// partners of one kind with the general ones, the box's exit rule, the partner register as
// picker (F3) and the partner editor for a new partner (F2). The window keeps the
// document's partner and shows what the rules make of a chosen one.
class EntryPartnerBox : public QObject
{
    Q_OBJECT
public:
    EntryPartnerBox(platform::LookupEdit* box, QWidget* window);

    // Lists the partners of kind ("V" customers, "S" suppliers, empty: every kind) with the
    // general ones, by name, each with its address.
    void load(const QSqlDatabase& db, const QString& kind);
    // Leaving the box: its text trimmed; the listed partner of exactly that name, else none
    // (the save resolves a name that is not listed).
    void UgyfelOnExitFigyelo(int& ugyfelid, QString& ugyfelnev);
    // The partner register as picker, on the document's partner or else on the typed name.
    // The chosen partner's id, 0 for none; the list is read again for it.
    int pick(launchers::PartnerValasztoMezok fields, int ugyfelid);
    // The partner editor for a new partner, given the typed name while the document has no
    // partner (with PARTNER_UJ). The saved partner's id, 0 for none; the list is read again.
    int create(launchers::PartnerSzerkMezok fields, int ugyfelid);

private:
    bool reload();

    platform::LookupEdit* m_box;
    QWidget* m_window;
    QStandardItemModel* m_partners;
    QSqlDatabase m_db;
    QString m_kind;
};
