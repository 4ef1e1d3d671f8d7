#pragma once

#include <QString>

class QLineEdit;
class QStandardItemModel;
class QWidget;

namespace platform {
class LookupEdit;
}

// What the report filters share beyond the filter base.
namespace reports {

// A filing-number box: only digits (and the editing keys) are typed into it; a pasted text
// that is no filing number is refused with IktatoszamHiba. The filter's closing check still
// reads the box (a paste from its menu).
void iktatoszamMezo(QLineEdit* box);
// An amount box: a pasted text that is no whole forint amount is refused with OsszegHiba
// (the box itself drops other characters as they are typed).
void osszegMezo(QLineEdit* box);
// The event-name lookup of a filter: the distinct names of the postings (of the last years
// by "Gazdasagi esemeny felajanlasa evek"), searched as "Törzs keresés módja" says.
void esemenyLista(platform::LookupEdit* box, QStandardItemModel* names);
// The box that "Szűrés felajánlás mező" names among the given ones, else dateFrom.
QWidget* felajanlottMezo(QWidget* iktatoszam, QWidget* bizonylatszam, QWidget* ugyfelnev, QWidget* dateFrom);

} // namespace reports
