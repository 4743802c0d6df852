/*
 * Lists the device users for the views and runs their login, renaming and passwords. The
 * constructor reads the settings store once; after that m_users is the working list, and its rows
 * serve as user ids. Adding, renaming, removing and hash changes go through saveUsers first, and
 * m_users follows only when that succeeds. Having no password is itself a stored hash, for named
 * users derived from the name, so name and hash have to change together.
 */
#include "vyx5usermodel.h"

#include "pwhashcalculator.h"
#include "settings.h"
#include "systemcontrol.h"

#include <QDebug>

namespace {

// Counted in UTF-16 units, as QString::size() does: 25 pass, 26 are refused, and a character
// outside the basic plane takes two.
constexpr int kMaxNameLength = 25;

// The id is appended directly, so `operation` brings its own trailing space.
void logInvalidId(const char *operation, int userId)
{
    qDebug().noquote() << QString::fromLatin1(operation) + QString::number(userId);
}

} // namespace

Vyx5UserModel::Vyx5UserModel(Settings *settings, SystemControl *systemControl, QObject *parent)
    : QAbstractListModel(parent)
    , m_settings(settings)
    , m_systemControl(systemControl)
{
    loadUsers();
}

// A list: rows have no children.
int Vyx5UserModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_users.size();
}

QVariant Vyx5UserModel::data(const QModelIndex &index, int role) const
{
    // Two different checks: the index's own validity, then the row against the user list.
    if (!index.isValid() || !isValid(index.row()) || role != Qt::DisplayRole)
        return {};
    return m_users.at(index.row()).name;
}

bool Vyx5UserModel::selectedUserHasPw() const
{
    return isValid(m_selectedUserId) && hasUserPassword(m_selectedUserId);
}

// Entry 0 is the default user; the named users follow in slot order. A
// stored active id that names no user selects the default user.
void Vyx5UserModel::loadUsers()
{
    m_users = {{tr("Standard"), m_settings->defaultUserPw()}};
    const QVector<QString> &names = m_settings->userNames();
    const QVector<QString> &pws = m_settings->userPws();
    // Names and hashes are paired by slot, so lists of unequal length cannot be matched; the
    // default user alone remains, selected but not logged in.
    if (names.size() != pws.size())
        return;
    for (int i = 0; i < names.size(); ++i) {
        if (!names.at(i).isEmpty())
            m_users.append({names.at(i), pws.at(i)});
    }
    // The store counts named users from 0, the model from 1: a stored 1 selects row 2, and a
    // stored -1 gives row 0, the default user.
    const int selected = m_settings->activeUserId() + 1;
    m_selectedUserId = isValid(selected) ? selected : 0;
    m_stayLoggedIn = m_settings->stayLoggedIn();
    // Only a user without password is logged in at start. For one with a password the choice is
    // dropped and m_currentUserId stays -1, so the login has to be done by hand.
    if (hasUserPassword(m_selectedUserId))
        m_stayLoggedIn = false;
    else if (m_stayLoggedIn)
        m_currentUserId = m_selectedUserId;
}

// Into the store, its user groups written to the file at once (a power cut
// must not bring back a removed user or password): the named users packed
// into the first slots.
bool Vyx5UserModel::saveUsers(const QVector<User> &users, int currentUserId, bool stayLoggedIn)
{
    m_settings->setDefaultUserPW(users.first().hash);
    const int slotCount = m_settings->userNames().size();
    if (slotCount != m_settings->userPws().size())
        return false;
    for (int slot = 0; slot < slotCount; ++slot) {
        // value() yields an empty User past the end, which clears the slots no longer used. With
        // two named users and five slots, slots 0 and 1 are filled and 2 to 4 emptied.
        const User user = users.value(slot + 1);
        m_settings->setUserName(slot, user.name);
        m_settings->setUserPW(slot, user.hash);
    }
    // -1 means nobody is logged in; the active id in the store is then left alone. Otherwise the
    // row becomes a slot number, row 0 becoming -1.
    if (currentUserId != -1)
        m_settings->setActiveUserId(currentUserId - 1);
    m_settings->setStayLoggedIn(stayLoggedIn);
    return m_settings->saveUserSettings();
}

