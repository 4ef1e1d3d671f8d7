#include "abevelonezetrules.h"
#include "companyfixture.h"
#include "eafaimport.h"
#include "feladasfajl.h"
#include "feladasfixture.h"
#include "navcrypto.h"
#include "scriptedmessages.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace taxreturns;

namespace {

AbevIdoszak idoszak(const QString& gyakorisag, const QDate& tol, const QDate& ig)
{
    AbevIdoszak p;
    p.ev = QString::number(tol.year());
    p.gyakorisag = gyakorisag;
    p.datumtol = tol;
    p.datumig = ig;
    return p;
}

QByteArray olvas(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString hazai = u"12345676-2-13"_s; // a Hungarian tax number with a valid check digit

// One analytics item read back: its leaves by local name (the first of each), its codes
// and its position types in file order.
struct Tetel
{
    QMap<QString, QString> ertek;
    QStringList kodok;
    QStringList poziciok;
};

struct Csomag
{
    QMap<QString, QString> fej; // leaves outside the items and the sheet list
    QList<Tetel> tetelek;
    QList<QMap<QString, QString>> forditott; // reverse-charge items, "kind" = Supply or Service
};

Csomag beolvas(const QByteArray& xml)
{
    QXmlStreamReader r(xml);
    Csomag out;
    QMap<QString, QString>* fad = nullptr;
    Tetel* tetel = nullptr;
    QString text;
    bool level = false; // the open element has no child element so far
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString n = r.name().toString();
            text.clear();
            level = true;
            if (n == u"vatAnalyticsItem"_s) {
                out.tetelek.append(Tetel{});
                tetel = &out.tetelek.last();
                level = false;
            } else if (n == u"reverseChargeSupplyItem"_s || n == u"reverseChargeServiceItem"_s) {
                out.forditott.append({{u"kind"_s, n.mid(13, n.size() - 17)}});
                fad = &out.forditott.last();
                level = false;
            }
        } else if (r.isCharacters()) {
            text += r.text();
        } else if (r.isEndElement()) {
            const QString n = r.name().toString();
            if (n == u"vatAnalyticsItem"_s) {
                tetel = nullptr;
            } else if (n == u"reverseChargeSupplyItem"_s || n == u"reverseChargeServiceItem"_s) {
                fad = nullptr;
            } else if (level) {
                if (fad) {
                    fad->insert(n, text);
                } else if (tetel && n == u"standardTaxCode"_s) {
                    tetel->kodok << text;
                } else if (tetel && n == u"positionType"_s) {
                    tetel->poziciok << text;
                } else if (tetel && !tetel->ertek.contains(n)) {
                    tetel->ertek.insert(n, text);
                } else if (!tetel && !out.fej.contains(n)) {
                    out.fej.insert(n, text);
                }
            } else if (tetel && !tetel->ertek.contains(n)) {
                tetel->ertek.insert(n, QString()); // a container, named only
            } else if (!tetel && !fad && !out.fej.contains(n)) {
                out.fej.insert(n, QString());
            }
            level = false;
        }
    }
    if (r.hasError()) {
        qWarning("%s", qPrintable(r.errorString()));
    }
    return out;
}

} // namespace

class TestEafaImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void dates_data();
    void dates();
    void partnerStatus_data();
    void partnerStatus();
    void valueRules_data();
    void valueRules();
    void reverseChargeItem_data();
    void reverseChargeItem();

    void packageWithoutItemsByteForByte();
    void refundMethods_data();
    void refundMethods();
    void itemsOfEveryPartnerKind();
    void refusals_data();
    void refusals();

