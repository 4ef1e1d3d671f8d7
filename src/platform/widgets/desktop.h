#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace platform {

// The one seam for the system's file dialogs and for handing a file or web address to
// the desktop. The real service shows QFileDialog and calls QDesktopServices; tests install
// a scripted one that answers with prepared paths and records what was opened.
class DesktopService
{
public:
    virtual ~DesktopService() = default;
    // The chosen path, empty when cancelled. filter in Qt's form ("Excel fájlok (*.xlsx)").
    // The real dialog asks before overwriting an existing file.
    virtual QString saveFileName(QWidget* parent,
                                 const QString& caption,
                                 const QString& startPath,
                                 const QString& filter,
                                 const QString& defaultSuffix) = 0;
    virtual QString
    openFileName(QWidget* parent, const QString& caption, const QString& startPath, const QString& filter) = 0;
    virtual QString existingDirectory(QWidget* parent, const QString& caption, const QString& startPath) = 0;
    // false when the desktop refused it.
    virtual bool openUrl(const QUrl& url) = 0;
};

// The service in force; the real one unless a test installed another.
DesktopService& desktop();
// Installs the next service; returns the one it replaces (nullptr restores the real one).
DesktopService* setDesktopService(DesktopService* next);

} // namespace platform
