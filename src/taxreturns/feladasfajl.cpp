#include "feladasfajl.h"

#include <QHash>
#include <QSaveFile>
#include <QTextCodec>

using namespace Qt::Literals::StringLiterals;

namespace taxreturns {

namespace {

// Windows-1250 from its own decoding table: the characters of bytes 0x80..0xFF. The five
// bytes the code page leaves unassigned (0x81, 0x83, 0x88, 0x90, 0x98) give no character.
const QHash<char16_t, char>& cp1250Tabla()
{
    static const QHash<char16_t, char> t = [] {
        QHash<char16_t, char> h;
        QTextCodec* codec = QTextCodec::codecForName("windows-1250");
        for (int b = 0x80; b <= 0xFF; ++b) {
            if (b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98) {
                continue;
            }
            const char byte = char(b);
            const QString c = codec->toUnicode(&byte, 1);
            if (c.size() == 1 && c.at(0) != QChar::ReplacementCharacter) {
                h.insert(c.at(0).unicode(), byte);
            }
        }
        return h;
    }();
    return t;
}

bool xmlbenTilos(char32_t u)
{
    return (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u == 0xFFFE || u == 0xFFFF;
}

void hivatkozas(QByteArray& out, char32_t u)
{
    out += "&#x" + QByteArray::number(uint(u), 16).toUpper() + ';';
}

} // namespace

bool Windows1250(const QString& text, QByteArray& out, qsizetype* firstBad)
{
    out.clear();
    out.reserve(text.size());
    const QHash<char16_t, char>& t = cp1250Tabla();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            out += char(u);
            continue;
        }
        const auto it = t.constFind(u);
        if (it == t.constEnd()) {
            if (firstBad) {
                *firstBad = i;
            }
            return false;
        }
        out += it.value();
    }
    return true;
}

QByteArray XmlSzoveg(const QString& text, XmlKodlap kodlap)
{
    QByteArray out;
    out.reserve(text.size() + 8);
    const QHash<char16_t, char>& t = cp1250Tabla();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        char32_t u = c.unicode();
        switch (u) {
        case u'&':
            out += "&amp;";
            continue;
        case u'<':
            out += "&lt;";
            continue;
        case u'>':
            out += "&gt;";
            continue;
        case u'\'':
            out += "&apos;";
            continue;
        case u'"':
            out += "&quot;";
            continue;
        case u'\t':
        case u'\n':
        case u'\r':
            hivatkozas(out, u);
            continue;
        default:
            break;
        }
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            u = QChar::surrogateToUcs4(c, text.at(i + 1));
            ++i;
        } else if (c.isSurrogate() || xmlbenTilos(u)) {
            out += '?';
            continue;
        }
        if (u < 0x80) {
            out += char(u);
        } else if (kodlap == XmlKodlap::Utf8) {
            out += QString::fromUcs4(&u, 1).toUtf8();
        } else {
            const auto it = u < 0x10000 ? t.constFind(char16_t(u)) : t.constEnd();
            if (it != t.constEnd()) {
                out += it.value();
            } else {
                hivatkozas(out, u);
            }
        }
    }
    return out;
}

XmlSorIro::XmlSorIro(XmlKodlap kodlap)
    : m_kodlap(kodlap)
{}

void XmlSorIro::deklaracio()
{
    m_sorok.append(m_kodlap == XmlKodlap::Utf8 ? QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
                                               : QByteArray("<?xml version=\"1.0\" encoding=\"windows-1250\"?>"));
}

QByteArray XmlSorIro::nyitoTag(const QString& nev, const Attributumok& attributumok) const
{
    QByteArray t = '<' + nev.toLatin1();
    for (const auto& [name, value] : attributumok) {
        t += ' ' + name.toLatin1() + "=\"" + XmlSzoveg(value, m_kodlap) + '"';
    }
    return t + '>';
}

void XmlSorIro::nyit(int behuzas, const QString& nev, const Attributumok& attributumok)
{
    m_sorok.append(QByteArray(behuzas, ' ') + nyitoTag(nev, attributumok));
}

void XmlSorIro::zar(int behuzas, const QString& nev)
{
    m_sorok.append(QByteArray(behuzas, ' ') + "</" + nev.toLatin1() + '>');
}

QByteArray
XmlSorIro::elemSor(int behuzas, const QString& nev, const QString& ertek, const Attributumok& attributumok) const
{
    return QByteArray(behuzas, ' ') + nyitoTag(nev, attributumok) + XmlSzoveg(ertek, m_kodlap) + "</" + nev.toLatin1()
           + '>';
}

int XmlSorIro::elem(int behuzas, const QString& nev, const QString& ertek, const Attributumok& attributumok)
{
    m_sorok.append(elemSor(behuzas, nev, ertek, attributumok));
    return int(m_sorok.size()) - 1;
}

void XmlSorIro::elemCsere(
    int index, int behuzas, const QString& nev, const QString& ertek, const Attributumok& attributumok)
{
    m_sorok[index] = elemSor(behuzas, nev, ertek, attributumok);
}

void XmlSorIro::hozzafuz(const XmlSorIro& masik)
{
    m_sorok += masik.m_sorok;
}

QByteArray XmlSorIro::bajtok() const
{
    return CrLfSorok(m_sorok);
}

QByteArray CrLfSorok(const QList<QByteArray>& sorok)
{
    qsizetype n = 0;
    for (const QByteArray& s : sorok) {
        n += s.size() + 2;
    }
    QByteArray out;
    out.reserve(n);
    for (const QByteArray& s : sorok) {
        out += s;
        out += "\r\n";
    }
    return out;
}

bool FajlMentes(const QString& path, const QByteArray& bajtok, QString* hiba)
{
    QSaveFile f(path);
    // Without a folder of its own to write in, QSaveFile would write the target directly.
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly)) {
        if (hiba) {
            *hiba = f.errorString();
        }
        return false;
    }
    if (f.write(bajtok) != bajtok.size()) {
        if (hiba) {
            *hiba = f.errorString();
        }
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (hiba) {
            *hiba = f.errorString();
        }
        return false;
    }
    return true;
}

QString FajlLetrehozasHiba()
{
    return u"A fájl létrehozása nem sikerült!\rEllenőrizze, hogy van-e írási jogosultsága a megadott mappában!"_s;
}

} // namespace taxreturns
