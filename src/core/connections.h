#pragma once

#include "db/db.h"

#include <QSqlDatabase>
#include <QString>

struct Session;

// TDataModule1: the program's three database connections. Queries are local objects of
// each routine (no shared scratch query to re-point), so the rule about pointing
// CommonQuery back needs no code. The connection names carry a prefix so that a test can
// hold two sessions in one process.
class TDataModule1
{
public:
    explicit TDataModule1(const QString& prefix = QString());

    QString mainName() const { return m_prefix + QStringLiteral("MainConnection"); }
    QString rendszerName() const { return m_prefix + QStringLiteral("RendszerConnection"); }
    QString szerverName() const { return m_prefix + QStringLiteral("SzerverConnection"); }

    QSqlDatabase MainConnection() const { return db::connection(mainName()); }
    QSqlDatabase RendszerConnection() const { return db::connection(rendszerName()); }
    QSqlDatabase SzerverConnection() const { return db::connection(szerverName()); }

    // The parameters a connection of this session uses for a database.
    static db::ConnectionParams paramsFor(const Session& s, const QString& database, const QString& password);

    void closeAll();

private:
    QString m_prefix;
};

// The data module of the running program; tests install one of their own.
TDataModule1& dataModule();
void setDataModule(TDataModule1* dm);

// The name of the system database, "kv_qv_rendszer". Tests give each process its own.
QString RendszerAdatbazisNev();
void setRendszerAdatbazisNev(const QString& name);
