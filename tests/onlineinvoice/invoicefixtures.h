/*
 * Builds supplier invoice XML by joining strings, and the digest answers that announce such
 * invoices. Line builders give fragments that a caller collects in the line list of an invoice;
 * its content method puts the head and a summary around them, and one shared wrapper adds the
 * document number and the outer element. A single invoice and a batch document differ only in what
 * they hand to that wrapper. QString values are escaped on the way in, while QByteArray values go
 * in as raw XML, so the caller must pass markup or plain numbers there.
 */
#pragma once

// Invoice data as suppliers send it to the Online Invoice service (schema 3.0), built from
// parts, and the digest answers that list them. Each document validates against the
// official schema (tst_navimport checks them with xmllint).
#include "navservicestandin.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace invoicefixtures {

// Escapes ampersands, angle brackets and double quotes, then encodes as UTF-8 to match the XML
// declaration. A name such as "A & B" put in unescaped would leave the document not well-formed.
inline QByteArray esc(const QString& t)
{
    return t.toHtmlEscaped().toUtf8();
}

// A normal line: rate is either <vatPercentage>, <vatExemption>... (the lineVatRate content).
inline QByteArray normalLine(int no,
                             const QString& description,
                             const QByteArray& quantityAndUnit,
                             const QByteArray& net,
                             const QByteArray& vatRate,
                             const QByteArray& vat,
                             bool advance = false,
                             const QByteArray& netHuf = QByteArray(),
                             const QByteArray& vatHuf = QByteArray())
{
    // A forint invoice passes each amount once: empty HUF arguments fall back to net and vat. A
    // line in another currency has to pass both HUF amounts, or the document states the foreign
    // figures as forints.
    const QByteArray nh = netHuf.isEmpty() ? net : netHuf;
    const QByteArray vh = vatHuf.isEmpty() ? vat : vatHuf;
    // An empty quantityAndUnit leaves out the quantity elements and also sets
    // lineExpressionIndicator to false, so flag and content agree. The schema fixes the order of
    // the elements, so a new one belongs at its schema position.
    return "<line><lineNumber>" + QByteArray::number(no) + "</lineNumber>"
           + (advance ? QByteArray("<advanceData><advanceIndicator>true</advanceIndicator></advanceData>")
                      : QByteArray())
           + "<lineExpressionIndicator>" + (quantityAndUnit.isEmpty() ? "false" : "true")
           + "</lineExpressionIndicator><lineDescription>" + esc(description) + "</lineDescription>" + quantityAndUnit
           + "<lineAmountsNormal><lineNetAmountData><lineNetAmount>" + net + "</lineNetAmount><lineNetAmountHUF>" + nh
           + "</lineNetAmountHUF></lineNetAmountData><lineVatRate>" + vatRate
           + "</lineVatRate><lineVatData><lineVatAmount>" + vat + "</lineVatAmount><lineVatAmountHUF>" + vh
           + "</lineVatAmountHUF></lineVatData></lineAmountsNormal></line>";
}

// Gives the fragment that normalLine takes as quantityAndUnit. The unit price is 1 whatever the
// amounts are, so net is not quantity times price: batchElements pairs a quantity of -10 with a
// net of -1000.
inline QByteArray quantity(const QByteArray& q, const QByteArray& unit = "PIECE", const QString& own = QString())
{
    // A name in own adds unitOfMeasureOwn but does not change unit, so the caller has to pass a
    // unit code that goes with it.
    return "<quantity>" + q + "</quantity><unitOfMeasure>" + unit + "</unitOfMeasure>"
           + (own.isEmpty() ? QByteArray() : "<unitOfMeasureOwn>" + esc(own) + "</unitOfMeasureOwn>")
           + "<unitPrice>1</unitPrice>";
}

// The counterpart of normalLine for category SIMPLIFIED: the tax is given as a content ratio
// within the gross amount. The same gross fills both currency elements, so the line fits a forint
// invoice only.
inline QByteArray simplifiedLine(int no, const QString& description, const QByteArray& content, const QByteArray& gross)
{
    return "<line><lineNumber>" + QByteArray::number(no)
           + "</lineNumber><lineExpressionIndicator>false</lineExpressionIndicator><lineDescription>" + esc(description)
           + "</lineDescription><lineAmountsSimplified><lineVatRate><vatContent>" + content
           + "</vatContent></lineVatRate><lineGrossAmountSimplified>" + gross
           + "</lineGrossAmountSimplified><lineGrossAmountSimplifiedHUF>" + gross
           + "</lineGrossAmountSimplifiedHUF></lineAmountsSimplified></line>";
}

