#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace common {

int DatumEv(const QDate& d);
int DatumHonap(const QDate& d);
int DatumNap(const QDate& d);
int EvDatumbol(const QDate& d);
QString HonapNev(int month);
QString NullaPotlas(int number, int width);
QString IsoDatum(const QDate& d);
QString IsoDatumIdo(const QDateTime& dt);
// An invalid date when the text is not "yyyy-mm-dd..." with a valid date.
QDate IsoDatumOlvas(const QString& text);
// The eight digits of the date (yyyymmdd), as the Hungarian short date gives them.
QString DatumBelyeg(const QDate& d);
// Day number counted from 30 December 1899 (day 0).
int NapSzam(const QDate& d);
// The date of such a day number.
QDate NapSzambolDatum(int dayNumber);

// Today for the rules and windows that ask for it; a test may fix the day (an invalid date
// lets the clock run again).
QDate today();
void setToday(const QDate& d);

// Sets a period by its code ("EV", "F1", "F2", "N1".."N4", "HO01".."HO12"; text after the
// first "_" counts). The year is that of fromDate, or of today when fromDate is not set.
void IdoszakDatumok(QDate& fromDate, QDate& toDate, const QString& code, const QDate& today = QDate::currentDate());

} // namespace common
