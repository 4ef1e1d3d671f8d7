#pragma once

#include "basedialog.h"

#include <QStringList>

#include <functional>

class LinkLabel;
class QLabel;
class QLineEdit;
class QToolButton;

// The about box; the administrator changes this computer's data source here.
class TNevjegyForm : public BaseDialog
{
    Q_OBJECT
public:
    explicit TNevjegyForm(QWidget* parent = nullptr);

    QLabel* AblakFejFelirat;
    QLabel* LabelVerzio;
    QLabel* LabelComputerName;
    LinkLabel* fcLabelCsatlakozasInfo;
    QLineEdit* EditAdatforras;
    QToolButton* ButtonSave;
    QToolButton* ButtonCancel;
    QToolButton* BezarasBtn;

    // The program's command line (the running program's by default).
    QStringList Arguments;
    // Ends the program after a saved change.
    std::function<void(int)> programVege;

    void CsatlakozasInfoClick();
    void ButtonSaveClick();
    void ButtonCancelClick();

protected:
    void FormShow() override;

private:
    void AdatForrasButtonsRefresh(bool editing);
};
