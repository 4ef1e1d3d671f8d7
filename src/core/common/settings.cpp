/*
 * Reads and writes settings in two places: the machine-wide or per-user files behind
 * platform::Settings, and the beallitasok table of a company database. Plain file values pass
 * straight through, while secrets are protected on the way in and unprotected on the way out, with
 * a folder that has to match on both sides. The company writers all end in CegBeallitasokIr, which
 * holds the transaction and the error message. The overloads without a connection use the main one
 * of dataModule().
 */
#include "common/settings.h"

#include "connections.h"
#include "db/db.h"
#include "messages/messages.h"
#include "secrets/secrets.h"
#include "settings/settings.h"

#include <QFileInfo>

namespace common {

QString RegBeallitasOlvas(bool perUser, const QString& section, const QString& valueName, const QString& defaultValue)
{
    return platform::Settings::read(perUser, section, valueName, defaultValue);
}

bool RegBeallitasIr(bool perUser, const QString& section, const QString& valueName, const QString& value)
{
    return platform::Settings::write(perUser, section, valueName, value);
}

QString RegTitokOlvas(bool perUser, const QString& section, const QString& valueName, const QString& defaultValue)
{
    // A missing value returns the default as given, without unprotecting it, so callers pass the
    // default in clear.
    if (!platform::Settings::contains(perUser, section, valueName)) {
        return defaultValue;
    }
    // The key lives beside the file that holds the value, which for a user reading the
    // administrator's machine file is not the user's own folder.
    const QString source = platform::Settings::sourceOf(perUser, section, valueName);
    return platform::unprotectSecret(platform::Settings::read(perUser, section, valueName, QString()),
                                     QFileInfo(source).absolutePath());
}

bool RegTitokVedelem(bool perUser, const QString& section, const QString& valueName)
{
    const QString stored = platform::Settings::read(perUser, section, valueName, QString());
    // Nothing to do for an empty or already protected value, which makes repeated calls harmless.
    if (stored.isEmpty() || platform::isProtectedSecret(stored)) {
        return true;
    }
    const QString source = platform::Settings::sourceOf(perUser, section, valueName);
    const QString target = perUser ? platform::Settings::userIniPath() : platform::Settings::machineIniPath();
    // A value read from one file but written to another would leave the clear text in the first,
    // so this stops before writing. Absolute paths are compared so that two spellings of one file
    // count as equal.
    if (QFileInfo(source).absoluteFilePath() != QFileInfo(target).absoluteFilePath()) {
        return false;
    }
    return RegTitokIr(perUser, section, valueName, stored);
}

bool RegTitokIr(bool perUser, const QString& section, const QString& valueName, const QString& value)
{
    const QString stored = platform::protectSecret(value, platform::Settings::folderOf(perUser));
    // An empty result for a non-empty secret means protection failed. Returning before the write
    // keeps the value stored so far; an empty secret is let through and stored.
    if (!value.isEmpty() && stored.isEmpty()) {
        return false;
    }
    return platform::Settings::write(perUser, section, valueName, stored);
}

QString CegBeallitasOlvas(const QString& key, const QString& defaultValue)
{
    return CegBeallitasOlvas(dataModule().MainConnection(), key, defaultValue);
}

QString CegBeallitasOlvas(const QSqlDatabase& company, const QString& key, const QString& defaultValue)
{
    QSqlQuery q = db::exec(company, QStringLiteral("select ertek from beallitasok where cim = ? limit 1"), {key});
    if (!q.next()) {
        return defaultValue;
    }
    // A row with NULL is an existing setting and gives an empty text, not defaultValue.
    return q.value(0).isNull() ? QString() : q.value(0).toString();
}

bool CegBeallitasIr(const QString& key, const QString& value)
{
    return CegBeallitasIr(dataModule().MainConnection(), key, value);
}

namespace {
// Updates first and inserts only when no row had the key, so it needs no unique index on cim. The
// two statements belong together, which is why the caller runs them inside its transaction.
void writeKey(const QSqlDatabase& company, const QString& key, const QString& value)
{
    QSqlQuery upd = db::exec(company, QStringLiteral("update beallitasok set ertek = ? where cim = ?"), {value, key});
    if (upd.numRowsAffected() == 0) {
        db::exec(company, QStringLiteral("insert into beallitasok (cim, ertek) values (?, ?)"), {key, value});
    }
}

void notSaved(const QString& key)
{
    platform::messages().warning(QStringLiteral("A beállítást (") + key + QStringLiteral(") nem sikerült elmenteni!"));
}
} // namespace

bool CegBeallitasIr(const QSqlDatabase& company, const QString& key, const QString& value)
{
    // A single key goes the same way as a list, so it gets the same transaction and the same
    // warning.
    return CegBeallitasokIr(company, {{key, value}});
}

bool CegBeallitasokIr(const QSqlDatabase& company, const QList<std::pair<QString, QString>>& values)
{
    // Declared outside the try block so that the handler can still name the key being written when
    // the error came.
    QString key;
    try {
        db::Transaction tx(company);
        for (const auto& [k, v] : values) {
            key = k;
            writeKey(company, k, v);
        }
        // From here an error belongs to the commit and not to the last key; the handler then names
        // the first key of the list, as it does when the transaction cannot be opened.
        key.clear();
        tx.commit();
        return true;
    } catch (const db::DbError&) {
        // tx is already destroyed when the handler runs, so the transaction object does not live
        // on while the user reads the message.
        notSaved(key.isEmpty() && !values.isEmpty() ? values.first().first : key);
        return false;
    }
}

} // namespace common
