#pragma once

#include "process/process.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// What the return export window decides: the proposed file name, its checks before a
// file is written, and the start of the form-filling program on the file written.
namespace taxreturns {

// "Á": the form-filler's import file; "E": the eÁFA package.
inline const QString FeladasAnyk = QStringLiteral("Á");
inline const QString FeladasEafa = QStringLiteral("E");

// "001" for the eÁFA package; for the form-filler "imp" before 2018, else "xml".
QString FeladasKiterjesztes(const QString& FeladasMod, int ev);
// GetImportFileExtension: "IMP", "XML" or "001".
QString GetImportFileExtension(const QString& FeladasMod, int ev);

// The proposed name: the company name folded to letters and digits (its first 15), then
// "_AFA_" and the period's days ("MintaKft_AFA_20240101_20240131.xml").
QString AlapFajlnev(const QString& cegnev, const QDate& tol, const QDate& ig, const QString& kiterjesztes);

enum class FeladasAblakMezo { Nincs, EditUtvonal, EditAnykUtvonal, EditKelte };

struct FeladasAblakAdatok
{
    QString FeladasMod;
    QString kiterjesztes; // GetImportFileExtension
    QString utvonal;      // trimmed
    QString anykUtvonal;  // trimmed
    bool anykFuttatas = false;
    QString gyakorisag;    // of the period
    QString mentesCsoport; // the company's exempt status index ("0" none)
    QDate kelte;           // null when empty
    QDate datumig;
};

struct FeladasAblakHiba
{
    QString text;
    FeladasAblakMezo field = FeladasAblakMezo::Nincs;
    bool operator==(const FeladasAblakHiba&) const = default;
};

// EllenorzesOk: the first failing check, in the window's order.
std::optional<FeladasAblakHiba> EllenorzesOk(const FeladasAblakAdatok& e);

// How the form-filler is started on the written file: its start file with
// "abevjava_start_import.bat" swapped for "abevjava_start.bat", its folder as the working
// folder, and one argument, "cmd:file.import " and the file ("abevjava_start.bat" only; any
// other program gets the file alone). Empty program when the start file has no folder.
struct AnykInditas
{
    QString program;
    QStringList arguments;
    QString folder;
};
AnykInditas AnykInditasParancs(const QString& inditoFajl, const QString& fajl);

// Starts it through the process service, no shell in between. False when it could not be
// started (the window then shows AnykInditasHiba).
bool AnykInditasa(const QString& inditoFajl, const QString& fajl);
QString AnykInditasHiba(const QString& kiterjesztes);

// The settings the installation gives (machine-wide): the start file proposed before a
// user chose one, and the eÁFA web site named in the success message.
QString AnykAlapInditoFajl();
QString EafaWebhely();

} // namespace taxreturns
