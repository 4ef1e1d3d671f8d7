#pragma once

#include <QString>
#include <QStringList>

// The VAT exemption causes of the Online Invoice service as plain functions: the schema
// upgrade needs them before the client object exists.
namespace onlineinvoice {

// elementName: the invoice-data element of the cause; otherwise its text, with codeOnly
// only the code in brackets ("THK" read as "HO"), with withoutCode only the name.
QString GetAfaCaseReason(int caseNumber, bool elementName, bool codeOnly, bool withoutCode);
// The cause number of a text (blank code) or of a code; 0 when none matches.
int GetAfaCaseReasonID(const QString& text, const QString& code);

// The choice list: "<Nincs megadva>" and the causes in the order they are offered.
void AfaCaseFeltolt(QStringList& items);
// The same for a drop-down list (anything with clear() and addItems()).
template <class Combo>
void AfaCaseFeltolt(Combo* combo)
{
    QStringList items;
    AfaCaseFeltolt(items);
    combo->clear();
    combo->addItems(items);
}

} // namespace onlineinvoice
