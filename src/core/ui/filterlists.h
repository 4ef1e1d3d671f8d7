#pragma once

#include "common/filters.h"

class QListWidget;
class QWidget;

// The check lists of the filter windows over their TSzuresCsopArray: item i belongs to
// entry i. A filter window fills the list from the array when shown and copies the ticks
// back only on OK, so ticks changed before "Mégse" are dropped.
namespace common {

// The items of the list: one checkable item per entry, named as the entry, ticked as it is.
void CsoportListaMegjelenites(const TSzuresCsopArray& groups, QListWidget* checkList);
// Kijelolt of entry i := item i is ticked.
void CsoportListaOlvas(TSzuresCsopArray& groups, const QListWidget* checkList);
// Item i is ticked exactly when entry i is.
void CsoportListaBeallit(const TSzuresCsopArray& groups, QListWidget* checkList);
// The closing check of every filter window over its text boxes: a text a filter may not take
// (SzuresSzovegHiba) is refused with its message and its box gets the focus, its page shown.
bool SzuresSzovegekEllenorzese(QWidget* window);

// "Mind kijelöl" and "Inverz".
void MindenKijelol(QListWidget* checkList);
void KijelolesFordit(QListWidget* checkList);

} // namespace common
