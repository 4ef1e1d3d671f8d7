#pragma once

// The environment of the report window tests: the window fixture with a company database of
// F1 on the main connection, the session's colours, and a few ways a user works a list.

#include "browse.h"
#include "companyfixture.h"
#include "reportfixture.h"
#include "scriptedmessages.h"
#include "session.h"
#include "windowfixture.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <memory>

class ReportWindowFixture
{
public:
    ReportWindowFixture()
        : f(std::make_unique<WindowFixture>())
    {
        if (!f->openSystem()) {
            qFatal("no system database");
        }
        company = std::make_unique<TestDatabase>(QStringLiteral("ceg"));
        if (!db::openConnection(f->dm().mainName(), company->params())) {
            qFatal("no company connection");
        }
        ScriptedMessages msgs;
        if (!companyfixture::check(db(), false)) {
            qFatal("no company schema");
        }
        reportfixture::seedF1(db());
        Session& s = session();
        s.BevetelOszlopSzin = fromBgr(13696479);
        s.KiadasOszlopSzin = fromBgr(14671871);
        s.NegativEgyenlegSzin = fromBgr(8421631);
        s.AktualisSorSzin = QColor(255, 255, 160);
        s.KonyvelesIdoszakTol = QDate(2024, 1, 1);
        s.KonyvelesIdoszakIg = QDate(2024, 1, 31);
    }
    ~ReportWindowFixture()
    {
        f.reset();
        company.reset();
    }

    QSqlDatabase db() { return f->dm().MainConnection(); }
    // A second user's connection to the same company.
    QSqlDatabase other() { return company->connect(QStringLiteral("masik_felhasznalo")); }

    static QColor fromBgr(int v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

    // A user without the right in the session's company.
    void deny(const QString& right)
    {
        Session& s = session();
        s.CegID = 7;
        if (s.FelhasznaloID <= 1) {
            s.FelhasznaloID = f->addUser(QStringLiteral("kiss"), QString(), QStringLiteral("Kiss Anna"));
        }
        db::exec(f->rendszer(),
                 QStringLiteral("insert into jogosultsagok (cegid, felhasznaloid, letiltottfunkcio) values (7, ?, ?)"),
                 {s.FelhasznaloID, right});
    }

    std::unique_ptr<WindowFixture> f;
    std::unique_ptr<TestDatabase> company;
};

// A click on a column's title, as the mouse gives it.
inline void clickTitle(QTableView* grid, int column)
{
    QHeaderView* h = grid->horizontalHeader();
    QTest::mouseClick(
        h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, 5));
}

// The shown texts of a column, top to bottom.
inline QStringList columnTexts(const QAbstractItemModel* m, int column)
{
    QStringList t;
    for (int r = 0; r < m->rowCount(); ++r) {
        t << m->index(r, column).data().toString();
    }
    return t;
}
