#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The VAT return lines (ABEVAFA) of every return year and the return lines of the
// posting titles (JOGCIMEKBEVALLAS). A year's rows are made from the previous year's
// rows by a generator: a plain function from rows to rows, so that no statement text is
// ever edited. The schema check writes each year's set in one transaction.
namespace schema {

using OptText = std::optional<QString>;

struct AbevSor
{
    int ID = 0;
    int SORREND = 0;
    OptText BEVALLSOR;
    QString MEGNEVEZES;
    OptText VALASZTHATO;
    OptText ALSOROK;
    OptText AFAKULCSOK;
    QString VERZIO;
    OptText NETTO; // exact decimal text
    OptText AFA;
    OptText PARANCS1;
    OptText FORDAFALEVON;
    std::optional<int> IMPIDNETTO;
    std::optional<int> IMPIDAFA;

    bool operator==(const AbevSor&) const = default;
};

struct JogcimBevallasSor
{
    int JOGCIMKOD = 0;
    QString VERZIO;
    int ABEVSORID = 0;
    int ABEVSORIDEXTRA = 0;

    bool operator==(const JogcimBevallasSor&) const = default;
};

struct JogcimSor
{
    int ID = 0;
    QString GYORSKOD;
    QString MEGNEVEZES;
    QString BVAGYK;
    int OSZLOPID = 0;
    int AFAKOD = 0;
};

// The rows of one return year, ABEVAFA by id and the titles' lines by title.
struct EvesSorok
{
    QString verzio;
    QList<AbevSor> abevafa;
    QList<JogcimBevallasSor> jogcimekBevallas;
};

// Seeds.
QList<AbevSor> FeltoltesAbevafa1365();
QList<AbevSor> FeltoltesAbevafa1465();
QList<JogcimSor> FeltoltesJogcimek();
QList<JogcimBevallasSor> FeltoltesJogcimekBevallas(); // of every year, title by title
// Writes the posting titles with their return lines; throws db::DbError.
void FeltoltesJogcimek(const QSqlDatabase& db);

// Generators: each takes the previous year's rows as the database holds them.
EvesSorok AbevAfaFeltoltSablonAlapjan(const EvesSorok& elozo, const QString& ujEv);
EvesSorok AbevAfa1565Feltolt(const EvesSorok& ev2014); // ABEVAFA from the 2014 seed, titles from ev2014
EvesSorok AbevAfa1965Feltolt(const EvesSorok& ev2018);
EvesSorok AbevAfa2165Feltolt(const EvesSorok& ev2020);
EvesSorok AbevAfa2465Feltolt(const EvesSorok& ev2023);
EvesSorok AbevAfa2565Feltolt(const EvesSorok& ev2024);

constexpr int firstGeneratedYear = 2015;
constexpr int lastReturnYear = 2026;
// The generator of a year from 2015 to 2026.
EvesSorok generateYear(int year, const EvesSorok& elozo);

// Database side; all throw db::DbError.
EvesSorok readYear(const QSqlDatabase& db, const QString& verzio);
void writeAbevRows(const QSqlDatabase& db, const QList<AbevSor>& rows);
void writeJogcimBevallasRows(const QSqlDatabase& db, const QList<JogcimBevallasSor>& rows);
// Reads the previous year, makes the year and writes it, all in one transaction.
void generateAndWriteYear(const QSqlDatabase& db, int year);

} // namespace schema
