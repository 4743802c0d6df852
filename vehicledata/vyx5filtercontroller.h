#pragma once
// The step-by-step vehicle selection over the vehicle model database: make,
// fuel type, series, then four optional filters that narrow each other and
// the list of matching vehicle models. Each step refills the later steps'
// lists with everything chosen so far; a state machine announces the
// progress to the views. The slots take the row picked in that step's list.

#include <QObject>
#include <QState>
#include <QStateMachine>
#include <QVariant>

#include <initializer_list>

class Vyx5CarModel;
class Vyx5CcmModel;
class Vyx5EngineCodeModel;
class Vyx5FuelTypeModel;
class Vyx5KwModel;
class Vyx5MakeModel;
class Vyx5SeriesModel;
class Vyx5ShortNameModel;
class Vyx5SqlQueryModel;

class Vyx5FilterController : public QObject {
    Q_OBJECT
    Q_PROPERTY(Vyx5SqlQueryModel *makeModel READ makeModel CONSTANT)
    Q_PROPERTY(Vyx5SqlQueryModel *fuelTypeModel READ fuelTypeModel CONSTANT)
    Q_PROPERTY(Vyx5SqlQueryModel *seriesModel READ seriesModel CONSTANT)
    Q_PROPERTY(Vyx5SqlQueryModel *engineCodeModel READ engineCodeModel CONSTANT)
    Q_PROPERTY(Vyx5SqlQueryModel *kwModel READ kwModel CONSTANT)
    Q_PROPERTY(Vyx5SqlQueryModel *ccmModel READ ccmModel CONSTANT)
    Q_PROPERTY(Vyx5SqlQueryModel *shortNameModel READ shortNameModel CONSTANT)
    Q_PROPERTY(Vyx5SqlQueryModel *carModel READ carModel CONSTANT)
    Q_PROPERTY(bool carModelAvailable READ isCarModelAvailable CONSTANT)

public:
    // Creates the lists on the "qxd" connection, fills the vehicle list
    // without filter and the make list, and starts the state machine.
    explicit Vyx5FilterController(QObject *parent = nullptr);
    // Deletes the lists itself, last created first, then the state machine.
    ~Vyx5FilterController() override;

    Vyx5SqlQueryModel *makeModel() const;
    Vyx5SqlQueryModel *fuelTypeModel() const;
    Vyx5SqlQueryModel *seriesModel() const;
    Vyx5SqlQueryModel *engineCodeModel() const;
    Vyx5SqlQueryModel *kwModel() const;
    Vyx5SqlQueryModel *ccmModel() const;
    Vyx5SqlQueryModel *shortNameModel() const;
    Vyx5SqlQueryModel *carModel() const;

    // Every filter back to any value, the make list refilled, the other
    // lists emptied; leaves the selection states for Initial.
    Q_INVOKABLE void reset();

signals:
    void makeSelected();
    void fuelTypeSelected();
    void carModelAvailable();
    void exitingSession();
    // The state just entered (through the event loop, after the slot).
    void stateMakeSelected();
    void stateFuelTypeSelected();
    void stateCarModelAvailable();
    void stateExitSession();

public slots:
    // 1 or 0: makes with vehicles with or without AFS; -1 every make.
    void handleAFS(int val);
    void handleMake(int id);
    void handleSeries(int id);
    void handleFuelType(int row);
    // "-" (row 0) in these four lists stands for any value.
    void handleEngineCode(int id);
    void handleKw(int id);
    void handleCcm(int id);
    void handleShortName(int id);
    // True while the state CarModelAvailable is active.
    bool isCarModelAvailable();
    // Sets every filter from a workshop order's vehicle and refills the
    // optional and vehicle lists; no signal, the state stays.
    void handleAsanetworkCarData(int makeId, int seriesId, QVariant fuelType, int kw, int ccm, int hasAfs,
                                 QVariant engineCode);

private:
    void buildStateMachine();
    void clearAnyFilters();
    static void clearLists(std::initializer_list<Vyx5SqlQueryModel *> lists);
    // The fuel letter of a shown word, null for an unknown word.
    QString fuelLetter(const QString &word) const;
    // Refills the optional lists named and then the vehicle list with the
    // current filters.
    void refillEngineCodes();
    void refillKw();
    void refillCcm();
    void refillShortNames();
    void refillCars();

    Vyx5CarModel *m_carModel = nullptr;
    Vyx5SeriesModel *m_seriesModel = nullptr;
    Vyx5MakeModel *m_makeModel = nullptr;
    Vyx5FuelTypeModel *m_fuelTypeModel = nullptr;
    Vyx5EngineCodeModel *m_engineCodeModel = nullptr;
    Vyx5KwModel *m_kwModel = nullptr;
    Vyx5CcmModel *m_ccmModel = nullptr;
    Vyx5ShortNameModel *m_shortNameModel = nullptr;
    QStateMachine m_stateMachine;
    int m_afs = -1;
    int m_makeId = -1;
    int m_seriesId = -1;
    QVariant m_fuelType;
    QVariant m_engineCode;
    int m_kw = -1;
    int m_ccm = -1;
    QVariant m_shortName;
    bool m_carModelAvailable = false;
};
