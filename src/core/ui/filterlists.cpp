/*
 * Checks the text boxes of a filter window and moves ticks between a group array and its check
 * list. Rows and entries are matched by position alone, so neither side may be reordered between
 * filling the list and reading it back. A refresh keeps the existing items while the counts agree
 * and falls back to a new filling when they differ.
 */
#include "filterlists.h"

#include "messages/messages.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

namespace common {

bool SzuresSzovegekEllenorzese(QWidget* window)
{
    // In the order of the Tab key, so the first box refused is the first the user meets.
    QList<QLineEdit*> boxes;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (auto* box = qobject_cast<QLineEdit*>(w); box && window->isAncestorOf(box)) {
            boxes.append(box);
        }
    }
    // Adds the boxes that the walk along the focus chain did not reach, after the others; the
    // contains test keeps a box from being checked twice.
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        if (!boxes.contains(box)) {
            boxes.append(box);
        }
    }
    for (QLineEdit* box : boxes) {
        const QString refusal = SzuresSzovegHiba(box->text());
        if (refusal.isEmpty()) {
            continue;
        }
        // Climbs from the box to the window and turns each tab widget on the way to the page
        // holding the box, so nested tabs open too. A box on a hidden page could not take the
        // focus below.
        for (QWidget* w = box->parentWidget(); w && w != window; w = w->parentWidget()) {
            if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                for (int i = 0; i < tabs->count(); ++i) {
                    if (tabs->widget(i)->isAncestorOf(box)) {
                        tabs->setCurrentIndex(i);
                    }
                }
            }
        }
        platform::messages().warning(refusal);
        box->setFocus();
        box->selectAll();
        return false;
    }
    return true;
}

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
    // Stops at the shorter side, so entries without an item keep their Kijelolt.
    for (int i = 0; i < groups.size() && i < checkList->count(); ++i) {
        groups[i].Kijelolt = checkList->item(i)->checkState() == Qt::Checked;
    }
}

void CsoportListaBeallit(const TSzuresCsopArray& groups, QListWidget* checkList)
{
    // With 5 items and 5 entries just the ticks are rewritten and the selection survives; with 5
    // items and 6 entries the list is rebuilt.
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