private:
    QSqlDatabase db() const { return m_company->db(); }
    FeladasKonyvek& k() { return *m_k; }
    FeladasAdatok adatok(const AbevIdoszak& p) const
    {
        FeladasAdatok a;
        a.idoszak = p;
        a.cegnev = u"Minta Kft."_s;
        a.kelte = p.datumig.addDays(10);
        return a;
    }
    // The package written at <dir>/x.001, unpacked, its digest checked and the XML valid
    // under the authority's schema; empty after a failure.
    QByteArray csomag(const FeladasAdatok& a, QString* hashOut = nullptr)
    {
        const QString path = m_dir->filePath(u"MintaKft_AFA.001"_s);
        QFile::remove(path);
        ScriptedMessages msgs;
        QString hash;
        if (!EAFAImportFajlElkeszitese(db(), a, path, hash)) {
            qWarning("%s", qPrintable(msgs.shown().value(0).text));
            return {};
        }
        if (!msgs.shown().isEmpty()) {
            qWarning("unexpected message: %s", qPrintable(msgs.shown().first().text));
            return {};
        }
        // Nothing but the package is left in the folder.
        if (QDir(m_dir->path()).entryList(QDir::Files) != QStringList{u"MintaKft_AFA.001"_s}) {
            qWarning("%s", qPrintable(QDir(m_dir->path()).entryList(QDir::Files).join(u' ')));
            return {};
        }
        QByteArray xml;
        if (!onlineinvoice::gunzip(olvas(path), &xml)) {
            qWarning("not gzip");
            return {};
        }
        if (hash != onlineinvoice::sha3_512Hex(xml, true)
            || !QRegularExpression(u"^[0-9A-F]{128}$"_s).match(hash).hasMatch()) {
            qWarning("digest %s", qPrintable(hash));
            return {};
        }
        const QString xmlPath = m_dir->filePath(u"check.xml"_s);
        FajlMentes(xmlPath, xml);
        const QString hibak = xmllintHibak(xmlPath, tesztAdat(u"evat/all.xsd"_s));
        QFile::remove(xmlPath);
        if (!hibak.isEmpty()) {
            qWarning("%s", qPrintable(hibak));
            return {};
        }
        if (hashOut) {
            *hashOut = hash;
        }
        return xml;
    }
    int kulcs(double rate, bool fordafa = false)
    {
        return k().kulcs(QString::number(rate) + (fordafa ? u"% FAD"_s : u"%"_s), rate, fordafa);
    }

    std::unique_ptr<companyfixture::CheckedCompany> m_company;
    std::unique_ptr<FeladasKonyvek> m_k;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestEafaImport::initTestCase()
{
    m_company = std::make_unique<companyfixture::CheckedCompany>();
    ScriptedMessages msgs;
    QVERIFY(companyfixture::check(db(), false));
    m_k = std::make_unique<FeladasKonyvek>(db());
}

void TestEafaImport::init()
{
    k().torles();
    m_dir = std::make_unique<QTemporaryDir>();
    k().beallitas(u"CEG_ADOSZAM"_s, u"12345678-2-42"_s);
}

void TestEafaImport::cleanupTestCase()
{
    m_k.reset();
    m_company.reset();
}

void TestEafaImport::dates_data()
{
    QTest::addColumn<int>("minEv");
    QTest::addColumn<QDate>("datum");
    QTest::addColumn<QString>("vart");

    QTest::newRow("2019 raised to 2021") << 2021 << QDate(2019, 7, 4) << u"2021-07-04"_s;
    QTest::newRow("2026 as it is") << 2021 << QDate(2026, 12, 31) << u"2026-12-31"_s;
    QTest::newRow("before 1970") << 1970 << QDate(1965, 3, 5) << u"1970-03-05"_s;
    QTest::newRow("29 February into a common year") << 2021 << QDate(2020, 2, 29) << u"2021-02-28"_s;
    QTest::newRow("29 February into a leap year") << 1970 << QDate(1968, 2, 29) << u"1970-02-28"_s;
    QTest::newRow("29 February kept") << 2021 << QDate(2024, 2, 29) << u"2024-02-29"_s;
    QTest::newRow("no date") << 2021 << QDate() << QString();
}

void TestEafaImport::dates()
{
    QFETCH(int, minEv);
    QFETCH(QDate, datum);
    QFETCH(QString, vart);
    QCOMPARE(EafaDatum(minEv, datum), vart);
}

void TestEafaImport::partnerStatus_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("adoszam");
    QTest::addColumn<QString>("eu");
    QTest::addColumn<QString>("orszag");
    QTest::addColumn<QString>("vart");

    QTest::newRow("no partner") << 0 << hazai << QString() << u"Magyarország"_s << u"NOT_AVAILABLE"_s;
    QTest::newRow("no numbers") << 5 << u"  "_s << u" "_s << u"Magyarország"_s << u"NOT_AVAILABLE"_s;
    QTest::newRow("private person") << 5 << u"-"_s << QString() << u"Magyarország"_s << u"PRIVATE_PERSON"_s;
    QTest::newRow("domestic") << 5 << hazai << QString() << u"Magyarország"_s << u"DOMESTIC"_s;
    QTest::newRow("domestic with HU number") << 5 << hazai << u"HU12345676"_s << u"Magyarország"_s << u"DOMESTIC"_s;
    QTest::newRow("domestic number, other member state")
        << 5 << hazai << u"DE123456789"_s << u"Magyarország"_s << u"OTHER"_s;
    QTest::newRow("EU partner") << 5 << QString() << u"DE123456789"_s << u"Németország"_s << u"OTHER"_s;
    QTest::newRow("third country") << 5 << u"CHE-123.456.789"_s << QString() << u"Svájc"_s << u"OTHER"_s;
}

void TestEafaImport::partnerStatus()
{
    QFETCH(int, id);
    QFETCH(QString, adoszam);
    QFETCH(QString, eu);
    QFETCH(QString, orszag);
    QFETCH(QString, vart);
    QCOMPARE(EafaPartnerStatusz(id, adoszam, eu, orszag), vart);
}

