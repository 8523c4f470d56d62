#pragma once

#include "PrivateBus.h"
#include "StandInProcess.h"
#include "TRVDiskTools.h"
#include "UDisks2Client.h"

#include <QJsonObject>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// A card reader with one card, served by the UDisks2 stand-in, whose card is a disk image: the
// disk tools below point the commands at the image and move the card's mount point in the stand-in's
// objects as unmounting and mounting would.
class StandInCard
{
public:
    struct Options
    {
        std::uint64_t size = 7948206080; // bytes of the image and of the card the stand-in shows
        bool readOnly = false; // what the stand-in says
        bool wholeMedia = false;
        bool withSettings = true; // the card holds config.bin
    };

    StandInCard() = default;
    ~StandInCard();

    bool start(const Options &options);
    const VolumeService &volumes() const { return *m_client; }

    QString image() const { return m_image; }
    QString mountPath() const { return m_mountPath; }
    QString device() const { return m_device; }
    QString otherMountPath() const { return m_otherMount; }
    QString keepFolder() const;

    // Edits of the stand-in's objects (read afresh on every query).
    void setMounted(const QString &device, bool mounted);
    void setLabel(const QString &label);

private:
    QJsonObject fixture() const;
    void writeFixture(const QJsonObject &fixture) const;

    QTemporaryDir m_tmp;
    PrivateBus m_bus;
    StandInProcess m_standIn;
    std::unique_ptr<UDisks2Client> m_client;
    QString m_connection;
    QString m_fixture, m_image, m_mountPath, m_device, m_otherMount;
};

// Runs the formatter's commands against the card's image.
class ImageDiskTools : public TRVDiskTools
{
public:
    explicit ImageDiskTools(StandInCard &card)
        : m_card(card)
    { }

    QVariantMap run(const QStringList &arguments, bool withAdministratorPrivileges) const override;
    std::optional<TRVDeviceIdentity> deviceIdentity(const QString &deviceFile) const override;
    int sectorSize(const QString &) const override { return 512; }
    // The card's device is held by holding its image.
    TRVLockResult lockDevice(const QString &deviceFile) const override;

    // Each command as run, with "admin" before the privileged ones.
    QStringList commands() const;

    bool comesBack = true; // the card mounts again after formatting
    bool swappedOnUnmount = false; // another card takes the reader's place while unmounted
    bool readOnlyDevice = false; // the kernel reports the device read-only
    int promptStatus = 0; // non-zero: the password prompt ends with this status
    QString imageForFormat; // where mkfs.fat writes; the card's image by default
    std::function<void()> beforeFormat; // runs on the worker just before mkfs.fat
    std::function<void()> beforeUnmount; // runs just before the card is unmounted

private:
    StandInCard &m_card;
    mutable QMutex m_mutex;
    mutable QStringList m_commands;
    mutable bool m_formatted = false;
};
