/*
 * Parses an XML document that arrives in pieces of any size and reports it to a handler as start,
 * text and end calls. Scanner::feed adds bytes to one buffer, and parse works through it from
 * m_pos, sending character data to emitText and tags to startTag and endTag. Markup cut off at the
 * end of the buffer stays there and is read again from its '<' when more bytes have come. Open
 * elements form a stack in m_names and m_nameStarts, against which end tags are matched. The
 * caller must end with finish, because a truncated document shows itself only there, and after a
 * first error feed and finish keep returning false.
 */
#include "spreadsheet/xmlscanner.h"

#include <array>
#include <cstring>

namespace spreadsheet::xml {

namespace {

// Bit flags: a byte that may start a name carries both, so nameEnd tests a single bit at each
// position.
enum : unsigned char { NameStart = 1, NameChar = 2 };

constexpr std::array<unsigned char, 256> nameTable = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        // Bytes from 0x80 up count as letters, so names in multi-byte UTF-8 pass without being
        // decoded.
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
        const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
        t[size_t(c)] = (letter ? NameStart | NameChar : 0) | (other ? NameChar : 0);
    }
    return t;
}();

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The code points XML 1.0 allows. Zero, surrogates, U+FFFE and U+FFFF are out, so a reference such
// as "&#0;" or "&#xD800;" is refused although its digits are well formed.
bool isCharacter(unsigned long cp)
{
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD)
           || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// The reference at s[0] ('&'): its length with the ';', 0 when it is none the document may
// hold. A reference longer than this is no reference of a workbook.
constexpr std::size_t maxReferenceBytes = 32;

// Resolves the five predefined names and numeric references; codePoint is written only on success.
// For "&#x41;" the semicolon is at 5, the digits are "41", the code point is 4 * 16 + 1 = 65, and
// the result is 6.
std::size_t reference(std::string_view s, unsigned long* codePoint)
{
    const std::size_t semicolon = s.substr(0, maxReferenceBytes).find(';');
    // With '&' at index 0, a semicolon at index 1 means the empty reference "&;".
    if (semicolon == std::string_view::npos || semicolon < 2) {
        return 0;
    }
    const std::string_view name = s.substr(1, semicolon - 1);
    static constexpr std::pair<std::string_view, unsigned long> named[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [n, cp] : named) {
        if (name == n) {
            *codePoint = cp;
            return semicolon + 1;
        }
    }
    if (name[0] != '#' || name.size() < 2) {
        return 0;
    }
    // Only a lower-case x marks hexadecimal; in "&#X41;" the X is taken for a decimal digit and
    // refused.
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) {
        return 0;
    }
    unsigned long cp = 0;
    for (const char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        }
        if (d < 0) {
            return 0;
        }
        cp = cp * (hex ? 16 : 10) + unsigned(d);
        // Checking after each digit keeps cp small enough that the next multiplication cannot
        // overflow, however many digits follow.
        if (cp > 0x10FFFF) {
            return 0;
        }
    }
    if (!isCharacter(cp)) {
        return 0;
    }
    *codePoint = cp;
    return semicolon + 1;
}

// Packs a code point into one to four bytes, six bits to each trailing byte. U+20AC becomes E2 82
// AC. The surrogates were already turned away by isCharacter.
void appendUtf8(std::string& out, unsigned long cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Character data may hold no control characters but tab and line ends, and only references
// that resolve.
bool validCharacterData(std::string_view s, bool literal)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            return false;
        }
        if (c == '&' && !literal) {
            unsigned long cp = 0;
            const std::size_t n = reference(s.substr(i), &cp);
            if (n == 0) {
                return false;
            }
            // Moves to the semicolon; the loop's own increment then steps past it.
            i += n - 1;
        }
    }
    return true;
}

// Returns the position after the name that begins at from, or from itself when no name begins
// there. A result equal to s.size() may mean that the name is cut off, so callers ask for more
// bytes in that case.
std::size_t nameEnd(std::string_view s, std::size_t from)
{
    if (from >= s.size() || !(nameTable[static_cast<unsigned char>(s[from])] & NameStart)) {
        return from;
    }
    std::size_t i = from + 1;
    while (i < s.size() && (nameTable[static_cast<unsigned char>(s[i])] & NameChar)) {
        ++i;
    }
    return i;
}

