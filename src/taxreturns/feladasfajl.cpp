/*
 * Builds XML as bytes in UTF-8 or Windows-1250, one line at a time, and saves finished bytes to
 * disk. XmlSorIro keeps the start offset of its lines beside the buffer, so that a line already
 * written can be read back or replaced and the lines of another writer appended; code that changes
 * the buffer must keep the offsets in step. Values pass through szoveg, which escapes them and
 * writes a numeric reference for a character the code page lacks, whereas Windows1250 refuses such
 * text. FajlMentes puts the target in place only after the whole content is written.
 */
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
    // The table is the decoder turned round: byte 0xF5 decodes to U+0151, so U+0151 is stored with
    // 0xF5. It is built once and shared by Windows1250 and szoveg.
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

// XML 1.0 does not allow these characters even as numeric references, so szoveg has to replace
// them. Surrogates are tested there.
bool xmlbenTilos(char32_t u)
{
    return (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || u == 0xFFFE || u == 0xFFFF;
}

// Only the digits are put in upper case, because XML requires the x to be lower case: a line feed
// gives "&#xA;".
void hivatkozas(QByteArray& out, char32_t u)
{
    out += "&#x" + QByteArray::number(uint(u), 16).toUpper() + ';';
}

} // namespace

// On failure out holds the bytes converted so far and firstBad, if given, the UTF-16 index of the
// refused character; on success firstBad is not touched. Half of a surrogate pair is not in the
// table, so characters above U+FFFF fail as well.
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

namespace {

// Expects 0x80 or more, as szoveg writes ASCII itself. The branches write all bytes but the last,
// which is common to them: U+0151 gives 0xC5, then 0x91.
void utf8(QByteArray& out, char32_t u)
{
    if (u < 0x800) {
        out += char(0xC0 | (u >> 6));
    } else if (u < 0x10000) {
        out += char(0xE0 | (u >> 12));
        out += char(0x80 | ((u >> 6) & 0x3F));
    } else {
        out += char(0xF0 | (u >> 18));
        out += char(0x80 | ((u >> 12) & 0x3F));
        out += char(0x80 | ((u >> 6) & 0x3F));
    }
    out += char(0x80 | (u & 0x3F));
}

void szoveg(QByteArray& out, const QString& text, XmlKodlap kodlap)
{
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
        // Written as references because an XML parser would otherwise turn them into spaces in
        // attributes and normalize carriage returns in text.
        case u'\t':
        case u'\n':
        case u'\r':
            hivatkozas(out, u);
            continue;
        default:
            break;
        }
        // A valid pair is joined into one code point and its low half skipped. A lone half or a
        // forbidden character becomes a question mark, so the output stays well formed.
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
            utf8(out, u);
        } else {
            // The range test must come before the cast: U+10151 cut to 16 bits would be U+0151 and
            // find the wrong letter.
            const auto it = u < 0x10000 ? t.constFind(char16_t(u)) : t.constEnd();
            if (it != t.constEnd()) {
                out += it.value();
            } else {
                hivatkozas(out, u);
            }
        }
    }
}

// Element and attribute names are plain ASCII.
void nev(QByteArray& out, const QString& n)
{
    // Names are neither escaped nor checked, and each character is cut to one byte, so callers
    // must pass valid ASCII XML names.
    for (const QChar c : n) {
        out += char(c.unicode());
    }
}

} // namespace

QByteArray XmlSzoveg(const QString& text, XmlKodlap kodlap)
{
    QByteArray out;
    out.reserve(text.size() + 8);
    szoveg(out, text, kodlap);
    return out;
}

XmlSorIro::XmlSorIro(XmlKodlap kodlap)
    : m_kodlap(kodlap)
{}

void XmlSorIro::sorKezdet(int behuzas)
{
    // The offset must be taken before the indentation is added, since a line begins with its
    // spaces.
    m_kezdet.append(m_puffer.size());
    m_puffer.append(behuzas, ' ');
}

void XmlSorIro::deklaracio()
{
    sorKezdet(0);
    // The declared encoding has to agree with m_kodlap, which decides how szoveg writes the
    // values.
    m_puffer += m_kodlap == XmlKodlap::Utf8 ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                            : "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n";
}

