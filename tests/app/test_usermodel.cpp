// Device users over the settings store's memory: loading the slots, login,
// renaming, adding and removing, passwords and the service code, the packed
// save, the list notifications that keep QML lists current, and changes
// that the card refuses.

#include "fullmedium.h"
#include "namespaces.h"
#include "pwhashcalculator.h"
#include "settings.h"
#include "systemcontrol.h"
#include "temproot.h"
#include "vyx5usermodel.h"

#include <QAbstractItemModelTester>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using vyx::test::TempRoot;

namespace {

// A settings store on a fresh file with the named users in its slots.
class Store
{
public:
    // Puts names.at(n) into slot n. Slots count from 0 but model ids count from 1, because id 0 is
    // the default user, who has no slot: {"Anna", "Ben"} become ids 1 and 2. The same shift
    // applies to activeUserId, where -1 means the default user.
    explicit Store(const QStringList &names = {}, int activeUserId = -1, bool stay = false)
    {
        m_root.markMounted("/mnt/sdcard");
        // The path has to be in the environment before the two calls below, so that the store
        // works on this object's own temporary folder.
        qputenv("VYX_SETTINGS_PATH", QByteArray::fromStdString(m_root.path() + "/settings"));
        Settings::configureStore();
        settings.initialize();
        for (int slot = 0; slot < names.size(); ++slot) {
            settings.setUserName(slot, names.at(slot));
            // The mark for "no password" is a hash computed from the user's name, so a named slot
            // needs its own. An empty name gets none and leaves the slot unused.
            if (!names.at(slot).isEmpty())
                settings.setUserPW(slot, PwHashCalculator::emptyPasswordHash(names.at(slot)));
        }
        settings.setActiveUserId(activeUserId);
        settings.setStayLoggedIn(stay);
    }
    // The environment belongs to the whole process, so the path must not outlive the store it was
    // set for.
    ~Store() { qunsetenv("VYX_SETTINGS_PATH"); }

    // A default-constructed QSettings follows the application-wide defaults, so this names the
    // right file only once the constructor has configured the store.
    QString iniPath() const { return QSettings().fileName(); }

    // Constructed before the constructor body sets the path, so the values come in only with the
    // explicit initialize() there.
    Settings settings;
    SystemControl systemControl;

private:
    TempRoot m_root;
};

// Reads the names row by row through data() with the default display role, so the tests see what a
// view sees. Row 0 is the default user.
QStringList names(const Vyx5UserModel &model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.data(model.index(row)).toString();
    return result;
}

// Hands the device id to SystemControl as a message, the way a report would arrive. The braces
// zero the fields that are not set here.
void reportDeviceId(SystemControl &systemControl, int id)
{
    SC_DeviceID_t message{};
    message.deviceId = id;
    systemControl.handleDeviceId(message);
}

} // namespace

// Each test function builds its own Store first and the model second. The model works on pointers
// into the store, so the store has to be destroyed after it, which the order of declaration
// ensures.
class TestUserModel : public QObject
{
    Q_OBJECT

private slots:
    void load_data();
    void load();
    void selectedPasswordEndsStayLoggedIn();
    void alterUser_data();
    void alterUser();
    void passwordFlows();
    void serviceCodeOpensOnlyTheDefaultUser();
    void removeUserShiftsIds();
    void resetUsers();
    void listNotifications();
    void refusedChangeChangesNothing_data();
    void refusedChangeChangesNothing();
};

// The first three columns are what the store holds, with activeUserId counted from 0 over the
// slots. The last two are model ids, where 0 is the default user and a current id of -1 means that
// nobody is logged in.
void TestUserModel::load_data()
{
    QTest::addColumn<QStringList>("userSlots");
    QTest::addColumn<int>("activeUserId");
    QTest::addColumn<bool>("stay");
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("current");

    const QStringList ab{"Standard", "Anna", "Ben"};
    // The active id counts the named users after the empty slot is dropped: 1 + 1 = 2 is Ben,
    // although the raw slot 1 is the empty one.
    QTest::newRow("empty slots skipped, active slot 1 is user 2")
            << QStringList{"Anna", "", "Ben"} << 1 << false << ab << 2 << -1;
    // 7 + 1 = 8 is past the last id 2, so the selection falls back to the default user.
    QTest::newRow("active slot beyond the users") << QStringList{"Anna", "Ben"} << 7 << false << ab << 0 << -1;
    // The fallback also applies with "stay logged in" set: the default user is then not just
    // selected but logged in, hence 0 for both ids.
    QTest::newRow("damaged active id below -1") << QStringList{"Anna", "Ben"} << -5 << true << ab << 0 << 0;
    QTest::newRow("stay logged in as default user") << QStringList{} << -1 << true << QStringList{"Standard"} << 0 << 0;
    // Active id 0 is model id 0 + 1 = 1, Anna. She has no password, so she is logged in at once.
    QTest::newRow("stay logged in as named user") << QStringList{"Anna", "Ben"} << 0 << true << ab << 1 << 1;
}

