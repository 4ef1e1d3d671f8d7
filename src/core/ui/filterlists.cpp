#include "filterlists.h"

#include <QListWidget>

namespace common {

void CsoportListaMegjelenites(const TSzuresCsopArray& groups, QListWidget* checkList)
{
    checkList->clear();
    for (const TSzuresCsopRecord& g : groups) {
        auto* item = new QListWidgetItem(g.Nev, checkList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(g.Kijelolt ? Qt::Checked : Qt::Unchecked);
    }
}

void CsoportListaOlvas(TSzuresCsopArray& groups, const QListWidget* checkList)
{
    for (int i = 0; i < groups.size() && i < checkList->count(); ++i) {
        groups[i].Kijelolt = checkList->item(i)->checkState() == Qt::Checked;
    }
}

void CsoportListaBeallit(const TSzuresCsopArray& groups, QListWidget* checkList)
{
    if (checkList->count() != groups.size()) {
        CsoportListaMegjelenites(groups, checkList);
        return;
    }
    for (int i = 0; i < groups.size(); ++i) {
        checkList->item(i)->setCheckState(groups[i].Kijelolt ? Qt::Checked : Qt::Unchecked);
    }
}

void MindenKijelol(QListWidget* checkList)
{
    for (int i = 0; i < checkList->count(); ++i) {
        checkList->item(i)->setCheckState(Qt::Checked);
    }
}

void KijelolesFordit(QListWidget* checkList)
{
    for (int i = 0; i < checkList->count(); ++i) {
        QListWidgetItem* item = checkList->item(i);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

} // namespace common
