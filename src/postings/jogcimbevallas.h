#pragma once

#include <QString>

#include <functional>

// What the title editor uses of the tax returns' rules: the eÁFA standard tax code, which
// the tax returns register when the program starts; without it the editor gives no code.
// (The return-line picker is a window: launchers::abevsorTallozo.)
namespace postings {

// (return year, document type, line code, second line code, partner status, VAT rate, reverse charge)
using EAFAAdokodFn = std::function<QString(const QString& verzio,
                                           const QString& tipus,
                                           const QString& bevallsor,
                                           const QString& bevallsorExtra,
                                           const QString& partnerStatusz,
                                           double kulcs,
                                           bool fordafa)>;

void setEAFAAdokod(EAFAAdokodFn fn);
const EAFAAdokodFn& eafaAdokod();

} // namespace postings
