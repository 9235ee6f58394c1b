#include "Platform/Processes/message_port.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include "Platform/Files/file_lock.h"
#include "Platform/Files/folders.h"

namespace tolv::platform {
namespace {

// A request is the message id and the data's length (both little-endian
// 32-bit) and the data; a reply is its length and its bytes. A port that
// does not answer closes the connection.
constexpr int kHeaderBytes = 8;
// Requests and replies are small JSON texts; anything longer is refused.
constexpr std::uint32_t kMaxPayload = 64 * 1024;

// A socket's file name: the first 32 hexadecimal digits of its port name's
// digest.
constexpr std::size_t kSocketNameLength = 32;

std::optional<std::filesystem::path> portsFolder() {
  const auto folder = Folders::temporary();
  if (!folder) return std::nullopt;
  auto ports = *folder / "ports";
  if (!Folders::makePrivateFolder(ports)) return std::nullopt;
  return ports;
}

std::optional<QString> socketPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name.front() == '.') return std::nullopt;
  const auto ports = portsFolder();
  if (!ports) return std::nullopt;
  // A socket's path has room for about a hundred bytes, which a long
  // temporary folder and name would pass: the file is named by a digest.
  const auto digest = QCryptographicHash::hash(QByteArray::fromStdString(name), QCryptographicHash::Sha256);
  return QString::fromStdString(ports->string()) + "/" +
         QString::fromLatin1(digest.toHex().left(static_cast<qsizetype>(kSocketNameLength)));
}

// Held while a port's socket is made and while ended ones are removed: a
// socket made but not listening yet refuses connections as an ended one does.
std::optional<LockFile> lockPorts(const std::filesystem::path& ports) {
  std::error_code error;
  auto lock = LockFile::open(ports / ".lock", O_NOFOLLOW, error);
  if (!lock || lock->lock(LockFile::Mode::kExclusive)) return std::nullopt;
  return lock;
}

bool isSocketName(const std::string& name) {
  return name.size() == kSocketNameLength &&
         name.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Only a socket nobody listens on refuses a connection; a live port's full
// backlog answers "try again".
bool nobodyListens(const std::filesystem::path& socket) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socket.string();
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool refused =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno == ECONNREFUSED;
  ::close(fd);
  return refused;
}

bool peerIsThisUser(const QLocalSocket& socket) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  return getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
                    &length) == 0 &&
         credentials.uid == getuid();
}

QByteArray littleEndian(std::uint32_t value) {
  QByteArray bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

std::uint32_t readLittleEndian(const QByteArray& bytes, int offset) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
  return value;
}

int milliseconds(double seconds) { return seconds <= 0 ? 0 : static_cast<int>(seconds * 1000); }

// Reads exactly `count` bytes, waiting at most `timeoutMillis` for each arrival.
std::optional<QByteArray> readExactly(QLocalSocket& socket, qint64 count, int timeoutMillis) {
  QByteArray bytes;
  while (bytes.size() < count) {
    if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeoutMillis)) return std::nullopt;
    bytes += socket.read(count - bytes.size());
  }
  return bytes;
}

}  // namespace

LocalMessagePort::LocalMessagePort(std::unique_ptr<QLocalServer> server, Callout callout)
    : server_(std::move(server)), callout_(std::move(callout)) {
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] { accept(); });
}

LocalMessagePort::~LocalMessagePort() { server_->close(); }

std::unique_ptr<LocalMessagePort> LocalMessagePort::create(const std::string& name, Callout callout) {
  const auto path = socketPath(name);
  if (!path) return nullptr;
  const auto ports = portsFolder();
  const auto lock = ports ? lockPorts(*ports) : std::nullopt;
  if (!lock) return nullptr;
  // Looked up under the lock: two processes making one name at once would
  // both find it free, and the second would take the first's socket away.
  if (RemoteMessagePort::exists(name)) return nullptr;
  // A socket left by a process that ended holds the name without a port.
  QLocalServer::removeServer(*path);
  auto server = std::make_unique<QLocalServer>();
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(*path)) return nullptr;
  return std::unique_ptr<LocalMessagePort>(new LocalMessagePort(std::move(server), std::move(callout)));
}

void LocalMessagePort::removeEnded() {
  const auto ports = portsFolder();
  if (!ports) return;
  const auto lock = lockPorts(*ports);
  if (!lock) return;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(*ports, error), end; !error && entry != end;
       entry.increment(error)) {
    std::error_code ignored;
    if (isSocketName(entry->path().filename().string()) && entry->is_socket(ignored) &&
        nobodyListens(entry->path())) {
      std::filesystem::remove(entry->path(), ignored);
    }
  }
}

void LocalMessagePort::accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!callout_ || !peerIsThisUser(*socket)) {
      socket->disconnectFromServer();
      continue;
    }
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
      const QByteArray pending = socket->peek(socket->bytesAvailable());
      if (pending.size() < kHeaderBytes) return;
      const std::uint32_t length = readLittleEndian(pending, 4);
      if (length > kMaxPayload) {
        socket->disconnectFromServer();
        return;
      }
      if (pending.size() < kHeaderBytes + static_cast<qint64>(length)) return;
      const auto messageId = static_cast<std::int32_t>(readLittleEndian(pending, 0));
      const QByteArray data = socket->read(kHeaderBytes + length).mid(kHeaderBytes);
      if (const auto reply = callout_(messageId, data);
          reply && reply->size() <= static_cast<qint64>(kMaxPayload)) {
        socket->write(littleEndian(static_cast<std::uint32_t>(reply->size())) + *reply);
        socket->flush();
      }
      socket->disconnectFromServer();
    });
  }
}

namespace RemoteMessagePort {

bool exists(const std::string& name) {
  const auto path = socketPath(name);
  if (!path) return false;
  QLocalSocket socket;
  socket.connectToServer(*path);
  const bool connected = socket.waitForConnected(200);
  socket.abort();
  return connected;
}

std::optional<QByteArray> request(const std::string& name, std::int32_t messageId, const QByteArray& data,
                                  double timeoutSeconds) {
  const auto path = socketPath(name);
  if (!path || data.size() > static_cast<qint64>(kMaxPayload)) return std::nullopt;
  const int timeout = milliseconds(timeoutSeconds);
  QLocalSocket socket;
  socket.connectToServer(*path);
  if (!socket.waitForConnected(timeout)) return std::nullopt;
  socket.write(littleEndian(static_cast<std::uint32_t>(messageId)) +
               littleEndian(static_cast<std::uint32_t>(data.size())) + data);
  if (!socket.waitForBytesWritten(timeout) && socket.bytesToWrite() > 0) return std::nullopt;
  const auto header = readExactly(socket, 4, timeout);
  if (!header) return std::nullopt;
  const std::uint32_t length = readLittleEndian(*header, 0);
  if (length > kMaxPayload) return std::nullopt;
  return readExactly(socket, length, timeout);
}

}  // namespace RemoteMessagePort

}  // namespace tolv::platform
