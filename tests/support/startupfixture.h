#pragma once

#include "connections.h"
#include "db/db.h"
#include "session.h"
#include "settings/settings.h"
#include "tempsettings.h"
#include "testdatabase.h"

#include <QDir>
#include <QFileInfo>

// A start-up environment on the test server: temporary settings whose data folder makes
// the test server this computer's local instance, a system database of the test's own
// name, and a session and data module of its own. Drops the system database at the end.
class StartupFixture
{
public:
    StartupFixture()
        : m_dm(QStringLiteral("startup_"))
        , m_rendszer(testserver::uniqueName(QStringLiteral("rendszer")))
    {
        const db::ConnectionParams p = testserver::params();
        platform::Settings::write(false, QString(), QStringLiteral("Adatmappa"), QFileInfo(p.host).absolutePath());
        platform::Settings::write(false, QString(), QStringLiteral("SQLUSER"), p.user);
        platform::Settings::write(false, QString(), QStringLiteral("SQLPASS"), p.password);
        platform::Settings::write(
            true, QStringLiteral("Beállítások"), QStringLiteral("Frissítések keresése"), QStringLiteral("0"));
        platform::Settings::write(true,
                                  QStringLiteral("Rendszeruzenet"),
                                  QStringLiteral("Rendszeruzenetek engedelyezese"),
                                  QStringLiteral("0"));
        setRendszerAdatbazisNev(m_rendszer);
        setSession(&m_session);
        setDataModule(&m_dm);
    }
    ~StartupFixture()
    {
        m_dm.closeAll();
        db::removeConnection(m_dm.mainName());
        db::removeConnection(m_dm.rendszerName());
        db::removeConnection(m_dm.szerverName());
        try {
            db::dropDatabase(testserver::maintenance(), m_rendszer);
        } catch (const db::DbError&) {
        }
        setSession(nullptr);
        setDataModule(nullptr);
        setRendszerAdatbazisNev(QStringLiteral("kv_qv_rendszer"));
    }

    Session& session() { return m_session; }
    TDataModule1& dm() { return m_dm; }
    const QString& rendszerNev() const { return m_rendszer; }
    QSqlDatabase rendszer() { return m_dm.RendszerConnection(); }

private:
    TempSettings m_settings;
    Session m_session;
    TDataModule1 m_dm;
    QString m_rendszer;
};
