#include "platform/tray/SingleInstance.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QThread>

namespace platform {
namespace {

constexpr QByteArrayView kShowRequest = "show\n";
// Longer than any request: a client that sends more without a line end is
// not one of ours.
constexpr qint64 kMaxRequest = 64;
// How long a later start keeps knocking: the running instance takes the lock
// a moment before it listens, and may be busy in a handler.
constexpr int kAnswerWindowMs = 3000;
constexpr int kRetryMs = 100;

void Warn(const char* what, const QString& detail = {}) {
  if (detail.isEmpty())
    std::fprintf(stderr, "Tolvane: %s\n", what);
  else
    std::fprintf(stderr, "Tolvane: %s: %s\n", what, detail.toLocal8Bit().constData());
}

bool IsDirectory(const QByteArray& path) {
  struct stat st {};
  return stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

QString UserRuntimeDirectory(const QString& tmpRoot) {
  const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
  if (xdg.startsWith('/') && IsDirectory(xdg)) return QFile::decodeName(xdg);

  // A shared directory such as /tmp: anyone could have made the name first,
  // so it is used only when it is ours and closed to everyone else.
  const QString dir = tmpRoot + QStringLiteral("/tolvane-") + QString::number(getuid());
  const QByteArray path = QFile::encodeName(dir);
  if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st {};
  if (lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
      (st.st_mode & 077) != 0)
    return {};
  return dir;
}

SingleInstance::SingleInstance(QString directory, QString name, QObject* parent)
    : QObject(parent), directory_(std::move(directory)), name_(std::move(name)) {
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* client = server_.nextPendingConnection()) Serve(client);
  });
}

SingleInstance::~SingleInstance() {
  // The socket file goes while the lock is still held, so that no later start
  // can be listening on the same name already.
  server_.close();
  if (lockFd_ >= 0) ::close(lockFd_);
}

QString SingleInstance::LockPath() const { return directory_ + '/' + name_ + QStringLiteral(".lock"); }

QString SingleInstance::SocketPath() const {
  return directory_ + '/' + name_ + QStringLiteral(".socket");
}

SingleInstance::Claim SingleInstance::ClaimInstance() {
  if (lockFd_ >= 0) return Claim::First;  // claimed before
  if (directory_.isEmpty()) {
    Warn("no private runtime directory; another instance would not be noticed");
    return Claim::First;
  }
  // Close-on-exec: a program started from here (the web browser) must not
  // inherit the descriptor and with it the lock, or it would outlive us.
  lockFd_ = ::open(QFile::encodeName(LockPath()).constData(),
                   O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd_ < 0) {
    Warn("cannot open the instance lock", LockPath() + ": " + std::strerror(errno));
    return Claim::First;
  }
  // The kernel drops the lock when its holder dies, so a crash leaves none.
  if (flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
    Listen();
    return Claim::First;
  }
  const int error = errno;
  ::close(lockFd_);
  lockFd_ = -1;
  if (error != EWOULDBLOCK) {
    Warn("cannot lock the instance lock", LockPath() + ": " + std::strerror(error));
    return Claim::First;
  }
  if (SendShowRequest()) return Claim::ShownOther;
  Warn("another instance is running but does not answer", SocketPath());
  return Claim::OtherNotAnswering;
}

void SingleInstance::Listen() {
  // Whatever is at the socket's name now is left from an instance that died:
  // the live one would hold the lock.
  // Who may connect is settled by the directory, which is the user's alone.
  QLocalServer::removeServer(SocketPath());
  if (!server_.listen(SocketPath())) Warn("cannot listen for later starts", server_.errorString());
}

void SingleInstance::Serve(QLocalSocket* client) {
  auto read = [this, client] {
    while (client->canReadLine()) {
      if (client->readLine(kMaxRequest + 1) == kShowRequest && showRequest_) showRequest_();
    }
    if (client->bytesAvailable() > kMaxRequest) client->abort();
  };
  connect(client, &QLocalSocket::readyRead, this, read);
  // A client may write and hang up at once; what it wrote is still buffered.
  connect(client, &QLocalSocket::disconnected, this, [client, read] {
    read();
    client->deleteLater();
  });
}

bool SingleInstance::SendShowRequest() const {
  QLocalSocket socket;
  QDeadlineTimer deadline(kAnswerWindowMs);
  for (;;) {
    socket.connectToServer(SocketPath());
    if (socket.waitForConnected(kRetryMs)) break;
    if (deadline.hasExpired()) return false;
    QThread::msleep(kRetryMs);
  }
  socket.write(kShowRequest.data(), kShowRequest.size());
  while (socket.bytesToWrite() > 0)
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()) + kRetryMs))
      return false;
  socket.disconnectFromServer();
  return true;
}

}  // namespace platform