// Drops the namespace prefix, so "x:row" and "row" reach the handler alike as "row". Prefixes are
// not resolved to their namespaces.
std::string_view localPart(std::string_view qualified)
{
    const std::size_t colon = qualified.rfind(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// at must not be greater than s.size(), or the unsigned subtraction wraps around.
bool startsWith(std::string_view s, std::size_t at, std::string_view prefix)
{
    return s.size() - at >= prefix.size() && s.compare(at, prefix.size(), prefix) == 0;
}

} // namespace

// Appends raw to out with line ends unified and, unless literal, references resolved: "a&amp;b"
// gives "a&b". In a CDATA section, which is literal, '&' is an ordinary character.
void appendText(std::string& out, std::string_view raw, bool literal)
{
    std::size_t i = 0;
    while (i < raw.size()) {
        std::size_t next = i;
        while (next < raw.size() && raw[next] != '\r' && (literal || raw[next] != '&')) {
            ++next;
        }
        // Copies the whole run up to the next special byte at once instead of byte by byte.
        out.append(raw.data() + i, next - i);
        if (next == raw.size()) {
            break;
        }
        if (raw[next] == '\r') {
            // CR LF and a lone CR both end a line as LF.
            out += '\n';
            i = next + 1 < raw.size() && raw[next + 1] == '\n' ? next + 2 : next + 1;
            continue;
        }
        unsigned long cp = 0;
        const std::size_t n = reference(raw.substr(next), &cp);
        if (n == 0) {
            // The scanner lets no such text through; keep it as written.
            out += '&';
            i = next + 1;
            continue;
        }
        appendUtf8(out, cp);
        i = next + n;
    }
}

// Returns a view either into the scanner's buffer or into scratch, which is filled only when there
// is a reference to resolve. Reusing scratch for a second attribute therefore overwrites the first
// result.
std::string_view attributeValue(const Attribute& attribute, std::string& scratch)
{
    if (!attribute.hasReference) {
        return attribute.value;
    }
    scratch.clear();
    appendText(scratch, attribute.value);
    return scratch;
}

Scanner::Scanner(Handler& handler)
    : m_handler(handler)
{}

// Makes the error permanent and returns false, so that callers can write "return fail()".
bool Scanner::fail()
{
    m_failed = true;
    return false;
}

bool Scanner::feed(std::string_view bytes)
{
    if (m_failed) {
        return false;
    }
    // The consumed part is dropped here, at the next call, and not right after parsing. This moves
    // the buffer's content, so views given to the handler do not outlive the call that delivered
    // them.
    if (m_pos > 0) {
        m_buffer.erase(0, m_pos);
        m_pos = 0;
    }
    m_buffer.append(bytes);
    return parse(false);
}

bool Scanner::finish()
{
    if (m_failed) {
        return false;
    }
    // Parsing once more with last set releases text that was held back and turns an unfinished
    // token into an error.
    if (!parse(true)) {
        return false;
    }
    // An empty document fails for want of a root, a truncated one because elements are still open.
    if (!m_rootSeen || !m_rootClosed || !m_nameStarts.empty() || m_pos != m_buffer.size()) {
        return fail();
    }
    return true;
}

// Checks the raw text of m_buffer between from and to and passes it on unresolved; the handler
// decodes it with appendText. One stretch of text may come in several calls, as pieces arrive, so
// a handler has to join them.
bool Scanner::emitText(std::size_t from, std::size_t to)
{
    const std::string_view raw(m_buffer.data() + from, to - from);
    if (m_nameStarts.empty()) {
        // Outside the root element only blanks.
        for (const char c : raw) {
            if (!isBlank(c)) {
                return fail();
            }
        }
        return true;
    }
    if (!validCharacterData(raw, false)) {
        return fail();
    }
    m_handler.text(raw, false);
    return true;
}

// Consumes as much of the buffer as is complete. Returning true with bytes left over means waiting
// for the next feed; with last set nothing may wait.
bool Scanner::parse(bool last)
{
    if (!m_started && m_pos == 0) {
        // A byte order mark of UTF-8 may open the document.
        if (m_buffer.size() < 3 && !last) {
            return true;
        }
        if (startsWith(m_buffer, 0, "\xEF\xBB\xBF")) {
            m_pos = 3;
        }
    }
    while (m_pos < m_buffer.size()) {
        if (m_buffer[m_pos] != '<') {
            const char* lt =
                static_cast<const char*>(std::memchr(m_buffer.data() + m_pos, '<', m_buffer.size() - m_pos));
            std::size_t end = lt ? std::size_t(lt - m_buffer.data()) : m_buffer.size();
            if (!lt && !last) {
                // Hand on what cannot change: not a reference cut in two, nor a CR whose LF may follow.
                const std::string_view rest(m_buffer.data() + m_pos, end - m_pos);
                // Only the last '&' can be cut off. With "12&am" in the buffer, "12" is handed on
                // and "&am" waits; once "p;" arrives the reference is whole.
                const std::size_t amp = rest.rfind('&');
                if (amp != std::string_view::npos && rest.find(';', amp) == std::string_view::npos) {
                    // No valid reference is this long, so waiting further would only let the
                    // buffer grow.
                    if (rest.size() - amp > maxReferenceBytes) {
                        return fail();
                    }
                    end = m_pos + amp;
                }
                if (end > m_pos && m_buffer[end - 1] == '\r') {
                    --end;
                }
                if (end > m_pos && !emitText(m_pos, end)) {
                    return false;
                }
                m_pos = end;
                return true;
            }
            if (!emitText(m_pos, end)) {
                return false;
            }
            m_pos = end;
            continue;
        }
        const Step step = markup(last);
        if (step == Step::Failed) {
            return fail();
        }
        if (step == Step::NeedMore) {
            // Bounds the memory one unfinished tag, comment or CDATA section can take up while its
            // end is awaited.
            if (last || m_buffer.size() - m_pos > maxTokenBytes) {
                return fail();
            }
            return true;
        }
    }
    return true;
}

// Handles one token beginning with '<' at m_pos. On NeedMore m_pos stays where it is and nothing
// has been reported, so the same token can be tried again from its start.
Scanner::Step Scanner::markup(bool last)
{
    const std::string_view b = m_buffer;
    if (m_pos + 1 >= b.size()) {
        return Step::NeedMore;
    }
    const char kind = b[m_pos + 1];
    if (kind == '/') {
        return endTag();
    }
    if (kind == '?') {
        const std::size_t close = b.find("?>", m_pos + 2);
        if (close == std::string_view::npos) {
            return Step::NeedMore;
        }
        const std::size_t targetEnd = nameEnd(b, m_pos + 2);
        const std::string_view target = b.substr(m_pos + 2, targetEnd - m_pos - 2);
        if (target.empty()) {
            return Step::Failed;
        }
        // Setting bit 0x20 lowers ASCII letters, so "XML" and "Xml" are caught here too and then
        // refused by the exact comparison.
        if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l') {
            // The declaration opens the document, and names no encoding but UTF-8.
            if (m_started || target != "xml") {
                return Step::Failed;
            }
            const std::string_view body = b.substr(targetEnd, close - targetEnd);
            const std::size_t enc = body.find("encoding");
            if (enc != std::string_view::npos) {
                // Skips the eight letters of "encoding", then blanks and the equals sign, to reach
                // the opening quote.
                std::size_t q = enc + 8;
                while (q < body.size() && (isBlank(body[q]) || body[q] == '=')) {
                    ++q;
                }
                if (q >= body.size() || (body[q] != '"' && body[q] != '\'')) {
                    return Step::Failed;
                }
                const std::size_t qe = body.find(body[q], q + 1);
                if (qe == std::string_view::npos) {
                    return Step::Failed;
                }
                std::string name(body.substr(q + 1, qe - q - 1));
                for (char& c : name) {
                    c = char(c | 0x20);
                }
                if (name != "utf-8" && name != "utf8") {
                    return Step::Failed;
                }
            }
        }
        m_started = true;
        m_pos = close + 2;
        return Step::Done;
    }
    if (kind == '!') {
        if (startsWith(b, m_pos, "<!--")) {
            // The search starts behind the opening four characters, so the dashes of "<!-->" do
            // not count as its end.
            const std::size_t close = b.find("-->", m_pos + 4);
            if (close == std::string_view::npos) {
                return Step::NeedMore;
            }
            m_started = true;
            m_pos = close + 3;
            return Step::Done;
        }
        if (startsWith(b, m_pos, "<![CDATA[")) {
            if (m_nameStarts.empty()) {
                return Step::Failed;
            }
            const std::size_t close = b.find("]]>", m_pos + 9);
            if (close == std::string_view::npos) {
                return Step::NeedMore;
            }
            const std::string_view content = b.substr(m_pos + 9, close - m_pos - 9);
            if (!validCharacterData(content, true)) {
                return Step::Failed;
            }
            m_handler.text(content, true);
            m_pos = close + 3;
            return Step::Done;
        }
        const std::string_view have = b.substr(m_pos);
        // What has arrived may still be the beginning of either form, such as "<!-" or "<![CD";
        // anything else is refused at once.
        if (!last && (std::string_view("<!--").starts_with(have) || std::string_view("<![CDATA[").starts_with(have))) {
            return Step::NeedMore;
        }
        // A document type declaration, and with it entities, has no place in a workbook.
        return Step::Failed;
    }
    return startTag();
}

