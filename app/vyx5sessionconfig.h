#pragma once
// The customer and vehicle of the measurement session in progress. The views
// fill it step by step, the measurement controller reads it and stores it
// with the results. One instance, GUI thread only; it keeps no database
// handle: the history operations work on the "vyx" connection.

#include <QModelIndex>
#include <QObject>
#include <QPersistentModelIndex>
#include <QString>
#include <QVariant>

#include <limits>

class Vyx5SessionConfig : public QObject
{
    Q_OBJECT

public:
    enum SessionType {
        NoSession = 0,
        QuickSession = 1,
        DocumentedSession = 2,
        DocumentedHistorySession = 3,
        AsanetworkSession = 4,
    };
    Q_ENUM(SessionType)

private:
    Q_PROPERTY(SessionType sessionType READ sessionType WRITE setSessionType NOTIFY sessionTypeChanged)
    Q_PROPERTY(QString customerName READ customerName WRITE setCustomerName NOTIFY customerNameChanged)
    Q_PROPERTY(QString licensePlate READ licensePlate WRITE setLicensePlate NOTIFY licensePlateChanged)
    Q_PROPERTY(QString vehicleIdNumber READ vehicleIdNumber WRITE setVehicleIdNumber NOTIFY vehicleIdNumberChanged)
    Q_PROPERTY(int vehicleType READ vehicleType WRITE setVehicleType NOTIFY vehicleTypeChanged)
    Q_PROPERTY(double rake READ rake WRITE setRake NOTIFY rakeChanged)
    Q_PROPERTY(double fogRake READ fogRake WRITE setFogRake NOTIFY fogRakeChanged)
    Q_PROPERTY(int distance READ distance WRITE setDistance NOTIFY distanceChanged)
    Q_PROPERTY(int norm READ norm WRITE setNorm NOTIFY normChanged)
    Q_PROPERTY(int drivingDirection READ drivingDirection WRITE setDrivingDirection NOTIFY drivingDirectionChanged)
    Q_PROPERTY(bool afs READ afs WRITE setAfs NOTIFY afsChanged)
    Q_PROPERTY(QString carModel READ carModel WRITE setCarModel NOTIFY carModelChanged)
    Q_PROPERTY(QString carMaker READ carMaker WRITE setCarMaker NOTIFY carMakerChanged)
    Q_PROPERTY(QString carRegistrationDate READ carRegistrationDate WRITE setCarRegistrationDate NOTIFY carRegistrationDateChanged)
    Q_PROPERTY(bool supportsAfs READ supportsAfs WRITE setSupportsAfs NOTIFY supportsAfsChanged)
    Q_PROPERTY(bool manualData READ manualData WRITE setManualData NOTIFY manualDataChanged)
    Q_PROPERTY(int asanetworkOrderNumber READ asanetworkOrderNumber WRITE setAsanetworkOrderNumber NOTIFY asanetworkOrderNumberChanged)
    Q_PROPERTY(uint tecDocId READ tecDocId WRITE setTecDocId NOTIFY tecDocIdChanged)
    Q_PROPERTY(qlonglong carHistoryId READ carHistoryId NOTIFY carHistoryIdChanged)
    Q_PROPERTY(int mountHeight_SAE READ mountHeight_SAE WRITE setMountHeight_SAE NOTIFY mountHeight_SAEChanged)
    Q_PROPERTY(float fogRake_SAE READ fogRake_SAE WRITE setFogRake_SAE NOTIFY fogRake_SAEChanged)
    Q_PROPERTY(int adjustmentProcedure_SAE READ adjustmentProcedure_SAE WRITE setAdjustmentProcedure_SAE NOTIFY adjustmentProcedure_SAEChanged)
    Q_PROPERTY(QModelIndex makeModelIndex READ makeModelIndex WRITE setMakeModelIndex)
    Q_PROPERTY(QModelIndex fuelTypeModelIndex READ fuelTypeModelIndex WRITE setFuelTypeModelIndex)
    Q_PROPERTY(QModelIndex seriesModelIndex READ seriesModelIndex WRITE setSeriesModelIndex)
    Q_PROPERTY(QModelIndex engineCodeModelIndex READ engineCodeModelIndex WRITE setEngineCodeModelIndex)
    Q_PROPERTY(QModelIndex kwModelIndex READ kwModelIndex WRITE setKwModelIndex)
    Q_PROPERTY(QModelIndex ccmModelIndex READ ccmModelIndex WRITE setCcmModelIndex)
    Q_PROPERTY(QModelIndex shortNameModelIndex READ shortNameModelIndex WRITE setShortNameModelIndex)
    Q_PROPERTY(QVariant engineCodeData READ engineCodeData WRITE setEngineCodeData)
    Q_PROPERTY(QVariant kwData READ kwData WRITE setKwData NOTIFY kwDataChanged)
    Q_PROPERTY(QVariant ccmData READ ccmData WRITE setCcmData NOTIFY ccmDataChanged)
    Q_PROPERTY(QVariant shortNameData READ shortNameData WRITE setShortNameData)
    Q_PROPERTY(QString asaManufacturer READ asaManufacturer WRITE setAsaManufacturer NOTIFY asaManufacturerChanged)
    Q_PROPERTY(QString asaModel READ asaModel WRITE setAsaModel NOTIFY asaModelChanged)
    Q_PROPERTY(QString asaEngineCode READ asaEngineCode WRITE setAsaEngineCode NOTIFY asaEngineCodeChanged)
    Q_PROPERTY(QModelIndex carModelIndex READ carModelIndex WRITE setCarModelIndex)

public:
    // Rake and fog rake before they are entered.
    static constexpr double kUnsetRake = std::numeric_limits<double>::max();
    static constexpr const char *kUnknownRegistrationDate = "unknown";

