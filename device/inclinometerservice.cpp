/*
 * Converts the inclinometer's angles into slopes in percent, keeps them for the views and forwards
 * them to image processing. A sample passes through slopePercent, is stored raw, then stored again
 * with the manual level offset subtracted if that mode is set, and the second pair is sent on.
 * Status codes from samples and from separate status messages meet in setStatus; statusKind sorts
 * the current one for the title and text. Commands to the sensor go out as messages without
 * payload.
 */
#include "inclinometerservice.h"

#include "quorixcontroller.h"
#include "settings.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kLimitDegrees = 45.0f;

void sendToInclinometer(uint messageId)
{
    QuorixController::sendMessageWithFakeAppId(APP_ID_INCLINOMETER, messageId, 0, nullptr);
}

} // namespace

InclinometerService::InclinometerService(Settings *settings, QObject *parent)
    : QObject(parent), m_settings(settings)
{
}

// Slope is the tangent of the angle times 100: 10 degrees give about 17.6 percent. Both limits are
// excluded, so exactly 45 degrees yields 0, as does anything beyond.
double InclinometerService::slopePercent(float degrees)
{
    // Written so that NaN fails the test as well.
    if (!(degrees > -kLimitDegrees && degrees < kLimitDegrees))
        return 0.0;
    const float radians = degrees * kRadiansPerDegree;
    return std::tan(double(radians)) * 100.0;
}

void InclinometerService::enableInclinometerMessages()
{
    sendToInclinometer(MSG_ID_IS_ENABLE);
}

void InclinometerService::disableInclinometerMessages()
{
    sendToInclinometer(MSG_ID_IS_DISABLE);
}

void InclinometerService::requestInclinometerStatus()
{
    // Forgetting the last status makes a nonzero answer count as a change in setStatus, so the
    // signals fire even when the same code is reported again.
    m_status = 0;
    sendToInclinometer(MSG_ID_IS_REQUEST_STATUS);
}

void InclinometerService::setCalibrationOffset()
{
    sendToInclinometer(MSG_ID_IS_CALIBRATE);
}

void InclinometerService::handleInclinometerValues(Msg_IS_InclinometerData_t data)
{
    const double rawPitch = slopePercent(data.pitch);
    const double rawRoll = slopePercent(data.roll);
    setRawPitchValue(float(rawPitch));
    setRawRollValue(float(rawRoll));
    // In manual mode a raw pitch of 3 percent with a stored level of 1 percent is shown as 2. In
    // other modes the normed values equal the raw ones.
    if (m_settings->niveauCompensation() == Settings::Manual) {
        setNormedPitchValue(float(rawPitch - double(m_settings->niveauPitchInPercent())));
        setNormedRollValue(float(rawRoll - double(m_settings->niveauRollInPercent())));
    } else {
        setNormedPitchValue(float(rawPitch));
        setNormedRollValue(float(rawRoll));
    }
    // What the views show is what image processing gets.
    Msg_GUI_NiveauValues_t values{m_normedPitchValue, m_normedRollValue};
    // Reads the normed members, so it has to follow the setters above.
    QuorixController::sendMessage(MSG_ID_GUI_NIVEAU_VALUES, sizeof values, &values);
    // Comes last, so slots on the status signals already find this sample's values.
    setStatus(data.status);
}

void InclinometerService::handleInclinometerStatus(Msg_IS_Status_t status)
{
    setStatus(status);
}

// Samples carry a status too, so the comparison keeps an unchanged code from notifying the views
// with each one.
void InclinometerService::setStatus(uint status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusOKChanged();
    emit statusNoCalibChanged();
}

// Faults are looked up first and win if a code were in both lists. A code in neither list counts
// as Ok.
InclinometerService::StatusKind InclinometerService::statusKind() const
{
    const auto among = [this](const auto &states) {
        return std::find(std::begin(states), std::end(states), m_status) != std::end(states);
    };
    if (among(IS_STATUS_FAULTS))
        return StatusKind::Fault;
    if (among(IS_STATUS_CALIBRATING))
        return StatusKind::Calibrating;
    return StatusKind::Ok;
}

// The switch names every kind without a default, so the compiler can warn when a new one is added.
// Ok falls through to the return at the end.
QString InclinometerService::statusTitle() const
{
    switch (statusKind()) {
    case StatusKind::Fault:
        return tr("Fehlerhafter Niveausensor");
    case StatusKind::Calibrating:
        return tr("Information");
    case StatusKind::Ok:
        break;
    }
    return QStringLiteral("Niveausensor");
}

// The number is appended outside tr(), so translations need no placeholder for it.
QString InclinometerService::statusText() const
{
    switch (statusKind()) {
    case StatusKind::Fault:
        return tr("Der Niveausensor hat eine Fehlfunktion. Messungen können nicht durchgeführt werden. Wenn das "
                  "Problem nach einem Neustart des Geräts erneut auftritt, wenden Sie sich bitte an das Technische "
                  "Callcenter.")
               + QStringLiteral(" (") + tr("Fehlercode:") + QLatin1Char(' ') + QString::number(m_status)
               + QLatin1Char(')');
    case StatusKind::Calibrating:
        return tr("Kalibrierung des Geräts wird durchgeführt. Das Gerät während dieser Meldung nicht bewegen und "
                  "wenn möglich nicht berühren. Sie können die Messung in Kürze starten.")
               + QStringLiteral(" (") + tr("Statuscode:") + QLatin1Char(' ') + QString::number(m_status)
               + QLatin1Char(')');
    case StatusKind::Ok:
        break;
    }
    return QStringLiteral("Niveausensor status ok");
}

// Unlike setLimit, the four value setters emit even when the value stays the same, so each sample
// notifies the views.
void InclinometerService::setRawPitchValue(float value)
{
    m_rawPitchValue = value;
    emit rawPitchChanged();
}

void InclinometerService::setRawRollValue(float value)
{
    m_rawRollValue = value;
    emit rawRollChanged();
}

void InclinometerService::setNormedPitchValue(float value)
{
    m_normedPitchValue = value;
    emit normedPitchChanged();
}

void InclinometerService::setNormedRollValue(float value)
{
    m_normedRollValue = value;
    emit normedRollChanged();
}

// Shared by the four limit setters, which pass their member and their signal. The comparison is
// exact, and NaN never equals itself, so setting NaN notifies each time.
void InclinometerService::setLimit(float &member, float value, void (InclinometerService::*changed)(float))
{
    if (member == value)
        return;
    // Stored before the signal, so a slot that reads the limit back gets the new value.
    member = value;
    emit(this->*changed)(value);
}

void InclinometerService::setMaxPitchLimit(float value)
{
    setLimit(m_maxPitchLimit, value, &InclinometerService::maxPitchLimitChanged);
}

void InclinometerService::setMinPitchLimit(float value)
{
    setLimit(m_minPitchLimit, value, &InclinometerService::minPitchLimitChanged);
}

void InclinometerService::setMaxRollLimit(float value)
{
    setLimit(m_maxRollLimit, value, &InclinometerService::maxRollLimitChanged);
}

void InclinometerService::setMinRollLimit(float value)
{
    setLimit(m_minRollLimit, value, &InclinometerService::minRollLimitChanged);
}
