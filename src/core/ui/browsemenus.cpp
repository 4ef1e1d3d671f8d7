/*
 * Builds two menus, one for sort order and one for common periods, and reports picks through
 * callbacks. The sort menu is refilled on each call from the column list and the current order, so
 * its check marks are as fresh as the last call. The period menu takes its items from one shared
 * constant list and hands back an object name made from the item's code. IdoszakBeallitas then
 * turns such a code into dates in two date boxes.
 */
#include "browsemenus.h"

#include "common/dates.h"
#include "widgets/dateedit.h"

#include <QAction>
#include <QMenu>

namespace common {

void RendezesMenuFeltoltes(QMenu* menu,
                           const QList<BrowseColumn>& columns,
                           const QString& sortField,
                           const QString& sortDirection,
                           const std::function<void(const QString& field, const QString& direction)>& onClick)
{
    menu->clear();
    // Any direction other than "DESC", an empty one included, counts as ascending.
    const bool descending = sortDirection.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    int items = 0;
    for (const BrowseColumn& c : columns) {
        if (!c.visible || (c.calculated && c.sortAs.isEmpty())) {
            continue;
        }
        const QString field = c.calculated ? c.sortAs : c.field;
        for (const bool desc : {false, true}) {
            // The limit is tested per item, not per column: 127 columns fill 254 items, so a 128th
            // gets its ascending item and no descending one.
            if (items >= 255) {
                return;
            }
            QAction* a =
                menu->addAction(c.plainTitle() + (desc ? QStringLiteral(" (csökkenő)") : QStringLiteral(" (növekvő)")));
            a->setStatusTip(field);
            a->setToolTip(field);
            a->setCheckable(true);
            a->setChecked(field.compare(sortField, Qt::CaseInsensitive) == 0 && desc == descending);
            const QString direction = desc ? QStringLiteral("DESC") : QStringLiteral("ASC");
            // The callback, field and direction are captured by value, because the loop's locals
            // are gone when the item is triggered.
            QObject::connect(a, &QAction::triggered, menu, [onClick, field, direction] {
                if (onClick) {
                    onClick(field, direction);
                }
            });
            ++items;
        }
    }
}

const QList<IdoszakMenuPont>& idoszakMenuPontok()
{
    // Built on the first call and then shared, so the returned reference stays valid for later
    // callers. The order of the appends is the order in the menu: for m = 3 the entry is "HO03"
    // with "Március", from months[2].
    static const QList<IdoszakMenuPont> items = [] {
        QList<IdoszakMenuPont> l;
        const char16_t* months[] = {u"Január",
                                    u"Február",
                                    u"Március",
                                    u"Április",
                                    u"Május",
                                    u"Június",
                                    u"Július",
                                    u"Augusztus",
                                    u"Szeptember",
                                    u"Október",
                                    u"November",
                                    u"December"};
        for (int m = 1; m <= 12; ++m) {
            l.append({QStringLiteral("HO") + NullaPotlas(m, 2), QString::fromUtf16(months[m - 1])});
        }
        for (int q = 1; q <= 4; ++q) {
            l.append({QStringLiteral("N%1").arg(q), QStringLiteral("%1. negyedév").arg(q)});
        }
        l.append({QStringLiteral("F1"), QStringLiteral("1. félév")});
        l.append({QStringLiteral("F2"), QStringLiteral("2. félév")});
        l.append({QStringLiteral("EV"), QStringLiteral("Teljes év")});
        return l;
    }();
    return items;
}

QMenu* idoszakMenu(QWidget* parent, const std::function<void(const QString& itemName)>& onPick)
{
    // The parent owns the menu; with a null parent the caller has to delete it.
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("DatumPopup"));
    for (const IdoszakMenuPont& p : idoszakMenuPontok()) {
        QAction* a = menu->addAction(p.caption);
        const QString name = QStringLiteral("DatumPopup_") + p.code;
        a->setObjectName(name);
        QObject::connect(a, &QAction::triggered, menu, [onPick, name] {
            if (onPick) {
                onPick(name);
            }
        });
    }
    return menu;
}

void IdoszakBeallitas(platform::DateEdit* from, platform::DateEdit* to, const QString& code, const QDate& today)
{
    // Both boxes are read before either is written, so the period is worked out from the dates the
    // user had.
    QDate f = from->date();
    QDate t = to->date();
    IdoszakDatumok(f, t, code, today);
    from->setDate(f);
    to->setDate(t);
}

} // namespace common
