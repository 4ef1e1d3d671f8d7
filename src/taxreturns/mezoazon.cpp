/*
 * Picks the field map that serves a return form, loads its text file after checking each data
 * line, and looks field codes up in it. The form's first four characters choose the map's name;
 * that name gives both the file to read and the forms its lines may mention. Loading keeps either
 * every data line or none, so a lookup after a successful load works on lines of ten fields that
 * end in a code. Nothing is cached here: each load opens and checks the file again.
 */
#include "mezoazon.h"

#include "session.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTextCodec>

using namespace Qt::Literals::StringLiterals;

namespace taxreturns {

QString MezoTerkepNev(const QString& nyomtatvany)
{
    const QString ev = nyomtatvany.left(4);
    if (ev == u"1865"_s) {
        return u"MezoAzonMemo2018"_s;
    }
    if (ev == u"1965"_s || ev == u"2065"_s || ev == u"2165"_s || ev == u"2265"_s || ev == u"2365"_s) {
        return u"MezoAzonMemo2019"_s;
    }
    if (ev == u"2465"_s || ev == u"2565"_s || ev == u"2665"_s) {
        // "2465A" was cut to "2465", whose first two characters give "MezoAzonMemo2024".
        return u"MezoAzonMemo20"_s + ev.left(2);
    }
    return {};
}

QStringList MezoTerkepNyomtatvanyai(const QString& nev)
{
    if (nev == u"MezoAzonMemo2018"_s) {
        return {u"1865A"_s};
    }
    if (nev == u"MezoAzonMemo2019"_s) {
        return {u"1965A"_s, u"2065A"_s, u"2165A"_s, u"2265A"_s, u"2365A"_s};
    }
    if (nev == u"MezoAzonMemo2024"_s || nev == u"MezoAzonMemo2025"_s || nev == u"MezoAzonMemo2026"_s) {
        // The way back from name to form: "MezoAzonMemo2025" ends in "25", which gives "2565A".
        return {nev.right(2) + u"65A"_s};
    }
    return {};
}

QString MezoTerkepMappa()
{
    return QDir(session().ProgramUtvonal).filePath(u"mezoazon"_s);
}

namespace {

QString szoveg(const QByteArray& bytes)
{
    // UTF-8 is tried first because its decoder reports malformed bytes, while a single-byte code
    // page gives no such sign. Plain ASCII reads the same either way.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString t = utf8.decode(bytes);
    if (!utf8.hasError()) {
        return t;
    }
    return QTextCodec::codecForName("windows-1250")->toUnicode(bytes);
}

} // namespace

bool MezoTerkepOlvasas(const QString& mappa, const QString& nev, MezoTerkep& terkep, QString& hiba)
{
    terkep = MezoTerkep{nev, QDir(mappa).filePath(nev + u".txt"_s), {}, MezoTerkepNyomtatvanyai(nev)};
    QFile f(terkep.fajl);
    if (!f.open(QIODevice::ReadOnly)) {
        hiba = u"Az ÁNYK mezőazonosítókat tartalmazó fájl (%1) nem olvasható!"_s.arg(
            QDir::toNativeSeparators(terkep.fajl));
        return false;
    }
    QString text = szoveg(f.readAll());
    // A byte order mark left in place would become part of the first line and hide its "#" or its
    // form name.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    static const QRegularExpression azon(u"^[0-9]+$"_s);
    static const QRegularExpression kod(u"^[0-9A-Z]+$"_s);
    QSet<QString> latott;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(u'#')) {
            continue;
        }
        const QStringList f = t.split(u',');
        QString ok;
        // The field count must be tested first, since the later branches index up to f.at(9).
        // Empty fields count too, because split keeps them.
        if (f.size() != 10) {
            ok = u"tíz vesszővel elválasztott mező helyett %1 mezőt tartalmaz"_s.arg(f.size());
        } else if (!terkep.nyomtatvanyok.contains(f.at(0).trimmed(), Qt::CaseInsensitive)) {
            ok = u"a nyomtatvány („%1”) nem ehhez a fájlhoz tartozik"_s.arg(f.at(0).trimmed());
        } else if (!azon.match(f.at(1).trimmed()).hasMatch()) {
            ok = u"a mezőazonosító („%1”) nem szám"_s.arg(f.at(1).trimmed());
        } else if (f.at(8).trimmed() != u"F"_s) {
            ok = u"a kilencedik mező nem „F”"_s;
        } else if (!kod.match(f.at(9).trimmed()).hasMatch()) {
            ok = u"a mezőkód („%1”) üres vagy nem csak nagybetűket és számjegyeket tartalmaz"_s.arg(f.at(9).trimmed());
        } else if (latott.contains(f.at(0).trimmed().toUpper() + u'|' + f.at(1).trimmed())) {
            ok = u"a(z) %1 mezőazonosító már szerepelt egy korábbi sorban"_s.arg(f.at(1).trimmed());
        }
        if (!ok.isEmpty()) {
            // One bad line rejects the whole map. The number i + 1 counts blank lines and notes as
            // well, so it matches what a text editor shows.
            hiba = u"Az ÁNYK mezőazonosítókat tartalmazó fájl (%1) %2. sora hibás: %3!"_s.arg(
                QDir::toNativeSeparators(terkep.fajl), QString::number(i + 1), ok);
            terkep.sorok.clear();
            return false;
        }
        latott.insert(f.at(0).trimmed().toUpper() + u'|' + f.at(1).trimmed());
        terkep.sorok.append(t);
    }
    return true;
}

QString GetMezoAzon(const QString& mezoAzon, const MezoTerkep& terkep)
{
    for (const QString& line : terkep.sorok) {
        const qsizetype first = line.indexOf(u',');
        const qsizetype second = first < 0 ? -1 : line.indexOf(u',', first + 1);
        if (second < 0) {
            continue;
        }
        // In "2465A,123,..." the commas stand at 5 and 9, so three characters from position 6 are
        // compared: "123".
        if (QStringView(line).mid(first + 1, second - first - 1).trimmed().compare(mezoAzon, Qt::CaseInsensitive)
            == 0) {
            return line.mid(line.lastIndexOf(u',') + 1).trimmed();
        }
    }
    return {};
}

} // namespace taxreturns