// The defaults alone describe a domestic forint invoice, so a test sets just the fields it is
// about and adds lines. Fields that depend on each other are not adjusted: category and lines,
// currency and exchangeRate, customerVatStatus and customerVatData must be changed together.
struct Invoice
{
    QString number = QStringLiteral("SZLA-2024-1");
    QString supplierName = QStringLiteral("Szállító Bt.");
    // Equals the default taxNumber of Digest, as supplierName equals its default name, so an
    // untouched digest and an untouched invoice show the same supplier. Change both places
    // together.
    QByteArray supplierTaxpayerId = "87654321";
    QByteArray category = "NORMAL";
    QByteArray currency = "HUF";
    // Written out as it stands; no amount is converted with it. The 1 goes with HUF.
    QByteArray exchangeRate = "1";
    QByteArray paymentMethod = "TRANSFER";
    bool cashAccounting = false;
    QString originalNumber; // a modifying invoice
    // The customer: DOMESTIC with a tax number, PRIVATE_PERSON, or OTHER with a community
    // or third-state number.
    QByteArray customerVatStatus = "DOMESTIC";
    // Raw inner markup of the customerVatData element, with the base prefix that invoiceData
    // declares on the root. It is ignored for PRIVATE_PERSON.
    QByteArray customerVatData = "<customerTaxNumber><base:taxpayerId>12345676</base:taxpayerId></customerTaxNumber>";
    QString customerName = QStringLiteral("Teszt Kft.");
    // Finished line elements, joined in list order. The line numbers are those given to the line
    // builders; nothing renumbers them here.
    QList<QByteArray> lines;

