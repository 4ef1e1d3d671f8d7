#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A streaming reader of the XML parts of a workbook: the bytes come in pieces as they are
// unpacked, and elements, attributes and texts go to a handler as they are found, so that a
// sheet of a hundred megabytes is never held whole. The document must be well-formed UTF-8
// XML without a document type declaration (no entity expansion); anything else stops the
// reading. Names reach the handler without their namespace prefix.
namespace spreadsheet::xml {

struct Attribute
{
    std::string_view name;  // local name
    std::string_view value; // as written, with its references
    bool hasReference = false;
};

class Handler
{
public:
    virtual ~Handler() = default;
    virtual void start(std::string_view name, const std::vector<Attribute>& attributes) = 0;
    virtual void end(std::string_view name) = 0;
    // A piece of character data as written: an element's text may come in several pieces.
    // CDATA sections come literally; otherwise appendText() gives the decoded text.
    virtual void text(std::string_view raw, bool literal) = 0;
};

// The decoded text of raw character data (references resolved, line ends made LF), appended.
void appendText(std::string& out, std::string_view raw, bool literal = false);
// An attribute's value, decoded into scratch when it holds a reference.
std::string_view attributeValue(const Attribute& attribute, std::string& scratch);

class Scanner
{
public:
    explicit Scanner(Handler& handler);

    // A single tag, comment or CDATA section longer than this is refused.
    static constexpr std::size_t maxTokenBytes = 1 << 20;
    static constexpr std::size_t maxDepth = 256;
    // Names of workbooks are short; long ones would only fill the stack of open elements.
    static constexpr std::size_t maxNameBytes = 1024;

    // False once the document is known to be malformed; the handler then hears no more.
    bool feed(std::string_view bytes);
    // The end of the document: false unless it was complete and well-formed.
    bool finish();
    bool failed() const { return m_failed; }

private:
    enum class Step { Done, NeedMore, Failed };
    bool parse(bool last);
    Step markup(bool last);
    Step startTag();
    Step endTag();
    bool emitText(std::size_t from, std::size_t to);
    bool fail();

    Handler& m_handler;
    std::string m_buffer;
    std::size_t m_pos = 0;
    // The open elements' qualified names, one after the other.
    std::string m_names;
    std::vector<std::size_t> m_nameStarts;
    std::vector<Attribute> m_attributes;
    bool m_started = false; // anything but blanks seen
    bool m_rootSeen = false;
    bool m_rootClosed = false;
    bool m_failed = false;
};

} // namespace spreadsheet::xml
