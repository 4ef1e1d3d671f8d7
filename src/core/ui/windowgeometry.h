#pragma once

#include <QString>

#include <functional>

class QTableView;
class QWidget;

// Header role under which a grid's model names the field of a column.
inline constexpr int FieldNameRole = 0x0100 + 41;

// Sizes of resizable windows between runs ("AblakMeret", by the window's objectName).
void AblakMeretBetoltes(QWidget* form);
void AblakMeretMentes(QWidget* form);
// Positions of dialogs for the rest of the run (the session's AblakPoziciok).
void AblakPozicioRogzites(QWidget* form);
void AblakPozicioVisszaallitas(QWidget* form);
void AblakPozicioIgazitas(QWidget* form);
// Keeps a window whole on the screen it is on: a window larger than the free area shrinks
// to it, one that reaches over an edge moves back. Every restored size and position passes
// here, and so does the settings window whenever it changes its size.
void AblakKepernyonTartas(QWidget* form);
// Centres form over other; without one over the main window when it is visible, else on the screen.
void AblakKozepre(QWidget* form, QWidget* other = nullptr);

// Column order and widths of a grid between runs ("GridParameter", under key).
void RacsOszlopokMentese(QTableView* grid, const QString& key);
void RacsOszlopokBetoltese(QTableView* grid, const QString& key, QString* storedText = nullptr);
// Stores the layout under key whenever the user moves or widens a column of the grid and
// storing() allows it. Hiding or showing a column (which passes through the width 0) is no
// change of the user's.
void RacsOszlopokFigyelese(QTableView* grid, const QString& key, std::function<bool()> storing);
// A column's width as the window defines it: the characters given, and at least what its
// title needs.
int defaultColumnWidth(const QTableView* grid, int logical, int characters);
// A grid column's width in characters and back.
int widthInCharacters(const QTableView* grid, int pixels);
int widthInPixels(const QTableView* grid, int characters);

// The main window, for centring and for windows that read its labels.
void setMainWindow(QWidget* w);
QWidget* mainWindow();
