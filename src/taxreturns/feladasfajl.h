#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// What every file handed to the tax authority's programs is made of: the text in the code
// page the format names, XML written line by line with the blanks the formats fix, and the
// save that leaves either the whole file or none. The writers build their bytes in memory
// and save them once at the end.
namespace taxreturns {

// The bytes of text in Windows-1250. False when a character has no byte there; firstBad
// then gets the first such character (its place in text).
bool Windows1250(const QString& text, QByteArray& out, qsizetype* firstBad = nullptr);

enum class XmlKodlap { Windows1250, Utf8 };

// Text of an element or an attribute value, escaped as XmlKodolas does ("&", "<", ">",
// "'", '"'), in the code page. A character that Windows-1250 lacks becomes a numeric
// character reference ("&#x4E2D;"); UTF-8 writes every character as itself. Tab, line
// feed and carriage return are written as references too, so that a value keeps them and
// a line of the file stays one line; other control characters, which XML cannot hold at
// all, become "?".
QByteArray XmlSzoveg(const QString& text, XmlKodlap kodlap);

// XML as lines, each indented by the number of blanks given, every line ended by CR LF in
// the file. Names are plain ASCII; values and attribute values go through XmlSzoveg. An
// empty element is an opening and a closing tag ("<x></x>").
class XmlSorIro
{
public:
    using Attributumok = QList<std::pair<QString, QString>>;

    explicit XmlSorIro(XmlKodlap kodlap);

    // <?xml version="1.0" encoding="windows-1250"?> or encoding="UTF-8", at the left edge.
    void deklaracio();
    void nyit(int behuzas, const QString& nev, const Attributumok& attributumok = {});
    void zar(int behuzas, const QString& nev);
    // <nev attr="...">value</nev> on one line; returns the line's index.
    int elem(int behuzas, const QString& nev, const QString& ertek, const Attributumok& attributumok = {});
    // Writes line index again with another value (a count known only at the end).
    void
    elemCsere(int index, int behuzas, const QString& nev, const QString& ertek, const Attributumok& attributumok = {});
    // The lines of another writer of the same code page, after these.
    void hozzafuz(const XmlSorIro& masik);
    void torol();

    int sorokSzama() const { return int(m_kezdet.size()); }
    bool ures() const { return m_kezdet.isEmpty(); }
    // Line index, without its CR LF.
    QByteArray sor(int index) const;
    XmlKodlap kodlap() const { return m_kodlap; }
    // Every line followed by CR LF.
    QByteArray bajtok() const { return m_puffer; }

private:
    // Starts a line: where it begins, and its blanks.
    void sorKezdet(int behuzas);
    void elemIras(
        QByteArray& out, int behuzas, const QString& nev, const QString& ertek, const Attributumok& attributumok) const;
    void nyitoTag(QByteArray& out, const QString& nev, const Attributumok& attributumok) const;

    XmlKodlap m_kodlap;
    // The lines one after the other, each with its CR LF, and where each begins: a year's
    // analytics is millions of lines, so they are not held one by one.
    QByteArray m_puffer;
    QList<qsizetype> m_kezdet;
};

// The lines joined, each followed by CR LF.
QByteArray CrLfSorok(const QList<QByteArray>& sorok);

// Saves the bytes at path through a temporary file that replaces the target only once it
// is written whole: on failure no new file appears and an earlier file stays as it was.
// hiba gets the system's reason.
bool FajlMentes(const QString& path, const QByteArray& bajtok, QString* hiba = nullptr);

// "A fájl létrehozása nem sikerült!" and the hint about the write right, as the return
// files say when they cannot be saved.
QString FajlLetrehozasHiba();

} // namespace taxreturns