void TestEafaImport::valueRules_data()
{
    QTest::addColumn<QString>("szabaly");
    QTest::addColumn<QString>("ertek");
    QTest::addColumn<QString>("vart"); // "-" when refused

    QTest::newRow("account 8-8") << u"bank"_s << u"12345678-12345678"_s << u"12345678-12345678"_s;
    QTest::newRow("account 8-8-8") << u"bank"_s << u" 12345678-12345678-12345678 "_s << u"12345678-12345678-12345678"_s;
    QTest::newRow("account of 24 digits") << u"bank"_s << u"123456781234567812345678"_s << u"-"_s;
    QTest::newRow("IBAN with dashes") << u"bank"_s << u"hu42-11773016-11111018"_s << u"HU421177301611111018"_s;
    QTest::newRow("IBAN longer than 30") << u"bank"_s << u"HU42 1177 3016 1111 1018 0000 0000"_s << u"-"_s;
    QTest::newRow("account too short") << u"bank"_s << u"1234-5678"_s << u"-"_s;
    QTest::newRow("empty account") << u"bank"_s << QString() << u"-"_s;
    QTest::newRow("SWIFT of 8") << u"swift"_s << u"deutdeff"_s << u"DEUTDEFF"_s;
    QTest::newRow("SWIFT of 11") << u"swift"_s << u"OTPVHUHB123"_s << u"OTPVHUHB123"_s;
    QTest::newRow("SWIFT with a blank") << u"swift"_s << u"DEUT DEFF"_s << u"-"_s;
    QTest::newRow("SWIFT with O as 8th") << u"swift"_s << u"DEUTDEFO"_s << u"-"_s;
    QTest::newRow("SWIFT with 1 as 7th") << u"swift"_s << u"DEUTDE1F"_s << u"-"_s;
    QTest::newRow("country code cut") << u"orszag"_s << u"deu"_s << u"DE"_s;
    QTest::newRow("country code of one letter") << u"orszag"_s << u"D1"_s << u"-"_s;
    QTest::newRow("currency folded") << u"deviza"_s << u"eúr"_s << u"EUR"_s;
    QTest::newRow("postal code cut") << u"irsz"_s << u"H-10115"_s << u"1011"_s;
    QTest::newRow("postal code short") << u"irsz"_s << u"H-101"_s << u"-"_s;
    QTest::newRow("partner postal code") << u"pirsz"_s << u"SW1A 1AA"_s << u"SW1A 1AA"_s;
    QTest::newRow("partner postal code, small letters") << u"pirsz"_s << u"sw1a 1aa"_s << u"-"_s;
    QTest::newRow("partner postal code of 2") << u"pirsz"_s << u"12"_s << u"-"_s;
    QTest::newRow("text cut") << u"szoveg5"_s << u" Budapest "_s << u"Budap"_s;
    QTest::newRow("empty text") << u"szoveg5"_s << u"   "_s << u"-"_s;
}

void TestEafaImport::valueRules()
{
    QFETCH(QString, szabaly);
    QFETCH(QString, ertek);
    QFETCH(QString, vart);

    std::optional<QString> r;
    if (szabaly == u"bank"_s) {
        r = EafaBelfoldiBankszamla(ertek);
    } else if (szabaly == u"swift"_s) {
        r = EafaSwift(ertek);
    } else if (szabaly == u"orszag"_s) {
        r = EafaOrszagkod(ertek);
    } else if (szabaly == u"deviza"_s) {
        r = EafaDevizanem(ertek);
    } else if (szabaly == u"irsz"_s) {
        r = EafaPostaiIrsz(ertek);
    } else if (szabaly == u"pirsz"_s) {
        r = EafaPartnerIrsz(ertek);
    } else {
        r = EafaSzoveg(ertek, 5);
    }
    QCOMPARE(r.value_or(u"-"_s), vart);
}

