#pragma once

#include <QString>
#include <QStringList>

// The standard tax codes of the eÁFA analytics: derived from a title's return line and
// second line, accepted only when the 2026 return knows them.
namespace taxreturns {

// The valid codes of the 2026 return, as the program's data file lists them.
const QStringList& EAFAKdok2026();

// verzio: return year; tipus ("E", "K", "B") and fordafa do not change the result;
// bevallsor / bevallsorExtra: BEVALLSOR codes of the line and the second line (empty:
// none); partnerStatusz: NOT_AVAILABLE, PRIVATE_PERSON, DOMESTIC or OTHER; kulcs: the VAT
// rate in percent. Empty when no valid code follows.
QString GetEAFAAdokod(const QString& verzio,
                      const QString& tipus,
                      const QString& bevallsor,
                      const QString& bevallsorExtra,
                      const QString& partnerStatusz,
                      double kulcs,
                      bool fordafa);
// "PAYABLE|", "DEDUCTIBLE|", both, or "OTHER|".
QString GetpositionTypeFromEAFAkod(const QString& kod);

} // namespace taxreturns
