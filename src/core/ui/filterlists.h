#pragma once

#include "common/filters.h"

class QListWidget;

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
// "Mind kijelöl" and "Inverz".
void MindenKijelol(QListWidget* checkList);
void KijelolesFordit(QListWidget* checkList);

} // namespace common
