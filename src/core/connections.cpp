/*
 * Holds the process-wide choice of data module and system database name, and turns a session into
 * connection parameters.
 */
#include "connections.h"

#include "db/transport.h"
#include "session.h"

namespace {
TDataModule1 g_default;
TDataModule1* g_current = nullptr;
QString g_rendszerNev = QStringLiteral("kv_qv_rendszer");
} // namespace

QString RendszerAdatbazisNev()
{
    return g_rendszerNev;
}

void setRendszerAdatbazisNev(const QString& name)
{
    g_rendszerNev = name;
}

TDataModule1::TDataModule1(const QString& prefix)
    : m_prefix(prefix)
{}

db::ConnectionParams TDataModule1::paramsFor(const Session& s, const QString& database, const QString& password)
{
    db::ConnectionParams p;
    p.host = s.SzerverCim;
    p.port = s.SzerverPort;
    p.user = s.SqlFelhasznalo;
    p.password = password;
    p.database = database;
    p.applicationName = s.GepNev;
    // PostgreSQL does not use TLS over a local socket, so a root certificate matters only for a
    // network host.
    if (!db::isSocketFolder(p.host)) {
        p.rootCertificate = s.SqlGyokerTanusitvany;
    }
    return p;
}

void TDataModule1::closeAll()
{
    db::closeConnection(mainName());
    db::closeConnection(rendszerName());
    db::closeConnection(szerverName());
}

TDataModule1& dataModule()
{
    return g_current ? *g_current : g_default;
}

void setDataModule(TDataModule1* dm)
{
    // The pointer is not owned: the module must outlive its use here, and nullptr brings back
    // g_default.
    g_current = dm;
}
