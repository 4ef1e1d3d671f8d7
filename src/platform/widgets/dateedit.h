#pragma once

#include <QDate>
#include <QLineEdit>

namespace platform {

// A date box that may be empty: date() is a null QDate then. Dates are typed the Hungarian
// way, year first: "2024.01.31.", "2024.1.31", "20240131", "240131" (two-digit years from
// 1950), and partly: "0131" or "1.31" (month and day), "31" (day). A part left out comes
// from the date the box held when it was entered, else from today. Esc and Delete empty
// the box. Dates run from 1980.01.01. to 2099.12.31.
//
// The typed text is taken when the box is left (or by commit()). Text that is no such date
// gets a warning through messages(); the text stays for correcting and the focus comes back.
class DateEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit DateEdit(QWidget* parent = nullptr);

    QDate date() const { return m_date; }
    bool isEmpty() const { return m_date.isNull(); }
    // A null date empties the box.
    void setDate(const QDate& date);
    // Takes the typed text now. False, after the warning, when it is no date in range.
    // A save or line action calls it before it moves the focus away and reads date():
    // a refusal at focus-out alone cannot stop an action that is already running.
    bool commit();

    // The date the box held when the focus last entered it.
    QDate dateOnEntry() const { return m_dateOnEntry; }
    bool changedSinceEntry() const { return m_date != m_dateOnEntry; }

    static QDate minimumDate() { return QDate(1980, 1, 1); }
    static QDate maximumDate() { return QDate(2099, 12, 31); }
    // The text as the box shows a date: "2024.01.31.".
    static QString displayText(const QDate& date);
    // The typed text read as a date; the empty text gives a null date with ok true.
    // Parts left out come from base. Range is not checked here.
    static QDate parse(const QString& text, const QDate& base, bool* ok);

Q_SIGNALS:
    // Typing (once taken) or setDate() changed the date.
    void dateChanged(const QDate& date);
    // The box was left with a date that changed since it was entered, or left empty:
    // the moment the windows' exit rules run.
    void leftChangedOrEmpty();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void take(const QDate& date);

    QDate m_date;
    QDate m_dateOnEntry;
    bool m_warning = false;
    bool m_inside = false; // between entering the box and leaving it with a date taken
};

} // namespace platform