void TestUserModel::load()
{
    QFETCH(QStringList, userSlots);
    QFETCH(int, activeUserId);
    QFETCH(bool, stay);
    QFETCH(QStringList, users);
    QFETCH(int, selected);
    QFETCH(int, current);

    Store store(userSlots, activeUserId, stay);
    Vyx5UserModel model(&store.settings, &store.systemControl);
    QCOMPARE(names(model), users);
    QCOMPARE(model.userCount(), users.size());
    QCOMPARE(model.selectedUserId(), selected);
    QCOMPARE(model.currentUserId(), current);
    // Without a login the id is -1, which is no valid list index, so the empty name is expected
    // instead of a lookup.
    QCOMPARE(model.currentUserName(), current < 0 ? QString() : users.at(current));
    QCOMPARE(model.stayLoggedIn(), stay);
}

// Staying logged in must not get round a password. Anna stays selected, but nobody is logged in
// and the model drops the flag that the store had set.
void TestUserModel::selectedPasswordEndsStayLoggedIn()
{
    Store store({"Anna"}, 0, true);
    // Replaces the "no password" hash that Store wrote for slot 0. It has to happen before the
    // model is built, since the checks concern the state right after loading.
    store.settings.setUserPW(0, PwHashCalculator::hash("pw"));
    Vyx5UserModel model(&store.settings, &store.systemControl);
    QCOMPARE(model.selectedUserId(), 1);
    QVERIFY(model.selectedUserHasPw());
    QCOMPARE(model.currentUserId(), -1);
    QVERIFY(!model.stayLoggedIn());
}

// "result" is the return value of alterUser(), "users" the whole list afterwards. A refused call
// has to leave the list as it was.
void TestUserModel::alterUser_data()
{
    QTest::addColumn<QStringList>("userSlots");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("users");

    const QStringList one{"Anna"};
    QTest::newRow("rename") << one << 1 << "Bert" << true << QStringList{"Standard", "Bert"};
    QTest::newRow("same name") << one << 1 << "Anna" << true << QStringList{"Standard", "Anna"};
    // This row and the next pin the limit from both sides: 25 characters are accepted, 26 are
    // refused.
    QTest::newRow("26 characters") << one << 1 << QString(26, 'x') << false << QStringList{"Standard", "Anna"};
    QTest::newRow("25 characters") << one << 1 << QString(25, 'x') << true << QStringList{"Standard", QString(25, 'x')};
    QTest::newRow("default user") << one << 0 << "Bert" << false << QStringList{"Standard", "Anna"};
    // Id 2 is the first free one after Standard and Anna, so this would add a user. An empty name
    // adds nobody, yet counts as success.
    QTest::newRow("empty new row") << one << 2 << "" << true << QStringList{"Standard", "Anna"};
    // An id past the end only means "new": Cleo gets the next free id 2, not 9, so the ids stay
    // without gaps.
    QTest::newRow("add goes to the end") << one << 9 << "Cleo" << true << QStringList{"Standard", "Anna", "Cleo"};
    const QStringList six{"A", "B", "C", "D", "E", "F"};
    // Six named users fill the list. Id 7 is the next free one, so the refusal comes from the full
    // list and not from the id.
    QTest::newRow("seventh user") << six << 7 << "G" << false << QStringList{"Standard"} + six;
}

