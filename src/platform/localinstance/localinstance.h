#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The program's own PostgreSQL cluster on this computer: created once (initdb) in a
// folder of the program and started (pg_ctl) when it is not running, as the original
// started its local database service. It listens on a Unix socket in its folder only.
// PostgreSQL refuses to run as root; then the cluster belongs to the postgres account.
class LocalInstance
{
public:
    LocalInstance(const QString& baseFolder, const QString& instanceName);

    // Machine setting "Adatmappa", else a folder of the program's own.
    static QString defaultBaseFolder();
    // The folder of PostgreSQL's server programs (STELVARODNIK_PG_BINDIR, else the newest installed).
    static QString serverBinFolder();

    QString instanceFolder() const;
    QString dataFolder() const;
    QString socketFolder() const { return instanceFolder(); }
    int port() const { return 5432; }

    // A data folder with PG_VERSION: only a create that finished puts one there.
    bool exists() const;
    bool isRunning() const;
    // initdb with the installation's login and password (password authentication on). The
    // cluster is made in a folder beside the final one and moved into place when initdb has
    // finished; what an interrupted create left behind is cleared first.
    bool create(const QString& superUser, const QString& password, QString* error = nullptr);
    // Starts the server and waits until it accepts connections, at most timeoutSeconds.
    bool start(int timeoutSeconds, QString* error = nullptr);
    bool stop(int timeoutSeconds = 30);

private:
    // Runs a server program (as postgres when we are root) with a bounded wait that keeps
    // the event loop turning; it ends with the program. keepOpen: a descriptor it inherits.
    // Returns the exit code, -1 when it could not run or timed out.
    int
    run(const QString& program, const QStringList& args, int timeoutSeconds, QString* output, int keepOpen = -1) const;
    bool runningAsRoot() const;
    // initdb reads the superuser's password from this file; it exists only while initdb runs.
    QString passwordFile() const;
    QString newDataFolder() const;
    void removeLeftoverPasswordFile() const;

    QString m_base;
    QString m_name;
};

} // namespace platform