void TestEafaImport::reverseChargeItem_data()
{
    QTest::addColumn<QString>("kod");
    QTest::addColumn<QString>("adoszam");
    QTest::addColumn<QString>("orszag");
    QTest::addColumn<QString>("vtsz");
    QTest::addColumn<double>("mennyiseg");
    QTest::addColumn<QString>("hiba");
    QTest::addColumn<QByteArray>("termek");
    QTest::addColumn<QByteArray>("szolgaltatas");

    const QByteArray elo = "    <n0:reverseChargeSupplyItem>\r\n"
                           "      <n0:buyerTaxNumber>12345676213</n0:buyerTaxNumber>\r\n"
                           "      <n0:taxpointDate>2021-05-06</n0:taxpointDate>\r\n";
    QTest::newRow("supply of gas without quantity")
        << u"MP04 DP100 PG07 VM"_s << hazai << u"Magyarország"_s << u" GÁZ "_s << 0.0000001 << QString()
        << elo
               + "      <n0:customsTariffNumber>GAS_THROUGH_THE_NATURAL_GAS_SYSTEM</n0:customsTariffNumber>\r\n"
                 "      <n0:hybridSeed>true</n0:hybridSeed>\r\n"
                 "      <n0:unitOfMeasure>m3</n0:unitOfMeasure>\r\n"
                 "      <n0:reverseChargeSupplyTaxBase>1235</n0:reverseChargeSupplyTaxBase>\r\n"
                 "    </n0:reverseChargeSupplyItem>\r\n"
        << QByteArray();
    QTest::newRow("service with quantity 2.5")
        << u"MP29 DP101 PG08 VV"_s << hazai << u"Magyarország"_s << u"7217"_s << -2.5 << QString() << QByteArray()
        << QByteArray("    <n0:reverseChargeServiceItem>\r\n"
                      "      <n0:supplierTaxNumber>12345676213</n0:supplierTaxNumber>\r\n"
                      "      <n0:taxpointDate>2021-05-06</n0:taxpointDate>\r\n"
                      "      <n0:customsTariffNumber>7217</n0:customsTariffNumber>\r\n"
                      "      <n0:quantity>3</n0:quantity>\r\n"
                      "      <n0:hybridSeed>false</n0:hybridSeed>\r\n"
                      "      <n0:unitOfMeasure>kg</n0:unitOfMeasure>\r\n"
                      "      <n0:reverseChargeServiceTaxBase>1235</n0:reverseChargeServiceTaxBase>\r\n"
                      "    </n0:reverseChargeServiceItem>\r\n");
    QTest::newRow("neither kind") << u"MP07"_s << QString() << QString() << QString() << 1.0 << QString()
                                  << QByteArray() << QByteArray();
    QTest::newRow("no tariff") << u"MP04 DP100 PG07 VM"_s << hazai << u"Magyarország"_s << u" "_s << 1.0
                               << u"Nincs kitöltve a vámtarifaszám!"_s << QByteArray() << QByteArray();
    QTest::newRow("no tax number") << u"MP04 DP100 PG07 VM"_s << QString() << u"Magyarország"_s << u"7217"_s << 1.0
                                   << u"Nincs megadva a partner adószáma!"_s << QByteArray() << QByteArray();
    QTest::newRow("foreign tax number") << u"MP29 DP101 PG08 VV"_s << u"DE123456789"_s << u"Németország"_s << u"7217"_s
                                        << 1.0 << u"A partner adószáma nem belföldi adószám!"_s << QByteArray()
                                        << QByteArray();
    QTest::newRow("eight digits only") << u"MP29 DP101 PG08 VV"_s << u"12345676"_s << u"Magyarország"_s << u"7217"_s
                                       << 1.0 << u"A partner magyar adószáma hiányosan van megadva!"_s << QByteArray()
                                       << QByteArray();
}

void TestEafaImport::reverseChargeItem()
{
    QFETCH(QString, kod);
    QFETCH(QString, adoszam);
    QFETCH(QString, orszag);
    QFETCH(QString, vtsz);
    QFETCH(double, mennyiseg);
    QFETCH(QString, hiba);
    QFETCH(QByteArray, termek);
    QFETCH(QByteArray, szolgaltatas);

    XmlSorIro t(XmlKodlap::Utf8);
    XmlSorIro s(XmlKodlap::Utf8);
    QCOMPARE(FadReszletezoTetel(kod,
                                adoszam,
                                orszag,
                                vtsz,
                                QDate(2019, 5, 6),
                                common::Money::fromDecimalText(u"-1234.50"_s),
                                mennyiseg,
                                t,
                                s),
             hiba);
    QCOMPARE(t.bajtok(), termek);
    QCOMPARE(s.bajtok(), szolgaltatas);
}

void TestEafaImport::packageWithoutItemsByteForByte()
{
    // A quarter without items: the count stays 0; nothing to pay or claim.
    k().beallitas(u"CEG_ADOSZAM"_s, u"12345678-1-42"_s);
    k().beallitas(u"CEG_VAMAZONOSITO"_s, u"HU1234567890 12"_s);
    const QDate tol(2026, 1, 1);
    const QDate ig(2026, 3, 31);
    k().futtat(u"2026"_s, tol, ig);
    QString hash;
    const QByteArray xml = csomag(adatok(idoszak(Negyedeves, tol, ig)), &hash);
    QVERIFY(!xml.isEmpty());
    const QByteArray vart =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<n0:VatDeclarationData xmlns:earbase=\"http://schemas.nav.gov.hu/EAR/2.0/base\" "
        "xmlns:n0=\"http://schemas.nav.gov.hu/EAR/2.0/data\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"http://schemas.nav.gov.hu/EAR/2.0/base earBase.xsd "
        "http://schemas.nav.gov.hu/EAR/2.0/data earData.xsd http://schemas.nav.gov.hu/NTCA/1.0/common "
        "common.xsd\">\r\n"
        "<n0:declarationInfo>\r\n"
        "  <earbase:taxNumber>12345678</earbase:taxNumber>\r\n"
        "  <earbase:declarationType>NONE</earbase:declarationType>\r\n"
        "  <earbase:declarationKind>NONE</earbase:declarationKind>\r\n"
        "  <earbase:declarationFrequency>QUARTERLY</earbase:declarationFrequency>\r\n"
        "  <earbase:declarationPeriodStart>2026-01-01</earbase:declarationPeriodStart>\r\n"
        "  <earbase:declarationPeriodEnd>2026-03-31</earbase:declarationPeriodEnd>\r\n"
        "  <earbase:version>1</earbase:version>\r\n"
        "  <earbase:declarationMethod>BASE</earbase:declarationMethod>\r\n"
        "  <earbase:navCorrection>false</earbase:navCorrection>\r\n"
        "  <earbase:vpid>123456789012</earbase:vpid>\r\n"
        "</n0:declarationInfo>\r\n"
        "<n0:vatAnalytics>\r\n"
        "    <n0:totalRowCount>0</n0:totalRowCount>\r\n"
        "</n0:vatAnalytics>\r\n"
        "<n0:declarationSummary>\r\n"
        "  <n0:sumAccountedTax>0</n0:sumAccountedTax>\r\n"
        "  <n0:sumPayableTax>0</n0:sumPayableTax>\r\n"
        "</n0:declarationSummary>\r\n"
        "</n0:VatDeclarationData>\r\n";
    QCOMPARE(xml, vart);
    QCOMPARE(hash, onlineinvoice::sha3_512Hex(vart, true));
}

