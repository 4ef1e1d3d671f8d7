#pragma once

#include <QString>
#include <QStringList>

// The field maps of the form-filling program: for each group of VAT return forms, the
// form's field codes ("eazon") by numeric field id. The program carries them as text files
// in its "mezoazon" folder, one file a map, read when a return is exported, so a map can be
// completed from the form-filler's published field definitions without a new program.
//
// A line holds ten fields separated by commas (no field holds a comma): form, field id,
// field name, kind ("N", "S", "L"), length, sheet, row, column, "F", field code. Only the
// form, the id, the "F" and the code are checked and used. Empty lines and lines starting
// with "#" are notes.
namespace taxreturns {

struct MezoTerkep
{
    QString nev;               // "MezoAzonMemo2024"
    QString fajl;              // the file it was read from
    QStringList sorok;         // the map's lines, notes left out
    QStringList nyomtatvanyok; // the forms it serves
};

// The map that serves a form: "MezoAzonMemo2018" for 1865A; "MezoAzonMemo2019" for 1965A
// to 2365A; "MezoAzonMemo2024", "…2025", "…2026" for 2465A, 2565A, 2665A; empty for any
// other form (those files need no map).
QString MezoTerkepNev(const QString& nyomtatvany);
// The forms a map serves.
QStringList MezoTerkepNyomtatvanyai(const QString& nev);

// "<program folder>/mezoazon".
QString MezoTerkepMappa();

// Reads <mappa>/<nev>.txt (UTF-8, or Windows-1250 when it is not UTF-8). False with a
// message in hiba that names the file and, for a malformed line, its number and why.
bool MezoTerkepOlvasas(const QString& mappa, const QString& nev, MezoTerkep& terkep, QString& hiba);

// The code of a field id: the first line whose second field equals the id (letter case
// aside) gives the text after its last comma; empty when no line has it.
QString GetMezoAzon(const QString& mezoAzon, const MezoTerkep& terkep);

} // namespace taxreturns
