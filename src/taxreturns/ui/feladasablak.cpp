/*
 * Holds the key test for the path fields and the scoped busy state of the windows that write a
 * return file.
 */
#include "feladasablak.h"

#include "statuswindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace taxreturns {

bool tallozoBillentyu(const QKeyEvent* k)
{
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        return false;
    }
    // Delete, Backspace and F4 yield no printable text, so the default branch would miss them.
    switch (k->key()) {
    case Qt::Key_Space:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_F4:
        return true;
    default:
        return !k->text().isEmpty() && k->text().at(0).isPrint();
    }
}

FeladasFolyamatban::FeladasFolyamatban(QWidget* w)
    : m_w(w)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StatusWindow::progress().start();
    StatusWindow::progress().setText(u"Adatok feladása folyamatban"_s);
    m_w->setEnabled(false);
}

// Undoes the constructor's steps; the window is enabled again before it is activated.
FeladasFolyamatban::~FeladasFolyamatban()
{
    m_w->setEnabled(true);
    StatusWindow::progress().finish();
    QApplication::restoreOverrideCursor();
    m_w->window()->activateWindow();
}

} // namespace taxreturns
