/*
 * Converts text for names, file paths, sorting keys, spreadsheets and XML, with a few small
 * helpers for files and forms. Nearly all functions take their input by const reference and return
 * a new value, so they can be called in any order. The XML pair is the intricate part:
 * XmlUtf8Kodolas escapes through XmlKodolas and limits the characters to those of Windows-1250,
 * and XmlUtf8Dekodolas reads UTF-8 as well as stray single bytes of that code page.
 */
#include "common/text.h"

#include <QFile>
#include <QObject>
#include <QSysInfo>
#include <QTextCodec>

using namespace Qt::Literals::StringLiterals;

namespace common {

namespace {
QTextCodec* cp1250()
{
    // Looked up once and kept; Qt owns the codec, so it must not be deleted.
    static QTextCodec* codec = QTextCodec::codecForName("windows-1250");
    return codec;
}

} // namespace

QChar EkezetNelkuliBetu(QChar c)
{
    // The two texts are matched by position, 18 letters each. A letter added to one needs its
    // counterpart at the same place in the other.
    static const QString from = u"áéíóöőúüűÁÉÍÓÖŐÚÜŰ"_s;
    static const QString to = u"aeiooouuuAEIOOOUUU"_s;
    const qsizetype i = from.indexOf(c);
    return i < 0 ? c : to.at(i);
}

QString KarakterUtan(const QString& text, QChar ch)
{
    const qsizetype i = text.indexOf(ch);
    // Splits at the first occurrence: "a=b=c" gives "b=c" here and "a" from KarakterElott. Without
    // the character this returns the whole text, KarakterElott an empty one.
    return i < 0 ? text : text.mid(i + 1);
}

QString KarakterElott(const QString& text, QChar ch)
{
    const qsizetype i = text.indexOf(ch);
    return i < 0 ? QString() : text.left(i);
}

QString UtolsoKarakterNelkul(const QString& text)
{
    return text.left(qMax<qsizetype>(0, text.size() - 1));
}

int UtolsoElofordulas(QChar ch, const QString& text)
{
    // The position counts from 1, so 0 means not found: the last "." of "a.b.c" gives 4.
    return int(text.lastIndexOf(ch) + 1);
}

QString KotojelTorles(const QString& text)
{
    QString t = text;
    return t.remove(u'-');
}

QString SortoresNelkul(const QString& text)
{
    QString t = text;
    // The two-character breaks go first, so that each becomes one space instead of two.
    t.replace(u"\r\n"_s, u" "_s);
    t.replace(u"\n\r"_s, u" "_s);
    t.replace(u'\n', u' ');
    t.replace(u'\r', u' ');
    return t;
}

QString FajlnevTisztitas(const QString& text)
{
    QString t;
    t.reserve(text.size());
    for (const QChar c : text) {
        // Tabs and character 31 vanish, while the characters Windows forbids in file names become
        // "_", so "a:b?" gives "a_b_".
        if (c == u'\t' || c.unicode() == 31) {
            continue;
        }
        if (QStringView(u"\"\\/|><:*?").contains(c)) {
            t += u'_';
        } else {
            t += c;
        }
    }
    return t;
}

// Works in the order upper case, folding, filter. Only A-Z, a-z and 0-9 can pass the filter, so an
// accented letter survives only through folding: with letters and digits kept, "Őr 12" gives
// "Or12", and "r12" with noFolding. With both keep flags false the result is empty.
QString EkezetMentesites(const QString& text, bool upperCase, bool keepLetters, bool noFolding, bool keepDigits)
{
    const QString source = upperCase ? text.toUpper() : text;
    QString t;
    for (QChar c : source) {
        if (!noFolding) {
            c = EkezetNelkuliBetu(c);
        }
        const char16_t u = c.unicode();
        const bool letter = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        const bool digit = u >= u'0' && u <= u'9';
        if ((keepLetters && letter) || (keepDigits && digit)) {
            t += c;
        }
    }
    return t;
}

QString FajlUtvonal(const QString& path)
{
    // Takes whichever separator comes last, so paths that mix "/" and "\" work. The separator
    // stays at the end of the result.
    const qsizetype i = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return i < 0 ? QString() : path.left(i + 1);
}

void FajlTorles(const QString& fileName)
{
    if (QFile::exists(fileName)) {
        QFile::remove(fileName);
    }
}

QString SzamitogepNev()
{
    return QSysInfo::machineHostName();
}

int VerzioBuildSzam(const QString& versionText)
{
    const QString last = versionText.mid(versionText.lastIndexOf(u'.') + 1).trimmed();
    bool ok = false;
    const int n = last.toInt(&ok);
    return ok ? n : 0;
}

int KomponensIndex(const QObject* form, const QString& name)
{
    if (!form) {
        return -1;
    }
    // Looks at direct children only. The index holds as long as no child is added, removed or
    // reordered.
    const QObjectList& children = form->children();
    for (int i = 0; i < children.size(); ++i) {
        if (children[i]->objectName().compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

QString cleanedText(const QString& text)
{
    // Keeps a null text null, so a caller can still tell it from an empty one.
    if (text.isNull()) {
        return text;
    }
    return SortoresNelkul(text).trimmed();
}

QString KovetkezoOszlopBetu(const QString& column)
{
    // Base-26 with letters: "Z" -> "AA", "AZ" -> "BA", and "ZZ" -> "AAA" as well.
    QString c = column.toUpper();
    int i = int(c.size()) - 1;
    while (i >= 0) {
        if (c[i] != u'Z') {
            c[i] = QChar(c[i].unicode() + 1);
            return c;
        }
        // A "Z" turns into "A" and carries to the letter on its left. When the carry runs past the
        // first letter, or the text was empty, the final return puts an "A" in front; an empty
        // column thus gives "A".
        c[i] = u'A';
        --i;
    }
    return u"A"_s + c;
}

int ExcelIgazitas(Qt::Alignment alignment)
{
    // Horizontal centring is tested first, then right; every other alignment, justified or purely
    // vertical ones included, takes the last value.
    if (alignment & Qt::AlignHCenter) {
        return -4108;
    }
    if (alignment & Qt::AlignRight) {
        return -4152;
    }
    return -4131;
}

QString LogikaiSzoveg(bool flag)
{
    return flag ? u"1"_s : u"0"_s;
}

QString NyomtatvanyAzonosito(const QString& yearText, const QString& suffix)
{
    // Takes the third and fourth characters of the year: "2024" with "/A" gives "24/A".
    return yearText.mid(2, 2) + suffix;
}

QString SzamlaTipusNev(const QString& invoiceType, bool capital)
{
    // Only an exact "K" is outgoing; any other text, an empty one included, is named as incoming.
    if (invoiceType == u"K"_s) {
        return capital ? u"Kimenő"_s : u"kimenő"_s;
    }
    return capital ? u"Bejövő"_s : u"bejövő"_s;
}

QString SzavakNagybetusitese(const QString& text)
{
    QString t = text;
    for (qsizetype i = 0; i < t.size(); ++i) {
        // Only a space starts a new word, and the other letters keep their case: "alma-fa kert"
        // becomes "Alma-fa Kert".
        if (i == 0 || t[i - 1] == u' ') {
            t[i] = t[i].toUpper();
        }
    }
    return t;
}

QString XmlKodolas(const QString& text)
{
    QString t = text;
    // The ampersand must go first; later it would also catch the ones the other replacements add
    // and turn "&lt;" into "&amp;lt;".
    t.replace(u'&', u"&amp;"_s);
    t.replace(u'<', u"&lt;"_s);
    t.replace(u'>', u"&gt;"_s);
    t.replace(u'\'', u"&apos;"_s);
    t.replace(u'"', u"&quot;"_s);
    return t;
}

QByteArray XmlUtf8Kodolas(const QString& text)
{
    const QString escaped = XmlKodolas(text);
    QByteArray out;
    out.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped.at(i);
        const char16_t u = c.unicode();
        // Line feed is the one control character that is kept; a tab or carriage return becomes
        // "?".
        if (u < 32 && u != 10) {
            out += '?';
        } else if (u < 128) {
            out += char(u);
        } else if (!c.isSurrogate() && (u < 0x80 || u > 0x9F) && cp1250()->canEncode(c)) {
            // The five byte values the code page leaves unassigned have no character here.
            out += QString(c).toUtf8();
        } else {
            if (c.isHighSurrogate() && i + 1 < escaped.size()) {
                ++i; // one "?" for the whole character
            }
            out += '?';
        }
    }
    return out;
}

// Tries a UTF-8 sequence at each position and, failing that, reads one byte as Windows-1250. The
// bytes C5 91 and a lone F5 both give "ő", so texts that mix the two encodings can be read.
QString XmlUtf8Dekodolas(const QByteArray& text)
{
    QString t;
    t.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const uchar b = uchar(text[i]);
        int len = 0;
        // Lead bytes that can start a sequence of two, three or four bytes. ASCII, C0, C1 and
        // everything from F5 up keep len 0 and take the single-byte path.
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
        }
        bool valid = len > 0 && i + len <= text.size();
        for (int k = 1; valid && k < len; ++k) {
            valid = (uchar(text[i + k]) & 0xC0) == 0x80;
        }
        if (valid) {
            const QString decoded = QString::fromUtf8(text.mid(i, len));
            // Sequences such as E0 80 80 have the right bit pattern but are not valid UTF-8; the
            // decoder answers with the replacement character, and the bytes are then read one at a
            // time.
            if (!decoded.contains(QChar(QChar::ReplacementCharacter))) {
                t += decoded;
                i += len;
                continue;
            }
        }
        if (b < 128) {
            t += QChar(b);
        } else {
            t += cp1250()->toUnicode(text.mid(i, 1));
        }
        ++i;
    }
    t.replace(u"&lt;"_s, u"<"_s);
    t.replace(u"&gt;"_s, u">"_s);
    t.replace(u"&apos;"_s, u"'"_s);
    t.replace(u"&quot;"_s, u"\""_s);
    // Must come last, mirroring XmlKodolas: "&amp;lt;" has to end as "&lt;" and not as "<".
    t.replace(u"&amp;"_s, u"&"_s);
    return t;
}

} // namespace common