// Works on a copy, so a failed save leaves m_users with the old hash. The id is not checked here;
// callers do that.
bool Vyx5UserModel::storeHash(int userId, const QString &hash)
{
    QVector<User> users = m_users;
    users[userId].hash = hash;
    if (!saveUsers(users, m_currentUserId, m_stayLoggedIn))
        return false;
    m_users = users;
    return true;
}

void Vyx5UserModel::emitSelected()
{
    emit selectedUserIdChanged(m_selectedUserId);
    emit selectedUserNameChanged(selectedUserName());
    emit selectedUserHasPwChanged(selectedUserHasPw());
    emit stayLoggedInChanged(m_stayLoggedIn);
}

void Vyx5UserModel::emitCurrent()
{
    emit currentUserIdChanged(m_currentUserId);
    emit currentUserNameChanged(currentUserName());
}

void Vyx5UserModel::WriteSelectedUserId(int id)
{
    if (!isValid(id)) {
        logInvalidId("setSelectedUserId - invalid id ", id);
        return;
    }
    // Choosing the same user again returns early and so keeps the stay-logged-in choice.
    if (id == m_selectedUserId)
        return;
    m_selectedUserId = id;
    m_stayLoggedIn = false;
    // The selection itself is not stored; this save carries the cleared stay-logged-in choice.
    saveUsers(m_users, m_currentUserId, m_stayLoggedIn);
    emitSelected();
}

void Vyx5UserModel::WriteStayLoggedIn(bool stay)
{
    if (stay == m_stayLoggedIn)
        return;
    m_stayLoggedIn = stay;
    saveUsers(m_users, m_currentUserId, m_stayLoggedIn);
}

bool Vyx5UserModel::activateSelectedUser()
{
    if (!isValid(m_selectedUserId)) {
        logInvalidId("activateSelectedUser - invalid id ", m_selectedUserId);
        return false;
    }
    m_currentUserId = m_selectedUserId;
    saveUsers(m_users, m_currentUserId, m_stayLoggedIn);
    emitCurrent();
    return true;
}

QString Vyx5UserModel::getUserById(int userId) const
{
    return isValid(userId) ? m_users.at(userId).name : QString();
}

// Indexes m_users unchecked for named users, so callers validate the id first.
QString Vyx5UserModel::noPasswordHash(int userId) const
{
    return userId == 0 ? PwHashCalculator::defaultEmptyPasswordHash()
                       : PwHashCalculator::emptyPasswordHash(m_users.at(userId).name);
}

bool Vyx5UserModel::hasUserPassword(int userId) const
{
    if (!isValid(userId)) {
        logInvalidId("HasUserPassword - invalid id ", userId);
        return false;
    }
    // A password exists when the stored hash differs from the no-password hash for the current
    // name; letter case in the hash does not count.
    return m_users.at(userId).hash.compare(noPasswordHash(userId), Qt::CaseInsensitive) != 0;
}

bool Vyx5UserModel::verifyUserPassword(int userId, const QString &password) const
{
    if (!isValid(userId)) {
        logInvalidId("VerifyUserPassword - invalid id ", userId);
        return false;
    }
    if (PwHashCalculator::hash(password).compare(m_users.at(userId).hash, Qt::CaseInsensitive) == 0)
        return true;
    // DeviceId holds a placeholder until the service reports: no code before.
    if (userId != 0 || !m_systemControl->deviceIdReceived())
        return false;
    const QString code = PwHashCalculator::dailyServiceCode(m_systemControl->DeviceId());
    // An empty code is ruled out first, since it would compare equal to an empty password.
    return !code.isEmpty() && code.compare(password, Qt::CaseInsensitive) == 0;
}

// With three entries, ids 1 and 2 rename and 3 or above adds. An empty name past the end adds
// nothing and still counts as success.
bool Vyx5UserModel::alterUser(int userId, const QString &userName)
{
    if (userName.size() > kMaxNameLength || userId < 1)
        return false;
    if (userId < m_users.size())
        return renameUser(userId, userName);
    return userName.isEmpty() || addUser(userName);
}

