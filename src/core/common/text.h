#pragma once

#include <QByteArray>
#include <QString>
#include <Qt>

class QObject;

// Small text routines shared by the windows, the exports and the online invoice client.
namespace common {

QString KarakterUtan(const QString& text, QChar ch);  // after the first ch; all of it without one
QString KarakterElott(const QString& text, QChar ch); // before the first ch; empty without one
QString UtolsoKarakterNelkul(const QString& text);
int UtolsoElofordulas(QChar ch, const QString& text); // 1-based, 0 when absent
QString KotojelTorles(const QString& text);
QString SortoresNelkul(const QString& text);
// A typed field as it is stored: line breaks gone, trimmed; a null text stays null.
QString cleanedText(const QString& text);
QString FajlnevTisztitas(const QString& text);
// One Hungarian accented letter as its plain letter; any other character as it is.
QChar EkezetNelkuliBetu(QChar c);
QString EkezetMentesites(const QString& text, bool upperCase, bool keepLetters, bool noFolding, bool keepDigits);
// The folder part of a path with its trailing separator ("/" or "\"); empty without one.
QString FajlUtvonal(const QString& path);
void FajlTorles(const QString& fileName);
QString SzamitogepNev();
int VerzioBuildSzam(const QString& versionText);
// Index of the first child of form whose objectName equals name without regard to case; -1 when none.
int KomponensIndex(const QObject* form, const QString& name);
QString KovetkezoOszlopBetu(const QString& column);
int ExcelIgazitas(Qt::Alignment alignment);
QString LogikaiSzoveg(bool flag);
QString NyomtatvanyAzonosito(const QString& yearText, const QString& suffix);
QString SzamlaTipusNev(const QString& invoiceType, bool capital);
// The first character and every character after a blank upper-cased; the rest as typed.
QString SzavakNagybetusitese(const QString& text);

QString XmlKodolas(const QString& text);
// Text for an XML file in UTF-8: escaped; control characters other than LF and
// characters outside the Windows-1250 repertoire become "?".
QByteArray XmlUtf8Kodolas(const QString& text);
// The inverse of XmlUtf8Kodolas: UTF-8 decoded (bytes that are no UTF-8 are read as
// Windows-1250), then the five entity references replaced once each.
QString XmlUtf8Dekodolas(const QByteArray& text);

} // namespace common
