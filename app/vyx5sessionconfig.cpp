/*
 * Holds the inputs of one measuring session and links them to a car in the history database.
 * Setters signal only real changes, while resets and the car link go through put(), which signals
 * even an equal value. A car is first stored or picked from the history, which sets the car
 * history id; storeMeasurement() then files the current values under that id.
 * tryLoadMeasurementData() goes the other way and fills the session from a car's latest
 * measurement.
 */
#include "vyx5sessionconfig.h"

#include "historydatabase.h"

// The same constant is written by resetCustomerAndAdditionalData(), so a new session and a reset
// one show the same date.
Vyx5SessionConfig::Vyx5SessionConfig(QObject *parent)
    : QObject(parent)
    , m_carRegistrationDate(QString::fromLatin1(kUnknownRegistrationDate))
{
}

// Stops at an equal value, so calling setDistance(10) twice signals once. Doubles are compared
// exactly: the smallest difference in a rake counts as a change.
template<typename T, typename Signal>
void Vyx5SessionConfig::change(T &member, const T &value, Signal signal)
{
    if (member == value)
        return;
    put(member, value, signal);
}

template<typename T, typename Signal>
void Vyx5SessionConfig::put(T &member, const T &value, Signal signal)
{
    // Assigned before the signal, so a slot that reads the property back already gets the new
    // value.
    member = value;
    emit(this->*signal)(value);
}

void Vyx5SessionConfig::setSessionType(SessionType value) { change(m_sessionType, value, &Vyx5SessionConfig::sessionTypeChanged); }
void Vyx5SessionConfig::setCustomerName(const QString &value) { change(m_customerName, value, &Vyx5SessionConfig::customerNameChanged); }
void Vyx5SessionConfig::setLicensePlate(const QString &value) { change(m_licensePlate, value, &Vyx5SessionConfig::licensePlateChanged); }
void Vyx5SessionConfig::setVehicleIdNumber(const QString &value) { change(m_vehicleIdNumber, value, &Vyx5SessionConfig::vehicleIdNumberChanged); }
void Vyx5SessionConfig::setVehicleType(int value) { change(m_vehicleType, value, &Vyx5SessionConfig::vehicleTypeChanged); }
void Vyx5SessionConfig::setRake(double value) { change(m_rake, value, &Vyx5SessionConfig::rakeChanged); }
void Vyx5SessionConfig::setFogRake(double value) { change(m_fogRake, value, &Vyx5SessionConfig::fogRakeChanged); }
void Vyx5SessionConfig::setDistance(int value) { change(m_distance, value, &Vyx5SessionConfig::distanceChanged); }
void Vyx5SessionConfig::setNorm(int value) { change(m_norm, value, &Vyx5SessionConfig::normChanged); }
void Vyx5SessionConfig::setDrivingDirection(int value) { change(m_drivingDirection, value, &Vyx5SessionConfig::drivingDirectionChanged); }
void Vyx5SessionConfig::setAfs(bool value) { change(m_afs, value, &Vyx5SessionConfig::afsChanged); }
void Vyx5SessionConfig::setCarModel(const QString &value) { change(m_carModel, value, &Vyx5SessionConfig::carModelChanged); }
void Vyx5SessionConfig::setCarMaker(const QString &value) { change(m_carMaker, value, &Vyx5SessionConfig::carMakerChanged); }
void Vyx5SessionConfig::setCarRegistrationDate(const QString &value) { change(m_carRegistrationDate, value, &Vyx5SessionConfig::carRegistrationDateChanged); }
void Vyx5SessionConfig::setSupportsAfs(bool value) { change(m_supportsAfs, value, &Vyx5SessionConfig::supportsAfsChanged); }
void Vyx5SessionConfig::setManualData(bool value) { change(m_manualData, value, &Vyx5SessionConfig::manualDataChanged); }
void Vyx5SessionConfig::setAsanetworkOrderNumber(int value) { change(m_asanetworkOrderNumber, value, &Vyx5SessionConfig::asanetworkOrderNumberChanged); }
void Vyx5SessionConfig::setTecDocId(uint value) { change(m_tecDocId, value, &Vyx5SessionConfig::tecDocIdChanged); }
void Vyx5SessionConfig::setFogRake_SAE(double value) { change(m_fogRake_SAE, value, &Vyx5SessionConfig::fogRake_SAEChanged); }
void Vyx5SessionConfig::setAdjustmentProcedure_SAE(int value) { change(m_adjustmentProcedure_SAE, value, &Vyx5SessionConfig::adjustmentProcedure_SAEChanged); }
void Vyx5SessionConfig::setKwData(const QVariant &value) { change(m_kwData, value, &Vyx5SessionConfig::kwDataChanged); }
void Vyx5SessionConfig::setCcmData(const QVariant &value) { change(m_ccmData, value, &Vyx5SessionConfig::ccmDataChanged); }
void Vyx5SessionConfig::setAsaManufacturer(const QString &value) { change(m_asaManufacturer, value, &Vyx5SessionConfig::asaManufacturerChanged); }
void Vyx5SessionConfig::setAsaModel(const QString &value) { change(m_asaModel, value, &Vyx5SessionConfig::asaModelChanged); }
void Vyx5SessionConfig::setAsaEngineCode(const QString &value) { change(m_asaEngineCode, value, &Vyx5SessionConfig::asaEngineCodeChanged); }

