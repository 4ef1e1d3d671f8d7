/*
 * Describes the text fields of the VAT filing settings in one table and builds on it their names,
 * lengths, trimming, validation and storage. The refund group and the eljaro value decide which
 * fields are enabled, and the check demands nothing of a disabled one. FeladasEllenorzes works on
 * a trimmed copy and reports the first failing rule with its field and page. Saving turns the
 * settings into key and value pairs, and loading reads the same keys back, so a key has to be
 * changed on both sides.
 */
#include "abevfeladasbeallrules.h"

#include "common/settings.h"

using namespace Qt::Literals::StringLiterals;

namespace taxreturns {

namespace {

// Ends in a space because the short key is appended directly, as in "ÁFA bevallás visszaig. bank".
const QString visszaig = u"ÁFA bevallás visszaig. "_s;

// One entry ties a field to its name, its length, its place in the settings and its key. A new
// text field needs an entry here to be trimmed and to be found by szoveg.
struct MezoAdat
{
    FeladasMezo mezo;
    const char* nev;
    int hossz;
    // A pointer to member lets the loops read and write any of the text fields without a switch.
    QString AbevFeladasBeall::*tag;
    // A null key marks a field whose full key is written out in both FeladasBeallitasok and
    // FeladasBeallitasOlvasas; the loops there skip it.
    const char16_t* kulcs;
};

// The text fields with their keys, in the order the keys are stored.
const MezoAdat mezok[] = {
    {FeladasMezo::EditBankszla, "EditBankszla", 26, &AbevFeladasBeall::bankszla, u"bankszla"},
    {FeladasMezo::EditBank, "EditBank", 80, &AbevFeladasBeall::bank, u"bank"},
    {FeladasMezo::EditIrsz, "EditIrsz", 4, &AbevFeladasBeall::irsz, u"irsz"},
    {FeladasMezo::EditVaros, "EditVaros", 50, &AbevFeladasBeall::varos, u"város"},
    {FeladasMezo::EditCim, "EditCim", 24, &AbevFeladasBeall::cim, u"cím"},
    {FeladasMezo::EditKulfTulaj, "EditKulfTulaj", 80, &AbevFeladasBeall::kulfTulaj, u"külf. tulaj"},
    {FeladasMezo::EditKulfBankszla, "EditKulfBankszla", 32, &AbevFeladasBeall::kulfBankszla, u"külf. bankszla"},
    {FeladasMezo::EditKulfBank, "EditKulfBank", 80, &AbevFeladasBeall::kulfBank, u"külf. bank"},
    {FeladasMezo::EditKulfBankCim, "EditKulfBankCim", 80, &AbevFeladasBeall::kulfBankCim, u"külf. bank cím"},
    {FeladasMezo::EditSwift, "EditSwift", 11, &AbevFeladasBeall::swift, u"swift"},
    {FeladasMezo::EditOrszagkod, "EditOrszagkod", 2, &AbevFeladasBeall::orszagkod, u"országkód"},
    {FeladasMezo::EditDevizanem, "EditDevizanem", 3, &AbevFeladasBeall::devizanem, u"devizanem"},
    {FeladasMezo::EditTanacsado, "EditTanacsado", 40, &AbevFeladasBeall::tanacsado, nullptr},
    {FeladasMezo::EditTanacsadoAdoszam, "EditTanacsadoAdoszam", 11, &AbevFeladasBeall::tanacsadoAdoszam, nullptr},
    {FeladasMezo::EditTanacsadoIgazolvany,
     "EditTanacsadoIgazolvany",
     40,
     &AbevFeladasBeall::tanacsadoIgazolvany,
     nullptr},
    {FeladasMezo::EditMeghatalmazott, "EditMeghatalmazott", 40, &AbevFeladasBeall::meghatalmazott, nullptr},
    {FeladasMezo::EditMeghatalmazottAdoazonosito,
     "EditMeghatalmazottAdoazonosito",
     11,
     &AbevFeladasBeall::meghatalmazottAdoazonosito,
     nullptr},
};

// Gives null for a field without an entry, such as CBIban, which holds a yes or no instead of
// text.
const MezoAdat* adat(FeladasMezo m)
{
    for (const MezoAdat& a : mezok) {
        if (a.mezo == m) {
            return &a;
        }
    }
    return nullptr;
}

// Meant for entries with a key of their own, so the callers test a.kulcs first.
QString kulcs(const MezoAdat& a)
{
    return visszaig + QString::fromUtf16(a.kulcs);
}

// Spaces count as content here; a blank field passes as empty in the check only because the texts
// were trimmed before.
bool ures(const QString& s)
{
    return s.isEmpty();
}

} // namespace

QString mezoNev(FeladasMezo m)
{
    // CBIban has no entry in the table, so its name is given here. For any other field the entry
    // must exist, as the result of the search is used directly.
    if (m == FeladasMezo::CBIban) {
        return u"CBIban"_s;
    }
    return QString::fromLatin1(adat(m)->nev);
}

int MaxHossz(FeladasMezo m)
{
    const MezoAdat* a = adat(m);
    // 0 stands for a field that has no text length, not for a field that must be empty.
    return a ? a->hossz : 0;
}

// The reference points into this object, so assigning to it changes the setting. The field must be
// one of the table's; CBIban has no text to refer to.
QString& AbevFeladasBeall::szoveg(FeladasMezo m)
{
    return this->*(adat(m)->tag);
}

const QString& AbevFeladasBeall::szoveg(FeladasMezo m) const
{
    return this->*(adat(m)->tag);
}

// The bank and address fields follow the refund group, so at most one of the three sets is enabled
// at a time. The representative's two fields need an eljaro above 0. The adviser's fields fall to
// the default and are always enabled.
bool MezoEngedelyezett(const AbevFeladasBeall& b, FeladasMezo m)
{
    switch (m) {
    case FeladasMezo::EditBankszla:
    case FeladasMezo::EditBank:
        return b.csoport == BelfoldBank;
    case FeladasMezo::EditIrsz:
    case FeladasMezo::EditVaros:
    case FeladasMezo::EditCim:
        return b.csoport == Postai;
    case FeladasMezo::EditKulfTulaj:
    case FeladasMezo::EditKulfBankszla:
    case FeladasMezo::EditKulfBank:
    case FeladasMezo::EditKulfBankCim:
    case FeladasMezo::EditSwift:
    case FeladasMezo::EditOrszagkod:
    case FeladasMezo::EditDevizanem:
    case FeladasMezo::CBIban:
        return b.csoport == KulfoldBank;
    case FeladasMezo::EditMeghatalmazott:
    case FeladasMezo::EditMeghatalmazottAdoazonosito:
        return b.eljaro > 0;
    default:
        return true;
    }
}

AbevFeladasBeall Tisztitott(const AbevFeladasBeall& b)
{
    // The copy carries over what the table does not list, such as the group, iban, mentes and
    // eljaro; the loop then replaces the texts.
    AbevFeladasBeall t = b;
    for (const MezoAdat& a : mezok) {
        t.*(a.tag) = (b.*(a.tag)).trimmed();
    }
    return t;
}

// The order of the rules decides which message appears when several fields are wrong: the refund
// fields come first, then the adviser, then the representative. Text left in the fields of a group
// that is not chosen does not block the filing.
std::optional<FeladasHiba> FeladasEllenorzes(const AbevFeladasBeall& be)
{
    const AbevFeladasBeall b = Tisztitott(be);
    auto on = [&](FeladasMezo m) { return MezoEngedelyezett(b, m); };
    using M = FeladasMezo;
    const FeladasOldal bank = FeladasOldal::Bank;
    const FeladasOldal egyeb = FeladasOldal::Egyeb;
    // With the domestic bank ticked and both its fields empty no refund account is given.
    const bool belfold = b.csoport == BelfoldBank && !(ures(b.bankszla) && ures(b.bank));
    // The hyphens are not counted: "12345678-12345678-12345678" has 26 characters and 24 without
    // them, while two groups of eight give 16 and are refused. A bank name without an account
    // number also fails here, with a length of 0.
    if (belfold && on(M::EditBankszla) && QString(b.bankszla).remove(u'-').size() != 24) {
        return FeladasHiba{u"A bankszámlaszámnak 3 x 8 karakterből kell állnia!"_s, M::EditBankszla, bank};
    }
    // Reached only with an account number of the right length, so this catches a number given
    // without its bank.
    if (belfold && on(M::EditBank) && ures(b.bank)) {
        return FeladasHiba{u"Kérem, adja meg a bank nevét!"_s, M::EditBank, bank};
    }
    // The length comes from the table, so the rule and its message change together with the entry;
    // an empty postcode fails too.
    if (on(M::EditIrsz) && b.irsz.size() != MaxHossz(M::EditIrsz)) {
        return FeladasHiba{u"Az irányítószámnak "_s + QString::number(MaxHossz(M::EditIrsz))
                               + u" karakterből kell állnia!"_s,
                           M::EditIrsz,
                           bank};
    }
    if (on(M::EditVaros) && ures(b.varos)) {
        return FeladasHiba{u"Kérem, adja meg a város nevét!"_s, M::EditVaros, bank};
    }
    if (on(M::EditCim) && ures(b.cim)) {
        return FeladasHiba{u"Kérem, adja meg a címet!"_s, M::EditCim, bank};
    }
    if (on(M::EditKulfTulaj) && ures(b.kulfTulaj)) {
        return FeladasHiba{u"Kérem, adja meg a számla tulajdonosának nevét!"_s, M::EditKulfTulaj, bank};
    }
    if (on(M::EditKulfBankszla) && ures(b.kulfBankszla)) {
        return FeladasHiba{u"Kérem, adja meg a bankszámlaszámot!"_s, M::EditKulfBankszla, bank};
    }
    if (on(M::EditKulfBank) && ures(b.kulfBank)) {
        return FeladasHiba{u"Kérem, adja meg a bank nevét!"_s, M::EditKulfBank, bank};
    }
    if (on(M::EditKulfBankCim) && ures(b.kulfBankCim)) {
        return FeladasHiba{u"Kérem, adja meg a bank címét!"_s, M::EditKulfBankCim, bank};
    }
    // Only the lower limit is tested here, and an empty code fails it as well; the upper one, 11,
    // is the length in the table.
    if (on(M::EditSwift) && b.swift.size() < 8) {
        return FeladasHiba{u"A SWIFT-kódnak legalább 8 karakterből kell állnia!"_s, M::EditSwift, bank};
    }
    if (on(M::EditOrszagkod) && b.orszagkod.size() != MaxHossz(M::EditOrszagkod)) {
        return FeladasHiba{u"Az országkódnak "_s + QString::number(MaxHossz(M::EditOrszagkod))
                               + u" karakterből kell állnia!"_s,
                           M::EditOrszagkod,
                           bank};
    }
    if (on(M::EditDevizanem) && b.devizanem.size() != MaxHossz(M::EditDevizanem)) {
        return FeladasHiba{u"A devizanemnek "_s + QString::number(MaxHossz(M::EditDevizanem))
                               + u" karakterből kell állnia!"_s,
                           M::EditDevizanem,
                           bank};
    }
    // The adviser is optional: three empty fields pass, and so does a name alone, but a tax number
    // or a licence needs a name beside it.
    if ((!ures(b.tanacsadoAdoszam) || !ures(b.tanacsadoIgazolvany)) && ures(b.tanacsado)) {
        return FeladasHiba{u"Kérem, adja meg az adótanácsadó, adószakértő nevét!"_s, M::EditTanacsado, egyeb};
    }
    // An empty number is accepted, since the adviser may be given without one; 9 characters are
    // refused and 10 pass.
    if (!ures(b.tanacsadoAdoszam) && b.tanacsadoAdoszam.size() < 10) {
        return FeladasHiba{u"Az adóazonosítónak 10 vagy 11 karakterből kell állnia!"_s, M::EditTanacsadoAdoszam, egyeb};
    }
    if (on(M::EditMeghatalmazott) && ures(b.meghatalmazott)) {
        return FeladasHiba{u"Kérem, adja meg a meghatalmazott, képviselő nevét!"_s, M::EditMeghatalmazott, egyeb};
    }
    // Unlike the adviser's number this one is required once the field is enabled, as an empty text
    // is also shorter than 10.
    if (on(M::EditMeghatalmazottAdoazonosito) && b.meghatalmazottAdoazonosito.size() < 10) {
        return FeladasHiba{u"Kérem, adja meg a meghatalmazott, képviselő adóazonosító számát (10 vagy 11 karakter)!"_s,
                           M::EditMeghatalmazottAdoazonosito,
                           egyeb};
    }
    return std::nullopt;
}

QList<std::pair<QString, QString>> FeladasBeallitasok(const AbevFeladasBeall& b)
{
    QList<std::pair<QString, QString>> l;
    // An empty group adds no pair, so this list never carries a blank value for its key.
    if (!b.csoport.isEmpty()) {
        l.append({u"ÁFA bevallás visszautalás csoport"_s, b.csoport});
    }
    // The keyed texts go out in the order of the table; the five with a null key follow below
    // under their full keys.
    for (const MezoAdat& a : mezok) {
        if (a.kulcs) {
            l.append({kulcs(a), b.*(a.tag)});
        }
    }
    l.append({visszaig + u"iban"_s, b.iban ? u"1"_s : u"0"_s});
    l.append({u"ÁFA bevallás adómentes csoport"_s, QString::number(b.mentes)});
    l.append({u"ÁFA bevallás adótanácsadó"_s, b.tanacsado});
    l.append({u"ÁFA bevallás adótanácsadó adószám"_s, b.tanacsadoAdoszam});
    l.append({u"ÁFA bevallás adótanácsadó igazolvány"_s, b.tanacsadoIgazolvany});
    l.append({u"ÁFA bevallás eljáró"_s, QString::number(b.eljaro)});
    l.append({u"ÁFA bevallás meghatalmazott"_s, b.meghatalmazott});
    l.append({u"ÁFA bevallás meghatalmazott adóazonosító"_s, b.meghatalmazottAdoazonosito});
    return l;
}

AbevFeladasBeall FeladasBeallitasOlvasas(const QSqlDatabase& db)
{
    AbevFeladasBeall b;
    auto olvas = [&](const QString& key, const QString& alap) { return common::CegBeallitasOlvas(db, key, alap); };
    // Reads a stored choice as an index below darab, falling back to 0. With darab 3 the text "2"
    // gives 2, while "3", "-1" and "x" give 0, so a damaged setting cannot select a choice that
    // does not exist.
    auto index = [&](const QString& key, int darab) {
        bool ok = false;
        const int i = olvas(key, u"0"_s).toInt(&ok);
        return ok && i >= 0 && i < darab ? i : 0;
    };
    // The domestic bank is the default group, so with nothing stored its two fields are the
    // enabled ones.
    b.csoport = olvas(u"ÁFA bevallás visszautalás csoport"_s, BelfoldBank);
    for (const MezoAdat& a : mezok) {
        if (a.kulcs) {
            b.*(a.tag) = olvas(kulcs(a), QString());
        }
    }
    // Only the exact text "1", which the saving side writes for true, turns it on; anything else
    // reads as false.
    b.iban = olvas(visszaig + u"iban"_s, u"0"_s) == u"1"_s;
    b.mentes = index(u"ÁFA bevallás adómentes csoport"_s, MentesDarab);
    b.tanacsado = olvas(u"ÁFA bevallás adótanácsadó"_s, QString());
    b.tanacsadoAdoszam = olvas(u"ÁFA bevallás adótanácsadó adószám"_s, QString());
    b.tanacsadoIgazolvany = olvas(u"ÁFA bevallás adótanácsadó igazolvány"_s, QString());
    // The fallback 0 also leaves the representative's two fields disabled, because they need a
    // value above 0.
    b.eljaro = index(u"ÁFA bevallás eljáró"_s, EljaroDarab);
    b.meghatalmazott = olvas(u"ÁFA bevallás meghatalmazott"_s, QString());
    b.meghatalmazottAdoazonosito = olvas(u"ÁFA bevallás meghatalmazott adóazonosító"_s, QString());
    return b;
}

bool FeladasBeallitasIras(const QSqlDatabase& db, const AbevFeladasBeall& b)
{
    // The texts are stored as they stand in b, without trimming; a caller that wants them trimmed
    // passes the result of Tisztitott. All pairs go in one call, whose result is returned
    // unchanged.
    return common::CegBeallitasokIr(db, FeladasBeallitasok(b));
}

} // namespace taxreturns