    // The content of the invoice element: reference, head, lines and summary.
    QByteArray content() const
    {
        // The category selects only the kind of summary. The caller supplies matching lines, from
        // simplifiedLine for SIMPLIFIED and from normalLine otherwise.
        const bool simplified = category == "SIMPLIFIED";
        const QByteArray customerAddress =
            customerVatStatus == "PRIVATE_PERSON"
                ? QByteArray()
                : "<customerAddress><base:simpleAddress><base:countryCode>AT</base:countryCode><base:postalCode>1010"
                  "</base:postalCode><base:city>Wien</base:city><base:additionalAddressDetail>Ring 1"
                  "</base:additionalAddressDetail></base:simpleAddress></customerAddress>";
        // A private person is sent with the status alone: tax data, name and address are all left
        // out, even if customerName is set. Other statuses get all three, with the same fixed
        // address.
        const QByteArray customer = "<customerInfo><customerVatStatus>" + customerVatStatus + "</customerVatStatus>"
                                    + (customerVatStatus == "PRIVATE_PERSON"
                                           ? QByteArray()
                                           : "<customerVatData>" + customerVatData + "</customerVatData><customerName>"
                                                 + esc(customerName) + "</customerName>" + customerAddress)
                                    + "</customerInfo>";
        // The totals are constant zeros and the rate is fixed, whatever the lines contain. A test
        // can therefore expect amounts from the lines, but not from the summary.
        const QByteArray summary =
            simplified ? QByteArray("<summarySimplified><vatRate><vatContent>0.2126</vatContent></vatRate>"
                                    "<vatContentGrossAmount>0</vatContentGrossAmount><vatContentGrossAmountHUF>0"
                                    "</vatContentGrossAmountHUF></summarySimplified>")
                       : QByteArray("<summaryNormal><summaryByVatRate><vatRate><vatPercentage>0.27</vatPercentage>"
                                    "</vatRate><vatRateNetData><vatRateNetAmount>0</vatRateNetAmount>"
                                    "<vatRateNetAmountHUF>0</vatRateNetAmountHUF></vatRateNetData><vatRateVatData>"
                                    "<vatRateVatAmount>0</vatRateVatAmount><vatRateVatAmountHUF>0"
                                    "</vatRateVatAmountHUF></vatRateVatData></summaryByVatRate><invoiceNetAmount>0"
                                    "</invoiceNetAmount><invoiceNetAmountHUF>0</invoiceNetAmountHUF>"
                                    "<invoiceVatAmount>0</invoiceVatAmount><invoiceVatAmountHUF>0"
                                    "</invoiceVatAmountHUF></summaryNormal>");
        // The reference comes first and only when originalNumber is set, which is what makes the
        // invoice a modifying one. The street name sits in a narrow literal whose bytes are copied
        // unchanged, so this source has to stay UTF-8 to match the declared encoding.
        return (originalNumber.isEmpty() ? QByteArray()
                                         : "<invoiceReference><originalInvoiceNumber>" + esc(originalNumber)
                                               + "</originalInvoiceNumber><modifyWithoutMaster>true"
                                                 "</modifyWithoutMaster><modificationIndex>1</modificationIndex>"
                                                 "</invoiceReference>")
               + "<invoiceHead><supplierInfo><supplierTaxNumber><base:taxpayerId>" + supplierTaxpayerId
               + "</base:taxpayerId><base:vatCode>2</base:vatCode><base:countyCode>13</base:countyCode>"
                 "</supplierTaxNumber><supplierName>"
               + esc(supplierName)
               + "</supplierName><supplierAddress><base:detailedAddress><base:countryCode>HU</base:countryCode>"
                 "<base:postalCode>6720</base:postalCode><base:city>Szeged</base:city><base:streetName>Kárász"
                 "</base:streetName><base:publicPlaceCategory>utca</base:publicPlaceCategory><base:number>5"
                 "</base:number></base:detailedAddress></supplierAddress></supplierInfo>"
               + customer + "<invoiceDetail><invoiceCategory>" + category
               + "</invoiceCategory><invoiceDeliveryDate>2024-01-10</invoiceDeliveryDate><currencyCode>" + currency
               + "</currencyCode><exchangeRate>" + exchangeRate + "</exchangeRate><paymentMethod>" + paymentMethod
               + "</paymentMethod><paymentDate>2024-01-18</paymentDate>"
               + (cashAccounting ? QByteArray("<cashAccountingIndicator>true</cashAccountingIndicator>") : QByteArray())
               + "<invoiceAppearance>ELECTRONIC</invoiceAppearance></invoiceDetail></invoiceHead><invoiceLines>"
                 "<mergedItemIndicator>false</mergedItemIndicator>"
               + lines.join() + "</invoiceLines><invoiceSummary>" + summary + "</invoiceSummary>";
    }

    // The number is added here and not in content, because in a batch document several contents
    // share one number.
    QByteArray xml() const { return invoiceData(number, "<invoice>" + content() + "</invoice>"); }

    // The invoice data document of a number around its main part.
    static QByteArray invoiceData(const QString& documentNumber, const QByteArray& main)
    {
        // Expects main to be complete invoice or batchInvoice elements and inserts it unescaped.
        // Both namespaces are declared here once, so the fragments can use unprefixed data
        // elements and the base prefix without declaring them.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<InvoiceData "
               "xmlns=\"http://schemas.nav.gov.hu/OSA/3.0/data\" xmlns:base=\"http://schemas.nav.gov.hu/OSA/3.0/base\">"
               "<invoiceNumber>"
               + esc(documentNumber)
               + "</invoiceNumber><invoiceIssueDate>2024-01-10</invoiceIssueDate><completenessIndicator>false"
                 "</completenessIndicator><invoiceMain>"
               + main + "</invoiceMain></InvoiceData>\n";
    }
};

// One document that modifies several invoices: an element for each, numbered from 1 by its
// batch index, each with its own reference and lines (the authority's published sample
// "Több számla módosítása egy okirattal" has this form).
inline QByteArray batchInvoiceXml(const QString& documentNumber, const QList<Invoice>& elements)
{
    QByteArray main;
    // Only the content of each element is used; its own number is ignored in favour of
    // documentNumber. Indexes are list position plus one, and NavServiceStandIn::invoiceData looks
    // for them when a request names a batch index.
    for (qsizetype i = 0; i < elements.size(); ++i) {
        main += "<batchInvoice><batchIndex>" + QByteArray::number(i + 1) + "</batchIndex><invoice>"
                + elements.at(i).content() + "</invoice></batchInvoice>";
    }
    return Invoice::invoiceData(documentNumber, main);
}