// The height is kept whole, its signal carries it as a double.
void Vyx5SessionConfig::setMountHeight_SAE(int value)
{
    if (m_mountHeight_SAE == value)
        return;
    m_mountHeight_SAE = value;
    emit mountHeight_SAEChanged(double(value));
}

void Vyx5SessionConfig::reset()
{
    // The session type goes first: slots of sessionTypeChanged() see NoSession while the car and
    // customer data are still the old ones.
    put(m_sessionType, NoSession, &Vyx5SessionConfig::sessionTypeChanged);
    resetVehicleData();
    resetCustomerAndAdditionalData();
}

void Vyx5SessionConfig::resetVehicleData()
{
    put(m_carMaker, QString(), &Vyx5SessionConfig::carMakerChanged);
    put(m_carModel, QString(), &Vyx5SessionConfig::carModelChanged);
    // Iterating over the members' addresses lets the loop overwrite the members themselves. An
    // invalid index no longer follows a row of its model. Neither this loop nor the next emits a
    // signal; only maker and model above are announced.
    for (QPersistentModelIndex *index : {&m_makeModelIndex, &m_fuelTypeModelIndex, &m_seriesModelIndex,
                                         &m_engineCodeModelIndex, &m_kwModelIndex, &m_ccmModelIndex,
                                         &m_shortNameModelIndex, &m_carModelIndex})
        *index = QPersistentModelIndex();
    for (QVariant *data : {&m_engineCodeData, &m_kwData, &m_ccmData, &m_shortNameData})
        *data = QVariant();
}

void Vyx5SessionConfig::resetCustomerAndAdditionalData()
{
    put(m_customerName, QString(), &Vyx5SessionConfig::customerNameChanged);
    put(m_licensePlate, QString(), &Vyx5SessionConfig::licensePlateChanged);
    put(m_vehicleIdNumber, QString(), &Vyx5SessionConfig::vehicleIdNumberChanged);
    put(m_carRegistrationDate, QString::fromLatin1(kUnknownRegistrationDate),
        &Vyx5SessionConfig::carRegistrationDateChanged);
    // From here on, -1 and kUnsetRake mean "not entered yet". validAdditionalInfo() tests for
    // exactly these values, so a marker changed here must change there too.
    put(m_vehicleType, -1, &Vyx5SessionConfig::vehicleTypeChanged);
    put(m_rake, kUnsetRake, &Vyx5SessionConfig::rakeChanged);
    put(m_fogRake, kUnsetRake, &Vyx5SessionConfig::fogRakeChanged);
    put(m_distance, -1, &Vyx5SessionConfig::distanceChanged);
    put(m_norm, -1, &Vyx5SessionConfig::normChanged);
    put(m_drivingDirection, -1, &Vyx5SessionConfig::drivingDirectionChanged);
    put(m_afs, false, &Vyx5SessionConfig::afsChanged);
    put(m_supportsAfs, false, &Vyx5SessionConfig::supportsAfsChanged);
    put(m_manualData, false, &Vyx5SessionConfig::manualDataChanged);
    // -1 means that no stored car is linked; dropStoredCarWithoutResults() returns early on it.
    // This assignment emits no carHistoryIdChanged().
    m_carHistoryId = -1;
    put(m_asanetworkOrderNumber, -1, &Vyx5SessionConfig::asanetworkOrderNumberChanged);
}

