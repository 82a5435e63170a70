#pragma once

#include "base/Descriptor.h"

#include <QObject>

#include <memory>

class QSocketNotifier;

// The program's end of the launcher's channel (platform/LauncherChannel): it tells the launcher
// once the main window is up, which lets the launcher end with success, and hears when a second
// start wants the window brought forward.
class LauncherLink : public QObject
{
    Q_OBJECT

public:
    // Takes over fd, the program's end of the channel.
    explicit LauncherLink(int fd, QObject *parent = nullptr);
    ~LauncherLink() override;

    // The link when standard input is the launcher's channel; nothing otherwise (started another
    // way). Standard input is then replaced by /dev/null, so nothing else reads or keeps it.
    static std::unique_ptr<LauncherLink> fromStandardInput();

    // The main window is on the screen. Said once; later calls do nothing.
    void announceShown();

signals:
    void forwardRequested();

private:
    void readChannel();

    base::Descriptor m_fd;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_pending;
    bool m_announced = false;
};
