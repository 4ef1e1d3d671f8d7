#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// What the title editor uses of the tax returns: the return-line picker and the eÁFA
// standard tax code. The tax returns register both when the program starts; without a
// picker the year boxes open nothing, without the code function it gives no code.
namespace postings {

struct AbevsorTallozasKeres
{
    QString AbevVerzio;   // the return year, "2013".."2026"
    QString KeresoSzoveg; // typed in the year box: one character or empty
    QString KulcsSzoveg;  // the title's VAT rate as the rate lists write it ("27")
    int AfakulcsID = 0;
    QString Irany; // "B" income, "K" expense
    int ValasztottAbevsorID = 0;
    int ValasztottAbevsorIDExtra = 0;
};

struct AbevsorValasztas
{
    int ValasztottAbevsorID = 0;
    int ValasztottAbevsorIDExtra = 0;
};

// The chosen line and second line; nothing when the picker was closed without a choice
// or could not open.
using AbevsorTallozo = std::function<std::optional<AbevsorValasztas>(QWidget* parent, const AbevsorTallozasKeres&)>;
// (return year, document type, line code, second line code, partner status, VAT rate, reverse charge)
using EAFAAdokodFn = std::function<QString(const QString& verzio,
                                           const QString& tipus,
                                           const QString& bevallsor,
                                           const QString& bevallsorExtra,
                                           const QString& partnerStatusz,
                                           double kulcs,
                                           bool fordafa)>;

void setAbevsorTallozo(AbevsorTallozo tallozo);
const AbevsorTallozo& abevsorTallozo();
void setEAFAAdokod(EAFAAdokodFn fn);
const EAFAAdokodFn& eafaAdokod();

} // namespace postings