// Since the "no password" hash depends on the name, a rename has to write a new one as well. The
// loop over the users would show a hash left over from the old name as a password.
void TestUserModel::alterUser()
{
    QFETCH(QStringList, userSlots);
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(bool, result);
    QFETCH(QStringList, users);

    Store store(userSlots);
    Vyx5UserModel model(&store.settings, &store.systemControl);
    QCOMPARE(model.alterUser(id, name), result);
    QCOMPARE(names(model), users);
    // A user without password keeps none under a new name.
    for (int user = 1; user < model.userCount(); ++user)
        QVERIFY(!model.hasUserPassword(user));
    // The default user has no slot, so the first stored name belongs to id 1.
    QCOMPARE(store.settings.userNames().first(), users.value(1));
}

// The steps build on each other: Anna goes from no password to "Secret", then to "new", then back
// to none. The refused calls in between must leave the password alone, or the next accepted call
// would fail on its old password.
void TestUserModel::passwordFlows()
{
    Store store({"Anna"});
    Vyx5UserModel model(&store.settings, &store.systemControl);
    // Without a password any old text will do.
    QVERIFY(model.changeUserPassword(1, "anything", "Secret", "SECRET"));
    // The two entries differed only in upper and lower case and were accepted. The first of them
    // counts: "Secret" verifies, "SECRET" does not.
    QVERIFY(model.hasUserPassword(1));
    QVERIFY(model.verifyUserPassword(1, "Secret"));
    QVERIFY(!model.verifyUserPassword(1, "SECRET"));
    QCOMPARE(store.settings.userPws().first(), PwHashCalculator::hash("Secret"));

    // Four refusals while "Secret" is in force: setting a password where one exists, a wrong old
    // password, two different new ones, and an empty new one.
    QVERIFY(!model.setUserPassword(1, "new", "new"));
    QVERIFY(!model.changeUserPassword(1, "wrong", "new", "new"));
    QVERIFY(!model.changeUserPassword(1, "Secret", "new", "other"));
    QVERIFY(!model.changeUserPassword(1, "Secret", "", ""));
    QVERIFY(model.changeUserPassword(1, "Secret", "new", "new"));
    // "Secret" was replaced one line above, so it no longer allows the removal.
    QVERIFY(!model.resetUserPassword(1, "Secret"));
    QVERIFY(model.resetUserPassword(1, "new"));
    QVERIFY(!model.hasUserPassword(1));

    // The default user's password is kept apart from the slots and has its own hash for "no
    // password", which the removal has to restore.
    QVERIFY(model.setUserPassword(0, "root", "root"));
    QVERIFY(model.hasUserPassword(0));
    QVERIFY(model.resetUserPassword(0, "root"));
    QCOMPARE(store.settings.defaultUserPw(), PwHashCalculator::defaultEmptyPasswordHash());

    // The ids just outside the valid range 0 to 1, as the store holds only Anna besides the
    // default user.
    for (int invalid : {-1, 2}) {
        QVERIFY(!model.verifyUserPassword(invalid, ""));
        QVERIFY(!model.changeUserPassword(invalid, "", "a", "a"));
    }
}

// The placeholder id "0" before the service reports opens nothing, nor does
// the missing id of a device without one.
void TestUserModel::serviceCodeOpensOnlyTheDefaultUser()
{
    // Both users get a real password, so that the code cannot pass merely because there is none to
    // check.
    Store store({"Anna"});
    store.settings.setDefaultUserPW(PwHashCalculator::hash("root"));
    store.settings.setUserPW(0, PwHashCalculator::hash("anna"));
    Vyx5UserModel model(&store.settings, &store.systemControl);

    QVERIFY(!model.verifyUserPassword(0, PwHashCalculator::dailyServiceCode("0")));
    reportDeviceId(store.systemControl, 4711);
    const QString code = PwHashCalculator::dailyServiceCode("4711");
    QVERIFY(model.verifyUserPassword(0, code));
    // The same code that opened the default user is refused for Anna, and so is the code with one
    // more character.
    QVERIFY(!model.verifyUserPassword(1, code));
    QVERIFY(!model.verifyUserPassword(0, code + "1"));
    QVERIFY(model.verifyUserPassword(0, "root"));

    // Takes the id away again. The code accepted a moment ago must stop working, so the check has
    // to follow the current id.
    reportDeviceId(store.systemControl, -1);
    QVERIFY(!model.verifyUserPassword(0, code));
    QVERIFY(!model.verifyUserPassword(0, ""));
}

