#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

class QTableView;
class QWidget;
struct BrowseCellStyle;

// The program's name, as the main window's header and the about box show it.
inline const QString programTitle = QStringLiteral("KALVORINTA Stelvarodnik");

// A link label: link colour, the hand pointer (unless the hourglass shows), a click signal.
class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LinkLabel(QWidget* parent = nullptr);
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
};

// Colours of the session on a window: background, header band, caption, stripe, button
// panel, buttons, links and grid fonts. Called first when a window is shown.
void SzinekBeallitasa(QWidget* form);
// Every shaped button of the form in the button colour (bottom-bar buttons in the panel colour).
void GombokSzinezese(QWidget* form);
// Grid fonts by the session's grid font size.
void RacsBetutipus(QTableView* grid);

// A widget's background and its text in a colour; an invalid colour (not set in the
// session) leaves the widget as it is.
void fillBackground(QWidget* w, const QColor& c);
void setTextColour(QWidget* w, const QColor& c);

// A register's column title by its field: the income columns ("BEV...") in the session's
// income colour, the expense columns ("KIA...") in its expense colour, each default colour
// with its own darker text; other titles stay as they are.
void bevetelKiadasFejlec(const QString& field, BrowseCellStyle& s);

// The font families of the grids; Linux has neither Tahoma nor Arial, fontconfig picks
// the nearest installed face.
struct GridFonts
{
    QString cellFamily;
    int cellSize = 8;
    QString titleFamily;
    int titleSize = 9;
    int rowHeightPercent = 120;
};
GridFonts gridFonts(int size);
