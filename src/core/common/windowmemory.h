#pragma once

#include <QList>
#include <QPoint>
#include <QString>

#include <optional>

namespace common {

// A stored "AblakMeret" value: empty (nothing changes), "MAX", or "<width>x<height>".
// A text that is not a number stops where it fails: the window is put into the normal
// state and keeps whatever was set before the failure.
struct AblakMeretErtek
{
    bool empty = true;
    bool maximized = false;
    std::optional<int> width;
    std::optional<int> height;
};
AblakMeretErtek AblakMeretErtelmezes(const QString& stored);
QString AblakMeretSzoveg(bool maximized, int width, int height);
// The default of a window without a stored size: "800x720" for the main window only.
QString AblakMeretAlapertek(const QString& formName);

// The session's dialog positions ("Name=Left,Top|..."): the most recently closed first,
// at most one entry per window. Entries are matched by the whole window name, so that
// "SzuresForm" never takes the place of "KonyvelesSzuresForm".
QString AblakPozicioRogzites(const QString& positions, const QString& formName, int left, int top);
std::optional<QPoint> AblakPozicio(const QString& positions, const QString& formName);

// A grid's stored column layout ("Field&width|..."), visible columns in column order.
struct RacsOszlop
{
    QString field;
    std::optional<int> width; // display width in characters; none when the text is not a number
};
QString RacsOszlopokSzoveg(const QList<RacsOszlop>& columns);
QList<RacsOszlop> RacsOszlopokErtelmezes(const QString& stored);

} // namespace common
