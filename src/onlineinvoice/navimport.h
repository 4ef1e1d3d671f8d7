#pragma once

#include "letoltottszamla.h"
#include "navunit.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

// The online invoice import's tables and what the client does with the answers it
// accepted: the taxpayer result, the digests of a period stored in the header import
// table, and the data of one downloaded invoice in the line import table. Both tables are
// temporary tables of the company connection.
namespace onlineinvoice {

inline const QString fejImportTabla = QStringLiteral("tempnavszamlafejimport");
inline const QString tetelImportTabla = QStringLiteral("tempnavszamlatetelimport");

class NavImportStore final : public NavAnswerHandler
{
public:
    // The company connection; dataModule().MainConnection() unless told otherwise.
    explicit NavImportStore(std::function<QSqlDatabase()> connection = {});

    QString taxpayerResult(const NavXml& answer) override;
    bool storeDigests(const NavXml& answer, const QString& direction) override;
    bool SzamlaFeldolgozas(const QByteArray& invoiceXml,
                           const QString& version,
                           const QString& compressed,
                           const QString& direction) override;
    bool currentImportRow(QString* invoiceNumber, QString* supplierTaxNumber) override;
    int currentBatchIndex() override;

    // Downloads the digests of a period (a null delivery date is no bound), keeps those not
    // yet recorded; false with its message shown when nothing is left to take over.
    bool SzamlaImport(TNavUnit& unit,
                      const QString& direction,
                      const QDate& issueFrom,
                      const QDate& issueTo,
                      const QDate& deliveryFrom,
                      const QDate& deliveryTo);

    // Links incoming digests to Hungarian partners by the 8 digits of the tax number and
    // removes the invoices already recorded (of the same type); errors are ignored.
    void matchRecorded(const QString& direction);

    // The VAT key of a VAT case: the default key (else the lowest id) of that case with rate
    // 0, or for an incoming reverse-charge case a reverse-charge key with a positive rate.
    int AfaKulcsNavCaseAlapjan(int caseNumber, const QString& direction) const;

    // The header row that SzamlaFeldolgozas and the take-over work on.
    void setCurrentRow(int id) { m_currentRow = id; }
    int currentRow() const { return m_currentRow; }

    void createHeaderTable();
    void createLineTable();
    void dropTables();
    QList<core::LetoltottSzamlaFej> headerRows() const;
    core::LetoltottSzamlaFej headerRow(int id) const;
    QList<core::LetoltottSzamlaTetel> lines() const;
    // The downloaded invoice of the current row, as invoice entry takes it over.
    core::LetoltottSzamla currentInvoice(const QString& direction, bool nincsAfa) const;

    // Invoice numbers of the last download too long for the tables, which were left out.
    const QStringList& tooLongNumbers() const { return m_tooLong; }
    // Why the last invoice failed processing (empty when it did not).
    const QString& lastFailure() const { return m_lastFailure; }

private:
    QSqlDatabase db() const;
    bool processInvoice(const QByteArray& xml, const QString& version, const QString& direction);

    std::function<QSqlDatabase()> m_connection;
    int m_currentRow = 0;
    QStringList m_tooLong;
    QString m_lastFailure;
};

// The one store of the program, installed as the client's answer handler at start.
NavImportStore& navImportStore();

} // namespace onlineinvoice