void TestEafaImport::refundMethods_data()
{
    QTest::addColumn<QStringList>("beallitasok");
    QTest::addColumn<bool>("visszaigenyel");
    QTest::addColumn<QStringList>("vart"); // leaves of the head, name=value

    const QString v = u"ÁFA bevallás visszaig. "_s;
    QTest::newRow("carried forward") << QStringList{} << false
                                     << QStringList{u"returnDecision=NO_RETURN"_s, u"sumTransferableTax=5"_s};
    QTest::newRow("domestic bank, defaults") << QStringList{v + u"bankszla=12345678-12345678"_s} << true
                                             << QStringList{u"refundEntitlementCode=A"_s,
                                                            u"returnDecision=FULL_RETURN"_s,
                                                            u"domesticProviderName=Bank neve"_s,
                                                            u"domesticBankAccountNumber=12345678-12345678"_s,
                                                            u"sumDeductibleTax=5"_s};
    QTest::newRow("foreign bank") << QStringList{u"ÁFA bevallás visszautalás csoport=KULFOLDBANK"_s,
                                                 v + u"külf. tulaj=Hans Huber"_s,
                                                 v + u"iban=1"_s,
                                                 v + u"swift=DEUTDEFF"_s,
                                                 v + u"külf. bankszla=DE89370400440532013000"_s,
                                                 v + u"országkód=de"_s,
                                                 v + u"devizanem=EUR"_s,
                                                 v + u"külf. bank=Deutsche Bank"_s,
                                                 v + u"külf. bank cím=Frankfurt"_s}
                                  << true
                                  << QStringList{u"foreignProviderName=Deutsche Bank"_s,
                                                 u"foreignProviderAddress=Frankfurt"_s,
                                                 u"foreignBankAccountOwnerName=Hans Huber"_s,
                                                 u"foreignBankAccountNumber=DE89370400440532013000"_s,
                                                 u"ibanIndicator=true"_s,
                                                 u"swiftCode=DEUTDEFF"_s,
                                                 u"countryCode=DE"_s,
                                                 u"currencyCode=EUR"_s};
    QTest::newRow("by post") << QStringList{u"ÁFA bevallás visszautalás csoport=POSTAI"_s,
                                            v + u"irsz=1111"_s,
                                            v + u"város=Budapest"_s,
                                            v + u"cím=Fő utca 1."_s}
                             << true
                             << QStringList{u"postalCode=1111"_s,
                                            u"city=Budapest"_s,
                                            u"additionalAddress=Fő utca 1."_s,
                                            u"publicLlcIndicator=false"_s,
                                            u"expediteReturnIndicator=false"_s};
}

void TestEafaImport::refundMethods()
{
    QFETCH(QStringList, beallitasok);
    QFETCH(bool, visszaigenyel);
    QFETCH(QStringList, vart);

    for (const QString& b : beallitasok) {
        k().beallitas(b.section(u'=', 0, 0), b.section(u'=', 1));
    }
    const QDate tol(2026, 1, 1);
    const QDate ig(2026, 1, 31);
    // A carried claim of 5 thousand, carried on or asked back.
    QCOMPARE(k().futtat(u"2026"_s, tol, ig, 5), 5);
    if (visszaigenyel) {
        Visszaigenyles(db(), 5);
    }
    const QByteArray xml = csomag(adatok(idoszak(Havi, tol, ig)));
    QVERIFY(!xml.isEmpty());
    const Csomag c = beolvas(xml);
    for (const QString& e : vart) {
        QCOMPARE(e.section(u'=', 0, 0) + u'=' + c.fej.value(e.section(u'=', 0, 0), u"<nincs>"_s), e);
    }
    QCOMPARE(c.fej.contains(u"returnStatements"_s) || c.fej.contains(u"returnMethod"_s), visszaigenyel);
}

