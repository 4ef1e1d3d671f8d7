#pragma once

#include <QString>
#include <QStringList>

namespace platform {

struct SaveFileRequest
{
    QString caption;
    QString folder;        // where the dialog starts
    QString fileName;      // proposed name, without folder
    QStringList filters;   // "PDF fájlok (*.pdf)", "Minden fájl (*)"
    QString defaultSuffix; // added to a name typed without one ("pdf")
    bool confirmOverwrite = true;
};

// The one seam for file dialogs and for handing a finished file to the desktop. The program
// installs the real dialogs; tests install a scripted one. Without either, every dialog
// is cancelled and nothing is opened.
class FileDialogService
{
public:
    virtual ~FileDialogService() = default;
    // The chosen file with its folder; empty when cancelled.
    virtual QString saveFileName(const SaveFileRequest& request) = 0;
    // Opens the file with the desktop's program for its type ("open" of the shell).
    virtual bool openDocument(const QString& path) = 0;
};

FileDialogService& fileDialogs();
// Installs the next service; returns the one it replaces (nullptr restores the default).
FileDialogService* setFileDialogService(FileDialogService* next);

} // namespace platform
