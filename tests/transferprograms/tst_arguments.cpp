/*
 * Checks the helpers that turn a command line and a request file into what a transfer program
 * sends: splitting name:value arguments, deriving the answer file's path, bringing the body to CR
 * LF lines and choosing a read timeout from the request text. Inputs are plain strings and bytes
 * from tables, and the paths in them need not exist. Several slots have the same name as the
 * function they test, so those calls need transferprograms:: in front; without it the name would
 * mean the slot.
 */
#include "arguments.h"

#include <QTest>

using namespace transferprograms;
using Values = QHash<QString, QString>;

class TestArguments : public QObject
{
    Q_OBJECT

private slots:
    void parts();
    void parseArguments_data();
    void parseArguments();
    void answerFilePath_data();
    void answerFilePath();
    void requestBody_data();
    void requestBody();
    void readTimeout_data();
    void readTimeout();
};

void TestArguments::parts()
{
    // The text is split at the first separator only, so the colons inside the Windows path stay in
    // the value.
    QCOMPARE(Cimresz(QStringLiteral("file:C:\\a:b.xml"), u':'), QStringLiteral("file"));
    QCOMPARE(Ertekresz(QStringLiteral("file:C:\\a:b.xml"), u':'), QStringLiteral("C:\\a:b.xml"));
    // Without a separator the name is empty and the whole text is the value, while "url:" below
    // has a name and an empty value.
    QCOMPARE(Cimresz(QStringLiteral("nincs"), u':'), QString());
    QCOMPARE(Ertekresz(QStringLiteral("nincs"), u':'), QStringLiteral("nincs"));
    QCOMPARE(Ertekresz(QStringLiteral("url:"), u':'), QString());
}

void TestArguments::parseArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Values>("expected");

    // The keys come out in the upper-case spelling of the accepted names, whatever was typed. The
    // case of the values must survive, since paths and addresses can depend on it.
    QTest::newRow("names without regard to case, values kept")
        << QStringList{QStringLiteral("Url:https://Host/Op"),
                       QStringLiteral("FILE:/a/B.xml"),
                       QStringLiteral("charset:UTF-8")}
        << Values{{QStringLiteral("URL"), QStringLiteral("https://Host/Op")},
                  {QStringLiteral("FILE"), QStringLiteral("/a/B.xml")},
                  {QStringLiteral("CHARSET"), QStringLiteral("UTF-8")}};
    QTest::newRow("later value wins") << QStringList{QStringLiteral("file:/a.xml"), QStringLiteral("file:/b.xml")}
                                      << Values{{QStringLiteral("FILE"), QStringLiteral("/b.xml")}};
    QTest::newRow("further colons stay in the value") << QStringList{QStringLiteral("file:C:a:b.xml")}
                                                      << Values{{QStringLiteral("FILE"), QStringLiteral("C:a:b.xml")}};
    // proxy:x is well formed, but its name is not in the list that parseArguments() passes; the
    // other two have no colon to split at.
    QTest::newRow("unknown names, url= and no colon are ignored")
        << QStringList{QStringLiteral("url=https://x"), QStringLiteral("proxy:x"), QStringLiteral("file")} << Values{};
    QTest::newRow("blanks are kept, enclosing quotes dropped")
        << QStringList{QStringLiteral("file:\"/a b/c.xml\""), QStringLiteral("url: x ")}
        << Values{{QStringLiteral("FILE"), QStringLiteral("/a b/c.xml")},
                  {QStringLiteral("URL"), QStringLiteral(" x ")}};
    // A single quote is the first and the last character at once, so only a value of two or more
    // characters can have an enclosing pair to drop.
    QTest::newRow("a lone quote stays") << QStringList{QStringLiteral("file:\"")}
                                        << Values{{QStringLiteral("FILE"), QStringLiteral("\"")}};
}

void TestArguments::parseArguments()
{
    QFETCH(QStringList, arguments);
    // The alias Values is needed here: the comma in QHash<QString, QString> would split the
    // arguments of the macro.
    QFETCH(Values, expected);
    QCOMPARE(transferprograms::parseArguments(
                 arguments, {QStringLiteral("URL"), QStringLiteral("FILE"), QStringLiteral("CHARSET")}),
             expected);
}

void TestArguments::answerFilePath_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("answer");
    QTest::newRow("request id") << QStringLiteral("/x/TAX1.xml") << QStringLiteral("/x/TAX1-ok.xml");
    // Only the ending of the file name may change; replacing each .xml in the path would point to
    // another folder.
    QTest::newRow(".xml in a folder") << QStringLiteral("/a.xml/b.xml") << QStringLiteral("/a.xml/b-ok.xml");
    // With no ending to replace, -ok.xml is appended; returning the path unchanged would let the
    // answer overwrite the request.
    QTest::newRow("no .xml: never the request itself")
        << QStringLiteral("/x/keres") << QStringLiteral("/x/keres-ok.xml");
    QTest::newRow("folder .xml, file without") << QStringLiteral("/a.xml/b") << QStringLiteral("/a.xml/b-ok.xml");
    // The ending is compared with its case, so .XML is not cut off and the suffix follows it.
    QTest::newRow("upper-case ending") << QStringLiteral("/x/b.XML") << QStringLiteral("/x/b.XML-ok.xml");
}

void TestArguments::answerFilePath()
{
    QFETCH(QString, request);
    QFETCH(QString, answer);
    QCOMPARE(transferprograms::answerFilePath(request), answer);
}

void TestArguments::requestBody_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("CR LF stays") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n");
    // A lone LF and a lone CR each end a line, while CR LF is one end and not two.
    QTest::newRow("LF and CR become CR LF") << QByteArray("a\nb\rc\n") << QByteArray("a\r\nb\r\nc\r\n");
    QTest::newRow("last line gets its CR LF") << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\n");
    // Three line ends go in (LF, LF, CR LF) and three CR LF come out, so empty lines are not
    // merged.
    QTest::newRow("blank lines kept") << QByteArray("a\n\n\r\n") << QByteArray("a\r\n\r\n\r\n");
    QTest::newRow("UTF-8 bytes unchanged") << QByteArray("\xc5\x91\xc5\xb1") << QByteArray("\xc5\x91\xc5\xb1\r\n");
    // An empty file has no last line to complete, so it stays empty and gets no CR LF.
    QTest::newRow("empty file") << QByteArray() << QByteArray();
}

void TestArguments::requestBody()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, body);
    QCOMPARE(transferprograms::requestBody(file), body);
}

void TestArguments::readTimeout_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("seconds");
    // The two invoice queries wait 60 seconds; the other requests in the table get 15. Line breaks
    // after the closing tag make no difference.
    QTest::newRow("digest") << QByteArray("<x>\r\n</QueryInvoiceDigestRequest>\r\n") << 60;
    QTest::newRow("invoice data") << QByteArray("</QueryInvoiceDataRequest>") << 60;
    QTest::newRow("taxpayer") << QByteArray("</QueryTaxpayerRequest>") << 15;
    QTest::newRow("token exchange") << QByteArray("</TokenExchangeRequest>") << 15;
    // The marker is compared with its case, as XML names are, so this text falls back to the 15
    // seconds.
    QTest::newRow("marker in other case") << QByteArray("</queryinvoicedigestrequest>") << 15;
}

void TestArguments::readTimeout()
{
    QFETCH(QByteArray, text);
    QFETCH(int, seconds);
    QCOMPARE(int(transferprograms::readTimeoutFor(text).count()), seconds);
}

QTEST_GUILESS_MAIN(TestArguments)
#include "tst_arguments.moc"
