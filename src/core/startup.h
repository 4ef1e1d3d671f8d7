#pragma once

#include "db/db.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {
class StatusLine;
}
struct Session;

namespace core {

// The interactive steps of start-up, supplied by the windows; start-up itself runs headless.
struct StartupHooks
{
    std::function<void(Session&)> loadPicturesAndColours; // picture store and colour scheme
    std::function<bool(Session&)> loginDialog;            // mode "FELHASZNALOK": sets FelhasznaloID/FelhasznaloNev
    std::function<bool(Session&)> companyDialog;          // mode "CEGEK": sets CegID
    std::function<int(Session&)> firstCompanyEditor;      // the new company's id, 0 when cancelled
    std::function<bool(Session&)> companyEntry;           // company entry; false stops
    std::function<void(Session&, bool automatic, bool systemMessages)> updateCheck;
    // Shown once the administrator's links are decided: "Cégek karbantartása" and "Cég kiválasztása".
    std::function<void(bool adminLinks, bool companyChoiceLink)> links;
};

// Applies the command line: "-RESET..." sets ResetMod; "-U", "-P", "-S" give login,
// password and data source (the "-S" value upper-cased and trimmed). Later ones win.
void ParancssorErtelmezes(const QStringList& arguments, Session& s);

// Derives SzerverGep and SqlPeldany from Adatforras, filling in "\KALVORINTA" when it is
// blank or has no instance part; a value ending in "\\" names the default instance.
void AdatforrasLevezetes(Session& s);

// Is the host this computer? Compared whole (not as a substring), case-insensitively.
bool HelyiGep(const QString& host, const QString& computerName);

// Where the connections reach the server: the local instance's socket folder (this
// computer and an instance name), the computer's own server for its default instance, or a
// host over TCP: a numeric instance part is its port, on this computer too.
void SzerverCimBeallitas(Session& s);

// The day number of the last automatic update check, and whether one is due today.
bool FrissitesEsedekes(int today, const QString& stored);

enum class StartupResult { Ok, Stop };

// Serialises the creation of the system tables and the first user between workstations
// starting at once on a new server (taken on the system database).
inline constexpr db::AdvisoryLockKey systemTablesLock = db::AdvisoryLockKey::single(72110101);

// The whole of start-up up to the main window, in its fixed order. A stop has shown its
// message already.
StartupResult
ProgramInditas(const QStringList& arguments, Session& s, const StartupHooks& hooks, platform::StatusLine* label);

// The settings read before the command line: program folder, version, login, password,
// data source, grid and navigation settings.
void BeallitasokOlvasasa(Session& s);

// A fresh random password for a new local instance (the installation gave none).
QString UjJelszo();

// The machine setting naming the root certificate of a server reached over TCP.
inline const QString GyokerTanusitvanyBeallitas = QStringLiteral("Kiszolgáló gyökértanúsítvány");

} // namespace core
