#pragma once
// The device users: a fixed default user (entry 0) and the named users of the
// settings store's slots, in slot order, empty slots skipped. A user id is
// the entry's row. Keeps who is selected in the login dialog and who is
// logged in, checks and changes passwords (stored only as hashes) and hands
// every change to the settings store, which writes it to the file at once.
// A change of the users or their passwords that the file does not take is
// not made: the operation returns false and the model shows the stored
// users (the store says so through Settings::saveFailed). Selecting and
// logging in work on a full card too; only the next start forgets them.
// GUI thread only.
//
// Reading SelectedUserHasPw may cost a password hash (the first time for a
// name): views take it from its change signal, never from a binding in a
// delegate.

#include <QAbstractListModel>
#include <QString>
#include <QVector>

class Settings;
class SystemControl;

class Vyx5UserModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString CurrentUserName READ currentUserName NOTIFY currentUserNameChanged)
    Q_PROPERTY(int CurrentUserId READ currentUserId NOTIFY currentUserIdChanged)
    Q_PROPERTY(int SelectedUserId READ selectedUserId WRITE WriteSelectedUserId NOTIFY selectedUserIdChanged)
    Q_PROPERTY(QString SelectedUserName READ selectedUserName NOTIFY selectedUserNameChanged)
    Q_PROPERTY(bool SelectedUserHasPw READ selectedUserHasPw NOTIFY selectedUserHasPwChanged)
    Q_PROPERTY(int UserCount READ userCount NOTIFY userCountChanged)
    Q_PROPERTY(bool StayLoggedIn READ stayLoggedIn WRITE WriteStayLoggedIn NOTIFY stayLoggedInChanged)

public:
    // Loads the users from the settings store; both objects are borrowed and
    // must outlive the model.
    Vyx5UserModel(Settings *settings, SystemControl *systemControl, QObject *parent = nullptr);

    // The display role only: the user's name.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QString currentUserName() const { return getUserById(m_currentUserId); }
    int currentUserId() const { return m_currentUserId; }
    int selectedUserId() const { return m_selectedUserId; }
    QString selectedUserName() const { return getUserById(m_selectedUserId); }
    bool selectedUserHasPw() const;
    int userCount() const { return m_users.size(); }
    bool stayLoggedIn() const { return m_stayLoggedIn; }

public slots:
    // Selects another user in the login dialog; the stay-logged-in choice
    // starts over.
    void WriteSelectedUserId(int id);
    void WriteStayLoggedIn(bool stay);
    // Logs the selected user in; the dialog checks the password first.
    bool activateSelectedUser();
    // The user's name; empty for an id that names no user.
    QString getUserById(int userId) const;
    bool hasUserPassword(int userId) const;
    // The user's password; for the default user also today's service code,
    // once the device has reported its id.
    bool verifyUserPassword(int userId, const QString &password) const;
    // Renames user `userId`, or adds `userName` at the end when userId is
    // past the last user. Names have at most 25 characters; the default
    // user keeps its name; false when all slots are used or not saved.
    bool alterUser(int userId, const QString &userName);
    // Removes a named user who is not logged in; later ids move down by one.
    bool removeUser(int userId);
    // Only the default user remains, logged in and without password; false
    // (nothing changed) when not saved.
    bool resetUsers();
    // Gives a user without password a password.
    bool setUserPassword(int userId, const QString &newPassword1, const QString &newPassword2);
    // The old password (when there is one), then the new one twice
    // (compared without regard to case).
    bool changeUserPassword(int userId, const QString &oldPassword, const QString &newPassword1,
                            const QString &newPassword2);
    // Removes the password of a user, given that password.
    bool resetUserPassword(int userId, const QString &oldPassword);

signals:
    void currentUserNameChanged(QString name);
    void currentUserIdChanged(int id);
    void selectedUserIdChanged(int id);
    void selectedUserNameChanged(QString name);
    void selectedUserHasPwChanged(bool hasPw);
    void userCountChanged(int count);
    void stayLoggedInChanged(bool stay);

private:
    struct User
    {
        QString name;
        QString hash;
    };

    bool isValid(int userId) const { return userId >= 0 && userId < m_users.size(); }
    // The user's hash when it has no password.
    QString noPasswordHash(int userId) const;
    void loadUsers();
    // Hands `users` and the login to the store and saves them; false when
    // the file keeps what it held.
    bool saveUsers(const QVector<User> &users, int currentUserId, bool stayLoggedIn);
    // Saves the user's new hash, then takes it; false when not saved.
    bool storeHash(int userId, const QString &hash);
    bool renameUser(int userId, const QString &userName);
    bool addUser(const QString &userName);
    void emitSelected();
    void emitCurrent();

    Settings *m_settings;
    SystemControl *m_systemControl;
    QVector<User> m_users;
    int m_currentUserId = -1;
    int m_selectedUserId = 0;
    bool m_stayLoggedIn = false;
};