// Reads the whole tag before it touches the element stack or calls the handler, so a tag cut off
// at any point can be read again without being reported twice.
Scanner::Step Scanner::startTag()
{
    const std::string_view b = m_buffer;
    const std::size_t nameFrom = m_pos + 1;
    std::size_t p = nameEnd(b, nameFrom);
    if (p == nameFrom) {
        return Step::Failed;
    }
    if (p >= b.size()) {
        return Step::NeedMore;
    }
    const std::string_view qualified = b.substr(nameFrom, p - nameFrom);
    if (qualified.size() > maxNameBytes) {
        return Step::Failed;
    }
    // The list is reused for each tag, so the handler may use the attributes only during its start
    // call.
    m_attributes.clear();
    bool empty = false;
    for (;;) {
        const std::size_t blanksFrom = p;
        while (p < b.size() && isBlank(b[p])) {
            ++p;
        }
        if (p >= b.size()) {
            return Step::NeedMore;
        }
        if (b[p] == '>') {
            ++p;
            break;
        }
        if (b[p] == '/') {
            if (p + 1 >= b.size()) {
                return Step::NeedMore;
            }
            if (b[p + 1] != '>') {
                return Step::Failed;
            }
            empty = true;
            p += 2;
            break;
        }
        // Attributes must be set apart by a blank: a="1"b="2" is refused.
        if (p == blanksFrom) {
            return Step::Failed;
        }
        const std::size_t attrFrom = p;
        p = nameEnd(b, attrFrom);
        if (p == attrFrom) {
            return Step::Failed;
        }
        const std::string_view attrName = b.substr(attrFrom, p - attrFrom);
        if (attrName.size() > maxNameBytes) {
            return Step::Failed;
        }
        while (p < b.size() && isBlank(b[p])) {
            ++p;
        }
        if (p >= b.size()) {
            return Step::NeedMore;
        }
        if (b[p] != '=') {
            return Step::Failed;
        }
        ++p;
        while (p < b.size() && isBlank(b[p])) {
            ++p;
        }
        if (p >= b.size()) {
            return Step::NeedMore;
        }
        const char quote = b[p];
        if (quote != '"' && quote != '\'') {
            return Step::Failed;
        }
        // Looks for the matching quote rather than for '>', which may stand inside a value.
        const char* close = static_cast<const char*>(std::memchr(b.data() + p + 1, quote, b.size() - p - 1));
        if (!close) {
            return Step::NeedMore;
        }
        const std::size_t valueEnd = std::size_t(close - b.data());
        const std::string_view value = b.substr(p + 1, valueEnd - p - 1);
        if (value.find('<') != std::string_view::npos) {
            return Step::Failed;
        }
        const bool hasReference = value.find('&') != std::string_view::npos;
        if (hasReference && !validCharacterData(value, false)) {
            return Step::Failed;
        }
        m_attributes.push_back({localPart(attrName), value, hasReference});
        p = valueEnd + 1;
    }
    // A second root element is refused, and so is nesting beyond maxDepth.
    if (m_rootClosed || m_nameStarts.size() >= maxDepth) {
        return Step::Failed;
    }
    m_rootSeen = true;
    m_started = true;
    const std::string_view local = localPart(qualified);
    if (!empty) {
        // Names lie end to end in one string, with their offsets beside them. Inside worksheet and
        // sheetData, m_names is "worksheetsheetData" and m_nameStarts is 0, 9.
        m_nameStarts.push_back(m_names.size());
        m_names.append(qualified);
    }
    m_pos = p;
    m_handler.start(local, m_attributes);
    // An empty element never enters the stack; it reports its end at once, and as the root it
    // closes the document.
    if (empty) {
        m_handler.end(local);
        if (m_nameStarts.empty()) {
            m_rootClosed = true;
        }
    }
    return Step::Done;
}

