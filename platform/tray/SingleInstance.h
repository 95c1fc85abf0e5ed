// One running program per user. The first instance holds a lock file and
// listens on a local socket, both in the user's runtime directory; a later
// start finds the lock taken, asks the running one through the socket to show
// its main window, and ends.
#pragma once

#include <functional>

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace platform {

// The user's private runtime directory: $XDG_RUNTIME_DIR when it is an
// absolute path to a directory, else <tmpRoot>/tolvane-<uid>, created with
// mode 0700 and used only when it is a real directory (no symbolic link) of
// this user that nobody else can enter. Empty when there is none.
QString UserRuntimeDirectory(const QString& tmpRoot = QStringLiteral("/tmp"));

class SingleInstance : public QObject {
 public:
  enum class Claim {
    First,            // this is the running instance; go on starting
    ShownOther,       // another one runs and was asked to show its window
    OtherNotAnswering // another one holds the lock but its socket took no request
  };

  // Lock and socket named name.lock and name.socket in directory (empty: no
  // directory usable, every claim succeeds).
  explicit SingleInstance(QString directory = UserRuntimeDirectory(),
                          QString name = QStringLiteral("tolvane"), QObject* parent = nullptr);
  ~SingleInstance() override;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Called before the event loop starts; the claim holds until this object
  // goes. Claiming again after First answers First.
  Claim ClaimInstance();
  // What the first instance does when a later start asks it to show itself.
  void SetShowRequestHandler(std::function<void()> handler) { showRequest_ = std::move(handler); }

  QString LockPath() const;
  QString SocketPath() const;

 private:
  bool SendShowRequest() const;
  void Listen();
  void Serve(class QLocalSocket* client);

  QString directory_;
  QString name_;
  int lockFd_ = -1;
  QLocalServer server_;
  std::function<void()> showRequest_;
};

}  // namespace platform