void TestEafaImport::itemsOfEveryPartnerKind()
{
    const QDate tol(2026, 1, 1);
    const QDate ig(2026, 1, 31);
    const QDate nap(2026, 1, 15);
    const int k27 = kulcs(27);
    const int k5 = kulcs(5);
    const int fad27 = kulcs(27, true);
    const int felar7 = k().kulcs(u"7% felár"_s, 7);
    const int eladas = k().jogcim(u"2026"_s, u"07"_s);

    const int belfoldi = k().partner(u"Vevő & Társa Kft."_s, hazai, u"Magyarország"_s, u"HU12345676"_s);
    const int eu = k().partner(u"Kunde GmbH"_s, QString(), u"Németország"_s, u"DE123456789"_s, u"10115"_s);
    const int harmadik = k().partner(u"Kunde AG"_s, u"CHE-123.456.789"_s, u"Svájc"_s, QString(), u"8001"_s);
    const int maganszemely = k().partner(u"Kiss Péter"_s, u"-"_s);
    const int szallito = k().partner(u"Szállító Kft."_s, u"23456785-2-41"_s);

    // One invoice of two lines: one item with two blocks, the second a code of two positions.
    const int k1 = k().szamla2(u"K"_s, belfoldi, u"K-1"_s, nap);
    k().szamlaSor(k1, eladas, k27, u"100000"_s, u"27000"_s);
    k().szamlaSor(k1, k().jogcim(u"2026"_s, u"12"_s, u"69"_s), k5, u"20000"_s, u"1000"_s);
    const int k2 = k().szamla2(u"K"_s, eu, u"K-2"_s, nap, QDate(), QString(), QDate(1965, 3, 1));
    k().szamlaSor(k2, eladas, k27, u"1000"_s, u"270"_s);
    const int k3 = k().szamla2(u"K"_s, harmadik, u"K-3"_s, QDate(2026, 1, 20));
    k().szamlaSor(k3, eladas, k27, u"2000"_s, u"540"_s);
    const int k4 = k().szamla2(u"K"_s, maganszemely, u"K-4"_s, nap);
    k().szamlaSor(k4, eladas, k27, u"3000"_s, u"810"_s);
    // Reverse charge: a gas supply and a purchased service.
    const int k5sz = k().szamla2(u"K"_s, belfoldi, u"K-5"_s, nap);
    k().szamlaSor(k5sz, k().jogcim(u"2026"_s, u"100a"_s), fad27, u"50000"_s, u"0"_s, {}, u"GÁZ"_s, 0);
    k().forditottAfaesed(k5sz, nap);
    const int b1 = k().szamla2(u"B"_s, szallito, u"B-1"_s, nap);
    k().szamlaSor(b1, k().jogcim(u"2026"_s, u"101a"_s), fad27, u"200000"_s, u"0"_s, {}, u"7217"_s, 2.5);
    k().forditottAfaesed(b1, nap);
    // Two farmers' invoices behind the 7 % premium.
    for (const char* szam : {"F-1", "F-2"}) {
        const int f = k().szamla2(u"B"_s, szallito, QString::fromLatin1(szam), nap);
        k().szamlaSor(f, k().jogcim(u"2026"_s, u"72"_s), felar7, u"100000"_s, u"7000"_s);
    }
    // Two postings without invoice, one without partner: two items.
    k().egyebTetel(nap, eladas, k27, u"10000"_s, u"2700"_s, 0);
    k().egyebTetel(nap, eladas, k27, u"20000"_s, u"5400"_s, belfoldi);
    k().futtat(u"2026"_s, tol, ig);

    const QByteArray xml = csomag(adatok(idoszak(Havi, tol, ig)));
    QVERIFY(!xml.isEmpty());
    const Csomag c = beolvas(xml);
    QCOMPARE(c.fej.value(u"sevenPercentCount"_s), u"2"_s);
    QVERIFY(!c.fej.contains(u"twelvePercentCount"_s));
    QCOMPARE(c.fej.value(u"totalRowCount"_s), QString::number(c.tetelek.size()));
    QCOMPARE(c.tetelek.size(), 10);

    QMap<QString, Tetel> szerint;
    for (int i = 0; i < c.tetelek.size(); ++i) {
        const Tetel& t = c.tetelek.at(i);
        QCOMPARE(t.ertek.value(u"lineNumber"_s), QString::number(i + 1));
        szerint.insert(t.ertek.value(u"sourceDocumentId"_s), t);
    }
    const Tetel& t1 = szerint.value(u"K-1"_s);
    QCOMPARE(t1.kodok, (QStringList{u"MP07"_s, u"MP12 MD69"_s}));
    QCOMPARE(t1.poziciok, (QStringList{u"PAYABLE"_s, u"PAYABLE"_s, u"DEDUCTIBLE"_s}));
    QCOMPARE(t1.ertek.value(u"partnerStatus"_s), u"DOMESTIC"_s);
    QCOMPARE(t1.ertek.value(u"taxNumber"_s), u"12345676"_s);
    QCOMPARE(t1.ertek.value(u"partnerName"_s), u"Vevő & Társa Kft."_s);
    QCOMPARE(t1.ertek.value(u"countryCode"_s), u"HU"_s);
    QCOMPARE(t1.ertek.value(u"sourceDocumentType"_s), u"INVOICE"_s);
    QCOMPARE(t1.ertek.value(u"taxBase"_s), u"100000"_s);
    QCOMPARE(t1.ertek.value(u"taxAmount"_s), u"27000"_s);
    QVERIFY(xml.contains("<n0:partnerName>Vevő &amp; Társa Kft.</n0:partnerName>"));

    const Tetel& t2 = szerint.value(u"K-2"_s);
    QCOMPARE(t2.ertek.value(u"partnerStatus"_s), u"OTHER"_s);
    QCOMPARE(t2.ertek.value(u"communityVatNumber"_s), u"DE123456789"_s);
    QCOMPARE(t2.ertek.value(u"countryCode"_s), u"DE"_s);
    QCOMPARE(t2.ertek.value(u"postalCode"_s), u"10115"_s);
    QCOMPARE(t2.ertek.value(u"sourceDocumentIssueDate"_s), u"1970-03-01"_s);

    const Tetel& t3 = szerint.value(u"K-3"_s);
    QCOMPARE(t3.ertek.value(u"partnerStatus"_s), u"OTHER"_s);
    QCOMPARE(t3.ertek.value(u"thirdStateTaxId"_s), u"CHE-123.456.789"_s);
    QCOMPARE(t3.ertek.value(u"countryCode"_s), u"CH"_s);
    QCOMPARE(t3.ertek.value(u"taxpointDate"_s), u"2026-01-20"_s);

    const Tetel& t4 = szerint.value(u"K-4"_s);
    QCOMPARE(t4.ertek.value(u"partnerStatus"_s), u"PRIVATE_PERSON"_s);
    QVERIFY(!t4.ertek.contains(u"partnerName"_s));
    QVERIFY(!t4.ertek.contains(u"partnerTaxData"_s));

    QCOMPARE(szerint.value(u"K-5"_s).kodok, QStringList{u"MP04 DP100 PG07 VM"_s});
    // The purchased service: its tax payable and its deduction.
    QCOMPARE(szerint.value(u"B-1"_s).kodok, (QStringList{u"MP29 DP101 PG08 VM"_s, u"MD66"_s}));
    QCOMPARE(szerint.value(u"F-1"_s).kodok, QStringList{u"MD72"_s});

    // The postings: "OTHER" documents, the one without partner "NOT_AVAILABLE".
    QStringList postings;
    for (const Tetel& t : c.tetelek) {
        if (t.ertek.value(u"sourceDocumentType"_s) == u"OTHER"_s) {
            postings << t.ertek.value(u"partnerStatus"_s);
        }
    }
    postings.sort();
    QCOMPARE(postings, (QStringList{u"DOMESTIC"_s, u"NOT_AVAILABLE"_s}));

    QCOMPARE(c.forditott.size(), 2);
    QCOMPARE(c.forditott.at(0).value(u"kind"_s), u"Supply"_s);
    QCOMPARE(c.forditott.at(0).value(u"buyerTaxNumber"_s), u"12345676213"_s);
    QCOMPARE(c.forditott.at(0).value(u"customsTariffNumber"_s), u"GAS_THROUGH_THE_NATURAL_GAS_SYSTEM"_s);
    QCOMPARE(c.forditott.at(0).value(u"unitOfMeasure"_s), u"m3"_s);
    QCOMPARE(c.forditott.at(0).value(u"hybridSeed"_s), u"true"_s);
    QCOMPARE(c.forditott.at(0).value(u"reverseChargeSupplyTaxBase"_s), u"50000"_s);
    QCOMPARE(c.forditott.at(1).value(u"kind"_s), u"Service"_s);
    QCOMPARE(c.forditott.at(1).value(u"supplierTaxNumber"_s), u"23456785241"_s);
    QCOMPARE(c.forditott.at(1).value(u"quantity"_s), u"3"_s);
    QCOMPARE(c.forditott.at(1).value(u"reverseChargeServiceTaxBase"_s), u"200000"_s);
}

