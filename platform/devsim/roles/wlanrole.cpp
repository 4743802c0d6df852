// wlan: the device's WLAN as the script stand-ins of platform/rundata/etc play
// it (no broker pairs): writes their files below "/wlansim/" (the access
// points seen, the networks that accept, the DHCP answer, the hosts that
// answer ping) and takes the interface down on a reboot.

#include "devsim.h"
#include "qdevicepath.h"
#include "roles.h"

#include <QDir>
#include <QFile>

// Outside any namespace, as Qt asks; the library is static.
static void initWlanScene()
{
    Q_INIT_RESOURCE(wlan);
}

namespace devsim {

namespace {

const char kSim[] = "/wlansim/";

QString simFile(const QString &name)
{
    return vyx::qDevicePath(QString::fromLatin1(kSim) + name);
}

class WlanRole : public DevSimRole
{
public:
    explicit WlanRole(RoleHost &host) : DevSimRole(host) { initWlanScene(); }

    QString name() const override { return "wlan"; }
    QVector<Pair> pairs() const override { return {}; }
    void handle(uint32_t, uint32_t, const QByteArray &) override {}
    QStringList verbs() const override { return {"wlan"}; }

    Reply verb(const QStringList &words, bool apply) override
    {
        const QString sub = words.value(1);
        const QStringList args = words.mid(2);
        QString file;
        QByteArray content;
        bool append = false;
        if (sub == "scene" && args.size() == 1) {
            // The default scene is the one a new desktop run starts with.
            QFile scene(args[0] == "default" ? QStringLiteral(":/devsim/wlan/access_points.xml") : args[0]);
            if (!scene.open(QIODevice::ReadOnly))
                return Reply::error("cannot read " + args[0]);
            file = "access_points.xml";
            content = scene.readAll();
        } else if (sub == "accept" && args.size() >= 3 && (args[0] == "wpa" || args[0] == "wep")) {
            file = "networks";
            content = (args[0] + '\t' + args[1] + '\t' + args.mid(2).join(' ') + '\n').toUtf8();
            append = true;
        } else if (sub == "dhcp" && ((args.size() == 2 && args[0] == "ok")
                                     || (args.size() == 1 && (args[0] == "fail" || args[0] == "hang")))) {
            file = "dhcp";
            content = (args.join(' ') + '\n').toUtf8();
        } else if (sub == "reach") {
            file = "reachable";
            for (const QString &host : args)
                content += host.toUtf8() + '\n';
        } else if (sub == "drop" && args.isEmpty()) {
            if (apply)
                dropAssociation(false);
            return Reply::done();
        } else {
            return Reply::error("usage: wlan scene default|FILE, wlan accept wpa|wep PASSPHRASE SSID, "
                                "wlan dhcp ok ADDRESS|fail|hang, wlan reach HOST..., wlan drop");
        }
        if (apply && !write(file, content, append))
            return Reply::error("cannot write " + simFile(file));
        return Reply::done();
    }

    QString status() const override
    {
        return QString("interface=%1 ssid=%2 address=%3")
            .arg(state("interface", "down"), state("ssid", "-"), state("address", "-"));
    }

    // Only a device that has played its WLAN has one to take down.
    void reboot() override
    {
        if (QDir(simFile("state")).exists())
            dropAssociation(true);
    }

private:
    bool write(const QString &name, const QByteArray &content, bool append)
    {
        QDir().mkpath(simFile(QString()));
        QFile out(simFile(name));
        const bool written = out.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)
                             && out.write(content) == content.size();
        m_host.note((written ? "wrote " : "cannot write ") + QString::fromLatin1(kSim) + name);
        return written;
    }

    // The access point lets go of the device: no association, no address;
    // with `down` the interface goes off too.
    void dropAssociation(bool down)
    {
        QDir().mkpath(simFile("state"));
        if (down)
            write("state/interface", "down", false);
        write("state/ssid", {}, false);
        write("state/address", {}, false);
    }

    static QString state(const char *name, const char *unset)
    {
        QFile file(simFile(QStringLiteral("state/") + QLatin1String(name)));
        const QString value = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        return value.isEmpty() ? QString::fromLatin1(unset) : value;
    }
};

} // namespace

std::unique_ptr<DevSimRole> makeWlanRole(RoleHost &host, const DevSimOptions &)
{
    return std::make_unique<WlanRole>(host);
}

} // namespace devsim
