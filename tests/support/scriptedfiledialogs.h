#pragma once

#include "filedialogs/filedialogs.h"

#include <QList>
#include <QQueue>
#include <QStringList>

// Installs itself for its scope: answers save dialogs from its script (an empty answer is
// a cancel) and records every request and every file handed to the desktop.
class ScriptedFileDialogs final : public platform::FileDialogService
{
public:
    ScriptedFileDialogs() { m_previous = platform::setFileDialogService(this); }
    ~ScriptedFileDialogs() override { platform::setFileDialogService(m_previous); }

    void answerNext(const QString& path) { m_answers.enqueue(path); }
    const QList<platform::SaveFileRequest>& requests() const { return m_requests; }
    const QStringList& opened() const { return m_opened; }

    QString saveFileName(const platform::SaveFileRequest& request) override
    {
        m_requests.append(request);
        return m_answers.isEmpty() ? QString() : m_answers.dequeue();
    }
    bool openDocument(const QString& path) override
    {
        m_opened.append(path);
        return true;
    }

private:
    platform::FileDialogService* m_previous = nullptr;
    QQueue<QString> m_answers;
    QList<platform::SaveFileRequest> m_requests;
    QStringList m_opened;
};
