#pragma once

#include <QString>
#include <QStringList>

// Value types and code tables with which texts are brought into the forms the Online
// Invoice service expects. (The VAT-case tables live in afacase.h.)
namespace onlineinvoice {

// The character filter behind the value types, arguments in the order of the original.
QString PatternSzamEsVagyBetu(const QString& text,
                              bool upperCase,
                              bool letters,
                              bool keepAccents,
                              bool digits,
                              bool innerBlanks,
                              bool innerDashes);
// One line, trimmed, at most 50 characters (trimmed again after the cut).
QString SimpleText50NotBlankType(const QString& text);
// The digits of the text, or "00000000" unless there are exactly 8.
QString TaxpayerIdType(const QString& text);
// The EU VAT-number form (upper case, accents folded, letters and digits); empty unless it
// is 4 to 15 characters long and begins with two letters.
void CommunityVatNumberType(const QString& text, QString& number);

// The country table: "name|ISO code" lines, Hungary first.
const QStringList& OrszagKodok();
QString GetCountryFromISO(const QString& code);
void CountryCodeType(const QString& name, const QString& code, QString& iso);

// The Hungarian unit (at most 6 characters, "-" when empty) of an invoice line's unit
// code; ownUnit is the line's own unit text, used for the code OWN.
QString unitOfMeasure(const QString& code, const QString& ownUnit);

// Each CR LF, LF CR, LF and CR becomes one blank.
QString singleLine(const QString& text);

} // namespace onlineinvoice
