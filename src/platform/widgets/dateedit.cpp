/*
 * A line edit that turns typed text into a date when it is left or commit() is called. The path
 * runs from the focus events through commit(), which parses and checks the range, to take(), where
 * the shown text and m_date are brought into line and the change is signalled. m_inside and
 * m_dateOnEntry span one visit to the box, including trips to other windows and refused texts.
 */
#include "dateedit.h"

#include "messages/messages.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

using namespace Qt::Literals::StringLiterals;

namespace platform {
namespace {

bool allDigits(const QString& s)
{
    for (const QChar c : s) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    // Empty text is refused too, which rejects a gap between separators as in "2024..31".
    return !s.isEmpty();
}

int twoDigitYear(int yy)
{
    // 49 gives 2049 and 50 gives 1950. Years 1950 to 1979 parse but then fail the range check in
    // commit().
    return yy >= 50 ? 1900 + yy : 2000 + yy;
}

// Leaving the window, or a pop-up taking over, is no leaving of the box.
bool leavesTheBox(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

DateEdit::DateEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // Blanks are allowed because Windows writes short dates as "2024. 01. 31.".
    setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9 ./-]*"_s), this));
    // Exactly the length of "2024. 01. 31.", blanks included.
    setMaxLength(13);
}

QString DateEdit::displayText(const QDate& date)
{
    return date.isNull() ? QString() : date.toString(u"yyyy.MM.dd."_s);
}

QDate DateEdit::parse(const QString& text, const QDate& base, bool* ok)
{
    *ok = false;
    QString t = text;
    t.remove(u' ');
    if (t.isEmpty()) {
        *ok = true;
        return QDate();
    }
    const QDate from = base.isValid() ? base : QDate::currentDate();
    int y = from.year();
    int m = from.month();
    int d = 0;

    QStringList parts = t.split(QRegularExpression(u"[./-]"_s));
    // Only one closing separator is dropped; any other empty part fails the digit check below.
    if (parts.size() > 1 && parts.last().isEmpty()) {
        parts.removeLast(); // the closing dot of "2024.01.31."
    }
    for (const QString& p : parts) {
        if (!allDigits(p)) {
            return QDate();
        }
    }
    if (parts.size() == 3) {
        const QString& yp = parts[0];
        if (yp.size() == 4) {
            y = yp.toInt();
        } else if (yp.size() == 2) {
            y = twoDigitYear(yp.toInt());
        } else {
            return QDate();
        }
        if (parts[1].size() > 2 || parts[2].size() > 2) {
            return QDate();
        }
        m = parts[1].toInt();
        d = parts[2].toInt();
    } else if (parts.size() == 2) {
        if (parts[0].size() > 2 || parts[1].size() > 2) {
            return QDate();
        }
        m = parts[0].toInt();
        d = parts[1].toInt();
    } else if (parts.size() == 1) {
        const QString& s = parts[0];
        // A run of digits is split by its length alone, so "240131" is 2024.01.31. and "0131"
        // takes its year from the base. Lengths 3, 5 and 7 have no fixed split and are refused.
        switch (s.size()) {
        case 8:
            y = s.left(4).toInt();
            m = s.mid(4, 2).toInt();
            d = s.right(2).toInt();
            break;
        case 6:
            y = twoDigitYear(s.left(2).toInt());
            m = s.mid(2, 2).toInt();
            d = s.right(2).toInt();
            break;
        case 4:
            m = s.left(2).toInt();
            d = s.right(2).toInt();
            break;
        case 1:
        case 2:
            d = s.toInt();
            break;
        default:
            return QDate();
        }
    } else {
        return QDate();
    }
    // QDate checks the calendar here: "02.29" with a base in 2023 comes out invalid, so ok stays
    // false.
    const QDate date(y, m, d);
    *ok = date.isValid();
    return date;
}

void DateEdit::setDate(const QDate& date)
{
    take(date.isValid() ? date : QDate());
}

bool DateEdit::commit()
{
    // The entry date comes first, so a date set during the visit does not shift the year or month
    // that is filled in. If both are null, parse() falls back to today.
    const QDate base = m_dateOnEntry.isValid() ? m_dateOnEntry : m_date;
    bool ok = false;
    const QDate date = parse(text(), base, &ok);
    QString problem;
    if (!ok) {
        problem = u"A beírt szöveg („"_s + text().trimmed()
                  + u"”) nem dátum!\rKérem, a dátumot év.hó.nap sorrendben adja meg, például: 2024.01.31."_s;
    } else if (date.isValid() && (date < minimumDate() || date > maximumDate())) {
        problem = u"A dátumnak 1980.01.01. és 2099.12.31. közé kell esnie!"_s;
    }
    if (!problem.isEmpty()) {
        // While this is set, focusOutEvent() returns early, so losing the focus to the warning
        // does not start a second commit.
        m_warning = true;
        messages().warning(problem);
        m_warning = false;
        selectAll();
        return false;
    }
    take(date);
    return true;
}

void DateEdit::take(const QDate& date)
{
    const QString shown = displayText(date);
    // The text is rewritten even if the date is the same, so "20240131" still turns into
    // "2024.01.31.".
    if (text() != shown) {
        setText(shown);
    }
    if (date != m_date) {
        // Stored before the signal, so that a slot calling date() gets the new value.
        m_date = date;
        Q_EMIT dateChanged(m_date);
    }
}

void DateEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // A window that opens with the focus here enters the box as well; coming back from a
    // message box or another window does not.
    if (!m_inside) {
        m_inside = true;
        m_dateOnEntry = m_date;
        // After the click has placed the cursor, so that typing replaces the whole date.
        QMetaObject::invokeMethod(this, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // m_inside stays true here, so coming back keeps the original entry date.
    if (m_warning || !leavesTheBox(event->reason())) {
        return;
    }
    if (!commit()) {
        // Still inside: the focus comes back to the text to correct.
        QMetaObject::invokeMethod(
            this,
            [this] {
                setFocus(Qt::OtherFocusReason);
                selectAll();
            },
            Qt::QueuedConnection);
        // With m_inside still true, the returning focus does not overwrite m_dateOnEntry.
        return;
    }
    m_inside = false;
    if (changedSinceEntry() || isEmpty()) {
        Q_EMIT leftChangedOrEmpty();
    }
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is ignored so that Del on the numeric pad works too; combinations such as
    // Shift+Delete go on to QLineEdit.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && event->key() == Qt::Key_Delete) {
        take(QDate());
        return;
    }
    // An empty box lets Esc through, so that the window can still close with it.
    if (plain && event->key() == Qt::Key_Escape && !text().isEmpty()) {
        // This also clears text that was never taken: m_date may already be null, and then no
        // dateChanged() follows.
        take(QDate());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace platform