bool Vyx5SessionConfig::validAdditionalInfo() const
{
    // The rakes are tested with "<", so kUnsetRake itself and anything above it count as missing,
    // and a real rake must lie below it. The other values are missing only at -1: a distance of 0
    // passes.
    return m_sessionType != NoSession && m_vehicleType != -1 && m_rake < kUnsetRake && m_fogRake < kUnsetRake &&
           m_distance != -1 && m_norm != -1 && m_drivingDirection != -1;
}

bool Vyx5SessionConfig::tryLoadMeasurementData(qlonglong carHistoryId)
{
    const qlonglong id = HistoryDatabase::latestMeasurementId(carHistoryId);
    // 0: the car has no measurement; -1: the query failed.
    if (id <= 0)
        return false;
    // Fills the members directly, bypassing the setters. Vehicle type comes before norm here but
    // after it in storeMeasurement(); both are ints, so the compiler would not notice a swap.
    if (!HistoryDatabase::loadMeasurement(id, m_vehicleType, m_norm, m_rake, m_fogRake, m_drivingDirection,
                                          m_distance))
        return false;
    // Signalled only after all six members are filled, so a slot that reacts to the first signal
    // and reads the others sees one consistent measurement. The car history id stays as it was;
    // linking the car is a separate call.
    emit vehicleTypeChanged(m_vehicleType);
    emit normChanged(m_norm);
    emit rakeChanged(m_rake);
    emit fogRakeChanged(m_fogRake);
    emit drivingDirectionChanged(m_drivingDirection);
    emit distanceChanged(m_distance);
    return true;
}

// The store's own id: the newest row of the table may belong to another car
// when this store failed.
void Vyx5SessionConfig::finalizeCarSelection(int modelId, int makeId, int seriesId)
{
    // Customer, plate and vehicle number are taken as they stand now, so they must be set before
    // this call; the setters change only the session, not the stored entry.
    adoptCar(HistoryDatabase::storeCarInHistory(modelId, makeId, seriesId, m_customerName, m_licensePlate,
                                                m_vehicleIdNumber));
}

void Vyx5SessionConfig::finalizeManualCarSelection()
{
    // Power, displacement and engine code are kept as variants and go in as text; after
    // resetVehicleData() they are null variants, which toString() turns into empty strings.
    adoptCar(HistoryDatabase::storeManualCarInHistory(m_carMaker, m_carModel, m_carRegistrationDate,
                                                      m_engineCodeData.toString(), m_kwData.toString(),
                                                      m_ccmData.toString(), m_customerName, m_licensePlate,
                                                      m_vehicleIdNumber));
}

void Vyx5SessionConfig::reuseCarFromHistory(int carhistoryId)
{
    adoptCar(carhistoryId);
}

void Vyx5SessionConfig::adoptCar(qlonglong carHistoryId)
{
    // Uses put(), so choosing the car that is already linked is announced again.
    put(m_carHistoryId, carHistoryId, &Vyx5SessionConfig::carHistoryIdChanged);
}

void Vyx5SessionConfig::checkRemoveCarWithoutHistory(int carhistoryId)
{
    const qlonglong id = carhistoryId;
    // Only a count of exactly 0 allows the deletion, and a manually entered vehicle stays even
    // without results. The id comes from the caller; the session's own link is not touched.
    if (HistoryDatabase::countResultsForCarHistoryId(id) == 0 && !HistoryDatabase::isManualVehicle(id))
        HistoryDatabase::deleteCarHistoryEntry(id);
}

void Vyx5SessionConfig::dropStoredCarWithoutResults()
{
    // Works on the session's own car and, unlike checkRemoveCarWithoutHistory(), makes no
    // exception for manual vehicles. One stored result is enough to keep the entry.
    if (m_carHistoryId < 0 || HistoryDatabase::countResultsForCarHistoryId(m_carHistoryId) != 0)
        return;
    HistoryDatabase::deleteCarHistoryEntry(m_carHistoryId);
    // Unlinks the car after its entry is deleted, so that a later storeMeasurement() does not file
    // values under the removed id.
    put(m_carHistoryId, qlonglong(-1), &Vyx5SessionConfig::carHistoryIdChanged);
}

qlonglong Vyx5SessionConfig::storeMeasurement()
{
    // Needs a car linked beforehand, because the id is passed on unchecked, even at -1.
    // validAdditionalInfo() is not consulted here either, so unset markers would be handed over as
    // values. The database's return value goes to the caller unchanged.
    return HistoryDatabase::storeMeasurement(int(m_carHistoryId), m_norm, m_vehicleType, m_rake, m_fogRake,
                                             m_drivingDirection, m_distance);
}
