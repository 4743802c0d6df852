// vw: the video writer (64). Records the GUI's start and stop commands.

#include "devsim.h"
#include "roles.h"

namespace devsim {

namespace {

class VwRole : public DevSimRole
{
public:
    using DevSimRole::DevSimRole;

    QString name() const override { return "vw"; }
    QVector<Pair> pairs() const override { return {{APP_ID_VIDEO_WRITER, MSG_ID_VW_RECORD}}; }

    void handle(uint32_t, uint32_t, const QByteArray &payload) override
    {
        // 0 starts, 1 stops a recording.
        m_recording = recordOf<int32_t>(payload) == 0;
        ++m_commands;
    }

    QString status() const override
    {
        return QString("recording=%1 commands=%2").arg(m_recording ? "yes" : "no").arg(m_commands);
    }

    void reboot() override { m_recording = false; }

private:
    bool m_recording = false;
    int m_commands = 0;
};

} // namespace

std::unique_ptr<DevSimRole> makeVwRole(RoleHost &host, const DevSimOptions &)
{
    return std::make_unique<VwRole>(host);
}

} // namespace devsim