// Starts with ids 1 Anna, 2 Ben and 3 Cleo. Cleo is logged in and Ben is selected, so that the two
// ids differ and their shifts can be told apart.
void TestUserModel::removeUserShiftsIds()
{
    Store store({"Anna", "Ben", "Cleo"});
    Vyx5UserModel model(&store.settings, &store.systemControl);
    model.WriteSelectedUserId(3);
    QVERIFY(model.activateSelectedUser());
    model.WriteSelectedUserId(2);
    // Refused are the default user, the user logged in at the moment (3) and an id that does not
    // exist (4).
    QVERIFY(!model.removeUser(0));
    QVERIFY(!model.removeUser(3));
    QVERIFY(!model.removeUser(4));

    // Created after the refused calls, so the counts below belong to the one successful removal.
    QSignalSpy current(&model, &Vyx5UserModel::currentUserIdChanged);
    QSignalSpy currentName(&model, &Vyx5UserModel::currentUserNameChanged);
    QSignalSpy selected(&model, &Vyx5UserModel::selectedUserIdChanged);
    QSignalSpy count(&model, &Vyx5UserModel::userCountChanged);
    // Removing id 1 moves everyone behind it down by one: the current id goes from 3 to 2 and the
    // selected id from 2 to 1, still Cleo and Ben.
    QVERIFY(model.removeUser(1));
    QCOMPARE(names(model), (QStringList{"Standard", "Ben", "Cleo"}));
    QCOMPARE(model.currentUserId(), 2);
    QCOMPARE(model.currentUserName(), QString("Cleo"));
    QCOMPARE(model.selectedUserId(), 1);
    QCOMPARE(current.count(), 1);
    QCOMPARE(currentName.count(), 1);
    QCOMPARE(selected.count(), 1);
    // The signal carries the new number of users, default user included.
    QCOMPARE(count.takeFirst().first().toInt(), 3);

    // Already in the file, the named users packed into its first slots.
    QSettings file;
    // The groups in the file count from 1, so group 1 is slot 0 and, for named users, the group
    // number equals the model id.
    QCOMPARE(file.value("users/user/1/userName").toString(), QString("Ben"));
    QCOMPARE(file.value("users/user/2/userName").toString(), QString("Cleo"));
    QCOMPARE(file.value("users/user/3/userName").toString(), QString());
    // Cleo's new id 2, less 1 for the default user.
    QCOMPARE(file.value("users/activeUserId").toInt(), 1);
    QCOMPARE(file.value("userPws/pw/2/userPw").toString(), PwHashCalculator::emptyPasswordHash("Cleo"));
    // The slot that became free is emptied, password included, so nothing of the old third entry
    // remains.
    QCOMPARE(file.value("userPws/pw/3/userPw").toString(), QString());
}

// Logs Ben in first, so that the reset has to move both the current and the selected id back to
// the default user, who is then logged in without a password.
void TestUserModel::resetUsers()
{
    Store store({"Anna", "Ben"});
    store.settings.setDefaultUserPW(PwHashCalculator::hash("root"));
    Vyx5UserModel model(&store.settings, &store.systemControl);
    model.WriteSelectedUserId(2);
    model.activateSelectedUser();
    QSignalSpy count(&model, &Vyx5UserModel::userCountChanged);
    model.resetUsers();
    QCOMPARE(names(model), QStringList{"Standard"});
    QCOMPARE(model.currentUserId(), 0);
    QCOMPARE(model.selectedUserId(), 0);
    QVERIFY(!model.hasUserPassword(0));
    QVERIFY(!model.stayLoggedIn());
    // One notification for the whole reset, not one for each user removed.
    QCOMPARE(count.count(), 1);
    QCOMPARE(store.settings.userNames().first(), QString());
    QCOMPARE(store.settings.activeUserId(), -1);
}

// QML lists follow each change only through the model's notifications.
void TestUserModel::listNotifications()
{
    Store store({"Anna"});
    Vyx5UserModel model(&store.settings, &store.systemControl);
    // Watches the model from here on and reports inconsistent notifications or indexes as test
    // failures, in addition to the counts below.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    QVERIFY(model.alterUser(2, "Ben"));
    QCOMPARE(inserted.count(), 1);
    QVERIFY(model.alterUser(1, "Anne"));
    // A total of one also shows that adding Ben before sent no dataChanged.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().value<QModelIndex>().row(), 1);
    QVERIFY(model.removeUser(1));
    QCOMPARE(removed.count(), 1);
    model.resetUsers();
    // The reset is announced as a whole, so views read the list anew.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 1);
}

