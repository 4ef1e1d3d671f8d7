#pragma once

#include "common/money.h"

#include <QString>

namespace common {

// Rounding of double values, halves away from zero, applied to the stored double product
// as the windows of the original did (Kerekites(2, 1.005) is 1.00).
double EgeszreKerekites(double x);
double Kerekites(unsigned decimals, double value);
double KeszpenzKerekites(double amount);
double AfaNettobol(unsigned decimals, double net, double ratePercent);
double NettoBruttobol(unsigned decimals, double gross, double ratePercent);

// The same rules on exact amounts, for money that is stored.
Money KeszpenzKerekites(Money amount);
Money AfaNettobol(unsigned decimals, Money net, double ratePercent);
Money NettoBruttobol(unsigned decimals, Money gross, double ratePercent);

QString TizedesFormatum(QChar fillChar, int count);
// Hungarian grouping and decimal comma: 1234567.5 with 2 decimals gives "1 234 567,50".
QString OsszegFormazas(unsigned decimals, double amount);
QString OsszegFormazas(unsigned decimals, Money amount);
// "#,###0 Ft": the forint display of the windows.
QString ForintFormazas(Money amount);
int TizedesjegySzam(int maxDecimals, double value);
double SzamSzovegbol(const QString& text);
double ValosSzamOlvasas(const QString& text);

} // namespace common
