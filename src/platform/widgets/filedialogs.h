#pragma once

#include "filedialogs/filedialogs.h"

namespace platform {

// Qt's file dialogs parented to the active window, and QDesktopServices for opening.
class QtFileDialogs final : public FileDialogService
{
public:
    QString saveFileName(const SaveFileRequest& request) override;
    bool openDocument(const QString& path) override;
};

} // namespace platform
