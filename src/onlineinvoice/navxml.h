#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <pugixml.hpp>

#include <memory>

// Reading the service's answers with a real XML parser. Elements are found by their local
// name without regard to case, whatever namespace prefix the answer uses; escaped markup and
// CDATA inside a text stay text.
namespace onlineinvoice {

class NavXml
{
public:
    NavXml();
    ~NavXml();
    NavXml(NavXml&&) noexcept;
    NavXml& operator=(NavXml&&) noexcept;

    // The service's answers nest a dozen levels or so; anything far deeper is no answer of
    // its own, and is refused as unreadable.
    static constexpr int maxDepth = 256;

    // False when the bytes are not well-formed XML or nest elements deeper than maxDepth
    // (the document is then empty). A fragment (several top-level elements) is accepted
    // when fragment is set.
    bool parse(const QByteArray& bytes, bool fragment = false);
    bool isValid() const { return m_valid; }
    pugi::xml_node document() const;

    // The first element in document order below from (or in the whole document).
    pugi::xml_node first(const QString& localName) const;
    static pugi::xml_node first(const pugi::xml_node& from, const QString& localName);
    // Every element of that name below from, in document order.
    static QList<pugi::xml_node> all(const pugi::xml_node& from, const QString& localName);
    // The child elements of from with that name.
    static QList<pugi::xml_node> children(const pugi::xml_node& from, const QString& localName);

    // The decoded text of an element (all its text and CDATA, nested elements included).
    static QString text(const pugi::xml_node& node);
    // The text of the first element of that name; empty when there is none.
    QString text(const QString& localName) const { return text(first(localName)); }
    // The element's content as markup, nested start and end tags included.
    static QString innerXml(const pugi::xml_node& node);
    static QString localName(const pugi::xml_node& node);

private:
    std::unique_ptr<pugi::xml_document> m_doc;
    bool m_valid = false;
};

// The content of the first element named by tag (written with its angle brackets, a
// namespace prefix allowed or not) in an XML text or fragment: its decoded text when it
// holds only text, else its inner markup. Empty when the tag does not occur or the text is
// not well-formed.
QString ReadTagFromStr(const QString& text, const QString& tag);

} // namespace onlineinvoice