    explicit Vyx5SessionConfig(QObject *parent = nullptr);

    SessionType sessionType() const { return m_sessionType; }
    QString customerName() const { return m_customerName; }
    QString licensePlate() const { return m_licensePlate; }
    QString vehicleIdNumber() const { return m_vehicleIdNumber; }
    int vehicleType() const { return m_vehicleType; }
    double rake() const { return m_rake; }
    double fogRake() const { return m_fogRake; }
    int distance() const { return m_distance; }
    int norm() const { return m_norm; }
    int drivingDirection() const { return m_drivingDirection; }
    bool afs() const { return m_afs; }
    QString carModel() const { return m_carModel; }
    QString carMaker() const { return m_carMaker; }
    QString carRegistrationDate() const { return m_carRegistrationDate; }
    bool supportsAfs() const { return m_supportsAfs; }
    bool manualData() const { return m_manualData; }
    int asanetworkOrderNumber() const { return m_asanetworkOrderNumber; }
    uint tecDocId() const { return m_tecDocId; }
    qlonglong carHistoryId() const { return m_carHistoryId; }
    int mountHeight_SAE() const { return m_mountHeight_SAE; }
    float fogRake_SAE() const { return float(m_fogRake_SAE); }
    int adjustmentProcedure_SAE() const { return m_adjustmentProcedure_SAE; }
    QModelIndex makeModelIndex() const { return m_makeModelIndex; }
    QModelIndex fuelTypeModelIndex() const { return m_fuelTypeModelIndex; }
    QModelIndex seriesModelIndex() const { return m_seriesModelIndex; }
    QModelIndex engineCodeModelIndex() const { return m_engineCodeModelIndex; }
    QModelIndex kwModelIndex() const { return m_kwModelIndex; }
    QModelIndex ccmModelIndex() const { return m_ccmModelIndex; }
    QModelIndex shortNameModelIndex() const { return m_shortNameModelIndex; }
    QVariant engineCodeData() const { return m_engineCodeData; }
    QVariant kwData() const { return m_kwData; }
    QVariant ccmData() const { return m_ccmData; }
    QVariant shortNameData() const { return m_shortNameData; }
    QString asaManufacturer() const { return m_asaManufacturer; }
    QString asaModel() const { return m_asaModel; }
    QString asaEngineCode() const { return m_asaEngineCode; }
    QModelIndex carModelIndex() const { return m_carModelIndex; }

    // Stores a measurement of the session's car and returns its id; -1 when
    // it could not be stored (no car, no database).
    qlonglong storeMeasurement();