void XmlSorIro::nyitoTag(QByteArray& out, const QString& n, const Attributumok& attributumok) const
{
    out += '<';
    nev(out, n);
    for (const auto& [name, value] : attributumok) {
        out += ' ';
        nev(out, name);
        out += "=\"";
        szoveg(out, value, m_kodlap);
        out += '"';
    }
    out += '>';
}

void XmlSorIro::nyit(int behuzas, const QString& n, const Attributumok& attributumok)
{
    sorKezdet(behuzas);
    nyitoTag(m_puffer, n, attributumok);
    m_puffer += "\r\n";
}

void XmlSorIro::zar(int behuzas, const QString& n)
{
    sorKezdet(behuzas);
    m_puffer += "</";
    nev(m_puffer, n);
    m_puffer += ">\r\n";
}

void XmlSorIro::elemIras(
    QByteArray& out, int behuzas, const QString& n, const QString& ertek, const Attributumok& attributumok) const
{
    // Writes to the given buffer and leaves m_kezdet alone, so elem can append with it and
    // elemCsere can build a replacement aside.
    out.append(behuzas, ' ');
    nyitoTag(out, n, attributumok);
    szoveg(out, ertek, m_kodlap);
    out += "</";
    nev(out, n);
    out += ">\r\n";
}

int XmlSorIro::elem(int behuzas, const QString& n, const QString& ertek, const Attributumok& attributumok)
{
    m_kezdet.append(m_puffer.size());
    elemIras(m_puffer, behuzas, n, ertek, attributumok);
    // The index counts all lines, tags and declaration included. It serves elemCsere and sor until
    // torol; after hozzafuz the same line has a higher index in the receiving writer if that
    // already had lines.
    return int(m_kezdet.size()) - 1;
}

void XmlSorIro::elemCsere(
    int index, int behuzas, const QString& n, const QString& ertek, const Attributumok& attributumok)
{
    QByteArray uj;
    elemIras(uj, behuzas, n, ertek, attributumok);
    const qsizetype kezd = m_kezdet.at(index);
    // A line ends where the next one starts, or at the end of the buffer if it is the last.
    const qsizetype regi = (index + 1 < m_kezdet.size() ? m_kezdet.at(index + 1) : m_puffer.size()) - kezd;
    m_puffer.replace(kezd, regi, uj);
    const qsizetype eltolas = uj.size() - regi;
    for (qsizetype i = index + 1; i < m_kezdet.size(); ++i) {
        m_kezdet[i] += eltolas;
    }
}

void XmlSorIro::hozzafuz(const XmlSorIro& masik)
{
    // The size is taken before appending, because the other writer's offsets count from its own
    // start.
    const qsizetype eltolas = m_puffer.size();
    m_puffer += masik.m_puffer;
    m_kezdet.reserve(m_kezdet.size() + masik.m_kezdet.size());
    for (const qsizetype k : masik.m_kezdet) {
        m_kezdet.append(k + eltolas);
    }
}

void XmlSorIro::torol()
{
    m_puffer.clear();
    m_kezdet.clear();
}

QByteArray XmlSorIro::sor(int index) const
{
    const qsizetype kezd = m_kezdet.at(index);
    const qsizetype veg = index + 1 < m_kezdet.size() ? m_kezdet.at(index + 1) : m_puffer.size();
    // The last two bytes are the CR LF that ends the line; the indentation stays in the result.
    return m_puffer.mid(kezd, veg - kezd - 2);
}

QByteArray CrLfSorok(const QList<QByteArray>& sorok)
{
    qsizetype n = 0;
    // The two extra bytes are the CR LF, which the last line gets too, so the buffer is reserved
    // at its exact size.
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
    // QSaveFile writes to a temporary file and renames it on commit, so an existing target keeps
    // its content if a step fails.
    QSaveFile f(path);
    // Without a folder of its own to write in, QSaveFile would write the target directly.
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly)) {
        if (hiba) {
            *hiba = f.errorString();
        }
        return false;
    }
    // A short write counts as a failure. The error text is read before cancelWriting, and the
    // temporary file is then dropped.
    if (f.write(bajtok) != bajtok.size()) {
        if (hiba) {
            *hiba = f.errorString();
        }
        f.cancelWriting();
        return false;
    }
    // Errors in flushing or renaming show up only here, so success must not be reported earlier.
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