void TestEafaImport::refusals_data()
{
    QTest::addColumn<QString>("eset");
    QTest::addColumn<QString>("uzenet");

    QTest::newRow("tax number of 7") << u"rövid adószám"_s
                                     << u"Az adószámnak (1234567) legalább 8 karakter hosszúnak kell lennie!"_s;
    QTest::newRow("tax number with a letter")
        << u"betűs adószám"_s
        << u"A cég adószámának („1234567A-2-42”) első 8 karaktere nem csak számjegy, így nem írható az eÁFA feladás "
           "fájlba!\rJavítsa a Beállítások ablak Cég adószáma és címe részén (Adószám), majd készítse el újra a "
           "feladás fájlt!"_s;
    QTest::newRow("a posting on line 46") << u"46"_s
                                          << u"A(z) %1 iktatószámú könyvelésnél nem sikerült beazonosítani az EÁFA "
                                             "rendszer beküldéshez szükséges Standard adókódot!"_s;
    QTest::newRow("a return of 2025")
        << u"2025"_s
        << u"A(z) K-1 bizonylatszámú kimenő számlánál nem sikerült beazonosítani az EÁFA rendszer beküldéshez "
           "szükséges Standard adókódot!"_s;
    QTest::newRow("reverse charge without tariff")
        << u"vtsz"_s
        << u"A(z) B-1 bizonylatszámú bejövő számlánál nem sikerült kitölteni a FAD részletező adatokat, hiba: "
           "Nincs kitöltve a vámtarifaszám!"_s;
    QTest::newRow("refund to an account the rules refuse")
        << u"bankszámla"_s
        << u"A visszaigényelt ÁFA kiutalásához megadott adat (Belföldi bankszámla, Bankszámlaszám: „1234-5678”) "
           "hiányzik vagy nem megfelelő, ezért az eÁFA feladás fájl nem készíthető el!\rA Beállítások gombra "
           "kattintva javítsa az ÁFA bevallás kiegészítő adatai között, majd készítse el újra a feladás fájlt!"_s;
    QTest::newRow("a folder that is not there")
        << u"nincs mappa"_s
        << u"A fájl létrehozása nem sikerült!\rEllenőrizze, hogy van-e írási jogosultsága a megadott mappában!"_s;
}

