#pragma once

// The environment of the window tests: the start-up fixture (temporary settings, the
// test server as this computer's local instance, a system database of the test's own),
// the checks of the main window's first show switched off, the program folder on the
// repository's data, and every company database the test made dropped at the end.

#include "db/db.h"
#include "dbcreate.h"
#include "login.h"
#include "schema/systemschema.h"
#include "settings/settings.h"
#include "startup.h"
#include "startupfixture.h"

#include <QDir>
#include <QTest>
#include <QToolButton>

// A widget of a window by its object name; a missing one stops the run and names it.
template <typename T>
T* child(const QObject* window, const QString& name)
{
    T* w = window->findChild<T*>(name);
    if (!w) {
        qFatal("%s has no %s named %s",
               qPrintable(window->objectName()),
               T::staticMetaObject.className(),
               qPrintable(name));
    }
    return w;
}

// Sizes the window as on the smallest screen the program runs on and names the first
// button of its bottom panel that is cut or lies outside it (empty: every one fits).
inline QString panelButtonCut(QWidget* window, const QSize& size = QSize(1024, 700))
{
    window->resize(size);
    QTest::qWait(50);
    for (QToolButton* b : window->findChildren<QToolButton*>()) {
        if (b->isVisible() && b->property("shapeButton").toBool()) {
            const QRect r(b->mapTo(window, QPoint(0, 0)), b->size());
            if (!window->rect().contains(r) || b->width() < b->sizeHint().width()) {
                return b->text();
            }
        }
    }
    return QString();
}

class WindowFixture : public StartupFixture
{
public:
    WindowFixture()
    {
        const QString b = QStringLiteral("Beállítások");
        platform::Settings::write(true, b, QStringLiteral("Felbontás ellenőrzés"), QStringLiteral("0"));
        platform::Settings::write(true, b, QStringLiteral("DPI ellenőrzés"), QStringLiteral("0"));
        platform::Settings::write(true, b, QStringLiteral("Dátumformátum vizsgálat induláskor"), QStringLiteral("0"));
        // Closing the main window neither asks nor reminds of a backup unless a test wants it.
        platform::Settings::write(true, b, QStringLiteral("Program kilépéskor üzenet"), QStringLiteral("0"));
        platform::Settings::write(true, b, QStringLiteral("Mentés figyelmeztetés nap"), QStringLiteral("0"));
        platform::Settings::write(false,
                                  QString(),
                                  QStringLiteral("Program útvonala"),
                                  QDir(testserver::sourceDir()).filePath(QStringLiteral("data")));
    }
    ~WindowFixture() { dropCompanies(); }

    // The system database with its tables and the administrator, without start-up's dialogs.
    bool openSystem()
    {
        Session& s = session();
        core::BeallitasokOlvasasa(s);
        core::AdatforrasLevezetes(s);
        core::SzerverCimBeallitas(s);
        if (!core::AdatbazisMegnyitasVagyLetrehozas(dm().rendszerName(), rendszerNev(), nullptr, s)) {
            return false;
        }
        for (const schema::SystemTable& t : schema::systemTables()) {
            if (!db::ScriptFuttatas(rendszer(), t.script, true)) {
                return false;
            }
        }
        if (!db::ScriptFuttatas(rendszer(), schema::administratorScript(), true)) {
            return false;
        }
        s.FelhasznaloID = 1;
        s.FelhasznaloNev = QStringLiteral("Rendszergazda");
        return true;
    }

    // A user with his or her password in its protected form (an empty one stays empty).
    int addUser(const QString& login, const QString& password, const QString& fullName)
    {
        return db::scalar(rendszer(),
                          QStringLiteral("insert into felhasznalok (loginname, password, fullname) "
                                         "values (?, ?, ?) returning id"),
                          {login, password.isEmpty() ? QString() : core::JelszoKodolas(password), fullName})
            .toInt();
    }
    // A CEGEK row only: its database is created at its first entry.
    int addCompany(const QString& name, const QString& database = QString())
    {
        return db::scalar(rendszer(),
                          QStringLiteral("insert into cegek (cegnev, adatbazis) values (?, ?) returning id"),
                          {name, database.isEmpty() ? QStringLiteral("kv_qv_") + QString(name).remove(u' ') : database})
            .toInt();
    }

    void dropCompanies()
    {
        if (!rendszer().isOpen()) {
            return;
        }
        QStringList names;
        try {
            QSqlQuery q = db::exec(rendszer(), QStringLiteral("select adatbazis from cegek"));
            while (q.next()) {
                names << q.value(0).toString();
            }
        } catch (const db::DbError&) {
        }
        db::removeConnection(dm().mainName());
        for (const QString& n : names + m_extra) {
            try {
                db::dropDatabase(testserver::maintenance(), n);
            } catch (const db::DbError&) {
            }
        }
    }
    void alsoDrop(const QString& database) { m_extra << database; }

private:
    QStringList m_extra;
};
