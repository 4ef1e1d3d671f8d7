/*
 * Parses XML answers with pugixml and finds elements by local name, so callers need not know the
 * namespace prefix in use. A successful parse has to come first: it fills the document owned by
 * the object, while refused input leaves that document empty and later lookups find nothing. The
 * nodes handed out point into that document and lose their meaning once it is parsed again or
 * destroyed. text and innerXml turn a found node into a string, and ReadTagFromStr runs the whole
 * path for a single tag.
 */
#include "navxml.h"

#include <sstream>

using namespace Qt::StringLiterals;

namespace onlineinvoice {
namespace {

// Reduces a tag as callers write it to its bare name: "<ns2:taxNumber>" loses its brackets, then
// everything up to the last colon, and becomes "taxNumber".
QString nameOfTag(const QString& tag)
{
    QString n = tag.trimmed();
    if (n.startsWith(u'<')) {
        n.remove(0, 1);
    }
    if (n.endsWith(u'>')) {
        n.chop(1);
    }
    const qsizetype colon = n.lastIndexOf(u':');
    return colon >= 0 ? n.mid(colon + 1) : n;
}

bool sameName(const pugi::xml_node& node, const QString& localName)
{
    return node.type() == pugi::node_element && NavXml::localName(node).compare(localName, Qt::CaseInsensitive) == 0;
}

// Walks with the parent links, never by recursion: an answer may nest as deep as it likes
// before it reaches this.
void collectText(const pugi::xml_node& node, QByteArray& out)
{
    // A null node has no first child, so looking up the text of a missing element ends here with
    // nothing added.
    pugi::xml_node n = node.first_child();
    while (n) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
            out += n.value();
        } else if (n.type() == pugi::node_element && n.first_child()) {
            n = n.first_child();
            continue;
        }
        // Climbs until a node with a following sibling is reached. Arriving back at node ends the
        // walk before its own siblings are looked at; otherwise text after the element would be
        // added too.
        while (!n.next_sibling()) {
            n = n.parent();
            if (n == node) {
                return;
            }
        }
        n = n.next_sibling();
    }
}

// True when elements nest more than limit levels deep (the document element is level 1).
bool nestedDeeperThan(const pugi::xml_node& document, int limit)
{
    // depth is the level of n, raised on each step to a child and lowered on each climb. With a
    // limit of 256 an element on level 256 passes and one on level 257 is refused.
    int depth = 1;
    pugi::xml_node n = document.first_child();
    while (n) {
        if (n.type() == pugi::node_element && depth > limit) {
            return true;
        }
        if (pugi::xml_node child = n.first_child()) {
            n = child;
            ++depth;
            continue;
        }
        while (!n.next_sibling()) {
            n = n.parent();
            --depth;
            if (n == document) {
                return false;
            }
        }
        n = n.next_sibling();
    }
    return false;
}

} // namespace

NavXml::NavXml()
    : m_doc(std::make_unique<pugi::xml_document>())
{}

NavXml::~NavXml() = default;
// Moving hands over the heap-allocated document itself, so nodes already taken from it stay valid
// under the new owner.
NavXml::NavXml(NavXml&&) noexcept = default;
NavXml& NavXml::operator=(NavXml&&) noexcept = default;

bool NavXml::parse(const QByteArray& bytes, bool fragment)
{
    m_doc->reset();
    // No DTD and no entity beyond the five predefined ones: pugixml expands nothing else
    // and never reads an outside resource.
    unsigned options = pugi::parse_default;
    if (fragment) {
        options |= pugi::parse_fragment;
    }
    const pugi::xml_parse_result r =
        m_doc->load_buffer(bytes.constData(), size_t(bytes.size()), options, pugi::encoding_utf8);
    // The short circuit keeps the depth walk for input that loaded. A fragment may lack a document
    // element, for example when it is bare text.
    m_valid = bool(r) && (fragment || m_doc->document_element()) && !nestedDeeperThan(*m_doc, maxDepth);
    if (!m_valid) {
        m_doc->reset();
    }
    return m_valid;
}

pugi::xml_node NavXml::document() const
{
    return *m_doc;
}

pugi::xml_node NavXml::first(const QString& localName) const
{
    return first(*m_doc, localName);
}

pugi::xml_node NavXml::first(const pugi::xml_node& from, const QString& localName)
{
    return from.find_node([&](const pugi::xml_node& n) { return sameName(n, localName); });
}

QList<pugi::xml_node> NavXml::all(const pugi::xml_node& from, const QString& localName)
{
    QList<pugi::xml_node> found;
    struct Walker : pugi::xml_tree_walker
    {
        const QString* name;
        QList<pugi::xml_node>* found;
        bool for_each(pugi::xml_node& n) override
        {
            if (sameName(n, *name)) {
                found->append(n);
            }
            return true;
        }
    } walker;
    walker.name = &localName;
    walker.found = &found;
    // traverse is not a const method, so it runs on a copy of the handle; the tree itself is not
    // copied.
    pugi::xml_node start = from;
    start.traverse(walker);
    return found;
}

QList<pugi::xml_node> NavXml::children(const pugi::xml_node& from, const QString& localName)
{
    QList<pugi::xml_node> found;
    for (pugi::xml_node c = from.first_child(); c; c = c.next_sibling()) {
        if (sameName(c, localName)) {
            found.append(c);
        }
    }
    return found;
}

QString NavXml::text(const pugi::xml_node& node)
{
    QByteArray out;
    // The pieces are joined as UTF-8 bytes and decoded once at the end.
    collectText(node, out);
    return QString::fromUtf8(out);
}

QString NavXml::innerXml(const pugi::xml_node& node)
{
    std::ostringstream s;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        // Raw format adds no indentation or line breaks, so the markup gains no white space of its
        // own.
        child.print(s, "", pugi::format_raw);
    }
    return QString::fromStdString(s.str());
}

QString NavXml::localName(const pugi::xml_node& node)
{
    const QString name = QString::fromUtf8(node.name());
    const qsizetype colon = name.indexOf(u':');
    return colon >= 0 ? name.mid(colon + 1) : name;
}

QString ReadTagFromStr(const QString& text, const QString& tag)
{
    NavXml xml;
    if (!xml.parse(text.toUtf8(), true)) {
        return {};
    }
    const pugi::xml_node node = xml.first(nameOfTag(tag));
    if (!node) {
        return {};
    }
    // One element child is enough to return markup: "<a>1 &lt; 2</a>" gives the text "1 < 2",
    // while "<a><b>1</b></a>" gives "<b>1</b>".
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) {
            return NavXml::innerXml(node);
        }
    }
    return NavXml::text(node);
}

} // namespace onlineinvoice
