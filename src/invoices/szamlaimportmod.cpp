/*
 * Stores the take-over callback and the current downloaded invoice in function-local statics, and
 * copies a prepared take-over into the document of the entry window.
 */
#include "szamlaimportmod.h"

namespace invoices {

namespace {
SzamlaAtvetelFn& atvetel()
{
    static SzamlaAtvetelFn fn;
    return fn;
}
std::optional<core::LetoltottSzamla>& aktualis()
{
    static std::optional<core::LetoltottSzamla> s;
    return s;
}
} // namespace

void setAktualisLetoltottSzamla(std::optional<core::LetoltottSzamla> szamla)
{
    aktualis() = std::move(szamla);
}

const std::optional<core::LetoltottSzamla>& aktualisLetoltottSzamla()
{
    return aktualis();
}

void AtvetelAlkalmazasa(SzamlaDokumentum& doc, const SzamlaAtvetel& a, const SzamlaKornyezet& k)
{
    SzamlaFej& f = doc.fej;
    f.bizonylatszam = a.BIZONYLATSZAM;
    // Code 0 means that no method was found, so the document keeps the one it has.
    if (a.FIZMODKOD != 0) {
        f.fizmodkod = a.FIZMODKOD;
    }
    f.kelt = a.KELT;
    f.teljesites = a.TELJESITES;
    f.esedekesseg = a.ESEDEKESSEG;
    doc.ugyfelnev = a.partnerSzoveg;
    f.ugyfelid = a.UGYFELID;
    doc.reszlegesAfa = false;
    f.evas = false;
    // Only an incoming invoice ("B") keeps the number of its predecessor.
    f.elozmenyszla = f.tipus == QStringLiteral("B") ? a.ELOZMENYSZLA.trimmed() : QString();
    f.penzforgalmiafas = a.penzforgalmi;
    // Called after the dates, the partner and the cash-accounting flag are set, so that it works
    // from the values taken over.
    Afaesedfelajanlas(doc, k);
    f.netto = a.NETTO;
    f.mnetto = a.MNETTO;
    doc.eredetiNetto = a.eredetiNetto;
    doc.kontrollBrutto = a.kontrollBrutto;
    // An empty note leaves the document's note as it is.
    if (!a.MEGJEGYZES.isEmpty()) {
        f.megjegyzes = a.MEGJEGYZES;
    }
    doc.tetelek.clear();
    for (const AtvettSor& s : a.sorok) {
        postings::PostingLine l;
        l.jogcimkod = s.JOGCIMKOD;
        l.oszlopid = s.OSZLOPID;
        l.afakod = s.AFAKOD;
        l.netto = s.NETTO;
        l.afa = s.AFA;
        l.brutto = s.BRUTTO;
        l.megjegyzes = s.MEGJEGYZES;
        l.csoport1 = s.CSOPORT1;
        doc.tetelek.append(l);
    }
    // Worked out last, from the finished document with its new lines.
    doc.evaLathato = evaLathato(doc);
}

void setSzamlaAtvetel(SzamlaAtvetelFn fn)
{
    atvetel() = std::move(fn);
}

const SzamlaAtvetelFn& szamlaAtvetel()
{
    return atvetel();
}

} // namespace invoices
