#pragma once

#include <QApplication>

// The program's application object: an error that no window caught reaches the one
// application-wide handler instead of ending the program.
class TAlkalmazas : public QApplication
{
public:
    TAlkalmazas(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
