#pragma once

#include "browse.h"

#include <QList>
#include <QString>

#include <functional>

namespace platform {
class DateEdit;
}
class QMenu;
class QWidget;

namespace common {

// Rebuilds a list's sort menu: for every visible, sortable column in column order (a
// calculated one that sorts by a stored field under its own title) two items, its title ("~" as a blank) + " (növekvő)"
// and + " (csökkenő)", each with the field name as its hint (status tip and tool tip); the item of the current field
// and direction ("ASC", "DESC") is checked. At most 255 items. onClick gets the field and the direction of the chosen
// item.
void RendezesMenuFeltoltes(QMenu* menu,
                           const QList<BrowseColumn>& columns,
                           const QString& sortField,
                           const QString& sortDirection,
                           const std::function<void(const QString& field, const QString& direction)>& onClick);

// The period codes of the period menu, in menu order, with their captions.
struct IdoszakMenuPont
{
    QString code;    // "HO01" ... "HO12", "N1" ... "N4", "F1", "F2", "EV"
    QString caption; // "Január" ... "December", "1. negyedév" ..., "1. félév", "2. félév", "Teljes év"
};
const QList<IdoszakMenuPont>& idoszakMenuPontok();

// The period menu of the filter windows' date pairs ("Gyakran használt időszakok"): items
// named "DatumPopup_<code>"; onPick gets the item's name.
QMenu* idoszakMenu(QWidget* parent, const std::function<void(const QString& itemName)>& onPick);

// Sets the two date boxes to the period of the code (the text after the first "_" counts),
// in the year of the first box's date, or of today when it is empty.
void IdoszakBeallitas(platform::DateEdit* from,
                      platform::DateEdit* to,
                      const QString& code,
                      const QDate& today = QDate::currentDate());

} // namespace common