// A user without password keeps none: its marker follows the name.
bool Vyx5UserModel::renameUser(int userId, const QString &userName)
{
    QVector<User> users = m_users;
    User &user = users[userId];
    const bool renamed = userName != user.name;
    if (renamed) {
        // hasUserPassword still sees the old name in m_users, which the old marker belongs to.
        // Left unchanged under the new name, that marker would read as a password.
        if (!hasUserPassword(userId))
            user.hash = PwHashCalculator::emptyPasswordHash(userName);
        user.name = userName;
    }
    if (!saveUsers(users, m_currentUserId, m_stayLoggedIn))
        return false;
    m_users = users;
    if (renamed) {
        const QModelIndex changed = index(userId);
        emit dataChanged(changed, changed, {Qt::DisplayRole});
    }
    emitCurrent();
    return true;
}

bool Vyx5UserModel::addUser(const QString &userName)
{
    // m_users also counts the default user: with five slots, five entries leave room for one more
    // and six are full.
    if (m_settings->userNames().size() < m_users.size())
        return false;
    QVector<User> users = m_users;
    users.append({userName, PwHashCalculator::emptyPasswordHash(userName)});
    if (!saveUsers(users, m_currentUserId, m_stayLoggedIn))
        return false;
    beginInsertRows(QModelIndex(), m_users.size(), m_users.size());
    m_users = users;
    endInsertRows();
    emit userCountChanged(m_users.size());
    return true;
}

bool Vyx5UserModel::removeUser(int userId)
{
    if (!isValid(userId)) {
        logInvalidId("RemoveUser - invalid id ", userId);
        return false;
    }
    if (userId == 0 || userId == m_currentUserId)
        return false;
    QVector<User> users = m_users;
    users.removeAt(userId);
    // Later rows move up, so the login follows its user: removing row 1 while row 3 is logged in
    // gives 2. With nobody logged in it stays -1.
    const int currentUserId = userId < m_currentUserId ? m_currentUserId - 1 : m_currentUserId;
    if (!saveUsers(users, currentUserId, m_stayLoggedIn))
        return false;
    beginRemoveRows(QModelIndex(), userId, userId);
    m_users = users;
    endRemoveRows();
    if (userId < m_selectedUserId) {
        --m_selectedUserId;
        emit selectedUserIdChanged(m_selectedUserId);
    }
    if (currentUserId != m_currentUserId) {
        m_currentUserId = currentUserId;
        emitCurrent();
    }
    emit userCountChanged(m_users.size());
    return true;
}

bool Vyx5UserModel::resetUsers()
{
    // Passing 0, not -1, makes saveUsers overwrite the stored active id, so the default user is
    // also the one selected at the next start.
    if (!saveUsers({{m_users.first().name, PwHashCalculator::defaultEmptyPasswordHash()}}, 0, false))
        return false;
    if (m_selectedUserId != 0) {
        m_selectedUserId = 0;
        emitSelected();
    }
    if (m_currentUserId != 0) {
        m_currentUserId = 0;
        emitCurrent();
    }
    beginResetModel();
    m_users.resize(1);
    m_users.first().hash = PwHashCalculator::defaultEmptyPasswordHash();
    endResetModel();
    m_stayLoggedIn = false;
    emit userCountChanged(1);
    return true;
}

// Goes through changeUserPassword with an empty old password, which is looked at only when the
// user already has a password.
bool Vyx5UserModel::setUserPassword(int userId, const QString &newPassword1, const QString &newPassword2)
{
    m_stayLoggedIn = false;
    return changeUserPassword(userId, QString(), newPassword1, newPassword2);
}

bool Vyx5UserModel::changeUserPassword(int userId, const QString &oldPassword, const QString &newPassword1,
                                       const QString &newPassword2)
{
    if (!isValid(userId)) {
        logInvalidId("ChangeUserPassword - invalid id ", userId);
        return false;
    }
    if (hasUserPassword(userId) && !verifyUserPassword(userId, oldPassword))
        return false;
    if (newPassword1.isEmpty() || newPassword2.isEmpty() ||
        newPassword1.compare(newPassword2, Qt::CaseInsensitive) != 0)
        return false;
    return storeHash(userId, PwHashCalculator::hash(newPassword1));
}

// Verification also accepts the daily service code for the default user, so that code can clear a
// forgotten password.
bool Vyx5UserModel::resetUserPassword(int userId, const QString &oldPassword)
{
    if (!isValid(userId)) {
        logInvalidId("ResetUserPassword - invalid id ", userId);
        return false;
    }
    if (!verifyUserPassword(userId, oldPassword))
        return false;
    return storeHash(userId, noPasswordHash(userId));
}
