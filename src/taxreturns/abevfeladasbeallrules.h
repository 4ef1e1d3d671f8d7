#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <utility>

// The supplementary data of the VAT return files: where a refund is paid, the exempt
// status, the tax adviser and who acts for the taxpayer. All of it lives in company
// settings; the return files read it from there.
namespace taxreturns {

inline const QString BelfoldBank = QStringLiteral("BELFOLDBANK");
inline const QString Postai = QStringLiteral("POSTAI");
inline const QString KulfoldBank = QStringLiteral("KULFOLDBANK");

// The fields, named as the dialog's controls.
enum class FeladasMezo {
    EditBankszla,
    EditBank,
    EditIrsz,
    EditVaros,
    EditCim,
    EditKulfTulaj,
    EditKulfBankszla,
    EditKulfBank,
    EditKulfBankCim,
    EditSwift,
    EditOrszagkod,
    EditDevizanem,
    CBIban,
    EditTanacsado,
    EditTanacsadoAdoszam,
    EditTanacsadoIgazolvany,
    EditMeghatalmazott,
    EditMeghatalmazottAdoazonosito,
};
QString mezoNev(FeladasMezo m);
// The longest text a field takes; 0 for the IBAN box.
int MaxHossz(FeladasMezo m);

struct AbevFeladasBeall
{
    QString csoport = BelfoldBank; // the refund method; empty when none is ticked
    QString bankszla;
    QString bank;
    QString irsz;
    QString varos;
    QString cim;
    QString kulfTulaj;
    QString kulfBankszla;
    QString kulfBank;
    QString kulfBankCim;
    QString swift;
    QString orszagkod;
    QString devizanem;
    bool iban = false;
    int mentes = 0; // index of the exempt status
    QString tanacsado;
    QString tanacsadoAdoszam;
    QString tanacsadoIgazolvany;
    int eljaro = 0; // index of who acts for the taxpayer
    QString meghatalmazott;
    QString meghatalmazottAdoazonosito;

    QString& szoveg(FeladasMezo m);
    const QString& szoveg(FeladasMezo m) const;
    bool operator==(const AbevFeladasBeall&) const = default;
};

// The fields of the chosen refund method and, while someone acts for the taxpayer, the
// representative's two fields are enabled; every other refund field is disabled.
bool MezoEngedelyezett(const AbevFeladasBeall& b, FeladasMezo m);

// Every text trimmed, as the checks see it.
AbevFeladasBeall Tisztitott(const AbevFeladasBeall& b);

enum class FeladasOldal { Bank, Egyeb };

struct FeladasHiba
{
    QString text;
    FeladasMezo mezo;
    FeladasOldal oldal;
    bool operator==(const FeladasHiba&) const = default;
};

// The first failing check over the trimmed value, in the dialog's order.
std::optional<FeladasHiba> FeladasEllenorzes(const AbevFeladasBeall& b);

// The keys and their texts in the order they are stored; the refund method only when one
// is chosen.
QList<std::pair<QString, QString>> FeladasBeallitasok(const AbevFeladasBeall& b);

// Throws db::DbError. Indexes outside the lists read as 0.
AbevFeladasBeall FeladasBeallitasOlvasas(const QSqlDatabase& db);
// Every key in one transaction; on failure nothing is stored and the failed key is named.
bool FeladasBeallitasIras(const QSqlDatabase& db, const AbevFeladasBeall& b);

inline constexpr int MentesDarab = 5;
inline constexpr int EljaroDarab = 5;

} // namespace taxreturns
