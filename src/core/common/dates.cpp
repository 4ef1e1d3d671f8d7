/*
 * Converts dates to and from text and day numbers, supplies the current day and turns period codes
 * into date pairs. The one piece of shared state is the day held by fixedToday, which setToday
 * writes and today() reads; the other functions work from their arguments alone.
 */
#include "common/dates.h"

namespace common {

int DatumEv(const QDate& d)
{
    return d.year();
}
int DatumHonap(const QDate& d)
{
    return d.month();
}
int DatumNap(const QDate& d)
{
    return d.day();
}
int EvDatumbol(const QDate& d)
{
    return d.year();
}

QString HonapNev(int month)
{
    static const char* const names[] = {"január",
                                        "február",
                                        "március",
                                        "április",
                                        "május",
                                        "június",
                                        "július",
                                        "augusztus",
                                        "szeptember",
                                        "október",
                                        "november",
                                        "december"};
    if (month < 1 || month > 12) {
        return {};
    }
    return QString::fromUtf8(names[month - 1]);
}

QString NullaPotlas(int number, int width)
{
    // The width is a minimum: 7 in width 2 gives "07", while 123 stays "123".
    return QString::number(number).rightJustified(width, u'0');
}

QString IsoDatum(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString IsoDatumIdo(const QDateTime& dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QDate IsoDatumOlvas(const QString& text)
{
    if (text.size() < 10) {
        return {};
    }
    bool okY = false;
    bool okM = false;
    bool okD = false;
    // The parts are taken by position and the characters between them are not looked at; text
    // after the tenth character is ignored. A day such as 30 February passes the number checks and
    // comes out as an invalid QDate.
    const int y = text.mid(0, 4).toInt(&okY);
    const int m = text.mid(5, 2).toInt(&okM);
    const int d = text.mid(8, 2).toInt(&okD);
    if (!okY || !okM || !okD) {
        return {};
    }
    return QDate(y, m, d);
}

QString DatumBelyeg(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

int NapSzam(const QDate& d)
{
    // 1 January 1900 gives 2. An invalid date gives 0, the same number as the starting day.
    return int(QDate(1899, 12, 30).daysTo(d));
}

QDate NapSzambolDatum(int dayNumber)
{
    return QDate(1899, 12, 30).addDays(dayNumber);
}

namespace {
QDate& fixedToday()
{
    // Returned by reference so that setToday can replace it; it starts out invalid, which makes
    // today() follow the clock.
    static QDate d;
    return d;
}
} // namespace

QDate today()
{
    return fixedToday().isValid() ? fixedToday() : QDate::currentDate();
}

void setToday(const QDate& d)
{
    fixedToday() = d;
}

void IdoszakDatumok(QDate& fromDate, QDate& toDate, const QString& code, const QDate& today)
{
    QString c = code;
    const int us = c.indexOf(u'_');
    if (us >= 0) {
        // Only the first "_" splits, so "X_N2" is read as "N2".
        c = c.mid(us + 1);
    }
    // The year is fixed before set overwrites fromDate: with 10 May 2023 in it, "N2" gives 1 April
    // to 30 June 2023.
    const int year = fromDate.isValid() ? fromDate.year() : today.year();
    auto set = [&](int m1, int d1, int m2, int d2) {
        fromDate = QDate(year, m1, d1);
        toDate = QDate(year, m2, d2);
    };
    if (c == u"EV") {
        set(1, 1, 12, 31);
    } else if (c == u"F1") {
        set(1, 1, 6, 30);
    } else if (c == u"F2") {
        set(7, 1, 12, 31);
    } else if (c == u"N1") {
        set(1, 1, 3, 31);
    } else if (c == u"N2") {
        set(4, 1, 6, 30);
    } else if (c == u"N3") {
        set(7, 1, 9, 30);
    } else if (c == u"N4") {
        set(10, 1, 12, 31);
    } else if (c.size() == 4 && c.startsWith(u"HO")) {
        bool ok = false;
        const int m = c.mid(2).toInt(&ok);
        // A month outside 1 to 12, like an unknown code, leaves both dates as they were.
        if (ok && m >= 1 && m <= 12) {
            const QDate first(year, m, 1);
            fromDate = first;
            // The length comes from the month itself, so "HO02" ends on the 29th in 2024.
            toDate = QDate(year, m, first.daysInMonth());
        }
    }
}

} // namespace common
