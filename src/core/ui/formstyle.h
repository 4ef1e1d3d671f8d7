#pragma once

#include <QFrame>
#include <QLabel>
#include <QString>
#include <QToolButton>

class QTableView;
class QWidget;
class QBoxLayout;

// A link label: link colour, the hand pointer (unless the hourglass shows), a click signal.
class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
};

// The header band of a window ("Shape1" with its caption "AblakFejFelirat") and the
// stripe under it ("Shape2").
struct WindowHeader
{
    QFrame* band = nullptr;
    QLabel* caption = nullptr;
    QFrame* stripe = nullptr;
};
WindowHeader ablakFejlec(QWidget* form, QBoxLayout* layout, const QString& caption);

// The body of a register: the grid and, under it, the incremental search field with its hint.
struct RegisterBody
{
    QTableView* grid = nullptr;
    class QLineEdit* kereso = nullptr;
    QLabel* info = nullptr;
};
RegisterBody nyilvantartasTorzs(QWidget* form, QBoxLayout* layout, const QString& gridName);

// The bottom button panel ("Shape3").
QFrame* gombPanel(QWidget* form, QBoxLayout* layout);

// A dialog button with its key hint, e.g. "&Mentés" with "[F10]".
QToolButton* panelGomb(QWidget* parent, const QString& caption, const QString& keyHint);

// Colours of the session on a window: background, header band, caption, stripe, button
// panel, buttons, links and grid fonts. Called first when a window is shown.
void SzinekBeallitasa(QWidget* form);
// Every shaped button of the form in the button colour (bottom-bar buttons in the panel colour).
void GombokSzinezese(QWidget* form);
// Grid fonts by the session's grid font size.
void RacsBetutipus(QTableView* grid);

// The font families of the grids; Linux has neither Tahoma nor Arial, fontconfig picks
// the nearest installed face.
struct RacsBetuk
{
    QString cellFamily;
    int cellSize = 8;
    QString titleFamily;
    int titleSize = 9;
    int rowHeightPercent = 120;
};
RacsBetuk racsBetuk(int size);