using Change = std::function<bool(Vyx5UserModel &)>;
// Test data columns are stored through Qt's meta-type system, which has to know the function type
// before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(Change)

void TestUserModel::refusedChangeChangesNothing_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("fullCard"); // else a file-size limit below the file's size
    const auto row = [](const char *name, Change change, bool fullCard = false) {
        QTest::newRow(name) << change << fullCard;
    };
    // Each change here is valid for the users that the test sets up, so only the failed write can
    // make it return false.
    row("add", [](Vyx5UserModel &m) { return m.alterUser(m.userCount(), "Clara"); });
    row("add, full card", [](Vyx5UserModel &m) { return m.alterUser(m.userCount(), "Clara"); }, true);
    row("rename", [](Vyx5UserModel &m) { return m.alterUser(1, "Anneliese"); });
    // Removes Ben, since Anna is logged in during the test and would be refused for that reason
    // alone.
    row("remove", [](Vyx5UserModel &m) { return m.removeUser(2); });
    row("set a password", [](Vyx5UserModel &m) { return m.setUserPassword(1, "neu", "neu"); });
    row("change a password, full card",
        [](Vyx5UserModel &m) { return m.changeUserPassword(2, "ben-pw", "neu", "neu"); }, true);
    row("remove a password", [](Vyx5UserModel &m) { return m.resetUserPassword(2, "ben-pw"); });
    row("reset", [](Vyx5UserModel &m) { return m.resetUsers(); });
}

// A change of the users that the card does not take: false, the file as it
// was, and the model (its rows, ids and passwords) as the file holds it,
// without a list notification.
void TestUserModel::refusedChangeChangesNothing()
{
    QFETCH(Change, change);
    QFETCH(bool, fullCard);
    Store store({"Anna", "Ben"});
    // Slot 1 is Ben, model id 2, whose password the rows for id 2 give correctly.
    store.settings.setUserPW(1, PwHashCalculator::hash("ben-pw"));
    const QString folder = QFileInfo(store.iniPath()).path();
    std::unique_ptr<vyx::test::SmallMedium> card;
    VYX_SMALL_CARD(card, folder.toStdString(), fullCard);
    // Big enough for the page that the full card leaves free.
    store.settings.setSftpServer(QString(6000, QLatin1Char('w')));
    // Written while there is still room, so that the file is complete before the card is made to
    // refuse anything.
    QVERIFY(store.settings.save());
    Vyx5UserModel model(&store.settings, &store.systemControl);
    model.WriteSelectedUserId(1);
    QVERIFY(model.activateSelectedUser());
    // Taken after the login, so that anything the login stores is already part of the comparison.
    const QByteArray before = QByteArray::fromStdString(vyx::test::readFile(store.iniPath().toStdString()));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy failed(&store.settings, &Settings::saveFailed);

    if (fullCard) {
        QVERIFY(card->fill(4096));
        QVERIFY(!change(model));
    } else {
        // 512 bytes is far below the 6000 characters of the server name alone, so the file cannot
        // be written again in full. The block keeps the limit to this one change.
        vyx::test::FileSizeLimit limit(512);
        QVERIFY(limit.ok());
        QVERIFY(!change(model));
    }
    // The failure is reported once for each refused change.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(QByteArray::fromStdString(vyx::test::readFile(store.iniPath().toStdString())), before);
    QCOMPARE(inserted.count() + removed.count() + reset.count() + changed.count(), 0);
    QCOMPARE(names(model), QStringList({"Standard", "Anna", "Ben"}));
    QCOMPARE(model.userCount(), 3);
    QCOMPARE(model.currentUserId(), 1);
    QVERIFY(!model.hasUserPassword(1));
    QVERIFY(model.verifyUserPassword(2, "ben-pw"));

    // The store's memory holds what the file holds.
    Settings stored;
    stored.initialize();
    QCOMPARE(store.settings.userNames(), stored.userNames());
    QCOMPARE(store.settings.userPws(), stored.userPws());
    // Anna is still logged in: model id 1 is stored as 0.
    QCOMPARE(store.settings.activeUserId(), 0);
}

QTEST_GUILESS_MAIN(TestUserModel)
#include "test_usermodel.moc"
