#pragma once

#include "singleinstance.h"

#include <QDialog>

// What every window of the program does alike: it exists once at a time, takes the
// session's colours when shown, keeps its position (dialogs, for the run) or its size
// (resizable windows, between runs), and moves to the next control on Enter when Enter
// navigation is on.
class BaseDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Kind { Dialog, Resizable };
    BaseDialog(const QString& formName, Kind kind, QWidget* parent = nullptr);

    void done(int result) override;

protected:
    // Called after the colours, from the first show on.
    virtual void FormShow() {}
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Installs Enter navigation on the inputs of the window.
    void enterNavigacio();

    Kind m_kind;

private:
    SingleInstance m_single;
    bool m_shownOnce = false;
};