Scanner::Step Scanner::endTag()
{
    const std::string_view b = m_buffer;
    const std::size_t nameFrom = m_pos + 2;
    std::size_t p = nameEnd(b, nameFrom);
    // Tested before the empty name, because a buffer ending right after "</" also gives p ==
    // nameFrom and only needs more bytes.
    if (p >= b.size()) {
        return Step::NeedMore;
    }
    if (p == nameFrom) {
        return Step::Failed;
    }
    const std::string_view qualified = b.substr(nameFrom, p - nameFrom);
    while (p < b.size() && isBlank(b[p])) {
        ++p;
    }
    if (p >= b.size()) {
        return Step::NeedMore;
    }
    if (b[p] != '>' || m_nameStarts.empty()) {
        return Step::Failed;
    }
    const std::size_t top = m_nameStarts.back();
    // Compares the qualified names, prefix included, so "<x:row>" is not closed by "</row>".
    if (std::string_view(m_names).substr(top) != qualified) {
        return Step::Failed;
    }
    m_nameStarts.pop_back();
    // Cuts the closed name off, leaving the parent's name as the last one in m_names.
    m_names.resize(top);
    m_pos = p + 1;
    m_handler.end(localPart(qualified));
    if (m_nameStarts.empty()) {
        m_rootClosed = true;
    }
    return Step::Done;
}

} // namespace spreadsheet::xml