    // Ends the session: NoSession (always announced), then both resets.
    Q_INVOKABLE void reset();
    // Forgets the chosen vehicle: maker and model (announced), indexes and
    // picked values (silently).
    Q_INVOKABLE void resetVehicleData();
    // Customer and additional data back to unset, each announced even when
    // unchanged; the car-history id silently, the order number last.
    Q_INVOKABLE void resetCustomerAndAdditionalData();
    // True when a session runs and every additional value a measurement
    // needs (vehicle type, rakes, distance, norm, direction) is set.
    Q_INVOKABLE bool validAdditionalInfo() const;
    // Takes the additional data of the car's newest measurement; false, and
    // nothing announced, when it has none.
    Q_INVOKABLE bool tryLoadMeasurementData(qlonglong carHistoryId);
    // Stores the catalogue vehicle with the customer's data as a new car and
    // makes it the session's car (-1 when it could not be stored).
    Q_INVOKABLE void finalizeCarSelection(int modelId, int makeId, int seriesId);
    // The same for the vehicle typed in by hand.
    Q_INVOKABLE void finalizeManualCarSelection();
    // Makes a car of the history the session's car (always announced).
    Q_INVOKABLE void reuseCarFromHistory(int carhistoryId);
    // Deletes the car when nothing is stored for it and it was not typed in
    // by hand; a failed count keeps it.
    Q_INVOKABLE void checkRemoveCarWithoutHistory(int carhistoryId);
    // Going back from a new vehicle's additional data: the car the customer
    // form stored leaves the history again when nothing is stored for it,
    // typed in by hand or not, so that continuing again stores it once. The
    // session has no car afterwards; a failed count keeps it.
    Q_INVOKABLE void dropStoredCarWithoutResults();

public slots:
    void setSessionType(Vyx5SessionConfig::SessionType value);
    void setCustomerName(const QString &value);
    void setLicensePlate(const QString &value);
    void setVehicleIdNumber(const QString &value);
    void setVehicleType(int value);
    void setRake(double value);
    void setFogRake(double value);
    void setDistance(int value);
    void setNorm(int value);
    void setDrivingDirection(int value);
    void setAfs(bool value);
    void setCarModel(const QString &value);
    void setCarMaker(const QString &value);
    void setCarRegistrationDate(const QString &value);
    void setSupportsAfs(bool value);
    void setManualData(bool value);
    void setAsanetworkOrderNumber(int value);
    void setTecDocId(uint value);
    void setMountHeight_SAE(int value);
    void setFogRake_SAE(double value);
    void setAdjustmentProcedure_SAE(int value);
    // The model indexes follow row moves of their models; stored silently.
    void setMakeModelIndex(const QModelIndex &index) { m_makeModelIndex = index; }
    void setFuelTypeModelIndex(const QModelIndex &index) { m_fuelTypeModelIndex = index; }
    void setSeriesModelIndex(const QModelIndex &index) { m_seriesModelIndex = index; }
    void setEngineCodeModelIndex(const QModelIndex &index) { m_engineCodeModelIndex = index; }
    void setKwModelIndex(const QModelIndex &index) { m_kwModelIndex = index; }
    void setCcmModelIndex(const QModelIndex &index) { m_ccmModelIndex = index; }
    void setShortNameModelIndex(const QModelIndex &index) { m_shortNameModelIndex = index; }
    void setCarModelIndex(const QModelIndex &index) { m_carModelIndex = index; }
    // Engine code and short name are stored silently; kW and ccm announce.
    void setEngineCodeData(const QVariant &value) { m_engineCodeData = value; }
    void setKwData(const QVariant &value);
    void setCcmData(const QVariant &value);
    void setShortNameData(const QVariant &value) { m_shortNameData = value; }
    void setAsaManufacturer(const QString &value);
    void setAsaModel(const QString &value);
    void setAsaEngineCode(const QString &value);

signals:
    void sessionTypeChanged(Vyx5SessionConfig::SessionType value);
    void customerNameChanged(QString value);
    void licensePlateChanged(QString value);
    void vehicleIdNumberChanged(QString value);
    void vehicleTypeChanged(int value);
    void rakeChanged(double value);
    void fogRakeChanged(double value);
    void distanceChanged(int value);
    void normChanged(int value);
    void drivingDirectionChanged(int value);
    void afsChanged(bool value);
    void carModelChanged(QString value);
    void carMakerChanged(QString value);
    void carRegistrationDateChanged(QString value);
    void supportsAfsChanged(bool value);
    void manualDataChanged(bool value);
    void asanetworkOrderNumberChanged(int value);
    void tecDocIdChanged(uint value);
    void carHistoryIdChanged(qlonglong value);
    void mountHeight_SAEChanged(double value);
    void fogRake_SAEChanged(double value);
    void adjustmentProcedure_SAEChanged(int value);
    void kwDataChanged(QVariant value);
    void ccmDataChanged(QVariant value);
    void asaManufacturerChanged(QString value);
    void asaModelChanged(QString value);
    void asaEngineCodeChanged(QString value);

private:
    // Stores `value` and announces it when it differs from the stored one.
    template<typename T, typename Signal>
    void change(T &member, const T &value, Signal signal);
    // Stores `value` and announces it in any case.
    template<typename T, typename Signal>
    void put(T &member, const T &value, Signal signal);
    void adoptCar(qlonglong carHistoryId);

    SessionType m_sessionType = NoSession;
    QString m_customerName;
    QString m_licensePlate;
    QString m_vehicleIdNumber;
    int m_vehicleType = -1;
    double m_rake = kUnsetRake;
    double m_fogRake = kUnsetRake;
    int m_distance = -1;
    int m_norm = -1;
    int m_drivingDirection = -1;
    bool m_afs = false;
    QString m_carModel;
    QString m_carMaker;
    QString m_carRegistrationDate;
    bool m_supportsAfs = false;
    bool m_manualData = false;
    int m_asanetworkOrderNumber = -1;
    // The settings' defaults until first written; never reset.
    uint m_tecDocId = 0;
    qlonglong m_carHistoryId = -1;
    int m_mountHeight_SAE = 0;
    double m_fogRake_SAE = 100.0;
    int m_adjustmentProcedure_SAE = 0;
    QPersistentModelIndex m_makeModelIndex;
    QPersistentModelIndex m_fuelTypeModelIndex;
    QPersistentModelIndex m_seriesModelIndex;
    QPersistentModelIndex m_engineCodeModelIndex;
    QPersistentModelIndex m_kwModelIndex;
    QPersistentModelIndex m_ccmModelIndex;
    QPersistentModelIndex m_shortNameModelIndex;
    QVariant m_engineCodeData;
    QVariant m_kwData;
    QVariant m_ccmData;
    QVariant m_shortNameData;
    QString m_asaManufacturer;
    QString m_asaModel;
    QString m_asaEngineCode;
    QPersistentModelIndex m_carModelIndex;
};