void TestEafaImport::refusals()
{
    QFETCH(QString, eset);
    QFETCH(QString, uzenet);

    const QString ev = eset == u"2025"_s ? u"2025"_s : u"2026"_s;
    const QDate tol(ev.toInt(), 1, 1);
    const QDate ig(ev.toInt(), 1, 31);
    const QDate nap(ev.toInt(), 1, 15);
    const int k27 = kulcs(27);
    const int vevo = k().partner(u"Vevő Kft."_s, hazai);
    const int sz = k().szamla2(u"K"_s, vevo, u"K-1"_s, nap);
    k().szamlaSor(sz, k().jogcim(ev, u"07"_s), k27, u"1000"_s, u"270"_s);
    if (eset == u"rövid adószám"_s) {
        k().beallitas(u"CEG_ADOSZAM"_s, u"1234567"_s);
    }
    if (eset == u"betűs adószám"_s) {
        k().beallitas(u"CEG_ADOSZAM"_s, u"1234567A-2-42"_s);
    }
    if (eset == u"46"_s) {
        const int id = k().egyebTetel(nap, k().jogcim(ev, u"46"_s), k27, u"500"_s, u"0"_s, 0);
        uzenet = uzenet.arg(id);
    }
    if (eset == u"vtsz"_s) {
        const int b = k().szamla2(u"B"_s, vevo, u"B-1"_s, nap);
        k().szamlaSor(b, k().jogcim(ev, u"101a"_s), kulcs(27, true), u"200000"_s, u"0"_s);
        k().forditottAfaesed(b, nap);
    }
    if (eset == u"bankszámla"_s) {
        k().beallitas(u"ÁFA bevallás visszaig. bankszla"_s, u"1234-5678"_s);
        QCOMPARE(k().futtat(ev, tol, ig, 5), 5);
        Visszaigenyles(db(), 5);
    } else {
        k().futtat(ev, tol, ig);
    }
    // An earlier package of the name stays as it was; in a missing folder none appears.
    const QString path =
        eset == u"nincs mappa"_s ? m_dir->filePath(u"nincs/x.001"_s) : m_dir->filePath(u"MintaKft_AFA.001"_s);
    if (eset != u"nincs mappa"_s) {
        QVERIFY(FajlMentes(path, "korábbi"));
    }
    ScriptedMessages msgs;
    QString hash = u"régi"_s;
    QVERIFY(!EAFAImportFajlElkeszitese(db(), adatok(idoszak(Havi, tol, ig)), path, hash));
    QVERIFY(hash.isEmpty());
    QCOMPARE(msgs.shown().size(), 1);
    QCOMPARE(msgs.shown().first().caption, u"Figyelmeztetés"_s);
    QCOMPARE(msgs.shown().first().text, uzenet);
    if (eset == u"nincs mappa"_s) {
        QVERIFY(!QFile::exists(path));
    } else {
        QCOMPARE(olvas(path), QByteArray("korábbi"));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{u"MintaKft_AFA.001"_s});
    }
}

QTEST_MAIN(TestEafaImport)
#include "tst_eafaimport.moc"