// The document of the authority's sample, with lines: MOD-2024-7 modifies SZ00001, SZ00002
// and SZ00003, each element with lines of its own.
inline const QString batchNumber = QStringLiteral("MOD-2024-7");
inline QList<Invoice> batchElements()
{
    QList<Invoice> elements;
    const QList<std::pair<QString, QByteArray>> changes = {{QStringLiteral("Csavar visszáru"), "-1000"},
                                                           {QStringLiteral("Anyag pótlás"), "200"},
                                                           {QStringLiteral("Szállítási díj"), "50"}};
    for (int i = 0; i < 3; ++i) {
        Invoice e;
        e.number = batchNumber;
        // Index 0 gives SZ00001, index 2 gives SZ00003, so the original number ends in the same
        // digit as the batch index.
        e.originalNumber = QStringLiteral("SZ0000%1").arg(i + 1);
        // Whole-number arithmetic: a net of -1000 gives -270, 200 gives 54, and 50 gives 13
        // because the division drops the half.
        const QByteArray vat = QByteArray::number(changes.at(i).second.toInt() * 27 / 100);
        e.lines = {normalLine(1,
                              changes.at(i).first,
                              quantity(i == 0 ? "-10" : "1"),
                              changes.at(i).second,
                              "<vatPercentage>0.27</vatPercentage>",
                              vat)};
        // The second element alone has two lines, 200 and -20 net, so a reader that takes just one
        // line per element, or mixes lines between elements, gives a different result.
        if (i == 1) {
            e.lines.append(normalLine(
                2, QStringLiteral("Kedvezmény"), quantity("1"), "-20", "<vatPercentage>0.27</vatPercentage>", "-5.4"));
        }
        elements.append(e);
    }
    return elements;
}

// A digest answer of one page; each digest is (number, tax number, name, extra elements).
struct Digest
{
    QString number;
    QString taxNumber = QStringLiteral("87654321");
    QString name = QStringLiteral("Szállító Bt.");
    // Raw elements placed after the party name, which a test can replace to add or omit fields.
    // The default amounts fit each other: 27% of 1000 is 270.
    QByteArray extra = "<ns2:invoiceIssueDate>2024-01-10</ns2:invoiceIssueDate><ns2:currency>HUF</ns2:currency>"
                       "<ns2:invoiceNetAmount>1000</ns2:invoiceNetAmount><ns2:invoiceNetAmountHUF>1000"
                       "</ns2:invoiceNetAmountHUF><ns2:invoiceVatAmount>270</ns2:invoiceVatAmount>"
                       "<ns2:invoiceVatAmountHUF>270</ns2:invoiceVatAmountHUF>";
    int batchIndex = 0; // an element of a document that modifies several invoices
};

// The page numbers are reported as given and do not depend on how many digests are passed. As
// availablePage is text, a test can also send a value that is not a number.
inline QByteArray digestAnswer(int page, const QByteArray& availablePage, const QList<Digest>& digests, bool incoming)
{
    QByteArray body;
    for (const Digest& d : digests) {
        // The direction decides the element names: an incoming invoice shows supplierTaxNumber and
        // supplierName, an outgoing one customerTaxNumber and customerName, filled from the same
        // two fields.
        const QByteArray party = incoming ? "supplier" : "customer";
        body += "<ns2:invoiceDigest><ns2:invoiceNumber>" + esc(d.number) + "</ns2:invoiceNumber>"
                + (d.batchIndex > 0 ? "<ns2:batchIndex>" + QByteArray::number(d.batchIndex) + "</ns2:batchIndex>"
                                    : QByteArray())
                + "<ns2:" + party + "TaxNumber>" + esc(d.taxNumber) + "</ns2:" + party + "TaxNumber><ns2:" + party
                + "Name>" + esc(d.name) + "</ns2:" + party + "Name>" + d.extra + "</ns2:invoiceDigest>\n";
    }
    return NavServiceStandIn::okAnswer(QStringLiteral("QueryInvoiceDigestResponse"),
                                       "<ns2:invoiceDigestResult><ns2:currentPage>" + QByteArray::number(page)
                                           + "</ns2:currentPage><ns2:availablePage>" + availablePage
                                           + "</ns2:availablePage>\n" + body + "</ns2:invoiceDigestResult>\n");
}

} // namespace invoicefixtures
