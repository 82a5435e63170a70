#pragma once

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// An exFAT image attached to a loop device and mounted through exFAT's FUSE driver (exfat-fuse),
// as a USB stick is where the kernel has no exFAT driver. Needs root; error() says why when
// mounted() is false. Unmounted and detached when it goes.
class ExfatStick
{
public:
    explicit ExfatStick(qint64 mebibytes = 32);
    ~ExfatStick();
    ExfatStick(const ExfatStick &) = delete;
    ExfatStick &operator=(const ExfatStick &) = delete;

    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }
    QString mountPoint() const { return m_mount; }
    QString image() const { return m_image; }
    // Unmounts and detaches it, so that its image can be searched.
    void unmount();

private:
    QTemporaryDir m_dir;
    QString m_image;
    QString m_mount;
    QString m_device;
    QString m_error;
    bool m_mounted = false;
};

} // namespace testsupport
