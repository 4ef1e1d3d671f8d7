#pragma once

class QKeyEvent;
class QWidget;

// What the two return-file windows (the VAT return's and the A60 statement's) share.
namespace taxreturns {

// A key that asks for the file dialog in a path field: typing, not moving or a shortcut.
bool tallozoBillentyu(const QKeyEvent* k);

// The hourglass and the progress window without its bar while the file is written; the
// window is disabled meanwhile and made active again afterwards, since the progress window
// took the activation from it.
class FeladasFolyamatban
{
public:
    explicit FeladasFolyamatban(QWidget* w);
    ~FeladasFolyamatban();
    FeladasFolyamatban(const FeladasFolyamatban&) = delete;
    FeladasFolyamatban& operator=(const FeladasFolyamatban&) = delete;

private:
    QWidget* m_w;
};

} // namespace taxreturns
